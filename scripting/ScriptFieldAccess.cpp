// ScriptFieldAccess: field storage of script instances for the script field passes.
#include "scripting/ScriptFieldAccess.h"

#include "scripting/ScriptingRuntime.h"

#include "kits/ravlex/Metadata.h"

#include <cstring>

namespace {

// Gives the class the field is declared with, not the class of the object it currently holds. This
// is the class instantiated for an empty field, so a field declared with a base class gets a base
// class object.
ScriptingClassPtr ScriptFieldAccessFieldClass(ScriptingFieldPtr field)
{
    return ScriptingClassFromType(ScriptingFieldGetType(field));
}

} // namespace

ScriptInstanceRef GetOrCreateFieldObject(ScriptingFieldPtr field, const ScriptInstanceRef& instance, bool storeCreated)
{
    void* address = ScriptFieldAddress(instance, ScriptingFieldGetOffset(field));
    if (address == nullptr)
        return {};
    ScriptingClassPtr klass = ScriptFieldAccessFieldClass(field);
    // The reference itself is copied out of the field. A null here means an empty field, while a
    // null address above means that there is no instance at all.
    ScriptingObjectPtr object = LoadScriptFieldObject(address);
    if (object == nullptr)
    {
        // Allocation and construction are separate steps, so field initializers have not run until
        // the constructor call.
        object = ScriptingObjectNew(klass);
        ScriptingObjectRunDefaultConstructor(object);
        // List fields pass false, so that looking at an empty list leaves the field empty until
        // SetArray stores the list.
        if (storeCreated)
            StoreScriptFieldPointer(address, object);
    }
    return {true, object, klass};
}

ScriptInstanceRef GetNestedScriptInstance(ScriptingFieldPtr field, const ScriptInstanceRef& instance)
{
    ScriptingClassPtr klass = ScriptFieldAccessFieldClass(field);
    if (ScriptingTypeGetTypeCode(ScriptingFieldGetType(field)) == static_cast<int32_t>(ravlex::TypeCode::ValueType))
    {
        // The class is handed on even without data, because the sub-commands still need to know
        // whose fields they describe.
        if (instance.data == nullptr)
            return {true, nullptr, klass};
        // The struct has no header of its own, so it is passed unboxed and ScriptFieldAddress
        // subtracts 16 for its members. With the struct field at offset 24 of an object and a
        // member reported at 20, the member lies at 24 + (20 - 16) = 28 bytes from the object's
        // start.
        return {false, ScriptFieldAddress(instance, ScriptingFieldGetOffset(field)), klass};
    }
    if (instance.data != nullptr)
        return GetOrCreateFieldObject(field, instance, true);
    return {true, ScriptingObjectNew(klass), klass};
}

void ArrayOrListField::Init(ScriptingFieldPtr field, const ScriptInstanceRef& instance)
{
    *this = ArrayOrListField();
    ScriptingTypePtr type = ScriptingFieldGetType(field);
    if (ScriptingTypeGetTypeCode(type) == static_cast<int32_t>(ravlex::TypeCode::SzArray))
    {
        // An array field is its own item field and the instance is its holder, so GetArray and
        // SetArray can reach arrays and lists through the same two members.
        isArray = true;
        itemField = field;
        holder = instance;
        elementClass = ScriptingTypeGetClassOrElementClass(type);
        return;
    }
    // Any type that is not a one-dimensional array is taken for a list here. Callers must have
    // tested the class first, as IsScriptArrayOrListClass does.
    ScriptingClassPtr listClass = ScriptingClassFromType(type);
    itemField = GetGenericListItemsField(listClass);
    holder = GetOrCreateFieldObject(field, instance, false);
    outerField = field;
    outerInstance = instance;
    if (itemField != nullptr)
        elementClass = ScriptingTypeGetClassOrElementClass(ScriptingFieldGetType(itemField));
}

ScriptingArrayPtr ArrayOrListField::GetArray(uint32_t& outCount) const
{
    // Set before the early returns, so that a missing array stays distinct from an empty one,
    // whose count is 0.
    outCount = 0xFFFFFFFFu;
    const void* address = itemField != nullptr ? ScriptFieldAddress(holder, ScriptingFieldGetOffset(itemField)) : nullptr;
    if (address == nullptr)
        return nullptr;
    ScriptingArrayPtr array = nullptr;
    std::memcpy(&array, address, sizeof(array));
    if (array == nullptr)
        return nullptr;
    // A list's item array is usually longer than the list, since it holds spare capacity. A list
    // of 3 items in an array of 4 must report 3, so only real arrays are asked for their length.
    if (isArray)
    {
        outCount = ScriptingArrayLength(array);
    }
    else
    {
        // The list's count is the 32-bit integer right after its item array reference.
        int32_t count = 0;
        std::memcpy(&count, static_cast<const uint8_t*>(address) + sizeof(array), sizeof(count));
        outCount = static_cast<uint32_t>(count);
    }
    return array;
}

void ArrayOrListField::SetArray(ScriptingArrayPtr array, uint32_t count) const
{
    void* address = itemField != nullptr ? ScriptFieldAddress(holder, ScriptingFieldGetOffset(itemField)) : nullptr;
    if (address == nullptr)
        return;
    StoreScriptFieldPointer(address, array);
    if (isArray)
        return;
    const int32_t listCount = static_cast<int32_t>(count);
    std::memcpy(static_cast<uint8_t*>(address) + sizeof(array), &listCount, sizeof(listCount));
    // The list object may be the one Init created without storing it, so the field must be pointed
    // at it now. For a list that was already there this writes the same reference again.
    if (void* listAddress = ScriptFieldAddress(outerInstance, ScriptingFieldGetOffset(outerField)))
        StoreScriptFieldPointer(listAddress, holder.data);
}

bool IsScriptArrayOrListClass(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return false;
    return ScriptingTypeGetTypeCode(ScriptingClassGetType(klass)) == static_cast<int32_t>(ravlex::TypeCode::SzArray) ||
           IsCorlibGenericList(klass);
}
