// Camera: a camera's projection settings, matrices and viewport as scripts read them, the screen-point conversions
// touch handling relies on, and the main, current and all cameras.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

#include "scripting/script/Matrix4x4.h"
#include "scripting/script/Object.h"
#include "scripting/script/Ray.h"
#include "scripting/script/Rect.h"
#include "scripting/script/Vector3.h"

#include <cstdint>

namespace TavixEngine {

struct RenderTexture;

// Every instance member raises NullReferenceException (empty message) for a destroyed camera.
struct Camera : Behaviour {
    Camera() = default;
    RAVLEX_STAMP_CONSTRUCTOR(Camera, Behaviour)

    float get_fieldOfView();
    float get_nearClipPlane();
    float get_farClipPlane();
    float get_orthographicSize();
    bool get_orthographic();
    // The projection follows on the next use.
    void set_orthographic(bool value);
    float get_depth();
    int32_t get_cullingMask();
    int32_t get_eventMask();
    int32_t get_clearFlags();

    // The viewport as fractions of the target (x, y, width, height).
    Rect GetRect();
    void SetRect(Rect value);
    // The viewport in pixels of the target, clipped to it, origin at the target's corner.
    Rect GetPixelRect();
    float get_pixelWidth();
    float get_pixelHeight();
    // Null when the camera draws to the screen.
    RenderTexture* get_targetTexture();

    Matrix4x4 GetWorldToCameraMatrix();
    Matrix4x4 GetProjectionMatrix();
    // Explicit from now on: the camera's settings no longer rebuild it.
    void SetProjectionMatrix(Matrix4x4 value);

    // position.z is the distance in front of the camera along its view axis; (0, 0, 0) when the projection
    // cannot place the point.
    Vector3 ScreenToWorldPoint(Vector3 position);
    // x and y as fractions of the pixel viewport, z unchanged.
    Vector3 ScreenToViewportPoint(Vector3 position);
    // From the near plane through the screen point; from the camera along +z when the projection cannot place it.
    Ray ScreenPointToRay(Vector3 position);

    // The first enabled camera on a game object tagged "MainCamera", or null.
    static Camera* get_main();
    // The camera being rendered; null outside camera rendering.
    static Camera* get_current();
    // The on-screen cameras in render order, then the cameras that render into textures.
    static ravlex::Array* get_allCameras();
    static int32_t get_allCamerasCount();
    // Fills the array as get_allCameras lists them, the rest null, and returns the count. NullReferenceException
    // "(null)" for a null array, ArgumentException for one shorter than the count.
    static int32_t GetAllCameras(ravlex::Array* cameras);

    // Older names of the same members.
    float FieldOfViewAlias() { return get_fieldOfView(); }
    float NearClipPlaneAlias() { return get_nearClipPlane(); }
    static Camera* MainCameraAlias() { return get_main(); }
    bool OrthographicAlias() { return get_orthographic(); }
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::Camera)
