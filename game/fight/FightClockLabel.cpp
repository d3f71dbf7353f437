// FightClockLabel: the clock's text and its two clips.
#include "game/fight/FightClockLabel.h"

#include "game/names/FightNames.h"
#include "game/names/ServiceNames.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dTextMesh.h"

#include "scripting/script/Animation.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace game {

void FightClockLabel::Start()
{
    auto* own = ravlex::NullCheck(AsClass<TavixEngine::Transform>(GetTransform()));
    TavixEngine::Transform* child = own->Find(ravlex::StringNew(names::kClockTextName));
    // A label without such a child carries the text mesh itself.
    TavixEngine::Component* holder = TavixEngine::Alive(child) ? static_cast<TavixEngine::Component*>(child) : this;
    text = AsClass<sp2dTextMesh>(holder->GetComponent(TypeOf<sp2dTextMesh>()));
    animation = AsClass<TavixEngine::Animation>(get_animation());
}

ravlex::String* FightClockLabel::ClockText(float value)
{
    // Written as "not at least 0" so a time that is no number shows no time as well; an infinite one has no
    // minutes to write.
    if (!(value >= 0) || std::isinf(value))
        return ravlex::StringNew(names::kClockNoTime);
    const double whole = value;
    const double minutes = std::trunc(whole / 60.0);
    // Rounding of very large times can leave the remainder just outside 0-59.
    double rest = std::trunc(whole - 60.0 * minutes);
    rest = rest < 0 ? 0 : (rest > 59 ? 59 : rest);
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.0f", minutes);
    std::string clock = digits;
    if (minutes <= 9)
        clock.insert(0, names::kPadText);
    clock += names::kClockSeparator;
    // The pad goes in front of the seconds, right after the separator, however many digits the minutes have.
    const size_t secondsAt = clock.size();
    std::snprintf(digits, sizeof digits, "%.0f", rest);
    clock += digits;
    if (rest <= 9)
        clock.insert(secondsAt, names::kPadText);
    return ravlex::StringNew(clock.c_str());
}

void FightClockLabel::SetTime(float newSeconds)
{
    if (newSeconds >= 0 && !std::isinf(newSeconds))
        seconds = newSeconds;
    ravlex::NullCheck(text)->ChangeText(ClockText(newSeconds));
    text->RebuildMesh();
}

void FightClockLabel::PlayClipA()
{
    ravlex::NullCheck(animation)->PlayNamed(ravlex::StringNew(names::kClockClipA));
}

void FightClockLabel::PlayClipB()
{
    ravlex::NullCheck(animation)->PlayNamed(ravlex::StringNew(names::kClockClipB));
}

void FightClockLabel::DestroySelf()
{
    TavixEngine::Object::DestroyWithoutDelay(GetGameObject());
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::FightClockLabel, "Assembly-CSharp.dll", "TavixGame", "FightClockLabel")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(text, seconds, animation);
    RAVLEX_METHODS(Start, SetTime, PlayClipA, PlayClipB, DestroySelf, ClockText);
}
