// StaticEvent: a script event kept as a combined delegate in a static field of its class, where the collector sees
// its subscribers; firing calls them in the order they were added.
#pragma once

#include "kits/ravlex/Delegate.h"

namespace TavixEngine {

template <class Handler>
void AddStaticHandler(Handler*& event, Handler* handler)
{
    event = static_cast<Handler*>(ravlex::DelegateCombine(event, handler));
}

template <class Handler>
void RemoveStaticHandler(Handler*& event, Handler* handler)
{
    event = static_cast<Handler*>(ravlex::DelegateRemove(event, handler));
}

// For events without arguments.
template <class Handler>
void FireStaticEvent(Handler* event)
{
    if (event != nullptr)
        event->Invoke();
}

} // namespace TavixEngine
