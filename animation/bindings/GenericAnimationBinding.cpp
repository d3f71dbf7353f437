// GenericAnimationBinding: the field tables of native and script classes, the bind rules and the value accessors.
#include "animation/bindings/GenericAnimationBinding.h"

#include <cmath>

#include "animation/bindings/AnimatedFieldTable.h"
#include "core/Crc32.h"
#include "core/LabeledArray.h"
#include "core/MemoryManager.h"
#include "object/AnimationBinding.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/GlobalCallbacks.h"
#include "object/Transform.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/MonoScript.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/ScriptingRuntime.h"

namespace
{
// Class IDs 0 to 235 index the native table array directly, so both native and custom binding
// reject IDs of 236 and up before going further.
constexpr int32_t kNativeTableCount = 236;
constexpr float kBoolWriteThreshold = 0.001f;

// Both kinds of table are built on first use. Native ones sit at the index of the component's own
// class and stay until cleanup; script ones are found by comparing class pointers and can be
// emptied earlier by ClearScriptFieldTables. The store owns the tables through raw pointers, so
// they must be freed before it is deleted.
struct FieldTableStore
{
    AnimatedFieldTable* nativeTables[kNativeTableCount] = {};
    LabeledArray<AnimatedFieldTable*> scriptTables{kMemDynamicArray};
    uint32_t isActiveAttribute = 0;
};

// Null before initialization and after cleanup. Functions here that read it test for null first,
// except ScriptFieldTableFor, whose callers have already done so.
FieldTableStore* gStore = nullptr;

// The sign is ignored and the comparison is strict: 0.001 gives false, while 0.002 and -0.5 both
// give true. A NaN also gives false.
bool AboveBoolThreshold(float value)
{
    return std::fabs(value) > kBoolWriteThreshold;
}

GameObject* GameObjectOf(Transform& transform)
{
    return transform.GetGameObjectPtr();
}

// Component order decides between several matches: with two components of the class on one object,
// the second one can't be reached by a binding.
Object* FirstComponentDerivedFrom(GameObject& gameObject, int32_t classID)
{
    for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
        if (IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), classID))
            return gameObject.GetComponentAtIndex(i);
    return nullptr;
}

// The first script component running the binding's script class or a class derived from it.
MonoBehaviour* FindScriptComponent(GameObject& gameObject, const GenericBinding& binding)
{
    Object* script = binding.script.Resolve();
    // The reference may resolve to nothing or to an object of another kind, so the class is
    // checked before the cast.
    if (script == nullptr || !IsDerivedFrom(script->GetClassID(), ClassIDs::MonoScript))
        return nullptr;
    ScriptingClassPtr scriptClass = static_cast<MonoScript*>(script)->GetClass();
    if (scriptClass == nullptr)
        return nullptr;
    for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), ClassIDs::MonoBehaviour))
            continue;
        auto* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentAtIndex(i));
        // A behaviour without a script instance is passed over, and the search goes on to later
        // components of the same class.
        ScriptingObjectPtr instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
        if (instance == nullptr)
            continue;
        ScriptingClassPtr instanceClass = ScriptingObjectGetClass(instance);
        if (instanceClass == scriptClass || ScriptingClassIsSubclassOf(instanceClass, scriptClass))
            return behaviour;
    }
    return nullptr;
}

// Turns a table entry into an address: base plus the field's offset. The base has to be the start
// of the memory the table was walked from, which is the script instance for script fields and the
// component itself for native ones. Returns the value type of the curve, the referenced class for
// an object reference field, or -1.
int32_t LookupAttribute(const AnimatedFieldTable& table, const GenericBinding& binding, Object& component,
                        uintptr_t base, bool objectReferenceCurve, BoundProperty& bound)
{
    const AnimatedField* field = FindAnimatedField(table, binding.attribute);
    if (field == nullptr)
    {
        bound.kind = kBoundPropertyUnbound;
        return -1;
    }
    bound.target = &component;
    bound.value = base + static_cast<uintptr_t>(field->offset);
    bound.kind = field->kind;
    bound.customBinding = nullptr;
    if (!objectReferenceCurve && field->kind == kBoundPropertyBool)
        return kAnimationBoolValue;
    if (!objectReferenceCurve && field->kind == kBoundPropertyFloat)
        return kAnimationFloatValue;
    if (objectReferenceCurve && field->kind == kBoundPropertyObjectReference)
        return field->classID;
    // The field exists but its kind doesn't suit the curve, such as a float curve on a reference
    // field. What was filled in above is taken back, so the record holds no address that a later
    // write could use.
    bound.target = nullptr;
    bound.value = 0;
    bound.kind = kBoundPropertyUnbound;
    return -1;
}

