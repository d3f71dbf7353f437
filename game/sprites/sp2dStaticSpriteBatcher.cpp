// sp2dStaticSpriteBatcher: the batch's data upgrade, entry order, merged render mesh and merged collider.
#include "game/sprites/sp2dStaticSpriteBatcher.h"

#include "game/sprites/sp2dFontData.h"
#include "game/sprites/sp2dSpriteCollectionData.h"
#include "game/sprites/sp2dSpriteGeometry.h"
#include "game/sprites/sp2dSpriteRecord.h"
#include "game/sprites/sp2dTextGeometry.h"
#include "game/sprites/sp2dTextSettings.h"

#include "scripting/script/Collision.h"
#include "scripting/script/Color32.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Material.h"
#include "scripting/script/Mesh.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Vector4.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <algorithm>
#include <vector>

namespace game {

namespace {

// Hidden from the scene and never saved with it: the batcher makes its meshes anew at every wake.
constexpr int32_t kBatchMeshHideFlags = 4;
// OrderEntriesByQueue tests for exactly this value, so a material at 2001 already falls into the
// later draw group.
constexpr int32_t kOpaqueQueue = 2000;

// Looks the component up by its runtime class and checks the type before the cast. The result is
// null when the object has no such component, so callers must test it.
template <class C>
C* BatcherComponentOnObject(TavixEngine::Component* self)
{
    TavixEngine::Component* found = self->GetComponent(ravlex::ClassGetTypeObject(ravlex::ClassOf<C>()));
    return static_cast<C*>(ravlex::IsInstance(found, ravlex::ClassOf<C>()));
}

TavixEngine::Mesh* NewBatchMesh()
{
    auto* mesh = ravlex::New<TavixEngine::Mesh>();
    mesh->Construct();
    mesh->set_hideFlags(kBatchMeshHideFlags);
    return mesh;
}

// Does nothing for null or an object already destroyed. It cannot clear the caller's field, so a
// caller that goes on using the field sets it to null itself.
void DestroyIfAlive(TavixEngine::Object* object)
{
    if (TavixEngine::Alive(object))
        TavixEngine::Object::Destroy(object, 0.0f);
}

// Each channel clamped to 0..1, times 255, the fraction dropped.
TavixEngine::Color32 ColorBytes(TavixEngine::Color color)
{
    // The test is written as not greater than zero so that a NaN channel also becomes 0 instead of
    // reaching the cast. For example 0.5 gives 127.5 and is stored as 127, and 1.7 is held at 255.
    auto channel = [](float c) -> uint8_t { return !(c > 0.0f) ? 0 : static_cast<uint8_t>(std::min(c, 1.0f) * 255.0f); };
    return {channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
}

// The entries a walk visits: those before the first empty one (the order puts every empty entry last).
int32_t DrawnPrefix(ravlex::ArrayOf<sp2dBatchEntry*>* entries)
{
    // Relies on OrderEntriesByQueue having run: with the order drawn, drawn, empty the result is
    // 2. A drawn entry placed after an empty one would be left out of both meshes.
    int32_t count = 0;
    while (count < entries->Length() && ravlex::NullCheck(entries->Elements()[count])->IsDrawn())
        ++count;
    return count;
}

// Text entries index the batch's shared settings array. A missing array, an index outside it or an
// empty slot raises, so a text entry must always point at real settings.
sp2dTextSettings* EntryTextSettings(ravlex::ArrayOf<sp2dTextSettings*>* textData, sp2dBatchEntry* entry)
{
    return ravlex::NullCheck((*ravlex::NullCheck(textData))[entry->textDataIndex]);
}

// Builds the layout input from the settings, the effective font and the entry's own text, with
// null text read as empty. AssembleRenderMesh calls it once to count and once to write, and both
// calls must see the same data, or the geometry would not fit its arrays.
sp2dTextLayoutInput* EntryTextInput(ravlex::ArrayOf<sp2dTextSettings*>* textData, sp2dBatchEntry* entry)
{
    sp2dTextSettings* settings = EntryTextSettings(textData, entry);
    sp2dFontData* font = ravlex::NullCheck(settings->font)->Effective();
    // A dictionary font's table is built on first use; no text mesh may have used the font before the batch wakes.
    font->BuildGlyphTable();
    ravlex::String* text = entry->text != nullptr ? entry->text : ravlex::StringEmpty();
    return sp2dTextGeometry::MakeInput(settings, font, text);
}

void EntryCounts(ravlex::ArrayOf<sp2dTextSettings*>* textData, sp2dBatchEntry* entry, int32_t& outVertices,
                 int32_t& outIndices)
{
    // Both counts start at zero, so an entry without a sprite record, or of a type the switch does
    // not name, takes no room in the mesh.
    outVertices = 0;
    outIndices = 0;
    if (entry->entryType == sp2dBatchEntry::Text)
    {
        sp2dTextGeometry::BufferSizes(EntryTextInput(textData, entry), outVertices, outIndices);
        return;
    }
    // The counts chosen here have to agree with the matching writers in AssembleRenderMesh,
    // because the arrays are sized from them. A new entry type needs a case in both switches.
    sp2dSpriteRecord* record = entry->EntrySpriteRecord();
    if (record == nullptr)
        return;
    switch (entry->entryType)
    {
    case sp2dBatchEntry::Plain: sp2dSpriteGeometry::QuadCounts(record, outVertices, outIndices); break;
    case sp2dBatchEntry::Tiled:
        sp2dSpriteGeometry::TiledCounts(record, entry->pixelSize, outVertices, outIndices);
        break;
    case sp2dBatchEntry::Sliced:
        sp2dSpriteGeometry::SlicedCounts(record, entry->CheckEntryFlag(sp2dBatchEntry::kBorderOnlyFlag), outVertices,
                                         outIndices);
        break;
    case sp2dBatchEntry::Clipped: sp2dSpriteGeometry::ClippedCounts(record, outVertices, outIndices); break;
    default: break;
    }
}

// The batch scale times the entry's matrix; without the z translation when only that is to be flattened.
TavixEngine::Matrix4x4 EntryTransform(TavixEngine::Vector3 batchScale, sp2dBatchEntry* entry, bool dropZTranslation)
{
    // The batch scale stands on the left, so a point passes through the entry's matrix first and
    // is scaled afterwards. With a batch scale of 2, an entry placed at x = 3 ends up at x = 6.
    // The matrix comes from relativeMatrix alone; localPosition and localScale are not read here.
    TavixEngine::Matrix4x4 m = TavixEngine::Matrix4x4::Multiply(TavixEngine::Matrix4x4::ScaleMatrix(batchScale),
                                                                entry->relativeMatrix);
    // Clears the z offset only. Depth that comes from a rotation or from the box itself remains.
    if (dropZTranslation)
        m.e23 = 0.0f;
    return m;
}

} // namespace

sp2dBatchEntry::sp2dBatchEntry() : name(ravlex::StringEmpty()), text(ravlex::StringEmpty()) {}

void sp2dBatchEntry::SetEntryFlag(int32_t mask, bool on)
{
    // Turning a flag on merges the mask and turning it off clears just those bits: flags 5 with
    // mask 2 on give 7, and with mask 4 off give 1. Nothing is rebuilt here.
    entryFlags = on ? (entryFlags | mask) : (entryFlags & ~mask);
}

sp2dSpriteRecord* sp2dBatchEntry::EntrySpriteRecord()
{
    // A dead collection or index -1 means no sprite and gives null, which callers treat as nothing
    // to draw. Any other index outside the records raises.
    if (!TavixEngine::Alive(collection) || spriteIndex == -1)
        return nullptr;
    sp2dSpriteCollectionData* data = ravlex::NullCheck(collection->get_Effective());
    return (*ravlex::NullCheck(data->spriteRecords))[spriteIndex];
}

void sp2dStaticSpriteBatcher::OnDestroy()
{
    // The batcher creates and owns these two meshes, so it has to destroy them along with itself.
    DestroyIfAlive(renderMesh);
    DestroyIfAlive(colliderMesh);
}

void sp2dStaticSpriteBatcher::SetFlag(int32_t mask, bool on)
{
    // A flag already in the wanted state returns early, which saves a full rebuild. A real change
    // rebuilds at once, since the flags shape both meshes.
    if (CheckFlag(mask) == on)
        return;
    batchFlags = on ? (batchFlags | mask) : (batchFlags & ~mask);
    Build();
}

// Rebuilds both meshes from the entries. The upgrade comes first because ordering and assembly
// read the entry types, collections and matrices it fills in. Calling this again is fine: the
// render mesh is reused and the collider mesh is made anew.
void sp2dStaticSpriteBatcher::Build()
{
    UpgradeData();
    if (!TavixEngine::Alive(renderMesh))
    {
        // The filter is checked before a mesh is created, so an object without one raises while
        // renderMesh is still unchanged.
        TavixEngine::MeshFilter* filter = ravlex::NullCheck(BatcherComponentOnObject<TavixEngine::MeshFilter>(this));
        renderMesh = NewBatchMesh();
        filter->set_mesh(renderMesh);
    }
    else
        renderMesh->Clear(false);
    if (TavixEngine::Alive(colliderMesh))
    {
        DestroyIfAlive(colliderMesh);
        colliderMesh = nullptr;
    }
    // With no entries the render mesh stays cleared and the collider mesh is already gone, so
    // nothing of an earlier build remains in either.
    if (entries == nullptr || entries->Length() == 0)
        return;
    // These three steps depend on their order. Both assembly steps stop at the first empty entry,
    // so the ordering must come first, and the collider step reads the boxes that the render step
    // stores in the entries.
    OrderEntriesByQueue();
    AssembleRenderMesh();
    AssembleColliderMesh();
}

// Brings older data up to currentDataVersion step by step and returns whether it changed anything.
// The tests use <= so that version 1 data gets the first step and the second one as well, while
// version 2 data gets only the second.
bool sp2dStaticSpriteBatcher::UpgradeData()
{
    if (version == currentDataVersion)
        return false;
    const TavixEngine::Vector3 s = batchScale;
    // A scale of practically zero length would collapse the whole batch to a point, so it becomes
    // 1 on each axis. A scale of (0, 0, 0) is replaced, while (0.001, 0, 0) has a squared length
    // of 0.000001 and is kept.
    if (s.x * s.x + s.y * s.y + s.z * s.z < 9.9999994e-11f)
        batchScale = {1, 1, 1};
    const int32_t count = entries != nullptr ? entries->Length() : 0;
    // Must run before ConvertLegacyTransforms, which would otherwise follow parent indices that
    // data of this age does not define.
    if (version <= 1)
        for (int32_t i = 0; i < count; ++i)
            ravlex::NullCheck(entries->Elements()[i])->parentIndex = -1;
    if (version <= 2)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            sp2dBatchEntry* entry = ravlex::NullCheck(entries->Elements()[i]);
            // The entry type is derived from the sprite index here: -1 becomes empty and any other
            // index becomes a plain sprite.
            entry->entryType = entry->spriteIndex == -1 ? sp2dBatchEntry::Empty : sp2dBatchEntry::Plain;
            if (!TavixEngine::Alive(entry->collection))
                entry->collection = legacyCollection;
        }
        // Runs while the version is still the old one; the shared collection can be cleared
        // afterwards because each entry without a live collection has taken it over.
        ConvertLegacyTransforms();
        legacyCollection = nullptr;
    }
    version = currentDataVersion;
    return true;
}

