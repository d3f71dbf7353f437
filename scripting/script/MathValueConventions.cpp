// MathValueConventions: the shared rules of the script math value types.
#include "scripting/script/MathValueConventions.h"

#include "scripting/script/StdStringUtil.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"

#include <bit>
#include <cmath>
#include <limits>

namespace TavixEngine::MathValue {

// Gives the math value types one common way to be flagged, compared, hashed and turned into text.
// Equality and hash form a pair: whatever ComponentEquals treats as equal, ComponentHash must map
// to one number. The three formatters pack their values into an object array in argument order and
// leave the layout to StdStringUtil::Format.
uint32_t TypeFlags()
{
    return ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Sealed | ravlex::TypeAttributes::Serializable;
}

bool ComponentEquals(float a, float b)
{
    // Plain == is false for two NaNs, so they need their own test.
    return a == b || (std::isnan(a) && std::isnan(b));
}

int32_t ComponentHash(float value)
{
    // Both zeros compare equal to 0 here, though their bit patterns differ.
    if (value == 0.0f)
        return 0;
    // NaN has many bit patterns; one is chosen before the bits are taken.
    if (std::isnan(value))
        value = std::numeric_limits<float>::quiet_NaN();
    return std::bit_cast<int32_t>(value);
}

int32_t FourComponentHash(float x, float y, float z, float w)
{
    // The different shifts make the order of components count: a lone 1.0 (0x3F800000) hashes to
    // 0x3F800000 as x but to 0xFE000000 as y.
    return ComponentHash(x) ^ HashShiftLeft(ComponentHash(y), 2) ^ (ComponentHash(z) >> 2) ^ (ComponentHash(w) >> 1);
}

void RaiseIndexError(const char* message)
{
    ravlex::Raise<ravlex::IndexOutOfRangeException>(message);
}

ravlex::String* FormatComponents(const char* composite, std::initializer_list<float> components)
{
    ravlex::ArrayOf<ravlex::Object*>* arguments =
        ravlex::NewArray<ravlex::Object*>(static_cast<int32_t>(components.size()));
    int32_t index = 0;
    // Position in the list is the placeholder number: the third component fills {2}.
    for (float component : components)
        arguments->Elements()[index++] = ravlex::BoxValue(component);
    return StdStringUtil::Format(ravlex::StringNew(composite), arguments);
}

ravlex::String* FormatComponentsWith(const char* composite, std::initializer_list<float> components,
                                     ravlex::String* numericFormat)
{
    ravlex::ArrayOf<ravlex::Object*>* arguments =
        ravlex::NewArray<ravlex::Object*>(static_cast<int32_t>(components.size()));
    int32_t index = 0;
    for (float component : components)
        arguments->Elements()[index++] = ravlex::SingleToString(component, numericFormat);
    return StdStringUtil::Format(ravlex::StringNew(composite), arguments);
}

ravlex::String* FormatObjects(const char* composite, std::initializer_list<ravlex::Object*> values)
{
    ravlex::ArrayOf<ravlex::Object*>* arguments =
        ravlex::NewArray<ravlex::Object*>(static_cast<int32_t>(values.size()));
    int32_t index = 0;
    for (ravlex::Object* value : values)
        arguments->Elements()[index++] = value;
    return StdStringUtil::Format(ravlex::StringNew(composite), arguments);
}

} // namespace TavixEngine::MathValue