// The table of the instance's class, walked from this behaviour and kept when missing.
const AnimatedFieldTable* ScriptFieldTableFor(MonoBehaviour& behaviour, ScriptingObjectPtr instance)
{
    ScriptingClassPtr scriptClass = ScriptingObjectGetClass(instance);
    // The search is linear and relies on the key of each table being the class pointer passed to
    // BuildFieldTable, which keeps it to one table per class. The result stays valid only until
    // ClearScriptFieldTables runs; a BoundProperty holds a field address and no table pointer, so
    // it doesn't depend on the table afterwards.
    for (uint64_t i = 0; i < gStore->scriptTables.Size(); ++i)
        if (gStore->scriptTables[i]->key == scriptClass)
            return gStore->scriptTables[i];
    AnimatedFieldTable* table = BuildFieldTable(behaviour, ClassIDs::MonoBehaviour, instance, scriptClass);
    // Reached with a null table when the build failed, or with a built one that the array couldn't
    // take. FreeFieldTable therefore has to accept null, and the caller gets null in both cases.
    if (table == nullptr || !gStore->scriptTables.PushBack(table))
    {
        FreeFieldTable(table);
        return nullptr;
    }
    return table;
}

// The class a bound script reference field holds, or -1 when the field is no longer known.
int32_t ReferencedClassOf(const BoundProperty& bound)
{
    // The cast holds because LookupAttribute accepts the object reference kind only for object
    // reference curves, and BindNativeField always passes false for that. Such a record therefore
    // comes from BindScriptField, with a behaviour as its target.
    auto* behaviour = static_cast<MonoBehaviour*>(bound.target);
    ScriptingObjectPtr instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
    if (instance == nullptr || gStore == nullptr)
        return -1;
    const AnimatedFieldTable* table = ScriptFieldTableFor(*behaviour, instance);
    // Reverses the addition made in LookupAttribute: a field at offset 24 was bound as instance +
    // 24, and subtracting the current instance gives 24 again, which is then looked for among the
    // reference entries.
    const uintptr_t offset = bound.value - reinterpret_cast<uintptr_t>(instance);
    for (int32_t i = 0; table != nullptr && i < table->count; ++i)
        if (table->entries[i].kind == kBoundPropertyObjectReference &&
            static_cast<uintptr_t>(table->entries[i].offset) == offset)
            return table->entries[i].classID;
    return -1;
}

// Failures here also mark the record unbound, whereas BindNativeField and BindCustom can return -1
// with the record untouched. Callers should go by the return value.
int32_t BindScriptField(const GenericBinding& binding, Transform& transform, bool objectReferenceCurve,
                        BoundProperty& bound)
{
    GameObject* gameObject = GameObjectOf(transform);
    MonoBehaviour* behaviour = gameObject != nullptr ? FindScriptComponent(*gameObject, binding) : nullptr;
    ScriptingObjectPtr instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
    if (instance == nullptr || gStore == nullptr)
    {
        bound.kind = kBoundPropertyUnbound;
        return -1;
    }
    const AnimatedFieldTable* table = ScriptFieldTableFor(*behaviour, instance);
    if (table == nullptr)
    {
        bound.kind = kBoundPropertyUnbound;
        return -1;
    }
    return LookupAttribute(*table, binding, *behaviour, reinterpret_cast<uintptr_t>(instance), objectReferenceCurve,
                           bound);
}

