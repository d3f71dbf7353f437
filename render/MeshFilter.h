// MeshFilter: names the mesh of a game object and pushes it into the object's MeshRenderer (and mesh particle
// emitter), on load, on every set, and when such a component is added later.
#pragma once

#include <cstdint>

#include "object/Component.h"
#include "object/PPtr.h"

class Mesh;

class MeshFilter : public Component
{
    using Super = Component;

public:
    static constexpr int32_t kClassID = ClassIDs::MeshFilter;

    MeshFilter(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}

    int32_t GetClassID() const override { return ClassIDs::MeshFilter; }
    void OnAfterLoad(int32_t mode) override;

    DECLARE_OBJECT_SERIALIZE()

    PPtr<Mesh> GetMeshReference() const { return m_Mesh; }
    // Stores the reference and pushes it on.
    void SetSharedMesh(PPtr<Mesh> mesh);
    // The live mesh's instance ID, 0 for null.
    void SetSharedMeshObject(Mesh* mesh);
    // Tells each receiver whose current mesh differs.
    void PushMeshToRenderers();

    static void RegisterClass();
    static void InitializeClass();

private:
    PPtr<Mesh> m_Mesh;
};

// The particle module's mesh emitters take the filter's mesh through this; unset while that module is absent.
using MeshEmitterMeshSetter = void (*)(Component& emitter, PPtr<Mesh> mesh);
void SetMeshEmitterMeshSetter(MeshEmitterMeshSetter setter);
