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

// Local rotation of the transform the path names ("" is the animated object itself; names joined by "/").
struct QuaternionCurve
{
    std::string path;
    AnimationCurveQuat curve;
    int32_t hash = 0;

    static const char* GetTypeString() { return "QuaternionCurve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(curve);
        TRANSFER(path);
    }
};

// Local position or scale of the transform the path names.
struct Vector3Curve
{
    std::string path;
    AnimationCurveVec3 curve;
    int32_t hash = 0;

    static const char* GetTypeString() { return "Vector3Curve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(curve);
        TRANSFER(path);
    }
};

// A float property (attribute) of the component of class classID, a field of the script when script is set.
struct FloatCurve
{
    std::string path;
    std::string attribute;
    int32_t classID = 0;
    PPtr<MonoScript> script;
    AnimationCurve curve;
    int32_t hash = 0;

    static const char* GetTypeString() { return "FloatCurve"; }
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
struct PPtrCurve
{
    std::string path;
    std::string attribute;
    int32_t classID = 0;
    PPtr<MonoScript> script;
    std::vector<PPtrKeyframe> curve;

    static const char* GetTypeString() { return "PPtrCurve"; }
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
