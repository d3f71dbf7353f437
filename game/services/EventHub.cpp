// EventHub: the event table, its checks, its cleanup at scene loads and its listing.
#include "game/services/EventHub.h"

#include "game/names/ServiceNames.h"
#include "game/services/EventHubKeeper.h"
#include "game/sprites/ScriptClassCast.h"

#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"

#include "kits/ravlex/Metadata.h"

namespace game {

namespace {

// Script references in static storage, where the collector sees them.
ravlex::Dictionary<ravlex::String*, ravlex::MulticastDelegate*>* s_EventTable = nullptr;
ravlex::List<ravlex::String*>* s_PermanentEvents = nullptr;
TavixEngine::GameObject* s_EventHubKeeper = nullptr;

// The type's text with its argument types, as the callback's own text shows it: the one-argument forms differ only
// there.
ravlex::String* HubTypeName(ravlex::MulticastDelegate* callback)
{
    return ravlex::StringNew(ravlex::TypeGetName(&ravlex::NullCheck(callback)->GetClass()->byval).c_str());
}

template <class E>
[[noreturn]] void RaiseHubError(const char* format, std::initializer_list<ravlex::Object*> arguments)
{
    ravlex::Raise(ravlex::New<E>(ravlex::StringFormat(ravlex::StringNew(format), arguments)));
}

// The keeper's object carries the cleanup at scene loads. One destroyed while handlers are still added (a test
// tearing its scene down, a script destroying it by name) is made again, or the table would never be cleaned.
void EnsureHubKeeper()
{
    if (TavixEngine::Alive(s_EventHubKeeper))
        return;
    s_EventHubKeeper = TavixEngine::GameObject::New(ravlex::StringNew(names::kEventHubObjectName));
    s_EventHubKeeper->AddComponentOfType(TypeOf<EventHubKeeper>());
}

} // namespace

ravlex::Dictionary<ravlex::String*, ravlex::MulticastDelegate*>* EventHub::Table()
{
    if (s_EventTable == nullptr)
    {
        s_EventTable = ravlex::New<ravlex::Dictionary<ravlex::String*, ravlex::MulticastDelegate*>>();
        s_PermanentEvents = ravlex::New<ravlex::List<ravlex::String*>>();
        EnsureHubKeeper();
    }
    return s_EventTable;
}

ravlex::List<ravlex::String*>* EventHub::PermanentEvents()
{
    Table();
    return s_PermanentEvents;
}

TavixEngine::GameObject* EventHub::Keeper()
{
    Table();
    return s_EventHubKeeper;
}

void EventHub::OnHandlerAdding(ravlex::String* name, ravlex::MulticastDelegate* handler)
{
    ravlex::Dictionary<ravlex::String*, ravlex::MulticastDelegate*>* table = Table();
    EnsureHubKeeper();
    if (!table->ContainsKey(name))
        table->Add(name, nullptr);
    ravlex::MulticastDelegate* entry = table->get_Item(name);
    // A null handler for a name that has handlers is a null reference, as its type cannot be read.
    if (entry != nullptr && entry->GetClass() != ravlex::NullCheck(handler)->GetClass())
        RaiseHubError<EventHubListenerError>(names::kEventAddMismatchFormat,
                                             {name, HubTypeName(entry), HubTypeName(handler)});
}

void EventHub::OnHandlerRemoving(ravlex::String* name, ravlex::MulticastDelegate* handler)
{
    ravlex::MulticastDelegate* entry = nullptr;
    if (!Table()->TryGetValue(name, entry))
        RaiseHubError<EventHubListenerError>(names::kEventRemoveUnknownFormat, {name});
    if (entry == nullptr)
        RaiseHubError<EventHubListenerError>(names::kEventRemoveNoListenersFormat, {name});
    if (entry->GetClass() != ravlex::NullCheck(handler)->GetClass())
        RaiseHubError<EventHubListenerError>(names::kEventRemoveMismatchFormat,
                                             {name, HubTypeName(entry), HubTypeName(handler)});
}

void EventHub::OnHandlerRemoved(ravlex::String* name)
{
    ravlex::MulticastDelegate* entry = nullptr;
    if (Table()->TryGetValue(name, entry) && entry == nullptr)
        Table()->Remove(name);
}

void EventHub::MarkAsPermanent(ravlex::String* name)
{
    PermanentEvents()->Add(name);
}

void EventHub::Cleanup()
{
    ravlex::Dictionary<ravlex::String*, ravlex::MulticastDelegate*>* table = Table();
    // Collected first: the table cannot change under its own walk.
    auto* doomed = ravlex::New<ravlex::List<ravlex::String*>>();
    for (ravlex::String* name : table->Keys())
    {
        bool permanent = false;
        for (int32_t i = 0; i < s_PermanentEvents->Count() && !permanent; ++i)
            permanent = ravlex::StringEquals(name, s_PermanentEvents->get_Item(i), ravlex::StringComparison::Ordinal);
        if (!permanent)
            doomed->Add(name);
    }
    for (int32_t i = 0; i < doomed->Count(); ++i)
        table->Remove(doomed->get_Item(i));
}

void EventHub::PrintEventTable()
{
    TavixEngine::Debug::Log(ravlex::StringNew(names::kEventTableHeader));
    for (auto entry : ravlex::DictionaryRange<ravlex::String*, ravlex::MulticastDelegate*, ravlex::DictionaryPart::Pair>{
             Table()})
        TavixEngine::Debug::Log(ravlex::StringConcat(
            {ravlex::StringNew(names::kEventTableKeyPrefix), entry.get_Key(),
             ravlex::StringNew(names::kEventTableValuePrefix), ravlex::ObjectToString(entry.get_Value())}));
    TavixEngine::Debug::Log(ravlex::StringNew(names::kEventTableFooter));
}

void EventHub::RaiseBroadcastMismatch(ravlex::String* name)
{
    RaiseHubError<EventHubBroadcastError>(names::kEventBroadcastMismatchFormat, {name});
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::EventHubListenerError, "Assembly-CSharp.dll", "TavixGame", "EventHubListenerError")
{
    b.Parent<ravlex::Exception>();
}

RAVLEX_DEFINE_CLASS(game::EventHubBroadcastError, "Assembly-CSharp.dll", "TavixGame", "EventHubBroadcastError")
{
    b.Parent<ravlex::Exception>();
}

namespace {
// The argument lists the game's events carry: none, a number, a count, a text, a text with a number, with a flag and
// with two flags.
const ravlex::ClassAutoRegister kEventCallbackRegistration(&ravlex::ClassOf<game::EventCallback>);
const ravlex::ClassAutoRegister kFloatCallbackRegistration(&ravlex::ClassOf<game::EventCallbackOf<float>>);
const ravlex::ClassAutoRegister kIntCallbackRegistration(&ravlex::ClassOf<game::EventCallbackOf<int32_t>>);
const ravlex::ClassAutoRegister kTextCallbackRegistration(&ravlex::ClassOf<game::EventCallbackOf<ravlex::String*>>);
const ravlex::ClassAutoRegister kTextFloatCallbackRegistration(
    &ravlex::ClassOf<game::EventCallbackOf<ravlex::String*, float>>);
const ravlex::ClassAutoRegister kTextFlagCallbackRegistration(
    &ravlex::ClassOf<game::EventCallbackOf<ravlex::String*, bool>>);
const ravlex::ClassAutoRegister kTextFlagsCallbackRegistration(
    &ravlex::ClassOf<game::EventCallbackOf<ravlex::String*, bool, bool>>);
} // namespace
