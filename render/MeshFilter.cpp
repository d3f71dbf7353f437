// MeshFilter: the mesh reference and its one-way flow into the renderer and the mesh particle emitter.
#include "render/MeshFilter.h"

#include "object/BuiltinMessages.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/MessageDispatch.h"
#include "render/Mesh.h"
#include "render/MeshRenderer.h"
#include "serialize/FieldRenames.h"
#include "serialize/Transfer.h"

namespace
{
constexpr uint32_t kMeshFilterMeshFlags = 0x800;

// While this is null, PushMeshToRenderers serves the MeshRenderer alone and leaves emitters as
// they are.
MeshEmitterMeshSetter gEmitterMeshSetter = nullptr;

void MeshFilterDidAddComponent(Object* receiver, int32_t, MessageData&)
{
    static_cast<MeshFilter*>(receiver)->PushMeshToRenderers();
}
} // namespace

void SetMeshEmitterMeshSetter(MeshEmitterMeshSetter setter)
{
    gEmitterMeshSetter = setter;
}

void MeshFilter::OnAfterLoad(int32_t mode)
{
    Component::OnAfterLoad(mode);
    // Loading fills m_Mesh through Transfer and not through SetSharedMesh, so the push has to
    // happen here, after the base class has finished its load.
    PushMeshToRenderers();
}

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
    // The push reads m_Mesh, so the store comes first. Setting the same mesh again leaves the
    // renderer alone, but a mesh emitter is handed it once more.
    m_Mesh = mesh;
    PushMeshToRenderers();
}

void MeshFilter::SetSharedMeshObject(Mesh* mesh)
{
    SetSharedMesh(PPtr<Mesh>(mesh != nullptr ? mesh->GetInstanceID() : 0));
}

void MeshFilter::PushMeshToRenderers()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    // The ID is read up front because this object may be gone after the renderer call below; the
    // lookup compares pointers without touching members.
    const InstanceID selfID = GetInstanceID();
    if (auto* renderer = static_cast<MeshRenderer*>(gameObject->FindComponentOfExactClass(ClassIDs::MeshRenderer)))
        if (renderer->GetSharedMesh() != m_Mesh)
            renderer->SetSharedMesh(m_Mesh);
    // The renderer's update may have run code that destroyed this filter.
    if (FindLoadedObject(selfID) != this || gEmitterMeshSetter == nullptr)
        return;
    if (Component* emitter = gameObject->FindComponentDerivedFrom(ClassIDs::MeshParticleEmitter))
        gEmitterMeshSetter(*emitter, m_Mesh);
}

template <class TransferFunction>
void MeshFilter::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh", kMeshFilterMeshFlags);
}

IMPLEMENT_OBJECT_SERIALIZE(MeshFilter)

void MeshFilter::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::MeshFilter, sizeof(MeshFilter), &ProduceObject<MeshFilter>);
}

void MeshFilter::InitializeClass()
{
    // Older data named the field after the level-of-detail mesh.
    RegisterFieldRename("MeshFilter", "m_LodMesh", "m_Mesh");
    // A renderer or emitter added after this filter loaded has missed the push in OnAfterLoad; the
    // message repeats it.
    RegisterMessageHandler(ClassIDs::MeshFilter, kOnDidAddComponentMessage, &MeshFilterDidAddComponent,
                           ClassIDs::Component);
}
