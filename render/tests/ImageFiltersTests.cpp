// Tests of the image filters on the recording device: list order, the source and destination of each run, the
// temporaries between filters and the pool, the blit, and the camera's set-up and render loop around them.
#include "render/ImageFilters.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/RecordingGfxDevice.h"
#include "object/AddComponent.h"
#include "render/RenderLoop.h"
#include "render/tests/CameraTestSupport.h"
#include "render/tests/RenderClassesTestSupport.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"
#include "shaders/ShaderRunTime.h"
#include "tests/support/LogCapture.h"
#include "textures/RenderBufferManager.h"
#include "textures/RenderTexture.h"

namespace
{
// What each filter call saw.
struct FilterCall
{
    std::string filter;
    // 0 records a null pointer. For the destination that usually means the screen, but it can also
    // be a temporary the pool could not supply.
    InstanceID source = 0;
    InstanceID destination = 0;
    int32_t sourceFormat = -1;
    // Its sign tells which way up the source lies; a grabbed screen gives a negative value.
    float sourceTexelY = 0.0f;
    // Counted while the filter runs, which shows whether a temporary went back before this filter
    // or only after the whole run.
    int32_t takenTemporaries = 0;
};
std::vector<FilterCall> gCalls;

// Keeps IDs and values instead of pointers, because the run may have returned or destroyed the
// textures by the time a test looks at the record.
FilterCall Describe(const char* name, RenderTexture* source, RenderTexture* destination)
{
    FilterCall call;
    call.filter = name;
    call.source = source != nullptr ? source->GetInstanceID() : 0;
    call.destination = destination != nullptr ? destination->GetInstanceID() : 0;
    call.sourceFormat = source != nullptr ? source->GetColorFormat() : -1;
    call.sourceTexelY = source != nullptr ? source->GetTexelSizeY() : 0.0f;
    call.takenTemporaries = GetTempRenderTexturePool().GetTakenCount();
    return call;
}
// The three filters draw nothing and differ only in the name they record. They have to be separate
// functions because an entry is identified by its owner and function together.
void FilterA(Object*, RenderTexture* source, RenderTexture* destination) { gCalls.push_back(Describe("A", source, destination)); }
void FilterB(Object*, RenderTexture* source, RenderTexture* destination) { gCalls.push_back(Describe("B", source, destination)); }
void FilterC(Object*, RenderTexture* source, RenderTexture* destination) { gCalls.push_back(Describe("C", source, destination)); }
// Destroys its owner, the camera of the record it runs in.
void DestroyingFilter(Object* owner, RenderTexture* source, RenderTexture* destination)
{
    // Recorded first, while the textures are still there. The cast in the next statement is valid
    // only if the filter was added with a camera's ID as its owner.
    gCalls.push_back(Describe("destroying", source, destination));
    DestroyObjectWithChecks(static_cast<Camera*>(owner)->GetGameObjectPtr(), false);
}

// Runs the filters on a device that only records its calls, so tests can count quads, grabs and
// surface marks as text. The fixture supplies a current camera and a second object whose
// components serve as filter owners.
class ImageFiltersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartRenderClassesWithMaterials(&HandOverTextureClassCallbacks);
        GetManagerContext().InitializeClassIDs();
        GetCameraRegistry().SetWindowRect(Rectf(0.0f, 0.0f, 800.0f, 600.0f));
        gCalls.clear();
        // The capabilities are global, so they start from the defaults and only what the filters
        // need is switched on. Tests change single entries after this.
        InitGraphicsCapsDefaults(GetGraphicsCaps());
        GetGraphicsCaps().hasRenderToTexture = true;
        // The 800 x 600 window needs render textures that are no power of two; with 0 here Prepare
        // refuses to work.
        GetGraphicsCaps().npotRenderTextureSupport = 2;
        GetGraphicsCaps().renderTextureFormatSupported[kRTFormatARGB32] = true;
        device = std::make_unique<RecordingGfxDevice>();
        // The global holds a plain pointer and the fixture keeps ownership, which is why TearDown
        // clears the global before it frees the device.
        SetMainGfxDevice(device.get());
        camera = CameraTest::NewCameraObject(Vector3f(0, 0, -10));
        GetCameraRegistry().SetCurrentCameraID(camera->GetInstanceID());
        // The order of this list sets the component indexes that Owner takes: Transform 0,
        // MeshFilter 1, MeshRenderer 2, Light 3. The components matter only for that index, by
        // which the filters are sorted.
        owners = CreateGameObjectWithComponents("Owners", {"Transform", "MeshFilter", "MeshRenderer", "Light"});
        // The blit's own material parses its shader text.
        Shadekiln::InitializeRunTime();
        device->Capabilities().programs = RecordingGfxCapabilities::Programs::kSupported;
    }
    void TearDown() override
    {
        // The pool's textures are deleted while the recording device is still the main device.
        DeleteTempRenderTexturePool();
        StopRenderClassesWithMaterials();
        Shadekiln::CleanupRunTime();
        SetMainGfxDevice(nullptr);
        device.reset();
        InitGraphicsCapsDefaults(GetGraphicsCaps());
    }

    InstanceID Owner(int32_t componentIndex) const
    {
        return owners->GetComponentAtIndex(componentIndex)->GetInstanceID();
    }
    // By default the entry belongs to the final filters and leaves the format alone; the flags
    // move it to the after-opaque list or mark it as turning HDR into LDR.
    static ImageFilter Filter(InstanceID owner, ImageFilterFunction function, bool afterOpaque = false,
                              bool toLDR = false)
    {
        ImageFilter filter;
        filter.object = owner;
        filter.renderFunction = function;
        filter.afterOpaque = afterOpaque;
        filter.transformsToLDR = toLDR;
        return filter;
    }
    static RenderTexture* NewRenderTexture(int32_t width, int32_t height)
    {
        auto* texture = static_cast<RenderTexture*>(
            Object::CreateFromClassID(ClassIDs::RenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
        // Reset comes before the sizes, since it would put the defaults back over them, and
        // OnAfterLoad comes last so that it sees the final sizes.
        texture->Reset();
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->OnAfterLoad(4);
        return texture;
    }
    Material* NewMaterial(const std::string& text)
    {
        auto* shader = static_cast<Shader*>(
            Object::CreateFromClassID(ClassIDs::Shader, 0, kMemBaseObject, kCreateObjectDefault));
        EXPECT_TRUE(shader->SetScriptText(text, false)) << text;
        return Material::CreateWithShader(shader, 0);
    }
    int32_t CountCalls(const std::string& prefix) const
    {
        int32_t count = 0;
        // Compares only the start of each recorded call, so its arguments do not matter; a longer
        // call name with the same start would be counted too.
        for (const std::string& call : device->Calls())
            count += call.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }

    std::unique_ptr<RecordingGfxDevice> device;
    Camera* camera = nullptr;
    GameObject* owners = nullptr;
};

// Turns a list into short labels: the letter is the function, the digit the owner's position in
// ids. FilterB of ids[1] becomes "B1"; an owner not in ids gets no digit.
std::vector<std::string> Names(const std::vector<ImageFilter>& list, const std::vector<InstanceID>& ids)
{
    std::vector<std::string> names;
    for (const ImageFilter& entry : list)
    {
        std::string name = entry.renderFunction == &FilterA ? "A" : entry.renderFunction == &FilterB ? "B" : "C";
        for (size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == entry.object)
                name += std::to_string(i);
        names.push_back(name);
    }
    return names;
}
} // namespace

