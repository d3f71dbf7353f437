// FollowerProbe: a test script component that sets a vertical follower up from a follow element held as text, after
// the first frame's updates, and logs after each frame's updates the mover's y, the frame's delta time and the
// follower's active and enabled flags, one "FollowerProbe: frame N ..." line each, numbers in round-trip form.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace ravlex {
struct String;
}

namespace TavixEngine {
struct GameObject;
}

namespace game {
struct VerticalFollower;
}

namespace e2e_scripts {

struct FollowerProbe : TavixEngine::MonoBehaviour {
    ravlex::String* m_FollowElement = nullptr;  // one follow element, as a phase document writes it
    game::VerticalFollower* m_Follower = nullptr;
    TavixEngine::GameObject* m_Mover = nullptr;
    int32_t m_Frame = 0;

    void LateUpdate();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::FollowerProbe)
