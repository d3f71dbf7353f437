// JsonTestText: a plain description of a reader result for assertions, written apart from the writer so a fault
// shared by the reader and the writer still shows: integers "i:N", reals "r:N" (shortest round trip), texts in
// quotes with units outside 32-126 as <XXXX>, arrays [..], objects {key:value,..} in enumeration order.
#pragma once

#include "game/services/JsonValue.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/NumberFormat.h"

#include <cstdio>
#include <string>

namespace services_test {

inline std::string DescribeText(std::u16string_view units)
{
    std::string out = "\"";
    for (const char16_t unit : units)
    {
        if (unit >= 32 && unit <= 126)
            out += static_cast<char>(unit);
        else
        {
            char hex[8];
            std::snprintf(hex, sizeof(hex), "<%04X>", static_cast<unsigned>(unit));
            out += hex;
        }
    }
    return out + "\"";
}

inline std::string Describe(ravlex::Object* value)
{
    if (value == nullptr)
        return "null";
    ravlex::Class* klass = value->GetClass();
    if (klass == ravlex::ClassOf<bool>())
        return ravlex::UnboxValue<bool>(value) ? "true" : "false";
    if (klass == ravlex::ClassOf<int64_t>())
        return "i:" + std::to_string(ravlex::UnboxValue<int64_t>(value));
    if (klass == ravlex::ClassOf<double>())
        return "r:" + ravlex::FormatDoubleText(ravlex::UnboxValue<double>(value), "R");
    if (klass == ravlex::ClassOf<ravlex::String>())
        return DescribeText(static_cast<ravlex::String*>(value)->View());
    if (game::JsonArray* array = game::AsJsonArray(value))
    {
        std::string out = "[";
        for (int32_t i = 0; i < array->Count(); ++i)
            out += (i > 0 ? "," : "") + Describe(array->get_Item(i));
        return out + "]";
    }
    if (game::JsonObject* object = game::AsJsonObject(value))
    {
        std::string out = "{";
        bool first = true;
        for (auto pair : *object)
        {
            out += (first ? "" : ",") + ravlex::StringToUtf8(pair.key) + ":" + Describe(pair.value);
            first = false;
        }
        return out + "}";
    }
    return "<" + klass->name + ">";
}

} // namespace services_test
