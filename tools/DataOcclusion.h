// DataOcclusion: a SceneSettings's baked occlusion data from the description's cells, objects and portals, written
// through the occlusion kit.
#pragma once

#include <string>
#include <vector>

#include "serialize/JSONValue.h"

class AssetFileDescription;

// A SceneSettings whose "occlusion" member describes the level:
//   {"cells": [{"min": V, "max": V}, ...],
//    "objects": [{"renderer": REFERENCE, "cell": N, "min": V, "max": V}, ...],
//    "portals": [{"portal": REFERENCE, "cells": [A, B], "min": V, "max": V}, ...]}
// with V = {"x": .., "y": .., "z": ..}; the boxes are in world space.
struct DescribedOcclusion
{
    size_t objectIndex = 0;
    JSONValue level;
};

// Takes the "occlusion" members out of the document; false for one not on a SceneSettings.
bool TakeDescribedOcclusion(JSONValue& document, std::vector<DescribedOcclusion>& outLevels, std::string& outError);
// Bakes each level into its SceneSettings: the data bytes, the renderer of each object and the portal of each gate.
bool FillDescribedOcclusion(AssetFileDescription& description, const std::vector<DescribedOcclusion>& levels,
                            std::string& outError);
