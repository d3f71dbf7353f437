// Tests that both OpenGL ES devices implement every device operation the graphics device's base leaves to a
// concrete device: each is called on the real device, and none may fall to the base's "is not implemented" stub.
#include "core/ColorRGBA.h"
#include "core/Matrix4x4.h"
#include "core/PixelImage.h"
#include "core/TextureFormat.h"
#include "gfx/GfxDevice.h"
#include "gfx/GpuProgram.h"
#include "gfx/ShaderCombinerDesc.h"
#include "gfx/VBO.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "gfx/gles/tests/GLESTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Each device case gets a target of its own, created in SetUp and destroyed in TearDown, so what
// the calls leave behind on one device cannot reach the test of the other.
class DeviceSlotsTest : public ::testing::TestWithParam<GLESDeviceCase>
{
protected:
    // A failed assertion here skips the test body, but GoogleTest still runs TearDown, so Destroy
    // can be called on a target whose Create returned false.
    void SetUp() override { ASSERT_TRUE(target.Create(GetParam(), 16)); }
    void TearDown() override { target.Destroy(); }
    GLESTestTarget target;
};

// The case's name becomes the last part of the test's name. GoogleTest accepts letters, digits and
// underscores there and needs the names to differ, so a new entry in kGLESDeviceCases has to keep
// to that.
INSTANTIATE_TEST_SUITE_P(Devices, DeviceSlotsTest, ::testing::ValuesIn(kGLESDeviceCases),
                         [](const ::testing::TestParamInfo<GLESDeviceCase>& info) { return std::string(info.param.name); });

// An RGBA32 upload of the bytes, width x height (x depth).
GfxTextureUpload RGBAUpload(const uint8_t* bytes, size_t sizeBytes, int32_t width, int32_t height, int32_t depth = 1)
{
    // The upload holds the caller's pointer and not a copy, so the bytes must live until the
    // upload call has returned. Fields not set below, such as mipCount, keep the values
    // GfxTextureUpload starts with.
    GfxTextureUpload image;
    image.data = bytes;
    // The size covers the whole image and not one face or slice: the callers below pass 16 bytes
    // for a 2x2 texture, 96 for six 2x2 faces and 32 for a 2x2x2 volume.
    image.dataSizeBytes = static_cast<int32_t>(sizeBytes);
    image.width = width;
    image.height = height;
    image.depth = depth;
    image.format = kTexFormatRGBA32;
    return image;
}

// One entry of the list the test walks. An entry may call several related operations, because
// creating, using and deleting an object belong together.
struct SlotCall
{
    // Used as the trace label, so a failure raised inside the call says which entry was running.
    // The check for stubs reads the log and not this name.
    const char* name;   // as the base's stub names it
    // A std::function lets lambdas with and without captures share one list. Those that capture do
    // so by reference to the test's locals, so an entry must not outlive the test body.
    std::function<void(GfxDeviceGLES&)> call;
};