TEST_F(ImageFiltersTest, FiltersRunInComponentOrderAndEqualIndexesKeepInsertionOrder)
{
    ImageFilters filters(0);
    // Owners by component index: 3, 1, 2, then 1 again with another function, then one that is no component.
    const std::vector<InstanceID> ids = {Owner(0), Owner(1), Owner(2), Owner(3), camera->GetGameObjectPtr()->GetInstanceID()};
    // Added in the order A3, A1, B2, A2, B1, C4. The owner that is no component sorts before all
    // components, so C4 leads although it came last. A1 stays ahead of B1, which has the same
    // index but was added later.
    filters.Add(Filter(ids[3], &FilterA));
    filters.Add(Filter(ids[1], &FilterA));
    // The flag sends this one to the after-opaque list, so it is absent from the final order.
    filters.Add(Filter(ids[2], &FilterB, true));
    filters.Add(Filter(ids[2], &FilterA));
    filters.Add(Filter(ids[1], &FilterB));
    filters.Add(Filter(ids[4], &FilterC));
    EXPECT_EQ(Names(filters.GetFinalFilters(), ids), (std::vector<std::string>{"C4", "A1", "B1", "A2", "A3"}));
    EXPECT_EQ(Names(filters.GetAfterOpaqueFilters(), ids), (std::vector<std::string>{"B2"}));

    // Removal matches object and function, in both lists.
    filters.Remove(ids[1], &FilterA);
    // B1 in the final list has the same function and A2 the same owner as the entry removed here,
    // and both must stay.
    filters.Remove(ids[2], &FilterB);
    EXPECT_EQ(Names(filters.GetFinalFilters(), ids), (std::vector<std::string>{"C4", "B1", "A2", "A3"}));
    EXPECT_TRUE(filters.GetAfterOpaqueFilters().empty());
}

