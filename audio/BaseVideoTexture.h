// BaseVideoTexture: a texture fed by video frames, with a CPU-side path (a pixel buffer uploaded to the device)
// and the process-wide list of live video textures that the audio module's frame hooks drive.
#pragma once

#include <cstdint>
#include <vector>

#include "textures/Texture.h"

class BaseVideoTexture : public Texture
{
    using Super = Texture;

public:
    BaseVideoTexture(MemoryLabel label, ObjectCreationMode mode);
    ~BaseVideoTexture() override;

    int32_t GetMemoryFootprint() const override { return m_PaddedWidth * m_PaddedHeight * 4; }
    int32_t GetClassID() const override { return ClassIDs::Texture; }
    int32_t GetDimension() const override { return 2; }
    bool CopyToImage(const PixelImageView& destination, int32_t imageIndex) const override;
    bool ExtractImage(const PixelImageView& destination) const;
    int32_t GetPixelWidth() const override { return m_VideoWidth; }
    int32_t GetPixelHeight() const override { return m_VideoHeight; }
    int32_t GetDataWidth() const override { return m_VideoWidth; }
    int32_t GetDataHeight() const override { return m_VideoHeight; }
    bool HasMips() const override { return false; }
    int32_t CountMipmaps() const override { return 1; }
    void ReleaseFromDevice(bool) override {}
    void RestoreOnDevice() override {}

    virtual void InitVideoMemory(int32_t width, int32_t height);
    virtual void ReleaseVideoMemory();
    virtual uint32_t* GetImageBuffer() { return m_ImageBuffer; }
    virtual void UpdateFrame() = 0;
    virtual void Play() { m_IsPlaying = true; }
    virtual void Pause() { m_IsPlaying = false; }
    virtual void Stop() { m_IsPlaying = false; }
    virtual bool IsPlaying() const { return m_IsPlaying; }
    virtual int32_t GetVideoRotationAngle() const { return 0; }
    virtual bool IsVideoVerticallyMirrored() const { return false; }
    // A texture format: 5 (32-bit ARGB) here.
    virtual int32_t GetBufferFormat() const { return 5; }
    virtual bool CanSetReadable(bool readable) const { return readable; }

    void UploadTexture(bool updateSubImage);
    void UploadSubImage();

    bool DidUpdateThisFrame() const { return m_DidUpdateThisFrame; }
    void SetDidUpdateThisFrame(bool updated) { m_DidUpdateThisFrame = updated; }
    bool IsReadable() const { return m_IsReadable; }
    void SetReadable(bool readable) { m_IsReadable = readable; }
    int32_t GetVideoWidth() const { return m_VideoWidth; }
    int32_t GetVideoHeight() const { return m_VideoHeight; }
    int32_t GetPaddedWidth() const { return m_PaddedWidth; }
    int32_t GetPaddedHeight() const { return m_PaddedHeight; }
    int32_t GetImageDataWidth() const { return m_DataWidth; }
    int32_t GetImageDataHeight() const { return m_DataHeight; }

    // The live video textures in creation order.
    static const std::vector<BaseVideoTexture*>& VideoTextures();
    // The audio module's frame hooks over that list, first to last.
    static void UpdateVideoTextures();
    static void PauseVideoTextures();
    static void StopVideoTextures();

    DECLARE_OBJECT_SERIALIZE()

protected:
    void SetVideoSize(int32_t width, int32_t height)
    {
        m_VideoWidth = width;
        m_VideoHeight = height;
    }
    void SetDataAndPaddedSize(int32_t width, int32_t height)
    {
        m_DataWidth = m_PaddedWidth = width;
        m_DataHeight = m_PaddedHeight = height;
    }
    // The buffer's allocation starts one row before the image on the CPU-side path (none on others).
    void AdoptImageBuffer(uint32_t* allocation, uint32_t* image)
    {
        m_Allocation = allocation;
        m_ImageBuffer = image;
    }
    void UploadWholeTexture(const uint32_t* data);

    int32_t m_VideoWidth = 16;
    int32_t m_VideoHeight = 16;
    int32_t m_PaddedWidth = 16;
    int32_t m_PaddedHeight = 16;
    int32_t m_DataWidth = 0;
    int32_t m_DataHeight = 0;

private:
    uint32_t* m_Allocation = nullptr;
    uint32_t* m_ImageBuffer = nullptr;
    bool m_IsPlaying = false;
    bool m_DidUpdateThisFrame = false;
    bool m_IsReadable = true;
};
