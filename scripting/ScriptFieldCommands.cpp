// ScriptFieldCommands: the one test sequence that picks the kind of a script field's value.
#include "scripting/ScriptFieldCommands.h"

#include "scripting/CommonScriptingClasses.h"
#include "scripting/ScriptingRuntime.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "kits/ravlex/Metadata.h"

#include <string>

namespace {

using ravlex::TypeCode;

// Turns a primitive or string type code into its kind. The engine and its managed types share
// widths here, so the kind alone fixes how many bytes a value takes.
ScriptValueKind ScriptValueKindForCode(int32_t typeCode)
{
    switch (static_cast<TypeCode>(typeCode))
    {
    case TypeCode::Boolean:
        return ScriptValueKind::Bool;
    // A character is handled as its 16-bit code unit, the same as an unsigned short.
    case TypeCode::Char:
    case TypeCode::U2:
        return ScriptValueKind::UInt16;
    case TypeCode::I1:
        return ScriptValueKind::SInt8;
    case TypeCode::U1:
        return ScriptValueKind::UInt8;
    case TypeCode::I2:
        return ScriptValueKind::SInt16;
    case TypeCode::I4:
        return ScriptValueKind::Int;
    case TypeCode::U4:
        return ScriptValueKind::UInt32;
    case TypeCode::I8:
        return ScriptValueKind::SInt64;
    case TypeCode::U8:
        return ScriptValueKind::UInt64;
    case TypeCode::R4:
        return ScriptValueKind::Float;
    case TypeCode::R8:
        return ScriptValueKind::Double;
    case TypeCode::String:
        return ScriptValueKind::String;
    default:
        return ScriptValueKind::None;
    }
}

void ReportUnsupportedScriptEnum(ScriptingClassPtr enumClass, const char* fieldName, ScriptingClassPtr declaringClass)
{
    // The runtime hands over this name as memory the caller must release. It may be null, so the
    // null names are replaced by empty text before they reach the format string.
    char* typeName = ScriptingTypeGetName(ScriptingClassGetEnumBaseType(enumClass));
    const std::string message = FormatString("Unsupported enum type '%s' used for field '%s' in class '%s'",
                                             typeName != nullptr ? typeName : "", fieldName != nullptr ? fieldName : "",
                                             declaringClass != nullptr ? ScriptingClassGetName(declaringClass) : "");
    // Freed only after formatting, as the message holds its own copy of the text.
    ScriptingFreeRuntimeMemory(typeName);
    WriteLogEntry(message.c_str(), 0, "", 190, kLogModeError, 0, 0);
}

} // namespace

ScriptValueKind ClassifyScriptValue(ScriptingClassPtr klass, int32_t typeCode, const CommonScriptingClasses& common,
                                    const char* fieldName, ScriptingClassPtr declaringClass, bool& outReferences)
{
    // Cleared before any return, so the caller never sees a value left over from the previous
    // field. Only GUIStyle and engine object references set it to true.
    outReferences = false;
    // The range test relies on the codes from Boolean to String being consecutive. It comes before
    // the null check, so primitives and strings are classified even without a class.
    if (typeCode >= static_cast<int32_t>(TypeCode::Boolean) && typeCode <= static_cast<int32_t>(TypeCode::String))
        return ScriptValueKindForCode(typeCode);
    if (klass == nullptr)
        return ScriptValueKind::None;

    // In the order the engine's value types are tested; the first match wins.
    const std::pair<ScriptingClassPtr, ScriptValueKind> valueTypes[] = {
        {common.vector3, ScriptValueKind::Vector3},       {common.vector2, ScriptValueKind::Vector2},
        {common.vector4, ScriptValueKind::Vector4},       {common.rect, ScriptValueKind::Rect},
        {common.quaternion, ScriptValueKind::Quaternion}, {common.matrix4x4, ScriptValueKind::Matrix4x4},
        {common.bounds, ScriptValueKind::Bounds},         {common.color, ScriptValueKind::Color},
        {common.color32, ScriptValueKind::Color32},       {common.layerMask, ScriptValueKind::LayerMask}};
    // Classes are compared by identity, so a type that merely resembles a vector does not match.
    // An entry the runtime did not supply is null and is passed over.
    for (const auto& [valueClass, kind] : valueTypes)
        if (valueClass != nullptr && klass == valueClass)
            return kind;

    if (ScriptingClassIsEnum(klass))
    {
        // The storage form depends on the type beneath the enum: int gives EnumInt and byte gives
        // EnumUInt8. An enum over short, for example, is reported and yields None, so it is not
        // stored as a number of the wrong width.
        const int32_t baseCode = ScriptingTypeGetTypeCode(ScriptingClassGetEnumBaseType(klass));
        if (baseCode == static_cast<int32_t>(TypeCode::I4))
            return ScriptValueKind::EnumInt;
        if (baseCode == static_cast<int32_t>(TypeCode::U1))
            return ScriptValueKind::EnumUInt8;
        ReportUnsupportedScriptEnum(klass, fieldName, declaringClass);
        return ScriptValueKind::None;
    }

    // These three wrapper classes hold plain values and leave outReferences false, so their
    // elements need no remap command.
    if (common.animationCurve != nullptr && klass == common.animationCurve)
        return ScriptValueKind::AnimationCurve;
    if (common.gradient != nullptr && klass == common.gradient)
        return ScriptValueKind::Gradient;
    if (common.rectOffset != nullptr && klass == common.rectOffset)
        return ScriptValueKind::RectOffset;
    if (common.guiStyle != nullptr && klass == common.guiStyle)
    {
        // A style can refer to other objects, so it must also be visited by the remap pass,
        // although it is not a reference itself.
        outReferences = true;
        return ScriptValueKind::GUIStyle;
    }
    // The type code must be Class as well, which keeps arrays and generic instances out of this
    // test. It follows the exact matches above, so those keep their own kinds.
    if (typeCode == static_cast<int32_t>(TypeCode::Class) && common.engineObject != nullptr &&
        ScriptingClassIsSubclassOf(klass, common.engineObject))
    {
        outReferences = true;
        return ScriptValueKind::ObjectReference;
    }
    // Also the answer for arrays, lists and ordinary nested classes. None therefore means "not a
    // single value", not necessarily "not serialized".
    return ScriptValueKind::None;
}
