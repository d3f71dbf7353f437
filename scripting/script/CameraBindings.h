// CameraBindings: the internal calls of TavixEngine.Camera, shared by the script-side wrappers and the engine's
// registrar. Rectangles, matrices and points cross by address; the conversions return their result by value.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/InternalCall.h"

#include "scripting/script/Matrix4x4.h"
#include "scripting/script/Ray.h"
#include "scripting/script/Rect.h"
#include "scripting/script/Vector3.h"

#include <cstdint>

// Lists the camera's internal calls once, each row giving a C++ name, the managed signature text
// and the C++ function type for whichever macro is passed as X. An instance call has the camera as
// its first C++ argument; the property rows leave it out of the text, while the INTERNAL_CALL_
// rows name it there as TavixEngine.Camera. A managed & stands for a pointer in the type, as Rect&
// does for Rect*. Getters of rectangles and matrices fill such a pointer and return void, whereas
// the three screen conversions return a Vector3 or Ray directly. The last five rows are static and
// take no camera.
#define TAVIX_CAMERA_CALLS(X)                                                                                       \
    X(Camera_get_fieldOfView, "TavixEngine.Camera::get_fieldOfView()", float(ravlex::Object*))                      \
    X(Camera_get_nearClipPlane, "TavixEngine.Camera::get_nearClipPlane()", float(ravlex::Object*))                  \
    X(Camera_get_farClipPlane, "TavixEngine.Camera::get_farClipPlane()", float(ravlex::Object*))                    \
    X(Camera_get_orthographicSize, "TavixEngine.Camera::get_orthographicSize()", float(ravlex::Object*))            \
    X(Camera_get_orthographic, "TavixEngine.Camera::get_orthographic()", bool(ravlex::Object*))                     \
    X(Camera_set_orthographic, "TavixEngine.Camera::set_orthographic(System.Boolean)", void(ravlex::Object*, bool)) \
    X(Camera_get_depth, "TavixEngine.Camera::get_depth()", float(ravlex::Object*))                                  \
    X(Camera_get_cullingMask, "TavixEngine.Camera::get_cullingMask()", int32_t(ravlex::Object*))                    \
    X(Camera_get_eventMask, "TavixEngine.Camera::get_eventMask()", int32_t(ravlex::Object*))                        \
    X(Camera_INTERNAL_get_rect, "TavixEngine.Camera::INTERNAL_get_rect(TavixEngine.Rect&)",                         \
      void(ravlex::Object*, TavixEngine::Rect*))                                                                    \
    X(Camera_INTERNAL_set_rect, "TavixEngine.Camera::INTERNAL_set_rect(TavixEngine.Rect&)",                         \
      void(ravlex::Object*, TavixEngine::Rect*))                                                                    \
    X(Camera_INTERNAL_get_pixelRect, "TavixEngine.Camera::INTERNAL_get_pixelRect(TavixEngine.Rect&)",               \
      void(ravlex::Object*, TavixEngine::Rect*))                                                                    \
    X(Camera_get_targetTexture, "TavixEngine.Camera::get_targetTexture()", ravlex::Object*(ravlex::Object*))        \
    X(Camera_get_pixelWidth, "TavixEngine.Camera::get_pixelWidth()", float(ravlex::Object*))                        \
    X(Camera_get_pixelHeight, "TavixEngine.Camera::get_pixelHeight()", float(ravlex::Object*))                      \
    X(Camera_INTERNAL_get_worldToCameraMatrix,                                                                      \
      "TavixEngine.Camera::INTERNAL_get_worldToCameraMatrix(TavixEngine.Matrix4x4&)",                               \
      void(ravlex::Object*, TavixEngine::Matrix4x4*))                                                               \
    X(Camera_INTERNAL_get_projectionMatrix, "TavixEngine.Camera::INTERNAL_get_projectionMatrix(TavixEngine.Matrix4x4&)", \
      void(ravlex::Object*, TavixEngine::Matrix4x4*))                                                               \
    X(Camera_INTERNAL_set_projectionMatrix, "TavixEngine.Camera::INTERNAL_set_projectionMatrix(TavixEngine.Matrix4x4&)", \
      void(ravlex::Object*, TavixEngine::Matrix4x4*))                                                               \
    X(Camera_get_clearFlags, "TavixEngine.Camera::get_clearFlags()", int32_t(ravlex::Object*))                      \
    X(Camera_INTERNAL_CALL_ScreenToWorldPoint,                                                                      \
      "TavixEngine.Camera::INTERNAL_CALL_ScreenToWorldPoint(TavixEngine.Camera,TavixEngine.Vector3&)",              \
      TavixEngine::Vector3(ravlex::Object*, TavixEngine::Vector3*))                                                 \
    X(Camera_INTERNAL_CALL_ScreenToViewportPoint,                                                                   \
      "TavixEngine.Camera::INTERNAL_CALL_ScreenToViewportPoint(TavixEngine.Camera,TavixEngine.Vector3&)",           \
      TavixEngine::Vector3(ravlex::Object*, TavixEngine::Vector3*))                                                 \
    X(Camera_INTERNAL_CALL_ScreenPointToRay,                                                                        \
      "TavixEngine.Camera::INTERNAL_CALL_ScreenPointToRay(TavixEngine.Camera,TavixEngine.Vector3&)",                \
      TavixEngine::Ray(ravlex::Object*, TavixEngine::Vector3*))                                                     \
    X(Camera_get_main, "TavixEngine.Camera::get_main()", ravlex::Object*())                                         \
    X(Camera_get_current, "TavixEngine.Camera::get_current()", ravlex::Object*())                                   \
    X(Camera_get_allCameras, "TavixEngine.Camera::get_allCameras()", ravlex::Array*())                              \
    X(Camera_get_allCamerasCount, "TavixEngine.Camera::get_allCamerasCount()", int32_t())                           \
    X(Camera_GetAllCameras, "TavixEngine.Camera::GetAllCameras(TavixEngine.Camera[])", int32_t(ravlex::Array*))