// Fills relativeMatrix from the stored position, rotation and scale, with parents included. The
// assembly steps place entries by that matrix, so changing localPosition later does not move an
// entry by itself.
void sp2dStaticSpriteBatcher::ConvertLegacyTransforms()
{
    if (entries == nullptr)
        return;
    const int32_t count = entries->Length();
    bool linked = false;
    // When no entry is linked, this loop has null-checked every one of them, which is why the next
    // loop reads them without a check.
    for (int32_t i = 0; i < count; ++i)
        linked = linked || ravlex::NullCheck(entries->Elements()[i])->parentIndex != -1;
    if (!linked)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            sp2dBatchEntry* entry = entries->Elements()[i];
            entry->relativeMatrix =
                TavixEngine::Matrix4x4::TRS(entry->localPosition, entry->localRotation, entry->localScale);
        }
        return;
    }
    // Parents sort before their children when every parent index is smaller than its children's; a parent index
    // outside the entries raises the index error when its matrix is read.
    std::vector<sp2dBatchEntry*> byParent(entries->Elements(), entries->Elements() + count);
    // Sorts a copy of the list, because parentIndex refers to places in entries and those must not
    // move. With parents -1, 0 and 1 for entries 0, 1 and 2, the root is computed first, then its
    // child, then the grandchild, so each finds its parent's matrix finished.
    std::stable_sort(byParent.begin(), byParent.end(),
                     [](sp2dBatchEntry* a, sp2dBatchEntry* b) { return CompareParentIndex(a, b) < 0; });
    for (sp2dBatchEntry* entry : byParent)
    {
        const TavixEngine::Matrix4x4 own =
            TavixEngine::Matrix4x4::TRS(entry->localPosition, entry->localRotation, entry->localScale);
        // The parent's matrix stands on the left, so a point goes through the entry's own
        // transform and then up through its parents. A parent at x = 10 and a child at x = 2 put
        // the child at x = 12 when neither is rotated or scaled.
        entry->relativeMatrix =
            entry->parentIndex == -1
                ? own
                : TavixEngine::Matrix4x4::Multiply(ravlex::NullCheck((*entries)[entry->parentIndex])->relativeMatrix,
                                                   own);
    }
}

