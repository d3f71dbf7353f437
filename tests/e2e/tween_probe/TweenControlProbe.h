// TweenControlProbe: a test script component that seeds the shared generator and, from its Start, launches a
// delayed move, a shake and a punch of position on three objects of the level; it pauses every tween after the
// updates of one frame, resumes them after those of another and stops them all once the move has completed. After
// each frame's updates it logs the three positions, the tween counts of each object and of the registry and the
// number of tween components left, one "TweenControl: ..." line, numbers in round-trip form. In its first frames it
// also follows an audio source's volume and pitch, a rigid body's position and the colour of a
// light and its lit child, logging each before and after the
// call ("TweenFollow: ...").
#pragma once

#include "scripting/script/Color.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

struct TweenControlProbe : TavixEngine::MonoBehaviour {
    TavixEngine::GameObject* m_Mover = nullptr; // from the level data
    TavixEngine::GameObject* m_Shaker = nullptr;
    TavixEngine::GameObject* m_Puncher = nullptr;
    // Followed each frame up to m_FollowFrames: the speaker's volume and pitch, the rigid body's position.
    TavixEngine::GameObject* m_Speaker = nullptr;
    TavixEngine::GameObject* m_Body = nullptr;
    float m_Volume = 0;
    float m_Pitch = 0;
    TavixEngine::Vector3 m_BodyTarget{};
    TavixEngine::GameObject* m_Lamp = nullptr; // a light with a lit child
    TavixEngine::Color m_LampColor{};
    float m_FollowTime = 0;
    int32_t m_FollowFrames = 0;
    int32_t m_Seed = 0;
    TavixEngine::Vector3 m_MoveTarget{};
    float m_MoveDuration = 0;
    float m_MoveDelay = 0;
    TavixEngine::Vector3 m_ShakeAmount{};
    float m_ShakeDuration = 0;
    TavixEngine::Vector3 m_PunchAmount{};
    float m_PunchDuration = 0;
    int32_t m_PauseFrame = 0;
    int32_t m_ResumeFrame = 0;
    int32_t m_Frame = 0;
    bool m_Stopped = false;

    void Start();
    void LateUpdate();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::TweenControlProbe)
