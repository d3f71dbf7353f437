// PersistentEvents: stored calls, callbacks and the callback list of events, and the family's registration.
#include "scripting/script/PersistentEvents.h"

#include "scripting/script/Color.h"
#include "scripting/script/ScriptAttributes.h"
#include "scripting/script/Vector2.h"

#include "kits/ravlex/Reflection.h"

#include <atomic>
#include <string>

namespace TavixEngine::Events {

namespace {

constexpr const char* kArgumentCountMessage = "Passed argument 'args' is invalid size. Expected size is ";
// The assembly a type name without one is looked up in first.
constexpr const char* kEngineAssemblySuffix = ", TavixEngine, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// The definitions, looked up once: invocations ask for them.
ravlex::Class* Definition(std::atomic<ravlex::Class*>* slots, const char* name, int arity)
{
    // The arity is used directly as the index, so it must be below the length of the array passed
    // in: 0 to 4 for the five-slot arrays, and 1 for the cached-argument array.
    std::atomic<ravlex::Class*>& slot = slots[arity];
    if (ravlex::Class* klass = slot.load(std::memory_order_acquire))
        return klass;
    // No lock is taken. Two threads that both find the slot empty both do the lookup and both
    // store, which is harmless as long as the lookup gives the same class for the same name and
    // arity.
    ravlex::Class* klass = ravlex::GenericDefinition(kEventsAssembly, kEventsNamespace, name, arity);
    // The release store pairs with the acquire load above, so a thread that sees the pointer also
    // sees what was written to the class before it was published.
    slot.store(klass, std::memory_order_release);
    return klass;
}

// Static storage starts zeroed, and a null slot means not looked up yet.
std::atomic<ravlex::Class*> gScriptEventDefinitions[5];
std::atomic<ravlex::Class*> gMethodEventCallbackDefinitions[5];
std::atomic<ravlex::Class*> gEventActionDefinitions[5];
// Indexed by arity like the others. With arity 1 as the one in use, slot 0 stays empty.
std::atomic<ravlex::Class*> gCachedArgumentDefinitions[2];

ravlex::String* Text(const char* text)
{
    return ravlex::StringNew(text);
}

} // namespace

namespace detail {

ravlex::Class* ScriptEventDefinition(int arity)
{
    return Definition(gScriptEventDefinitions, "ScriptEvent", arity);
}

ravlex::Class* MethodEventCallbackDefinition(int arity)
{
    return Definition(gMethodEventCallbackDefinitions, "MethodEventCallback", arity);
}

ravlex::Class* EventActionDefinition(int arity)
{
    return Definition(gEventActionDefinitions, "EventAction", arity);
}

ravlex::Class* CachedArgumentEventCallbackDefinition()
{
    return Definition(gCachedArgumentDefinitions, "CachedArgumentEventCallback", 1);
}

// Gives the type arguments with which the class instantiates the definition, as a reference rather
// than a copy. A class unrelated to the definition raises instead of giving an empty list, so
// callers can index the result.
const std::vector<ravlex::Class*>& TypeArgumentsOf(const ravlex::Class* klass, ravlex::Class* definition)
{
    const std::vector<ravlex::Class*>* arguments = ravlex::ClassGenericArgumentsOf(klass, definition);
    if (arguments == nullptr)
        ravlex::Raise<ravlex::InvalidOperationException>("The object is no instance of the generic event class.");
    return *arguments;
}

// Builds a new managed array in the order of the input. An empty vector gives an array of length
// 0, which the method search reads as a method without parameters.
ravlex::ArrayOf<ravlex::SystemType*>* TypeArray(const std::vector<ravlex::Class*>& classes)
{
    auto* types = ravlex::NewArray<ravlex::SystemType*>(static_cast<int32_t>(classes.size()));
    for (size_t i = 0; i < classes.size(); ++i)
        types->Elements()[i] = ravlex::ClassGetSystemType(classes[i]);
    return types;
}

// For callers that cannot go on without the class: a missing instance becomes an exception that
// names the definition, rather than a null pointer used later.
ravlex::Class* GenericInstanceOrRaise(ravlex::Class* definition, const std::vector<ravlex::Class*>& arguments)
{
    ravlex::Class* klass = ravlex::MakeGenericInstance(definition, arguments);
    if (klass == nullptr) {
        const std::string message = "No instance of " + definition->FullName() + " for these type arguments.";
        ravlex::Raise<ravlex::InvalidOperationException>(message.c_str());
    }
    return klass;
}

} // namespace detail

// EventCallback ----------------------------------------------------------------------------------------------

EventCallback::EventCallback(TavixEngine::Object* target, ravlex::MethodInfo* method)
{
    // The target is tested before the method, so when both are missing the exception names the
    // target.
    if (target == nullptr) // raw null test: the argument check refuses only a missing target
        ravlex::Raise<ravlex::ArgumentNullException>("Value cannot be null.\nParameter name: target");
    if (method == nullptr)
        ravlex::Raise<ravlex::ArgumentNullException>("Value cannot be null.\nParameter name: method");
}

// Decides whether a delegate can be called at all. A static method needs no target; an instance
// method needs a non-null one. With an instance method and no target the result is false, and
// Invoke then does nothing rather than raise.
bool EventCallback::CanInvoke(ravlex::Delegate* action)
{
    if (action == nullptr)
        return false;
    const auto* method = static_cast<const ravlex::Method*>(action->method_info);
    return (method != nullptr && method->IsStatic()) || action->m_target != nullptr;
}

void EventCallback::CheckArgument(ravlex::Object* argument, ravlex::SystemType* type)
{
    CheckArgumentOfClass(argument, ravlex::ClassFromSystemType(type));
}

void EventCallback::CheckArgumentOfClass(ravlex::Object* argument, ravlex::Class* type, int32_t index)
{
    // Null passes for whatever type is expected, and this test also keeps GetClass below from
    // being called on null.
    if (argument == nullptr || ravlex::IsInstance(argument, type) != nullptr)
        return;
    // The index serves the message alone. A string passed second where a float is expected reads:
    // Passed argument 'args[1]' is of the wrong type. Type:System.String Expected:System.Single.
    const std::string message = "Passed argument 'args[" + std::to_string(index) + "]' is of the wrong type. Type:" +
                                argument->GetClass()->FullName() + " Expected:" + type->FullName();
    ravlex::Raise<ravlex::ArgumentException>(message.c_str());
}

// Compares the runtime method behind the MethodInfo, not the MethodInfo object, so two reflection
// objects for one method count as the same. The target is compared by reference. A null action or
// method matches nothing.
bool EventCallback::ActionMatches(ravlex::Delegate* action, ravlex::Object* target, ravlex::MethodInfo* method)
{
    return action != nullptr && method != nullptr && action->m_target == target &&
           action->method_info == method->m_method;
}

void EventCallback::RaiseArgumentCount()
{
    ravlex::Raise<ravlex::ArgumentException>("Passed argument 'args' is of the wrong size.");
}

// MethodEventCallback ----------------------------------------------------------------------------------------

MethodEventCallback::MethodEventCallback(TavixEngine::Object* target, ravlex::MethodInfo* method)
    : EventCallback(target, method)
{
    // The base constructor has already refused a null target or method, so the method can be used
    // here without another test. In a zeroed new object m_Action is null, and combining leaves
    // just the new delegate.
    m_Action = static_cast<EventAction*>(ravlex::DelegateCombine(
        m_Action, ravlex::DelegateCreateForMethod<EventAction>(target, method->GetMetadataMethod())));
}

// Takes a finished delegate, which already carries its target and method, so the argument checks
// of the other constructor do not apply. This is also how a static method, which has no target,
// gets in.
MethodEventCallback::MethodEventCallback(EventAction* action)
{
    m_Action = static_cast<EventAction*>(ravlex::DelegateCombine(m_Action, action));
}

// The argument array is ignored, as the delegate takes no parameters. That lets this class serve
// both an event without arguments and a stored call in NoArgument mode on an event that has some.
void MethodEventCallback::Invoke(ravlex::ArrayOf<ravlex::Object*>*)
{
    if (CanInvoke(m_Action))
        m_Action->Invoke();
}

bool MethodEventCallback::Matches(ravlex::Object* target, ravlex::MethodInfo* method)
{
    return ActionMatches(m_Action, target, method);
}

// PersistentEventCall ----------------------------------------------------------------------------------------

PersistentEventCall::PersistentEventCall()
{
    // The cache must exist from the start, because ObjectArgumentType raises on a null one and
    // CreateRuntimeCallback reads its values directly.
    m_ArgumentValues = NewEventObject<EventArgumentCache>();
    // CreateRuntimeCallback skips a call whose state is 0, so a new call starts out switched on.
    m_ActiveState = 2;
}

bool PersistentEventCall::IsValid()
{
    // Uses the engine's equality, so a destroyed target makes the call invalid just as a missing
    // one does. AddValidCallbacksTo asks this before it spends time on a method lookup.
    return TavixEngine::Object::InequalityOperator(m_TargetObject, nullptr) &&
           !ravlex::StringIsNullOrEmpty(m_TargetMethod);
}

ravlex::SystemType* PersistentEventCall::ObjectArgumentType(EventArgumentCache* arguments)
{
    // The fallback for an empty type name and for a name that resolves to nothing.
    ravlex::SystemType* type = ravlex::ClassGetSystemType(ravlex::ClassOf<TavixEngine::Object>());
    ravlex::String* name = ravlex::NullCheck(arguments)->m_ObjectValueTypeName;
    if (ravlex::StringIsNullOrEmpty(name))
        return type;
    const std::string text = ravlex::StringToUtf8(name);
    ravlex::SystemType* found = nullptr;
    // A comma means the name already carries its assembly. Game.Item is first tried with the
    // engine's assembly appended and then as it stands; Game.Item, Game goes straight to the
    // second lookup.
    if (text.find(',') == std::string::npos)
        found = ravlex::TypeFindByName(ravlex::StringNew((text + kEngineAssemblySuffix).c_str()));
    if (found == nullptr)
        found = ravlex::TypeFindByName(name);
    // A stored name whose type no longer exists does not fail here. The search then goes on for a
    // method that takes the engine's base object.
    return found != nullptr ? found : type;
}

// Turns a stored call into something the event can invoke. Null means there is nothing to call:
// the call is switched off, there is no event, or no method fits. AddValidCallbacksTo leaves such
// calls out without an error.
EventCallback* PersistentEventCall::CreateRuntimeCallback(ScriptEventBase* event)
{
    if (m_ActiveState == 0 || event == nullptr)
        return nullptr;
    // The lookup goes through the event because in FromEvent mode the parameter types are those of
    // the event, which this call does not know.
    ravlex::MethodInfo* method = event->FindMethodForCall(this);
    if (method == nullptr)
        return nullptr;
    switch (static_cast<EventArgumentMode>(m_ArgumentMode)) {
    case EventArgumentMode::FromEvent:
        // Again left to the event, which alone knows the callback class for its own arguments.
        // ScriptEvent, for example, answers with a MethodEventCallback.
        return event->CreateCallbackForMethod(m_TargetObject, method);
    case EventArgumentMode::NoArgument:
        return NewEventObject<MethodEventCallback>(m_TargetObject, method);
    case EventArgumentMode::ObjectArgument:
        return CreateObjectArgumentCallback(m_TargetObject, method, m_ArgumentValues);
    case EventArgumentMode::IntArgument:
        // The argument is handed over when the callback is built. A later change to the cached
        // value reaches listeners only after MarkStoredCallsDirty and the rebuild that follows.
        return NewEventObject<CachedArgumentEventCallback<int32_t>>(m_TargetObject, method, m_ArgumentValues->m_IntValue);
    case EventArgumentMode::FloatArgument:
        return NewEventObject<CachedArgumentEventCallback<float>>(m_TargetObject, method, m_ArgumentValues->m_FloatValue);
    case EventArgumentMode::StringArgument: {
        // Reference types share one C++ body over Object*, but the object must still report the
        // instance for System.String as its class. The class is therefore made separately and
        // passed in.
        ravlex::Class* klass = detail::GenericInstanceOrRaise(detail::CachedArgumentEventCallbackDefinition(),
                                                              {ravlex::ClassOf<ravlex::String>()});
        return NewEventObjectOfClass<CachedArgumentEventCallback<ravlex::Object*>>(
            klass, m_TargetObject, method, static_cast<ravlex::Object*>(m_ArgumentValues->m_StringValue));
    }
    case EventArgumentMode::BoolArgument:
        return NewEventObject<CachedArgumentEventCallback<bool>>(m_TargetObject, method, m_ArgumentValues->m_BoolValue);
    }
    // A stored mode outside the enum has already left above, since FindMethodByMode finds no
    // method for it.
    return nullptr;
}

// The argument type is known only as a stored name, so no C++ template can be chosen in advance.
// The callback class is made at run time and its constructor is found and called through
// reflection.
EventCallback* PersistentEventCall::CreateObjectArgumentCallback(TavixEngine::Object* target, ravlex::MethodInfo* method,
                                                                 EventArgumentCache* arguments)
{
    ravlex::Class* argumentClass = ravlex::ClassFromSystemType(ObjectArgumentType(arguments));
    ravlex::Class* callbackClass =
        ravlex::MakeGenericInstance(detail::CachedArgumentEventCallbackDefinition(), {argumentClass});
    // The parameter list must match the constructor exactly, with the argument's own class last:
    // for a Component argument that is Object, MethodInfo, Component.
    const ravlex::Method* constructor = ravlex::ClassGetConstructor(
        callbackClass, {ravlex::ClassOf<TavixEngine::Object>(), ravlex::ClassOf<ravlex::MethodInfo>(), argumentClass});
    if (constructor == nullptr)
        return nullptr;
    TavixEngine::Object* value = arguments->m_ObjectValue;
    // A live value that does not fit the parameter type is replaced by null, so the method is
    // still called but without it. For a method that takes a Component, a stored object of another
    // kind arrives as null. The comparison comes first because GetClass cannot be called on a null
    // value.
    if (TavixEngine::Object::InequalityOperator(value, nullptr) &&
        !ravlex::ClassIsSubclassOf(value->GetClass(), argumentClass))
        value = nullptr;
    // The order has to be that of the constructor's parameters looked up above.
    void* constructorArguments[] = {target, method, value};
    ravlex::Object* callback = ravlex::ObjectNewByConstructor(callbackClass, constructor, constructorArguments);
    return static_cast<EventCallback*>(ravlex::IsInstance(callback, ravlex::ClassOf<EventCallback>()));
}

// PersistentEventCallGroup -----------------------------------------------------------------------------------

PersistentEventCallGroup::PersistentEventCallGroup()
{
    m_CallEntries = ravlex::New<ravlex::List<PersistentEventCall*>>();
}

// Callbacks are added in the order of the stored calls, which becomes their order of invocation.
// An invalid call is skipped but stays in the list, so the next rebuild considers it again.
void PersistentEventCallGroup::AddValidCallbacksTo(EventCallbackList* callbacks, ScriptEventBase* event)
{
    for (int32_t i = 0; i < m_CallEntries->Count(); ++i) {
        PersistentEventCall* call = m_CallEntries->get_Item(i);
        if (!ravlex::NullCheck(call)->IsValid())
            continue;
        if (EventCallback* callback = call->CreateRuntimeCallback(event))
            callbacks->AddPersistent(callback);
    }
}

// EventCallbackList ------------------------------------------------------------------------------------------

EventCallbackList::EventCallbackList()
{
    // The first list is derived from the stored calls and can be thrown away and rebuilt. The
    // second holds what code added at run time and has no other source. The third is filled only
    // while an invocation runs.
    m_PersistentCallbacks = ravlex::New<ravlex::List<EventCallback*>>();
    m_RuntimeCallbacks = ravlex::New<ravlex::List<EventCallback*>>();
    m_InvokingCallbacks = ravlex::New<ravlex::List<EventCallback*>>();
}

void EventCallbackList::AddPersistent(EventCallback* callback)
{
    m_PersistentCallbacks->Add(callback);
}

void EventCallbackList::AddRuntime(EventCallback* callback)
{
    m_RuntimeCallbacks->Add(callback);
}

// Removes every callback that matches, not just the first. Matches are collected in one pass and
// removed in another, so the list does not change while Matches is being asked.
void EventCallbackList::RemoveRuntime(ravlex::Object* target, ravlex::MethodInfo* method)
{
    auto* matching = ravlex::New<ravlex::List<EventCallback*>>();
    for (int32_t i = 0; i < m_RuntimeCallbacks->Count(); ++i) {
        EventCallback* callback = m_RuntimeCallbacks->get_Item(i);
        if (callback->Matches(target, method))
            matching->Add(callback);
    }
    // Runs from the end so that a removal does not shift entries still to be visited. With matches
    // at 0 and 2 of three, it removes index 2, keeps 1, then removes 0; the index 0 entry has not
    // moved.
    for (int32_t i = m_RuntimeCallbacks->Count() - 1; i >= 0; --i)
        if (matching->Contains(m_RuntimeCallbacks->get_Item(i)))
            m_RuntimeCallbacks->RemoveAt(i);
}

// Leaves the runtime callbacks alone, because they could not be rebuilt from the stored calls.
void EventCallbackList::ClearPersistent()
{
    m_PersistentCallbacks->Clear();
}

void EventCallbackList::InvokeAll(ravlex::ArrayOf<ravlex::Object*>* arguments)
{
    // The loop walks a copy, so a listener that adds or removes callbacks changes the source lists
    // and not the pass under way. Stored callbacks run before runtime ones.
    m_InvokingCallbacks->AddRange(m_PersistentCallbacks);
    m_InvokingCallbacks->AddRange(m_RuntimeCallbacks);
    // A listener that throws ends the invocation; its copy must not be left for the next one to call again.
    try {
        for (int32_t i = 0; i < m_InvokingCallbacks->Count(); ++i)
            m_InvokingCallbacks->get_Item(i)->Invoke(arguments);
    } catch (...) {
        m_InvokingCallbacks->Clear();
        // Passes the same exception on to the caller of the event; the listeners after the failing
        // one are not called.
        throw;
    }
    // Must be empty before the next invocation, which appends to this list. Leftovers would be
    // called a second time.
    m_InvokingCallbacks->Clear();
}

// ScriptEventBase --------------------------------------------------------------------------------------------

ScriptEventBase::ScriptEventBase()
{
    // Starts dirty so that the first invocation turns the stored calls into callbacks.
    m_StoredCallsDirty = true;
    m_CallbackList = NewEventObject<EventCallbackList>();
    m_StoredCalls = NewEventObject<PersistentEventCallGroup>();
}

void ScriptEventBase::SetEventTypeName()
{
    // Takes the class of the actual object, so a derived event records its own name rather than
    // that of this base.
    if (GetClass() != nullptr)
        m_EventTypeName = ravlex::TypeGetAssemblyQualifiedName(ravlex::ClassGetSystemType(GetClass()));
}

// Goes into the runtime list directly and leaves the dirty flag alone, so adding a listener causes
// no rebuild of the stored calls.
void ScriptEventBase::AddRuntimeCallback(EventCallback* callback)
{
    m_CallbackList->AddRuntime(callback);
}

void ScriptEventBase::RemoveRuntimeCallbacks(ravlex::Object* target, ravlex::MethodInfo* method)
{
    m_CallbackList->RemoveRuntime(target, method);
}

void ScriptEventBase::InvokeWithArguments(ravlex::ArrayOf<ravlex::Object*>* arguments)
{
    // Has to come before InvokeAll, which sees only callbacks that already exist. When nothing has
    // changed, this costs a single flag test.
    RebuildStoredCallsIfDirty();
    m_CallbackList->InvokeAll(arguments);
}

void ScriptEventBase::MarkStoredCallsDirty()
{
    // The rebuild appends, so the old callbacks must go first. Without this, an event with two
    // stored calls would hold four callbacks after the next rebuild and call each method twice.
    m_CallbackList->ClearPersistent();
    m_StoredCallsDirty = true;
}

void ScriptEventBase::RebuildStoredCallsIfDirty()
{
    if (!m_StoredCallsDirty)
        return;
    // A call that is invalid at this moment is left out, and stays out until MarkStoredCallsDirty
    // asks for another rebuild.
    m_StoredCalls->AddValidCallbacksTo(m_CallbackList, this);
    m_StoredCallsDirty = false;
}

ravlex::MethodInfo* ScriptEventBase::FindMethodForCall(PersistentEventCall* call)
{
    // Resolved whatever the mode is, though FindMethodByMode uses it in ObjectArgument mode alone.
    ravlex::SystemType* argumentType = PersistentEventCall::ObjectArgumentType(call->m_ArgumentValues);
    return FindMethodByMode(call->m_TargetMethod, call->m_TargetObject, call->m_ArgumentMode, argumentType);
}

// Translates the mode into the parameter list the method must have: none, or exactly one of a
// fixed class. FromEvent is the exception and asks the virtual FindMethodByName, because the list
// then depends on the event class.
ravlex::MethodInfo* ScriptEventBase::FindMethodByMode(ravlex::String* name, TavixEngine::Object* target, int32_t mode,
                                                      ravlex::SystemType* argumentType)
{
    ravlex::Class* parameter = nullptr;
    switch (static_cast<EventArgumentMode>(mode)) {
    case EventArgumentMode::FromEvent:
        return FindMethodByName(name, target);
    case EventArgumentMode::NoArgument:
        return FindCompatibleMethod(target, name, ravlex::NewArray<ravlex::SystemType*>(0));
    case EventArgumentMode::ObjectArgument:
        // Without a type, the method is expected to take the engine's base object.
        parameter = argumentType != nullptr ? ravlex::ClassFromSystemType(argumentType)
                                            : ravlex::ClassOf<TavixEngine::Object>();
        break;
    case EventArgumentMode::IntArgument:
        parameter = ravlex::ClassOf<int32_t>();
        break;
    case EventArgumentMode::FloatArgument:
        parameter = ravlex::ClassOf<float>();
        break;
    case EventArgumentMode::StringArgument:
        parameter = ravlex::ClassOf<ravlex::String>();
        break;
    case EventArgumentMode::BoolArgument:
        parameter = ravlex::ClassOf<bool>();
        break;
    default:
        return nullptr;
    }
    // The remaining modes share this search with one parameter. IntArgument, for instance, looks
    // for a method whose parameter list is a single int32_t.
    return FindCompatibleMethod(target, name, detail::TypeArray({parameter}));
}

// Searches from the target's own class upwards, so the nearest declaration wins over one in a base
// class. Returns null when no class on the way has a fitting method.
ravlex::MethodInfo* ScriptEventBase::FindCompatibleMethod(ravlex::Object* target, ravlex::String* name,
                                                          ravlex::ArrayOf<ravlex::SystemType*>* parameterTypes)
{
    ravlex::NullCheck(target);
    std::vector<ravlex::Class*> wanted;
    for (int32_t i = 0; i < parameterTypes->Length(); ++i)
        wanted.push_back(ravlex::ClassFromSystemType(parameterTypes->Elements()[i]));
    const std::string methodName = ravlex::StringToUtf8(name);
    ravlex::Class* root = ravlex::ClassOf<ravlex::Object>();
    // Stops before the root class, so a method declared just on System.Object is not found by
    // name.
    for (ravlex::Class* type = target->GetClass(); type != nullptr && type != root; type = type->parent) {
        const ravlex::Method* method = ravlex::ClassGetInstanceMethod(type, methodName.c_str(), wanted);
        if (method == nullptr)
            continue;
        bool agree = true;
        // Wanted and declared parameters must both be primitive or both not be. A wanted int
        // against a parameter of type Object is refused, since one is a bare value and the other a
        // reference. With no parameters the loop does not run and the method is accepted.
        for (size_t i = 0; i < wanted.size(); ++i)
            agree = agree && ravlex::ClassIsPrimitive(method->parameters[i]->klass) == ravlex::ClassIsPrimitive(wanted[i]);
        // A refusal here does not end the search; the base classes still get their turn.
        if (agree)
            return ravlex::MethodInfoFor(method);
    }
    return nullptr;
}

// Empty because nothing has to be prepared for storing; the receiver interface asks for the method
// all the same.
void ScriptEventBase::OnBeforeSerialize()
{
}

void ScriptEventBase::OnAfterDeserialize()
{
    // Loading may have replaced the stored calls, so callbacks built from the earlier ones are
    // dropped and rebuilt at the next invocation.
    MarkStoredCallsDirty();
    // The type name is a stored field itself, so loading may have brought in an old one. Writing
    // it afterwards makes it agree with the actual class.
    SetEventTypeName();
}

ravlex::String* ScriptEventBase::ToString()
{
    return ravlex::StringConcat({Text(GetClass()->FullName().c_str()), Text(" "), m_EventTypeName});
}

// ScriptEvent ------------------------------------------------------------------------------------------------

ScriptEvent::ScriptEvent()
{
    // Kept for the life of the event so that Invoke need not allocate an empty array each time.
    m_InvokeArguments = ravlex::NewArray<ravlex::Object*>(0);
}

void ScriptEvent::Invoke()
{
    InvokeWithArguments(m_InvokeArguments);
}

void ScriptEvent::AddAction(EventAction* action)
{
    // Makes a new callback on each call and does not look for duplicates. An action added twice
    // runs twice, and one RemoveAction takes out both, as both match.
    AddRuntimeCallback(NewEventObject<MethodEventCallback>(action));
}

void ScriptEvent::RemoveAction(EventAction* action)
{
    ravlex::NullCheck(action);
    // Removal goes by target and method, not by the delegate object, so a second delegate made for
    // the same pair removes the first one's callback.
    RemoveRuntimeCallbacks(action->m_target,
                           ravlex::MethodInfoFor(static_cast<const ravlex::Method*>(action->method_info)));
}

ravlex::MethodInfo* ScriptEvent::FindMethodByName(ravlex::String* name, TavixEngine::Object* target)
{
    // This event has no arguments, so FromEvent mode finds the same method here as NoArgument
    // would.
    return FindCompatibleMethod(target, name, ravlex::NewArray<ravlex::SystemType*>(0));
}

EventCallback* ScriptEvent::CreateCallbackForMethod(TavixEngine::Object* target, ravlex::MethodInfo* method)
{
    return NewEventObject<MethodEventCallback>(target, method);
}

} // namespace TavixEngine::Events