TEST_F(ImageFiltersTest, RunChoosesSourceAndDestinationFromTheFlags)
{
    RenderTexture* target = NewRenderTexture(64, 32);
    // The values index the ids array below, so both have to keep the same order.
    enum Texture { kFirst, kSecond, kTarget };
    struct Case
    {
        bool afterOpaque, usesIntermediate, grabbed, hasAfterOpaque, hasFinal;
        Texture source, destination;
    };
    // An after-opaque run reads the first intermediate. It writes the second if the camera uses an
    // intermediate, or if final filters follow and nothing is grabbed; otherwise it writes the
    // target. A final run writes the target. It reads the second intermediate if after-opaque
    // filters ran before it, but the first if there were none, or if the screen was grabbed for a
    // camera without an intermediate, because the grab lands in the first.
    const Case cases[] = {
        {true, false, false, true, true, kFirst, kSecond},
        {true, false, true, true, true, kFirst, kTarget},
        {true, true, false, true, false, kFirst, kSecond},
        {true, false, false, true, false, kFirst, kTarget},
        {false, false, false, true, true, kSecond, kTarget},
        {false, false, true, true, true, kFirst, kTarget},
        {false, true, true, true, true, kSecond, kTarget},
        {false, true, false, false, true, kFirst, kTarget},
        {false, false, false, false, true, kFirst, kTarget},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "afterOpaque " << c.afterOpaque << " usesIntermediate " << c.usesIntermediate
                                        << " grabbed " << c.grabbed << " lists " << c.hasAfterOpaque << c.hasFinal);
        gCalls.clear();
        // A fresh object for each row, so no list entry or intermediate from the row before can
        // influence the result.
        ImageFilters filters(0);
        if (c.hasAfterOpaque)
            filters.Add(Filter(Owner(1), &FilterA, true));
        if (c.hasFinal)
            filters.Add(Filter(Owner(2), &FilterB, false));
        filters.Prepare(c.usesIntermediate, false, 1);
        // The IDs are taken before the run, because a final run gives the intermediates back and
        // the getters then return null.
        const InstanceID ids[] = {filters.GetFirstIntermediate()->GetInstanceID(),
                                  filters.GetSecondIntermediate()->GetInstanceID(), target->GetInstanceID()};
        ASSERT_NE(ids[0], ids[1]);
        EXPECT_TRUE(filters.Run(target, c.usesIntermediate, c.afterOpaque, c.grabbed, false));
        ASSERT_EQ(gCalls.size(), 1u);
        EXPECT_EQ(gCalls[0].filter, c.afterOpaque ? "A" : "B");
        EXPECT_EQ(gCalls[0].source, ids[c.source]);
        EXPECT_EQ(gCalls[0].destination, ids[c.destination]);
        // The second intermediate is asked for only in rows that write to it. Those are
        // after-opaque runs, which keep the intermediates for later use.
        EXPECT_EQ(filters.GetCurrentResult(), c.destination == kTarget ? target : filters.GetSecondIntermediate());
        // After-opaque runs leave the pair taken, so it is returned here before the pool is
        // checked.
        filters.ReleaseIntermediates();
        EXPECT_EQ(GetTempRenderTexturePool().GetTakenCount(), 0);
    }
}