int32_t BindNativeField(const GenericBinding& binding, Transform& transform, BoundProperty& bound)
{
    GameObject* gameObject = GameObjectOf(transform);
    if (gameObject == nullptr || gStore == nullptr || binding.classID >= kNativeTableCount)
        return -1;
    // The binding may name a base class; the component found can be of a derived one, and its own
    // class ID selects the table below.
    Object* component = FirstComponentDerivedFrom(*gameObject, binding.classID);
    if (component == nullptr)
        return -1;
    // Kept by the component's own class: a table walked from a derived class would hand another class of the
    // same base offsets past its end.
    const int32_t componentClassID = component->GetClassID();
    if (componentClassID < 0 || componentClassID >= kNativeTableCount)
        return -1;
    // Taken by reference so that a newly built table lands in the store's slot. A failed build
    // leaves the slot null and is tried again at the next bind.
    AnimatedFieldTable*& table = gStore->nativeTables[componentClassID];
    if (table == nullptr)
        table = BuildFieldTable(*component, componentClassID, nullptr, nullptr);
    if (table == nullptr)
        return -1;
    return LookupAttribute(*table, binding, *component, reinterpret_cast<uintptr_t>(component), false, bound);
}

int32_t BindCustom(const AnimationBindingCache& cache, const GenericBinding& binding, Transform& transform,
                   BoundProperty& bound)
{
    IAnimationBinding* custom = cache.GetBinding(binding.customType);
    GameObject* gameObject = GameObjectOf(transform);
    if (custom == nullptr || gameObject == nullptr || binding.classID >= kNativeTableCount)
        return -1;
    // Script components share one class ID, so the binding's script reference has to tell them
    // apart; other classes are found by ID alone.
    Object* target = binding.classID == ClassIDs::MonoBehaviour
                         ? static_cast<Object*>(FindScriptComponent(*gameObject, binding))
                         : FirstComponentDerivedFrom(*gameObject, binding.classID);
    if (target == nullptr)
        return -1;
    // Filled in separately and copied only on success, so a binding refused by BindValue leaves
    // the caller's record as it was.
    BoundProperty built;
    built.kind = binding.customType;
    built.customBinding = custom;
    built.target = target;
    const int32_t valueType = custom->BindValue(*target, binding, built);
    if (valueType == -1)
        return -1;
    bound = built;
    return valueType;
}
} // namespace

// Calling it again does nothing, which keeps the callback registered once. The CRC table has to be
// built before the attribute hash is computed from it.
void InitializeAnimationBindingCache()
{
    if (gStore != nullptr)
        return;
    BuildCrc32Table();
    gStore = TAVIX_NEW(FieldTableStore, kMemAnimation)();
    gStore->isActiveAttribute = ComputeCrc32("m_IsActive");
    GetGlobalCallbackLists()[kAnimationModuleCallbacks].Register(&ClearScriptFieldTables);
}

void CleanupAnimationBindingCache()
{
    if (gStore == nullptr)
        return;
    // Must come before the store is deleted, since it frees the script tables through it.
    ClearScriptFieldTables();
    for (AnimatedFieldTable*& table : gStore->nativeTables)
    {
        FreeFieldTable(table);
        table = nullptr;
    }
    TAVIX_DELETE(gStore, kMemAnimation);
    gStore = nullptr;
    GetGlobalCallbackLists()[kAnimationModuleCallbacks].Unregister(&ClearScriptFieldTables);
}

// Runs as a registered callback as well as from cleanup. Tables are built again when a script
// field is next bound or a reference next written.
void ClearScriptFieldTables()
{
    if (gStore == nullptr)
        return;
    for (uint64_t i = 0; i < gStore->scriptTables.Size(); ++i)
        FreeFieldTable(gStore->scriptTables[i]);
    gStore->scriptTables.ResizeDown(0);
}

bool IsAnimationBindingCacheInitialized()
{
    return gStore != nullptr;
}

int32_t GetScriptFieldTableCount()
{
    return gStore != nullptr ? static_cast<int32_t>(gStore->scriptTables.Size()) : 0;
}

// The custom type is tested first, so it takes precedence over the class-specific rules below.
// Returns the value type, or -1 when nothing could be bound.
int32_t BindFloatCurve(const AnimationBindingCache& cache, const GenericBinding& binding, Transform& transform,
                       BoundProperty& bound)
{
    if (binding.customType != 0)
        return BindCustom(cache, binding, transform, bound);
    if (binding.classID == ClassIDs::MonoBehaviour)
        return BindScriptField(binding, transform, false, bound);
    // Animator curves drive its parameters, which the animation set links; nothing on the object is bound.
    if (binding.classID == ClassIDs::Animator)
        return kAnimationFloatValue;
    if (binding.classID == ClassIDs::GameObject)
    {
        // The root has path hash 0, so its own active state can't be animated; only objects below
        // it can be switched on or off.
        if (gStore == nullptr || binding.path == 0 || binding.attribute != gStore->isActiveAttribute)
            return -1;
        bound.value = 0;
        bound.kind = kBoundPropertyGameObjectActive;
        bound.customBinding = nullptr;
        bound.target = GameObjectOf(transform);
        return bound.target != nullptr ? kAnimationBoolValue : -1;
    }
    return BindNativeField(binding, transform, bound);
}

