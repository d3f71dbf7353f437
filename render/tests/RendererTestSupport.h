// RendererTestSupport: the object system with the render classes and a concrete renderer (under the mesh
// renderer's class ID) that records what it draws and the visibility messages its game object receives.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/ThreadID.h"
#include "object/AddComponent.h"
#include "object/BuiltinMessages.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/MessageDispatch.h"
#include "render/CullingScene.h"
#include "render/RenderClasses.h"
#include "render/Renderer.h"

// Runs the object system with a renderer that draws nothing and records what it is asked to do. It
// is registered under the mesh renderer's class ID, so adding a "MeshRenderer" component produces
// it and NewRenderer can cast the result. The base fixture installs class callbacks, then
// handlers, then builds the message table, with hooks for a derived fixture at the first two
// stages. SeeThisFrame plays the part of culling, and the messages that follow end up in the
// renderer's counters.
class RecordingRenderer : public Renderer
{
public:
    RecordingRenderer(MemoryLabel label, ObjectCreationMode mode) : Renderer(kRendererMesh, label, mode) {}
    int32_t GetClassID() const override { return ClassIDs::MeshRenderer; }
    void Render(int32_t subsetIndex, const VertexChannelBindings&) override { drawnSubsets.push_back(subsetIndex); }
    // Takes the bounds from box, so a test that changes box must also mark the bounds dirty before
    // the change shows.
    void UpdateLocalAABB() override
    {
        ++localBoundsUpdates;
        localBounds = box;
    }

    static void RegisterClass()
    {
        ClassRegistry::AddClassFromTable(ClassIDs::MeshRenderer, sizeof(RecordingRenderer),
                                         &ProduceObject<RecordingRenderer>);
    }
    // Registered for two messages only, so whatever is not became-visible counts as
    // became-invisible.
    static void RecordMessage(Object* receiver, int32_t messageIndex, MessageData&)
    {
        auto* self = static_cast<RecordingRenderer*>(receiver);
        const bool becameVisible = messageIndex == kOnBecameVisibleMessage.messageIndex;
        (becameVisible ? self->becameVisible : self->becameInvisible) += 1;
        // The action may destroy this renderer: it runs last.
        if (self->onMessage)
        {
            // Runs from a local copy, because destroying the renderer also destroys onMessage
            // while it would still be executing.
            auto action = self->onMessage;
            action(becameVisible);
        }
    }

    AABB box{Vector3f(0, 0, 0), Vector3f(1, 1, 1)};
    int localBoundsUpdates = 0;
    int becameVisible = 0;
    int becameInvisible = 0;
    std::vector<int32_t> drawnSubsets;
    std::function<void(bool becameVisible)> onMessage;
};

class RendererTestBase : public testing::Test
{
protected:
    void SetUp() override
    {
        InitializeObjectSystem();
        RecordMainThread();
        HandOverRenderClassCallbacks();
        // Set after the hand-over and before RegisterAllClassCallbacks, so that this entry is the
        // one in place when classes are registered.
        SetCoreClassCallbacks(ClassIDs::MeshRenderer, {&RecordingRenderer::RegisterClass, nullptr, nullptr, nullptr});
        RegisterExtraClasses();
        CreateMessageHandlerTable();
        RegisterAllClassCallbacks();
        InitializeClasses();
        InitializeClassesAfterStartup();
        for (const MessageIdentifier* message : {&kOnBecameVisibleMessage, &kOnBecameInvisibleMessage})
            RegisterMessageHandler(ClassIDs::MeshRenderer, *message, &RecordingRenderer::RecordMessage, 0);
        RegisterExtraMessageHandlers();
        BuildMessageHandlerTable();
    }
    void TearDown() override
    {
        // Objects go first, while their classes and the message table still exist.
        std::vector<Object*> live;
        FindObjectsOfClass(ClassIDs::Object, &live, true);
        for (Object* object : live)
            DeleteObjectNow(object);
        CleanupClasses();
        DestroyMessageHandlerTable();
        CleanupObjectSystem();
        // Emptied so that the recording class does not carry over into the next test.
        SetCoreClassCallbacks(ClassIDs::MeshRenderer, {});
        ForgetExtraClasses();
    }
    virtual void RegisterExtraClasses() {}
    // Handlers must be in before the table is built.
    virtual void RegisterExtraMessageHandlers() {}
    virtual void ForgetExtraClasses() {}

public:
    static RecordingRenderer* NewRenderer(const char* name)
    {
        GameObject* gameObject = CreateGameObjectWithComponents(name, {"Transform", "MeshRenderer"});
        return static_cast<RecordingRenderer*>(gameObject->FindComponentOfExactClass(ClassIDs::MeshRenderer));
    }
    static CullingScene& Scene() { return GetCullingScene(); }
    // The renderers culling found visible, by their handles.
    static void SeeThisFrame(std::initializer_list<Renderer*> renderers)
    {
        std::vector<int32_t> dynamicIndices;
        // Handles count the static nodes first, so with 2 static nodes handle 5 is dynamic index
        // 3. Each renderer must already have been flushed into the scene.
        for (Renderer* renderer : renderers)
            dynamicIndices.push_back(renderer->GetSceneHandle() - Scene().GetStaticCount());
        Scene().UpdateVisibility(nullptr, 0, dynamicIndices.data(), static_cast<int32_t>(dynamicIndices.size()));
    }
};