TEST_F(ImageFiltersTest, FirstFilterTurningHDRIntoLDRHandsTheSecondAnLDRTemporaryAfterReleasingTheHDRSource)
{
    GetGraphicsCaps().renderTextureFormatSupported[2] = true;
    const int32_t ldr = device->GetDefaultRenderTextureFormat();
    const int32_t hdr = device->GetDefaultHDRRenderTextureFormat();
    // The test proves something only if the two formats differ, since every format check below
    // compares against one of them.
    ASSERT_NE(ldr, hdr);
    ImageFilters filters(0);
    // Only the first filter is marked as turning HDR into LDR; the second gets no flag and should
    // simply receive the LDR image.
    filters.Add(Filter(Owner(1), &FilterA, false, true));
    filters.Add(Filter(Owner(2), &FilterB));
    filters.Prepare(false, true, 1);
    RenderTexture* first = filters.GetFirstIntermediate();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetColorFormat(), hdr);
    // Saved now, because the run returns this texture to the pool and clears the getter.
    const InstanceID hdrSource = first->GetInstanceID();
    // First and second intermediate are both taken, although only the first is read when there are
    // no after-opaque filters.
    EXPECT_EQ(GetTempRenderTexturePool().GetTakenCount(), 2);

    ASSERT_TRUE(filters.Run(nullptr, false, false, false, true));
    ASSERT_EQ(gCalls.size(), 2u);
    EXPECT_EQ(gCalls[0].source, hdrSource);
    EXPECT_EQ(gCalls[0].sourceFormat, hdr);
    // The first wrote an LDR temporary, which the second reads; the HDR source went back before the second ran.
    EXPECT_EQ(gCalls[0].destination, gCalls[1].source);
    EXPECT_EQ(gCalls[1].sourceFormat, ldr);
    // Three textures are involved in all: the two intermediates and the LDR temporary. A count of
    // 3 here would mean that the HDR source was still held while the second filter ran.
    EXPECT_EQ(gCalls[1].takenTemporaries, 2);   // the second intermediate and the LDR temporary
    // The last filter of the run writes straight to the screen, because Run was given a null
    // target.
    EXPECT_EQ(gCalls[1].destination, 0);
    EXPECT_EQ(GetTempRenderTexturePool().GetTakenCount(), 0);
}

TEST_F(ImageFiltersTest, ThreeFiltersPingPongAndGiveEveryTemporaryBack)
{
    ImageFilters filters(0);
    // The expected path is A from first to a temporary, B from the temporary back to first, C from
    // first to the screen. Two textures thus serve any number of filters in turn.
    filters.Add(Filter(Owner(1), &FilterA));
    filters.Add(Filter(Owner(2), &FilterB));
    filters.Add(Filter(Owner(3), &FilterC));
    filters.Prepare(false, false, 1);
    const InstanceID first = filters.GetFirstIntermediate()->GetInstanceID();
    // Gives the first intermediate its surfaces before the run. B writes to it later, so it is the
    // one destination with surfaces that can be marked.
    ASSERT_NE(filters.GetFirstIntermediate()->EnsureCreated(), nullptr);
    // Drops the calls made while creating the surfaces, so that only those of the run are counted.
    device->ClearCalls();
    ASSERT_TRUE(filters.Run(nullptr, false, false, false, false));
    // Only the made destination is marked discardable, colour and depth: the fresh temporary has no surfaces
    // yet and the screen is never marked.
    EXPECT_EQ(CountCalls("TouchRenderSurface"), 2);
    ASSERT_EQ(gCalls.size(), 3u);
    EXPECT_EQ(gCalls[0].source, first);
    // The first filter needs somewhere to write other than the screen and its own source, so a
    // temporary has to exist here.
    EXPECT_NE(gCalls[0].destination, 0);
    // Each reads what the one before wrote; the last writes the screen.
    EXPECT_EQ(gCalls[1].source, gCalls[0].destination);
    EXPECT_EQ(gCalls[1].destination, first);
    EXPECT_EQ(gCalls[2].source, first);
    EXPECT_EQ(gCalls[2].destination, 0);
    EXPECT_EQ(GetTempRenderTexturePool().GetTakenCount(), 0);
    // A final run also clears the pointers, so nobody can use an intermediate that the pool may
    // hand out again.
    EXPECT_EQ(filters.GetFirstIntermediate(), nullptr);
}

