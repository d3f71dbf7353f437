// HardwareKeys: the host's keys to the GUI's sink and their characters to the text sink.
#include "kits/ios/HardwareKeys.h"

#include "kits/ios/TouchScriptRecorder.h"

#include <string>

namespace ioskit
{
namespace
{
HardwareKeySink s_HardwareKeySink = nullptr;
HardwareTextSink s_HardwareTextSink = nullptr;

void TypeCharacter(uint16_t character)
{
    if (s_HardwareTextSink == nullptr)
        return;
    std::string utf8;
    if (character < 0x80)
        utf8 = {static_cast<char>(character)};
    else if (character < 0x800)
        utf8 = {static_cast<char>(0xC0 | (character >> 6)), static_cast<char>(0x80 | (character & 0x3F))};
    else
        utf8 = {static_cast<char>(0xE0 | (character >> 12)), static_cast<char>(0x80 | ((character >> 6) & 0x3F)),
                static_cast<char>(0x80 | (character & 0x3F))};
    s_HardwareTextSink(utf8);
}

// The length of the whole UTF-8 character of the basic plane at the text's start, its value in outCharacter; 0 for
// anything else.
size_t BasicPlaneCharacter(std::string_view text, uint16_t& outCharacter)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    uint32_t code = 0;
    size_t length = 0;
    if (bytes[0] < 0x80)
    {
        code = bytes[0];
        length = 1;
    }
    else if ((bytes[0] & 0xE0) == 0xC0 && text.size() >= 2 && (bytes[1] & 0xC0) == 0x80)
    {
        code = ((bytes[0] & 0x1Fu) << 6) | (bytes[1] & 0x3Fu);
        length = code >= 0x80 ? 2 : 0;
    }
    else if ((bytes[0] & 0xF0) == 0xE0 && text.size() >= 3 && (bytes[1] & 0xC0) == 0x80 && (bytes[2] & 0xC0) == 0x80)
    {
        code = ((bytes[0] & 0x0Fu) << 12) | ((bytes[1] & 0x3Fu) << 6) | (bytes[2] & 0x3Fu);
        length = code >= 0x800 && (code < 0xD800 || code > 0xDFFF) ? 3 : 0;
    }
    outCharacter = static_cast<uint16_t>(code);
    return length;
}
}

void SetHardwareKeySink(HardwareKeySink sink)
{
    s_HardwareKeySink = sink;
}

void SetHardwareTextSink(HardwareTextSink sink)
{
    s_HardwareTextSink = sink;
}

void PressHardwareKey(uint16_t character, int32_t modifiers)
{
    if (TouchScriptRecorder* recorder = ActiveTouchScriptRecorder())
        recorder->RecordKey(character, modifiers);
    if (s_HardwareKeySink != nullptr)
        s_HardwareKeySink(character, modifiers);
    TypeCharacter(character == kHardwareKeyBackTab ? kHardwareKeyTab : character);
}

void TypeHardwareText(std::string_view utf8)
{
    size_t start = 0;
    while (start < utf8.size())
    {
        uint16_t character = 0;
        const size_t length = BasicPlaneCharacter(utf8.substr(start), character);
        if (length > 0)
        {
            PressHardwareKey(character, 0);
            start += length;
            continue;
        }
        // The run up to the next character of the basic plane goes as it came.
        size_t end = start + 1;
        while (end < utf8.size() && BasicPlaneCharacter(utf8.substr(end), character) == 0)
            ++end;
        if (s_HardwareTextSink != nullptr)
            s_HardwareTextSink(utf8.substr(start, end - start));
        start = end;
    }
}
}