int32_t sp2dStaticSpriteBatcher::CompareParentIndex(sp2dBatchEntry* a, sp2dBatchEntry* b)
{
    const int32_t x = ravlex::NullCheck(a)->parentIndex, y = ravlex::NullCheck(b)->parentIndex;
    // Compares instead of subtracting, so extreme index values cannot overflow and flip the order.
    return x < y ? -1 : x > y ? 1 : 0;
}

// The material an entry draws with, or null for an empty entry or one without a record. The
// ordering and the grouping into sub-meshes both ask here, so they agree on what belongs together.
TavixEngine::Material* sp2dStaticSpriteBatcher::EntryMaterial(sp2dBatchEntry* entry)
{
    ravlex::NullCheck(entry);
    if (entry->entryType == sp2dBatchEntry::Empty)
        return nullptr;
    if (entry->entryType == sp2dBatchEntry::Text)
        return ravlex::NullCheck(EntryTextSettings(textData, entry)->font)->Effective()->materialClone;
    sp2dSpriteRecord* record = entry->EntrySpriteRecord();
    return record != nullptr ? record->materialClone : nullptr;
}

bool sp2dStaticSpriteBatcher::IsDefaultCollection(sp2dSpriteCollectionData* candidate)
{
    return TavixEngine::Object::EqualityOperator(candidate, legacyCollection);
}

