// TweenControl: stopping, pausing, resuming and counting tweens, for the whole game through the registry, by kind
// or by name, on one object or its whole subtree. A stop removes a tween for good; a pause freezes it and keeps
// what remains of its start delay; a resume lets it go on; a count says how many match.
#include "game/tween/TweenEngine.h"
#include "game/tween/TweenTexts.h"
#include "game/tween/TweenTransformRules.h"

#include "scripting/script/GameObject.h"
#include "scripting/script/Time.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Hashtable.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/String.h"

#include <unordered_set>

namespace game {

namespace {

using TavixEngine::GameObject;
using ravlex::String;
using namespace TweenText;

using TweenAction = void (TweenEngine::*)();

// Which tweens of an object an operation reaches: all, those whose kind and method begin with a text (letter case
// ignored), or those of one name.
struct TweenFilter {
    enum class By { All, Kind, Name } by = By::All;
    String* text = nullptr;

    bool Matches(TweenEngine& tween) const;
};

char16_t UnitAt(const String* text, int32_t index)
{
    return text->Chars()[index];
}

int32_t LengthOf(const String* text)
{
    return text == nullptr ? 0 : text->Length();
}

// The kind text followed by the method text (an absent one counts as empty) begins with the filter, letter case
// ignored; a filter longer than the two texts matches nothing. Compared in place, so a long filter costs nothing.
bool KindMatches(const String* kind, const String* method, const String* filter)
{
    const int32_t kindLength = LengthOf(kind);
    const int32_t length = filter->Length();
    if (length > kindLength + LengthOf(method))
        return false;
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t unit = i < kindLength ? UnitAt(kind, i) : UnitAt(method, i - kindLength);
        if (ravlex::CharToLowerInvariant(unit) != ravlex::CharToLowerInvariant(UnitAt(filter, i)))
            return false;
    }
    return true;
}

bool TweenFilter::Matches(TweenEngine& tween) const
{
    switch (by)
    {
    case By::Kind: return KindMatches(tween.KindName, tween.MethodName, text);
    // Null names match each other: an absent name reaches exactly the unnamed tweens.
    case By::Name: return ravlex::StringEquals(tween.TweenName, text);
    default: return true;
    }
}

TweenFilter KindFilter(String* kind)
{
    return TweenFilter{TweenFilter::By::Kind, ravlex::NullCheck(kind)};
}

TweenFilter NameFilter(String* name)
{
    return TweenFilter{TweenFilter::By::Name, name};
}

// The tween components of the object itself, enabled or not, in component order; a stopped one stays listed until
// the end of the frame. A null or destroyed object raises the runtime's error.
ravlex::ArrayOf<TavixEngine::Component*>* TweensOf(GameObject* target)
{
    if (!TavixEngine::Alive(target))
        ravlex::Raise<ravlex::NullReferenceException>("Object reference not set to an instance of an object");
    return static_cast<ravlex::ArrayOf<TavixEngine::Component*>*>(
        target->GetComponentsOfType(ravlex::ClassGetTypeObject(ravlex::ClassOf<TweenEngine>())));
}

// The action on every matching tween of the object, then, with children, the same on each child's subtree in the
// engine's child order.
void OnObject(GameObject* target, const TweenFilter& filter, TweenAction action, bool includeChildren)
{
    ravlex::ArrayOf<TavixEngine::Component*>* tweens = TweensOf(target);
    for (TavixEngine::Component* component : *tweens)
    {
        // Looked up again for each: an action may end another tween's life.
        if (!TavixEngine::Alive(component))
            continue;
        auto* tween = static_cast<TweenEngine*>(component);
        if (filter.Matches(*tween))
            (tween->*action)();
    }
    if (!includeChildren)
        return;
    TavixEngine::Transform* self = TransformOf(target);
    for (int32_t i = 0; i < self->GetChildCount(); ++i)
        OnObject(ChildObject(self, i), filter, action, true);
}

// The target of a registry table as a game object; null for one that is not (a script can put any table into the
// registry), so the walk passes over it as over a destroyed target instead of failing for the rest of the game.
GameObject* TargetOf(ravlex::Hashtable* table)
{
    return static_cast<GameObject*>(
        ravlex::IsInstance(ravlex::NullCheck(table)->get_Item(TweenKey(ArgTarget)), ravlex::ClassOf<GameObject>()));
}

// The targets of every table, in registry order, one per table: a stop changes the registry while the walk goes on.
ravlex::ArrayOf<GameObject*>* RegistryTargets()
{
    TweenEngine::TableList* registry = TweenEngine::GetRegistry();
    auto* targets = ravlex::NewArray<GameObject*>(registry->Count());
    for (int32_t i = 0; i < registry->Count(); ++i)
        (*targets)[i] = TargetOf(registry->get_Item(i));
    return targets;
}

// Each listed target in turn, without children, and each once: a target owning k tweens has k tables, and
// treating it k times would only repeat the same actions k times over (k squared stops). A target that is gone
// (destroyed, null, or no game object) is passed over, so the rest of the game's tweens are still reached.
void OnTargets(ravlex::ArrayOf<GameObject*>* targets, const TweenFilter& filter, TweenAction action)
{
    std::unordered_set<int32_t> treated;
    for (GameObject* target : *targets)
        if (TavixEngine::Alive(target) && treated.insert(target->GetInstanceID()).second)
            OnObject(target, filter, action, false);
}

void OnRegistryTargets(const TweenFilter& filter, TweenAction action)
{
    OnTargets(RegistryTargets(), filter, action);
}

int32_t CountOn(GameObject* target, const TweenFilter& filter)
{
    int32_t count = 0;
    for (TavixEngine::Component* component : *TweensOf(target))
        if (filter.Matches(*static_cast<TweenEngine*>(component)))
            ++count;
    return count;
}

} // namespace

