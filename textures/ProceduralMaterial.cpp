// ProceduralMaterial: the stored form, reference resolution, cloning, texture instantiation and rebuilds.
#include "textures/ProceduralMaterial.h"

#include <algorithm>

#include "core/MemoryManager.h"
#include "core/PixelImage.h"
#include "object/ClassRegistry.h"
#include "serialize/Transfer.h"
#include "textures/SubstanceSystem.h"

uint64_t MemoryBudgetForLevel(int32_t level)
{
    switch (level)
    {
    case 0: return 67108864ull;
    case 1: return 134217728ull;
    case 2: return 268435456ull;
    case 3: return 0;
    default: return 1;
    }
}

template <class TransferFunction>
void SubstanceInput::Transfer(TransferFunction& transfer)
{
    TRANSFER(name);
    TRANSFER(label);
    TRANSFER(group);
    TRANSFER(type);
    TRANSFER(value);
    TRANSFER(internalType);
    TRANSFER(internalIndex);
    TRANSFER(internalIdentifier);
    TRANSFER(componentLabels);
    TRANSFER(minimum);
    TRANSFER(maximum);
    TRANSFER(step);
    TRANSFER(flags);
    TRANSFER(alteredTexturesUID);
    TRANSFER(enumValues);
    // Every loaded input is pushed at the first generation.
    if constexpr (TransferFunction::kIsReading)
        flags = (flags & ~(kUnread | kMustPush)) | kMustPush;
}

ProceduralMaterial::ProceduralMaterial(MemoryLabel label, ObjectCreationMode mode) : Material(label, mode)
{
    if (SubstanceSystem* system = SubstanceSystem::Get())
        m_CreationBatch = system->GetBatchCounter();
}

ProceduralMaterial::~ProceduralMaterial()
{
    // The worker may be computing with this material's handle: wait for it without holding anything it needs.
    if (SubstanceSystem* system = SubstanceSystem::Get())
        system->ForgetMaterial(*this);
    ReleaseLinkedSubstance();
    FreeTextureInputSlots();
}

void ProceduralMaterial::RegisterClass()
{
    if (ClassRegistry::FindClass(ClassIDs::Material) == nullptr)
        Material::RegisterClass();
    ClassRegistry::AddClassFromTable(ClassIDs::ProceduralMaterial, sizeof(ProceduralMaterial),
                                     &ProduceObject<ProceduralMaterial>);
}

template <class TransferFunction>
void ProceduralMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Width);
    TRANSFER(m_Height);
    TRANSFER(m_GenerateMipmaps);
    transfer.Align();
    TRANSFER(m_Textures);
    uint32_t flags = GetFlags();
    transfer.Transfer(flags, "m_Flags");
    flags &= ~kFlagChangedSinceSave;
    if constexpr (TransferFunction::kIsReading)
        flags &= ~kFlagUnusedStored;
    SetFlags(flags);
    TRANSFER(m_LoadingBehavior);
    TRANSFER(m_SubstancePackage);
    TRANSFER(m_Inputs);
    TRANSFER(m_PrototypeName);
    if (m_PrototypeName.empty())
        m_PrototypeName = GetName();
    TRANSFER(m_AnimationUpdateRate);
    TRANSFER(m_Hash);
}

IMPLEMENT_OBJECT_SERIALIZE(ProceduralMaterial)

SubstanceInput* ProceduralMaterial::FindInput(const std::string& name)
{
    for (SubstanceInput& input : m_Inputs)
        if (input.name == name)
            return &input;
    return nullptr;
}

namespace
{
template <class T>
T* ResolveAs(InstanceID id, bool threaded)
{
    if (id == 0)
        return nullptr;
    Object* object = threaded ? DerefFromAnyThread(id) : ResolveObjectRef(id);
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), ReferencedClassID<T>::value))
        return nullptr;
    return static_cast<T*>(object);
}
} // namespace