namespace events = TavixEngine::Events;

// A stored call keeps its mode as a number, so changing the value of an enumerator would give
// existing data another meaning.
RAVLEX_DEFINE_CLASS(events::EventArgumentMode, "TavixEngine.dll", "TavixEngine.Events", "EventArgumentMode")
{
    b.Value("FromEvent", events::EventArgumentMode::FromEvent);
    b.Value("NoArgument", events::EventArgumentMode::NoArgument);
    b.Value("ObjectArgument", events::EventArgumentMode::ObjectArgument);
    b.Value("IntArgument", events::EventArgumentMode::IntArgument);
    b.Value("FloatArgument", events::EventArgumentMode::FloatArgument);
    b.Value("StringArgument", events::EventArgumentMode::StringArgument);
    b.Value("BoolArgument", events::EventArgumentMode::BoolArgument);
}

// Stored fields are private and marked; each also reads data stored under its former name.
RAVLEX_DEFINE_CLASS(events::EventArgumentCache, "TavixEngine.dll", "TavixEngine.Events", "EventArgumentCache")
{
    using TavixEngine::SerializeField;
    using TavixEngine::Serialization::FormerlySerializedAs;
    constexpr uint16_t kPrivate = ravlex::FieldAttributes::Private;
    b.Flags(ravlex::TypeAttributes::Serializable);
    FormerlySerializedAs(RAVLEX_FIELD(m_ObjectValue, kPrivate).Attribute<SerializeField>(), "objectArgument");
    FormerlySerializedAs(RAVLEX_FIELD(m_ObjectValueTypeName, kPrivate).Attribute<SerializeField>(),
                         "objectArgumentAssemblyTypeName");
    FormerlySerializedAs(RAVLEX_FIELD(m_IntValue, kPrivate).Attribute<SerializeField>(), "intArgument");
    FormerlySerializedAs(RAVLEX_FIELD(m_FloatValue, kPrivate).Attribute<SerializeField>(), "floatArgument");
    FormerlySerializedAs(RAVLEX_FIELD(m_StringValue, kPrivate).Attribute<SerializeField>(), "stringArgument");
    // Has no former name, unlike the five fields above.
    RAVLEX_FIELD(m_BoolValue, kPrivate).Attribute<SerializeField>();
    RAVLEX_METHODS(get_objectArgument, get_objectArgumentAssemblyTypeName, get_intArgument,
                   get_floatArgument, get_stringArgument, get_boolArgument);
}

