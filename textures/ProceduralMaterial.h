// ProceduralMaterial: a material whose textures the procedural-texture kit generates at run time from the graph
// package of a substance archive: its published inputs with their values, its output textures, and the linked kit
// handle it shares with the other materials of its link batch.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "kits/substance/SubstanceKit.h"
#include "object/PPtr.h"
#include "shaders/Material.h"
#include "textures/ProceduralTexture.h"
#include "textures/SubstanceArchive.h"
#include "textures/Texture2D.h"

class PixelImage;

// 16 bytes naming the material's cache folder.
struct Hash128
{
    uint8_t bytes[16] = {};

    static const char* GetTypeString() { return "Hash128"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"bytes[0]",  "bytes[1]",  "bytes[2]",  "bytes[3]",
                                               "bytes[4]",  "bytes[5]",  "bytes[6]",  "bytes[7]",
                                               "bytes[8]",  "bytes[9]",  "bytes[10]", "bytes[11]",
                                               "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(bytes[i], kNames[i]);
    }
};

struct SubstanceValue
{
    float scalar[4] = {};
    PPtr<Texture2D> texture;

    static const char* GetTypeString() { return "SubstanceValue"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(scalar[0], "scalar[0]");
        transfer.Transfer(scalar[1], "scalar[1]");
        transfer.Transfer(scalar[2], "scalar[2]");
        transfer.Transfer(scalar[3], "scalar[3]");
        TRANSFER(texture);
    }
};

struct SubstanceEnumItem
{
    int32_t value = 0;
    std::string text;

    static const char* GetTypeString() { return "SubstanceEnumItem"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(value);
        TRANSFER(text);
    }
};

struct SubstanceInput
{
    // flags
    static constexpr uint32_t kNoHint = 0x1;
    static constexpr uint32_t kChanged = 0x2;
    static constexpr uint32_t kUnread = 0x4;
    static constexpr uint32_t kMustPush = 0x8;
    static constexpr uint32_t kClamp = 0x10;

    std::string name;
    std::string label;
    std::string group;
    int32_t type = 1;  // 7: an enumeration, 8: a texture
    SubstanceValue value;
    int32_t internalType = 0;
    uint32_t internalIndex = 0;
    uint32_t internalIdentifier = 0;
    uint32_t linkedIdentifier = 0;  // run time only
    std::vector<std::string> componentLabels;
    float minimum = -3.4028235e38f;
    float maximum = 3.4028235e38f;
    float step = 0.0f;
    std::vector<SubstanceEnumItem> enumValues;
    uint32_t flags = kMustPush;
    std::set<uint32_t> alteredTexturesUID;

