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

// One curve bound to one target, passed back to every read and write.
struct BoundCurve
{
    uint32_t valueWord = 0;
    int32_t bindingTypeIndex = -1;
    IAnimationBinding* binding = nullptr;
    Object* targetObject = nullptr;
};

// Value kinds answered by BindValue besides class IDs (object-reference curves) and -1 (not bound).
constexpr int32_t kAnimationBoolValue = 100001;
constexpr int32_t kAnimationFloatValue = 100002;

class IAnimationBinding
{
public:
    virtual ~IAnimationBinding() = default;
    virtual float GetFloatValue(const BoundCurve& bound) const = 0;
    virtual void SetFloatValue(const BoundCurve& bound, float value) const = 0;
    virtual void SetPPtrValue(const BoundCurve& bound, InstanceID value) const = 0;
    virtual InstanceID GetPPtrValue(const BoundCurve& bound) const = 0;
    virtual bool GenerateBinding(const std::string& attribute, bool isPPtrCurve, GenericBinding& outBinding) const = 0;
    virtual int32_t BindValue(Object& target, const GenericBinding& binding, BoundCurve& outBound) const = 0;
    // The curve attribute a serialized property path of the target stands for; empty when none.
    virtual std::string PropertyPathToAttributeName(Object*, const std::string&) const { return std::string(); }
    virtual std::string BoundIndexToPropertyPath(int32_t) const { return std::string(); }
};

// Bindings by binding-type index, each with the class whose properties it drives.
class AnimationBindingCache
{
public:
    static constexpr int32_t kBindingTypeCount = 32;

    // An index outside the table is ignored.
    void RegisterBinding(int32_t classID, int32_t bindingTypeIndex, IAnimationBinding* binding);
    IAnimationBinding* GetBinding(int32_t bindingTypeIndex) const;
    int32_t GetBindingClassID(int32_t bindingTypeIndex) const; // 0 for an empty slot

private:
    IAnimationBinding* m_Bindings[kBindingTypeCount] = {};
    int32_t m_ClassIDs[kBindingTypeCount] = {};
};

AnimationBindingCache& GetAnimationBindingCache();