// Native fields take no object reference curves: without a custom type, only script fields can be
// bound.
int32_t BindObjectReferenceCurve(const AnimationBindingCache& cache, const GenericBinding& binding,
                                 Transform& transform, BoundProperty& bound)
{
    if (binding.customType != 0)
        return BindCustom(cache, binding, transform, bound);
    if (binding.classID == ClassIDs::MonoBehaviour)
        return BindScriptField(binding, transform, true, bound);
    return -1;
}

// Reads straight through the stored address, so the target must still be alive. An unbound record
// without a custom binding reads as 0.
float GetBoundFloatValue(const BoundProperty& bound)
{
    switch (bound.kind)
    {
    case kBoundPropertyFloat: return *reinterpret_cast<const float*>(bound.value);
    case kBoundPropertyBool: return *reinterpret_cast<const uint8_t*>(bound.value) != 0 ? 1.0f : 0.0f;
    case kBoundPropertyGameObjectActive: return static_cast<GameObject*>(bound.target)->IsSelfActive() ? 1.0f : 0.0f;
    default: return bound.customBinding != nullptr ? bound.customBinding->GetFloatValue(bound) : 0.0f;
    }
}

// Returns true only when a field in memory was changed directly. Activating an object or writing
// through a custom binding returns false whatever happened, so false doesn't mean the value stayed
// the same.
bool SetBoundFloatValue(const BoundProperty& bound, float value)
{
    switch (bound.kind)
    {
    case kBoundPropertyGameObjectActive:
        static_cast<GameObject*>(bound.target)->SetSelfActive(AboveBoolThreshold(value));
        return false;
    case kBoundPropertyBool:
    {
        auto* byte = reinterpret_cast<uint8_t*>(bound.value);
        // The stored byte is normalized to 0 or 1, so a field holding another nonzero value counts
        // as changed when true is written.
        const uint8_t stored = AboveBoolThreshold(value) ? 1 : 0;
        const bool changed = *byte != stored;
        *byte = stored;
        return changed;
    }
    case kBoundPropertyFloat:
    {
        auto* field = reinterpret_cast<float*>(bound.value);
        const bool changed = *field != value;
        *field = value;
        return changed;
    }
    default:
        if (bound.customBinding != nullptr)
            bound.customBinding->SetFloatValue(bound, value);
        return false;
    }
}

InstanceID GetBoundObjectReferenceValue(const BoundProperty& bound)
{
    if (bound.kind == kBoundPropertyObjectReference)
        return ScriptingObjectGetInstanceID(*reinterpret_cast<ScriptingObjectPtr*>(bound.value));
    return bound.customBinding != nullptr ? bound.customBinding->GetObjectReferenceValue(bound) : 0;
}

bool SetBoundObjectReferenceValue(const BoundProperty& bound, InstanceID value)
{
    if (bound.kind == kBoundPropertyObjectReference)
    {
        // The field is typed: an object of another class is stored as none, as a typed reference reads it.
        const int32_t fieldClassID = ReferencedClassOf(bound);
        // Without a known class the type check below can't be made, so the field is left as it is.
        if (fieldClassID == -1)
            return false;
        // Loads an asset that is not loaded yet and makes its script object on first request.
        Object* referenced = ResolveObjectRef(value);
        if (referenced != nullptr && !IsDerivedFrom(referenced->GetClassID(), fieldClassID))
            referenced = nullptr;
        ScriptingObjectPtr object = GetOrCreateScriptingObject(referenced);
        auto* field = reinterpret_cast<ScriptingObjectPtr*>(bound.value);
        const bool changed = *field != object;
        *field = object;
        return changed;
    }
    if (bound.customBinding != nullptr)
        bound.customBinding->SetObjectReferenceValue(bound, value);
    return false;
}
