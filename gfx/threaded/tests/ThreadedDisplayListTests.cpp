// Tests of the threaded display lists: recording through the client's recording forms, calls that read global
// values anew while the material's own values stay frozen, the patch values' order and placement, the client's
// fog mirror after a call, recordings that yield no list, the lifetime of a queued list and the nesting limit.
#include "gfx/threaded/ThreadedDisplayList.h"

#include "core/ColorRGBA.h"
#include "core/CommandStreamBuffer.h"
#include "gfx/threaded/DisplayListPatch.h"
#include "gfx/threaded/GfxCommandStream.h"
#include "gfx/threaded/GfxDeviceClient.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/threaded/GfxDeviceWorker.h"
#include "gfx/GpuProgram.h"
#include "gfx/GpuProgramParamSet.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/RecordingGfxDevice.h"
#include "gfx/ShaderCombinerDesc.h"
#include "gfx/TextureBindRecord.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
// [SECTION] A STAND-IN FOR THE SHEETS

// A sheet of floats and vectors; the global one answers what a material's sheet lacks, defaults the rest.
struct FakeSheet
{
    // Lookups hand out pointers to the stored values. A std::map keeps its nodes in place, so such
    // a pointer survives later insertions, and assigning to an existing name changes the value
    // behind it.
    std::map<int32_t, float> floats;
    std::map<int32_t, std::array<float, 4>> vectors;
};

// State shared by the lookups and the hooks below. The constructor of DisplayListHooks empties
// this sheet and the arrays, so a test fills them only after it has made its hooks.
FakeSheet gGlobal;
// Matrices are kept apart from the floats by name, so one id can stand for a float in one test and
// for a matrix in another, as kShininess does.
std::map<int32_t, std::vector<float>> gGlobalArrays;
const float kDefaultFloat = 0.0f;
const float kDefaultVector[4] = {0, 0, 0, 0};
// What the binding hook answers for every slot.
TextureBindRecord gSlotRecord;

// Passes a FakeSheet through interfaces that want a ShaderPropertySheet pointer. The result is
// only a handle: LookupFloat and LookupVector cast it back before they read anything from it.
const ShaderPropertySheet* Opaque(const FakeSheet& sheet)
{
    return reinterpret_cast<const ShaderPropertySheet*>(&sheet);
}

// Searches the given sheet, then the global one, then falls back to zero, and reports through
// outSource which of them answered. A null sheet goes straight to the global values. With cutoff
// 0.3 in the sheet and 0.5 in gGlobal, the result points at 0.3 and the source is the sheet.
const float* LookupFloat(const ShaderPropertySheet* sheet, int32_t name, int32_t& outSource)
{
    const FakeSheet* own = reinterpret_cast<const FakeSheet*>(sheet);
    // The comma in the return sets outSource first and then yields the pointer, so the two cannot
    // disagree.
    if (own != nullptr && own->floats.count(name) != 0)
        return outSource = kDisplayListSourceSheet, &own->floats.at(name);
    if (gGlobal.floats.count(name) != 0)
        return outSource = kDisplayListSourceGlobal, &gGlobal.floats.at(name);
    return outSource = kDisplayListSourceDefault, &kDefaultFloat;
}

// Same search order as LookupFloat. The pointer returned addresses four consecutive floats,
// whether they lie in a map entry or in kDefaultVector.
const float* LookupVector(const ShaderPropertySheet* sheet, int32_t name, int32_t& outSource)
{
    const FakeSheet* own = reinterpret_cast<const FakeSheet*>(sheet);
    if (own != nullptr && own->vectors.count(name) != 0)
        return outSource = kDisplayListSourceSheet, own->vectors.at(name).data();
    if (gGlobal.vectors.count(name) != 0)
        return outSource = kDisplayListSourceGlobal, gGlobal.vectors.at(name).data();
    return outSource = kDisplayListSourceDefault, kDefaultVector;
}

// The null sheet skips the material step, so an absent name gives 0 instead of failing.
float GlobalFloat(int32_t name)
{
    int32_t source = 0;
    return *LookupFloat(nullptr, name, source);
}

// Copies four floats, 16 bytes, into the caller's array; an absent name gives four zeros.
void GlobalVector(int32_t name, float out[4])
{
    int32_t source = 0;
    std::memcpy(out, LookupVector(nullptr, name, source), 16);
}

// Returns false and leaves out alone when the name is absent or has fewer than 16 floats. Unlike
// the float and vector hooks there is no default here; the caller has to supply one, and the tests
// expect the identity.
bool GlobalMatrix(int32_t name, float out[16])
{
    auto found = gGlobalArrays.find(name);
    if (found == gGlobalArrays.end() || found->second.size() < 16)
        return false;
    // Sixteen floats; a longer array has its rest ignored.
    std::memcpy(out, found->second.data(), 64);
    return true;
}

// Makes a different value for each name without any table, for example 0x1009 for name 9, so a
// test can tell a looked-up texture from one an entry points at.
uint64_t GlobalTexture(int32_t name)
{
    return 0x1000u + static_cast<uint64_t>(name);
}

// Ignores the slot it is asked about and copies the whole record. DisplayListHooks does not reset
// gSlotRecord, so a test that refreshes bindings fills it first.
void PrepareBinding(void*, int32_t, int32_t, TextureBindRecord& out)
{
    out = gSlotRecord;
}

class DisplayListHooks
{
public:
    DisplayListHooks()
    {
        // Tests loop over several clients or cases, and each turn makes new hooks; clearing here
        // keeps one turn's values from answering the next turn's lookups.
        gGlobal = FakeSheet{};
        gGlobalArrays.clear();
        DisplayListPropertyHooks hooks;
        hooks.lookupFloat = &LookupFloat;
        hooks.lookupVector = &LookupVector;
        hooks.globalFloat = &GlobalFloat;
        hooks.globalVector = &GlobalVector;
        hooks.globalMatrix = &GlobalMatrix;
        hooks.globalTexture = &GlobalTexture;
        hooks.prepareBinding = &PrepareBinding;
        SetDisplayListPropertyHooks(hooks);
    }
    ~DisplayListHooks() { SetDisplayListPropertyHooks(DisplayListPropertyHooks{}); }
};

