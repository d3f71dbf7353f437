// AnimationScriptProbe: the legacy animation script API from a game script: Play, the states by name, speed,
// queued play, IsPlaying and the state count, each logged with the game time.
#include "tests/e2e/scripts/AnimationScriptProbe.h"

#include "scripting/script/Animation.h"
#include "scripting/script/Debug.h"
#include "scripting/script/Time.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <cstdio>
#include <string>

namespace e2e_scripts {

namespace {

// Play mode 1 queues the state behind the playing ones of its layer.
constexpr int32_t kQueued = 1;

TavixEngine::Animation* AnimationOf(TavixEngine::Component* self)
{
    // A damaged level can leave the game object without its Animation: a null-reference exception, as compiled
    // script code raises.
    return static_cast<TavixEngine::Animation*>(ravlex::NullCheck(self->get_animation()));
}

void Log(const char* text)
{
    TavixEngine::Debug::Log(ravlex::StringNew(text));
}

} // namespace

void AnimationScriptProbe::Start()
{
    TavixEngine::Animation* animation = AnimationOf(this);
    const bool played = animation->PlayNamed(ravlex::StringNew("Walk"));
    // A damaged level can leave the component without the clip: no state, and a null-reference exception.
    ravlex::NullCheck(animation->GetState(ravlex::StringNew("Walk")))->set_speed(2.0f);
    char text[96];
    std::snprintf(text, sizeof(text), "AnimationScriptProbe Start at %.9g played %d",
                  static_cast<double>(TavixEngine::Time::get_time()), played ? 1 : 0);
    Log(text);
}

void AnimationScriptProbe::Update()
{
    if (++m_Updates != 3)
        return;
    const bool queued = AnimationOf(this)->Play(ravlex::StringNew("Run"), kQueued);
    char text[96];
    std::snprintf(text, sizeof(text), "AnimationScriptProbe Queued Run at %.9g %d",
                  static_cast<double>(TavixEngine::Time::get_time()), queued ? 1 : 0);
    Log(text);
}

void AnimationScriptProbe::LateUpdate()
{
    TavixEngine::Animation* animation = AnimationOf(this);
    TavixEngine::AnimationState* walk = ravlex::NullCheck(animation->GetState(ravlex::StringNew("Walk")));
    char text[160];
    std::snprintf(text, sizeof(text), "AnimationScriptProbe LateUpdate at %.9g walk %.9g %d run %d states %d",
                  static_cast<double>(TavixEngine::Time::get_time()), static_cast<double>(walk->get_time()),
                  walk->get_enabled() ? 1 : 0, animation->IsPlaying(ravlex::StringNew("Run")) ? 1 : 0,
                  animation->GetStateCount());
    Log(text);
}

void AnimationStateLogger::LateUpdate()
{
    char text[96];
    std::snprintf(text, sizeof(text), "AnimationStates %.9g:", static_cast<double>(TavixEngine::Time::get_time()));
    std::string line = text;
    for (ravlex::Object* item : ravlex::Enumerate(AnimationOf(this)->GetEnumerator()))
    {
        auto* state = static_cast<TavixEngine::AnimationState*>(item);
        std::snprintf(text, sizeof(text), " %d %.9g;", state->get_enabled() ? 1 : 0,
                      static_cast<double>(state->get_time()));
        line += " " + ravlex::StringToUtf8(state->get_name()) + text;
    }
    Log(line.c_str());
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::AnimationScriptProbe, "Assembly-CSharp.dll", "E2E", "AnimationScriptProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Level, m_Updates);
    RAVLEX_METHODS(Start, Update, LateUpdate);
}

RAVLEX_DEFINE_CLASS(e2e_scripts::AnimationStateLogger, "Assembly-CSharp.dll", "E2E", "AnimationStateLogger")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Level);
    RAVLEX_METHODS(LateUpdate);
}
