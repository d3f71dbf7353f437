// FieldDefaults: the reflection reads of the fight's declared classes.
#include "game/fight/tests/FieldDefaults.h"

#include "scripting/script/Rect.h"
#include "scripting/script/Vector2.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Corlib.h"
#include "kits/ravlex/Metadata.h"
#include "kits/ravlex/Reflection.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>

namespace fight_test {

namespace {

// Turns an object's own fields into pairs of name and text and compares them with a table.
// ExpectDeclared makes an instance, DeclaredFieldDefaults walks its fields and ValueText words
// each boxed value, using FloatText for the float parts. The stream's default of six significant
// digits writes zero as "0", and floats that differ beyond those digits read alike.
std::string FloatText(float value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// Classes are matched exactly, and one not listed falls through to its name alone: the HUD's
// button list becomes "a List`1", which says nothing of its element type.
std::string ValueText(ravlex::Object* value)
{
    if (value == nullptr)
        return "null";
    const ravlex::Class* klass = value->GetClass();
    if (klass == ravlex::ClassOf<bool>())
        return ravlex::UnboxValue<bool>(value) ? "true" : "false";
    if (klass == ravlex::ClassOf<int32_t>())
        return std::to_string(ravlex::UnboxValue<int32_t>(value));
    if (klass == ravlex::ClassOf<int64_t>())
        return std::to_string(ravlex::UnboxValue<int64_t>(value));
    if (klass == ravlex::ClassOf<float>())
        return FloatText(ravlex::UnboxValue<float>(value));
    if (klass == ravlex::ClassOf<TavixEngine::Vector2>()) {
        const auto v = ravlex::UnboxValue<TavixEngine::Vector2>(value);
        return "(" + FloatText(v.x) + ", " + FloatText(v.y) + ")";
    }
    if (klass == ravlex::ClassOf<TavixEngine::Rect>()) {
        const auto r = ravlex::UnboxValue<TavixEngine::Rect>(value);
        return "(" + FloatText(r.m_XMin) + ", " + FloatText(r.m_YMin) + ", " + FloatText(r.m_Width) + ", " +
               FloatText(r.m_Height) + ")";
    }
    if (klass == ravlex::ClassOf<ravlex::String>())
        return "\"" + ravlex::StringToUtf8(static_cast<ravlex::String*>(value)) + "\"";
    return "a " + klass->name;
}

} // namespace

FieldDefaults DeclaredFieldDefaults(ravlex::Object* object)
{
    using ravlex::BindingFlags;
    FieldDefaults fields;
    ravlex::SystemType* type = ravlex::ClassGetSystemType(object->GetClass());
    // Without NonPublic, private fields would be missing; DeclaredOnly drops the parents' fields,
    // and leaving out Static drops the statics.
    const BindingFlags own =
        BindingFlags::Instance | BindingFlags::Public | BindingFlags::NonPublic | BindingFlags::DeclaredOnly;
    for (ravlex::FieldInfo* field : *type->GetFields(own))
        fields.emplace_back(ravlex::StringToUtf8(field->get_Name()), ValueText(field->GetValue(object)));
    return fields;
}

std::string FullName(const ravlex::Class* klass)
{
    // A class without a namespace gives its bare name, with no leading dot.
    return klass->nameSpace.empty() ? klass->name : klass->nameSpace + "." + klass->name;
}

void ExpectDeclared(const DeclaredClass& declared, const ravlex::Class* parent)
{
    SCOPED_TRACE(declared.fullName);
    EXPECT_EQ(FullName(declared.klass), declared.fullName);
    EXPECT_EQ(declared.klass->parent, parent);
    // Order, count, names and texts must all match; each call constructs a new instance.
    EXPECT_EQ(DeclaredFieldDefaults(declared.construct()), declared.fields);
}

} // namespace fight_test
