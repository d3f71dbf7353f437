// ScriptFieldAccess: how the script field passes reach a field's storage in managed memory: the instance a
// command list runs on, the offset rule, nested struct and class instances, and array or list fields alike.
#pragma once

#include "scripting/ScriptingTypes.h"

#include <cstdint>
#include <cstring>

// Offsets the runtime reports count the object header that precedes an object's fields.
constexpr int32_t kScriptObjectHeaderBytes = 16;

// What a command list (or one command) runs on.
struct ScriptInstanceRef
{
    bool boxed = true;                // data points at a managed object (its header); false: at a value's first byte
    void* data = nullptr;             // none when a pass runs without an instance (type trees)
    ScriptingClassPtr klass = nullptr; // the class whose fields are reached
};

// The field's storage: data + offset for an object, data + offset - 16 for a value stored inline. Null
// without data.
inline void* ScriptFieldAddress(const ScriptInstanceRef& instance, int32_t offset)
{
    if (instance.data == nullptr)
        return nullptr;
    const int32_t adjusted = instance.boxed ? offset : offset - kScriptObjectHeaderBytes;
    return static_cast<uint8_t*>(instance.data) + adjusted;
}

// A reference field's object (or string, or array) at the field's address, and storing one there.
inline ScriptingObjectPtr LoadScriptFieldObject(const void* address)
{
    ScriptingObjectPtr object = nullptr;
    std::memcpy(&object, address, sizeof(object));
    return object;
}

inline void StoreScriptFieldPointer(void* address, const void* value)
{
    std::memcpy(address, &value, sizeof(value));
}

// The object a class-typed field holds. An empty field gets a new object of the field's class, its
// parameterless constructor run (a thrown exception is logged and the object used all the same); with
// storeCreated the object is written into the field, otherwise only returned. Without data: {true, none, none}.
ScriptInstanceRef GetOrCreateFieldObject(ScriptingFieldPtr field, const ScriptInstanceRef& instance, bool storeCreated);

// The instance of a nested struct or class field: a struct is used in place; a class object is taken from the
// field or created and stored there. Without data a struct gives {true, none, class} and a class a new object
// made without constructor that is stored nowhere.
ScriptInstanceRef GetNestedScriptInstance(ScriptingFieldPtr field, const ScriptInstanceRef& instance);

// A field of type T[] or of the core library's List<T>, treated alike.
class ArrayOrListField
{
public:
    // Always the first call. An empty list field yields a fresh list object that only SetArray stores.
    void Init(ScriptingFieldPtr field, const ScriptInstanceRef& instance);
    // The array and the number of elements in use; (none, 0xFFFFFFFF) when the field holds no array. Only
    // after an Init given data.
    ScriptingArrayPtr GetArray(uint32_t& outCount) const;
    // Stores the array back; for a list also its count, and the list object into the field.
    void SetArray(ScriptingArrayPtr array, uint32_t count) const;
    ScriptingClassPtr GetElementClass() const { return elementClass; }
    bool IsArray() const { return isArray; }

private:
    ScriptingFieldPtr itemField = nullptr;  // the array field itself, or the list's item array field
    ScriptInstanceRef holder;               // where the item field lives
    ScriptingClassPtr elementClass = nullptr;
    bool isArray = false;
    ScriptingFieldPtr outerField = nullptr; // lists: the list field
    ScriptInstanceRef outerInstance;        // lists: the instance holding the list field
};

// True for a one-dimensional array class or the core library's generic list.
bool IsScriptArrayOrListClass(ScriptingClassPtr klass);
