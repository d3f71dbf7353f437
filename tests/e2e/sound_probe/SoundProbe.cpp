// SoundProbe: each step at a fixed frame of the probe, logged with the frame's game time.
#include "tests/e2e/sound_probe/SoundProbe.h"

#include "game/names/ServiceNames.h"
#include "game/services/GameServices.h"
#include "game/services/ObjectPool.h"
#include "game/services/SettingsManager.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/ScriptClassCast.h"
#include "scripting/script/Application.h"
#include "scripting/script/Audio.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Input.h"
#include "scripting/script/Time.h"

#include "kits/ravlex/Enums.h"
#include "kits/ravlex/String.h"

#include <cstdio>
#include <string>

namespace e2e_scripts {

namespace {

// The probe's frames (counted from its first Update) of each step.
constexpr int32_t kHitFrame = 5;
constexpr int32_t kStepFrame = 15;
constexpr int32_t kLoopFrame = 25;
// Twenty Updates after the loop starts, so the looping sound is heard for that long before it is
// stopped.
constexpr int32_t kLoopStopFrame = 45;
// This step plays the same clip with the same arguments as the first hit; what differs is whatever
// taps have done to the settings in between.
constexpr int32_t kSilentHitFrame = 60;
constexpr int32_t kFightLoadFrame = 110;
// Ten Updates after the level load is requested, which gives the new scene time to come up before
// its pool is used.
constexpr int32_t kPooledFrame = 120;
// The screen's left half is the music button, the right half the sound button (the test's screen is 160 wide).
constexpr float kButtonSplitX = 80;

void Log(const std::string& line)
{
    TavixEngine::Debug::Log(ravlex::StringNew(("Sound: " + line).c_str()));
}

// Four fixed decimals keep the log lines uniform: 0.5 becomes 0.5000. Volumes are printed through
// it as well as times.
std::string Seconds(float value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.4f", value);
    return buffer;
}

std::string Now()
{
    return " t=" + Seconds(TavixEngine::Time::get_time());
}

game::SettingsManager* Settings()
{
    return game::GameServices::Instance()->GetOrCreateManager<game::SettingsManager>();
}

// The two enum values are printed by name and the switches as True or False, so a line ends like
// "True music=True sound=False".
std::string Describe(game::SettingsRecord* record)
{
    return ravlex::StringToUtf8(ravlex::EnumGetName(ravlex::ClassOf<game::ControlScheme>(), record->controlScheme)) +
           " " + ravlex::StringToUtf8(ravlex::EnumGetName(ravlex::ClassOf<game::OptionMode>(), record->optionMode)) +
           " " + (record->schemeOption ? "True" : "False") + " music=" + (record->musicOn ? "True" : "False") +
           " sound=" + (record->soundOn ? "True" : "False");
}

// The source goes back through the reference so that a looping sound can be stopped later; for
// one-shot sounds the caller drops it. The logged volume is read back from the source, not taken
// from the 1.0 passed in.
void Play(const char* clip, bool loop, game::SoundPlayer* player, TavixEngine::AudioSource*& source)
{
    source = player->PlaySound(ravlex::StringNew(clip), loop, 1.0f, 1.0f);
    Log(std::string("play ") + clip + (loop ? " loop" : "") + " volume=" + Seconds(source->get_volume()) + Now());
}

void Reported(game::PooledObject* pooled, const char* what)
{
    Log(std::string("pool ") + what + " " + ravlex::StringToUtf8(pooled->get_name()) + Now());
}

} // namespace

void SoundProbe::Start()
{
    game::GameServices* services = game::GameServices::Instance();
    // The services are initialized before the settings and the sound player are used below.
    services->Initialize();
    // The probe has to outlive the level load it requests itself; otherwise the pooled step and
    // the hooking of the pool would not run.
    TavixEngine::Object::DontDestroyOnLoad(GetGameObject());
    Log("settings " + Describe(Settings()->GetSettings()));
    game::SoundPlayer* player = services->GetSoundPlayer();
    // Counted before this method asks for a clip, so the number shows what the cache held
    // beforehand.
    Log("cached " + std::to_string(player->clipCache->Count()));
    TavixEngine::AudioClip* missing = player->FindClip(ravlex::StringNew("ghost"));
    Log(std::string("ghost is ") + (TavixEngine::Alive(missing) ? "a clip" : "empty"));
    player->PlayMusic(ravlex::StringNew("theme"));
    Log("music theme" + Now());
}

void SoundProbe::Update()
{
    // Raised first, so the first Update is frame 1 and the hit at frame 5 comes in the fifth.
    ++m_Frame;
    game::SoundPlayer* player = game::GameServices::Instance()->GetSoundPlayer();
    TavixEngine::AudioSource* ignored = nullptr;

    for (int32_t i = 0; i < TavixEngine::Input::get_touchCount(); ++i)
    {
        TavixEngine::TouchPoint touch = TavixEngine::Input::GetTouch(i);
        // Only the beginning of a touch counts, so a finger held down flips its switch once and
        // not on each frame.
        if (touch.m_Phase != TavixEngine::Began)
            continue;
        game::SettingsManager* settings = Settings();
        // The record is changed in place and then handed back through SetSettings. Only x decides
        // the switch: 79.5 flips the music, while exactly 80 flips the sound.
        game::SettingsRecord* record = settings->GetSettings();
        if (touch.m_Position.x < kButtonSplitX)
            record->musicOn = !record->musicOn;
        else
            record->soundOn = !record->soundOn;
        settings->SetSettings(record);
        Log("settings " + Describe(record) + Now());
    }

    if (m_Frame == kHitFrame)
        Play("hit", false, player, ignored);
    else if (m_Frame == kStepFrame)
        Play("step", false, player, ignored);
    else if (m_Frame == kLoopFrame)
        Play("hum", true, player, m_Loop);
    else if (m_Frame == kLoopStopFrame)
    {
        // The source was stored by the loop step; it is dropped after the stop, so the probe keeps
        // no pointer to a sound it has finished with.
        game::SoundPlayer::StopSound(m_Loop);
        m_Loop = nullptr;
        Log("stop hum" + Now());
    }
    else if (m_Frame == kSilentHitFrame)
        Play("hit", false, player, ignored);
    else if (m_Frame == kFightLoadFrame)
    {
        Log("load " + std::string(game::names::PooledAudioLevel) + Now());
        TavixEngine::Application::LoadLevelByName(ravlex::StringNew(game::names::PooledAudioLevel));
    }
    else if (m_Frame == kPooledFrame)
    {
        // The level and the pool are reported before the sound is played, so the log shows which
        // conditions the play met.
        Log("level " + ravlex::StringToUtf8(TavixEngine::Application::get_loadedLevelName()) + " pool " +
            (game::ObjectPool::HasPool(ravlex::StringNew(game::names::AudioPoolName)) ? "yes" : "no"));
        Play("step", false, player, ignored);
    }

    // The fight pool's copies, once it exists: each reports its spawn and its return.
    game::PrefabPool* pool = nullptr;
    // Looked up on each Update until the pool exists, then skipped through the flag. As this
    // stands below the frame steps, a sound played in the same Update is not covered: the pool
    // must be found before frame 120 for that play's spawn to be reported.
    if (!m_Hooked && game::ObjectPool::PoolsByName()->TryGetValue(ravlex::StringNew(game::names::AudioPoolName), pool))
    {
        m_Hooked = true;
        // Only copies waiting in the pool at this moment are hooked; one already handed out would
        // stay unreported.
        for (int32_t i = 0; i < pool->available->Count(); ++i)
        {
            TavixEngine::GameObject* copy = pool->HeldAt(i);
            auto* pooled = game::AsClass<game::PooledObject>(copy->GetComponent(game::TypeOf<game::PooledObject>()));
            // The assignment replaces a callback set earlier instead of adding to it. The callback
            // captures nothing and names the copy it is given, so it does not depend on the probe.
            pooled->onSpawned = game::PooledObjectCallback::Bind([](game::PooledObject* p) { Reported(p, "spawn"); });
            pooled->onDespawned =
                game::PooledObjectCallback::Bind([](game::PooledObject* p) { Reported(p, "despawn"); });
        }
        Log("pool held " + std::to_string(pool->available->Count()));
    }
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::SoundProbe, "Assembly-CSharp.dll", "E2E", "SoundProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Frame, m_Loop, m_Hooked);
    RAVLEX_METHODS(Start, Update);
}