// [SECTION] A CLIENT OVER A DEVICE THAT KEEPS WHAT IT WAS GIVEN

class ListTestDevice : public RecordingGfxDevice
{
public:
    // The overrides below note the arguments a test compares and then pass the call on to the base
    // class. With a threaded client they run on the worker thread, so a test drains the client
    // before it reads the vectors.
    explicit ListTestDevice(const RecordingGfxCapabilities& caps) : RecordingGfxDevice(caps) {}
    void SetColor(const ColorRGBAf& color) override
    {
        colors.push_back({color.r, color.g, color.b, color.a});
        RecordingGfxDevice::SetColor(color);
    }
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override
    {
        alphaRefs.push_back(alphaRef);
        RecordingGfxDevice::SetBlendState(state, alphaRef);
    }
    void SetMaterial(const ColorRGBAf& a, const ColorRGBAf& d, const ColorRGBAf& s, const ColorRGBAf& e,
                     float shininess) override
    {
        // Specular and emissive colours are passed on but not kept; no test here compares them.
        shininesses.push_back(shininess);
        materialAmbients.push_back({a.r, a.g, a.b, a.a});
        materialDiffuses.push_back({d.r, d.g, d.b, d.a});
        RecordingGfxDevice::SetMaterial(a, d, s, e, shininess);
    }
    void SetShadersThreadable(const void* const channels[kShaderStageCount],
                              GpuProgram* const programs[kShaderStageCount],
                              const GpuProgramParamSet* const params[kShaderStageCount],
                              const uint8_t* const values[kShaderStageCount]) override
    {
        // The -1 stands for a call without a vertex block. It differs from the default 0 that an
        // absent global value gives, so the two cases stay apart in the expected lists.
        float first = -1.0f;
        if (values[1] != nullptr)
            std::memcpy(&first, values[1], sizeof(first));
        vertexValues.push_back(first);
        RecordingGfxDevice::SetShadersThreadable(channels, programs, params, values);
    }
    void SetTextureCombinersThreadable(TextureCombiners* combiners, const TextureBinding* textures,
                                       const float* unitColors) override
    {
        // The first texture is read without a check, so the call has to come with at least one
        // binding.
        combinerTextures.push_back(textures[0].texture.value);
        const TextureCombiners* record = reinterpret_cast<const TextureCombiners*>(combiners);
        // A null combiner record counts as no units, and a larger one is cut to two, so each call
        // adds at most two colours.
        const int32_t units = record != nullptr ? std::min(record->count, 2) : 0;
        // Unit colours are packed four floats per unit: unit 1 starts at index 4.
        for (int32_t unit = 0; unit < units; ++unit)
            combinerColors.push_back({unitColors[unit * 4], unitColors[unit * 4 + 1], unitColors[unit * 4 + 2],
                                      unitColors[unit * 4 + 3]});
        RecordingGfxDevice::SetTextureCombinersThreadable(combiners, textures, unitColors);
    }

    void EnableFog(const GfxFogParams& fog) override
    {
        fogColors.push_back({fog.color[0], fog.color[1], fog.color[2], fog.color[3]});
        RecordingGfxDevice::EnableFog(fog);
    }

    // One entry is added per call, in the order of play, so comparing a whole vector checks the
    // values, their order and the number of plays at once.
    std::vector<std::array<float, 4>> colors;
    std::vector<std::array<float, 4>> materialAmbients;
    std::vector<std::array<float, 4>> materialDiffuses;
    std::vector<std::array<float, 4>> fogColors;
    std::vector<std::array<float, 4>> combinerColors;   // the first two units' constant colours of each call
    std::vector<float> alphaRefs;
    std::vector<float> shininesses;
    std::vector<uint32_t> combinerTextures;
    std::vector<float> vertexValues;   // the first float of each vertex-stage value block; -1 without one
};

// ListClient registers this function as the creator before it makes the client. Because the
// function returns a ListTestDevice, the client's real device can be cast back to that type.
GfxDevice* CreateListTestDevice()
{
    RecordingGfxCapabilities caps;
    caps.threadable = true;
    caps.makesBuffers = true;
    caps.combinerVertexAttribs = 16;
    return new ListTestDevice(caps);
}

// The three ways a client can play what it is given. Running one test over them checks that a list
// gives the same result when played at once, on the worker thread, or later from the stream.
enum class ClientKind
{
    Forwarding,   // no worker thread: lists are played at once on the calling thread
    Threaded,     // the worker thread plays what the stream carries
    Unstarted,    // threaded, but nothing is played until the test replays the stream itself
};

// Unstarted falls to the default branch: it is a threaded client with one more option bit, so it
// writes to a stream in the same way as Threaded.
uint32_t FlagsOf(ClientKind kind)
{
    switch (kind)
    {
    case ClientKind::Forwarding: return 0;
    case ClientKind::Threaded: return kGfxCreateThreaded;
    default: return kGfxCreateThreaded | kGfxCreateClientOptionB;
    }
}

const char* NameOf(ClientKind kind)
{
    return kind == ClientKind::Forwarding ? "forwarding" : kind == ClientKind::Threaded ? "threaded" : "unstarted";
}