void ProceduralMaterial::ResolveReferences(bool threaded)
{
    if (m_Textures.empty())
    {
        AddFlags(kFlagUnusable);
        return;
    }
    m_PackagePtr = ResolveAs<SubstanceArchive>(m_SubstancePackage.GetInstanceID(), threaded);
    if (m_PackagePtr == nullptr)
    {
        m_SubstancePackage.SetInstanceID(0);
        if (m_LoadingBehavior != 3)
        {
            AddFlags(kFlagUnusable);
            return;
        }
    }
    size_t imageIndex = 0;
    for (SubstanceInput& input : m_Inputs)
    {
        if (input.internalType != tavix::substance::kInputImage)
            continue;
        if (m_TextureInputs.size() <= imageIndex)
            m_TextureInputs.emplace_back();
        Texture2D* texture = ResolveAs<Texture2D>(input.value.texture.GetInstanceID(), threaded);
        if (texture == nullptr)
            input.value.texture.SetInstanceID(0);
        m_TextureInputs[imageIndex].texture = texture != nullptr ? texture->GetInstanceID() : 0;
        ++imageIndex;
    }
    m_TextureObjects.resize(m_Textures.size(), nullptr);
    for (size_t i = 0; i < m_Textures.size(); ++i)
    {
        ProceduralTexture* texture = ResolveAs<ProceduralTexture>(m_Textures[i].GetInstanceID(), threaded);
        m_TextureObjects[i] = texture;
        if (texture == nullptr)
        {
            m_Textures[i].SetInstanceID(0);
            AddFlags(kFlagUnusable);
            return;
        }
        texture->SetOwner(this);
        texture->SetKeepsReadableCopy((GetFlags() & kFlagGenerateAll) != 0);
    }
}

void ProceduralMaterial::LinkAlphaSources()
{
    for (ProceduralTexture* texture : m_TextureObjects)
    {
        if (texture == nullptr || texture->AlphaSource == 0 || (texture->m_AlphaSourceUID >> 32) != 0)
            continue;
        for (ProceduralTexture* source : m_TextureObjects)
            if (source != nullptr && source->Type == texture->AlphaSource)
            {
                texture->m_AlphaSourceUID = (source->GetSubstanceTextureUID() & 0xFFFFFFFF00000000ull) |
                                            (texture->m_AlphaSourceUID & 0xFFFFFFFFull);
                break;
            }
    }
}

void ProceduralMaterial::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    // A material loaded in the background resolved its references on the loader thread; it is still generated
    // when loaded.
    if ((mode & 2) == 0)
    {
        ResolveReferences(false);
        LinkAlphaSources();
    }
    SubstanceSystem* system = SubstanceSystem::Get();
    if (system == nullptr)
        return;
    if (m_LoadingBehavior != 0 && m_LoadingBehavior != 5)
        system->QueueGeneration(*this);
    system->TrackAnimated(*this);
}

void ProceduralMaterial::OnAfterLoadThreaded()
{
    Super::OnAfterLoadThreaded();
    ResolveReferences(true);
    LinkAlphaSources();
    if (m_LoadingBehavior == 1 || m_LoadingBehavior == 4)
        if (SubstanceSystem* system = SubstanceSystem::Get())
            system->QueueLink(*this);
}

ProceduralMaterial* ProceduralMaterial::Clone()
{
    // Copied before the new material exists: its creation may reach loading.
    const PPtr<SubstanceArchive> package = m_SubstancePackage;
    const std::string prototypeName = m_PrototypeName;
    const int32_t width = m_Width;
    const int32_t height = m_Height;
    const std::vector<PPtr<ProceduralTexture>> textures = m_Textures;
    const int32_t animationUpdateRate = m_AnimationUpdateRate;
    const std::vector<SubstanceInput> inputs = m_Inputs;
    const int32_t loadingBehavior = m_LoadingBehavior;
    const uint32_t flags = GetFlags();

    auto* clone = static_cast<ProceduralMaterial*>(ProduceObject<ProceduralMaterial>(kMemBaseObject,
                                                                                      kCreateObjectDefault));
    if (clone == nullptr)
        return nullptr;
    clone->AssignNewInstanceID();
    clone->Reset();
    clone->OnAfterLoad(4);
    clone->m_SubstancePackage = package;
    clone->m_PrototypeName = prototypeName;
    clone->m_Width = width;
    clone->m_Height = height;
    clone->m_Textures = textures;
    clone->m_AnimationUpdateRate = animationUpdateRate;
    clone->m_Inputs = inputs;
    clone->m_LoadingBehavior = loadingBehavior;
    clone->SetFlags((flags & ~(kFlagSharedTextures | kFlagBakedConstants | kFlagPrototypeLinked)) |
                    kFlagSharedTextures | kFlagPrototypeLinked);
    clone->ResolveReferences(false);
    // Its load ran before it had the source's flags: a copy of an animated material animates too.
    if (SubstanceSystem* system = SubstanceSystem::Get())
        system->TrackAnimated(*clone);
    return clone;
}

void ProceduralMaterial::DropPackage()
{
    m_PackagePtr = nullptr;
    m_SubstancePackage.SetInstanceID(0);
    if (m_LoadingBehavior != 3)
        AddFlags(kFlagUnusable);
}