// The calls run one after another on a single device while the log is captured, and the captured
// lines are searched afterwards. What the operations return is ignored: the test asks which body
// ran, not whether its result is right.
TEST_P(DeviceSlotsTest, NoSlotFallsToTheUnsupportedBase)
{
    const Matrix4x4f identity;
    const float color[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    // Destination of the ReadbackImage entry, which captures it by reference: 2 x 2 pixels of 4
    // bytes each make the 16 bytes.
    std::array<uint8_t, 16> pixels{};
    // Building the list calls nothing; the loop further down does. State carries over from one
    // entry to the next, so order matters: RecreateResources stands last, and no other entry runs
    // on a device that has just been through it.
    const std::vector<SlotCall> slots = {
        {"CreateBlendState", [](GfxDeviceGLES& d) { d.CreateBlendState(GfxBlendStateDesc{}); }},
        {"CreateDepthState", [](GfxDeviceGLES& d) { d.CreateDepthState(GfxDepthStateDesc{1, 4}); }},
        {"CreateStencilState", [](GfxDeviceGLES& d) { d.CreateStencilState(GfxStencilStateDesc{}); }},
        {"CreateRasterState", [](GfxDeviceGLES& d) { d.CreateRasterState(GfxRasterStateDesc{2, 0, 0.0f}); }},
        {"SetBlendState", [](GfxDeviceGLES& d) { d.SetBlendState(d.CreateBlendState(GfxBlendStateDesc{}), 0.5f); }},
        {"SetRasterState", [](GfxDeviceGLES& d) { d.SetRasterState(d.CreateRasterState(GfxRasterStateDesc{})); }},
        {"SetDepthState", [](GfxDeviceGLES& d) { d.SetDepthState(d.CreateDepthState(GfxDepthStateDesc{1, 4})); }},
        {"SetStencilState", [](GfxDeviceGLES& d) { d.SetStencilState(d.CreateStencilState(GfxStencilStateDesc{}), 1); }},
        {"SetWireframe", [](GfxDeviceGLES& d) { d.SetWireframe(false); }},
        {"GetWireframe", [](GfxDeviceGLES& d) { d.GetWireframe(); }},
        {"SetInvertWinding", [](GfxDeviceGLES& d) { d.SetInvertWinding(true); d.SetInvertWinding(false); }},
        {"SetSRGBWrite", [](GfxDeviceGLES& d) { d.SetSRGBWrite(false); }},
        {"GetSRGBWrite", [](GfxDeviceGLES& d) { d.GetSRGBWrite(); }},
        {"SetWorldMatrix", [&](GfxDeviceGLES& d) { d.SetWorldMatrix(identity); }},
        {"SetViewMatrix", [&](GfxDeviceGLES& d) { d.SetViewMatrix(identity); }},
        {"SetProjectionMatrix", [&](GfxDeviceGLES& d) { d.SetProjectionMatrix(identity); }},
        {"GetWorldViewMatrix", [](GfxDeviceGLES& d) { d.GetWorldViewMatrix(); }},
        {"GetWorldMatrix", [](GfxDeviceGLES& d) { d.GetWorldMatrix(); }},
        {"GetViewMatrix", [](GfxDeviceGLES& d) { d.GetViewMatrix(); }},
        {"GetProjectionMatrix", [](GfxDeviceGLES& d) { d.GetProjectionMatrix(); }},
        {"GetDeviceProjectionMatrix", [](GfxDeviceGLES& d) { d.GetDeviceProjectionMatrix(); }},
        {"SetTransformFlags", [](GfxDeviceGLES& d) { d.SetTransformFlags(0, false); }},
        {"SetFixedLighting", [](GfxDeviceGLES& d) { d.SetFixedLighting(false, false, 0); }},
        {"SetMaterial", [&](GfxDeviceGLES& d) { d.SetMaterial(white, white, white, white, 0.5f); }},
        {"SetColor", [&](GfxDeviceGLES& d) { d.SetColor(white); }},
        {"CreateTextureCombiners", [](GfxDeviceGLES& d) {
             // One default stage matches the count of 1 passed below. Deleting the result at once
             // covers DeleteTextureCombiners in the same entry and leaves no combiners behind.
             const ShaderCombinerDesc stage;
             TextureCombiners* combiners = d.CreateTextureCombiners(1, &stage, nullptr);
             d.DeleteTextureCombiners(combiners);
         }},
        {"SetTextureCombiners", [](GfxDeviceGLES& d) { d.SetTextureCombiners(nullptr, nullptr); }},
        {"SetTextureCombinersThreadable", [](GfxDeviceGLES& d) { d.SetTextureCombinersThreadable(nullptr, nullptr, nullptr); }},
        {"SetTexture", [](GfxDeviceGLES& d) { d.SetTexture(kShaderStageFragment, 0, 0, GpuTextureId{}, 2, 0.0f); }},
        {"SetTextureTransform", [&](GfxDeviceGLES& d) { d.SetTextureTransform(0, 2, 0, true, identity.m_Data); }},
        {"SetTextureName", [](GfxDeviceGLES& d) { d.SetTextureName(GpuTextureId{}, "slot"); }},
        {"IsShaderActive", [](GfxDeviceGLES& d) { d.IsShaderActive(1); }},
        {"SetShadersThreadable", [](GfxDeviceGLES& d) {
             // The empty braces null every element, so the call names no program, parameters or
             // values for any stage. The arrays have kShaderStageCount elements, one for each
             // stage.
             const void* channels[kShaderStageCount] = {};
             GpuProgram* programs[kShaderStageCount] = {};
             const GpuProgramParamSet* params[kShaderStageCount] = {};
             const uint8_t* buffers[kShaderStageCount] = {};
             d.SetShadersThreadable(channels, programs, params, buffers);
         }},
        {"PatchProgramForFog", [](GfxDeviceGLES& d) {
             // An empty set is enough, since the entry only has to reach the device's own body.
             GpuProgramVariantSet set;
             d.PatchProgramForFog(set, 1);
         }},
        {"DisableLights", [](GfxDeviceGLES& d) { d.DisableLights(0); }},
        {"SetLight", [](GfxDeviceGLES& d) { d.SetLight(0, GfxLight{}); }},
        {"SetAmbient", [&](GfxDeviceGLES& d) { d.SetAmbient(color); }},
        {"EnableFog", [](GfxDeviceGLES& d) { d.EnableFog(GfxFogParams{}); }},
        {"DisableFog", [](GfxDeviceGLES& d) { d.DisableFog(); }},
        {"CreateVBO", [](GfxDeviceGLES& d) { d.DeleteVBO(d.CreateVBO()); }},
        {"GetDynamicVBO", [](GfxDeviceGLES& d) { d.GetDynamicVBO(); }},
        {"CreateGPUSkinningInfo", [](GfxDeviceGLES& d) {
             // The three skinning operations share one entry because the last two need the object
             // the first returns. The update passes zero bones, which goes with its null pose
             // pointer.
             GPUSkinningInfo* info = d.CreateGPUSkinningInfo();
             d.UpdateSkinBonePoses(info, 0, nullptr);
             d.DeleteGPUSkinningInfo(info);
         }},
        {"SkinOnGPU", [](GfxDeviceGLES& d) { d.SkinOnGPU(nullptr, true); }},
        {"UpdateSkinSourceData", [](GfxDeviceGLES& d) { d.UpdateSkinSourceData(nullptr, nullptr, nullptr, false); }},
        {"CreateRenderColorSurface", [](GfxDeviceGLES& d) {
             // The surfaces come first because the target, touch and resolve calls all take their
             // pointers, and both are destroyed only after the last of those calls. Passing the
             // address of the one colour pointer serves as an array of one, matching the count of
             // 1.
             RenderSurfaceBase* color = d.CreateRenderColorSurface(d.CreateTextureID(), 4, 4, 1, 2, 0, 0);
             RenderSurfaceBase* depth = d.CreateRenderDepthSurface(GpuTextureId{}, 4, 4, 1, 2, 2, 0);
             d.SetRenderTargets(1, &color, depth, 0, -1);
             d.TouchRenderSurface(color);
             d.ResolveRenderTexture(color, depth);
             d.DestroyRenderSurface(color);
             d.DestroyRenderSurface(depth);
         }},
        {"UploadTexture2D", [](GfxDeviceGLES& d) {
             // Four RGBA texels in 16 bytes: red, green, blue and white.
             const uint8_t texel[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
             const GpuTextureId id = d.CreateTextureID();
             d.UploadTexture2D(id, 2, RGBAUpload(texel, sizeof(texel), 2, 2));
             // Replaces one texel, the 4 bytes of red, in the corner. It has to follow the full
             // upload, because a sub-image update needs a texture that already has storage.
             d.UploadTextureSubData2D(id, texel, 4, 0, GfxRectInt{0, 0, 1, 1}, kTexFormatRGBA32, 0);
             d.SetTextureParams(id, 2, 1, 1, 1, false);
             d.DeleteTexture(id);
         }},
        {"UploadTextureCube", [](GfxDeviceGLES& d) {
             // Six faces of 2 x 2 texels at 4 bytes make 96 bytes. The upload below gives the size
             // of one face, and the face count shows only in the byte size.
             const std::vector<uint8_t> faces(2 * 2 * 4 * 6, 128);
             const GpuTextureId id = d.CreateTextureID();
             d.UploadTextureCube(id, RGBAUpload(faces.data(), faces.size(), 2, 2));
             d.DeleteTexture(id);
         }},
        {"UploadTexture3D", [](GfxDeviceGLES& d) {
             // The 2.0 device answers this upload with its refusal message, which is counted after
             // the loop. The entry must therefore stay in the list exactly once for that count to
             // be 1.
             const std::vector<uint8_t> volume(2 * 2 * 2 * 4, 64);
             const GpuTextureId id = d.CreateTextureID();
             d.UploadTexture3D(id, RGBAUpload(volume.data(), volume.size(), 2, 2, 2));
             d.DeleteTexture(id);
         }},
        {"ImmediateBegin", [](GfxDeviceGLES& d) {
             // Normal, colour and texture coordinates come before the vertices they apply to, and
             // three vertices complete one triangle, so ImmediateEnd closes a whole primitive.
             d.ImmediateBegin(kGfxImmediateTriangles);
             d.ImmediateNormal(0.0f, 0.0f, 1.0f);
             d.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
             d.ImmediateTexCoordAll(0.0f, 0.0f, 0.0f);
             d.ImmediateTexCoord(1, 0.0f, 0.0f, 0.0f);
             d.ImmediateVertex(0.0f, 0.0f, 0.0f);
             d.ImmediateVertex(1.0f, 0.0f, 0.0f);
             d.ImmediateVertex(0.0f, 1.0f, 0.0f);
             d.ImmediateEnd();
         }},
        {"ReadbackImage", [&](GfxDeviceGLES& d) {
             // The view's row size of 8 bytes is two RGBA pixels, so the 2 x 2 read fills the
             // array exactly.
             d.ReadbackImage(PixelImageView(2, 2, 8, kTexFormatRGBA32, pixels.data()), 0, 0, 2, 2, 0, 0);
         }},
        {"GrabIntoRenderSurface", [](GfxDeviceGLES& d) {
             RenderSurfaceBase* color = d.CreateRenderColorSurface(d.CreateTextureID(), 4, 4, 1, 2, 0, 0);
             d.GrabIntoRenderSurface(color, 0, 0, 4, 4);
             d.DestroyRenderSurface(color);
         }},
        {"BeforeDrawCall", [](GfxDeviceGLES& d) { d.BeforeDrawCall(); }},
        {"TexGenNeedsPosition", [](GfxDeviceGLES& d) {
             // Four queries that differ only in what they ask about; their answers are not
             // checked.
             d.TexGenNeedsPosition(0);
             d.TexGenNeedsNormal(0);
             d.AnyTexGenNeedsPosition();
             d.AnyTexGenNeedsNormal();
         }},
        {"RecreateResources", [](GfxDeviceGLES& d) { d.RecreateResources(); }},
    };
    // Starts after the device was created, so lines logged during SetUp are not searched.
    LogCapture capture;
    for (const SlotCall& slot : slots)
    {
        SCOPED_TRACE(slot.name);
        slot.call(target.Device());
    }
    // The matching lines are collected instead of counted, so a failure prints the name of each
    // operation that fell through, all in one run.
    std::vector<std::string> stubs;
    for (const std::string& line : capture.Texts())
    {
        if (line.find("is not implemented by this device") != std::string::npos)
            stubs.push_back(line);
    }
    EXPECT_EQ(stubs, std::vector<std::string>{});
    // The 2.0 device refuses 3D textures in its own words, not as a missing operation.
    EXPECT_EQ(capture.Count("3D textures are not supported by OpenGLES!"),
              GetParam().renderer == kGfxRendererGLES20 ? 1 : 0);

    // What the check looks for: the base's own operation, called past the device's, reports in that form. The base
    // reports an operation once per process, and both devices' tests can run in one: each calls its own.
    capture.Clear();
    if (GetParam().renderer == kGfxRendererGLES20)
    {
        // The GfxDevice:: qualifier switches off virtual dispatch, so the base's body runs
        // although the device overrides the operation. This proves that the text searched for
        // above is the text the base really logs.
        target.Device().GfxDevice::SetSRGBWrite(false);
        EXPECT_EQ(capture.Count("GfxDevice::SetSRGBWrite is not implemented by this device"), 1);
    }
    else
    {
        // A different operation from the 2.0 branch, because a report already made by the other
        // device's test in this process would leave the count at 0.
        target.Device().GfxDevice::SetInvertWinding(false);
        EXPECT_EQ(capture.Count("GfxDevice::SetInvertWinding is not implemented by this device"), 1);
    }
}
} // namespace
