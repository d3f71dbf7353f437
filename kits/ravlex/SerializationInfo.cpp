// SerializationInfo: named values for serialization constructors, and the exception state stored in them.
#include "kits/ravlex/SerializationInfo.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Runtime.h"
#include "kits/ravlex/String.h"

namespace ravlex {

namespace {

// Keeps named values in two parallel arrays, reads them back with a class check, and carries an
// exception's state through them. The typed AddValue overloads box their value and go on to the
// Object* one, which alone writes the arrays. The typed getters and GetValue meet in
// GetValueOfClass, which searches by name and checks the stored object's class.
// Exception::GetObjectData writes under the names the Exception constructor reads, so the two must
// change together.
constexpr const char* kExceptionMessageMember = "Message";
constexpr const char* kExceptionInnerMember = "InnerException";
constexpr const char* kExceptionResultMember = "HResult";
constexpr const char* kExceptionTraceMember = "StackTraceString";
constexpr const char* kExceptionClassMember = "ClassName";

void CheckName(const String* name)
{
    if (!name)
        Raise<ArgumentNullException>("Value cannot be null.\nParameter name: name");
}

} // namespace

SerializationInfo::SerializationInfo(SystemType* type)
{
    Class* klass = ClassFromSystemType(type);
    if (!klass)
        Raise<ArgumentNullException>("Value cannot be null.\nParameter name: type");
    m_fullTypeName = StringNew(klass->FullName().c_str());
}

int32_t SerializationInfo::IndexOf(const String* name) const
{
    // Slots from m_count up are spare and are not searched. With m_count 0 the loop does not run,
    // so m_members may still be null.
    for (int32_t i = 0; i < m_count; ++i)
        if (StringEquals(m_members->Elements()[i], name))
            return i;
    return -1;
}

void SerializationInfo::AddValue(String* name, Object* value)
{
    CheckName(name);
    // The duplicate check comes before any growth or write, so a refused add leaves the object as
    // it was.
    if (IndexOf(name) >= 0)
        Raise<SerializationException>("Cannot add the same member twice to a SerializationInfo object.");
    // The length of m_members stands for both arrays, because they are always replaced as a pair
    // of equal length.
    const int32_t capacity = m_members ? m_members->Length() : 0;
    if (m_count == capacity) {
        // Capacity goes 0, 4, 8, 16: the fifth add finds m_count 4 equal to capacity 4 and moves
        // to arrays of 8.
        const int32_t grown = capacity == 0 ? 4 : capacity * 2;
        ArrayOf<String*>* members = NewArray<String*>(grown);
        ArrayOf<Object*>* data = NewArray<Object*>(grown);
        if (m_count > 0) {
            ArrayCopy(m_members, 0, members, 0, m_count);
            ArrayCopy(m_data, 0, data, 0, m_count);
        }
        // The fields change only after both allocations and copies are done, so a raise on the way
        // leaves the old, matching pair in place.
        m_members = members;
        m_data = data;
    }
    m_members->Elements()[m_count] = name;
    m_data->Elements()[m_count] = value;
    ++m_count;
}

void SerializationInfo::AddValue(String* name, int32_t value)
{
    // The box keeps the type it was added with, and reading does not convert: a value added as
    // int32_t raises InvalidCastException from GetInt64.
    AddValue(name, BoxValue(value));
}

void SerializationInfo::AddValue(String* name, int64_t value)
{
    AddValue(name, BoxValue(value));
}

void SerializationInfo::AddValue(String* name, bool value)
{
    AddValue(name, BoxValue(value));
}

Object* SerializationInfo::GetValueOfClass(String* name, Class* klass)
{
    CheckName(name);
    const int32_t index = IndexOf(name);
    if (index < 0) {
        const std::string text = "Member '" + StringToUtf8(name) + "' was not found.";
        Raise<SerializationException>(text.c_str());
    }
    Object* value = m_data->Elements()[index];
    // Null has no class to check. It passes for a reference type, but a value type must raise
    // here, since the typed getters unbox whatever this method returns.
    if (!value) {
        if (klass->valueType)
            Raise<InvalidCastException>("Specified cast is not valid.");
        return nullptr;
    }
    // The stored object's own class is tested, so an object of a derived class passes for its
    // base.
    if (!ClassIsSubclassOf(value->GetClass(), klass))
        Raise<InvalidCastException>("Specified cast is not valid.");
    return value;
}

Object* SerializationInfo::GetValue(String* name, SystemType* type)
{
    Class* klass = ClassFromSystemType(type);
    if (!klass)
        Raise<ArgumentNullException>("Value cannot be null.\nParameter name: type");
    return GetValueOfClass(name, klass);
}

int32_t SerializationInfo::GetInt32(String* name)
{
    return UnboxValue<int32_t>(GetValueOfClass(name, ClassOf<int32_t>()));
}

int64_t SerializationInfo::GetInt64(String* name)
{
    return UnboxValue<int64_t>(GetValueOfClass(name, ClassOf<int64_t>()));
}

bool SerializationInfo::GetBoolean(String* name)
{
    return UnboxValue<bool>(GetValueOfClass(name, ClassOf<bool>()));
}

String* SerializationInfo::GetString(String* name)
{
    // The class check has already passed, so the static_cast holds; a stored null comes back as
    // null.
    return static_cast<String*>(GetValueOfClass(name, ClassOf<String>()));
}

Exception::Exception(SerializationInfo* info, StreamingContext)
{
    if (!info)
        Raise<ArgumentNullException>("Value cannot be null.\nParameter name: info");
    // This read and the three below need their member to be present: a missing one raises
    // SerializationException, while a null message, inner exception or trace is accepted.
    m_message = info->GetString(StringNew(kExceptionMessageMember));
    m_innerException = static_cast<Exception*>(
        info->GetValue(StringNew(kExceptionInnerMember), static_cast<SystemType*>(ClassGetTypeObject(ClassOf<Exception>()))));
    m_HResult = info->GetInt32(StringNew(kExceptionResultMember));
    m_stackTrace = info->GetString(StringNew(kExceptionTraceMember));
}

void Exception::GetObjectData(SerializationInfo* info, StreamingContext)
{
    if (!info)
        Raise<ArgumentNullException>("Value cannot be null.\nParameter name: info");
    // GetClass gives the object's run-time class, so a derived exception stores its own name. A
    // second call with the same info raises here, because ClassName is already taken.
    info->AddValue(StringNew(kExceptionClassMember), StringNew(GetClass()->FullName().c_str()));
    // A String* argument picks the Object* overload, not the bool one: C++ ranks a pointer's
    // conversion to its base above its conversion to bool.
    info->AddValue(StringNew(kExceptionMessageMember), m_message);
    info->AddValue(StringNew(kExceptionInnerMember), m_innerException);
    info->AddValue(StringNew(kExceptionResultMember), m_HResult);
    info->AddValue(StringNew(kExceptionTraceMember), m_stackTrace);
}

} // namespace ravlex

