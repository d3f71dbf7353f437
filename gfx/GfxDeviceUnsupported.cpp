// GfxDevice operations a concrete device supplies: what the base does for a device that lacks one.
//
// Each reports once per process that the device does not implement it, then returns an empty answer, so a
// missing operation shows in the log instead of drawing nothing silently.
#include "gfx/GfxDevice.h"

#include <mutex>
#include <set>
#include <string>

#include "core/FormatString.h"
#include "core/Log.h"
#include "core/Matrix4x4.h"

namespace
{
// The operation's name is the key, not the device: if two devices lack CreateVBO and each calls it
// 100 times, the log still gets one entry. The record lives in this function rather than in a
// device, which also lets const operations report.
void ReportUnsupportedDeviceOperation(const char* name)
{
    // Both statics are built on the first call, which the language makes thread-safe; after that
    // the mutex guards the set.
    static std::mutex reportedMutex;
    static std::set<std::string> reported;
    {
        // The inner block releases the lock before the log entry is written, so slow logging holds
        // up no other thread, and an unsupported call made while logging could not lock the same
        // mutex twice.
        std::lock_guard<std::mutex> lock(reportedMutex);
        // Insert tests and marks in one step under the lock, so of two threads arriving with the
        // same new name only one goes on to log.
        if (!reported.insert(name).second)
            return;
    }
    // The file and line recorded are those of this helper for every operation, so the name in the
    // text is what tells entries apart. The formatted temporary lives until the call returns,
    // which keeps its c_str valid.
    WriteLogEntry(FormatString("GfxDevice::%s is not implemented by this device", name).c_str(), 0, __FILE__, __LINE__,
                  kLogModeError, 0, 0);
}

// The matrix getters return references, so they need an object that outlives the call; a local
// matrix would leave the caller with a dangling reference.
const Matrix4x4f& GfxUnsupportedMatrix()
{
    // Built once by the lambda on first use and const from then on, so threads can read it
    // together without a lock.
    static const Matrix4x4f identity = [] {
        Matrix4x4f m;
        m.SetIdentity();
        return m;
    }();
    return identity;
}
} // namespace

// Null is returned for every description, so two different descriptions give results that compare
// equal by address.
const DeviceBlendState* GfxDevice::CreateBlendState(const GfxBlendStateDesc&)
{
    ReportUnsupportedDeviceOperation("CreateBlendState");
    return nullptr;
}

const DeviceDepthState* GfxDevice::CreateDepthState(const GfxDepthStateDesc&)
{
    ReportUnsupportedDeviceOperation("CreateDepthState");
    return nullptr;
}

const DeviceStencilState* GfxDevice::CreateStencilState(const GfxStencilStateDesc&)
{
    ReportUnsupportedDeviceOperation("CreateStencilState");
    return nullptr;
}

const DeviceRasterState* GfxDevice::CreateRasterState(const GfxRasterStateDesc&)
{
    ReportUnsupportedDeviceOperation("CreateRasterState");
    return nullptr;
}

// The state pointer is never dereferenced, so the null that CreateBlendState returns here can be
// passed straight in.
void GfxDevice::SetBlendState(const DeviceBlendState*, float)
{
    ReportUnsupportedDeviceOperation("SetBlendState");
}

void GfxDevice::SetRasterState(const DeviceRasterState*)
{
    ReportUnsupportedDeviceOperation("SetRasterState");
}

void GfxDevice::SetDepthState(const DeviceDepthState*)
{
    ReportUnsupportedDeviceOperation("SetDepthState");
}

// Neither the state nor the integer is kept; a later call has nothing to compare against or
// restore.
void GfxDevice::SetStencilState(const DeviceStencilState*, int32_t)
{
    ReportUnsupportedDeviceOperation("SetStencilState");
}

void GfxDevice::SetWireframe(bool)
{
    ReportUnsupportedDeviceOperation("SetWireframe");
}

// Answers false even after SetWireframe(true), because the base setter stores nothing.
bool GfxDevice::GetWireframe() const
{
    ReportUnsupportedDeviceOperation("GetWireframe");
    return false;
}

void GfxDevice::SetInvertWinding(bool)
{
    ReportUnsupportedDeviceOperation("SetInvertWinding");
}

void GfxDevice::SetSRGBWrite(bool)
{
    ReportUnsupportedDeviceOperation("SetSRGBWrite");
}