// Owns a client for one test and makes it the main device. Construction and destruction also
// change process-wide settings, the device creator and the threading mode, so two of these should
// not be alive together.
class ListClient
{
public:
    explicit ListClient(ClientKind kind) : kind(kind)
    {
        // The creator has to be registered before the client is made, since that is when the
        // device is created.
        SetGfxDeviceCreator(kGfxRendererGLES20, &CreateListTestDevice);
        client = static_cast<GfxDeviceClient*>(CreateGfxDeviceClient(kGfxRendererGLES20, FlagsOf(kind)));
        device = static_cast<ListTestDevice*>(client->GetRealDevice());
        SetMainGfxDevice(client);
    }
    ~ListClient()
    {
        // Queued commands may still name lists and objects of the test, so they are played while
        // the client and its device exist.
        Drain();
        // The global pointer is cleared before the delete, so it never points at a destroyed
        // client.
        SetMainGfxDevice(nullptr);
        delete client;
        // The threading mode and the creator are put back last, so the next test does not start
        // with the settings of this one.
        SetGfxThreadingMode(kGfxThreadingDirect);
        SetGfxDeviceCreator(kGfxRendererGLES20, nullptr);
    }
    // Everything written so far has been played on the device.
    void Drain()
    {
        // A threaded client waits here for its worker. A forwarding client has played everything
        // already and leaves at the next check.
        if (kind == ClientKind::Threaded)
            client->FinishRendering();
        if (kind != ClientKind::Unstarted)
            return;
        // With no worker running, the calling thread takes the worker's part: it submits what was
        // written and replays one command at a time until the reader has caught up.
        CommandStreamBuffer& ring = client->GetStream()->GetBuffer();
        ring.SubmitWrites();
        GfxDeviceWorker& worker = *client->GetWorker();
        // Equal ring positions are not enough to stop. A list's own commands are replayed one by
        // one without moving the ring, so the depth must be back at 0 too; and the same position
        // on another lap means there is still data to read.
        while (worker.GetDisplayListDepth() > 0 ||
               ring.GetReaderPosition().position != ring.GetWriterPosition().position ||
               ring.GetReaderPosition().lap != ring.GetWriterPosition().lap)
            worker.ReplayCurrentCommand();
    }

    ClientKind kind;
    GfxDeviceClient* client = nullptr;
    ListTestDevice* device = nullptr;
};

constexpr ClientKind kAllKinds[] = {ClientKind::Forwarding, ClientKind::Threaded, ClientKind::Unstarted};
// Property names for the lookups. Only their being different from each other matters, and that
// none is -1, which means no name.
constexpr int32_t kTint = 101;
constexpr int32_t kCutoff = 102;
constexpr int32_t kShininess = 103;
constexpr int32_t kFogDensity = 104;

// Returns a std::array because its operator== lets whole vectors of colours be compared in one
// expectation.
std::array<float, 4> Color(float r, float g, float b, float a)
{
    return {r, g, b, a};
}

// [SECTION] CALLS

TEST(ThreadedDisplayList, GlobalValuesAreReadAtEachCallAndTheMaterialsOwnAreFrozen)
{
    // One value comes from each source: the cutoff from the material, the tint from the global
    // sheet, the shininess from neither. All three are changed after the recording, and what each
    // play sees shows which were frozen.
    for (ClientKind kind : kAllKinds)
    {
        SCOPED_TRACE(NameOf(kind));
        DisplayListHooks hooks;
        ListClient c(kind);
        FakeSheet material;
        material.floats[kCutoff] = 0.3f;
        gGlobal.vectors[kTint] = Color(0.1f, 0.2f, 0.3f, 0.4f);

        ASSERT_TRUE(c.client->BeginRecording());
        EXPECT_TRUE(c.client->IsRecording());
        // The material has no tint of its own, so this resolves to the global value and has to be
        // looked up again at each call.
        c.client->RecordSetColor(kTint, Opaque(material));
        c.client->RecordSetBlendState(nullptr, kCutoff, Opaque(material));
        // Absent while recording: looked up by name at each call.
        c.client->RecordSetMaterial({}, {}, {}, {}, kShininess, Opaque(material));
        ThreadedDisplayList* list = nullptr;
        ASSERT_TRUE(c.client->EndRecording(&list));
        ASSERT_NE(list, nullptr);
        EXPECT_FALSE(c.client->IsRecording());

        // The list must not notice this change: the material's own 0.3 was fixed while recording.
        material.floats[kCutoff] = 0.9f;
        gGlobal.vectors[kTint] = Color(0.9f, 0.8f, 0.7f, 0.6f);
        // The name gets a value only now. The play at the end of the recording used the default 0,
        // and the calls below see 7 and 11.
        gGlobal.floats[kShininess] = 7.0f;
        list->Call();
        gGlobal.vectors[kTint] = Color(0.5f, 0.25f, 0.125f, 1.0f);
        gGlobal.floats[kShininess] = 11.0f;
        list->Call();
        // The device's vectors are complete only after this; before it a queued call may not have
        // been played yet.
        c.Drain();

        // The play at the end of the recording, then each call with its own values.
        EXPECT_EQ(c.device->colors, (std::vector<std::array<float, 4>>{Color(0.1f, 0.2f, 0.3f, 0.4f),
                                                                      Color(0.9f, 0.8f, 0.7f, 0.6f),
                                                                      Color(0.5f, 0.25f, 0.125f, 1.0f)}));
        EXPECT_EQ(c.device->alphaRefs, (std::vector<float>{0.3f, 0.3f, 0.3f}));
        EXPECT_EQ(c.device->shininesses, (std::vector<float>{0.0f, 7.0f, 11.0f}));
        list->Release();
    }
}

// A pass's fixed-function stages over the stand-in sheets: each stage's constant colour is its named colour, or per
// component its named float or its literal.
class FakeCombinerView final : public CombinerSheetView
{
public:
    // Keeps a reference and no copy, so the sheet has to outlive the view.
    explicit FakeCombinerView(const FakeSheet& sheet) : sheet(sheet) {}
    void ResolveStage(const ShaderCombinerDesc& stage, TextureBinding& outBinding, float outColor[4]) const override
    {
        outBinding = TextureBinding{};
        outBinding.texture = GpuTextureId{5};
        int32_t source = 0;
        // A stage's named colour wins over its components, whatever those hold; -1 means that no
        // name was given.
        if (stage.colorProperty != -1)
        {
            std::memcpy(outColor, LookupVector(Opaque(sheet), stage.colorProperty, source), 16);
            return;
        }
        for (int32_t i = 0; i < 4; ++i)
            outColor[i] = stage.constantProperties[i] != -1 ? *LookupFloat(Opaque(sheet), stage.constantProperties[i], source)
                                                            : stage.constantColor[i];
    }
    // Tells where each value came from, along with a pointer to it. It has to choose in the same
    // way as ResolveStage, colour first and then single components, or the patched values would
    // not match the resolved ones.
    void ResolveStageSources(const ShaderCombinerDesc& stage, CombinerStageSources& outSources) const override
    {
        outSources = CombinerStageSources{};
        // Claims the texture as the material's own. A stage whose texture is reported as a default
        // makes the recording yield no list, as the AbsentTextureView test shows.
        outSources.textureSource = kDisplayListSourceSheet;
        if (stage.colorProperty != -1)
        {
            outSources.colorValue = LookupVector(Opaque(sheet), stage.colorProperty, outSources.colorSource);
            return;
        }
        // A component without a name keeps the source it was constructed with, so its literal
        // stays as recorded.
        for (int32_t i = 0; i < 4; ++i)
            if (stage.constantProperties[i] != -1)
                outSources.componentValues[i] =
                    LookupFloat(Opaque(sheet), stage.constantProperties[i], outSources.componentSources[i]);
    }

private:
    const FakeSheet& sheet;
};