// Sorts the entries into three groups and keeps their order within each. For a transparent, an
// empty and an opaque entry the groups are 1, 2, 0, so the new order is opaque, transparent,
// empty, and newPlace holds 1, 2, 0.
void sp2dStaticSpriteBatcher::OrderEntriesByQueue()
{
    ravlex::ArrayOf<sp2dBatchEntry*>* old = ravlex::NullCheck(entries);
    const int32_t count = old->Length();
    // The group of each entry: 0 drawn at the opaque queue or without a material, 1 drawn at another, 2 empty.
    ravlex::ArrayOf<int32_t>* group = ravlex::NewArray<int32_t>(count);
    for (int32_t i = 0; i < count; ++i)
    {
        sp2dBatchEntry* entry = ravlex::NullCheck(old->Elements()[i]);
        if (!entry->IsDrawn())
        {
            (*group)[i] = 2;
            continue;
        }
        TavixEngine::Material* material = EntryMaterial(entry);
        (*group)[i] = !TavixEngine::Alive(material) || material->get_renderQueue() == kOpaqueQueue ? 0 : 1;
    }
    // A second array is filled because the old one is still being read; newPlace records where
    // each old index went.
    auto* ordered = ravlex::NewArray<sp2dBatchEntry*>(count);
    ravlex::ArrayOf<int32_t>* newPlace = ravlex::NewArray<int32_t>(count);
    int32_t at = 0;
    for (int32_t g = 0; g < 3; ++g)
        for (int32_t i = 0; i < count; ++i)
            if ((*group)[i] == g)
            {
                (*newPlace)[i] = at;
                (*ordered)[at++] = old->Elements()[i];
            }
    // Parent links can be translated only after the whole of newPlace is known, since a parent may
    // land after its child. In the example above a parentIndex of 0 becomes 1.
    for (int32_t i = 0; i < count; ++i)
    {
        sp2dBatchEntry* entry = ordered->Elements()[i];
        if (entry->parentIndex != -1)
            entry->parentIndex = (*newPlace)[entry->parentIndex];
    }
    entries = ordered;
}

