// ContactDestroyer: a test script component that destroys its own game object (Destroy, at the end of the frame)
// when it first hears OnCollisionEnter or OnTriggerEnter, and logs "ContactDestroyer: NAME destroys itself on
// MESSAGE".
#pragma once

#include "scripting/script/Collision.h"
#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace e2e_scripts {

struct ContactDestroyer : TavixEngine::MonoBehaviour {
    void OnCollisionEnter(TavixEngine::Collision* collision);
    void OnTriggerEnter(TavixEngine::Collider* other);

private:
    void DestroyOwnObject(const char* message);
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::ContactDestroyer)