// Colours named component by component, named material and fog colours and the combiners' constant colours are
// patched like any named value: a component from the material's own sheet is frozen, one from the global sheet or
// absent (the default, then the global value once there is one) is read at each call; literals stay.
TEST(ThreadedDisplayList, NamedColourComponentsAndCombinerConstantsAreReadAtEachCall)
{
    constexpr int32_t kRed = 111;
    constexpr int32_t kGreen = 112;
    constexpr int32_t kAbsent = 113;
    // The capabilities are shared by the whole process, so the two fields changed here are saved
    // first and put back after the loop.
    GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t savedUnits = caps.maxCombinerUnits;
    const bool saved3D = caps.has3DTextures;
    caps.maxCombinerUnits = 2;
    caps.has3DTextures = true;   // no dimension lookup needed for the stages' textures
    for (ClientKind kind : kAllKinds)
    {
        SCOPED_TRACE(NameOf(kind));
        DisplayListHooks hooks;
        ListClient c(kind);
        FakeSheet material;
        material.floats[kRed] = 0.25f;
        gGlobal.floats[kGreen] = 0.5f;
        gGlobal.vectors[kTint] = Color(0.1f, 0.2f, 0.3f, 0.4f);

        // One colour with a different source per component: red is the material's own, green is
        // global, blue is a literal and alpha is absent from both sheets while recording.
        GfxColorReference parts;
        parts.componentProperties[0] = kRed;
        parts.componentProperties[1] = kGreen;
        parts.literal[2] = 0.75f;
        parts.componentProperties[3] = kAbsent;
        ShaderCombinerDesc stages[2];
        // Stage 0 mixes literals with a global green, while stage 1 takes its whole colour from
        // kTint, so both branches of the view are used.
        stages[0].textureProperty = 7;
        stages[0].constantColor[0] = 0.125f;
        stages[0].constantColor[2] = 0.375f;
        stages[0].constantColor[3] = 1.0f;
        stages[0].constantProperties[1] = kGreen;
        stages[1].textureProperty = 8;
        stages[1].colorProperty = kTint;
        TextureCombiners* combiners = c.client->CreateTextureCombiners(2, stages, nullptr);
        ASSERT_NE(combiners, nullptr);
        const FakeCombinerView view(material);
        GfxFogParams fog;
        fog.mode = 1;

        ASSERT_TRUE(c.client->BeginRecording());
        c.client->RecordSetColor(parts, Opaque(material));
        // Ambient takes the component-wise colour and diffuse the named one. The shininess
        // reference has no name, only the literal 2, so it stays 2 in every play.
        c.client->RecordSetMaterial(parts, kTint, ColorRGBAf{0.5f, 0.5f, 0.5f, 1.0f}, {}, GfxFloatReference(-1, 2.0f),
                                    Opaque(material));
        c.client->RecordEnableFog(fog, kTint, -1, -1, -1, Opaque(material));
        c.client->SetTextureCombiners(combiners, &view);
        ThreadedDisplayList* list = nullptr;
        ASSERT_TRUE(c.client->EndRecording(&list));
        ASSERT_NE(list, nullptr);

        // The red component is frozen at 0.25, so 0.9 must not show up in any of the plays.
        material.floats[kRed] = 0.9f;
        gGlobal.floats[kGreen] = 0.625f;
        // The alpha name exists from here on: alpha goes from the default 0 in the first play to
        // 0.875 and then 0.1875 in the calls.
        gGlobal.floats[kAbsent] = 0.875f;
        gGlobal.vectors[kTint] = Color(0.9f, 0.8f, 0.7f, 0.6f);
        list->Call();
        gGlobal.floats[kGreen] = 0.0625f;
        gGlobal.floats[kAbsent] = 0.1875f;
        gGlobal.vectors[kTint] = Color(0.5f, 0.25f, 0.125f, 1.0f);
        list->Call();
        c.Drain();

        // The play at the end of the recording, then each call with its own values.
        const std::vector<std::array<float, 4>> partsSeen = {Color(0.25f, 0.5f, 0.75f, 0.0f),
                                                             Color(0.25f, 0.625f, 0.75f, 0.875f),
                                                             Color(0.25f, 0.0625f, 0.75f, 0.1875f)};
        const std::vector<std::array<float, 4>> tintSeen = {Color(0.1f, 0.2f, 0.3f, 0.4f), Color(0.9f, 0.8f, 0.7f, 0.6f),
                                                            Color(0.5f, 0.25f, 0.125f, 1.0f)};
        EXPECT_EQ(c.device->colors, partsSeen);
        EXPECT_EQ(c.device->materialAmbients, partsSeen);
        EXPECT_EQ(c.device->materialDiffuses, tintSeen);
        EXPECT_EQ(c.device->shininesses, (std::vector<float>{2.0f, 2.0f, 2.0f}));
        EXPECT_EQ(c.device->fogColors, tintSeen);
        // Each play adds two entries, unit 0 and then unit 1, so three plays give six. In unit 0
        // only green moves: 0.5, 0.625, 0.0625.
        EXPECT_EQ(c.device->combinerColors,
                  (std::vector<std::array<float, 4>>{Color(0.125f, 0.5f, 0.375f, 1.0f), tintSeen[0],
                                                     Color(0.125f, 0.625f, 0.375f, 1.0f), tintSeen[1],
                                                     Color(0.125f, 0.0625f, 0.375f, 1.0f), tintSeen[2]}));
        // The list was recorded with these combiners, so it is released and the client drained
        // before they are deleted.
        list->Release();
        c.Drain();
        c.client->DeleteTextureCombiners(combiners);
    }
    caps.maxCombinerUnits = savedUnits;
    caps.has3DTextures = saved3D;
}

