// SquareWaveGenerator: runs on the audio kit's mixer thread, once per block; the frame count carries the wave's
// phase from block to block.
#include "tests/e2e/scripts/SquareWaveGenerator.h"

namespace e2e_scripts {

namespace {

constexpr int32_t kPeriodFrames = 100;
constexpr float kLevel = 0.5f;

} // namespace

void SquareWaveGenerator::OnAudioFilterRead(ravlex::ArrayOf<float>* data, int32_t channels)
{
    if (channels <= 0)
        return;
    for (int32_t i = 0; i + channels <= data->Length(); i += channels, ++m_Frame)
    {
        const float value = m_Frame % kPeriodFrames < kPeriodFrames / 2 ? kLevel : -kLevel;
        for (int32_t c = 0; c < channels; ++c)
            (*data)[i + c] = value;
    }
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::SquareWaveGenerator, "Assembly-CSharp.dll", "E2E", "SquareWaveGenerator")
{
    using T = e2e_scripts::SquareWaveGenerator;
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_Frame", &T::m_Frame, ravlex::FieldAttributes::Private);
    b.Method("OnAudioFilterRead", &T::OnAudioFilterRead);
}
