// ProceduralTexture: one texture output of a procedural material: a 2D texture whose pixels come from the
// procedural-texture kit, from pixel data baked into the asset, or, until either arrives, from a one-pixel
// placeholder. Its pixels live on the GPU only, except an optional readable copy of the top level.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/LabeledArray.h"
#include "object/PPtr.h"
#include "textures/Texture.h"

class ProceduralMaterial;
class Material;
namespace tavix::substance {
struct TextureResult;
}

// The material class lives above this layer; references to it store under its class-table number.
template <>
struct ReferencedClassID<ProceduralMaterial>
{
    static constexpr int32_t value = ClassIDs::ProceduralMaterial;
};

// The shape of baked pixel data.
struct TextureParameters
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t mipLevels = 0;
    int32_t textureFormat = 60;  // 60, one past the last texture format: none

    static const char* GetTypeString() { return "TextureParameters"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(width);
        TRANSFER(height);
        TRANSFER(mipLevels);
        TRANSFER(textureFormat);
    }
};

// The texture format a procedural texture of that Format value is generated in: 0 PVRTC_RGBA4 (33), 2 PVRTC_RGB4
// (32), any other RGBA32 (4).
int32_t GeneratedTextureFormat(int32_t format);

class ProceduralTexture : public Texture
{
    using Super = Texture;

public:
    static constexpr int32_t kClassID = ClassIDs::ProceduralTexture;
    static constexpr int32_t kNoTextureFormat = 60;

    // Runtime flags.
    static constexpr uint32_t kFlagOnDevice = 2;         // a GPU texture exists
    static constexpr uint32_t kFlagRebindPending = 4;    // the owner's properties still name the source texture

    enum UploadState : int32_t
    {
        kUploadNone = 0,
        kUploadPlaceholder = 1,
        kUploadBaked = 3,
        kUploadGenerated = 4,
    };

    ProceduralTexture(MemoryLabel label, ObjectCreationMode mode);
    ~ProceduralTexture() override;

    int32_t GetClassID() const override { return ClassIDs::ProceduralTexture; }
    void OnAfterLoad(int32_t mode) override;
    void OnAfterLoadThreaded() override { UpdateGeneratedFormat(); }
    void Reset() override;
    static void RegisterClass();
    DECLARE_OBJECT_SERIALIZE()

    // A new texture with a run-time instance ID, reset and finished loading with the mode.
    static ProceduralTexture* Create(int32_t finishLoadingMode, MemoryLabel label);
    // A texture for the material generated from the source's output: UIDs, formats and name copied, the sampler
    // settings not. It shows the placeholder until its first generated upload.
    static ProceduralTexture* CloneForMaterial(const ProceduralTexture& source, Material* material);

    int32_t GetDimension() const override { return 2; }
    bool CopyToImage(const PixelImageView&, int32_t) const override { return false; }
    int32_t GetPixelWidth() const override { return uploadedWidth; }
    int32_t GetPixelHeight() const override { return uploadedHeight; }
    bool HasMips() const override { return uploadedMipCount != 1; }
    int32_t CountMipmaps() const override { return uploadedMipCount; }
    void ReleaseFromDevice(bool force) override;
    void RestoreOnDevice() override;

    // Sets the owner (by instance ID) when none is set.
    void SetOwner(Material* material);
    InstanceID GetOwnerID() const { return ownerID; }
    // The owner's "keep a readable copy" setting: generated RGBA32 and ARGB32 uploads then keep their top level.
    void SetKeepsReadableCopy(bool keep) { keepsReadableCopy = keep; }
    void SetSubstanceTextureUID(uint64_t uid) { m_SubstanceTextureUID = uid; }
    uint64_t GetSubstanceTextureUID() const { return m_SubstanceTextureUID; }
    // The linker's copy of the linked UID taken before shuffling.
    uint32_t GetSourceUID() const { return sourceUID; }
    void SetSourceUID(uint32_t uid) { sourceUID = uid; }
    void ResetGeneratedState();
    // Uploads a result the kit computed; a mip count of 0 (the full chain) is written back as the count.
    void UploadGeneratedData(tavix::substance::TextureResult& result);
    void UploadBakedData();
    void UploadPlaceholder();
    void RebindMaterialSlots();
    void UpdateGeneratedFormat();
    // The material of that instance ID, loaded when needed; null for 0 or an object of another class.
    static Material* ResolveMaterialReference(InstanceID reference);

    int32_t GetFormat() const { return m_Format; }
    void SetFormat(int32_t format) { m_Format = format; }
    int32_t GetGeneratedFormat() const { return generatedFormat; }
    int32_t GetMipmaps() const { return m_Mipmaps; }
    int32_t GetUploadState() const { return uploadState; }
    uint32_t GetRuntimeFlags() const { return runtimeFlags; }
    int32_t GetUploadedFormat() const { return uploadedFormat; }
    InstanceID GetSubstanceMaterialID() const { return m_SubstanceMaterial.GetInstanceID(); }
    GpuTextureId GetSourceTextureID() const { return sourceTextureID; }
    const LabeledArray<uint8_t>& GetBakedData() const { return m_BakedData; }
    const TextureParameters& GetBakedParameters() const { return m_BakedParameters; }
    // The data tool's bake: the pixels (all levels, largest first) and their shape.
    bool SetBakedData(const uint8_t* bytes, uint32_t sizeBytes, const TextureParameters& parameters);
    // Whether the file that was read kept the baked data in its resource file.
    bool WasBakedDataInResourceFile() const { return bakedFromResourceFile; }
    // Whether the baked data holds the whole chain its parameters describe, in a format the devices take.
    bool BakedDataMatchesParameters() const;

    // Stored outputs of the generating material.
    int32_t Type = 0;
    int32_t AlphaSource = 0;
    uint64_t m_AlphaSourceUID = 0;
    bool AlphaSourceIsGrayscale = true;

private:
    void UploadPlaceholderAfterRefusal();

    PPtr<ProceduralMaterial> m_SubstanceMaterial;
    InstanceID ownerID = 0;                // resolved owner, set once; looked up on use
    uint64_t m_SubstanceTextureUID = 0;    // low half: UID in the linked data; high half: UID in the package
    uint32_t sourceUID = 0;                // the linker's copy of the low half before shuffling
    int32_t m_Mipmaps = 0;
    uint32_t runtimeFlags = 0;
    // Read by the substance worker while the main thread integrates or uploads the texture.
    std::atomic<int32_t> uploadState{kUploadNone};
    int32_t m_Format = 0;                  // 0 to 3
    std::atomic<int32_t> generatedFormat{4};
    int32_t uploadedWidth = 0;
    int32_t uploadedHeight = 0;
    int32_t uploadedMipCount = 0;
    int32_t uploadedFormat = kNoTextureFormat;
    LabeledArray<uint8_t> m_BakedData{kMemTexture};
    TextureParameters m_BakedParameters;
    GpuTextureId sourceTextureID;
    bool keepsReadableCopy = false;
    bool bakedFromResourceFile = false;
};
