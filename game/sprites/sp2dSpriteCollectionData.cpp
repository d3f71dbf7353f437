// sp2dSpriteCollectionData: the run-time form of a sprite collection.
#include "game/sprites/sp2dSpriteCollectionData.h"

#include "game/names/SpriteNames.h"
#include "game/sprites/sp2dCollectionBuilder.h"
#include "game/sprites/sp2dCollectionSizing.h"
#include "game/sprites/sp2dToolkitSettings.h"

#include "scripting/script/Debug.h"
#include "scripting/script/Material.h"
#include "scripting/script/Resources.h"
#include "scripting/script/Texture.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

namespace game {

namespace {

// A record's name as the name index keys it: every free slot shares the empty name.
ravlex::String* IndexKey(ravlex::String* name)
{
    // Substituting a non-null key lets BuildNameIndex include unnamed records. They share one
    // entry, which holds the index of the last of them.
    return name != nullptr ? name : ravlex::StringNew("");
}

// Accepts a null list, and the Alive test skips entries that are empty or already destroyed. The
// array keeps its entries, so callers drop it themselves if it must not be read again.
void DestroyEach(ravlex::ArrayOf<TavixEngine::Material*>* list)
{
    if (list == nullptr)
        return;
    for (TavixEngine::Material* material : *list)
        if (TavixEngine::Alive(material))
            TavixEngine::Object::DestroyImmediate(material, false);
}

} // namespace

// The lookups below go through this getter to reach the collection that holds the data.
// BuildNameIndex and PrepareMaterials work on their own object's fields, so they must be called on
// the result of this getter and not on a stub.
sp2dSpriteCollectionData* sp2dSpriteCollectionData::get_Effective()
{
    // The result is cached. Testing Alive instead of null means that a variant destroyed in the
    // meantime is loaded again.
    if (!TavixEngine::Alive(resolvedVariant))
    {
        // A stub loads the variant of the current asset platform; one that cannot be loaded leaves the stub
        // unresolved, the read fails as a null reference and the next read tries again.
        resolvedVariant = hasPlatformVariants ? sp2dToolkitSettings::LoadByAssetKeyAs<sp2dSpriteCollectionData>(
                                                    VariantKeyFor(platformNames, platformAssetKeys))
                                              : this;
    }
    // Costs little after the first call, because PrepareMaterials returns once its array exists.
    // That first preparation also replaces null records with an empty array, which is why the
    // callers read spriteRecords without a test.
    ravlex::NullCheck(resolvedVariant)->PrepareMaterials();
    return resolvedVariant;
}

int32_t sp2dSpriteCollectionData::FindSpriteIndex(ravlex::String* spriteName, int32_t fallback)
{
    sp2dSpriteCollectionData* data = get_Effective();
    data->BuildNameIndex();
    int32_t index = 0;
    // A null name skips the dictionary and yields the fallback.
    if (spriteName != nullptr && data->nameIndex->TryGetValue(spriteName, index))
        return index;
    // A missed lookup leaves 0 in index, which would pass for the first sprite, so the fallback is
    // returned instead. With a fallback of -1 a caller can tell a miss from sprite 0.
    return fallback;
}

sp2dSpriteRecord* sp2dSpriteCollectionData::FindSpriteRecord(ravlex::String* spriteName)
{
    const int32_t index = FindSpriteIndex(spriteName, -1);
    if (index == -1)
        return nullptr;
    return (*get_Effective()->spriteRecords)[index];
}

int32_t sp2dSpriteCollectionData::get_SpriteCount()
{
    // Counts free and unusable slots too. It is the upper bound for an index, not the number of
    // sprites that can be drawn.
    return ravlex::NullCheck(get_Effective()->spriteRecords)->Length();
}

bool sp2dSpriteCollectionData::IsUsableIndex(int32_t index)
{
    sp2dSpriteCollectionData* data = get_Effective();
    // The range test must precede the read. With three records, 0 to 2 go on to the record test,
    // while -1 and 3 give false.
    if (index < 0 || index >= data->spriteRecords->Length())
        return false;
    sp2dSpriteRecord* record = data->spriteRecords->Elements()[index];
    return record != nullptr && record->IsUsable();
}

sp2dSpriteRecord* sp2dSpriteCollectionData::get_FirstUsableRecord()
{
    const int32_t index = get_FirstUsableIndex();
    return index < 0 ? nullptr : get_Effective()->spriteRecords->Elements()[index];
}

// Returns the lowest index whose record is present and usable. For the slots null, unusable,
// usable it gives 2, and -1 means there is none.
int32_t sp2dSpriteCollectionData::get_FirstUsableIndex()
{
    sp2dSpriteCollectionData* data = get_Effective();
    for (int32_t i = 0; i < data->spriteRecords->Length(); ++i)
    {
        sp2dSpriteRecord* record = data->spriteRecords->Elements()[i];
        if (record != nullptr && record->IsUsable())
            return i;
    }
    return -1;
}

void sp2dSpriteCollectionData::BuildNameIndex()
{
    // An index that exists is kept as it is. After records are added, moved or renamed, nameIndex
    // has to be set to null before the next lookup, or that lookup answers from the old names.
    if (nameIndex != nullptr)
        return;
    const int32_t count = ravlex::NullCheck(spriteRecords)->Length();
    // The count is only the starting capacity. The names A, B, A end as two entries, A at 2 and B
    // at 1.
    nameIndex = ravlex::New<ravlex::Dictionary<ravlex::String*, int32_t>>(count);
    // Later records overwrite earlier ones of the same name.
    for (int32_t i = 0; i < count; ++i)
        nameIndex->set_Item(IndexKey(ravlex::NullCheck(spriteRecords->Elements()[i])->name), i);
}

// Rewrites each record's materialIndex from its material reference: first it maps the materials to
// their places, then it looks each record up. The flag on the effective collection keeps a
// completed pass from running again.
void sp2dSpriteCollectionData::ResolveMaterialIndices()
{
    sp2dSpriteCollectionData* data = get_Effective();
    if (data->materialIndicesResolved)
        return;
    auto* indexOf = ravlex::New<ravlex::Dictionary<TavixEngine::Material*, int32_t>>();
    int32_t firstPresent = -1;
    for (int32_t i = 0; i < data->materials->Length(); ++i)
    {
        TavixEngine::Material* material = data->materials->Elements()[i];
        if (!TavixEngine::Alive(material))
            continue;
        // A material listed twice keeps its last place, while firstPresent keeps the first one
        // found. For the list missing, M, N, M the map holds M at 3 and N at 2, and firstPresent
        // is 1.
        indexOf->set_Item(material, i);
        if (firstPresent < 0)
            firstPresent = i;
    }
    // With no live material there is no index to fall back on. The records stay untouched and the
    // flag stays false, so a later call tries again.
    if (firstPresent < 0)
    {
        TavixEngine::Debug::LogAsError(ravlex::StringNew(names::NoMaterialError));
        return;
    }
    for (sp2dSpriteRecord* record : *data->spriteRecords)
    {
        // A missed lookup writes 0 to its out value, so it gets its own.
        int32_t found = 0;
        const bool listed = TavixEngine::Alive(ravlex::NullCheck(record)->material) &&
                            indexOf->TryGetValue(record->material, found);
        // A record whose material is missing or not in the list gets the first live material, so
        // its index still points at an entry that was present.
        record->materialIndex = listed ? found : firstPresent;
    }
    data->materialIndicesResolved = true;
}

// Gives each record the material it draws with in materialClone, either a copy or the shared
// original. A non-null materialClones marks the work as done, even without cloning, when the array
// is allocated but never filled.
void sp2dSpriteCollectionData::PrepareMaterials()
{
    if (materialClones != nullptr)
        return;
    // Empty arrays let the loops here and in the lookups run without null tests.
    if (spriteRecords == nullptr)
        spriteRecords = ravlex::NewArray<sp2dSpriteRecord*>(0);
    if (materials == nullptr)
        materials = ravlex::NewArray<TavixEngine::Material*>(0);
    auto* clones = ravlex::NewArray<TavixEngine::Material*>(materials->Length());
    materialClones = clones;
    if (cloneMaterials)
    {
        for (int32_t i = 0; i < materials->Length(); ++i)
        {
            TavixEngine::Material* source = materials->Elements()[i];
            // A missing source leaves a null copy in its slot. The copies therefore keep the same
            // places as the materials, and one materialIndex serves both arrays.
            ravlex::Object* copy = TavixEngine::Alive(source) ? TavixEngine::Object::InstantiateClone(source) : nullptr;
            clones->Elements()[i] = static_cast<TavixEngine::Material*>(
                ravlex::IsInstance(copy, ravlex::ClassOf<TavixEngine::Material>()));
        }
        // Each materialIndex must already lie within materials at this point, since it selects the
        // copy.
        for (sp2dSpriteRecord* record : *spriteRecords)
            ravlex::NullCheck(record)->materialClone = (*clones)[record->materialIndex];
        return;
    }
    for (sp2dSpriteRecord* record : *spriteRecords)
        ravlex::NullCheck(record)->materialClone = record->material;
}

void sp2dSpriteCollectionData::ForgetVariant()
{
    // A stub resolves its variant again on the next read; every collection prepares its materials again.
    if (hasPlatformVariants && TavixEngine::Alive(resolvedVariant))
        resolvedVariant = nullptr;
    // PrepareMaterials takes null as not yet prepared, so this alone makes it run again. On a stub
    // it clears the stub's own array, and the variant keeps its own.
    materialClones = nullptr;
}

void sp2dSpriteCollectionData::ReleaseTextures()
{
    sp2dSpriteCollectionData* data = get_Effective();
    if (data->textures == nullptr)
        return;
    for (TavixEngine::Texture* texture : *data->textures)
        TavixEngine::Resources::UnloadAsset(texture);
}

void sp2dSpriteCollectionData::OnDestroy()
{
    // A collection that owns its resources destroys the materials themselves. One that only copied
    // them destroys the copies and leaves the originals alone, and one that did neither destroys
    // nothing.
    if (ownsResources)
        DestroyEach(materials);
    else if (cloneMaterials)
        DestroyEach(materialClones);
    // Only the stub's reference is dropped here; the variant itself is not destroyed.
    if (hasPlatformVariants && TavixEngine::Alive(resolvedVariant))
        resolvedVariant = nullptr;
    materialClones = nullptr;
}

sp2dSpriteCollectionData* sp2dSpriteCollectionData::BuildFromTexture(TavixEngine::Texture* texture,
                                                                    sp2dCollectionSizing* size,
                                                                    TavixEngine::Rect region,
                                                                    TavixEngine::Vector2 anchor)
{
    return sp2dCollectionBuilder::BuildSingleSprite(texture, size, region, anchor);
}

sp2dSpriteCollectionData* sp2dSpriteCollectionData::BuildFromTextureRegions(
    TavixEngine::Texture* texture, sp2dCollectionSizing* size, ravlex::ArrayOf<ravlex::String*>* names,
    ravlex::ArrayOf<TavixEngine::Rect>* regions, ravlex::ArrayOf<TavixEngine::Vector2>* anchors)
{
    return sp2dCollectionBuilder::BuildFromRegions(texture, size, names, regions, anchors);
}

sp2dSpriteCollectionData* sp2dSpriteCollectionData::BuildFromAtlasDescription(sp2dCollectionSizing* size,
                                                                             ravlex::String* text,
                                                                             TavixEngine::Texture* texture)
{
    return sp2dCollectionBuilder::BuildFromAtlasDescription(size, text, texture);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::sp2dSpriteCollectionData, "Assembly-CSharp.dll", "Game", "sp2dSpriteCollectionData")
{
    using ravlex::FieldAttributes::NotSerialized;
    using ravlex::FieldAttributes::Private;
    using ravlex::FieldAttributes::Public;
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(version, materialIndicesResolved, cloneMaterials, spriteRecords);
    // The index is not stored, so a loaded collection starts with null and builds it from its own
    // records. If it were stored, BuildNameIndex would keep the old one.
    RAVLEX_FIELD(nameIndex, Public | NotSerialized);
    RAVLEX_FIELDS(premultipliedAlpha, primaryMaterial, materials);
    // Left out of storage for the same reason: a stored array would make PrepareMaterials return
    // before giving the records their materials.
    RAVLEX_FIELD(materialClones, Public | NotSerialized);
    RAVLEX_FIELDS(textures, authoringCollection, authoringSettings, collectionName, assetName, inverseOrthographicSize,
                  halfReferenceHeight, buildStamp, assetGuid, loadable, hasPlatformVariants, platformNames,
                  platformAssetKeys);
    RAVLEX_FIELD(resolvedVariant, Public | NotSerialized);
    RAVLEX_FIELD(ownsResources, Private);
    b.Method("get_Effective", &game::sp2dSpriteCollectionData::get_Effective);
    // Two overloads share one registered name. The form without a fallback has its own name in C++
    // and uses 0, so there a miss looks the same as the first sprite.
    b.Method("FindSpriteIndex", &game::sp2dSpriteCollectionData::FindSpriteIndex);
    b.Method("FindSpriteIndex", &game::sp2dSpriteCollectionData::FindSpriteIndexOrFirst);
    RAVLEX_METHODS(FindSpriteRecord, get_SpriteCount, IsUsableIndex, get_FirstUsableRecord, get_FirstUsableIndex,
                   BuildNameIndex, ResolveMaterialIndices, PrepareMaterials, ForgetVariant, ReleaseTextures,
                   get_ownsResources, set_ownsResources);
    // Again one registered name for two builders, told apart by their parameters: a single region,
    // or arrays of names, regions and anchors.
    b.Method("BuildFromTexture", &game::sp2dSpriteCollectionData::BuildFromTexture);
    b.Method("BuildFromTexture", &game::sp2dSpriteCollectionData::BuildFromTextureRegions);
    b.Method("BuildFromAtlasDescription", &game::sp2dSpriteCollectionData::BuildFromAtlasDescription);
}
