// AnimationProbe: logs the game time when it wakes, at every LateUpdate and in the methods its clip's events call.
#include "tests/e2e/scripts/AnimationProbe.h"

#include "scripting/script/Debug.h"
#include "scripting/script/Time.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdio>
#include <string>

namespace e2e_scripts {

namespace {

// "<what> at <Time.time>", the time with every digit a float carries.
void LogAtTime(const std::string& what)
{
    char text[96];
    std::snprintf(text, sizeof(text), "AnimationProbe %s at %.9g", what.c_str(),
                  static_cast<double>(TavixEngine::Time::get_time()));
    TavixEngine::Debug::Log(ravlex::StringNew(text));
}

} // namespace

void AnimationProbe::Awake()
{
    LogAtTime("Awake");
}

void AnimationProbe::LateUpdate()
{
    LogAtTime("LateUpdate");
}

void AnimationProbe::OnStep(float value)
{
    char argument[32];
    std::snprintf(argument, sizeof(argument), "%.9g", static_cast<double>(value));
    LogAtTime(std::string("event OnStep(") + argument + ")");
}

void AnimationProbe::OnEnd()
{
    LogAtTime("event OnEnd()");
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::AnimationProbe, "Assembly-CSharp.dll", "E2E", "AnimationProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Level);
    RAVLEX_METHODS(Awake, LateUpdate, OnStep, OnEnd);
}