// Two queued calls each carry their values, and the owner may let go at once: the queued calls keep the list.
TEST(ThreadedDisplayList, QueuedCallsKeepTheListAndPlayTheValuesOfTheirOwnCall)
{
    // An unstarted client plays nothing by itself, so the reference counts below are exact and
    // cannot drop while the test reads them.
    DisplayListHooks hooks;
    ListClient c(ClientKind::Unstarted);
    gGlobal.vectors[kTint] = Color(1, 0, 0, 1);
    ASSERT_TRUE(c.client->BeginRecording());
    c.client->RecordSetColor(kTint, nullptr);
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(c.client->EndRecording(&list));
    // Each call takes the global values when it is made, not when it is played. Otherwise both
    // queued calls would show the last colour, blue.
    gGlobal.vectors[kTint] = Color(0, 1, 0, 1);
    list->Call();
    gGlobal.vectors[kTint] = Color(0, 0, 1, 0.5f);
    list->Call();
    // The owner's reference, the play at the end of the recording and two calls.
    EXPECT_EQ(list->GetRefCount(), 4);
    // Gives up the owner's reference only. The pointer may still be used on the next line because
    // three queued plays hold the list.
    list->Release();
    EXPECT_EQ(list->GetRefCount(), 3);
    EXPECT_TRUE(c.device->colors.empty());
    // Playing uses up the references the queue held, so the list is not touched after this line.
    c.Drain();
    EXPECT_EQ(c.device->colors,
              (std::vector<std::array<float, 4>>{Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 0.5f)}));
}

// The smallest program that can be bound: it applies nothing, since the device notes the value
// block itself.
class KindProgram : public GpuProgram
{
public:
    KindProgram() { kind = kGpuProgramKindNone; }
    void ApplyParameters(const GpuProgramParamSet&, const uint8_t*) override {}
};

// A vertex program whose value block holds a global float: the block's patch entry moves with the block into the
// recording, and after a call the client's stages are the list's.
TEST(ThreadedDisplayList, ProgramValuesAreRefreshedAndTheListsStagesBecomeTheClients)
{
    constexpr int32_t kScale = 201;
    for (ClientKind kind : kAllKinds)
    {
        SCOPED_TRACE(NameOf(kind));
        DisplayListHooks hooks;
        ListClient c(kind);
        KindProgram vertex;
        GpuProgramParamSet params;
        params.AddVectorParam(0, kParamTypeFloat, 1, "_Scale", -1, nullptr);
        // A single float takes up a full 16 bytes in the value block, which is why the block below
        // has four floats.
        ASSERT_EQ(params.GetValueBytes(), 16);
        // The 0.5 never reaches the device: the patch entry covers this float, so even the first
        // play writes the looked-up value over it.
        const float block[4] = {0.5f, 0.0f, 0.0f, 0.0f};
        GpuProgram* programs[kShaderStageCount] = {};
        programs[1] = &vertex;
        const GpuProgramParamSet* sets[kShaderStageCount] = {};
        sets[1] = &params;
        const uint8_t* blocks[kShaderStageCount] = {};
        blocks[1] = reinterpret_cast<const uint8_t*>(block);
        const void* channels[kShaderStageCount] = {};

        EXPECT_EQ(c.client->GetParamPatchTables(1), nullptr);   // only while a list is recorded
        ASSERT_TRUE(c.client->BeginRecording());
        DisplayListPatchTables* patches = c.client->GetParamPatchTables(1);
        ASSERT_NE(patches, nullptr);
        // Names the float at offset 0 of the block, with no value of the material's own. The entry
        // is added before the stages are set, because setting them is what moves the block, and
        // the entry with it, into the recording.
        patches->floats.PushBack({kScale, nullptr, 0});
        c.client->SetShadersThreadable(channels, programs, sets, blocks);
        ThreadedDisplayList* list = nullptr;
        ASSERT_TRUE(c.client->EndRecording(&list));

        GpuProgram* none[kShaderStageCount] = {};
        const GpuProgramParamSet* noSets[kShaderStageCount] = {};
        const uint8_t* noBlocks[kShaderStageCount] = {};
        // Clears the stages outside any list, so that an active vertex stage later on can only
        // come from the call. The device sees this as the -1 in the expected values.
        c.client->SetShadersThreadable(channels, none, noSets, noBlocks);
        EXPECT_FALSE(c.client->IsShaderActive(1));
        gGlobal.floats[kScale] = 2.0f;
        list->Call();
        // Checked before the drain: the client's own record of its stages changes with the call
        // itself, even if the worker has played nothing yet.
        EXPECT_TRUE(c.client->IsShaderActive(1));
        EXPECT_FALSE(c.client->IsShaderActive(2));
        gGlobal.floats[kScale] = 3.0f;
        list->Call();
        c.Drain();
        // The play at the end of the recording took the absent name's default.
        EXPECT_EQ(c.device->vertexValues, (std::vector<float>{0.0f, -1.0f, 2.0f, 3.0f}));
        list->Release();
    }
}

// [SECTION] RECORDINGS THAT YIELD NO LIST

class AbsentTextureView final : public CombinerSheetView
{
public:
    // Hands out a usable texture whatever the source says, so the outcome of a recording depends
    // only on the source reported by ResolveStageSources.
    void ResolveStage(const ShaderCombinerDesc&, TextureBinding& outBinding, float outColor[4]) const override
    {
        outBinding = TextureBinding{};
        outBinding.texture = GpuTextureId{5};
        std::memset(outColor, 0, 16);
    }
    void ResolveStageSources(const ShaderCombinerDesc&, CombinerStageSources& outSources) const override
    {
        outSources = CombinerStageSources{};
        outSources.textureSource = source;
    }
    int32_t source = kDisplayListSourceDefault;
};

