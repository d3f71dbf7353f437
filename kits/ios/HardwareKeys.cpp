// HardwareKeys: the host's GUI keys to one sink.
#include "kits/ios/HardwareKeys.h"

#include "kits/ios/TouchScriptRecorder.h"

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
    if (TouchScriptRecorder* recorder = ActiveTouchScriptRecorder())
        recorder->RecordKey(character, modifiers);
    if (s_HardwareKeySink != nullptr)
        s_HardwareKeySink(character, modifiers);
}
}