TEST_F(ImageFiltersTest, IntermediateWithoutFinalFiltersIsCopiedToTheTarget)
{
    RenderTexture* target = NewRenderTexture(64, 32);
    ImageFilters filters(0);
    // No filter is added at all; the camera's use of an intermediate is reason enough to take one.
    filters.Prepare(true, false, 1);
    RenderTexture* first = filters.GetFirstIntermediate();
    ASSERT_NE(first, nullptr);
    device->ClearCalls();
    // The camera's image lies only in the intermediate, so without this copy the target would
    // never receive it.
    ASSERT_TRUE(filters.Run(target, true, false, false, false));
    EXPECT_EQ(filters.GetCurrentResult(), target);
    // The copy drew one quad with the target active.
    EXPECT_EQ(device->GetActiveRenderTextureID(0), target->GetInstanceID());
    // One begin and four vertices are a single quad, hence one copy and no further drawing.
    EXPECT_EQ(CountCalls("ImmediateBegin"), 1);
    EXPECT_EQ(CountCalls("ImmediateVertex"), 4);
    EXPECT_EQ(GetTempRenderTexturePool().GetTakenCount(), 0);
}

TEST_F(ImageFiltersTest, WithoutNonPowerOfTwoRenderTexturesTheErrorComesOnceAndNoFilterRuns)
{
    GetGraphicsCaps().npotRenderTextureSupport = 0;
    ImageFilters filters(0);
    filters.Add(Filter(Owner(1), &FilterA));
    LogCapture capture;
    // Prepared twice on purpose, as happens over successive renders: the message must not be
    // repeated each time.
    filters.Prepare(false, false, 1);
    filters.Prepare(false, false, 1);
    EXPECT_EQ(capture.Count("can't use image filters (npot-RT are not supported or RT are disabled completely)"), 1);
    EXPECT_EQ(filters.GetFirstIntermediate(), nullptr);
    // The run counts as successful although no filter was called. False is what a run gives when
    // its camera was destroyed.
    EXPECT_TRUE(filters.Run(nullptr, false, false, false, false));
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(GetTempRenderTexturePool().GetTakenCount(), 0);
}

TEST_F(ImageFiltersTest, AnEmptyPoolHandsTheFilterNull)
{
    // Without a current camera the pool cannot size the camera's temporaries.
    GetCameraRegistry().SetCurrentCameraID(0);
    // Made directly and not from the pool, so it exists although the pool cannot deliver anything.
    RenderTexture* target = NewRenderTexture(16, 16);
    ImageFilters filters(0);
    filters.Add(Filter(Owner(1), &FilterA));
    filters.Add(Filter(Owner(2), &FilterB));
    filters.Prepare(false, false, 1);
    EXPECT_EQ(filters.GetFirstIntermediate(), nullptr);
    // Missing temporaries do not stop the run: both filters are called and have to cope with null.
    ASSERT_TRUE(filters.Run(target, false, false, false, false));
    ASSERT_EQ(gCalls.size(), 2u);
    EXPECT_EQ(gCalls[0].source, 0);
    // Null here is the temporary that could not be supplied, not the screen: the run has a target,
    // and only the last filter writes to it.
    EXPECT_EQ(gCalls[0].destination, 0);
    EXPECT_EQ(gCalls[1].source, 0);
    EXPECT_EQ(gCalls[1].destination, target->GetInstanceID());
}

TEST_F(ImageFiltersTest, AFilterDestroyingItsCameraEndsTheRun)
{
    // Kept as an ID, because the camera pointer is no longer valid after the run; looking the ID
    // up then shows that the camera is gone.
    const InstanceID cameraID = camera->GetInstanceID();
    // This reference points into the camera and ends with it. After RenderImageFilters has
    // returned false, neither the loop nor the camera may be touched, and the checks below use
    // only globals and the saved ID.
    RenderLoop& loop = camera->GetRenderLoop();
    loop.GetImageFilters().Add(Filter(cameraID, &DestroyingFilter));
    loop.GetImageFilters().Add(Filter(Owner(1), &FilterB));
    camera->SetupRender(kCameraRenderSetupViewport | kCameraRenderPrepareImageFilters);
    // The two intermediates are taken before the run, so the 0 at the end shows that they were
    // returned even though their owner was destroyed midway.
    EXPECT_EQ(GetTempRenderTexturePool().GetTakenCount(), 2);
    EXPECT_FALSE(loop.RenderImageFilters(nullptr, false));
    // The second filter never ran; the camera, its loop and every temporary of the run are gone.
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(FindCamera(cameraID), nullptr);
    EXPECT_EQ(GetTempRenderTexturePool().GetTakenCount(), 0);
}

