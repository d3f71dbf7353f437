// HardwareKeys: the host's GUI keys to one sink.
#include "kits/ios/HardwareKeys.h"

namespace ioskit
{
namespace
{
HardwareKeySink s_HardwareKeySink = nullptr;
}

void SetHardwareKeySink(HardwareKeySink sink)
{
    s_HardwareKeySink = sink;
}

void PressHardwareKey(uint16_t character, int32_t modifiers)
{
    if (s_HardwareKeySink != nullptr)
        s_HardwareKeySink(character, modifiers);
}
}
