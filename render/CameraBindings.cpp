// CameraBindings: the engine's implementations of the internal calls of TavixEngine.Camera: settings and matrices
// read from the camera, its pixel viewport, the screen-point conversions and the lists of cameras.
#include "render/RenderScriptBindings.h"

#include "render/Camera.h"
#include "render/CameraRegistry.h"
#include "render/RenderScriptValues.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingObjectConversions.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/script/CameraBindings.h"
#include "textures/RenderTexture.h"

#include "core/Ray.h"
#include "object/ClassRegistry.h"
#include "object/GameObjectUtility.h"

#include <cstring>
#include <vector>

namespace {

::Camera& ScriptingObjectToCameraOrThrow(ravlex::Object* self)
{
    // Yields a reference, so the bindings below call straight through it and have no null path of
    // their own; a failed conversion has to leave from in here.
    return ScriptingObjectToEngineClassOrThrow<::Camera>(self);
}

// Both sides keep the sixteen floats column after column.
void CopyMatrix(const Matrix4x4f& from, TavixEngine::Matrix4x4* to)
{
    // The copy length comes from the engine matrix alone, so a script struct of another size would
    // be overrun or left partly stale. The assertion turns such a layout change into a build
    // error.
    static_assert(sizeof(TavixEngine::Matrix4x4) == sizeof(from.m_Data));
    std::memcpy(to, from.m_Data, sizeof(from.m_Data));
}

Vector3f FromScript(const TavixEngine::Vector3& value) { return Vector3f(value.x, value.y, value.z); }

// The on-screen cameras in render order, then the texture cameras; empty outside the registry's lifetime.
std::vector<InstanceID> AllCameraIDs()
{
    // Without a registry the list is empty rather than an error, so the count reads 0 and an array
    // passed in for filling is nulled throughout.
    const CameraRegistry* registry = GetCameraRegistryPtr();
    return registry != nullptr ? registry->GetAllCameras() : std::vector<InstanceID>();
}

// Works from an ID and not a kept pointer: a camera destroyed after the IDs were gathered is
// simply not found and gives null instead of a dangling pointer.
ravlex::Object* CameraObjectOrNull(InstanceID instanceID)
{
    ::Camera* camera = FindCamera(instanceID);
    return camera != nullptr ? GetOrCreateScriptingObject(camera) : nullptr;
}

// Writes the cameras from index 0 and nulls the rest of the array; a destroyed camera's place is null.
int32_t FillAllCameras(ravlex::Array* cameras, const std::vector<InstanceID>& ids)
{
    // The array's length drives the loop, not the number of cameras. With five places and three
    // IDs, indices 3 and 4 are still visited and nulled, so no camera from an earlier fill stays
    // behind.
    const int32_t length = ScriptingArrayLengthOrZero(cameras);
    for (int32_t index = 0; index < length; ++index)
    {
        // The bound is tested before the ID is read, which is what lets the loop run past the end
        // of the ID list.
        ravlex::Object* camera =
            static_cast<size_t>(index) < ids.size() ? CameraObjectOrNull(ids[static_cast<size_t>(index)]) : nullptr;
        ScriptingArraySetPointerElement(cameras, index, camera);
    }
    // Counts the IDs, not the objects stored: three IDs of which one camera is gone still return
    // 3, with a null among the first three places.
    return static_cast<int32_t>(ids.size());
}

} // namespace

