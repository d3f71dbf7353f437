// JsonValueParserFuzz: parses arbitrary bytes as a JSON text, read once as UTF-8 and once as raw UTF-16 units (lone
// surrogates and NUL included), then writes the tree's compact and indented texts and its binary form and reads
// that back. Every failure must be a script exception; a valid text's binary round trip must give the same tree.
#include "game/services/JsonValueNode.h"

#include "kits/ravlex/BinaryReader.h"
#include "kits/ravlex/Encoding.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void JsonFuzzTree(ravlex::String* text, bool checkRoundTrip)
{
    game::JsonValueNode* tree = nullptr;
    try {
        tree = game::JsonValueNode::Parse(text);
    } catch (const ravlex::ScriptException&) {
        return;
    }
    if (tree == nullptr)
        return;
    ravlex::String* compact = tree->ToString();
    ravlex::String* indented = tree->ToIndentedString(ravlex::StringEmpty());
    auto* stream = ravlex::New<ravlex::MemoryStream>();
    tree->SaveToStream(stream);
    stream->SetPosition(0);
    game::JsonValueNode* again = game::JsonValueNode::LoadFromStream(stream);
    // The writer picks only tags that give the leaf's text back, so a tree of valid UTF-16 comes back whole.
    if (checkRoundTrip && (!ravlex::StringEquals(again->ToString(), compact) ||
                           !ravlex::StringEquals(again->ToIndentedString(ravlex::StringEmpty()), indented)))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    JsonFuzzTree(ravlex::StringNewUtf16(ravlex::DecodeUtf8(data, size)), true);
    std::u16string units(size / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    JsonFuzzTree(ravlex::StringNewUtf16(units), false);
    return 0;
}
