// AnimationBinding: the interface through which animation curves read and write one kind of object
// property, and the registry of those bindings by binding-type index that classes fill at class init.
#pragma once

#include <cstdint>
#include <string>

#include "object/ObjectDefs.h"
#include "object/PPtr.h"
#include "serialize/SerializeObject.h"

class Object;
class IAnimationBinding;

// What a binding decided for one curve when the curve was bound by name; clips store their bindings in this form.
// Stored as 20 bytes: the two byte fields end the record without alignment.
struct GenericBinding
{
    uint32_t path = 0;       // hash of the animated transform's path; 0 is the animated object itself
    uint32_t attribute = 0;  // meaning chosen by the binding
    PPtr<Object> script;     // the script whose field is animated, or null
    uint16_t classID = 0;    // class of the component holding the property
    uint8_t customType = 0;  // custom binding kind, 0 for none
    uint8_t isPPtrCurve = 0;

    static const char* GetTypeString() { return "GenericBinding"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(path);
        TRANSFER(attribute);
        TRANSFER(script);
        TRANSFER(classID);
        TRANSFER(customType);
        TRANSFER(isPPtrCurve);
    }
};

// What one binding resolved to on a live object; passed back to every read and write.
struct BoundProperty
{
    uintptr_t value = 0;                       // the animated value's address, or what a custom binding stored
    int32_t kind = 0;                          // one of the kinds below, or the custom type (20-24)
    IAnimationBinding* customBinding = nullptr; // set for custom kinds only
    Object* target = nullptr;                  // the component (or game object for kind 7); null when unbound
};

// Kinds of a bound property besides the custom types.
constexpr int32_t kBoundPropertyUnbound = 0;
constexpr int32_t kBoundPropertyFloat = 5;
constexpr int32_t kBoundPropertyBool = 6;            // one byte
constexpr int32_t kBoundPropertyGameObjectActive = 7;
constexpr int32_t kBoundPropertyObjectReference = 9; // a script field holding a script object

// Value types answered by BindValue besides class IDs (object-reference curves) and -1 (not bound).
constexpr int32_t kAnimationBoolValue = 100001;
constexpr int32_t kAnimationFloatValue = 100002;

class IAnimationBinding
{
public:
    virtual ~IAnimationBinding() = default;
    virtual float GetFloatValue(const BoundProperty& bound) const = 0;
    virtual void SetFloatValue(const BoundProperty& bound, float value) const = 0;
    virtual void SetObjectReferenceValue(const BoundProperty& bound, InstanceID value) const = 0;
    virtual InstanceID GetObjectReferenceValue(const BoundProperty& bound) const = 0;
    virtual bool GenerateBinding(const std::string& attribute, bool isPPtrCurve, GenericBinding& outBinding) const = 0;
    virtual int32_t BindValue(Object& target, const GenericBinding& binding, BoundProperty& outBound) const = 0;
    // The curve attribute a serialized property path of the target stands for; empty when none.
    virtual std::string PropertyPathToAttributeName(Object*, const std::string&) const { return std::string(); }
    virtual std::string BoundIndexToPropertyPath(int32_t) const { return std::string(); }
};

// The custom bindings by custom type, each with the class whose properties it drives, and the registrations in
// the order they came. Other modules fill it at their class init; the bind operations read it.
class AnimationBindingCache
{
public:
    static constexpr int32_t kCustomTypeCount = 25;

    struct Registration
    {
        int32_t classID = 0;
        int32_t customType = 0;
    };

    AnimationBindingCache();
    ~AnimationBindingCache();
    AnimationBindingCache(const AnimationBindingCache&) = delete;
    AnimationBindingCache& operator=(const AnimationBindingCache&) = delete;

    // A later registration of a custom type replaces an earlier one; null empties the slot. A custom type outside
    // the table is ignored.
    void RegisterBinding(int32_t classID, int32_t customType, IAnimationBinding* binding);
    IAnimationBinding* GetBinding(int32_t customType) const;
    int32_t GetBindingClassID(int32_t customType) const; // 0 for an empty slot
    int32_t GetRegistrationCount() const;
    Registration GetRegistration(int32_t index) const;

private:
    IAnimationBinding* m_Bindings[kCustomTypeCount] = {};
    int32_t m_ClassIDs[kCustomTypeCount] = {};
    struct RegistrationList;
    RegistrationList* m_Registrations = nullptr;
};

// The process's one registry; it exists from program load, since class init registers before engine start-up.
AnimationBindingCache& GetAnimationBindingCache();
