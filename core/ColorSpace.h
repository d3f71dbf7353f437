// ColorSpace: the engine-wide active colour space, answered from the player settings and the device.
#pragma once

#include <cstdint>

enum ColorSpace : int32_t
{
    kUninitializedColorSpace = -1,  // no player settings exist
    kGammaColorSpace = 0,
    kLinearColorSpace = 1,
};

// What the query needs of the layers above; installed by the player settings and the graphics device.
struct ColorSpaceSources
{
    // False while no player settings object exists; otherwise its active colour space.
    bool (*playerSettingsColorSpace)(ColorSpace& outColorSpace) = nullptr;
    // Whether the graphics capabilities report sRGB read and write.
    bool (*supportsSRGBReadWrite)() = nullptr;
};

void SetColorSpaceSources(const ColorSpaceSources& sources);
// The graphics source's answer; false while none is installed.
bool SupportsSRGBReadWrite();

// -1 without player settings; the settings' choice with sRGB support; gamma without it. Callers treat 1 as
// linear rendering and anything else as gamma.
ColorSpace CurrentColorSpace();
