// DevAidsProbe: drives the services' developer aids in a level: a profiled section begun and ended twice a frame
// after every Update, the bar set to half its width, the toggle played once, three posts at once (one body beyond
// ASCII, one of 1 MB, one ending in a lone surrogate), and at its log frame the sampler's average and minimum and the
// two movers' places; beside them a post held open past a short poster's timeout, one to a host that does not resolve,
// and, after the log frame, the clock paused and two more of those posts, each routine's steps logged as they change.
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
struct WebPostRoutine;
} // namespace game

namespace e2e_scripts {

struct DevAidsProbe : TavixEngine::MonoBehaviour {
    game::WebPoster* m_Poster = nullptr;
    game::SlicedBarWidth* m_Bar = nullptr;
    float m_Fraction = 0;
    game::AnimatedRendererToggle* m_Toggle = nullptr;
    game::FrameRateSampler* m_Sampler = nullptr;
    game::SimpleCharacterMover* m_Mover = nullptr;
    game::SimpleCharacterMover* m_Faller = nullptr;  // in controller mode, nothing below it
    ravlex::String* m_Section = nullptr;  // the profiled section's name
    ravlex::String* m_Path = nullptr;     // the first post's path, escaped by the poster
    ravlex::String* m_Body = nullptr;     // the first post's body
    int32_t m_LargeBodyBytes = 0;         // the second post's body: this many 'x'
    int32_t m_LogFrame = 0;
    game::WebPoster* m_ShortPoster = nullptr;    // a short timeout, its host the server's
    game::WebPoster* m_NowherePoster = nullptr;  // aimed at m_NowhereHost
    ravlex::String* m_NowhereHost = nullptr;     // a name that does not resolve
    ravlex::String* m_HoldPath = nullptr;        // a path the server holds open longer than the run
    int32_t m_PauseFrame = 0;                    // the frame that sets the time scale to 0; the next posts again
    int32_t frameNumber = 0;
    game::WebPostRoutine* held = nullptr;        // held open past the short timeout
    game::WebPostRoutine* lost = nullptr;        // to the host that does not resolve
    game::WebPostRoutine* pausedHeld = nullptr;  // the same two, made while the clock is paused
    game::WebPostRoutine* pausedLost = nullptr;
    int32_t heldLogged = 0;                      // the routines' states as last logged (0: a fresh routine's)
    int32_t lostLogged = 0;
    int32_t pausedHeldLogged = 0;
    int32_t pausedLostLogged = 0;

    void Update();
    void LateUpdate();

private:
    // A post as WebPoster::Post makes it, kept so its steps can be watched.
    static game::WebPostRoutine* Watch(game::WebPoster* poster, ravlex::String* path, ravlex::String* body);
    // "DevAids: <what> state <s> elapsed <e> done <d> failed <f>" when the state differs from the one logged last
    // (the error's presence only: it may name the URL).
    // "<what><x> <y> <z>" of the component's object.
    static void LogPlace(const char* what, TavixEngine::Component* component);
    static void LogWhenChanged(const char* what, game::WebPostRoutine* routine, int32_t& logged);
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::DevAidsProbe)
