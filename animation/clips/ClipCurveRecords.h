// ClipCurveRecords: the curve records of an animation clip, each naming what it animates and holding one curve;
// their stored forms put the curve first and the path last.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/AnimationCurve.h"
#include "object/PPtr.h"
#include "serialize/AnimationCurveTransfer.h"
#include "serialize/SerializeObject.h"

class MonoScript;

// The hash fields live in memory only: 0 until the legacy curve binder stores the record's curve ID there.

// What the transform curves share: the transform's path ("" is the animated object itself; names joined by "/"),
// then in the stream the curve first and the path last.
template <class Curve>
struct TransformCurveRecord
{
    std::string path;
    Curve curve;
    int32_t hash = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(curve);
        TRANSFER(path);
    }
};

// Local rotation of the transform the path names.
struct QuaternionCurve : TransformCurveRecord<AnimationCurveQuat>
{
    static const char* GetTypeString() { return "QuaternionCurve"; }
};

// Local position or scale of the transform the path names.
struct Vector3Curve : TransformCurveRecord<AnimationCurveVec3>
{
    static const char* GetTypeString() { return "Vector3Curve"; }
};

// What the property curves share: the property (attribute) of the component of class classID, a field of the
// script when script is set; stored curve first, then attribute, path, class and script.
template <class Keys>
struct PropertyCurveRecord
{
    std::string path;
    std::string attribute;
    int32_t classID = 0;
    PPtr<MonoScript> script;
    Keys curve;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(curve);
        TRANSFER(attribute);
        TRANSFER(path);
        TRANSFER(classID);
        TRANSFER(script);
    }
};

struct FloatCurve : PropertyCurveRecord<AnimationCurve>
{
    int32_t hash = 0;

    static const char* GetTypeString() { return "FloatCurve"; }
};

struct PPtrKeyframe
{
    float time = 0.0f;  // seconds
    PPtr<Object> value;

    static const char* GetTypeString() { return "PPtrKeyframe"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(time);
        TRANSFER(value);
    }
};

// An object-reference property; each key holds from its time until the next key.
struct PPtrCurve : PropertyCurveRecord<std::vector<PPtrKeyframe>>
{
    static const char* GetTypeString() { return "PPtrCurve"; }
};
