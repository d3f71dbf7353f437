// CameraTestSupport: the object system with the render layer's classes, and cameras on game objects.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/ThreadID.h"
#include "object/ClassRegistry.h"
#include "object/DestroyObject.h"
#include "object/GameObject.h"
#include "object/ManagerContext.h"
#include "object/MessageDispatch.h"
#include "object/Transform.h"
#include "render/Camera.h"
#include "render/CameraRegistry.h"
#include "render/RenderClasses.h"
#include "textures/TextureClasses.h"

// Each test gets its own object system: SetUp builds it, and TearDown deletes the objects still
// live before taking it down. A test therefore need not delete the cameras it is given.
class CameraTest : public testing::Test
{
protected:
    void SetUp() override
    {
        InitializeObjectSystem();
        RecordMainThread();
        HandOverRenderClassCallbacks();
        HandOverTextureClassCallbacks();
        CreateMessageHandlerTable();
        RegisterAllClassCallbacks();
        InitializeClasses();
        InitializeClassesAfterStartup();
        GetManagerContext().InitializeClassIDs();
        BuildMessageHandlerTable();
        // The expected pixel numbers rest on this rectangle: a viewport that starts at 0.5 begins
        // at pixel 400. A test may replace it, because the next SetUp sets it again.
        GetCameraRegistry().SetWindowRect(Rectf(0.0f, 0.0f, 800.0f, 600.0f));
    }
    void TearDown() override
    {
        std::vector<Object*> live;
        // The pointers are gathered before the first delete, so no delete disturbs the search, and
        // the objects go while their classes still exist.
        FindObjectsOfClass(ClassIDs::Object, &live, true);
        for (Object* object : live)
            DeleteObjectNow(object);
        CleanupClasses();
        DestroyMessageHandlerTable();
        CleanupObjectSystem();
    }

public:
    static Camera* NewCamera()
    {
        auto* camera = static_cast<Camera*>(
            Object::CreateFromClassID(ClassIDs::Camera, 0, kMemBaseObject, kCreateObjectDefault));
        // Reset gives the defaults the tests count on. The camera has no game object at this
        // point.
        camera->Reset();
        return camera;
    }

    // A camera on an active game object at the position, enabled, so it is in the registry.
    static Camera* NewCameraObject(const Vector3f& position, float depth = 0.0f,
                                   const Quaternionf& rotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f))
    {
        auto* gameObject = static_cast<GameObject*>(
            Object::CreateFromClassID(ClassIDs::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
        auto* transform = static_cast<Transform*>(
            Object::CreateFromClassID(ClassIDs::Transform, 0, kMemBaseObject, kCreateObjectDefault));
        transform->Reset();
        gameObject->AddComponentInternal(transform);
        Camera* camera = NewCamera();
        // Depth, position and rotation are set before Activate and SetEnabled, so the camera has
        // its final values by the time it joins the registry.
        camera->SetDepth(depth);
        gameObject->AddComponentInternal(camera);
        transform->SetLocalPosition(position);
        transform->SetLocalRotation(rotation);
        gameObject->Activate();
        camera->SetEnabled(true);
        return camera;
    }
};