void ProceduralMaterial::InstantiateTextures()
{
    ClearFlags(kFlagSharedTextures);
    if (m_LoadingBehavior == 3)
        return;
    for (PPtr<ProceduralTexture>& entry : m_Textures)
    {
        ProceduralTexture* source = ResolveAs<ProceduralTexture>(entry.GetInstanceID(), false);
        ProceduralTexture* copy = source != nullptr ? ProceduralTexture::CloneForMaterial(*source, this) : nullptr;
        entry.SetInstanceID(copy != nullptr ? copy->GetInstanceID() : 0);
    }
    for (SubstanceInput& input : m_Inputs)
        input.flags |= SubstanceInput::kMustPush;
    ResolveReferences(false);
    if (m_LoadingBehavior == 0 || m_LoadingBehavior == 5)
        AddFlags(kFlagForceGenerate);
    if (SubstanceSystem* system = SubstanceSystem::Get())
        system->QueueLink(*this);
}

void ProceduralMaterial::Rebuild()
{
    if ((GetFlags() & kFlagSharedTextures) != 0)
    {
        InstantiateTextures();
        return;
    }
    if (m_LoadingBehavior == 3)
        return;
    if (SubstanceSystem* system = SubstanceSystem::Get())
        system->QueueGeneration(*this);
}

void ProceduralMaterial::ReloadAll(bool unload, bool upload)
{
    std::vector<InstanceID> ids;
    FindInstanceIDsOfClass(ClassIDs::ProceduralMaterial, &ids, true);
    if (ids.empty())
        return;
    SubstanceSystem* system = SubstanceSystem::Get();
    if (system != nullptr)
        system->WaitForIdle(nullptr);
    for (InstanceID id : ids)
    {
        auto* material = dynamic_cast<ProceduralMaterial*>(FindLoadedObject(id));
        if (material == nullptr)
            continue;
        // Textures by instance ID: restoring one may read the asset file again.
        std::vector<InstanceID> textures;
        for (const PPtr<ProceduralTexture>& entry : material->m_Textures)
            textures.push_back(entry.GetInstanceID());
        bool rebuild = false;
        for (InstanceID textureID : textures)
            if (auto* texture = dynamic_cast<ProceduralTexture*>(FindLoadedObject(textureID)))
            {
                const int32_t state = texture->GetUploadState();
                if (state == ProceduralTexture::kUploadBaked || state == ProceduralTexture::kUploadGenerated)
                {
                    texture->ResetGeneratedState();
                    rebuild = rebuild || upload;
                }
            }
        if (material->m_LoadingBehavior == 3 || (unload && !upload))
            for (InstanceID textureID : textures)
            {
                if (auto* texture = dynamic_cast<ProceduralTexture*>(FindLoadedObject(textureID)); texture && unload)
                    texture->ReleaseFromDevice(false);
                if (auto* texture = dynamic_cast<ProceduralTexture*>(FindLoadedObject(textureID)); texture && upload)
                    texture->RestoreOnDevice();
            }
        if (rebuild)
            if (auto* again = dynamic_cast<ProceduralMaterial*>(FindLoadedObject(id)))
            {
                // The kit computes only outputs whose inputs it was given since: every value goes to it again.
                for (SubstanceInput& input : again->m_Inputs)
                    input.flags |= SubstanceInput::kMustPush;
                again->Rebuild();
            }
    }
    if (system != nullptr)
        system->WaitForIdle(nullptr);
}

void ProceduralMaterial::ReleaseLinkedSubstance()
{
    if (LinkedSubstance* linked = m_LinkedSubstance.exchange(nullptr, std::memory_order_acq_rel))
    {
        if (--linked->referenceCount <= 0)
        {
            if (linked->handle != nullptr)
                tavix::substance::HandleRelease(linked->handle);
            if (!linked->archiveOwnsData)
                TAVIX_FREE(kMemSubstance, linked->linkedData);
            linked->~LinkedSubstance();
            TAVIX_FREE(kMemSubstance, linked);
        }
    }
    for (SubstanceInput& input : m_Inputs)
        input.flags |= SubstanceInput::kMustPush;
}

void ProceduralMaterial::FreeTextureInputImages()
{
    for (TextureInputSlot& slot : m_TextureInputs)
    {
        delete slot.image;
        slot.image = nullptr;
    }
}

void ProceduralMaterial::FreeTextureInputSlots()
{
    FreeTextureInputImages();
    for (TextureInputSlot& slot : m_TextureInputs)
        if (slot.buffer != nullptr)
            TAVIX_FREE(kMemSubstance, slot.buffer);
    m_TextureInputs.clear();
}