RAVLEX_DEFINE_CLASS(events::EventCallback, "TavixEngine.dll", "TavixEngine.Events", "EventCallback")
{
    // Invoke and Matches are virtual because EventCallbackList holds callbacks of different
    // classes and calls them through this base.
    b.VirtualMethod("Invoke", &events::EventCallback::Invoke, ravlex::MethodAttributes::Family);
    b.VirtualMethod("Matches", &events::EventCallback::Matches, ravlex::MethodAttributes::Family);
    b.Method("CanInvoke", &events::EventCallback::CanInvoke, ravlex::MethodAttributes::Family);
    b.Method("CheckArgument", &events::EventCallback::CheckArgument, ravlex::MethodAttributes::Family);
}

RAVLEX_DEFINE_CLASS(events::MethodEventCallback, "TavixEngine.dll", "TavixEngine.Events", "MethodEventCallback")
{
    b.Parent<events::EventCallback>();
    b.Field("m_Action", &events::MethodEventCallback::m_Action, ravlex::FieldAttributes::Private);
    b.Constructor<TavixEngine::Object*, ravlex::MethodInfo*>();
    b.Constructor<events::EventAction*>();
    b.VirtualMethod("Invoke", &events::MethodEventCallback::Invoke, ravlex::MethodAttributes::Family);
    b.VirtualMethod("Matches", &events::MethodEventCallback::Matches, ravlex::MethodAttributes::Family);
}

