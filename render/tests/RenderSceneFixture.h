// A render-class test fixture on the recording device: materials of a one-pass colour shader, quads, renderers
// on game objects, and the device's calls by name.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ThreadID.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/RecordingGfxDevice.h"
#include "gfx/RenderBatcher.h"
#include "gfx/tests/MemoryDynamicVBO.h"
#include "gfx/VertexChannelBindings.h"
#include "object/AddComponent.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/ManagerContext.h"
#include "object/MessageDispatch.h"
#include "object/Transform.h"
#include "persistence/BuildSettings.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "render/RenderClasses.h"
#include "render/tests/RenderClassesTestSupport.h"
#include "scripting/TextAsset.h"
#include "shaders/Material.h"
#include "shaders/ScriptMapper.h"
#include "shaders/Shader.h"
#include "shaders/ShaderRunTime.h"

// The recording device with a dynamic buffer, so that merged batches are written and drawn.
class BatchingDevice : public RecordingGfxDevice
{
public:
    explicit BatchingDevice(const RecordingGfxCapabilities& capabilities) : RecordingGfxDevice(capabilities) {}
    DynamicVBO* GetDynamicVBO() override { return &dynamic; }
    MemoryDynamicVBO dynamic;
};

class RenderSceneFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        InitGraphicsCapsDefaults(GetGraphicsCaps());
        StartRenderClassesWithMaterials(extraClasses);
        RecordingGfxCapabilities capabilities;
        capabilities.makesBuffers = true;
        device = std::make_unique<BatchingDevice>(capabilities);
        SetMainGfxDevice(device.get());
        settings = std::make_unique<BuildSettings>(kMemBaseObject, kCreateObjectDefault);
        GetManagerContext().SetManager(kBuildSettingsSlot, settings.get());
    }
    void TearDown() override
    {
        GetManagerContext().SetManager(kBuildSettingsSlot, nullptr);
        settings.reset();
        // By instance ID: a renderer or text mesh takes its hidden mesh with it.
        std::vector<Object*> live;
        FindObjectsOfClass(ClassIDs::Object, &live, true);
        std::vector<InstanceID> ids;
        for (Object* object : live)
            ids.push_back(object->GetInstanceID());
        for (InstanceID id : ids)
            DeleteObjectNow(FindLoadedObject(id));
        if (runTimeStarted)
            Shadekiln::CleanupRunTime();
        SetMainGfxDevice(nullptr);
        device.reset();
        CleanupClasses();
        DestroyMessageHandlerTable();
        CleanupObjectSystem();
        for (int32_t classID : {ClassIDs::TextAsset, ClassIDs::Shader, ClassIDs::Material})
            SetCoreClassCallbacks(classID, {});
        InitGraphicsCapsDefaults(GetGraphicsCaps());
    }

    // A shader of the text; the run-time starts with the first one.
    Shader* NewShader(const std::string& text)
    {
        if (!runTimeStarted)
        {
            Shadekiln::InitializeRunTime();
            runTimeStarted = true;
        }
        auto* shader = static_cast<Shader*>(
            Object::CreateFromClassID(ClassIDs::Shader, 0, kMemBaseObject, kCreateObjectDefault));
        device->Capabilities().programs = RecordingGfxCapabilities::Programs::kSupported;
        EXPECT_TRUE(shader->SetScriptText(text, false)) << text;
        return shader;
    }
    // A shader of the text under that name in the script mapper, where the engine finds shaders by name (the
    // fixture's classes must include the ScriptMapper's).
    Shader* PublishShaderText(const std::string& name, const std::string& text)
    {
        Shader* shader = NewShader(text);
        if (mapper == nullptr)
        {
            mapper = static_cast<ScriptMapper*>(
                Object::CreateFromClassID(ClassIDs::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
            GetManagerContext().SetManager(kScriptMapperSlot, mapper);
        }
        mapper->GetShaders().Add(PPtr<Shader>(shader->GetInstanceID()), name);
        return shader;
    }
    // A one-pass material of a colour shader, in the render queue.
    Material* NewMaterial(int32_t queue)
    {
        Shader* shader = NewShader(
            "Shader \"Tests/Flat\" { Properties { _Color (\"Colour\", Color) = (1, 1, 1, 1) } "
            "SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { Vector 0 [_Color] \"!!GLES\nvoid main() {}\n\" "
            "} } } } }");
        Material* material = Material::CreateWithShader(shader, 0);
        material->SetCustomRenderQueue(queue);
        return material;
    }

    static Mesh* NewMesh()
    {
        Object* object = Object::CreateFromClassID(ClassIDs::Mesh, 0, kMemBaseObject, kCreateObjectDefault);
        object->Reset();
        object->OnAfterLoad(4);
        return static_cast<Mesh*>(object);
    }
    // A unit quad of positions at the origin (4 vertices, 6 indices).
    static Mesh* NewQuad()
    {
        return NewGrid(4);
    }
    // count vertices on a line, a triangle fan's indices over them.
    static Mesh* NewGrid(int count)
    {
        Mesh* mesh = NewMesh();
        std::vector<Vector3f> positions(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            positions[static_cast<size_t>(i)] = Vector3f(static_cast<float>(i % 2), static_cast<float>(i / 2), 0);
        mesh->SetVertices(positions.data(), positions.size());
        std::vector<int32_t> triangles;
        for (int i = 1; i + 1 < count; ++i)
            triangles.insert(triangles.end(), {0, i, i + 1});
        mesh->SetTriangles(triangles.data(), static_cast<uint32_t>(triangles.size()), 0);
        return mesh;
    }
    // Two renderers drawing subsets 0 (one triangle) and 1 (two triangles) of one 8-vertex mesh: a static batch.
    static std::pair<MeshRenderer*, MeshRenderer*> NewStaticBatchPair()
    {
        Mesh* combined = NewGrid(8);
        combined->SetSubMeshCount(2, false);
        const int32_t first[] = {0, 1, 2};
        const int32_t second[] = {4, 5, 6, 5, 6, 7};
        EXPECT_TRUE(combined->SetTriangles(first, 3, 0));
        EXPECT_TRUE(combined->SetTriangles(second, 6, 1));
        MeshRenderer* a = NewRenderer(combined);
        MeshRenderer* b = NewRenderer(combined);
        a->SetSubsetIndex(0, 0);
        b->SetSubsetIndex(0, 1);
        return {a, b};
    }
    // A game object with transform, filter (holding the mesh) and renderer.
    static MeshRenderer* NewRenderer(Mesh* mesh, const Vector3f& position = Vector3f(0, 0, 0),
                                     const Vector3f& scale = Vector3f(1, 1, 1))
    {
        GameObject* gameObject = CreateGameObjectWithComponents("Drawn", {"Transform", "MeshFilter", "MeshRenderer"});
        gameObject->FindTransform()->SetLocalPosition(position);
        gameObject->FindTransform()->SetLocalScale(scale);
        static_cast<MeshFilter*>(gameObject->FindComponentOfExactClass(ClassIDs::MeshFilter))
            ->SetSharedMesh(PPtr<Mesh>(mesh != nullptr ? mesh->GetInstanceID() : 0));
        return static_cast<MeshRenderer*>(gameObject->FindComponentOfExactClass(ClassIDs::MeshRenderer));
    }
    static VertexChannelBindings Channels(uint32_t mask = 1u << kShaderChannelVertex)
    {
        VertexChannelBindings bindings;
        for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
            if ((mask & (1u << channel)) != 0)
                bindings.Bind(channel, channel);
        return bindings;
    }
    // The renderers through RenderBatcher with one pass, as the camera's render loop hands them over.
    void DrawThroughBatcher(const std::vector<MeshRenderer*>& renderers, const VertexChannelBindings& channels)
    {
        RenderBatcher batcher;
        for (MeshRenderer* renderer : renderers)
        {
            renderer->GetWorldAABB();
            batcher.Add(static_cast<BaseRenderer*>(renderer), 0, &channels, renderer->GetWorldMatrix(),
                        renderer->GetTransformKind());
        }
        batcher.Flush();
    }
    // The calls of one kind, by their name's start.
    std::vector<std::string> CallsStarting(const char* prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& call : device->Calls())
            if (call.rfind(prefix, 0) == 0)
                found.push_back(call);
        return found;
    }
    size_t CountCalls(const char* prefix) const { return CallsStarting(prefix).size(); }

    std::unique_ptr<BatchingDevice> device;
    ScriptMapper* mapper = nullptr;   // made by the first PublishShaderText
    // Class callbacks a test hands over after the render classes' own (set before SetUp).
    void (*extraClasses)() = nullptr;
    std::unique_ptr<BuildSettings> settings;
    bool runTimeStarted = false;
};