// Each case records one thing and checks that the result of EndRecording and the list pointer
// agree. A plain recording then follows on the same client, to show that a refused one leaves
// nothing behind.
TEST(ThreadedDisplayList, ARecordingThatCannotBePlayedAgainYieldsNoList)
{
    struct Case
    {
        const char* name;
        // The lambdas capture nothing, so they convert to plain function pointers and the cases
        // can stay in a constant table.
        void (*record)(GfxDeviceClient& client, TextureCombiners* combiners);
        bool expectList;
    };
    const Case cases[] = {
        {"a texture upload",
         [](GfxDeviceClient& client, TextureCombiners*) {
             const uint8_t pixels[16] = {};
             GfxTextureUpload image;
             image.data = pixels;
             image.dataSizeBytes = 16;
             image.width = image.height = 2;
             client.UploadTexture2D(GpuTextureId{9}, 2, image);
         },
         false},
        {"a combiner stage whose texture is absent",
         [](GfxDeviceClient& client, TextureCombiners* combiners) {
             AbsentTextureView view;
             client.SetTextureCombiners(combiners, &view);
         },
         false},
        {"a combiner stage with the material's own texture",
         [](GfxDeviceClient& client, TextureCombiners* combiners) {
             AbsentTextureView view;
             // The only difference from the case before is the source reported, and it alone turns
             // a refused recording into a list.
             view.source = kDisplayListSourceSheet;
             client.SetTextureCombiners(combiners, &view);
         },
         true},
    };
    for (ClientKind kind : {ClientKind::Forwarding, ClientKind::Threaded})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(NameOf(kind)) + ": " + c.name);
            DisplayListHooks hooks;
            ListClient lc(kind);
            ShaderCombinerDesc stage;
            stage.textureProperty = 7;
            TextureCombiners* combiners = lc.client->CreateTextureCombiners(1, &stage, nullptr);
            ASSERT_NE(combiners, nullptr);
            ASSERT_TRUE(lc.client->BeginRecording());
            c.record(*lc.client, combiners);
            // Starts as a non-null value that is no real list, so the check below fails unless
            // EndRecording writes null when it refuses.
            ThreadedDisplayList* list = reinterpret_cast<ThreadedDisplayList*>(1);
            EXPECT_EQ(lc.client->EndRecording(&list), c.expectList);
            EXPECT_EQ(list != nullptr, c.expectList);
            if (list != nullptr)
                list->Release();
            // The next recording starts clean.
            ASSERT_TRUE(lc.client->BeginRecording());
            // A literal colour needs no lookup, so a failure here could only be left over from the
            // recording before.
            lc.client->SetColor(ColorRGBAf{1, 1, 1, 1});
            EXPECT_TRUE(lc.client->EndRecording(&list));
            ASSERT_NE(list, nullptr);
            list->Release();
            // Queued plays may still use the combiners, so they are finished before the delete.
            lc.Drain();
            lc.client->DeleteTextureCombiners(combiners);
        }
}

// [SECTION] THE CLIENT'S FOG MIRROR

TEST(ThreadedDisplayList, TheFogMirrorFollowsWhatTheListDidToFog)
{
    // The expected mode and density are those after the call, starting from mode 1 and density
    // 0.5, which are set between the recording and the call.
    struct Case
    {
        const char* name;
        void (*record)(GfxDeviceClient& client);
        int32_t expectMode;
        float expectDensity;
    };
    const Case cases[] = {
        {"no fog in the recording: untouched", [](GfxDeviceClient& c) { c.SetColor(ColorRGBAf{1, 0, 0, 1}); }, 1,
         0.5f},
        {"fog disabled: off", [](GfxDeviceClient& c) { c.DisableFog(); }, 0, 0.5f},
        {"fog set: the patched payload",
         [](GfxDeviceClient& c) {
             // Density has no literal here; it comes from the global sheet at the call, while
             // colour, start and end are recorded values.
             GfxFogParams fog;
             fog.mode = 3;
             fog.color[2] = 0.75f;
             fog.start = 2.0f;
             fog.end = 40.0f;
             c.RecordEnableFog(fog, {}, -1, -1, kFogDensity, nullptr);
         },
         3, 0.2f},
    };
    for (ClientKind kind : {ClientKind::Forwarding, ClientKind::Threaded})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(NameOf(kind)) + ": " + c.name);
            DisplayListHooks hooks;
            ListClient lc(kind);
            // The value while recording is 0.05, and 0.2 when the list is called; finding 0.2 in
            // the mirror shows that it took the patched payload, not the recorded one.
            gGlobal.floats[kFogDensity] = 0.05f;
            ASSERT_TRUE(lc.client->BeginRecording());
            c.record(*lc.client);
            ThreadedDisplayList* list = nullptr;
            ASSERT_TRUE(lc.client->EndRecording(&list));
            // Set after the recording has ended, so the mirror holds known values right before the
            // call. Disabling fog changes only the mode, which is why that case still expects
            // density 0.5.
            GfxFogParams before;
            before.mode = 1;
            before.density = 0.5f;
            before.start = 1.0f;
            lc.client->EnableFog(before);
            gGlobal.floats[kFogDensity] = 0.2f;
            list->Call();
            // Read without a drain: the mirror belongs to the client and has to be right as soon
            // as Call returns, not when the worker gets there.
            const GfxFogParams& fog = lc.client->GetFogParams();
            EXPECT_EQ(fog.mode, c.expectMode);
            EXPECT_EQ(lc.client->GetFogMode(), c.expectMode);
            EXPECT_EQ(fog.density, c.expectDensity);
            if (c.expectMode == 3)
            {
                EXPECT_EQ(fog.color[2], 0.75f);
                EXPECT_EQ(fog.start, 2.0f);
                EXPECT_EQ(fog.end, 40.0f);
            }
            list->Release();
        }
}

// [SECTION] PATCH VALUES

