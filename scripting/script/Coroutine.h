// Coroutine: the handle scripts hold on a running coroutine, and the objects a coroutine yields to choose when
// it resumes.
#pragma once

#include "kits/ravlex/ClassBuilder.h"

namespace TavixEngine {

struct YieldInstruction : ravlex::Object {};

// Made by the engine only; m_Ptr is the engine's record of the coroutine.
struct Coroutine : YieldInstruction {
    void* m_Ptr = nullptr;

    // Gives the record back to the engine once no script holds the handle.
    void Finalize();
};

// Resumes after that many seconds of scaled game time.
struct WaitForSeconds : YieldInstruction {
    float m_Seconds = 0.0f;

    WaitForSeconds() = default;
    explicit WaitForSeconds(float seconds) : m_Seconds(seconds) {}

    // The script constructor: the seconds are all it keeps.
    void Construct(float seconds) { m_Seconds = seconds; }
};

// Resumes after the next fixed step.
struct WaitForFixedUpdate : YieldInstruction {};

// Resumes once the frame was rendered.
struct WaitForEndOfFrame : YieldInstruction {};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::YieldInstruction)
RAVLEX_DECLARE_CLASS(TavixEngine::Coroutine)
RAVLEX_DECLARE_CLASS(TavixEngine::WaitForSeconds)
RAVLEX_DECLARE_CLASS(TavixEngine::WaitForFixedUpdate)
RAVLEX_DECLARE_CLASS(TavixEngine::WaitForEndOfFrame)
