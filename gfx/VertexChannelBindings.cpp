// VertexChannelBindings: channel-to-target records and the direct-wiring test.
#include "gfx/VertexChannelBindings.h"

#include <cstring>

namespace
{
// The default channel of each target; -1 where a target has none.
int32_t DefaultChannelOfTarget(int32_t target)
{
    switch (target)
    {
    case 1: return 0;   // position
    case 3: return 1;   // normal
    case 2: return 2;   // colour
    case 5: return 3;   // first uv
    case 6: return 4;   // second uv
    case 7: return 5;   // tangent
    default: return -1;
    }
}

// The position in this table is the channel number, so the order has to agree with the channels
// DefaultChannelOfTarget returns.
const char* const kChannelNames[] = {"VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TANGENT"};
} // namespace

VertexChannelBindings::VertexChannelBindings()
{
    // Entries are single bytes, so memset can set each one to 255.
    memset(channelForTarget, kUnboundChannel, sizeof(channelForTarget));
}

void VertexChannelBindings::Bind(int32_t channel, int32_t target)
{
    // The channel limit of 32 keeps the shift into channelMask in range.
    if (target < 0 || target >= kShaderInputTargetCount || channel < 0 || channel >= 32)
        return;
    if (target != 0)
    {
        channelForTarget[target] = static_cast<uint8_t>(channel);
        targetMask |= 1u << target;
    }
    channelMask |= 1u << channel;
    // The flag can only drop here, and a later match does not restore it: channel 2 on target 2
    // keeps it, channel 3 on target 2 clears it.
    if (directlyWired)
        directlyWired = DefaultChannelOfTarget(target) == channel;
}

void VertexChannelBindings::Unbind(int32_t target)
{
    if (target < 0 || target >= kShaderInputTargetCount)
        return;
    targetMask &= ~(1u << target);
    channelForTarget[target] = kUnboundChannel;
    // The removed binding may have been the only mismatch, so the remaining targets are scanned
    // again.
    RecomputeDirectlyWired();
}

void VertexChannelBindings::RecomputeDirectlyWired()
{
    directlyWired = true;
    for (int32_t target = 0; target < kShaderInputTargetCount; ++target)
    {
        // Unbound targets are passed over, so a program with nothing bound counts as directly
        // wired.
        if (channelForTarget[target] == kUnboundChannel)
            continue;
        if (DefaultChannelOfTarget(target) != channelForTarget[target])
        {
            directlyWired = false;
            return;
        }
    }
}

int32_t ShaderChannelFromName(const std::string& name)
{
    // Makes the lookup ignore case: "texcoord1" gives 4.
    const std::string upper = ToUpperCopy(name);
    for (int32_t i = 0; i < static_cast<int32_t>(sizeof(kChannelNames) / sizeof(kChannelNames[0])); ++i)
    {
        if (upper == kChannelNames[i])
            return i;
    }
    return -1;
}

std::string ToUpperCopy(const std::string& text)
{
    std::string upper = text;
    for (char& c : upper)
    {
        // The explicit range keeps the result independent of the C locale and leaves other bytes
        // unchanged.
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}