TEST_F(ImageFiltersTest, BlitDrawsEveryPassOrOneAndRefusesAnInvalidPass)
{
    // The shader source has no content that matters; the recording device only needs passes that
    // count as usable. Three of them make 0 to 2 the valid pass numbers, plus -1 for all.
    const std::string pass = "Pass { Program \"vp\" { SubProgram \"gles \" { \"!!GLES\nvoid main() {}\n\" } } } ";
    Material* material = NewMaterial("Shader \"Tests/ThreePass\" { Properties { _MainTex (\"Texture\", 2D) = "
                                     "\"white\" {} } SubShader { " + pass + pass + pass + "} }");
    ASSERT_EQ(material->GetPassCount(), 3);
    RenderTexture* source = NewRenderTexture(8, 4);
    RenderTexture* destination = NewRenderTexture(8, 4);
    // Makes the source count as upside down; only the texture coordinates at the end of the test
    // depend on it.
    SetTexelSizeYSign(*source, false);
    struct Case
    {
        int32_t pass;
        int32_t quads;
        bool error;
    };
    // 3 is one past the last pass and -2 one below the special -1, so both edges of the valid
    // range are tried. An invalid pass logs one error and draws no quad.
    for (const Case& c : {Case{-1, 3, false}, Case{1, 1, false}, Case{3, 0, true}, Case{-2, 0, true}})
    {
        SCOPED_TRACE(c.pass);
        device->ClearCalls();
        LogCapture capture;
        Blit(source, destination, material, c.pass, kBlitSetDestination);
        EXPECT_EQ(CountCalls("ImmediateBegin"), c.quads);
        EXPECT_EQ(capture.Count("Invalid pass number for Graphics.Blit"), c.error ? 1 : 0);
        EXPECT_EQ(device->GetActiveRenderTextureID(0), destination->GetInstanceID());
        // Outside a frame the blit makes its own.
        EXPECT_EQ(CountCalls("BeginFrame"), 1);
        // This holds for the refused passes as well: a frame that was begun must also be ended
        // when nothing is drawn.
        EXPECT_EQ(CountCalls("EndFrame"), 1);
        EXPECT_FALSE(device->IsInsideFrame());
    }
    // A source lying upside down is read with v running from 1 to 0 over the quad's rows.
    device->ClearCalls();
    // One pass only, so that exactly one quad and its four corners are recorded.
    Blit(source, destination, material, 0, 0);
    std::vector<std::string> texCoords;
    for (const std::string& call : device->Calls())
        if (call.rfind("ImmediateTexCoordAll", 0) == 0)
            texCoords.push_back(call);
    ASSERT_EQ(texCoords.size(), 4u);
    // Going round the quad, u runs 0, 0, 1, 1 and v runs 1, 0, 0, 1. For an upright source v would
    // be 0, 1, 1, 0.
    EXPECT_EQ(texCoords[0], "ImmediateTexCoordAll 0 1 0");
    EXPECT_EQ(texCoords[1], "ImmediateTexCoordAll 0 0 0");
    EXPECT_EQ(texCoords[2], "ImmediateTexCoordAll 1 0 0");
    EXPECT_EQ(texCoords[3], "ImmediateTexCoordAll 1 1 0");
}

