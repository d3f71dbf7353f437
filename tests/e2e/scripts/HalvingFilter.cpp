// HalvingFilter: runs on the audio kit's mixer thread, once per block.
#include "tests/e2e/scripts/HalvingFilter.h"

namespace e2e_scripts {

void HalvingFilter::OnAudioFilterRead(ravlex::ArrayOf<float>* data, int32_t)
{
    for (float& sample : *data)
        sample *= 0.5f;
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::HalvingFilter, "Assembly-CSharp.dll", "E2E", "HalvingFilter")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Method("OnAudioFilterRead", &e2e_scripts::HalvingFilter::OnAudioFilterRead);
}
