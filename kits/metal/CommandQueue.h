// CommandQueue: hands out command buffers and runs the committed ones, in commit order, on a worker thread.
#pragma once

#include "kits/metal/MetalTypes.h"

#include <cstdint>
#include <memory>
#include <string>

namespace mtlkit
{

class MTLCommandBuffer;
class MTLDevice;

// The worker starts with the first commit. Command buffers hold their queue, so a queue outlives every buffer that
// may still run; when its last holder lets go on the worker itself (a completion handler held it), the worker
// finishes on its own.
class MTLCommandQueue : public std::enable_shared_from_this<MTLCommandQueue>
{
public:
    MTLCommandQueue(std::shared_ptr<MTLDevice> device, uint64_t objectId);
    ~MTLCommandQueue();
    MTLCommandQueue(const MTLCommandQueue&) = delete;
    MTLCommandQueue& operator=(const MTLCommandQueue&) = delete;

    const std::shared_ptr<MTLDevice>& device() const { return m_Device; }
    const std::string& label() const { return m_Label; }
    void setLabel(std::string label) { m_Label = std::move(label); }

    std::shared_ptr<MTLCommandBuffer> commandBuffer();

    // Kit side.
    uint64_t ObjectId() const { return m_ObjectId; }
    std::string Describe() const { return "queue#" + std::to_string(m_ObjectId); }
    // Queues a committed buffer for the worker.
    void Submit(std::shared_ptr<MTLCommandBuffer> commandBuffer);

private:
    struct Worker;

    std::shared_ptr<MTLDevice> m_Device;
    uint64_t m_ObjectId = 0;
    std::string m_Label;
    std::shared_ptr<Worker> m_Worker;
};

} // namespace mtlkit
