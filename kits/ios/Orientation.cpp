// Orientation: the device's physical orientation and the interface orientations the views are laid out in.
#include "kits/ios/Orientation.h"

namespace ioskit
{
uint32_t InterfaceOrientationMask(InterfaceOrientation orientation)
{
    const int32_t number = static_cast<int32_t>(orientation);
    return number >= 1 && number <= 4 ? 1u << number : 0u;
}

bool IsLandscape(InterfaceOrientation orientation)
{
    return orientation == InterfaceOrientation::LandscapeLeft || orientation == InterfaceOrientation::LandscapeRight;
}

InterfaceOrientation InterfaceOrientationForDevice(DeviceOrientation orientation)
{
    const int32_t number = static_cast<int32_t>(orientation);
    return number >= 1 && number <= 4 ? static_cast<InterfaceOrientation>(number) : InterfaceOrientation::Unknown;
}
}
