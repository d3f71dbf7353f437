// AtlasDescriptionFuzz: feeds arbitrary text to the atlas description reader. It either gives its lists or raises
// one of the runtime's parse and index errors; the lists it gives are parallel, and every anchor is the centre of
// its frame, truncated.
#include "game/sprites/sp2dAtlasDescription.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <cstdint>
#include <cstdlib>

namespace {

bool IsClass(const ravlex::ScriptException& error, ravlex::Class* klass)
{
    return error.Get()->GetClass() == klass;
}

float HalfTruncated(float side)
{
    return static_cast<float>(static_cast<int32_t>(side * 0.5f));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ravlex::String* text = ravlex::StringNewWithLength(reinterpret_cast<const char*>(data), size);
    game::sp2dAtlasDescription* read = nullptr;
    try
    {
        read = game::sp2dAtlasDescription::Read(text);
    }
    catch (const ravlex::ScriptException& error)
    {
        if (!IsClass(error, ravlex::ClassOf<ravlex::FormatException>()) &&
            !IsClass(error, ravlex::ClassOf<ravlex::OverflowException>()) &&
            !IsClass(error, ravlex::ClassOf<ravlex::IndexOutOfRangeException>()) &&
            !IsClass(error, ravlex::ClassOf<ravlex::ArgumentOutOfRangeException>()))
            std::abort();
        return 0;
    }
    const int32_t count = read->spriteNames->Count();
    if (read->regions->Count() != count || read->frames->Count() != count || read->anchors->Count() != count ||
        read->rotatedFlags->Count() != count)
        std::abort();
    for (int32_t i = 0; i < count; ++i)
    {
        if (read->spriteNames->get_Item(i) == nullptr)
            std::abort();
        const TavixEngine::Rect frame = read->frames->get_Item(i);
        const TavixEngine::Vector2 anchor = read->anchors->get_Item(i);
        if (anchor.x != HalfTruncated(frame.m_Width) || anchor.y != HalfTruncated(frame.m_Height))
            std::abort();
    }
    return 0;
}
