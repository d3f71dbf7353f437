// CountdownLabel: the countdown step, its text and the siblings it hides.
#include "game/menus/CountdownLabel.h"

#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dTextMesh.h"

#include "scripting/script/Renderer.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"

#include <cmath>
#include <string>

namespace game {

namespace {

std::string FloatText(float value)
{
    return ravlex::StringToUtf8(ravlex::SingleToString(value));
}

} // namespace

void CountdownLabel::Tick()
{
    remainingSeconds -= 1;
    // Written as "not above 0", so a count that is not a number hides the siblings too.
    if (!(remainingSeconds > 0))
        Expire();
    auto* mesh = AsClass<sp2dTextMesh>(GetComponent(TypeOf<sp2dTextMesh>()));
    ravlex::NullCheck(mesh)->ChangeText(FormatRemaining(remainingSeconds));
    mesh->RebuildMesh();
}

ravlex::String* CountdownLabel::FormatRemaining(float v)
{
    // fmod keeps the sign of the first operand, so a count below 0 writes plain negative seconds.
    const float s = std::fmod(v, 60.0f);
    const float m = std::fmod(std::floor(v / 60.0f), 60.0f);
    const float h = std::fmod(std::floor(v / 3600.0f), 24.0f);
    const float d = std::floor(v / 86400.0f);
    std::string text;
    if (d > 0)
        text = FloatText(d) + names::DaysSuffix + FloatText(h) + names::HoursAfterDaysSuffix;
    else if (h > 0)
        text = FloatText(h) + names::HoursSuffix + FloatText(m) + names::MinutesAfterHoursSuffix;
    else if (m > 0)
        text = FloatText(m) + names::MinutesSuffix + FloatText(s) + names::SecondsSuffix;
    else
        text = FloatText(s) + names::SecondsSuffix;
    return ravlex::StringNew(text.c_str());
}

void CountdownLabel::Expire()
{
    auto* own = ravlex::NullCheck(AsClass<TavixEngine::Transform>(GetTransform()));
    TavixEngine::Transform* parent = ravlex::NullCheck(own->GetParent());
    for (const char* name : {names::ExpiryHiddenA, names::ExpiryHiddenB, names::ExpiryHiddenC, names::ExpiryHiddenD})
    {
        TavixEngine::Transform* sibling = ravlex::NullCheck(parent->Find(ravlex::StringNew(name)));
        auto* renderer = AsClass<TavixEngine::Renderer>(sibling->get_renderer());
        ravlex::NullCheck(renderer)->set_enabled(false);
    }
}

ravlex::String* CountdownLabel::PadLeft(ravlex::String* text, int32_t width)
{
    // The pad is built first and the text appended, one allocation and no insert at the front.
    std::string padded;
    for (int32_t i = ravlex::NullCheck(text)->Length(); i < width; ++i)
        padded += names::kPadText;
    padded += ravlex::StringToUtf8(text);
    return ravlex::StringNew(padded.c_str());
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::CountdownLabel, "Assembly-CSharp.dll", "TavixGame", "CountdownLabel")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(remainingSeconds);
    RAVLEX_METHODS(Start, Update, ResetTime, SetRemaining, Tick, Expire, FormatRemaining, PadLeft);
}