RAVLEX_DEFINE_CLASS(events::PersistentEventCall, "TavixEngine.dll", "TavixEngine.Events", "PersistentEventCall")
{
    using TavixEngine::SerializeField;
    using TavixEngine::Serialization::FormerlySerializedAs;
    constexpr uint16_t kPrivate = ravlex::FieldAttributes::Private;
    b.Flags(ravlex::TypeAttributes::Serializable);
    FormerlySerializedAs(RAVLEX_FIELD(m_TargetObject, kPrivate).Attribute<SerializeField>(), "instance");
    FormerlySerializedAs(RAVLEX_FIELD(m_TargetMethod, kPrivate).Attribute<SerializeField>(), "methodName");
    FormerlySerializedAs(RAVLEX_FIELD(m_ArgumentMode, kPrivate).Attribute<SerializeField>(), "mode");
    FormerlySerializedAs(RAVLEX_FIELD(m_ArgumentValues, kPrivate).Attribute<SerializeField>(), "arguments");
    // Held in a variable because two former names are attached to the same field; data stored
    // under either one ends up in m_ActiveState.
    auto active = RAVLEX_FIELD(m_ActiveState, kPrivate).Attribute<SerializeField>();
    FormerlySerializedAs(active, "m_Enabled");
    FormerlySerializedAs(active, "enabled");
    RAVLEX_METHODS(get_target, get_methodName, get_mode, get_arguments, IsValid, CreateRuntimeCallback);
    // Registered by itself because it is private, while the methods in the list above are given no
    // attributes of their own.
    b.Method("CreateObjectArgumentCallback", &events::PersistentEventCall::CreateObjectArgumentCallback,
             ravlex::MethodAttributes::Private);
}