TEST_F(ImageFiltersTest, ForwardCameraClearingNothingDrawsToTheScreenAndHasItGrabbedForItsFinalFilters)
{
    // A camera that clears nothing draws over what is already on the screen. It therefore has to
    // render there, and the filters get their input by a grab afterwards.
    camera->SetClearFlags(kCameraClearNothing);
    RenderLoop& loop = camera->GetRenderLoop();
    loop.GetImageFilters().Add(Filter(Owner(1), &FilterA));
    EXPECT_FALSE(camera->UsesIntermediateTexture());
    EXPECT_TRUE(camera->GrabsBackBufferForImageFilters(false));
    camera->SetupRender(kCameraRenderSetupViewport | kCameraRenderPrepareImageFilters);
    // Straight to the screen.
    EXPECT_EQ(camera->GetCurrentTargetTexture(), 0);
    EXPECT_EQ(device->GetActiveRenderTextureID(0), 0);
    // The first intermediate is taken even though the camera does not draw to it, since the
    // grabbed screen needs a texture to land in.
    RenderTexture* first = loop.GetImageFilters().GetFirstIntermediate();
    ASSERT_NE(first, nullptr);
    const InstanceID firstID = first->GetInstanceID();
    device->ClearCalls();
    ASSERT_TRUE(loop.RenderImageFilters(nullptr, false));
    // The grab belongs to the filter run and not to the set-up, because the image is complete only
    // after the camera has drawn.
    EXPECT_EQ(CountCalls("GrabIntoRenderSurface"), 1);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].source, firstID);
    // The grabbed image is marked as upside down, which a filter can tell from the negative texel
    // height.
    EXPECT_LT(gCalls[0].sourceTexelY, 0.0f);
    EXPECT_EQ(gCalls[0].destination, 0);
    EXPECT_EQ(GetTempRenderTexturePool().GetTakenCount(), 0);
}

TEST_F(ImageFiltersTest, CameraWithTargetTextureAndDepthOnlyClearStartsItsIntermediateFromTheTarget)
{
    RenderTexture* target = NewRenderTexture(64, 32);
    camera->SetTargetTexture(target);
    // Moving to the off-screen cameras forgets the current one; a render makes it current again.
    GetCameraRegistry().SetCurrentCameraID(camera->GetInstanceID());
    // Clearing only depth keeps the colour already in the target. The camera draws into an
    // intermediate, so that colour has to be copied there first or it would be missing behind the
    // scene.
    camera->SetClearFlags(kCameraClearDepthOnly);
    camera->GetRenderLoop().GetImageFilters().Add(Filter(Owner(1), &FilterA));
    // Only the screen needs a grab; a target texture can be read directly for the copy.
    EXPECT_FALSE(camera->GrabsBackBufferForImageFilters(false));
    device->ClearCalls();
    camera->SetupRender(kCameraRenderSetupViewport | kCameraRenderPrepareImageFilters);
    RenderTexture* first = camera->GetRenderLoop().GetImageFilters().GetFirstIntermediate();
    ASSERT_NE(first, nullptr);
    // One copy quad, then the intermediate is the camera's target.
    EXPECT_EQ(CountCalls("ImmediateBegin"), 1);
    EXPECT_EQ(camera->GetCurrentTargetTexture(), first->GetInstanceID());
    EXPECT_EQ(device->GetActiveRenderTextureID(0), first->GetInstanceID());

    // A solid-colour clear draws over everything: no copy.
    camera->SetClearFlags(kCameraClearSolidColor);
    device->ClearCalls();
    // Prepared again without a filter run in between; the set-up replaces the earlier
    // intermediates itself.
    camera->SetupRender(kCameraRenderSetupViewport | kCameraRenderPrepareImageFilters);
    EXPECT_EQ(CountCalls("ImmediateBegin"), 0);
}

TEST_F(ImageFiltersTest, HDRCameraWithAnAfterOpaqueFilterRendersIntoTheDeviceHDRFormat)
{
    GetGraphicsCaps().renderTextureFormatSupported[device->GetDefaultHDRRenderTextureFormat()] = true;
    camera->GetRenderLoop().GetImageFilters().Add(Filter(Owner(1), &FilterA, true));
    // Format support and a filter are not enough: the camera's own HDR setting is still off.
    EXPECT_FALSE(camera->ShouldUseHDR());
    camera->SetHDR(true);
    EXPECT_TRUE(camera->ShouldUseHDR());
    // The after-opaque filter must read what the opaque queues drew, so the camera renders into a
    // texture and not onto the screen.
    EXPECT_TRUE(camera->UsesIntermediateTexture());
    camera->SetupRender(kCameraRenderSetupViewport | kCameraRenderPrepareImageFilters);
    // Checked after SetupRender, because this reports the state of the render in progress, whereas
    // ShouldUseHDR answers for the settings.
    EXPECT_TRUE(camera->IsUsingHDRNow());
    RenderTexture* first = camera->GetRenderLoop().GetImageFilters().GetFirstIntermediate();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetColorFormat(), device->GetDefaultHDRRenderTextureFormat());
    EXPECT_EQ(camera->GetCurrentTargetTexture(), first->GetInstanceID());
}

