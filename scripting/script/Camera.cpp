// Camera: registration in the engine's managed library and the members over the Camera bindings file.
#include "scripting/script/Camera.h"

#include "scripting/script/CameraBindings.h"
#include "scripting/script/Texture.h"

#include "kits/ravlex/Corlib.h"

namespace TavixEngine {

namespace {
// Forwards the camera's script members to the engine's internal calls and registers the class with
// its older aliases. The shared table expands here into the functions the members call. Instance
// members pass this first, while the lookups of main, current and all cameras take no receiver.
// Rectangles and matrices are read into a local through its address and then returned by value,
// and points go in by address. No camera state is cached here, so each read asks the engine again.
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_CAMERA_CALLS)
} // namespace

float Camera::get_fieldOfView() { return Camera_get_fieldOfView(this); }
float Camera::get_nearClipPlane() { return Camera_get_nearClipPlane(this); }
float Camera::get_farClipPlane() { return Camera_get_farClipPlane(this); }
float Camera::get_orthographicSize() { return Camera_get_orthographicSize(this); }
bool Camera::get_orthographic() { return Camera_get_orthographic(this); }
void Camera::set_orthographic(bool value) { Camera_set_orthographic(this, value); }
float Camera::get_depth() { return Camera_get_depth(this); }
int32_t Camera::get_cullingMask() { return Camera_get_cullingMask(this); }
int32_t Camera::get_eventMask() { return Camera_get_eventMask(this); }
int32_t Camera::get_clearFlags() { return Camera_get_clearFlags(this); }

Rect Camera::GetRect()
{
    Rect value;
    // The engine fills the local through its address; the managed signature has a by-reference
    // parameter in place of a return value.
    Camera_INTERNAL_get_rect(this, &value);
    return value;
}

// The address is that of the by-value parameter, so it is valid only until this call returns.
void Camera::SetRect(Rect value) { Camera_INTERNAL_set_rect(this, &value); }

Rect Camera::GetPixelRect()
{
    Rect value;
    // Same pattern as GetRect, but the answer is in pixels: a full viewport on an 800 by 600
    // target has width 800 here and 1 there.
    Camera_INTERNAL_get_pixelRect(this, &value);
    return value;
}

float Camera::get_pixelWidth() { return Camera_get_pixelWidth(this); }
float Camera::get_pixelHeight() { return Camera_get_pixelHeight(this); }
// The cast from the plain object needs the complete RenderTexture type, which Camera.h only
// forward-declares. It is unchecked, and null stays null.
RenderTexture* Camera::get_targetTexture() { return static_cast<RenderTexture*>(Camera_get_targetTexture(this)); }

Matrix4x4 Camera::GetWorldToCameraMatrix()
{
    Matrix4x4 value;
    // All matrix traffic goes by address, in this getter as in the projection pair below.
    Camera_INTERNAL_get_worldToCameraMatrix(this, &value);
    return value;
}

Matrix4x4 Camera::GetProjectionMatrix()
{
    Matrix4x4 value;
    Camera_INTERNAL_get_projectionMatrix(this, &value);
    return value;
}

void Camera::SetProjectionMatrix(Matrix4x4 value) { Camera_INTERNAL_set_projectionMatrix(this, &value); }

// The point goes in by address but the result comes back by value, unlike the rectangle and matrix
// getters. The address is that of the local copy, so the caller's vector is never altered.
Vector3 Camera::ScreenToWorldPoint(Vector3 position) { return Camera_INTERNAL_CALL_ScreenToWorldPoint(this, &position); }
Vector3 Camera::ScreenToViewportPoint(Vector3 position)
{
    return Camera_INTERNAL_CALL_ScreenToViewportPoint(this, &position);
}
Ray Camera::ScreenPointToRay(Vector3 position) { return Camera_INTERNAL_CALL_ScreenPointToRay(this, &position); }

// There is no receiver, so this works without a camera at hand; a null result passes through the
// cast unchanged.
Camera* Camera::get_main() { return static_cast<Camera*>(Camera_get_main()); }
Camera* Camera::get_current() { return static_cast<Camera*>(Camera_get_current()); }
ravlex::Array* Camera::get_allCameras() { return Camera_get_allCameras(); }
int32_t Camera::get_allCamerasCount() { return Camera_get_allCamerasCount(); }
// The array goes on as it is; the null and length checks are made behind the call. A caller can
// size it with get_allCamerasCount first.
int32_t Camera::GetAllCameras(ravlex::Array* cameras) { return Camera_GetAllCameras(cameras); }

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::Camera, "TavixEngine.dll", "TavixEngine", "Camera")
{
    using T = TavixEngine::Camera;
    // Behaviour is the C++ base as well, and the two have to stay in step.
    b.Parent<TavixEngine::Behaviour>().Flags(ravlex::TypeAttributes::Sealed);
    b.Method("get_fieldOfView", &T::get_fieldOfView);
    b.Method("get_nearClipPlane", &T::get_nearClipPlane);
    b.Method("get_farClipPlane", &T::get_farClipPlane);
    b.Method("get_orthographicSize", &T::get_orthographicSize);
    b.Method("get_orthographic", &T::get_orthographic);
    b.Method("set_orthographic", &T::set_orthographic);
    b.Method("get_depth", &T::get_depth);
    b.Method("get_cullingMask", &T::get_cullingMask);
    b.Method("get_eventMask", &T::get_eventMask);
    b.Method("get_clearFlags", &T::get_clearFlags);
    b.Method("GetRect", &T::GetRect);
    b.Method("SetRect", &T::SetRect);
    b.Method("GetPixelRect", &T::GetPixelRect);
    b.Method("get_pixelWidth", &T::get_pixelWidth);
    b.Method("get_pixelHeight", &T::get_pixelHeight);
    b.Method("get_targetTexture", &T::get_targetTexture);
    b.Method("GetWorldToCameraMatrix", &T::GetWorldToCameraMatrix);
    b.Method("GetProjectionMatrix", &T::GetProjectionMatrix);
    b.Method("SetProjectionMatrix", &T::SetProjectionMatrix);
    b.Method("ScreenToWorldPoint", &T::ScreenToWorldPoint);
    b.Method("ScreenToViewportPoint", &T::ScreenToViewportPoint);
    b.Method("ScreenPointToRay", &T::ScreenPointToRay);
    // From here to GetAllCameras the members are static, so these are plain function pointers and
    // not member pointers.
    b.Method("get_main", &T::get_main);
    b.Method("get_current", &T::get_current);
    b.Method("get_allCameras", &T::get_allCameras);
    b.Method("get_allCamerasCount", &T::get_allCamerasCount);
    // Differs from get_allCameras by more than case: this one fills the caller's array and returns
    // a count.
    b.Method("GetAllCameras", &T::GetAllCameras);
    // Obsolete: "use Camera.fieldOfView instead.", "use Camera.nearClipPlane instead.", "use Camera.main instead."
    b.Method("FieldOfViewAlias", &T::FieldOfViewAlias).Attribute<ravlex::ObsoleteAttribute>();
    // The aliases are defined inline in Camera.h over the current members, so they need no row in
    // the bindings table.
    b.Method("NearClipPlaneAlias", &T::NearClipPlaneAlias).Attribute<ravlex::ObsoleteAttribute>();
    b.Method("MainCameraAlias", &T::MainCameraAlias).Attribute<ravlex::ObsoleteAttribute>();
    // Unlike the three aliases before it, this one is registered without the obsolete mark.
    b.Method("OrthographicAlias", &T::OrthographicAlias);
}
