// Orientation: the device's physical orientation and the interface orientations the views are laid out in.
#pragma once

#include <cstdint>

namespace ioskit
{
// The interface orientation numbers. A device orientation 1-4 turns the interface to the same number.
enum class InterfaceOrientation : int32_t
{
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeRight = 3,  // the home button on the right
    LandscapeLeft = 4,
};

enum class DeviceOrientation : int32_t
{
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    FaceUp = 5,
    FaceDown = 6,
};

// One bit per interface orientation: bit n for orientation n.
constexpr uint32_t kInterfaceOrientationMaskPortrait = 1u << 1;
constexpr uint32_t kInterfaceOrientationMaskPortraitUpsideDown = 1u << 2;
constexpr uint32_t kInterfaceOrientationMaskLandscapeRight = 1u << 3;
constexpr uint32_t kInterfaceOrientationMaskLandscapeLeft = 1u << 4;
constexpr uint32_t kInterfaceOrientationMaskAll = 30;
constexpr uint32_t kInterfaceOrientationMaskAllButUpsideDown = 26;

// 0 for an orientation outside 1-4.
uint32_t InterfaceOrientationMask(InterfaceOrientation orientation);
bool IsLandscape(InterfaceOrientation orientation);
// The interface orientation a device orientation calls for; Unknown for face up, face down and unknown.
InterfaceOrientation InterfaceOrientationForDevice(DeviceOrientation orientation);
}