// Works in passes: count and group the drawn entries, allocate arrays of the exact size, write and
// transform each entry's geometry, then hand everything to the mesh. It also stores each entry's
// box, which AssembleColliderMesh needs.
void sp2dStaticSpriteBatcher::AssembleRenderMesh()
{
    ravlex::ArrayOf<sp2dBatchEntry*>* list = ravlex::NullCheck(entries);
    const int32_t drawn = DrawnPrefix(list);

    // What the optional attributes need, and each entry's counts, material and run.
    bool withNormals = false, withTangents = false, withUV2 = false;
    auto* vertexCounts = ravlex::NewArray<int32_t>(drawn);
    auto* indexCounts = ravlex::NewArray<int32_t>(drawn);
    auto* entryRun = ravlex::NewArray<int32_t>(drawn);
    auto* entryMaterials = ravlex::NewArray<TavixEngine::Material*>(drawn);
    int32_t vertexTotal = 0, runCount = 0;
    TavixEngine::Material* current = nullptr;
    for (int32_t i = 0; i < drawn; ++i)
    {
        sp2dBatchEntry* entry = list->Elements()[i];
        if (entry->entryType == sp2dBatchEntry::Text)
        {
            sp2dTextSettings* settings = EntryTextSettings(textData, entry);
            withUV2 = withUV2 || ravlex::NullCheck(settings->font)->Effective()->gradientTextures;
        }
        else if (sp2dSpriteRecord* record = entry->EntrySpriteRecord())
        {
            withNormals = withNormals || (record->vertexNormals != nullptr && record->vertexNormals->Length() > 0);
            withTangents = withTangents || (record->vertexTangents != nullptr && record->vertexTangents->Length() > 0);
        }
        EntryCounts(textData, entry, (*vertexCounts)[i], (*indexCounts)[i]);
        vertexTotal += (*vertexCounts)[i];
        // An entry without a material adds its vertices and no triangles: no sub-mesh draws with nothing. It still
        // ends the run before it, as any other material does.
        TavixEngine::Material* material = EntryMaterial(entry);
        (*entryMaterials)[i] = material;
        if (!TavixEngine::Alive(material))
        {
            (*entryRun)[i] = -1;
            current = nullptr;
            continue;
        }
        // Neighbouring entries with the same material share one sub-mesh. Materials A, A, B, A
        // give runs 0, 0, 1, 2: the last A starts a new run, because joining it to the first would
        // draw it before B.
        if (!TavixEngine::Alive(current) || TavixEngine::Object::InequalityOperator(material, current))
        {
            current = material;
            ++runCount;
        }
        (*entryRun)[i] = runCount - 1;
    }
    auto* runMaterials = ravlex::NewArray<TavixEngine::Material*>(runCount);
    auto* runIndexCounts = ravlex::NewArray<int32_t>(runCount);
    // Adds up the indices per run, so two quads of 6 indices in run 0 give it an array of 12.
    for (int32_t i = 0; i < drawn; ++i)
        if ((*entryRun)[i] >= 0)
        {
            (*runMaterials)[(*entryRun)[i]] = (*entryMaterials)[i];
            (*runIndexCounts)[(*entryRun)[i]] += (*indexCounts)[i];
        }
    auto* runIndices = ravlex::NewArray<ravlex::ArrayOf<int32_t>*>(runCount);
    for (int32_t r = 0; r < runCount; ++r)
        (*runIndices)[r] = ravlex::NewArray<int32_t>((*runIndexCounts)[r]);

    auto* positions = ravlex::NewArray<TavixEngine::Vector3>(vertexTotal);
    auto* colors = ravlex::NewArray<TavixEngine::Color32>(vertexTotal);
    auto* uvs = ravlex::NewArray<TavixEngine::Vector2>(vertexTotal);
    // The optional arrays stay null unless some entry asks for them, and the writers and the
    // upload below take null as absent.
    auto* uv2s = withUV2 ? ravlex::NewArray<TavixEngine::Vector2>(vertexTotal) : nullptr;
    auto* normals = withNormals ? ravlex::NewArray<TavixEngine::Vector3>(vertexTotal) : nullptr;
    auto* tangents = withTangents ? ravlex::NewArray<TavixEngine::Vector4>(vertexTotal) : nullptr;

    const TavixEngine::Vector3 one{1, 1, 1};
    const bool flatten = CheckFlag(kFlattenDepth);
    // Entries without a run write their indices here, and they are dropped.
    ravlex::ArrayOf<int32_t>* dropped = nullptr;
    // Holds the next free index slot of each run. Two quads of 6 indices in one run are written at
    // 0 and 6, while their vertices begin at start, which counts across the whole mesh.
    auto* runFill = ravlex::NewArray<int32_t>(runCount);
    int32_t start = 0;
    for (int32_t i = 0; i < drawn; ++i)
    {
        sp2dBatchEntry* entry = list->Elements()[i];
        const int32_t vertexCount = (*vertexCounts)[i], indexCount = (*indexCounts)[i];
        const int32_t run = (*entryRun)[i];
        ravlex::ArrayOf<int32_t>* indices = nullptr;
        int32_t indexAt = 0;
        if (run >= 0)
        {
            indices = (*runIndices)[run];
            indexAt = (*runFill)[run];
            (*runFill)[run] += indexCount;
        }
        else
        {
            // One scratch array serves every such entry and grows only when it is too short;
            // indexAt stays 0 because its content is never read.
            if (dropped == nullptr || dropped->Length() < indexCount)
                dropped = ravlex::NewArray<int32_t>(indexCount);
            indices = dropped;
        }
        // Cleared on each build so that an entry whose type writes no box does not keep the one
        // from an earlier type.
        entry->boxCentre = {};
        entry->boxHalfSize = {};
        if (entry->entryType == sp2dBatchEntry::Text)
        {
            sp2dTextLayoutInput* input = EntryTextInput(textData, entry);
            sp2dTextGeometry::FillGeometry(positions, uvs, uv2s, colors, start, input);
            sp2dTextGeometry::FillIndices(indices, indexAt, start, input);
            sp2dTextSettings* settings = input->settings;
            sp2dFontData* font = input->font;
            if (!font->isPacked)
            {
                const TavixEngine::Color32 first = ColorBytes(settings->color);
                const TavixEngine::Color32 second = ColorBytes(settings->useGradient ? settings->color2 : settings->color);
                for (int32_t k = 0; k < vertexCount; ++k)
                {
                    // Vertices come in fours per glyph: the first two take the first colour and
                    // the last two the second, which is how a gradient runs across the glyph.
                    const TavixEngine::Color32 t = k % 4 < 2 ? first : second;
                    TavixEngine::Color32& c = (*colors)[start + k];
                    c.r = static_cast<uint8_t>(t.r * c.r / 255);
                    c.g = static_cast<uint8_t>(t.g * c.g / 255);
                    c.b = static_cast<uint8_t>(t.b * c.b / 255);
                    c.a = static_cast<uint8_t>(t.a * c.a / 255);
                    // Has to follow the alpha product above, since colour is multiplied by the
                    // final alpha. Red 200 with alpha 128 becomes 25600 / 255, stored as 100.
                    if (font->premultipliedAlpha)
                    {
                        c.r = static_cast<uint8_t>(c.r * c.a / 255);
                        c.g = static_cast<uint8_t>(c.g * c.a / 255);
                        c.b = static_cast<uint8_t>(c.b * c.a / 255);
                    }
                }
            }
        }
        else if (sp2dSpriteRecord* record = entry->EntrySpriteRecord())
        {
            const bool borderOnly = entry->CheckEntryFlag(sp2dBatchEntry::kBorderOnlyFlag);
            switch (entry->entryType)
            {
            case sp2dBatchEntry::Plain:
                // The writers get a scale of one because spriteScale is applied to every vertex
                // further down; passing it here as well would scale the sprite twice.
                sp2dSpriteGeometry::WriteQuad(positions, uvs, normals, tangents, start, record, one);
                sp2dSpriteGeometry::WriteQuadIndices(indices, indexAt, start, record);
                break;
            case sp2dBatchEntry::Tiled:
                sp2dSpriteGeometry::WriteTiles(positions, uvs, start, entry->boxCentre, entry->boxHalfSize, record,
                                               entry->anchor, one, entry->pixelSize, entry->boxCentreZ,
                                               entry->boxHalfDepth);
                sp2dSpriteGeometry::WriteTiledIndices(indices, indexAt, start, record, entry->pixelSize);
                break;
            case sp2dBatchEntry::Sliced:
                sp2dSpriteGeometry::WriteSlicedGrid(positions, uvs, start, entry->boxCentre, entry->boxHalfSize, record,
                                                    entry->anchor, one, entry->pixelSize, entry->bottomLeftPair,
                                                    entry->topRightPair, entry->boxCentreZ, entry->boxHalfDepth);
                sp2dSpriteGeometry::WriteSlicedIndices(indices, indexAt, start, record, borderOnly);
                break;
            case sp2dBatchEntry::Clipped:
                sp2dSpriteGeometry::WriteClippedQuad(positions, uvs, start, entry->boxCentre, entry->boxHalfSize,
                                                     record, one, entry->bottomLeftPair, entry->topRightPair,
                                                     entry->boxCentreZ, entry->boxHalfDepth);
                sp2dSpriteGeometry::WriteClippedIndices(indices, indexAt, start, record);
                break;
            default: break;
            }
            if (vertexCount > 0)
            {
                sp2dSpriteCollectionData* collection = entry->collection;
                const bool premultiplied = TavixEngine::Alive(collection) && collection->premultipliedAlpha;
                sp2dSpriteGeometry::WriteColors(colors, start, vertexCount, premultiplied, entry->tint);
            }
        }
        // The z translation is kept even when flattening, since the loop sets z to zero after the
        // transform. That also removes depth coming from a rotated entry.
        const TavixEngine::Matrix4x4 m = EntryTransform(batchScale, entry, false);
        for (int32_t k = start; k < start + vertexCount; ++k)
        {
            TavixEngine::Vector3 p =
                m.ApplyToPoint(TavixEngine::Vector3::MultiplyComponents((*positions)[k], entry->spriteScale));
            if (flatten)
                p.z = 0.0f;
            (*positions)[k] = p;
            if (normals != nullptr)
                (*normals)[k] = TavixEngine::Quaternion::RotateVector(entry->localRotation, (*normals)[k]);
            if (tangents != nullptr)
            {
                const TavixEngine::Vector4 t = (*tangents)[k];
                const TavixEngine::Vector3 v =
                    TavixEngine::Quaternion::RotateVector(entry->localRotation, {t.x, t.y, t.z});
                (*tangents)[k] = {v.x, v.y, v.z, t.w};
            }
        }
        start += vertexCount;
    }

    // Vertices go in before the triangles that refer to them, and the sub-mesh count is set before
    // SetTriangles addresses a sub-mesh by its number.
    TavixEngine::Mesh* mesh = ravlex::NullCheck(renderMesh);
    mesh->set_vertices(positions);
    mesh->set_uv(uvs);
    if (uv2s != nullptr)
        mesh->set_uv2(uv2s);
    mesh->set_colors32(colors);
    if (normals != nullptr)
        mesh->set_normals(normals);
    if (tangents != nullptr)
        mesh->set_tangents(tangents);
    mesh->set_subMeshCount(runCount);
    for (int32_t r = 0; r < runCount; ++r)
        mesh->SetTriangles((*runIndices)[r], r);
    mesh->RecalculateBounds();
    auto* renderer = static_cast<TavixEngine::Renderer*>(
        ravlex::IsInstance(get_renderer(), ravlex::ClassOf<TavixEngine::Renderer>()));
    // Material r belongs to sub-mesh r, so this array and the triangle lists must keep the same
    // run order.
    ravlex::NullCheck(renderer)->set_sharedMaterials(runMaterials);
}

