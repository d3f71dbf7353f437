// FightCountdown: the count, its ticks by name, the warning of the last seconds and the time-up call.
#include "game/fight/FightCountdown.h"

#include "game/fight/GameFlowManager.h"
#include "game/names/FightNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/DigitDisplay.h"
#include "game/sprites/ScriptClassCast.h"

#include "scripting/script/Animation.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

namespace game {

namespace {

// Counts a fight down in whole seconds and decides on each tick whether to stay quiet, warn or end
// the time. Start gathers the parts, Restart sets the count, and StartTicking sets up the
// repeating calls of Tick. Tick lowers and shows the count, then acts on the step that
// CountdownAfterTick picks. The flag noTimeUp is shared: ExtraTick sets it and Restart clears it.
// Start has to run before Restart or Tick, which check the parts it stores.
TavixEngine::GameObject* ChildObject(TavixEngine::Component* owner, const char* name)
{
    auto* own = ravlex::NullCheck(AsClass<TavixEngine::Transform>(owner->GetTransform()));
    TavixEngine::Transform* child = own->Find(ravlex::StringNew(name));
    return !TavixEngine::Alive(child) ? nullptr : AsClass<TavixEngine::GameObject>(child->GetGameObject());
}

} // namespace

// With the warning from 14, a count of 15 is quiet, 14 to 1 warn, and 0 or less is the time-up.
// Under noTimeUp a count of 0 falls through to the warning instead.
CountdownStep CountdownAfterTick(int32_t count, bool noTimeUp)
{
    if (count > kCountdownWarningFrom)
        return CountdownStep::Quiet;
    if (count <= 0 && !noTimeUp)
        return CountdownStep::TimeUp;
    return CountdownStep::Warn;
}

// A part that is not found is stored as null here, and the failure comes at the NullCheck of the
// method that first uses it.
void FightCountdown::Start()
{
    animation = AsClass<TavixEngine::Animation>(get_animation());
    TavixEngine::GameObject* digits = ChildObject(this, names::kCountdownDigitsName);
    display = !TavixEngine::Alive(digits) ? nullptr : AsClass<DigitDisplay>(digits->GetComponent(TypeOf<DigitDisplay>()));
    auto* flowObject = TavixEngine::GameObject::Find(ravlex::StringNew(names::kGameFlowObjectName));
    gameFlow = !TavixEngine::Alive(flowObject) ? nullptr
                                     : AsClass<GameFlowManager>(flowObject->GetComponent(TypeOf<GameFlowManager>()));
    TavixEngine::GameObject* warningObject = ChildObject(this, names::kCountdownWarningName);
    warning = !TavixEngine::Alive(warningObject) ? nullptr : AsClass<TavixEngine::Animation>(warningObject->get_animation());
}

void FightCountdown::Restart(int32_t seconds)
{
    ravlex::NullCheck(warning);
    ravlex::NullCheck(AsClass<TavixEngine::Renderer>(warning->get_renderer()))->set_enabled(false);
    // The warning is stopped before the tick below, because a short count may start it again at
    // once: 15 becomes 14 and warns.
    warning->Stop();
    // Cleared before the tick, so an earlier ExtraTick cannot hold back the time-up of the new
    // count.
    noTimeUp = false;
    count = seconds;
    Tick();
}

void FightCountdown::Tick()
{
    count -= 1;
    ravlex::NullCheck(display)->ShowNumber(count);
    switch (CountdownAfterTick(count, noTimeUp)) {
    case CountdownStep::Quiet:
        return;
    case CountdownStep::TimeUp:
        // The ticking ends with the time-up, so the flow hears it once.
        StopTicking();
        ravlex::NullCheck(gameFlow)->OnTimeUp();
        return;
    case CountdownStep::Warn:
        // A warning that did not start is played once more, and the banner says the time runs short.
        if (!ravlex::NullCheck(warning)->Play()) {
            warning->Play();
            ravlex::NullCheck(gameFlow)->ShowBanner(ravlex::StringNew(names::kCountdownMessage));
        }
        return;
    }
}

void FightCountdown::ExtraTick()
{
    noTimeUp = true;
    const int32_t before = count;
    // From 5 this leaves 4 and Tick then shows 3. From 2 Tick reaches 0, where the flag set above
    // turns the time-up into a warning.
    count -= 1;
    if (before >= 2)
        Tick();
    else
        CancelInvoke(ravlex::StringNew(names::kExtraTickMethod));
}

void FightCountdown::StartTicking()
{
    ravlex::String* method = ravlex::StringNew(names::kTickMethod);
    // The first tick comes one second after this call, since Restart has already taken its own.
    if (!IsInvoking(method))
        InvokeRepeating(method, 1.0f, 1.0f);
}

void FightCountdown::StopTicking()
{
    CancelInvoke(ravlex::StringNew(names::kTickMethod));
}

void FightCountdown::AddTime(int32_t seconds)
{
    // The digits are not redrawn here: 10 plus 5 makes 15, and the next tick shows 14.
    count += seconds;
}

int32_t FightCountdown::GetCount()
{
    return count;
}

void FightCountdown::PlayEndClip()
{
    ravlex::NullCheck(animation)->PlayNamed(ravlex::StringNew(names::kCountdownEndClip));
}

void FightCountdown::DestroySelf()
{
    // The whole object goes, with its children, not just this component.
    TavixEngine::Object::DestroyWithoutDelay(GetGameObject());
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::FightCountdown, "Assembly-CSharp.dll", "TavixGame", "FightCountdown")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(animation, display, count, gameFlow, noTimeUp, warning);
    RAVLEX_METHODS(Start, Restart, Tick, ExtraTick, StartTicking, StopTicking, AddTime, GetCount, PlayEndClip,
                   DestroySelf);
}
