// AnimationCurveTransfer: the stored form of the engine's curves and their keys, for every visitor kind.
#pragma once

#include "core/AnimationCurve.h"
#include "serialize/SerializeTraits.h"

// A key: "time", then "value", "inSlope" and "outSlope" of the curve's value type.
template <class T>
struct SerializeTraits<KeyframeTpl<T>>
{
    static const char* GetTypeString() { return "Keyframe"; }
    static constexpr size_t kMinStoredBytes = sizeof(float) + 3 * sizeof(T);
    template <class TransferFunction>
    static void Transfer(KeyframeTpl<T>& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.time, "time");
        transfer.Transfer(data.value, "value");
        transfer.Transfer(data.inSlope, "inSlope");
        transfer.Transfer(data.outSlope, "outSlope");
    }
};

// Node version 2: "m_Curve" (the keys), "m_PreInfinity" and "m_PostInfinity", each with meta flags 1. A read
// drops the evaluation caches, which belonged to the old keys.
template <class T>
struct SerializeTraits<AnimationCurveTpl<T>>
{
    static const char* GetTypeString() { return "AnimationCurve"; }
    // The key count and the two wrap modes.
    static constexpr size_t kMinStoredBytes = 12;
    template <class TransferFunction>
    static void Transfer(AnimationCurveTpl<T>& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(data.m_Curve, "m_Curve", kHideInEditorMetaFlag);
        transfer.Transfer(data.m_PreInfinity, "m_PreInfinity", kHideInEditorMetaFlag);
        transfer.Transfer(data.m_PostInfinity, "m_PostInfinity", kHideInEditorMetaFlag);
        if constexpr (TransferFunction::kIsReading)
            data.InvalidateCache();
    }
};