// As with wireframe, the answer is a constant false and does not follow SetSRGBWrite.
bool GfxDevice::GetSRGBWrite()
{
    ReportUnsupportedDeviceOperation("GetSRGBWrite");
    return false;
}

// The matrix is dropped, not stored, so GetWorldMatrix still answers identity afterwards. The view
// and projection setters behave the same way.
void GfxDevice::SetWorldMatrix(const Matrix4x4f&)
{
    ReportUnsupportedDeviceOperation("SetWorldMatrix");
}

void GfxDevice::SetViewMatrix(const Matrix4x4f&)
{
    ReportUnsupportedDeviceOperation("SetViewMatrix");
}

void GfxDevice::SetProjectionMatrix(const Matrix4x4f&)
{
    ReportUnsupportedDeviceOperation("SetProjectionMatrix");
}

// Nothing is multiplied here: the result is identity whatever world and view matrices were set
// before.
const Matrix4x4f& GfxDevice::GetWorldViewMatrix()
{
    ReportUnsupportedDeviceOperation("GetWorldViewMatrix");
    return GfxUnsupportedMatrix();
}

// This and the other matrix getters return the same shared object, so equal addresses do not mean
// that a device holds equal matrices.
const Matrix4x4f& GfxDevice::GetWorldMatrix()
{
    ReportUnsupportedDeviceOperation("GetWorldMatrix");
    return GfxUnsupportedMatrix();
}

const Matrix4x4f& GfxDevice::GetViewMatrix()
{
    ReportUnsupportedDeviceOperation("GetViewMatrix");
    return GfxUnsupportedMatrix();
}

const Matrix4x4f& GfxDevice::GetProjectionMatrix()
{
    ReportUnsupportedDeviceOperation("GetProjectionMatrix");
    return GfxUnsupportedMatrix();
}

// No conversion from the plain projection takes place; both projection getters give the same
// identity.
const Matrix4x4f& GfxDevice::GetDeviceProjectionMatrix()
{
    ReportUnsupportedDeviceOperation("GetDeviceProjectionMatrix");
    return GfxUnsupportedMatrix();
}

void GfxDevice::SetTransformFlags(int32_t, bool)
{
    ReportUnsupportedDeviceOperation("SetTransformFlags");
}

void GfxDevice::SetFixedLighting(bool, bool, int32_t)
{
    ReportUnsupportedDeviceOperation("SetFixedLighting");
}

void GfxDevice::SetMaterial(const ColorRGBAf&, const ColorRGBAf&, const ColorRGBAf&, const ColorRGBAf&, float)
{
    ReportUnsupportedDeviceOperation("SetMaterial");
}

void GfxDevice::SetColor(const ColorRGBAf&)
{
    ReportUnsupportedDeviceOperation("SetColor");
}

// Neither the combiner descriptions nor the property sheet is read, and nothing is allocated, so
// there is nothing to delete later.
TextureCombiners* GfxDevice::CreateTextureCombiners(int32_t, const ShaderCombinerDesc*, const ShaderPropertySheet*)
{
    ReportUnsupportedDeviceOperation("CreateTextureCombiners");
    return nullptr;
}

// The pointer comes by reference, but this version neither frees the object nor changes the
// caller's pointer.
void GfxDevice::DeleteTextureCombiners(TextureCombiners*&)
{
    ReportUnsupportedDeviceOperation("DeleteTextureCombiners");
}

void GfxDevice::SetTextureCombiners(TextureCombiners*, const CombinerSheetView*)
{
    ReportUnsupportedDeviceOperation("SetTextureCombiners");
}

// Nothing is bound or remembered, so a device that overrides only some of the texture operations
// gets no state from the base for the others.
void GfxDevice::SetTexture(int32_t, int32_t, int32_t, GpuTextureId, int32_t, float)
{
    ReportUnsupportedDeviceOperation("SetTexture");
}

void GfxDevice::SetTextureParams(GpuTextureId, int32_t, int32_t, int32_t, int32_t, bool)
{
    ReportUnsupportedDeviceOperation("SetTextureParams");
}

void GfxDevice::SetTextureTransform(int32_t, int32_t, int32_t, bool, const float[16])
{
    ReportUnsupportedDeviceOperation("SetTextureTransform");
}

void GfxDevice::SetTextureName(GpuTextureId, const char*)
{
    ReportUnsupportedDeviceOperation("SetTextureName");
}

