// SparseTexture: stored form and release.
#include "textures/SparseTexture.h"

#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "object/ClassRegistry.h"
#include "serialize/Transfer.h"

// Loads and stores the texture's size, mip count, format and sampling settings, and gives back
// device storage through one guarded helper shared by the destructor, FreeMainThreadResources and
// ReleaseFromDevice.
SparseTexture::SparseTexture(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode)
{
}

SparseTexture::~SparseTexture()
{
    DestroyGpuTexture();
}

bool SparseTexture::FreeMainThreadResources()
{
    DestroyGpuTexture();
    return Super::FreeMainThreadResources();
}

void SparseTexture::DestroyGpuTexture()
{
    // The flag makes repeated calls harmless: when the destructor follows FreeMainThreadResources,
    // the second call returns here.
    if (!gpuStorageCreated)
        return;
    if (GfxDevice* device = GetMainGfxDeviceNoCheck())
        device->DeleteTexture(textureID);
    gpuStorageCreated = false;
}

void SparseTexture::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::SparseTexture, sizeof(SparseTexture), &ProduceObject<SparseTexture>);
}

template <class TransferFunction>
void SparseTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Width);
    TRANSFER(m_Height);
    TRANSFER(m_MipCount);
    // Stored unsigned; the value is the texture format number.
    uint32_t format = static_cast<uint32_t>(m_Format);
    // Reading replaces the local, while writing leaves it as it was, so the assignment back
    // changes nothing when storing.
    transfer.Transfer(format, "m_Format");
    m_Format = static_cast<int32_t>(format);
    TRANSFER(m_ColorSpace);
    TRANSFER(m_TextureSettings);
}

IMPLEMENT_OBJECT_SERIALIZE(SparseTexture)