TEST_F(ImageFiltersTest, LaterQueuesAfterAnOpaqueFilterDrawIntoItsResultAgainstTheScenesDepth)
{
    RenderLoop& loop = camera->GetRenderLoop();
    loop.GetImageFilters().Add(Filter(Owner(1), &FilterA, true));
    camera->SetupRender(kCameraRenderSetupViewport | kCameraRenderPrepareImageFilters);
    RenderTexture* first = loop.GetImageFilters().GetFirstIntermediate();
    RenderTexture* second = loop.GetImageFilters().GetSecondIntermediate();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(device->GetActiveRenderTextureID(0), first->GetInstanceID());
    // The second argument selects the after-opaque filters. There are no final ones, but the
    // camera uses an intermediate, so the result goes to the second texture.
    ASSERT_TRUE(loop.RenderImageFilters(nullptr, true));
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].source, first->GetInstanceID());
    EXPECT_EQ(gCalls[0].destination, second->GetInstanceID());
    // The camera's target has to move along with the result, or the later queues would draw into
    // the first texture and be lost.
    EXPECT_EQ(camera->GetCurrentTargetTexture(), second->GetInstanceID());
    EXPECT_EQ(device->GetActiveRenderTextureID(0), second->GetInstanceID());
    // The second intermediate has no depth of its own, so the first one's depth surface stays
    // bound with it. Without that, objects of the later queues would show through opaque ones in
    // front of them.
    EXPECT_EQ(second->GetDepthFormat(), kRTDepthNone);
    EXPECT_EQ(first->GetDepthFormat(), kRTDepth24);
    EXPECT_EQ(device->GetActiveDepthSurface(), first->GetDepthSurface());
}

TEST_F(ImageFiltersTest, ARenderThatSkipsItsFinalRunStillGivesItsIntermediatesBack)
{
    RenderLoop& loop = camera->GetRenderLoop();
    loop.GetImageFilters().Add(Filter(Owner(1), &FilterA));
    // Two set-ups in a row (the first render never reached its final filters): one pair is taken, not two.
    camera->SetupRender(kCameraRenderSetupViewport | kCameraRenderPrepareImageFilters);
    camera->SetupRender(kCameraRenderSetupViewport | kCameraRenderPrepareImageFilters);
    // Each set-up takes two textures, so a count of 4 would mean that the first pair was never
    // returned.
    EXPECT_EQ(GetTempRenderTexturePool().GetTakenCount(), 2);
    // Releases the intermediates as well as the held textures, and so covers a render that ends
    // before its final filters.
    loop.ReleaseTempTextures();
    EXPECT_EQ(GetTempRenderTexturePool().GetTakenCount(), 0);
    EXPECT_EQ(loop.GetImageFilters().GetFirstIntermediate(), nullptr);
}

TEST_F(ImageFiltersTest, HeldTemporariesBeyondEightAreKeptAndAllReleased)
{
    RenderLoop& loop = camera->GetRenderLoop();
    TempRenderTextureDesc desc;
    desc.width = 8;
    desc.height = 8;
    // Nine textures of the same description: each is still held when the next is requested, so the
    // pool has to supply a different one every time.
    for (int i = 0; i < 9; ++i)
        loop.HoldTempTexture(GetTempRenderTexturePool().Get(desc));
    EXPECT_EQ(loop.GetHeldTempTextureCount(), 9);
    EXPECT_EQ(GetTempRenderTexturePool().GetTakenCount(), 9);
    loop.ReleaseTempTextures();
    EXPECT_EQ(loop.GetHeldTempTextureCount(), 0);
    EXPECT_EQ(GetTempRenderTexturePool().GetTakenCount(), 0);
    // Releasing does not destroy the textures; all nine wait in the pool for reuse.
    EXPECT_EQ(GetTempRenderTexturePool().GetFreeCount(), 9);
}
