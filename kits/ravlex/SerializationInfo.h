// SerializationInfo: the named values an object stores for its serialization constructor, and the
// StreamingContext that comes with them.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Exception.h"

namespace ravlex {

// Where the data goes or comes from; the state bits are the caller's (the full library's StreamingContextStates).
struct StreamingContext {
    Object* m_additionalContext = nullptr;
    int32_t m_state = 0;
};

// Members in the order they were added; a name may be added once. Values are objects (value types boxed).
struct SerializationInfo : Object {
    ArrayOf<String*>* m_members = nullptr;
    ArrayOf<Object*>* m_data = nullptr;
    int32_t m_count = 0;
    String* m_fullTypeName = nullptr;

    SerializationInfo() = default;
    explicit SerializationInfo(SystemType* type);

    int32_t get_MemberCount() { return m_count; }
    String* get_FullTypeName() { return m_fullTypeName; }
    // A null name raises ArgumentNullException; a name already there SerializationException.
    void AddValue(String* name, Object* value);
    void AddValue(String* name, int32_t value);
    void AddValue(String* name, int64_t value);
    void AddValue(String* name, bool value);
    // The value stored under name, which must be of type (or derive from it; null passes for any reference type).
    // A missing member raises SerializationException, a value of another type InvalidCastException.
    Object* GetValue(String* name, SystemType* type);
    int32_t GetInt32(String* name);
    int64_t GetInt64(String* name);
    bool GetBoolean(String* name);
    String* GetString(String* name);

private:
    int32_t IndexOf(const String* name) const;
    Object* GetValueOfClass(String* name, Class* klass);
};

} // namespace ravlex

RAVLEX_DECLARE_CLASS(ravlex::StreamingContext)
RAVLEX_DECLARE_CLASS(ravlex::SerializationInfo)
