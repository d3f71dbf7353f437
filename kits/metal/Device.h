// Device: the recording Metal device: makes queues, resources and states, and keeps the transcript of calls.
#pragma once

#include "kits/metal/MetalTypes.h"
#include "kits/metal/Transcript.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace mtlkit
{

class MTLBuffer;
class MTLCommandQueue;
class MTLDepthStencilState;
class MTLLibrary;
class MTLRenderPipelineState;
class MTLSamplerState;
class MTLTexture;
struct MTLDepthStencilDescriptor;
struct MTLRenderPipelineDescriptor;
struct MTLSamplerDescriptor;
struct MTLTextureDescriptor;

// Limits of the device family this stands in for.
constexpr NSUInteger kMTLMaxTextureDimension2D = 8192;
constexpr NSUInteger kMTLMaxTextureDimension3D = 2048;
constexpr NSUInteger kMTLMaxTextureArrayLength = 2048;
constexpr NSUInteger kMTLMaxBufferLength = 256u * 1024u * 1024u;
// The most bytes one texture may hold (all levels, slices and samples): the largest 2D texture within the size
// limits fits, a texture array of thousands of them does not.
constexpr uint64_t kMTLMaxTextureBytes = uint64_t{2} * 1024u * 1024u * 1024u;

// One draw the kit accepted: the buffers bound at each vertex and fragment index with their offsets and, when the
// device keeps constant areas, a copy of the bytes bound at index 0 of both stages from their offsets at the draw.
// A binding names its buffer without holding it: the buffer holds the device, which holds the records.
struct MTLRecordedBinding
{
    NSUInteger index = 0;
    std::weak_ptr<MTLBuffer> buffer;
    uint64_t bufferId = 0;      // the buffer's object ID
    NSUInteger offset = 0;
    std::vector<uint8_t> bytes; // vertex stream 1 only: up to 1 KB from the offset, as they were at the draw
};
struct MTLRecordedDraw
{
    std::string encoder; // the encoder's transcript name
    std::string call;    // the draw's transcript line after the encoder's name
    std::vector<MTLRecordedBinding> vertexBuffers;   // by index, ascending
    std::vector<MTLRecordedBinding> fragmentBuffers;
    std::vector<uint8_t> vertexConstants;   // empty unless the device keeps constant areas
    std::vector<uint8_t> fragmentConstants;
    std::vector<uint8_t> vertexIndex6Bytes; // with the constant areas: 32 bytes bound at vertex index 6 (fog entries)
};

// Every object the device makes holds it; the device holds none of them. Creation that Metal would refuse gives null
// and a transcript line saying why.
class MTLDevice : public std::enable_shared_from_this<MTLDevice>
{
public:
    static std::shared_ptr<MTLDevice> Create(std::string name);
    MTLDevice(const MTLDevice&) = delete;
    MTLDevice& operator=(const MTLDevice&) = delete;

    const std::string& name() const { return m_Name; }
    bool supportsTextureSampleCount(NSUInteger sampleCount) const;

    std::shared_ptr<MTLCommandQueue> newCommandQueue();
    std::shared_ptr<MTLTexture> newTextureWithDescriptor(const MTLTextureDescriptor& descriptor);
    std::shared_ptr<MTLBuffer> newBufferWithLength(NSUInteger length, NSUInteger options);
    std::shared_ptr<MTLBuffer> newBufferWithBytes(const void* bytes, NSUInteger length, NSUInteger options);
    std::shared_ptr<MTLSamplerState> newSamplerStateWithDescriptor(const MTLSamplerDescriptor& descriptor);
    std::shared_ptr<MTLDepthStencilState> newDepthStencilStateWithDescriptor(const MTLDepthStencilDescriptor& descriptor);
    std::shared_ptr<MTLRenderPipelineState> newRenderPipelineStateWithDescriptor(const MTLRenderPipelineDescriptor& descriptor,
                                                                                 MTLError* outError);
    // newLibraryWithSource:options:error: (no options are read).
    std::shared_ptr<MTLLibrary> newLibraryWithSource(std::string_view source, MTLError* outError);

    // Kit side.
    Transcript& transcript() { return m_Transcript; }
    void RecordDraw(MTLRecordedDraw draw);
    std::vector<MTLRecordedDraw> RecordedDraws() const;
    void ClearRecordedDraws();
    // Draw records then copy the constant areas (the bytes bound at index 0 of both stages).
    void SetKeepsConstantAreas(bool keep) { m_KeepsConstantAreas = keep; }
    bool KeepsConstantAreas() const { return m_KeepsConstantAreas; }
    uint64_t NextObjectId() { return ++m_LastObjectId; }

private:
    explicit MTLDevice(std::string name);

    std::string m_Name;
    Transcript m_Transcript;
    std::atomic<uint64_t> m_LastObjectId{0}; // one numbering for every object, so transcript names are unique
    mutable std::mutex m_DrawMutex;
    std::vector<MTLRecordedDraw> m_Draws;
    std::atomic<bool> m_KeepsConstantAreas{false};
};

} // namespace mtlkit
