// MarkupParserFuzz: parses arbitrary bytes as markup, read once as UTF-8 and once as raw UTF-16 units (lone
// surrogates and NUL included), then walks the tree with paths cut from the same input. Every failure of a walk must
// be a script exception; the parse itself never fails.
#include "game/services/MarkupNode.h"
#include "game/services/MarkupParser.h"

#include "kits/ravlex/Encoding.h"
#include "kits/ravlex/Exception.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void MarkupFuzzWalk(ravlex::String* text)
{
    auto* parser = ravlex::New<game::MarkupParser>();
    game::MarkupNode* root = nullptr;
    try {
        root = parser->Parse(text);
    } catch (const ravlex::ScriptException&) {
        std::abort();
    }
    // Each line of the input is a path, the whole input one more.
    const std::u16string_view units = text->View();
    size_t start = 0;
    while (start <= units.size())
    {
        const size_t end = std::min(units.find(u'\n', start), units.size());
        for (ravlex::String* path : {ravlex::StringNewUtf16(units.substr(start, end - start)), text})
        {
            try {
                root->GetObject(path);
                root->GetNodeList(path);
                root->GetNode(path);
                root->GetValue(path);
            } catch (const ravlex::ScriptException&) {
            }
        }
        start = end + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MarkupFuzzWalk(ravlex::StringNewUtf16(ravlex::DecodeUtf8(data, size)));
    std::u16string units(size / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    MarkupFuzzWalk(ravlex::StringNewUtf16(units));
    return 0;
}
