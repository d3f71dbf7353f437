// VertexChannelBindings: which mesh vertex channel feeds each shader input target of a program.
#pragma once

#include <cstdint>
#include <string>

constexpr int32_t kShaderInputTargetCount = 29;
constexpr uint8_t kUnboundChannel = 255;

class VertexChannelBindings
{
public:
    VertexChannelBindings();

    // Target 0 records nothing but the channel's mask bit.
    void Bind(int32_t channel, int32_t target);
    void Unbind(int32_t target);
    void RecomputeDirectlyWired();

    // kUnboundChannel when the target has none.
    uint8_t GetChannel(int32_t target) const { return channelForTarget[target]; }
    uint32_t GetChannelMask() const { return channelMask; }
    uint32_t GetTargetMask() const { return targetMask; }
    // Every bound target carries its default channel, so meshes feed the program without remapping.
    bool IsDirectlyWired() const { return directlyWired; }

private:
    uint8_t channelForTarget[kShaderInputTargetCount];
    uint32_t channelMask = 0;
    uint32_t targetMask = 0;
    bool directlyWired = true;
};

// The channel of an upper-cased input name ("VERTEX" 0 ... "TANGENT" 5); -1 for other names.
int32_t ShaderChannelFromName(const std::string& name);
// Only a-z become A-Z.
std::string ToUpperCopy(const std::string& text);