RAVLEX_DEFINE_CLASS(events::PersistentEventCallGroup, "TavixEngine.dll", "TavixEngine.Events", "PersistentEventCallGroup")
{
    b.Flags(ravlex::TypeAttributes::Serializable);
    TavixEngine::Serialization::FormerlySerializedAs(
        RAVLEX_FIELD(m_CallEntries, ravlex::FieldAttributes::Private).Attribute<TavixEngine::SerializeField>(),
        "m_Listeners");
    RAVLEX_METHODS(AddValidCallbacksTo);
}

RAVLEX_DEFINE_CLASS(events::EventCallbackList, "TavixEngine.dll", "TavixEngine.Events", "EventCallbackList")
{
    constexpr uint16_t kPrivate = ravlex::FieldAttributes::Private;
    // None of the three lists is marked for storing. What must survive a save is in
    // PersistentEventCallGroup, and the callbacks are made from it again.
    RAVLEX_FIELD(m_PersistentCallbacks, kPrivate);
    RAVLEX_FIELD(m_RuntimeCallbacks, kPrivate);
    RAVLEX_FIELD(m_InvokingCallbacks, kPrivate);
    RAVLEX_METHODS(AddPersistent, AddRuntime, RemoveRuntime, ClearPersistent, InvokeAll);
}