    static const char* GetTypeString() { return "SubstanceInput"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// What SetInputValue takes: four floats and a texture's instance ID.
struct SubstanceInputValue
{
    float scalar[4] = {};
    InstanceID texture = 0;
};

// One image input's run-time state.
struct TextureInputSlot
{
    InstanceID texture = 0;
    PixelImage* image = nullptr;
    tavix::substance::ImageInput descriptor;  // what the kit last got for this input
    int32_t requestedWidth = 0;
    int32_t requestedHeight = 0;
    int32_t requestedFormat = -1;
    uint8_t* buffer = nullptr;  // 16-bit channels for wide kit formats
};

// Linked bytes and the kit handle made from them, shared by the materials of one link batch.
struct LinkedSubstance
{
    uint8_t* linkedData = nullptr;
    size_t linkedSize = 0;
    tavix::substance::Handle* handle = nullptr;
    int32_t referenceCount = 0;
    bool archiveOwnsData = false;  // the archive keeps the bytes under the prototype name
};

// The texture results of one generation, by output texture instance ID.
using GeneratedOutputs = std::map<InstanceID, tavix::substance::TextureResult>;

// Memory budget in bytes of a level: 0 64 MiB, 1 128 MiB, 2 256 MiB, 3 unlimited (0), above 1.
uint64_t MemoryBudgetForLevel(int32_t level);

class ProceduralMaterial : public Material
{
    using Super = Material;

public:
    static constexpr int32_t kClassID = ClassIDs::ProceduralMaterial;

    // m_Flags
    static constexpr uint32_t kFlagUnusedStored = 0x1;
    static constexpr uint32_t kFlagAnimated = 0x4;
    static constexpr uint32_t kFlagSharedTextures = 0x8;
    static constexpr uint32_t kFlagBakedConstants = 0x20;
    static constexpr uint32_t kFlagForceGenerate = 0x40;
    static constexpr uint32_t kFlagPrototypeLinked = 0x80;
    static constexpr uint32_t kFlagUnusable = 0x800;
    static constexpr uint32_t kFlagGenerateAll = 0x1000;
    static constexpr uint32_t kFlagClosesBatch = 0x2000;
    static constexpr uint32_t kFlagForgotten = 0x4000;
    static constexpr uint32_t kFlagCacheWritten = 0x8000;
    static constexpr uint32_t kFlagChangedSinceSave = 0x10000;

    ProceduralMaterial(MemoryLabel label, ObjectCreationMode mode);
    ~ProceduralMaterial() override;

    int32_t GetClassID() const override { return ClassIDs::ProceduralMaterial; }
    void OnAfterLoad(int32_t mode) override;
    void OnAfterLoadThreaded() override;
    Material* CreateInstanceCopy() override { return Clone(); }
    static void RegisterClass();
    DECLARE_OBJECT_SERIALIZE()

    // A new material sharing this one's textures until its first rebuild; it links alone.
    ProceduralMaterial* Clone();
    void ResolveReferences(bool threaded);
    void LinkAlphaSources();
    void InstantiateTextures();
    void Rebuild();
    void ReleaseLinkedSubstance();
    // After every other texture was released or restored: procedural textures are reset and generated again
    // (baked ones, at loading behaviour 3, upload their stored data again).
    static void ReloadAll(bool unload, bool upload);

    // Inputs and generation (the worker runs StartGeneration and what it calls).
    void SetInputValue(const std::string& name, const SubstanceInputValue& value);
    // Main thread: a change of a published input, applied by the substance system (texture inputs keep none).
    void QueueInputValue(const std::string& name, float x, float y, float z, float w);
    // Main thread, once a frame for animated materials: sends "$time" when it left the update window.
    void UpdateAnimation(float time);
    bool StartGeneration(GeneratedOutputs& outputs);
    void ApplyInputs(bool& needStart, int32_t pass, std::set<uint32_t>& wanted);
    void ApplyOutputs(bool& needStart, int32_t pass, std::set<uint32_t>& wanted, const std::set<uint32_t>& cached);
    void FreeTextureInputImages();

    // The generated-texture cache (loading behaviours 4 and 5), worker thread.
    std::string GetCacheFolderName() const;
    // Empty when the folder cannot be made: the cache is then skipped.
    std::string GetCacheFolder() const;
    // True when every output came from the cache; the package UIDs read join the found set.
    bool ReadCache(std::set<uint32_t>& found);
    void WriteCache(const GeneratedOutputs& outputs, const std::set<uint32_t>& cached);
    bool ReadCachedOutput(std::string& outPath, GeneratedOutputs& outputs, const std::string& folder,
                          const ProceduralTexture& texture);
    bool WriteCachedOutput(std::string& outPath, const std::string& folder, const ProceduralTexture& texture,
                           const tavix::substance::TextureResult& result);

    tavix::substance::Handle* GetKitHandle() const
    {
        LinkedSubstance* linked = m_LinkedSubstance.load(std::memory_order_acquire);
        return linked != nullptr ? linked->handle : nullptr;
    }
    LinkedSubstance* GetLinkedSubstance() const { return m_LinkedSubstance.load(std::memory_order_acquire); }
    void SetLinkedSubstance(LinkedSubstance* linked) { m_LinkedSubstance.store(linked, std::memory_order_release); }
    int32_t GetBudgetLevel() const { return m_BudgetLevel; }
    void SetBudgetLevel(int32_t level) { m_BudgetLevel = level; }
    int32_t GetIdleBudgetLevel() const { return m_IdleBudgetLevel; }
    SubstanceInput* FindInput(const std::string& name);

    // The loader, main and worker threads all read and mark the flags.
    uint32_t GetFlags() const { return m_Flags.load(std::memory_order_acquire); }
    void SetFlags(uint32_t flags) { m_Flags.store(flags, std::memory_order_release); }
    void AddFlags(uint32_t flags) { m_Flags.fetch_or(flags, std::memory_order_acq_rel); }
    void ClearFlags(uint32_t flags) { m_Flags.fetch_and(~flags, std::memory_order_acq_rel); }
    int32_t GetLoadingBehavior() const { return m_LoadingBehavior; }
    void SetLoadingBehavior(int32_t behavior) { m_LoadingBehavior = behavior; }
    int32_t GetCreationBatch() const { return m_CreationBatch; }
    const std::string& GetPrototypeName() const { return m_PrototypeName; }
    void SetPrototypeName(const std::string& name) { m_PrototypeName = name; }
    SubstanceArchive* GetPackage() const { return m_PackagePtr; }
    // The archive is going: the material cannot link any more (loading behaviour 3 needs no package).
    void DropPackage();
    void SetSubstancePackage(PPtr<SubstanceArchive> package) { m_SubstancePackage = package; }
    std::vector<PPtr<ProceduralTexture>>& GetTextureReferences() { return m_Textures; }
    const std::vector<ProceduralTexture*>& GetTextureObjects() const { return m_TextureObjects; }
    std::vector<SubstanceInput>& GetInputs() { return m_Inputs; }
    std::vector<TextureInputSlot>& GetTextureInputs() { return m_TextureInputs; }
    int32_t GetWidth() const { return m_Width; }
    void SetWidth(int32_t width) { m_Width = width; }
    int32_t GetHeight() const { return m_Height; }
    bool GetGenerateMipmaps() const { return m_GenerateMipmaps; }
    int32_t GetAnimationUpdateRate() const { return m_AnimationUpdateRate; }
    void SetAnimationUpdateRate(int32_t rate) { m_AnimationUpdateRate = rate; }
    float GetLastAnimationTime() const { return m_LastAnimationTime; }
    Hash128& GetHash() { return m_Hash; }

private:
    void FreeTextureInputSlots();

    int32_t m_BudgetLevel = 0;
    int32_t m_IdleBudgetLevel = 4;
    PPtr<SubstanceArchive> m_SubstancePackage;
    SubstanceArchive* m_PackagePtr = nullptr;
    std::atomic<LinkedSubstance*> m_LinkedSubstance{nullptr};
    std::string m_PrototypeName;
    int32_t m_Width = 9;
    int32_t m_Height = 9;
    bool m_GenerateMipmaps = true;
    std::vector<PPtr<ProceduralTexture>> m_Textures;
    std::vector<ProceduralTexture*> m_TextureObjects;
    std::vector<SubstanceInput> m_Inputs;
    Hash128 m_Hash;
    std::vector<TextureInputSlot> m_TextureInputs;
    int32_t m_AnimationUpdateRate = 42;
    float m_LastAnimationTime = 0.0f;
    std::atomic<uint32_t> m_Flags{0};
    int32_t m_LoadingBehavior = 1;
    int32_t m_CreationBatch = 0;
};

// Links the packages of the materials into one kit handle shared by those that link.
void PackSubstances(const std::vector<ProceduralMaterial*>& materials);
int ShuffleOutputs(tavix::substance::Linker* linker, const std::vector<ProceduralTexture*>& textures,
                   std::vector<SubstanceInput>& inputs);
void OnLinkerUIDChanged(void* userData, uint32_t kind, uint32_t oldUID, uint32_t newUID);
// The kit's image-input request for a material's input, during a computation.
void ApplyTextureInput(ProceduralMaterial& material, uint32_t inputIndex, tavix::substance::ImageInput& descriptor);
