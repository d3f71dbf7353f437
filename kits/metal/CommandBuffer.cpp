// CommandBuffer: records encoded work, and on commit runs it on its queue's worker, presents its drawables and calls
// its completion handlers there.
#include "kits/metal/CommandBuffer.h"

#include "kits/metal/BlitCommandEncoder.h"
#include "kits/metal/CommandQueue.h"
#include "kits/metal/Device.h"
#include "kits/metal/MetalLayer.h"
#include "kits/metal/RenderCommandEncoder.h"
#include "kits/metal/RenderPass.h"
#include "kits/metal/Texture.h"

namespace mtlkit
{

// Collects closures, drawables and handlers while the status is NotEnqueued, then hands itself to
// the queue on commit. Execute moves the status through Scheduled to Completed, running the
// closures, presenting the drawables and calling the handlers in that order, and finally wakes the
// waiters. Encoding calls made after commit are refused with a transcript line, so the lists do
// not change through them while Execute walks them. One encoder may be open at a time, and commit
// is refused until it is closed.
MTLCommandBuffer::MTLCommandBuffer(std::shared_ptr<MTLCommandQueue> queue, uint64_t objectId)
    : m_Queue(std::move(queue)), m_ObjectId(objectId)
{
}

const std::shared_ptr<MTLDevice>& MTLCommandBuffer::device() const
{
    return m_Queue->device();
}

std::shared_ptr<MTLRenderCommandEncoder> MTLCommandBuffer::renderCommandEncoderWithDescriptor(const MTLRenderPassDescriptor& descriptor)
{
    const char* call = "renderCommandEncoderWithDescriptor:";
    // Refuse returns false; the comma drops that and makes the result null.
    if (status() != MTLCommandBufferStatusNotEnqueued)
        return Refuse(call, "already committed"), nullptr;
    if (m_EncoderOpen)
        return Refuse(call, "another encoder is open"), nullptr;
    std::string reason;
    // shared_from_this needs the buffer to be owned by a shared_ptr already. The object id is
    // taken before Begin judges the descriptor, so a refused descriptor still uses up a number.
    std::shared_ptr<MTLRenderCommandEncoder> encoder =
        MTLRenderCommandEncoder::Begin(shared_from_this(), descriptor, device()->NextObjectId(), &reason);
    if (encoder == nullptr)
        return Refuse(call, reason), nullptr;
    // Set only once Begin has succeeded, so a refused descriptor does not block the next encoder.
    m_EncoderOpen = true;
    return encoder;
}

std::shared_ptr<MTLBlitCommandEncoder> MTLCommandBuffer::blitCommandEncoder()
{
    if (status() != MTLCommandBufferStatusNotEnqueued)
        return Refuse("blitCommandEncoder", "already committed"), nullptr;
    if (m_EncoderOpen)
        return Refuse("blitCommandEncoder", "another encoder is open"), nullptr;
    auto encoder = std::make_shared<MTLBlitCommandEncoder>(shared_from_this(), device()->NextObjectId());
    AppendTranscript(Describe() + " blitCommandEncoder -> " + encoder->Describe());
    m_EncoderOpen = true;
    return encoder;
}

bool MTLCommandBuffer::presentDrawable(std::shared_ptr<CAMetalDrawable> drawable)
{
    if (status() != MTLCommandBufferStatusNotEnqueued)
        return Refuse("presentDrawable:", "already committed");
    if (drawable == nullptr)
        return Refuse("presentDrawable:", "no drawable");
    AppendTranscript(Describe() + " presentDrawable: " + drawable->Describe() + " (" + drawable->texture()->Describe() + ")");
    m_Drawables.push_back(std::move(drawable));
    return true;
}

bool MTLCommandBuffer::addCompletedHandler(MTLCommandBufferHandler handler)
{
    if (status() != MTLCommandBufferStatusNotEnqueued)
        return Refuse("addCompletedHandler:", "already committed");
    AppendTranscript(Describe() + " addCompletedHandler:");
    m_CompletedHandlers.push_back(std::move(handler));
    return true;
}

bool MTLCommandBuffer::commit()
{
    if (status() != MTLCommandBufferStatusNotEnqueued)
        return Refuse("commit", "already committed");
    if (m_EncoderOpen)
        return Refuse("commit", "an encoder is still open");
    AppendTranscript(Describe() + " commit");
    // Stored before Submit, because the worker may run Execute at once; a later store could put
    // Committed over Scheduled or Completed.
    m_Status.store(MTLCommandBufferStatusCommitted, std::memory_order_release);
    m_Queue->Submit(shared_from_this());
    return true;
}

bool MTLCommandBuffer::waitUntilCompleted()
{
    // Nothing has been submitted yet, so a wait could block for good.
    if (status() == MTLCommandBufferStatusNotEnqueued)
        return false;
    std::unique_lock<std::mutex> lock(m_FinishedMutex);
    // Waits for m_Finished and not for the Completed status, which is set before the handlers run.
    // A handler must not wait on its own buffer, since the flag is set only after the handlers
    // return.
    m_FinishedSignal.wait(lock, [this] { return m_Finished; });
    return true;
}

void MTLCommandBuffer::AppendTranscript(const std::string& line)
{
    device()->transcript().Append(line);
}

void MTLCommandBuffer::AddWork(std::function<void()> work)
{
    m_Work.push_back(std::move(work));
}

// Keeps an object alive until Execute clears the list; null is passed over.
void MTLCommandBuffer::Retain(std::shared_ptr<const void> object)
{
    if (object != nullptr)
        m_Retained.push_back(std::move(object));
}

void MTLCommandBuffer::Execute()
{
    m_Status.store(MTLCommandBufferStatusScheduled, std::memory_order_release);
    for (const std::function<void()>& work : m_Work)
        work();
    // Drawables are presented after all the work, wherever presentDrawable came among the
    // encoders.
    for (const std::shared_ptr<CAMetalDrawable>& drawable : m_Drawables)
        drawable->Present();
    // Set before the handlers, so that one reading the status sees Completed.
    m_Status.store(MTLCommandBufferStatusCompleted, std::memory_order_release);
    for (const MTLCommandBufferHandler& handler : m_CompletedHandlers)
        handler(*this);
    // What the work referred to is released before waiters wake, as the GPU lets go of it on completion.
    m_Work.clear();
    m_Retained.clear();
    m_Drawables.clear();
    m_CompletedHandlers.clear();
    {
        // The flag changes under the mutex so that a waiter between testing it and going to sleep
        // cannot miss the signal.
        std::lock_guard<std::mutex> lock(m_FinishedMutex);
        m_Finished = true;
    }
    m_FinishedSignal.notify_all();
}

bool MTLCommandBuffer::Refuse(const std::string& call, const std::string& reason)
{
    AppendTranscript(Describe() + " " + call + " refused (" + reason + ")");
    return false;
}

} // namespace mtlkit
