// PointerSample: filling a sample and its text form.
#include "game/sprites/PointerSample.h"

#include "game/names/SpriteNames.h"

#include "scripting/script/Input.h"
#include "scripting/script/MathValueConventions.h"

#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"

namespace game {

namespace {

// The touch phase enumeration's names, by value; any other value is written as its number.
constexpr const char* kPhaseNames[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};

} // namespace

// Every field but the finger is replaced, so a sample that FromTouch filled earlier still carries
// that touch's finger, and ToText prints it.
void PointerSample::FromValues(int32_t newPhase, TavixEngine::Vector2 newPosition, TavixEngine::Vector2 newDelta,
                               float newElapsed)
{
    phase = newPhase;
    position = newPosition;
    delta = newDelta;
    elapsed = newElapsed;
}

// All five fields are written, so a reused sample keeps nothing of what it held before.
void PointerSample::FromTouch(TavixEngine::TouchPoint touch)
{
    phase = touch.m_Phase;
    finger = touch.m_FingerId;
    position = touch.m_Position;
    delta = {};
    elapsed = 0;
}

ravlex::String* PointerSample::ToText() const
{
    ravlex::String* separator = ravlex::StringNew(names::PointerSampleSeparator);
    // The range test keeps the index inside kPhaseNames, so its 5 must follow the table's length.
    // Phase 3 gives "Ended", while 7 gives "7" and -1 gives "-1".
    ravlex::String* phaseName = phase >= 0 && phase < 5 ? ravlex::StringNew(kPhaseNames[phase])
                                                        : ravlex::Int32ToString(phase);
    // One separator string serves all four gaps between the five parts.
    return ravlex::StringConcat({phaseName, separator, ravlex::Int32ToString(finger), separator, position.Format(),
                                 separator, delta.Format(), separator, ravlex::SingleToString(elapsed)});
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::PointerSample, "Assembly-CSharp.dll", "Game", "PointerSample")
{
    // The flags are taken from MathValue, so a change there reaches this class too.
    b.Flags(TavixEngine::MathValue::TypeFlags());
    RAVLEX_FIELDS(phase, finger, position, delta, elapsed);
    RAVLEX_METHODS(FromValues, FromTouch, ToText);
}
