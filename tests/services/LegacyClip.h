// LegacyClip: a legacy animation clip of one float curve from 0 to its length, played once, for tests that need an
// animation with a known end.
#pragma once

#include "animation/clips/AnimationClip.h"

inline void FillLegacyClip(::AnimationClip* clip, const char* name, float length)
{
    clip->SetName(name);
    clip->SetWrapMode(1);
    clip->SetAnimationType(::AnimationClip::kLegacyType);
    FloatCurve curve;
    curve.attribute = "m_Value";
    curve.curve.AddKey(Keyframe(0.0f, 0.0f));
    curve.curve.AddKey(Keyframe(length, 1.0f));
    clip->GetFloatCurves().push_back(curve);
    clip->OnAfterLoad(0);
}
