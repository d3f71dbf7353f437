// JointProbe: a test script component that logs, in every FixedUpdate, how many fixed steps it saw before this one
// and its position's x and y as float bits ("Joint: NAME fixed N XBITS YBITS"), and "OnJointBreak" with the step
// count and the break value's bits ("Joint: NAME OnJointBreak N BITS").
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

struct JointProbe : TavixEngine::MonoBehaviour {
    int32_t m_Steps = 0;

    void FixedUpdate();
    void OnJointBreak(float breakForce);
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::JointProbe)