void TweenEngine::StopTween()
{
    RemoveTween();
}

void TweenEngine::PauseTween()
{
    // Already paused: a second treatment would take the waited part of the delay off once more.
    if (IsSuspended)
        return;
    // Only a delay wait under way has a waited part to take off: before it begins (the launch frame) or once it
    // has ended (a running or looping tween) the delay stays whole.
    if (IsWaitingDelay)
    {
        Delay = Delay - (TavixEngine::Time::get_time() - DelayStartedAt);
        StopCoroutine(TweenKey(WaitStartDelayName));
    }
    IsSuspended = true;
    set_enabled(false);
}

void TweenEngine::ResumeTween()
{
    // OnEnable does the rest for a paused tween.
    set_enabled(true);
}

void TweenEngine::StopAll()
{
    // Every table goes, so the registry is emptied first: each stop then has no table to look for, and a thousand
    // tweens do not cost a million look-ups.
    ravlex::ArrayOf<GameObject*>* targets = RegistryTargets();
    GetRegistry()->Clear();
    OnTargets(targets, TweenFilter{}, &TweenEngine::StopTween);
}

void TweenEngine::StopAllOfKind(String* kind)
{
    OnRegistryTargets(KindFilter(kind), &TweenEngine::StopTween);
}

void TweenEngine::StopAllNamed(String* name)
{
    OnRegistryTargets(NameFilter(name), &TweenEngine::StopTween);
}

void TweenEngine::Stop(GameObject* target)
{
    Stop(target, false);
}

void TweenEngine::Stop(GameObject* target, bool includeChildren)
{
    OnObject(target, TweenFilter{}, &TweenEngine::StopTween, includeChildren);
}

void TweenEngine::StopOfKind(GameObject* target, String* kind)
{
    StopOfKind(target, kind, false);
}

void TweenEngine::StopOfKind(GameObject* target, String* kind, bool includeChildren)
{
    OnObject(target, KindFilter(kind), &TweenEngine::StopTween, includeChildren);
}

void TweenEngine::StopNamed(GameObject* target, String* name)
{
    StopNamed(target, name, false);
}

void TweenEngine::StopNamed(GameObject* target, String* name, bool includeChildren)
{
    OnObject(target, NameFilter(name), &TweenEngine::StopTween, includeChildren);
}

void TweenEngine::PauseAll()
{
    OnRegistryTargets(TweenFilter{}, &TweenEngine::PauseTween);
}

void TweenEngine::PauseAllOfKind(String* kind)
{
    OnRegistryTargets(KindFilter(kind), &TweenEngine::PauseTween);
}

void TweenEngine::Pause(GameObject* target)
{
    Pause(target, false);
}

void TweenEngine::Pause(GameObject* target, bool includeChildren)
{
    OnObject(target, TweenFilter{}, &TweenEngine::PauseTween, includeChildren);
}

void TweenEngine::PauseOfKind(GameObject* target, String* kind)
{
    PauseOfKind(target, kind, false);
}

void TweenEngine::PauseOfKind(GameObject* target, String* kind, bool includeChildren)
{
    OnObject(target, KindFilter(kind), &TweenEngine::PauseTween, includeChildren);
}

void TweenEngine::ResumeAll()
{
    OnRegistryTargets(TweenFilter{}, &TweenEngine::ResumeTween);
}

void TweenEngine::ResumeAllOfKind(String* kind)
{
    OnRegistryTargets(KindFilter(kind), &TweenEngine::ResumeTween);
}

void TweenEngine::Resume(GameObject* target)
{
    Resume(target, false);
}

void TweenEngine::Resume(GameObject* target, bool includeChildren)
{
    OnObject(target, TweenFilter{}, &TweenEngine::ResumeTween, includeChildren);
}

void TweenEngine::ResumeOfKind(GameObject* target, String* kind)
{
    ResumeOfKind(target, kind, false);
}

void TweenEngine::ResumeOfKind(GameObject* target, String* kind, bool includeChildren)
{
    OnObject(target, KindFilter(kind), &TweenEngine::ResumeTween, includeChildren);
}

int32_t TweenEngine::CountAll()
{
    return GetRegistry()->Count();
}

int32_t TweenEngine::CountAllOfKind(String* kind)
{
    ravlex::NullCheck(kind);
    TableList* registry = GetRegistry();
    int32_t count = 0;
    for (int32_t i = 0; i < registry->Count(); ++i)
    {
        ravlex::Hashtable* table = registry->get_Item(i);
        auto* kindText = static_cast<String*>(
            ravlex::CastClass(table->get_Item(TweenKey(ArgKind)), ravlex::ClassOf<String>()));
        auto* methodText = static_cast<String*>(
            ravlex::CastClass(table->get_Item(TweenKey(ArgMethod)), ravlex::ClassOf<String>()));
        if (KindMatches(kindText, methodText, kind))
            ++count;
    }
    return count;
}

int32_t TweenEngine::Count(GameObject* target)
{
    return TweensOf(target)->Length();
}

int32_t TweenEngine::CountOfKind(GameObject* target, String* kind)
{
    return CountOn(target, KindFilter(kind));
}

} // namespace game