RAVLEX_DEFINE_CLASS(events::ScriptEventBase, "TavixEngine.dll", "TavixEngine.Events", "ScriptEventBase")
{
    using TavixEngine::SerializeField;
    constexpr uint16_t kPrivate = ravlex::FieldAttributes::Private;
    // The receiver interface is what brings in OnAfterDeserialize. Without it, loaded stored calls
    // would not mark the event dirty.
    b.Flags(ravlex::TypeAttributes::Serializable).Interface<TavixEngine::ISerializationCallbackReceiver>();
    RAVLEX_FIELD(m_CallbackList, kPrivate);
    TavixEngine::Serialization::FormerlySerializedAs(RAVLEX_FIELD(m_StoredCalls, kPrivate).Attribute<SerializeField>(),
                                                     "m_PersistentListeners");
    RAVLEX_FIELD(m_EventTypeName, kPrivate).Attribute<SerializeField>();
    RAVLEX_FIELD(m_StoredCallsDirty, kPrivate);
    // These two virtual methods are the part an event class supplies for its own arguments: one
    // finds the method, the other wraps it in a callback. ScriptEvent below shows the version
    // without arguments.
    b.VirtualMethod("FindMethodByName", &events::ScriptEventBase::FindMethodByName, ravlex::MethodAttributes::Family);
    b.VirtualMethod("CreateCallbackForMethod", &events::ScriptEventBase::CreateCallbackForMethod,
                    ravlex::MethodAttributes::Family);
    RAVLEX_METHODS(AddRuntimeCallback, RemoveRuntimeCallbacks, InvokeWithArguments, MarkStoredCallsDirty,
                   RebuildStoredCallsIfDirty, FindMethodForCall, FindMethodByMode, FindCompatibleMethod, ToString);
    b.VirtualMethod("OnBeforeSerialize", &events::ScriptEventBase::OnBeforeSerialize);
    b.VirtualMethod("OnAfterDeserialize", &events::ScriptEventBase::OnAfterDeserialize);
}

