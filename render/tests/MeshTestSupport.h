// MeshTestSupport: the object system with the render classes, a recording device that makes buffers, a receiver
// class that counts the mesh messages, and a counting user.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/ThreadID.h"
#include "core/Vector2.h"
#include "core/Vector3.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/RecordingGfxDevice.h"
#include "gfx/RecordingVBO.h"
#include "object/BuiltinMessages.h"
#include "object/ClassRegistry.h"
#include "object/Component.h"
#include "object/MessageDispatch.h"
#include "render/Mesh.h"
#include "render/RenderClasses.h"

// Counts of what one operation sent.
struct MeshMessageCounts
{
    int modified = 0;
    int bounds = 0;
    int deleted = 0;
    int changed = 0;     // users told kind 1
    int destroyed = 0;   // users told kind 0
    bool operator==(const MeshMessageCounts&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const MeshMessageCounts& c)
{
    return out << "{modified " << c.modified << ", bounds " << c.bounds << ", deleted " << c.deleted << ", changed "
               << c.changed << ", destroyed " << c.destroyed << "}";
}

// Receives the mesh messages as a renderer would, under the mesh filter's class ID.
class MeshMessageReceiver : public Component
{
public:
    MeshMessageReceiver(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}
    int32_t GetClassID() const override { return ClassIDs::MeshFilter; }
    static void RegisterClass()
    {
        ClassRegistry::AddClassFromTable(ClassIDs::MeshFilter, sizeof(MeshMessageReceiver),
                                         &ProduceObject<MeshMessageReceiver>);
    }
    static void Record(Object* receiver, int32_t messageIndex, MessageData& data)
    {
        auto* self = static_cast<MeshMessageReceiver*>(receiver);
        if (self->destroyOnMessage != 0)
            DeleteObjectNow(FindLoadedObject(self->destroyOnMessage));
        self->dataKinds.push_back(data.kind);
        self->dataObjects.push_back(data.objectValue);
        if (messageIndex == kOnDidModifyMeshMessage.messageIndex)
            ++self->counts.modified;
        else if (messageIndex == kOnDidModifyMeshBoundsMessage.messageIndex)
            ++self->counts.bounds;
        else if (messageIndex == kOnDidModifyMeshDeleteMessage.messageIndex)
            ++self->counts.deleted;
    }

    MeshMessageCounts counts;
    std::vector<int32_t> dataKinds;
    std::vector<Object*> dataObjects;
    MeshReceiverNode node;
    InstanceID destroyOnMessage = 0;   // an object this receiver destroys when a message arrives
};

class CountingMeshUser : public ObjectUser
{
public:
    CountingMeshUser() : node(this) {}
    void OnAssetDeleted() override { ++destroyed; }
    void OnAssetChanged() override { ++changed; }
    int changed = 0;
    int destroyed = 0;
    ObjectUserNode node;
};

class MeshTest : public testing::Test
{
protected:
    void SetUp() override
    {
        InitializeObjectSystem();
        RecordMainThread();
        InitGraphicsCapsDefaults(GetGraphicsCaps());
        HandOverRenderClassCallbacks();
        SetCoreClassCallbacks(ClassIDs::MeshFilter, {&MeshMessageReceiver::RegisterClass, nullptr, nullptr, nullptr});
        CreateMessageHandlerTable();
        RegisterAllClassCallbacks();
        InitializeClasses();
        InitializeClassesAfterStartup();
        for (const MessageIdentifier* message :
             {&kOnDidModifyMeshMessage, &kOnDidModifyMeshBoundsMessage, &kOnDidModifyMeshDeleteMessage})
            RegisterMessageHandler(ClassIDs::MeshFilter, *message, &MeshMessageReceiver::Record, 0);
        BuildMessageHandlerTable();
        RecordingGfxCapabilities capabilities;
        capabilities.makesBuffers = true;
        device = std::make_unique<RecordingGfxDevice>(capabilities);
        SetMainGfxDevice(device.get());
    }
    void TearDown() override
    {
        std::vector<Object*> live;
        FindObjectsOfClass(ClassIDs::Object, &live, true);
        for (Object* object : live)
            DeleteObjectNow(object);
        SetMainGfxDevice(nullptr);
        device.reset();
        CleanupClasses();
        DestroyMessageHandlerTable();
        CleanupObjectSystem();
        InitGraphicsCapsDefaults(GetGraphicsCaps());
    }

    static Mesh* NewMesh()
    {
        return static_cast<Mesh*>(Object::CreateFromClassID(ClassIDs::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    }
    static MeshMessageReceiver* NewReceiver(Mesh& mesh)
    {
        auto* receiver = static_cast<MeshMessageReceiver*>(
            Object::CreateFromClassID(ClassIDs::MeshFilter, 0, kMemBaseObject, kCreateObjectDefault));
        receiver->node.receiver = receiver->GetInstanceID();
        mesh.AddReceiver(receiver->node);
        return receiver;
    }

    // A unit quad in the z = 0 plane: positions, uv, two triangles.
    static Mesh* NewQuad()
    {
        Mesh* mesh = NewMesh();
        const Vector3f positions[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        const Vector2f uvs[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        const int32_t triangles[] = {0, 1, 2, 0, 2, 3};
        mesh->SetVertices(positions, 4);
        mesh->SetUv(0, uvs, 4);
        mesh->SetTriangles(triangles, 6, 0);
        return mesh;
    }

    static std::vector<Vector3f> Positions(const Mesh& mesh)
    {
        std::vector<Vector3f> positions(mesh.GetVertexCount());
        mesh.CopyVertices(positions.data());
        return positions;
    }
    static std::vector<uint32_t> Triangles(const Mesh& mesh, uint32_t subMesh = 0)
    {
        std::vector<uint32_t> triangles;
        mesh.GetTriangles(triangles, subMesh);
        return triangles;
    }
    template <class T>
    static T Element(const Mesh& mesh, int32_t channel, uint32_t vertex)
    {
        const StrideIterator it = mesh.GetVertexData().GetChannel(channel);
        T value{};
        memcpy(&value, it.pointer + static_cast<size_t>(vertex) * it.stride, sizeof(T));
        return value;
    }
    RecordingVBO* SharedBuffer(Mesh& mesh, uint32_t wanted)
    {
        return static_cast<RecordingVBO*>(mesh.GetSharedVBO(wanted));
    }
    // The transcript entries whose text starts with the prefix.
    int CallCount(const std::string& prefix) const
    {
        int count = 0;
        for (const std::string& call : device->Calls())
            count += call.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }

    std::unique_ptr<RecordingGfxDevice> device;
};
