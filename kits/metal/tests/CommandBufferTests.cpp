// Tests of CommandBuffer and CommandQueue: work runs at commit on the queue's worker, handlers run there afterwards,
// and misuse is refused.
#include "kits/metal/CommandBuffer.h"

#include "kits/metal/BlitCommandEncoder.h"
#include "kits/metal/CommandQueue.h"
#include "kits/metal/RenderCommandEncoder.h"
#include "kits/metal/RenderPass.h"
#include "kits/metal/tests/MetalTestSupport.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace mtlkit
{
namespace
{

using CommandBufferTest = MetalKitTest;

// Uses clear passes as the smallest work a command buffer can carry, then watches when the bytes
// change, which thread runs the handlers and how long referenced objects live. This helper builds
// a pass that clears one texture to a colour; opening and ending an encoder on it is enough to
// record the clear. Work only happens after commit, on the queue's worker, so the tests wait for
// completion before they read bytes or leave a scope whose locals a handler refers to.
MTLRenderPassDescriptor CommandBufferClearPass(std::shared_ptr<MTLTexture> texture, MTLClearColor color)
{
    MTLRenderPassDescriptor pass = MTLRenderPassDescriptor::renderPassDescriptor();
    pass.colorAttachments[0].texture = std::move(texture);
    pass.colorAttachments[0].loadAction = MTLLoadActionClear;
    pass.colorAttachments[0].clearColor = color;
    return pass;
}

TEST_F(CommandBufferTest, ClearLandsInTheTextureWhenTheBufferRuns)
{
    std::shared_ptr<MTLTexture> texture = MakeTexture(MTLPixelFormatBGRA8Unorm, 3, 2);
    std::shared_ptr<MTLCommandQueue> queue = device->newCommandQueue();
    std::shared_ptr<MTLCommandBuffer> buffer = queue->commandBuffer();
    std::shared_ptr<MTLRenderCommandEncoder> encoder =
        buffer->renderCommandEncoderWithDescriptor(CommandBufferClearPass(texture, {1.0, 0.0, 0.0, 1.0}));
    ASSERT_NE(encoder, nullptr);
    ASSERT_TRUE(encoder->endEncoding());
    // Encoding alone does nothing to the bytes.
    EXPECT_EQ(ReadLevel(*texture), std::vector<uint8_t>(24, 0));
    EXPECT_EQ(buffer->status(), MTLCommandBufferStatusNotEnqueued);

    ASSERT_TRUE(buffer->commit());
    ASSERT_TRUE(buffer->waitUntilCompleted());
    EXPECT_EQ(buffer->status(), MTLCommandBufferStatusCompleted);
    // Red comes out as 00 00 FF FF because the format stores blue first; 3x2 pixels of 4 bytes
    // make the 24 bytes checked before the commit.
    EXPECT_EQ(ReadLevel(*texture), Repeat({0x00, 0x00, 0xFF, 0xFF}, 6));
}

TEST_F(CommandBufferTest, CompletionHandlersRunInOrderOffTheCallingThread)
{
    std::shared_ptr<MTLCommandQueue> queue = device->newCommandQueue();
    // The worker fills these vectors while this thread may still be committing, so they share a
    // mutex. They are captured by reference and must outlive every handler.
    std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<std::thread::id> threads;
    std::vector<MTLCommandBufferStatus> statuses;
    std::vector<std::shared_ptr<MTLCommandBuffer>> buffers;
    for (int frame = 1; frame <= 3; ++frame)
    {
        std::shared_ptr<MTLCommandBuffer> buffer = queue->commandBuffer();
        for (const char* name : {"first", "second"})
        {
            // The frame and name are captured by value because both loop variables have moved on
            // or gone by the time the worker calls the handler.
            ASSERT_TRUE(buffer->addCompletedHandler([&, frame, name](MTLCommandBuffer& completed) {
                std::lock_guard<std::mutex> lock(mutex);
                calls.push_back(std::to_string(frame) + " " + name);
                threads.push_back(std::this_thread::get_id());
                // The status is already Completed when handlers run, so a handler may rely on it.
                statuses.push_back(completed.status());
            }));
        }
        ASSERT_TRUE(buffer->commit());
        // Keeping the buffers lets all three be committed before the first wait, so the order seen
        // below is the queue's and not forced by waiting in between.
        buffers.push_back(buffer);
    }
    for (const auto& buffer : buffers)
        ASSERT_TRUE(buffer->waitUntilCompleted());

    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(calls, (std::vector<std::string>{"1 first", "1 second", "2 first", "2 second", "3 first", "3 second"}));
    for (size_t i = 0; i < threads.size(); ++i)
    {
        EXPECT_NE(threads[i], std::this_thread::get_id());
        EXPECT_EQ(threads[i], threads[0]) << "one worker per queue";
        EXPECT_EQ(statuses[i], MTLCommandBufferStatusCompleted);
    }
}

TEST_F(CommandBufferTest, MisuseIsRefusedAndNamedInTheTranscript)
{
    std::shared_ptr<MTLTexture> texture = MakeTexture(MTLPixelFormatBGRA8Unorm, 2, 2);
    std::shared_ptr<MTLCommandQueue> queue = device->newCommandQueue();
    std::shared_ptr<MTLCommandBuffer> buffer = queue->commandBuffer();
    // Waiting on an uncommitted buffer returns false at once instead of blocking for work that
    // will never start.
    EXPECT_FALSE(buffer->waitUntilCompleted()) << "never committed";

    std::shared_ptr<MTLRenderCommandEncoder> encoder =
        buffer->renderCommandEncoderWithDescriptor(CommandBufferClearPass(texture, {}));
    ASSERT_NE(encoder, nullptr);
    // An open encoder blocks both a second encoder and the commit; once it ends, the same buffer
    // can be committed.
    EXPECT_EQ(buffer->blitCommandEncoder(), nullptr);
    EXPECT_FALSE(buffer->commit());
    ASSERT_TRUE(encoder->endEncoding());
    EXPECT_FALSE(encoder->endEncoding());
    EXPECT_FALSE(encoder->setCullMode(MTLCullModeBack));
    ASSERT_TRUE(buffer->commit());
    EXPECT_FALSE(buffer->commit());
    // A handler has to be added before the commit; afterwards it is refused rather than called
    // late.
    EXPECT_FALSE(buffer->addCompletedHandler([](MTLCommandBuffer&) {}));
    EXPECT_EQ(buffer->blitCommandEncoder(), nullptr);
    ASSERT_TRUE(buffer->waitUntilCompleted());

    const std::vector<std::string> lines = Lines();
    // Only the last ten lines are compared, which skips the creation of the texture, queue and
    // buffer. The successful wait adds no line of its own, so the tail ends with the last refusal.
    const std::vector<std::string> tail(lines.end() - 10, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{
                        "commandBuffer#3 renderCommandEncoderWithDescriptor: -> renderEncoder#4 color0=texture#1 format=80 "
                        "2x2 samples=1 load=clear(0,0,0,1) store=store",
                        "commandBuffer#3 blitCommandEncoder refused (another encoder is open)",
                        "commandBuffer#3 commit refused (an encoder is still open)",
                        "renderEncoder#4 endEncoding",
                        "renderEncoder#4 endEncoding refused (encoding has ended)",
                        "renderEncoder#4 setCullMode: 2 refused (encoding has ended)",
                        "commandBuffer#3 commit",
                        "commandBuffer#3 commit refused (already committed)",
                        "commandBuffer#3 addCompletedHandler: refused (already committed)",
                        "commandBuffer#3 blitCommandEncoder refused (already committed)",
                    }));
}

TEST_F(CommandBufferTest, ReferencedObjectsLiveUntilCompletion)
{
    std::shared_ptr<MTLCommandQueue> queue = device->newCommandQueue();
    std::shared_ptr<MTLCommandBuffer> buffer = queue->commandBuffer();
    std::shared_ptr<MTLTexture> texture = MakeTexture(MTLPixelFormatRGBA8Unorm, 2, 2);
    // A weak pointer observes the texture without keeping it alive. The only strong reference of
    // the test is moved into the pass, which is a temporary.
    std::weak_ptr<MTLTexture> watched = texture;
    std::shared_ptr<MTLRenderCommandEncoder> encoder =
        buffer->renderCommandEncoderWithDescriptor(CommandBufferClearPass(std::move(texture), {0.0, 1.0, 0.0, 1.0}));
    ASSERT_TRUE(encoder->endEncoding());
    // With the encoder gone too, the command buffer is the one thing here left to hold the
    // texture.
    encoder.reset();
    EXPECT_FALSE(watched.expired()) << "the buffer holds what its work refers to";
    std::atomic<bool> aliveInHandler{false};
    buffer->addCompletedHandler([&](MTLCommandBuffer&) { aliveInHandler = !watched.expired(); });
    ASSERT_TRUE(buffer->commit());
    ASSERT_TRUE(buffer->waitUntilCompleted());
    EXPECT_TRUE(aliveInHandler);
    // The test still holds the buffer, so this shows that references are dropped at completion,
    // after the handlers ran, and not when the buffer is destroyed.
    EXPECT_TRUE(watched.expired()) << "and lets go once it completed";
}

TEST_F(CommandBufferTest, QueueReleasedByItsOwnHandlerFinishesCleanly)
{
    std::shared_ptr<MTLCommandQueue> queue = device->newCommandQueue();
    std::weak_ptr<MTLCommandQueue> watched = queue;
    std::shared_ptr<MTLCommandBuffer> buffer = queue->commandBuffer();
    // The move leaves the local pointer empty. A queue torn down on its own worker cannot wait for
    // that thread to finish, which is the case exercised here.
    std::atomic<int> handled{0};
    // The handler holds the last reference to the queue, so the queue ends on its own worker.
    buffer->addCompletedHandler([&handled, held = std::move(queue)](MTLCommandBuffer&) mutable { ++handled; });
    ASSERT_TRUE(buffer->commit());
    ASSERT_TRUE(buffer->waitUntilCompleted());
    // The buffer goes as well, so that nothing reachable from the test can keep the queue alive.
    buffer.reset();
    // The queue may end shortly after the wait returns, so this polls for up to 200 x 5 ms, about
    // one second, instead of checking once.
    for (int i = 0; i < 200 && !watched.expired(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(handled.load(), 1);
}

TEST_F(CommandBufferTest, BuffersOfOneQueueRunInCommitOrder)
{
    std::shared_ptr<MTLTexture> texture = MakeTexture(MTLPixelFormatR8Unorm, 1, 1);
    std::shared_ptr<MTLCommandQueue> queue = device->newCommandQueue();
    std::vector<std::shared_ptr<MTLCommandBuffer>> buffers;
    for (int i = 1; i <= 20; ++i)
    {
        std::shared_ptr<MTLCommandBuffer> buffer = queue->commandBuffer();
        // A clear to i/255 stores exactly the byte i in an R8Unorm pixel, so the byte tells which
        // buffer wrote last.
        auto encoder = buffer->renderCommandEncoderWithDescriptor(CommandBufferClearPass(texture, {i / 255.0, 0, 0, 1}));
        encoder->endEncoding();
        buffer->commit();
        buffers.push_back(buffer);
    }
    // Waiting for the last buffer is enough if the queue keeps commit order. Any earlier buffer
    // that ran after it would leave a value below 20.
    buffers.back()->waitUntilCompleted();
    EXPECT_EQ(ReadLevel(*texture), std::vector<uint8_t>{20});
}

} // namespace
} // namespace mtlkit
