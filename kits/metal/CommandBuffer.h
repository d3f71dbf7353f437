// CommandBuffer: records encoded work, and on commit runs it on its queue's worker, presents its drawables and calls
// its completion handlers there.
#pragma once

#include "kits/metal/MetalTypes.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace mtlkit
{

class CAMetalDrawable;
class MTLBlitCommandEncoder;
class MTLCommandQueue;
class MTLDevice;
class MTLRenderCommandEncoder;
struct MTLRenderPassDescriptor;

class MTLCommandBuffer : public std::enable_shared_from_this<MTLCommandBuffer>
{
public:
    // Called on the queue's worker thread once the buffer's work is done.
    using MTLCommandBufferHandler = std::function<void(MTLCommandBuffer& commandBuffer)>;

    MTLCommandBuffer(std::shared_ptr<MTLCommandQueue> queue, uint64_t objectId);
    MTLCommandBuffer(const MTLCommandBuffer&) = delete;
    MTLCommandBuffer& operator=(const MTLCommandBuffer&) = delete;

    const std::shared_ptr<MTLCommandQueue>& commandQueue() const { return m_Queue; }
    const std::shared_ptr<MTLDevice>& device() const;
    MTLCommandBufferStatus status() const { return m_Status.load(std::memory_order_acquire); }
    const std::string& label() const { return m_Label; }
    void setLabel(std::string label) { m_Label = std::move(label); }

    // Encoders: null (with the reason in the transcript) while another encoder is open, after commit, or for a pass
    // Metal would refuse.
    std::shared_ptr<MTLRenderCommandEncoder> renderCommandEncoderWithDescriptor(const MTLRenderPassDescriptor& descriptor);
    std::shared_ptr<MTLBlitCommandEncoder> blitCommandEncoder();

    // The drawable is presented once the buffer's work is done. False after commit or for a null drawable.
    bool presentDrawable(std::shared_ptr<CAMetalDrawable> drawable);
    // False after commit.
    bool addCompletedHandler(MTLCommandBufferHandler handler);
    // False when already committed or while an encoder is still open.
    bool commit();
    // Returns once the work is done and every completion handler has returned; false at once for a buffer that was
    // never committed.
    bool waitUntilCompleted();

    // Kit side, for encoders and the queue.
    uint64_t ObjectId() const { return m_ObjectId; }
    std::string Describe() const { return "commandBuffer#" + std::to_string(m_ObjectId); }
    void AppendTranscript(const std::string& line);
    void AddWork(std::function<void()> work);
    // Keeps an object the encoded work refers to alive until the buffer completes.
    void Retain(std::shared_ptr<const void> object);
    void EncoderEnded() { m_EncoderOpen = false; }
    // Runs the work, presents, marks completion and calls the handlers; on the worker thread.
    void Execute();

private:
    bool Refuse(const std::string& call, const std::string& reason);

    std::shared_ptr<MTLCommandQueue> m_Queue;
    uint64_t m_ObjectId = 0;
    std::string m_Label;
    std::atomic<MTLCommandBufferStatus> m_Status{MTLCommandBufferStatusNotEnqueued};
    bool m_EncoderOpen = false; // encoding thread only

    // Filled by the encoding thread before commit, read by the worker after it.
    std::vector<std::function<void()>> m_Work;
    std::vector<std::shared_ptr<const void>> m_Retained;
    std::vector<std::shared_ptr<CAMetalDrawable>> m_Drawables;
    std::vector<MTLCommandBufferHandler> m_CompletedHandlers;

    std::mutex m_FinishedMutex;
    std::condition_variable m_FinishedSignal;
    bool m_Finished = false; // the handlers have returned
};

} // namespace mtlkit
