// TileMapDefinition: a tile map's settings asset and its layer and tile records.
#include "game/sprites/TileMapDefinition.h"

#include "game/names/SpriteNames.h"

#include "scripting/script/GameObject.h"

#include "kits/ravlex/String.h"

#include <algorithm>

namespace game {

namespace {

// The default layer's identity; a map built before its layers were edited finds its layer by it.
constexpr int32_t kDefaultLayerHash = 1892887448; // 0x70D32B98

} // namespace

TileIndexArrayRecord::TileIndexArrayRecord()
{
    // A new record holds a zero-length array, so its length can be read without a null check.
    indices = ravlex::NewArray<int32_t>(0);
}

TileMapDefinition::TileMapDefinition()
{
    tilePrefabs = ravlex::NewArray<TavixEngine::GameObject*>(0);
    tileProperties = ravlex::NewArray<TilePropertyRecord*>(0);
    // The list starts empty, without a default layer; that layer appears on the first LayerCount()
    // or LayerArray() call.
    layerDescriptions = ravlex::New<ravlex::List<LayerDescription*>>();
}

void TileMapDefinition::ResetLayers()
{
    auto* layer = ravlex::New<LayerDescription>();
    layer->name = ravlex::StringNew(names::DefaultLayerName);
    // The hash is a constant, so the default layer keeps the same identity however often the list
    // is reset.
    layer->hash = kDefaultLayerHash;
    // The record's own default is 0.1; the first layer has none before it to sit behind. The other
    // settings keep their defaults, so tint and colliders are on.
    layer->zSpacing = 0;
    // A new list is assigned instead of clearing the old one, so a pointer taken earlier from
    // Layers() no longer refers to this asset's layers.
    layerDescriptions = ravlex::New<ravlex::List<LayerDescription*>>();
    layerDescriptions->Add(layer);
}

ravlex::List<LayerDescription*>* TileMapDefinition::Layers()
{
    // Unlike LayerCount(), this adds no default layer, so the caller can get a list of length
    // zero.
    if (layerDescriptions == nullptr)
        layerDescriptions = ravlex::New<ravlex::List<LayerDescription*>>();
    return layerDescriptions;
}

int32_t TileMapDefinition::LayerCount()
{
    // A query that may change the asset: after it the list exists and the count is at least 1.
    if (layerDescriptions == nullptr || layerDescriptions->Count() == 0)
        ResetLayers();
    return layerDescriptions->Count();
}

ravlex::ArrayOf<LayerDescription*>* TileMapDefinition::LayerArray()
{
    // Must come before the copy loop, since it guarantees a list to read from. Only the array is
    // new; its elements are the same LayerDescription objects, so edits through them reach the
    // asset.
    const int32_t count = LayerCount();
    auto* copy = ravlex::NewArray<LayerDescription*>(count);
    for (int32_t i = 0; i < count; ++i)
        copy->Elements()[i] = layerDescriptions->get_Item(i);
    return copy;
}

TilePropertyRecord* TileMapDefinition::TilePropertyForSprite(int32_t spriteIndex)
{
    // Null also comes back for an index in range whose slot was never filled; EnsureTileProperties
    // fills such slots.
    if (tileProperties == nullptr || spriteIndex < 0 || spriteIndex >= tileProperties->Length())
        return nullptr;
    return tileProperties->Elements()[spriteIndex];
}

ravlex::ArrayOf<TilePropertyRecord*>* TileMapDefinition::EnsureTileProperties(int32_t count)
{
    if (tileProperties == nullptr || tileProperties->Length() != count)
    {
        auto* sized = ravlex::NewArray<TilePropertyRecord*>(count);
        // With 3 records and a count of 5, kept is 3 and slots 3 and 4 start null; with a count of
        // 2, the third record is dropped.
        const int32_t kept = tileProperties == nullptr ? 0 : std::min(count, tileProperties->Length());
        for (int32_t i = 0; i < kept; ++i)
            sized->Elements()[i] = tileProperties->Elements()[i];
        tileProperties = sized;
    }
    // Runs even when the length already matched, because an array of the right size can still hold
    // null slots. The loop variable is a reference, so the new record lands in the array itself.
    for (TilePropertyRecord*& slot : *tileProperties)
        if (slot == nullptr)
        {
            slot = ravlex::New<TilePropertyRecord>();
            slot->value = ravlex::StringEmpty();
        }
    return tileProperties;
}

TavixEngine::Vector2 TileMapDefinition::TileCenterOffset()
{
    // Any code other than Isometric gets no offset.
    return tileShape == static_cast<int32_t>(TileShape::Isometric) ? TavixEngine::Vector2{0.5f, 0}
                                                                   : TavixEngine::Vector2{0, 0};
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::TileShape, "Assembly-CSharp.dll", "Game", "TileShape")
{
    // The asset keeps the shape as a plain integer, so renumbering the enum would change what
    // existing values mean.
    b.Value("Rectangular", game::TileShape::Rectangular);
    b.Value("Isometric", game::TileShape::Isometric);
}

RAVLEX_DEFINE_CLASS(game::TileDrawOrder, "Assembly-CSharp.dll", "Game", "TileDrawOrder")
{
    b.Value("ColumnsUpRowsUp", game::TileDrawOrder::ColumnsUpRowsUp);
    b.Value("ColumnsUpRowsDown", game::TileDrawOrder::ColumnsUpRowsDown);
    b.Value("ColumnsDownRowsUp", game::TileDrawOrder::ColumnsDownRowsUp);
    b.Value("ColumnsDownRowsDown", game::TileDrawOrder::ColumnsDownRowsDown);
}

RAVLEX_DEFINE_CLASS(game::LayerDescription, "Assembly-CSharp.dll", "Game", "LayerDescription")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Serializable);
    RAVLEX_FIELDS(name, hash, useTint, makeColliders, zSpacing, engineLayer, editorOnly);
}

RAVLEX_DEFINE_CLASS(game::TilePropertyRecord, "Assembly-CSharp.dll", "Game", "TilePropertyRecord")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Serializable);
    RAVLEX_FIELDS(value);
}

RAVLEX_DEFINE_CLASS(game::TileIndexArrayRecord, "Assembly-CSharp.dll", "Game", "TileIndexArrayRecord")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Serializable);
    RAVLEX_FIELDS(indices);
}

RAVLEX_DEFINE_CLASS(game::TileMapDefinition, "Assembly-CSharp.dll", "Game", "TileMapDefinition")
{
    b.Parent<TavixEngine::ScriptableObject>();
    RAVLEX_FIELDS(tileSize, tileOrigin, tileShape, drawOrder, tilePrefabs, tileProperties, layerDescriptions);
    // Layers() is not registered here, while LayerArray() is.
    RAVLEX_METHODS(ResetLayers, LayerCount, LayerArray, TilePropertyForSprite, EnsureTileProperties,
                   TileCenterOffset);
}