// A block of 256 bytes of 0xAB with one entry of each table at its own offset.
struct PatchFixture
{
    DisplayListData data;
    // The patch entries point at these two members, so a fixture must stay where it was built; a
    // copy would have entries pointing into the original.
    float ownFloat = 2.5f;
    uint64_t ownTexture = 0xABCDEF;
    // The spans do not overlap and leave gaps of 0xAB between them: float 4 to 8, vector 12 to 28,
    // matrix 40 to 104, then the binding, and the texture value at 232 to 240. A write at a wrong
    // offset shows up in a gap.
    static constexpr uint64_t kFloatAt = 4, kVectorAt = 12, kMatrixAt = 40, kBindingAt = 120, kTextureAt = 232;

    PatchFixture()
    {
        std::vector<uint8_t> bytes(256, 0xAB);
        // The recorded binding: texture 0x55, bias 0.5, dimension 2 with the identity bit.
        TextureBindRecord recorded;
        recorded.textureID = 0x55;
        recorded.mipBias = 0.5f;
        recorded.bits = 2 | kBindRecordIdentityBit;
        std::memcpy(bytes.data() + kBindingAt, &recorded, sizeof(recorded));
        data.AppendBytes(bytes.data(), bytes.size());
        data.patches.floats.PushBack({kCutoff, &ownFloat, kFloatAt});
        data.patches.vectors.PushBack({kTint, nullptr, kVectorAt});
        data.patches.matrices.PushBack({kShininess, nullptr, kMatrixAt});
        // Both refresh bits are set, so the hook's record replaces the head as well as the matrix
        // of the recorded binding.
        data.patches.bindings.PushBack(
            {7, -1, &ownFloat, 2, kBindingAt, kDisplayListRefreshBinding | kDisplayListRefreshMatrix});
        data.patches.textures.PushBack({9, &ownTexture, kTextureAt});
    }
};

// Consecutive values make a shifted or shortened matrix visible: Sequence(10, 16) runs from 10 to
// 25.
std::vector<float> Sequence(float first, int count)
{
    std::vector<float> values;
    for (int i = 0; i < count; ++i)
        values.push_back(first + static_cast<float>(i));
    return values;
}

// Copies the bytes out, so any offset can be read whatever the alignment of T.
template <typename T>
T At(const uint8_t* bytes, uint64_t offset)
{
    T value;
    std::memcpy(&value, bytes + offset, sizeof(T));
    return value;
}

// Sends one fixture's values through a stream into a second fixture and patches a third in place.
// Fixed offsets check the layout in the stream, and comparing the two blocks checks that both
// routes store the same bytes.
TEST(DisplayListData, PatchValuesTravelInTableOrderAndLandAtTheirOffsets)
{
    DisplayListHooks hooks;
    gGlobal.vectors[kTint] = Color(0.25f, 0.5f, 0.75f, 1.0f);
    gGlobalArrays[kShininess] = Sequence(10.0f, 16);
    gSlotRecord = TextureBindRecord{};
    gSlotRecord.textureID = 0x99;
    gSlotRecord.nameIndex = 7;
    gSlotRecord.mipBias = -1.0f;
    gSlotRecord.bits = 3 | (1 << kBindRecordTexGenShift);   // no identity bit: it stays as recorded
    // The matrix runs from 100 to 115, apart from the 10 to 25 of the global matrix, so the two
    // cannot be mistaken for each other in the stream.
    for (int i = 0; i < 16; ++i)
        gSlotRecord.matrix[i] = 100.0f + static_cast<float>(i);

    PatchFixture sent;
    CommandStreamBuffer stream;
    stream.Create(kCommandStreamRecording, 0);
    stream.WriteValueType<int32_t>(0x77);   // something before, so alignment shows
    sent.data.WritePatchValues(stream);
    // float 4..8, vector 8..24, matrix 24..88, binding head at 88 (8-aligned) ..112, its matrix 112..176,
    // the 8-byte value at 176.
    ASSERT_EQ(stream.GetWrittenSize(), 184u);
    const uint8_t* s = stream.GetBuffer();
    EXPECT_EQ(At<float>(s, 4), 2.5f);
    EXPECT_EQ(At<float>(s, 8), 0.25f);
    EXPECT_EQ(At<float>(s, 20), 1.0f);
    EXPECT_EQ(At<float>(s, 24), 10.0f);
    // The last matrix float: 24 + 15 * 4 = 84, and it holds 10 + 15 = 25.
    EXPECT_EQ(At<float>(s, 84), 25.0f);
    EXPECT_EQ(At<uint64_t>(s, 88), 0x99u);
    EXPECT_EQ(At<int32_t>(s, 96), 7);
    EXPECT_EQ(At<float>(s, 100), -1.0f);
    EXPECT_EQ(At<uint16_t>(s, 104), 3 | (1 << kBindRecordTexGenShift));
    // In the stream the matrix follows a head padded to 24 bytes, while inside the record it
    // starts at offset 20. The reader has to store the two parts separately and not copy them as
    // one run.
    EXPECT_EQ(At<float>(s, 112), 100.0f);
    EXPECT_EQ(At<float>(s, 172), 115.0f);
    EXPECT_EQ(At<uint64_t>(s, 176), 0xABCDEFu);

    // The worker's side stores them into the block; patching in place gives the same bytes.
    PatchFixture received;
    CommandStreamBuffer reading;
    // The reader works on the stream's own memory, so the stream is destroyed only at the end of
    // the test.
    reading.AttachForReading(stream.GetBuffer(), stream.GetWrittenSize());
    // The leading value has to be read first, or every later read would start 4 bytes early and
    // align differently from the writer.
    reading.ReadValueType<int32_t>();
    received.data.ReadPatchValues(reading);
    PatchFixture inPlace;
    inPlace.data.PatchInPlace();
    const uint8_t* r = received.data.bytes.Data();
    // Compares all 256 bytes, so a stray write by either route fails the test even where no single
    // check looks.
    EXPECT_EQ(std::vector<uint8_t>(r, r + 256),
              std::vector<uint8_t>(inPlace.data.bytes.Data(), inPlace.data.bytes.Data() + 256));
    EXPECT_EQ(At<float>(r, PatchFixture::kFloatAt), 2.5f);
    EXPECT_EQ(At<float>(r, PatchFixture::kVectorAt + 4), 0.5f);
    EXPECT_EQ(At<float>(r, PatchFixture::kMatrixAt + 60), 25.0f);
    EXPECT_EQ(At<uint64_t>(r, PatchFixture::kBindingAt), 0x99u);
    // Dimension 3 and the texgen bits come from the fresh record, while the identity bit comes
    // from the recorded one; a refresh merges the two and does not overwrite the field.
    EXPECT_EQ(At<uint16_t>(r, PatchFixture::kBindingAt + 16),
              3 | (1 << kBindRecordTexGenShift) | kBindRecordIdentityBit);
    EXPECT_EQ(At<float>(r, PatchFixture::kBindingAt + 20), 100.0f);
    // The entry points at a value of its own, so that is used; the global texture hook would have
    // given 0x1009.
    EXPECT_EQ(At<uint64_t>(r, PatchFixture::kTextureAt), 0xABCDEFu);
    // Bytes no entry names are untouched.
    EXPECT_EQ(r[0], 0xAB);
    EXPECT_EQ(r[PatchFixture::kTextureAt - 1], 0xAB);
    stream.Destroy();
}

