// Cubemap: a 2D texture whose pixels hold six square faces (+X, -X, +Y, -Y, +Z, -Z), each with its own mip chain,
// uploaded as one cube texture with clamped wrapping.
#pragma once

#include <cstdint>
#include <vector>

#include "object/PPtr.h"
#include "textures/Texture2D.h"

class Cubemap : public Texture2D
{
    using Super = Texture2D;

public:
    static constexpr int32_t kClassID = ClassIDs::Cubemap;
    static constexpr int32_t kFaceCount = 6;

    Cubemap(MemoryLabel label, ObjectCreationMode mode);
    ~Cubemap() override;

    int32_t GetClassID() const override { return ClassIDs::Cubemap; }
    static void RegisterClass();
    DECLARE_OBJECT_SERIALIZE()

    int32_t GetDimension() const override;
    void UploadToDevice(bool force) override;
    // Faces must be square with power-of-two sides; the image count is always six.
    bool Reinitialize(int32_t width, int32_t height, int32_t format, int32_t flags, int32_t imageCount,
                      uint64_t nativeTexture) override;
    void RegenerateMips() override;

    // The textures the faces were made from; kept for the asset's owner, never read at run time.
    std::vector<PPtr<Texture2D>>& GetSourceTextures() { return m_SourceTextures; }

private:
    std::vector<PPtr<Texture2D>> m_SourceTextures;
};
