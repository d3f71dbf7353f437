// ColorSpace: the query over the installed sources.
#include "core/ColorSpace.h"

namespace
{
ColorSpaceSources g_ColorSpaceSources;
}

void SetColorSpaceSources(const ColorSpaceSources& sources) { g_ColorSpaceSources = sources; }

ColorSpace CurrentColorSpace()
{
    ColorSpace settings = kUninitializedColorSpace;
    if (g_ColorSpaceSources.playerSettingsColorSpace == nullptr ||
        !g_ColorSpaceSources.playerSettingsColorSpace(settings))
        return kUninitializedColorSpace;
    const bool srgb = g_ColorSpaceSources.supportsSRGBReadWrite != nullptr && g_ColorSpaceSources.supportsSRGBReadWrite();
    return srgb ? settings : kGammaColorSpace;
}