// The matrix hook refuses a name with fewer than 16 floats, and the patch then writes an identity
// matrix. Too few floats and no name at all have to end the same way, with no partial copy.
TEST(DisplayListData, AMatrixWithoutSixteenGlobalFloatsPlaysTheIdentity)
{
    struct Case
    {
        const char* name;
        int floatCount;   // 0: the name is absent
        float expectFirst;
        float expectLast;
    };
    const Case cases[] = {
        {"four floats", 4, 1.0f, 1.0f}, {"absent", 0, 1.0f, 1.0f}, {"sixteen floats", 16, 3.0f, 18.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DisplayListHooks hooks;
        if (c.floatCount > 0)
            gGlobalArrays[kShininess] = Sequence(3.0f, c.floatCount);
        DisplayListData data;
        // The block starts as zeros, so the ones on the diagonal show that the patch wrote
        // something.
        const std::vector<uint8_t> bytes(64, 0);
        data.AppendBytes(bytes.data(), bytes.size());
        data.patches.matrices.PushBack({kShininess, nullptr, 0});
        data.PatchInPlace();
        const uint8_t* b = data.bytes.Data();
        EXPECT_EQ(At<float>(b, 0), c.expectFirst);
        // The second float tells the results apart: 0 in an identity, 4 in the sequence 3, 4, 5
        // and so on.
        EXPECT_EQ(At<float>(b, 4), c.floatCount == 16 ? 4.0f : 0.0f);
        EXPECT_EQ(At<float>(b, 60), c.expectLast);
    }
}

// The recorded texture is 0x55 with matrix value 7, the hook's record has 0x99 and 100. Each case
// sets one bit, so one value of each pair changes and the other has to stay.
TEST(DisplayListData, ABindingRefreshesOnlyWhatItsBitsName)
{
    struct Case
    {
        const char* name;
        uint32_t flags;
        uint64_t expectTexture;
        float expectMatrixFirst;
    };
    const Case cases[] = {
        {"matrix bit only: the recorded texture stays", kDisplayListRefreshMatrix, 0x55, 100.0f},
        {"binding bit only: the recorded matrix stays", kDisplayListRefreshBinding, 0x99, 7.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DisplayListHooks hooks;
        gSlotRecord = TextureBindRecord{};
        gSlotRecord.textureID = 0x99;
        for (int i = 0; i < 16; ++i)
            gSlotRecord.matrix[i] = 100.0f + static_cast<float>(i);
        TextureBindRecord recorded;
        recorded.textureID = 0x55;
        recorded.matrix[0] = 7.0f;
        DisplayListData data;
        // The block holds its own bytes of the record, and patching changes those; the results are
        // therefore read from data and not from recorded.
        data.AppendBytes(&recorded, sizeof(recorded));
        data.patches.bindings.PushBack({7, 8, &recorded, 5, 0, c.flags});
        data.PatchInPlace();
        const uint8_t* b = data.bytes.Data();
        EXPECT_EQ(At<uint64_t>(b, 0), c.expectTexture);
        EXPECT_EQ(At<float>(b, kBindRecordMatrixOffset), c.expectMatrixFirst);
    }
}

// [SECTION] NESTING

// L0 sets a colour, each next list calls the one before: L4 played would be five levels deep.
TEST(ThreadedDisplayList, ACallNestedDeeperThanFourLevelsIsRefused)
{
    for (ClientKind kind : {ClientKind::Forwarding, ClientKind::Threaded})
    {
        SCOPED_TRACE(NameOf(kind));
        DisplayListHooks hooks;
        LogCapture log;
        ListClient c(kind);
        std::vector<ThreadedDisplayList*> lists;
        // The limit is included, so with a limit of 4 this makes five lists, L0 to L4, and only L4
        // goes one level too deep.
        for (int level = 0; level <= kDisplayListMaxDepth; ++level)
        {
            ASSERT_TRUE(c.client->BeginRecording());
            if (level == 0)
                c.client->SetColor(ColorRGBAf{0.5f, 0.5f, 0.5f, 1});
            else
                lists.back()->Call();
            ThreadedDisplayList* list = nullptr;
            ASSERT_TRUE(c.client->EndRecording(&list));
            lists.push_back(list);
            // Each level's play is finished before the next recording, so the colours and the log
            // lines are counted over completed plays.
            c.Drain();
        }
        // The plays at the end of L0 to L3 reached the colour; L4's stopped at its fifth level.
        EXPECT_EQ(c.device->colors.size(), 4u);
        EXPECT_EQ(log.Count("Display list nested deeper than 4 levels: the call is refused"), 1);
        // L3 is four levels deep and still reaches L0, which adds the fifth colour. L4 is refused
        // again at its innermost call, which adds the second log line and no colour.
        lists[3]->Call();
        lists[4]->Call();
        c.Drain();
        EXPECT_EQ(c.device->colors.size(), 5u);
        EXPECT_EQ(log.Count("Display list nested deeper than 4 levels: the call is refused"), 2);
        // In any order: each outer list keeps the list it calls until it goes itself.
        for (auto it = lists.begin(); it != lists.end(); ++it)
            (*it)->Release();
    }
}
} // namespace