namespace CameraBindings {

float Camera_get_fieldOfView(ravlex::Object* self) { return ScriptingObjectToCameraOrThrow(self).GetFov(); }
float Camera_get_nearClipPlane(ravlex::Object* self) { return ScriptingObjectToCameraOrThrow(self).GetNear(); }
float Camera_get_farClipPlane(ravlex::Object* self) { return ScriptingObjectToCameraOrThrow(self).GetFar(); }

float Camera_get_orthographicSize(ravlex::Object* self)
{
    return ScriptingObjectToCameraOrThrow(self).GetOrthographicSize();
}

bool Camera_get_orthographic(ravlex::Object* self) { return ScriptingObjectToCameraOrThrow(self).GetOrthographic(); }

void Camera_set_orthographic(ravlex::Object* self, bool value)
{
    ScriptingObjectToCameraOrThrow(self).SetOrthographic(value);
}

float Camera_get_depth(ravlex::Object* self) { return ScriptingObjectToCameraOrThrow(self).GetDepth(); }

int32_t Camera_get_cullingMask(ravlex::Object* self)
{
    // The cast carries the mask over as bits, not as a quantity: a mask with all 32 bits set reads
    // as -1 in script.
    return static_cast<int32_t>(ScriptingObjectToCameraOrThrow(self).GetCullingMask());
}

int32_t Camera_get_eventMask(ravlex::Object* self)
{
    return static_cast<int32_t>(ScriptingObjectToCameraOrThrow(self).GetEventMask());
}

void Camera_INTERNAL_get_rect(ravlex::Object* self, TavixEngine::Rect* out)
{
    *out = ToScript(ScriptingObjectToCameraOrThrow(self).GetNormalizedViewportRect());
}

void Camera_INTERNAL_set_rect(ravlex::Object* self, TavixEngine::Rect* value)
{
    // The second pair is a size, not the opposite corner, although the first pair is called a
    // minimum: 0.5, 0, 0.5, 1 covers the right half of the target.
    ScriptingObjectToCameraOrThrow(self).SetNormalizedViewportRect(
        Rectf(value->m_XMin, value->m_YMin, value->m_Width, value->m_Height));
}

// Asks for the pixel rectangle with the same argument as pixelWidth and pixelHeight, so the three
// agree for an unchanged camera.
void Camera_INTERNAL_get_pixelRect(ravlex::Object* self, TavixEngine::Rect* out)
{
    *out = ToScript(ScriptingObjectToCameraOrThrow(self).GetPixelRect(true));
}

ravlex::Object* Camera_get_targetTexture(ravlex::Object* self)
{
    // No target texture is a normal state and reads as null in script; it must be tested before a
    // wrapper is requested.
    RenderTexture* texture = ScriptingObjectToCameraOrThrow(self).GetTargetTexture();
    return texture != nullptr ? GetOrCreateScriptingObject(texture) : nullptr;
}

float Camera_get_pixelWidth(ravlex::Object* self) { return ScriptingObjectToCameraOrThrow(self).GetPixelRect(true).width; }

float Camera_get_pixelHeight(ravlex::Object* self)
{
    return ScriptingObjectToCameraOrThrow(self).GetPixelRect(true).height;
}

void Camera_INTERNAL_get_worldToCameraMatrix(ravlex::Object* self, TavixEngine::Matrix4x4* out)
{
    CopyMatrix(ScriptingObjectToCameraOrThrow(self).GetWorldToCameraMatrix(), out);
}

void Camera_INTERNAL_get_projectionMatrix(ravlex::Object* self, TavixEngine::Matrix4x4* out)
{
    CopyMatrix(ScriptingObjectToCameraOrThrow(self).GetProjectionMatrix(), out);
}

void Camera_INTERNAL_set_projectionMatrix(ravlex::Object* self, TavixEngine::Matrix4x4* value)
{
    // The copy overwrites the whole array, so nothing of the matrix's initial content reaches the
    // camera. The equal sizes it relies on are asserted in CopyMatrix.
    Matrix4x4f matrix;
    std::memcpy(matrix.m_Data, value, sizeof(matrix.m_Data));
    ScriptingObjectToCameraOrThrow(self).SetProjectionMatrix(matrix);
}

int32_t Camera_get_clearFlags(ravlex::Object* self)
{
    return static_cast<int32_t>(ScriptingObjectToCameraOrThrow(self).GetClearFlags());
}

TavixEngine::Vector3 Camera_INTERNAL_CALL_ScreenToWorldPoint(ravlex::Object* self, TavixEngine::Vector3* position)
{
    // The point is passed by pointer but only read; the converted point goes back as the return
    // value, so the script's argument keeps its value.
    return ToScript(ScriptingObjectToCameraOrThrow(self).ScreenToWorldPoint(FromScript(*position)));
}

TavixEngine::Vector3 Camera_INTERNAL_CALL_ScreenToViewportPoint(ravlex::Object* self, TavixEngine::Vector3* position)
{
    return ToScript(ScriptingObjectToCameraOrThrow(self).ScreenToViewportPoint(FromScript(*position)));
}

TavixEngine::Ray Camera_INTERNAL_CALL_ScreenPointToRay(ravlex::Object* self, TavixEngine::Vector3* position)
{
    // Only x and y take part: (10, 20, 0) and (10, 20, 5) give the same ray, unlike the two
    // conversions above, which pass z on as well.
    const Ray ray = ScriptingObjectToCameraOrThrow(self).ScreenPointToRay(position->x, position->y);
    TavixEngine::Ray result;
    // Origin and direction are converted one by one, so the engine's ray and the script's ray need
    // not share a memory layout.
    result.m_Origin = ToScript(ray.origin);
    result.m_Direction = ToScript(ray.direction);
    return result;
}

ravlex::Object* Camera_get_main()
{
    // The main camera arrives as a plain component, which is enough here because it is only
    // wrapped and none of its camera members are used.
    Component* camera = FindMainCamera();
    return camera != nullptr ? GetOrCreateScriptingObject(camera) : nullptr;
}

ravlex::Object* Camera_get_current()
{
    // The registry learns its current camera when a render step starts, so scripts get a camera
    // here during its render callbacks. Both a missing registry and no current camera read as
    // null.
    const CameraRegistry* registry = GetCameraRegistryPtr();
    ::Camera* camera = registry != nullptr ? registry->GetCurrentCamera() : nullptr;
    return camera != nullptr ? GetOrCreateScriptingObject(camera) : nullptr;
}

ravlex::Array* Camera_get_allCameras()
{
    // One snapshot supplies both the length and the contents. Asking the registry a second time
    // could return a different number of cameras and leave the array too short or padded with
    // nulls.
    const std::vector<InstanceID> ids = AllCameraIDs();
    ScriptingManager* manager = GetScriptingManagerIfExists();
    ScriptingClassPtr elementClass = manager != nullptr ? manager->GetClassForClassID(ClassIDs::Camera) : nullptr;
    ravlex::Array* cameras = ScriptingArrayNew(elementClass, static_cast<int32_t>(ids.size()));
    // The returned count is dropped, as the array was created with exactly that length.
    FillAllCameras(cameras, ids);
    return cameras;
}

// Counts the same list that GetAllCameras fills from, so an array sized by this value passes the
// length check there as long as no camera is added in between.
int32_t Camera_get_allCamerasCount() { return static_cast<int32_t>(AllCameraIDs().size()); }

int32_t Camera_GetAllCameras(ravlex::Array* cameras)
{
    // Has to come first, because the length check below already reads the array.
    RaiseIfNullArgument(cameras);
    const std::vector<InstanceID> ids = AllCameraIDs();
    // An array of exactly the right length is accepted and a longer one gets nulls at its end. Two
    // places for three cameras raise the exception, and the check stands before the fill so that
    // the array is not half written.
    if (ScriptingArrayLength(cameras) < ids.size())
        RaiseArgumentException("Passed in array to fill with cameras is to small to hold the number of cameras. Use "
                               "Camera.allCamerasCount to get the needed size.");
    return FillAllCameras(cameras, ids);
}

} // namespace CameraBindings

// Ties the call list to the functions of the namespace above, so a binding's name here and its
// entry in the list have to change together.
RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_CAMERA_CALLS, CameraBindings, RegisterCameraBindings)