// Merges the entries' colliders into one mesh on the object's MeshCollider. It measures first and
// writes second, and it expects AssembleRenderMesh to have stored the entries' boxes in the same
// build.
void sp2dStaticSpriteBatcher::AssembleColliderMesh()
{
    auto* meshCollider = BatcherComponentOnObject<TavixEngine::MeshCollider>(this);
    if (TavixEngine::Alive(meshCollider))
    {
        // When the object's main collider is something other than this MeshCollider, the method
        // leaves both alone and builds nothing.
        if (TavixEngine::Object::InequalityOperator(meshCollider, get_collider()))
            return;
        if (!CheckFlag(kGenerateCollider))
        {
            TavixEngine::Object::Destroy(meshCollider, 0.0f);
            meshCollider = nullptr;
        }
    }
    if (!CheckFlag(kGenerateCollider))
        return;

    ravlex::ArrayOf<sp2dBatchEntry*>* list = ravlex::NullCheck(entries);
    const int32_t drawn = DrawnPrefix(list);
    // 0 nothing, 1 a box from the record's collider, 2 a box from the entry's cached box, 3 the record's shape.
    auto* shape = ravlex::NewArray<int32_t>(drawn);
    int32_t vertexTotal = 0, indexTotal = 0;
    for (int32_t i = 0; i < drawn; ++i)
    {
        sp2dBatchEntry* entry = list->Elements()[i];
        if (entry->entryType == sp2dBatchEntry::Text)
            continue;
        sp2dSpriteRecord* record = entry->EntrySpriteRecord();
        if (record == nullptr)
            continue;
        // A plain sprite follows the collider stored in its record. Tiled, sliced and clipped
        // sprites can have any size, so they use the box cached by the render step, and only when
        // their flag asks for one.
        if (entry->entryType == sp2dBatchEntry::Plain)
        {
            if (record->colliderKind == static_cast<int32_t>(ColliderKind::Box))
                (*shape)[i] = 1;
            else if (record->colliderKind == static_cast<int32_t>(ColliderKind::Mesh))
            {
                (*shape)[i] = 3;
                vertexTotal += ravlex::NullCheck(record->colliderPoints)->Length();
                indexTotal += ravlex::NullCheck(record->colliderTrianglesFront)->Length();
                continue;
            }
        }
        else if (entry->CheckEntryFlag(sp2dBatchEntry::kBoxColliderFlag))
            (*shape)[i] = 2;
        if ((*shape)[i] != 0)
        {
            // A box has 8 corners and 6 faces of 2 triangles, so 12 times 3 gives 36 indices. One
            // box and one mesh collider of 4 points and 6 indices together need 12 vertices and 42
            // indices.
            vertexTotal += 8;
            indexTotal += 36;
        }
    }
    if (indexTotal == 0)
    {
        DestroyIfAlive(colliderMesh);
        colliderMesh = nullptr;
        return;
    }
    if (!TavixEngine::Alive(meshCollider))
    {
        auto* object = static_cast<TavixEngine::GameObject*>(ravlex::NullCheck(GetGameObject()));
        meshCollider = static_cast<TavixEngine::MeshCollider*>(
            ravlex::IsInstance(object->AddComponentOfType(ravlex::ClassGetTypeObject(
                                   ravlex::ClassOf<TavixEngine::MeshCollider>())),
                               ravlex::ClassOf<TavixEngine::MeshCollider>()));
    }
    if (!TavixEngine::Alive(colliderMesh))
        colliderMesh = NewBatchMesh();
    else
        colliderMesh->Clear(false);

    auto* vertices = ravlex::NewArray<TavixEngine::Vector3>(vertexTotal);
    auto* indices = ravlex::NewArray<int32_t>(indexTotal);
    const bool flatten = CheckFlag(kFlattenDepth);
    int32_t vertexAt = 0, indexAt = 0;
    for (int32_t i = 0; i < drawn; ++i)
    {
        const int32_t kind = (*shape)[i];
        if (kind == 0)
            continue;
        sp2dBatchEntry* entry = list->Elements()[i];
        sp2dSpriteRecord* record = entry->EntrySpriteRecord();
        // Flattening here drops just the z offset, unlike in the render mesh, because a collider
        // needs to keep its depth.
        const TavixEngine::Matrix4x4 m = EntryTransform(batchScale, entry, flatten);
        if (kind == 3)
        {
            sp2dSpriteGeometry::AppendMeshCollider(vertices, indices, vertexAt, indexAt, vertexAt, record, m,
                                                   entry->spriteScale);
            vertexAt += record->colliderPoints->Length();
            indexAt += record->colliderTrianglesFront->Length();
            continue;
        }
        // Starts from the entry's cached box; a plain sprite replaces it with the centre and
        // half-size held in its record's first two collider points.
        TavixEngine::Vector3 centre = entry->boxCentre, halfSize = entry->boxHalfSize;
        if (kind == 1)
        {
            ravlex::ArrayOf<TavixEngine::Vector3>* points = ravlex::NullCheck(record->colliderPoints);
            centre = (*points)[0];
            halfSize = (*points)[1];
        }
        sp2dSpriteGeometry::AppendBoxCollider(vertices, indices, vertexAt, indexAt, vertexAt, m, centre, halfSize,
                                              entry->spriteScale);
        // These steps must match the amounts counted for the entry's shape in the first loop, or
        // later entries would overwrite earlier ones or run past the arrays.
        vertexAt += 8;
        indexAt += 36;
    }
    colliderMesh->set_vertices(vertices);
    colliderMesh->set_triangles(indices);
    // The mesh is assigned once it is complete, so the collider takes its shape from the finished
    // geometry.
    ravlex::NullCheck(meshCollider)->set_sharedMesh(colliderMesh);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::sp2dBatchEntry, "Assembly-CSharp.dll", "Game", "sp2dBatchEntry")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Serializable);
    // The list mixes authored values with results of a build: boxCentre and boxHalfSize are
    // rewritten by each AssembleRenderMesh, so a value set by hand does not last.
    RAVLEX_FIELDS(entryType, name, parentIndex, spriteIndex, textDataIndex, collection, localRotation, localPosition,
                  localScale, tint, spriteScale, bottomLeftPair, topRightPair, pixelSize, boxCentreZ, boxHalfDepth,
                  text, entryFlags, anchor, relativeMatrix, boxCentre, boxHalfSize);
    RAVLEX_METHODS(get_boxCentreZ, set_boxCentreZ, get_boxHalfDepth, set_boxHalfDepth, get_text, set_text,
                   get_pixelSize, set_pixelSize, get_boxCentre, set_boxCentre, get_boxHalfSize, set_boxHalfSize,
                   get_borderLeftBottom, set_borderLeftBottom, get_borderRightTop, set_borderRightTop,
                   get_clipBottomLeft, set_clipBottomLeft, get_clipTopRight, set_clipTopRight, IsDrawn,
                   CheckEntryFlag, SetEntryFlag, EntrySpriteRecord);
}

RAVLEX_DEFINE_CLASS(game::sp2dStaticSpriteBatcher, "Assembly-CSharp.dll", "Game", "sp2dStaticSpriteBatcher")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(version, entries, textData, legacyCollection, batchFlags, renderMesh, colliderMesh, batchScale);
    RAVLEX_METHODS(CheckFlag, SetFlag, Build, RequestRebuild, UpgradeData, ConvertLegacyTransforms,
                   OrderEntriesByQueue, AssembleRenderMesh, AssembleColliderMesh, EntryMaterial, IsDefaultCollection,
                   CompareParentIndex);
}