// Array parameters are really pointers to their first element; none of the three is read here.
void GfxDevice::SetShadersMainThread(GpuProgram* const[kShaderStageCount],
                                     const GpuProgramParamSet* const[kShaderStageCount],
                                     const uint8_t* const[kShaderStageCount])
{
    ReportUnsupportedDeviceOperation("SetShadersMainThread");
}

// False for every argument, also after a SetShadersMainThread call that ended in the base.
bool GfxDevice::IsShaderActive(int32_t) const
{
    ReportUnsupportedDeviceOperation("IsShaderActive");
    return false;
}

void GfxDevice::DisableLights(int32_t)
{
    ReportUnsupportedDeviceOperation("DisableLights");
}

// The light is passed by reference and not copied, so the caller may reuse the record at once.
void GfxDevice::SetLight(int32_t, const GfxLight&)
{
    ReportUnsupportedDeviceOperation("SetLight");
}

void GfxDevice::SetAmbient(const float[4])
{
    ReportUnsupportedDeviceOperation("SetAmbient");
}

void GfxDevice::EnableFog(const GfxFogParams&)
{
    ReportUnsupportedDeviceOperation("EnableFog");
}

void GfxDevice::DisableFog()
{
    ReportUnsupportedDeviceOperation("DisableFog");
}

VBO* GfxDevice::CreateVBO()
{
    ReportUnsupportedDeviceOperation("CreateVBO");
    return nullptr;
}

// The buffer is not destroyed; a device that creates its own must override this together with
// CreateVBO.
void GfxDevice::DeleteVBO(VBO*)
{
    ReportUnsupportedDeviceOperation("DeleteVBO");
}

DynamicVBO* GfxDevice::GetDynamicVBO()
{
    ReportUnsupportedDeviceOperation("GetDynamicVBO");
    return nullptr;
}

// Null means no GPU skinning record exists, and the skinning operations below ignore whichever
// pointer they are given.
GPUSkinningInfo* GfxDevice::CreateGPUSkinningInfo()
{
    ReportUnsupportedDeviceOperation("CreateGPUSkinningInfo");
    return nullptr;
}

void GfxDevice::DeleteGPUSkinningInfo(GPUSkinningInfo*)
{
    ReportUnsupportedDeviceOperation("DeleteGPUSkinningInfo");
}

void GfxDevice::SkinOnGPU(GPUSkinningInfo*, bool)
{
    ReportUnsupportedDeviceOperation("SkinOnGPU");
}

// Neither source pointer is read, so no vertex data is taken over and the caller's memory is
// untouched.
void GfxDevice::UpdateSkinSourceData(GPUSkinningInfo*, const void*, const void*, bool)
{
    ReportUnsupportedDeviceOperation("UpdateSkinSourceData");
}

void GfxDevice::UpdateSkinBonePoses(GPUSkinningInfo*, int32_t, const Matrix4x4f*)
{
    ReportUnsupportedDeviceOperation("UpdateSkinBonePoses");
}

// No surface object is made for either depth or colour; both creators answer null whatever size or
// format is asked for.
RenderSurfaceBase* GfxDevice::CreateRenderDepthSurface(GpuTextureId, int32_t, int32_t, int32_t, int32_t, int32_t,
                                                      uint32_t)
{
    ReportUnsupportedDeviceOperation("CreateRenderDepthSurface");
    return nullptr;
}

RenderSurfaceBase* GfxDevice::CreateRenderColorSurface(GpuTextureId, int32_t, int32_t, int32_t, int32_t, int32_t,
                                                      uint32_t)
{
    ReportUnsupportedDeviceOperation("CreateRenderColorSurface");
    return nullptr;
}

// Like DeleteTextureCombiners, this leaves both the object and the caller's pointer as they were.
void GfxDevice::DestroyRenderSurface(RenderSurfaceBase*&)
{
    ReportUnsupportedDeviceOperation("DestroyRenderSurface");
}

void GfxDevice::ResolveRenderTexture(RenderSurfaceBase*, RenderSurfaceBase*)
{
    ReportUnsupportedDeviceOperation("ResolveRenderTexture");
}

void GfxDevice::TouchRenderSurface(RenderSurfaceBase*)
{
    ReportUnsupportedDeviceOperation("TouchRenderSurface");
}

// The upload record's bytes are not read, so its data pointer and size may hold anything.
void GfxDevice::UploadTexture2D(GpuTextureId, int32_t, const GfxTextureUpload&)
{
    ReportUnsupportedDeviceOperation("UploadTexture2D");
}

