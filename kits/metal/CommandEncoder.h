// CommandEncoder: what render and blit encoders share: their command buffer, their transcript lines, and the end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace mtlkit
{

class MTLCommandBuffer;

// Encoders are used on the thread that encodes. Calls after endEncoding are refused: they return false and leave a
// transcript line.
class MTLCommandEncoder
{
public:
    MTLCommandEncoder(std::shared_ptr<MTLCommandBuffer> commandBuffer, std::string name);
    virtual ~MTLCommandEncoder() = default;
    MTLCommandEncoder(const MTLCommandEncoder&) = delete;
    MTLCommandEncoder& operator=(const MTLCommandEncoder&) = delete;

    const std::shared_ptr<MTLCommandBuffer>& commandBuffer() const { return m_CommandBuffer; }
    const std::string& label() const { return m_Label; }
    void setLabel(std::string label) { m_Label = std::move(label); }
    bool endEncoding();

    const std::string& Describe() const { return m_Name; }
    bool IsEnded() const { return m_Ended; }

protected:
    // Work the encoder adds when it ends (a pass's resolves).
    virtual void OnEndEncoding() {}
    // Appends "<encoder> <call>"; false, with "refused (encoding has ended)", after the end.
    bool Record(const std::string& call);
    bool Refuse(const std::string& call, const std::string& reason);

    std::shared_ptr<MTLCommandBuffer> m_CommandBuffer;

private:
    std::string m_Name;
    std::string m_Label;
    bool m_Ended = false;
};

} // namespace mtlkit