RAVLEX_DEFINE_CLASS(ravlex::StreamingContext, ravlex::kCorlibAssembly, "System.Runtime.Serialization", "StreamingContext")
{
    b.Flags(ravlex::TypeAttributes::Serializable | ravlex::TypeAttributes::Sealed);
    b.Field("additionalContext", &ravlex::StreamingContext::m_additionalContext, ravlex::FieldAttributes::Private);
    b.Field("state", &ravlex::StreamingContext::m_state, ravlex::FieldAttributes::Private);
}

RAVLEX_DEFINE_CLASS(ravlex::SerializationInfo, ravlex::kCorlibAssembly, "System.Runtime.Serialization",
                    "SerializationInfo")
{
    using Info = ravlex::SerializationInfo;
    b.Flags(ravlex::TypeAttributes::Sealed);
    b.Field("m_members", &Info::m_members, ravlex::FieldAttributes::Private);
    b.Field("m_data", &Info::m_data, ravlex::FieldAttributes::Private);
    // The registered name differs from the C++ field: a lookup by name finds m_count as
    // m_currMember.
    b.Field("m_currMember", &Info::m_count, ravlex::FieldAttributes::Private);
    b.Field("m_fullTypeName", &Info::m_fullTypeName, ravlex::FieldAttributes::Private);
    b.Constructor<ravlex::SystemType*>();
    RAVLEX_METHODS(get_MemberCount, get_FullTypeName, GetValue, GetInt32, GetInt64, GetBoolean, GetString);
    // AddValue is overloaded, so each cast selects the one member function whose address is
    // registered.
    b.Method("AddValue", static_cast<void (Info::*)(ravlex::String*, ravlex::Object*)>(&Info::AddValue));
    b.Method("AddValue", static_cast<void (Info::*)(ravlex::String*, int32_t)>(&Info::AddValue));
    b.Method("AddValue", static_cast<void (Info::*)(ravlex::String*, int64_t)>(&Info::AddValue));
    b.Method("AddValue", static_cast<void (Info::*)(ravlex::String*, bool)>(&Info::AddValue));
}
