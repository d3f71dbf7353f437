// EventHub: the game's one publish-subscribe table: handlers registered under an event name with one strict
// callback type per name, raised by name with zero to three arguments, forgotten at every scene load unless the
// name is permanent.
#pragma once

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Delegate.h"
#include "kits/ravlex/Dictionary.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {
struct GameObject;
}

namespace game {

struct EventCallbackKind {};
// The event callbacks: one type per argument list, so a handler of one list never runs for another.
template <class... A>
using EventCallbackOf = ravlex::DelegateOf<void(A...), EventCallbackKind>;
using EventCallback = EventCallbackOf<>;

// A handler added or removed with another type than the name's handlers, or removed from a name not in the table.
struct EventHubListenerError : ravlex::Exception {
    EventHubListenerError() = default;
    explicit EventHubListenerError(ravlex::String* message) : ravlex::Exception(message) {}
    RAVLEX_STAMP_CONSTRUCTOR(EventHubListenerError, ravlex::Exception)
};

// A name raised with other arguments than its handlers take (or whose entry holds no handler).
struct EventHubBroadcastError : ravlex::Exception {
    EventHubBroadcastError() = default;
    explicit EventHubBroadcastError(ravlex::String* message) : ravlex::Exception(message) {}
    RAVLEX_STAMP_CONSTRUCTOR(EventHubBroadcastError, ravlex::Exception)
};

class EventHub
{
public:
    template <class... A>
    static void AddHandler(ravlex::String* name, EventCallbackOf<A...>* handler)
    {
        OnHandlerAdding(name, handler);
        Table()->set_Item(name, ravlex::DelegateCombine(Table()->get_Item(name), handler));
    }

    template <class... A>
    static void RemoveHandler(ravlex::String* name, EventCallbackOf<A...>* handler)
    {
        OnHandlerRemoving(name, handler);
        Table()->set_Item(name, ravlex::DelegateRemove(Table()->get_Item(name), handler));
        OnHandlerRemoved(name);
    }

    // A name with no entry is ignored; an entry of another callback type (or a null one) raises
    // EventHubBroadcastError.
    template <class... A>
    static void Raise(ravlex::String* name, A... arguments)
    {
        ravlex::MulticastDelegate* entry = nullptr;
        if (!Table()->TryGetValue(name, entry))
            return;
        if (entry == nullptr || entry->GetClass() != ravlex::ClassOf<EventCallbackOf<A...>>())
            RaiseBroadcastMismatch(name);
        static_cast<EventCallbackOf<A...>*>(entry)->Invoke(arguments...);
    }

    static void MarkAsPermanent(ravlex::String* name);
    // Drops every entry whose name is not among the permanent ones (ordinal comparison).
    static void Cleanup();
    static void PrintEventTable();

    // The checks before a change; each leaves the table as it was when it raises.
    static void OnHandlerAdding(ravlex::String* name, ravlex::MulticastDelegate* handler);
    static void OnHandlerRemoving(ravlex::String* name, ravlex::MulticastDelegate* handler);
    // An entry left without handlers leaves the table.
    static void OnHandlerRemoved(ravlex::String* name);

    // The static state, made on first use: the table, the permanent names and the keeper's object.
    static ravlex::Dictionary<ravlex::String*, ravlex::MulticastDelegate*>* Table();
    static ravlex::List<ravlex::String*>* PermanentEvents();
    static TavixEngine::GameObject* Keeper();

private:
    [[noreturn]] static void RaiseBroadcastMismatch(ravlex::String* name);
};

} // namespace game

namespace ravlex {
// The callback types are the game's own generic delegate (TavixGame.EventCallback`N), not System.Action.
template <class... A>
struct ClassDecl<DelegateOf<void(A...), game::EventCallbackKind>> {
    static Class* Get()
    {
        using D = DelegateOf<void(A...), game::EventCallbackKind>;
        if constexpr (sizeof...(A) == 0)
            return BuildClass<D>("Assembly-CSharp.dll", "TavixGame", "EventCallback", &D::Describe);
        else
            return BuildGenericInstance<D>(GenericDefinition("Assembly-CSharp.dll", "TavixGame", "EventCallback",
                                                             static_cast<int>(sizeof...(A))),
                                           {detail::StorageClassOf<A>()...}, &D::Describe);
    }
};
} // namespace ravlex

RAVLEX_DECLARE_CLASS(game::EventHubListenerError)
RAVLEX_DECLARE_CLASS(game::EventHubBroadcastError)
