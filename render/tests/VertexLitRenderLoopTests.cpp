// The vertex-lit loop's pass filter, when two draws share state, and its pass entries' order.
#include "render/RenderLoop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "shaders/IntShader.h"

namespace
{
// Each row is one call of the filter. The rows without options show that Vertex needs an object
// without a lightmap, that the two lightmap modes need one and split on its RGBM encoding, and
// that Always passes in both states.
TEST(VertexLitPassFilter, LightModesByLightmapStateAndOptions)
{
    using namespace Shadekiln;
    struct Case
    {
        uint32_t mask;
        uint32_t required;
        int32_t lightMode;
        bool lightmapped;
        bool rgbm;
        bool allowed;
    };
    // The columns follow the struct's order: mask, required, mode, lightmapped, rgbm, allowed. In
    // the last row 1 & 3 is 1, not 3, so one required bit is missing and even an Always pass is
    // refused.
    const Case cases[] = {
        {0, 0, kLightModeAlways, false, false, true},
        {0, 0, kLightModeAlways, true, true, true},
        {0, 0, kLightModeVertex, false, false, true},
        {0, 0, kLightModeVertex, true, false, false},
        {0, 0, kLightModeVertexLM, true, false, true},
        {0, 0, kLightModeVertexLM, true, true, false},
        {0, 0, kLightModeVertexLM, false, false, false},
        {0, 0, kLightModeVertexLMRGBM, true, true, true},
        {0, 0, kLightModeVertexLMRGBM, true, false, false},
        {0, 0, kLightModeVertexLMRGBM, false, true, false},
        // Nothing past the vertex-lit modes.
        {0, 0, kLightModeForwardBase, false, false, false},
        {0, 0, kLightModeForwardAdd, false, false, false},
        {0, 0, kLightModePrepassBase, false, false, false},
        // A required option must be in the quality level's mask.
        {0, 1, kLightModeVertex, false, false, false},
        {1, 1, kLightModeVertex, false, false, true},
        {1, 3, kLightModeAlways, false, false, false},
    };
    // EXPECT lets the remaining rows run after a failure, and the message prints the inputs
    // because the rows have no names.
    for (const Case& c : cases)
        EXPECT_EQ(VertexLitPassAllowed(c.mask, c.required, c.lightMode, c.lightmapped, c.rgbm), c.allowed)
            << "mode " << c.lightMode << " lightmapped " << c.lightmapped << " rgbm " << c.rgbm << " required "
            << c.required << " mask " << c.mask;
}

// Starts from one filled-in state, changes one thing per row and checks whether the two states
// still count as equal.
TEST(VertexLitDrawStates, EqualityOverEveryField)
{
    // Two light lists in separate buffers with the same lights, one with another light.
    const VisibleLight* lightA = reinterpret_cast<const VisibleLight*>(uintptr_t{0x1000});
    const VisibleLight* lightB = reinterpret_cast<const VisibleLight*>(uintptr_t{0x2000});
    // Packs a list as the loop reads it: a 32-bit count at the start, then the pointers from the
    // first offset aligned for a pointer. With 8-byte pointers, two lights take 8 + 16 = 24 bytes,
    // and bytes 4 to 7 are padding left at zero.
    auto list = [](std::vector<const VisibleLight*> lights) {
        std::vector<uint8_t> bytes(alignof(const VisibleLight*) + lights.size() * sizeof(const VisibleLight*));
        const int32_t count = static_cast<int32_t>(lights.size());
        std::memcpy(bytes.data(), &count, sizeof(count));
        std::memcpy(bytes.data() + alignof(const VisibleLight*), lights.data(), lights.size() * sizeof(lights[0]));
        return bytes;
    };
    // The states keep raw pointers into these buffers, so the vectors must live, unresized, until
    // the last comparison.
    const std::vector<uint8_t> ab = list({lightA, lightB});
    const std::vector<uint8_t> abCopy = list({lightA, lightB});
    const std::vector<uint8_t> ba = list({lightB, lightA});
    const std::vector<uint8_t> a = list({lightA});

    VertexLitDrawState base;
    base.rendererKind = 1;
    base.transformType = 2;
    base.inverseScale = 0.5f;
    base.lodFade = 0.25f;
    base.material = reinterpret_cast<const Material*>(uintptr_t{0x10});
    base.shader = reinterpret_cast<const Shader*>(uintptr_t{0x20});
    base.subShader = 1;
    base.passIndex = 0;
    base.vertexLights = ab.data();
    base.lightmapIndex = 3;
    base.lightmapST[0] = 0.5f;
    base.lightmapST[1] = 0.25f;
    base.lightmapST[2] = 0.125f;
    base.lightmapST[3] = 0.75f;
    base.customPropertiesHash = 77;

    struct Case
    {
        const char* name;
        // A plain function pointer accepts only lambdas without captures, so the alternative light
        // lists are passed in as an argument.
        void (*change)(VertexLitDrawState&, const std::vector<uint8_t>* const* lists);
        bool equal;
    };
    // Index 0 has equal contents at another address, index 1 the reverse order, and index 2 one
    // light less.
    const std::vector<uint8_t>* lists[] = {&abCopy, &ba, &a};
    // Inverse scale and LOD fade have tolerances, tested on both sides of the limit: a fade of
    // 0.25 may become 0.31 but not 0.18. The lightmap scale and offset have none, so even 0.75
    // against 0.7500001 counts as different.
    const Case cases[] = {
        {"unchanged", [](VertexLitDrawState&, const std::vector<uint8_t>* const*) {}, true},
        {"same lights in another buffer", [](VertexLitDrawState& s, const std::vector<uint8_t>* const* l) { s.vertexLights = l[0]->data(); }, true},
        {"lights reordered", [](VertexLitDrawState& s, const std::vector<uint8_t>* const* l) { s.vertexLights = l[1]->data(); }, false},
        {"fewer lights", [](VertexLitDrawState& s, const std::vector<uint8_t>* const* l) { s.vertexLights = l[2]->data(); }, false},
        {"no light list", [](VertexLitDrawState& s, const std::vector<uint8_t>* const*) { s.vertexLights = nullptr; }, false},
        {"renderer kind", [](VertexLitDrawState& s, const std::vector<uint8_t>* const*) { s.rendererKind = 2; }, false},
        {"transform type", [](VertexLitDrawState& s, const std::vector<uint8_t>* const*) { s.transformType = 0; }, false},
        {"material", [](VertexLitDrawState& s, const std::vector<uint8_t>* const*) { s.material = nullptr; }, false},
        {"shader", [](VertexLitDrawState& s, const std::vector<uint8_t>* const*) { s.shader = nullptr; }, false},
        {"subshader", [](VertexLitDrawState& s, const std::vector<uint8_t>* const*) { s.subShader = 0; }, false},
        {"pass", [](VertexLitDrawState& s, const std::vector<uint8_t>* const*) { s.passIndex = 1; }, false},
        {"inverse scale within 1e-6", [](VertexLitDrawState& s, const std::vector<uint8_t>* const*) { s.inverseScale += 5e-7f; }, true},
        {"inverse scale beyond 1e-6", [](VertexLitDrawState& s, const std::vector<uint8_t>* const*) { s.inverseScale += 1e-5f; }, false},
        {"LOD fade within 0.0625", [](VertexLitDrawState& s, const std::vector<uint8_t>* const*) { s.lodFade += 0.06f; }, true},
        {"LOD fade beyond 0.0625", [](VertexLitDrawState& s, const std::vector<uint8_t>* const*) { s.lodFade -= 0.07f; }, false},
        {"lightmap index", [](VertexLitDrawState& s, const std::vector<uint8_t>* const*) { s.lightmapIndex = 4; }, false},
        {"lightmap offset y", [](VertexLitDrawState& s, const std::vector<uint8_t>* const*) { s.lightmapST[3] = 0.7500001f; }, false},
        {"lightmap scale x", [](VertexLitDrawState& s, const std::vector<uint8_t>* const*) { s.lightmapST[0] = 0.25f; }, false},
        {"property hash", [](VertexLitDrawState& s, const std::vector<uint8_t>* const*) { s.customPropertiesHash = 78; }, false},
    };
    for (const Case& c : cases)
    {
        // A fresh copy for each row keeps one change from carrying over into the next.
        VertexLitDrawState other = base;
        c.change(other, lists);
        EXPECT_EQ(VertexLitDrawStateEqual(base, other), c.equal) << c.name;
        // Equality must not depend on which state comes first, so each row is also checked the
        // other way round.
        EXPECT_EQ(VertexLitDrawStateEqual(other, base), c.equal) << c.name << " (swapped)";
    }
}

TEST(VertexLitDrawOrder, FirstPassMarkerAndAscendingBatchKey)
{
    // Value initialization zeroes the fields not set here, and the shared queue leaves the batch
    // key, the distance and the pass to decide the order.
    auto record = [](int32_t staticKey, float distance) {
        RenderObjectData r{};
        r.queue = 2000;
        r.staticBatchKey = staticKey;
        r.sortDistance = distance;
        return r;
    };
    RenderObjectList list;
    // Keys 9, 5, 7 and distances -1, -3, -2 both rank the records 1, 2, 0. The lower distance is
    // the farther one.
    list.PushBack(record(9, -1.0f));   // 0
    list.PushBack(record(5, -3.0f));   // 1
    list.PushBack(record(7, -2.0f));   // 2
    // Takes the entries by value, so both sorts start from the same sequence. The result packs
    // record and pass into one number: 21 is record 2, pass 1.
    auto order = [&](std::vector<PassEntry> entries, PassEntryOrder::Kind kind) {
        SortPassEntries(entries.data(), entries.size(), list, kind);
        std::vector<uint32_t> records;
        for (PassEntry e : entries)
            records.push_back(PassEntryRecord(e) * 10 + static_cast<uint32_t>(PassEntryPassIndex(e)));
        return records;
    };
    // Every record's first pass (marked with the loop's own bit) before any second pass; keys ascending.
    const std::vector<PassEntry> entries{
        MakePassEntry(0, 1 | kVertexLitPassEntryMultiPass), MakePassEntry(0, 0 | kVertexLitPassEntryFirstPass),
        MakePassEntry(1, 0 | kVertexLitPassEntryFirstPass), MakePassEntry(2, 1 | kVertexLitPassEntryMultiPass),
        MakePassEntry(2, 0 | kVertexLitPassEntryFirstPass)};
    // First passes come by key 5, 7, 9, giving 10, 20, 0; the second passes follow with keys 7 and
    // 9, giving 21 and 1.
    EXPECT_EQ(order(entries, PassEntryOrder::kVertexLitOpaque), (std::vector<uint32_t>{10, 20, 0, 21, 1}));
    // Transparent: far first before anything else.
    EXPECT_EQ(order(entries, PassEntryOrder::kVertexLitTransparent), (std::vector<uint32_t>{10, 20, 21, 0, 1}));
}

} // namespace
