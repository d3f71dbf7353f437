// CommandEncoder: what render and blit encoders share: their command buffer, their transcript lines, and the end.
#include "kits/metal/CommandEncoder.h"

#include "kits/metal/CommandBuffer.h"

namespace mtlkit
{

MTLCommandEncoder::MTLCommandEncoder(std::shared_ptr<MTLCommandBuffer> commandBuffer, std::string name)
    : m_CommandBuffer(std::move(commandBuffer)), m_Name(std::move(name))
{
}

bool MTLCommandEncoder::endEncoding()
{
    if (!Record("endEncoding"))
        return false;
    OnEndEncoding();
    m_Ended = true;
    m_CommandBuffer->EncoderEnded();
    return true;
}

bool MTLCommandEncoder::Record(const std::string& call)
{
    if (m_Ended)
        return Refuse(call, "encoding has ended");
    m_CommandBuffer->AppendTranscript(m_Name + " " + call);
    return true;
}

bool MTLCommandEncoder::Refuse(const std::string& call, const std::string& reason)
{
    m_CommandBuffer->AppendTranscript(m_Name + " " + call + " refused (" + reason + ")");
    return false;
}

} // namespace mtlkit
