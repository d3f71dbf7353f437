// JsonTextNode: the leaf's constructors from numbers and booleans, its texts and the binary form's choice of tag.
#include "game/services/JsonTextNode.h"

#include "game/names/ServiceNames.h"

#include "kits/ravlex/BinaryReader.h"
#include "kits/ravlex/Exception.h"

namespace game {

namespace {

// The binary form's tags.
enum class JsonTag : uint8_t { Array = 1, Object = 2, Text = 3, Integer = 4, Double = 5, Boolean = 6, Single = 7 };

// The tag byte goes ahead of the payload, and the enum's numbers are part of the stored form, so
// renumbering them would change what already written data means.
void JsonWriteTag(ravlex::BinaryWriter* writer, JsonTag tag)
{
    writer->Write(static_cast<uint8_t>(tag));
}

} // namespace

JsonTextNode::JsonTextNode(int32_t value)
{
    // SetInt stores through the virtual SetText, which inside this constructor body is this
    // class's own, so the number's text lands in m_Value.
    SetInt(value);
}

JsonTextNode::JsonTextNode(float value)
{
    // A float keeps its own path because its text differs from that of the same value widened:
    // 0.1f gives 0.1, while as a double it would give a longer text.
    SetFloat(value);
}

JsonTextNode::JsonTextNode(double value)
{
    SetDouble(value);
}

JsonTextNode::JsonTextNode(bool value)
{
    SetBool(value);
}

// The first tag whose value's text gives back this leaf's text exactly: integer, single, double, boolean, else text.
void JsonTextNode::WriteBinary(ravlex::BinaryWriter* writer)
{
    // The trial values go into a separate leaf because the setters overwrite the text, and this
    // leaf's own text has to survive for the next comparison.
    auto* scratch = ravlex::New<JsonTextNode>(ravlex::StringEmpty());
    const auto reproduces = [&]() { return ravlex::StringEquals(scratch->m_Value, m_Value); };

    // A text that is no integer yields 0 here, and the comparison then rejects it: 2.5 gives 0,
    // whose text is not 2.5. 012 fails too, as 12 is written without the leading zero.
    const int32_t integer = GetInt();
    scratch->SetInt(integer);
    if (reproduces()) {
        JsonWriteTag(writer, JsonTag::Integer);
        writer->Write(integer);
        return;
    }
    // Tried before double because it takes four bytes instead of eight; 0.5 is stored this way,
    // while 3.14159265358979 has too many digits and goes on to double.
    const float single = GetFloat();
    scratch->SetFloat(single);
    if (reproduces()) {
        JsonWriteTag(writer, JsonTag::Single);
        writer->Write(single);
        return;
    }
    const double real = GetDouble();
    scratch->SetDouble(real);
    if (reproduces()) {
        JsonWriteTag(writer, JsonTag::Double);
        writer->Write(real);
        return;
    }
    const bool boolean = GetBool();
    scratch->SetBool(boolean);
    if (reproduces()) {
        JsonWriteTag(writer, JsonTag::Boolean);
        writer->Write(boolean);
        return;
    }
    JsonWriteTag(writer, JsonTag::Text);
    writer->Write(m_Value);
}

void JsonTextNode::AppendCompact(std::u16string& out)
{
    AppendEscaped(out, m_Value);
}

void JsonTextNode::AppendIndented(std::u16string& out, std::u16string_view)
{
    // Checked before the opening quote is appended, so a null text fails with out still unchanged.
    ravlex::NullCheck(m_Value);
    AppendName(out, names::QuoteText);
    AppendEscaped(out, m_Value);
    AppendName(out, names::QuoteText);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::JsonTextNode, "Assembly-CSharp.dll", "TavixGame", "JsonTextNode")
{
    using T = game::JsonTextNode;
    b.Parent<game::JsonValueNode>();
    RAVLEX_FIELD(m_Value, ravlex::FieldAttributes::Private);
    b.Constructor<ravlex::String*>();
    b.Constructor<int32_t>();
    b.Constructor<float>();
    b.Constructor<double>();
    b.Constructor<bool>();
    b.VirtualMethod("GetText", &T::GetText);
    b.VirtualMethod("SetText", &T::SetText);
    RAVLEX_VIRTUAL_METHOD(WriteBinary);
}
