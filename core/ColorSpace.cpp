// ColorSpace: the query over the installed sources.
#include "core/ColorSpace.h"

namespace
{
ColorSpaceSources g_ColorSpaceSources;
}

void SetColorSpaceSources(const ColorSpaceSources& sources) { g_ColorSpaceSources = sources; }

bool SupportsSRGBReadWrite()
{
    return g_ColorSpaceSources.supportsSRGBReadWrite != nullptr && g_ColorSpaceSources.supportsSRGBReadWrite();
}

ColorSpace CurrentColorSpace()
{
    ColorSpace settings = kUninitializedColorSpace;
    if (g_ColorSpaceSources.playerSettingsColorSpace == nullptr ||
        !g_ColorSpaceSources.playerSettingsColorSpace(settings))
        return kUninitializedColorSpace;
    return SupportsSRGBReadWrite() ? settings : kGammaColorSpace;
}
