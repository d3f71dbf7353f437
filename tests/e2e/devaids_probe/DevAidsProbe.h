// DevAidsProbe: drives the services' developer aids in a level: a profiled section begun and ended twice a frame
// after every Update, the bar set to half its width, the toggle played once, three posts at once (one body beyond
// ASCII, one of 1 MB, one ending in a lone surrogate), and at its log frame the sampler's average and minimum and the
// mover's place.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace ravlex {
struct String;
}

namespace game {
struct AnimatedRendererToggle;
struct FrameRateSampler;
struct SimpleCharacterMover;
struct SlicedBarWidth;
struct WebPoster;
} // namespace game

namespace e2e_scripts {

struct DevAidsProbe : TavixEngine::MonoBehaviour {
    game::WebPoster* m_Poster = nullptr;
    game::SlicedBarWidth* m_Bar = nullptr;
    float m_Fraction = 0;
    game::AnimatedRendererToggle* m_Toggle = nullptr;
    game::FrameRateSampler* m_Sampler = nullptr;
    game::SimpleCharacterMover* m_Mover = nullptr;
    ravlex::String* m_Section = nullptr;  // the profiled section's name
    ravlex::String* m_Path = nullptr;     // the first post's path, escaped by the poster
    ravlex::String* m_Body = nullptr;     // the first post's body
    int32_t m_LargeBodyBytes = 0;         // the second post's body: this many 'x'
    int32_t m_LogFrame = 0;
    int32_t frameNumber = 0;

    void Update();
    void LateUpdate();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::DevAidsProbe)