void GfxDevice::UploadTextureSubData2D(GpuTextureId, const uint8_t*, int32_t, int32_t, const GfxRectInt&, int32_t,
                                       int32_t)
{
    ReportUnsupportedDeviceOperation("UploadTextureSubData2D");
}

void GfxDevice::UploadTextureCube(GpuTextureId, const GfxTextureUpload&)
{
    ReportUnsupportedDeviceOperation("UploadTextureCube");
}

void GfxDevice::UploadTexture3D(GpuTextureId, const GfxTextureUpload&)
{
    ReportUnsupportedDeviceOperation("UploadTexture3D");
}

void GfxDevice::DeleteTexture(GpuTextureId)
{
    ReportUnsupportedDeviceOperation("DeleteTexture");
}

// Vertices are not collected between ImmediateBegin and ImmediateEnd. Each name reports
// separately: a first shape drawn with Begin, three Vertex calls and End logs three entries, and a
// second such shape logs none.
void GfxDevice::ImmediateVertex(float, float, float)
{
    ReportUnsupportedDeviceOperation("ImmediateVertex");
}

void GfxDevice::ImmediateNormal(float, float, float)
{
    ReportUnsupportedDeviceOperation("ImmediateNormal");
}

void GfxDevice::ImmediateColor(float, float, float, float)
{
    ReportUnsupportedDeviceOperation("ImmediateColor");
}

void GfxDevice::ImmediateTexCoordAll(float, float, float)
{
    ReportUnsupportedDeviceOperation("ImmediateTexCoordAll");
}

void GfxDevice::ImmediateTexCoord(int32_t, float, float, float)
{
    ReportUnsupportedDeviceOperation("ImmediateTexCoord");
}

void GfxDevice::ImmediateBegin(int32_t)
{
    ReportUnsupportedDeviceOperation("ImmediateBegin");
}

void GfxDevice::ImmediateEnd()
{
    ReportUnsupportedDeviceOperation("ImmediateEnd");
}

// False tells the caller that no pixels were written; the image view keeps its earlier contents.
bool GfxDevice::ReadbackImage(const PixelImageView&, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    ReportUnsupportedDeviceOperation("ReadbackImage");
    return false;
}

void GfxDevice::GrabIntoRenderSurface(RenderSurfaceBase*, int32_t, int32_t, int32_t, int32_t)
{
    ReportUnsupportedDeviceOperation("GrabIntoRenderSurface");
}

// If this is reached for each draw, every call still builds a string, takes the lock and searches
// the set, even though only the first one logs.
void GfxDevice::BeforeDrawCall()
{
    ReportUnsupportedDeviceOperation("BeforeDrawCall");
}

// False for every index, which agrees with AnyTexGenNeedsPosition below; a device overriding one
// of the pair should keep the two consistent.
bool GfxDevice::TexGenNeedsPosition(int32_t) const
{
    ReportUnsupportedDeviceOperation("TexGenNeedsPosition");
    return false;
}

bool GfxDevice::TexGenNeedsNormal(int32_t) const
{
    ReportUnsupportedDeviceOperation("TexGenNeedsNormal");
    return false;
}

bool GfxDevice::AnyTexGenNeedsPosition() const
{
    ReportUnsupportedDeviceOperation("AnyTexGenNeedsPosition");
    return false;
}

bool GfxDevice::AnyTexGenNeedsNormal() const
{
    ReportUnsupportedDeviceOperation("AnyTexGenNeedsNormal");
    return false;
}

void GfxDevice::RecreateResources()
{
    ReportUnsupportedDeviceOperation("RecreateResources");
}

// The helper's text has GfxDevice:: fixed in it, so operations of this class are logged under that
// prefix too.
void GfxThreadableDevice::SetTextureCombinersThreadable(TextureCombiners*, const TextureBinding*, const float*)
{
    ReportUnsupportedDeviceOperation("SetTextureCombinersThreadable");
}

void GfxThreadableDevice::SetShadersThreadable(const void* const[kShaderStageCount],
                                               GpuProgram* const[kShaderStageCount],
                                               const GpuProgramParamSet* const[kShaderStageCount],
                                               const uint8_t* const[kShaderStageCount])
{
    ReportUnsupportedDeviceOperation("SetShadersThreadable");
}

// Returns null without touching the variant set: no fog slot is filled and the base program stays
// in place.
GpuProgram* GfxThreadableDevice::PatchProgramForFog(GpuProgramVariantSet&, int32_t)
{
    ReportUnsupportedDeviceOperation("PatchProgramForFog");
    return nullptr;
}

