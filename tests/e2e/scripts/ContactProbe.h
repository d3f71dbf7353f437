// ContactProbe: a test script component that logs, in every FixedUpdate, how many fixed steps it saw before this one
// and its height's float bits ("Contact: NAME fixed N BITS"), and every collision and trigger message it receives
// with the step count, the other collider's name and, for collisions, each contact's point and normal as float
// bits ("Contact: NAME OnCollisionEnter N OTHER BODY rvx rvy rvz COUNT px py pz nx ny nz THIS OTHER ..."), so the
// test compares them exactly; a missing body or collider is "null".
#pragma once

#include "scripting/script/Collision.h"
#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

struct ContactProbe : TavixEngine::MonoBehaviour {
    int32_t m_Steps = 0;

    void FixedUpdate();
    void OnCollisionEnter(TavixEngine::Collision* collision);
    void OnCollisionExit(TavixEngine::Collision* collision);
    void OnTriggerEnter(TavixEngine::Collider* other);
    void OnTriggerExit(TavixEngine::Collider* other);

private:
    void LogCollision(const char* message, TavixEngine::Collision* collision);
    void LogTrigger(const char* message, TavixEngine::Collider* other);
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::ContactProbe)