RAVLEX_DEFINE_CLASS(events::ScriptEvent, "TavixEngine.dll", "TavixEngine.Events", "ScriptEvent")
{
    b.Parent<events::ScriptEventBase>().Flags(ravlex::TypeAttributes::Serializable);
    events::detail::RegisterEventConstructor<events::ScriptEvent>(b);
    // Not marked for storing, since the constructor creates the array anew.
    RAVLEX_FIELD(m_InvokeArguments, ravlex::FieldAttributes::Private);
    RAVLEX_METHODS(Invoke, AddAction, RemoveAction);
    b.VirtualMethod("FindMethodByName", &events::ScriptEvent::FindMethodByName, ravlex::MethodAttributes::Family);
    b.VirtualMethod("CreateCallbackForMethod", &events::ScriptEvent::CreateCallbackForMethod,
                    ravlex::MethodAttributes::Family);
}

// The family's instances the program has code for, registered at start so stored data and reflection find them:
// reference-type arguments share the bodies over System.Object.
namespace {
using ravlex::Object;
// Naming an instance here makes the compiler generate its code, which cannot be produced at run
// time. An event over another class type needs no entry, because it runs on the Object* body. A
// value type such as Color has its own size and layout and therefore its own entries, one for each
// generic class it is used with.
const ravlex::ClassAutoRegister kEventFamily[] = {
    ravlex::ClassAutoRegister(&ravlex::ClassDecl<events::ScriptEventOf<Object*>>::Get),
    ravlex::ClassAutoRegister(&ravlex::ClassDecl<events::ScriptEventOf<TavixEngine::Color>>::Get),
    ravlex::ClassAutoRegister(&ravlex::ClassDecl<events::ScriptEventOf<float>>::Get),
    ravlex::ClassAutoRegister(&ravlex::ClassDecl<events::ScriptEventOf<TavixEngine::Vector2>>::Get),
    ravlex::ClassAutoRegister(&ravlex::ClassDecl<events::ScriptEventOf<bool>>::Get),
    ravlex::ClassAutoRegister(&ravlex::ClassDecl<events::ScriptEventOf<Object*, Object*>>::Get),
    ravlex::ClassAutoRegister(&ravlex::ClassDecl<events::ScriptEventOf<Object*, Object*, Object*>>::Get),
    ravlex::ClassAutoRegister(&ravlex::ClassDecl<events::ScriptEventOf<Object*, Object*, Object*, Object*>>::Get),
    ravlex::ClassAutoRegister(&ravlex::ClassDecl<events::MethodEventCallbackOf<Object*>>::Get),
    ravlex::ClassAutoRegister(&ravlex::ClassDecl<events::MethodEventCallbackOf<TavixEngine::Color>>::Get),
    ravlex::ClassAutoRegister(&ravlex::ClassDecl<events::MethodEventCallbackOf<float>>::Get),
    ravlex::ClassAutoRegister(&ravlex::ClassDecl<events::MethodEventCallbackOf<TavixEngine::Vector2>>::Get),
    ravlex::ClassAutoRegister(&ravlex::ClassDecl<events::MethodEventCallbackOf<bool>>::Get),
    ravlex::ClassAutoRegister(&ravlex::ClassDecl<events::MethodEventCallbackOf<int32_t>>::Get),
    ravlex::ClassAutoRegister(&ravlex::ClassDecl<events::MethodEventCallbackOf<Object*, Object*>>::Get),
    ravlex::ClassAutoRegister(&ravlex::ClassDecl<events::MethodEventCallbackOf<Object*, Object*, Object*>>::Get),
    ravlex::ClassAutoRegister(&ravlex::ClassDecl<events::MethodEventCallbackOf<Object*, Object*, Object*, Object*>>::Get),
    ravlex::ClassAutoRegister(&ravlex::ClassDecl<events::CachedArgumentEventCallback<Object*>>::Get),
    ravlex::ClassAutoRegister(&ravlex::ClassDecl<events::CachedArgumentEventCallback<float>>::Get),
    ravlex::ClassAutoRegister(&ravlex::ClassDecl<events::CachedArgumentEventCallback<int32_t>>::Get),
    ravlex::ClassAutoRegister(&ravlex::ClassDecl<events::CachedArgumentEventCallback<bool>>::Get),
};
} // namespace
