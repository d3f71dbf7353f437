// HumanPose: a humanoid pose of the Kinemar runtime: root, look-at, the four limb goals, both hands and the body's
// degrees of freedom.
#pragma once

#include "animation/kinemar/BlobTransfer.h"
#include "animation/kinemar/MathTypes.h"
#include "serialize/SerializeObject.h"

namespace kinemar::human
{
// Capacities of the fixed arrays; the stream stores them as the counts.
constexpr int kGoalCount = 4;
constexpr int kHandDoFCount = 20;
constexpr int kBodyDoFCount = 52;

struct HumanGoal
{
    math::xform m_X;
    float m_WeightT = 0.0f;
    float m_WeightR = 0.0f;

    static const char* GetTypeString() { return "HumanGoal"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_X);
        TRANSFER(m_WeightT);
        TRANSFER(m_WeightR);
    }
};

struct HandPose
{
    math::xform m_GrabX;
    float m_DoFArray[kHandDoFCount] = {};
    float m_Override = 0.0f;
    float m_CloseOpen = 0.0f;
    float m_InOut = 0.0f;
    float m_Grab = 0.0f;

    static const char* GetTypeString() { return "HandPose"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_GrabX);
        TransferFixedArray(transfer, m_DoFArray, "m_DoFArray");
        TRANSFER(m_Override);
        TRANSFER(m_CloseOpen);
        TRANSFER(m_InOut);
        TRANSFER(m_Grab);
    }
};

// The default pose: every xform the identity, every weight and degree of freedom 0.
struct HumanPose
{
    math::xform m_RootX;
    math::float4 m_LookAtPosition;
    math::float4 m_LookAtWeight;
    HumanGoal m_GoalArray[kGoalCount];
    HandPose m_LeftHandPose;
    HandPose m_RightHandPose;
    float m_DoFArray[kBodyDoFCount] = {};

    static const char* GetTypeString() { return "HumanPose"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_RootX);
        TRANSFER(m_LookAtPosition);
        TRANSFER(m_LookAtWeight);
        TransferFixedArray(transfer, m_GoalArray, "m_GoalArray");
        TRANSFER(m_LeftHandPose);
        TRANSFER(m_RightHandPose);
        TransferFixedArray(transfer, m_DoFArray, "m_DoFArray");
    }
};
} // namespace kinemar::human
