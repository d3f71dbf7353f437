// The sound player in the player loop on a stepped clock: clips by name from the resources, one-shot and looping
// sounds on their audio objects (from the audio pool in the fight scene only), the music object, the switches
// the settings hand over, and the settings manager's record in its five preferences.
#include "tests/services/FrameFixture.h"

#include "game/names/ServiceNames.h"
#include "game/services/ObjectPool.h"
#include "game/services/SettingsManager.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/ScriptClassCast.h"
#include "scripting/script/Audio.h"
#include "scripting/script/Material.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/PlayerPrefs.h"
#include "scripting/script/Transform.h"

#include "tests/support/LogCapture.h"

#include "kits/ravlex/List.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using game::GameServices;
using game::ObjectPool;
using game::SettingsManager;
using game::SettingsRecord;
using game::SoundPlayer;
namespace names = game::names;

// The level name that the engine's hook reports. A test can change it halfway, which is how the
// pool test moves from the menu to the fight scene.
std::string g_levelName;
std::string LevelName() { return g_levelName; }

// Clip lengths in samples at the kit's 44100 Hz: a quarter, and three eighths, of a second.
constexpr size_t kHitFrames = 11025;
// Three eighths of 44100 is 16537.5, cut to whole samples.
constexpr size_t kStepFrames = 16537;

class SoundPlayerTest : public FrameServicesTest
{
protected:
    void SetUp() override
    {
        FrameServicesTest::SetUp();
        // The pool's instance and its table of names are static, so a pool of an earlier test
        // would still be found here. They are cleared at both ends of a test.
        ObjectPool::s_instance = nullptr;
        ObjectPool::s_poolsByName = nullptr;
        g_levelName = "Menu";
        // The present hooks are read first and only the level name is replaced; starting from an
        // empty set would drop the others.
        ApplicationScriptHooks hooks = GetApplicationScriptHooks();
        hooks.getLoadedLevelName = &LevelName;
        SetApplicationScriptHooks(hooks);
    }
    void TearDown() override
    {
        ObjectPool::s_instance = nullptr;
        ObjectPool::s_poolsByName = nullptr;
        FrameServicesTest::TearDown();
    }

    // Stores the clip under the sound folder's prefix, so that the bare name finds it. A clip
    // stored before the services start is picked up by preloading; one stored later is loaded at
    // the first request.
    TavixEngine::AudioClip* SoundClip(const char* name, size_t frames, double frequency = 440.0)
    {
        ::AudioClip* clip = NewClip(name, frames, frequency);
        Store(std::string(names::SoundPathPrefix) + name, Wrap<TavixEngine::AudioClip>(clip));
        return Wrap<TavixEngine::AudioClip>(clip);
    }
    // Music has a prefix of its own, so a track is not found as a sound, nor a sound as a track.
    TavixEngine::AudioClip* MusicClip(const char* name, size_t frames)
    {
        ::AudioClip* clip = NewClip(name, frames, 220.0);
        Store(std::string(names::MusicPathPrefix) + name, Wrap<TavixEngine::AudioClip>(clip));
        return Wrap<TavixEngine::AudioClip>(clip);
    }
    // Initializing also preloads the sound folder. Whether a test stores its clips before or after
    // this call therefore decides what the cache holds at the start.
    SoundPlayer* StartServices()
    {
        GameServices::Instance()->Initialize();
        return GameServices::Instance()->GetSoundPlayer();
    }
    static ravlex::String* T(const std::string& text) { return ravlex::StringNew(text.c_str()); }
    static TavixEngine::GameObject* ObjectOf(TavixEngine::Component* component)
    {
        return static_cast<TavixEngine::GameObject*>(component->GetGameObject());
    }
    // Looks the source up at each call, because a change of track replaces the whole music object
    // and a kept source would belong to the old one. It needs a music object to be there.
    static TavixEngine::AudioSource* MusicSource(SoundPlayer* player)
    {
        return game::AsClass<TavixEngine::AudioSource>(
            player->GetMusicObject()->GetComponent(game::TypeOf<TavixEngine::AudioSource>()));
    }
    // The audio pool of the fight scene: a hidden prefab named as the pool, with its pooled and audio parts.
    game::PrefabPool* AudioPool(int32_t preload)
    {
        TavixEngine::GameObject* prefab = ScriptObject(names::AudioPoolName, nullptr, false);
        AddScriptOf<game::PooledObject>(prefab);
        AddScriptOf<game::PooledAudio>(prefab);
        auto* pool = ravlex::New<game::PrefabPool>();
        pool->prefab = game::AsClass<game::PooledObject>(prefab->GetComponent(game::TypeOf<game::PooledObject>()));
        pool->preloadAmount = preload;
        // The holder stays inactive until the list of pools is filled, so the pool component does
        // not wake with nothing to set up.
        TavixEngine::GameObject* holder = ScriptObject("pools", nullptr, false);
        auto* pools = AddScriptOf<ObjectPool>(holder);
        pools->pools = ArrayOfValues<game::PrefabPool*>({pool});
        holder->SetActive(true);
        return pool;
    }
    // Frames are run until the object is gone; the index of the first frame it no longer lived in, or 0.
    size_t RunUntilGone(TavixEngine::GameObject* object, int32_t most = 100)
    {
        for (int32_t i = 0; i < most; ++i)
        {
            RunFrame();
            if (!TavixEngine::Alive(object))
                return frameTimes.size() - 1;
        }
        return 0;
    }
};

TEST_F(SoundPlayerTest, AClipIsLoadedOnceAndFoundAgainWithoutLoading)
{
    SoundPlayer* player = StartServices();
    TavixEngine::AudioClip* hit = SoundClip("hit", kHitFrames);
    LogCapture log;
    // Instance ids are compared because they name the engine's clip, whichever wrapper object the
    // player hands out.
    EXPECT_EQ(player->FindClip(T("hit"))->GetInstanceID(), hit->GetInstanceID());
    EXPECT_EQ(log.Count(std::string(names::SoundObjectPrefix) + "hit" + names::SoundMissSuffix), 1)
        << "the first request misses the cache";
    // With the resources emptied, a second load could only fail, so the clip that comes back must
    // be the cached one.
    resources->m_Container.clear();
    log.Clear();
    EXPECT_EQ(player->FindClip(T("hit"))->GetInstanceID(), hit->GetInstanceID()) << "from the cache: nothing is loaded";
    // Loading a name that is already cached adds no second entry and logs no miss.
    player->LoadClip(T("hit"));
    EXPECT_EQ(player->clipCache->Count(), 1);
    EXPECT_EQ(log.Count(names::SoundMissSuffix), 0);
    EXPECT_NE(player->FindClip(T("Hit")), player->FindClip(T("Hit"))) << "exact names only: two empty clips";
    EXPECT_EQ(player->clipCache->Count(), 1);
}

TEST_F(SoundPlayerTest, AMissingNameWarnsOnEveryCallAndGivesAnEmptyClipNeverCached)
{
    SoundPlayer* player = StartServices();
    SoundClip("hit", kHitFrames);
    // The names cover an unknown one, an empty one, two that try to reach the stored clip by a
    // path, and one of 64 KiB. None of them may lead to the stored clip.
    for (const std::string& name : {std::string("ghost"), std::string(), std::string("Sounds/hit"),
                                    std::string("../hit"), std::string(64 * 1024, 'x')})
    {
        // A fresh capture for each name, so the count of 2 belongs to the two calls below.
        LogCapture log;
        TavixEngine::AudioClip* first = player->FindClip(T(name));
        TavixEngine::AudioClip* second = player->FindClip(T(name));
        // The log keeps the start of a long message only.
        const std::string warning = name.size() < 1024
                                        ? std::string(names::SoundObjectPrefix) + name + names::SoundMissSuffix
                                        : std::string(names::SoundObjectPrefix) + name.substr(0, 256);
        EXPECT_EQ(log.Count(warning), 2) << name.substr(0, 20);
        // The caller gets a real object even for a missing name; only the engine clip behind it is
        // absent. The two calls give two objects, because a miss is not remembered.
        ASSERT_NE(first, nullptr);
        EXPECT_FALSE(TavixEngine::Alive(first)) << "no engine clip behind it";
        EXPECT_NE(first, second);
        EXPECT_EQ(player->clipCache->Count(), 0) << name.substr(0, 20);
    }
}

TEST_F(SoundPlayerTest, PreloadingCachesTheClipsOfTheSoundFolderButTheSkippedNamesAndOtherObjects)
{
    // The clips are stored before the services start, since preloading runs as part of that start.
    SoundClip("hit", kHitFrames);
    SoundClip(names::PreloadSkippedClipA, kHitFrames);
    SoundClip("step", kStepFrames);
    SoundClip(names::PreloadSkippedClipB, kHitFrames);
    // A material in the sound folder must be passed over: only clips belong in the cache.
    Store(std::string(names::SoundPathPrefix) + "notes", NewMaterial("notes"));
    SoundPlayer* player = StartServices();
    std::vector<std::string> cached;
    for (int32_t i = 0; i < player->clipCache->Count(); ++i)
        cached.push_back(NameOf(player->clipCache->get_Item(i)));
    // Sorted, so the check does not depend on the order in which the folder is read.
    std::sort(cached.begin(), cached.end());
    EXPECT_EQ(cached, (std::vector<std::string>{"hit", "step"}));
}

TEST_F(SoundPlayerTest, WithSoundOffASoundPlaysSilentlyAndItsObjectGoesAfterTheClipsLength)
{
    SoundPlayer* player = StartServices();
    TavixEngine::AudioClip* step = SoundClip("step", kStepFrames);
    auto* off = ravlex::New<SettingsRecord>();
    // Applied straight to the player, without a settings manager, so nothing is written to the
    // preferences.
    off->soundOn = false;
    player->ApplySettings(off);

    TavixEngine::AudioSource* source = player->PlaySound(T("step"), false, 0.8f, 1.0f);
    const float started = frameTimes.back();
    ASSERT_TRUE(TavixEngine::Alive(source));
    EXPECT_TRUE(source->get_isPlaying());
    // The requested 0.8 is replaced by 0, yet the source does play. A muted sound thus has the
    // same life as a heard one, and its object is cleaned up in the same way.
    EXPECT_FLOAT_EQ(source->get_volume(), 0.0f);
    TavixEngine::GameObject* object = ObjectOf(source);
    EXPECT_EQ(NameOf(object), std::string(names::SoundObjectPrefix) + "step");
    EXPECT_EQ(TransformOf(object)->GetParent(), TransformOf(GameServices::Instance()->GetRoot()))
        << "played at the sound player's own transform";

    // The end of a sound is noticed only when a frame runs, so the measured life may miss the
    // clip's length of about 0.375 s by one frame either way.
    const size_t gone = RunUntilGone(object);
    ASSERT_NE(gone, 0u);
    const float length = step->get_length();
    EXPECT_NEAR(length, static_cast<float>(kStepFrames) / 44100.0f, 0.001f);
    EXPECT_GE(frameTimes[gone] - started, length - static_cast<float>(kDelta));
    EXPECT_LE(frameTimes[gone] - started, length + static_cast<float>(kDelta));
}

TEST_F(SoundPlayerTest, ALoopingSoundLivesUntilStopSound)
{
    SoundPlayer* player = StartServices();
    SoundClip("hum", kHitFrames);
    TavixEngine::GameObject* anchor = ScriptObject("anchor");
    TransformOf(anchor)->SetPosition({3, -2, 1});
    // The anchor's position is checked as well as the parent, since a child could hang under the
    // anchor and still sit elsewhere.
    TavixEngine::AudioSource* source = player->PlaySoundAt(T("hum"), TransformOf(anchor), true, 0.5f, 1.5f);
    EXPECT_FLOAT_EQ(source->get_volume(), 0.5f);
    EXPECT_FLOAT_EQ(source->get_pitch(), 1.5f);
    TavixEngine::GameObject* object = ObjectOf(source);
    EXPECT_EQ(TransformOf(object)->GetParent(), TransformOf(anchor));
    const TavixEngine::Vector3 at = TransformOf(object)->GetPosition();
    EXPECT_FLOAT_EQ(at.x, 3);
    EXPECT_FLOAT_EQ(at.y, -2);
    EXPECT_FLOAT_EQ(at.z, 1);
    RunFrames(32);  // four clip lengths
    ASSERT_TRUE(TavixEngine::Alive(object));
    EXPECT_TRUE(source->get_isPlaying());
    // A looping sound has no end of its own, so this call is what removes it. The object is gone
    // only after the next frame, hence the RunFrame before the check.
    SoundPlayer::StopSound(source);
    RunFrame();
    EXPECT_FALSE(TavixEngine::Alive(object));
}

TEST_F(SoundPlayerTest, TheAudioPoolServesOnlyTheFightScene)
{
    SoundPlayer* player = StartServices();
    TavixEngine::AudioClip* hit = SoundClip("hit", kHitFrames);
    // The pool is there from the beginning, so the first sound below shows that the scene's name
    // decides, not the presence of a pool.
    game::PrefabPool* pool = AudioPool(2);
    TavixEngine::GameObject* anchor = ScriptObject("anchor");
    TransformOf(anchor)->SetPosition({5, 6, 0});

    TavixEngine::AudioSource* plain = player->PlaySoundWithVolume(T("hit"), TransformOf(anchor), 0.7f);
    EXPECT_EQ(NameOf(ObjectOf(plain)), std::string(names::SoundObjectPrefix) + "hit");
    EXPECT_EQ(pool->spawnedCount, 0) << "outside the fight scene no pool object is used";
    EXPECT_FLOAT_EQ(plain->get_volume(), 0.7f);

    // From here on the hook reports the fight scene; nothing else about the player or the pool is
    // changed.
    g_levelName = names::PooledAudioLevel;
    TavixEngine::AudioSource* pooled = player->PlayClip(hit, TransformOf(anchor), false, 1.0f);
    TavixEngine::GameObject* object = ObjectOf(pooled);
    const float started = frameTimes.back();
    EXPECT_TRUE(ObjectPool::IsPooled(object));
    EXPECT_EQ(pool->spawnedCount, 1);
    // A pooled object keeps no parent, so destroying the anchor would not take it along. Its place
    // is copied from the anchor instead.
    EXPECT_EQ(TransformOf(object)->GetParent(), nullptr) << "positioned, not re-parented";
    EXPECT_FLOAT_EQ(TransformOf(object)->GetPosition().x, 5);
    EXPECT_TRUE(pooled->get_isPlaying());

    size_t back = 0;
    // Stops at the first frame in which the pool counts nothing as spawned; 40 frames are the
    // limit, and back stays 0 if the object never returns.
    for (int32_t i = 0; i < 40 && back == 0; ++i)
    {
        RunFrame();
        if (pool->spawnedCount == 0)
            back = frameTimes.size() - 1;
    }
    ASSERT_NE(back, 0u);
    EXPECT_TRUE(TavixEngine::Alive(object)) << "returned, not destroyed";
    EXPECT_FALSE(object->get_activeSelf());
    // The pool holds the very same object again, inactive and ready for the next sound.
    EXPECT_EQ(pool->HeldAt(0), object);
    EXPECT_NEAR(frameTimes[back] - started, hit->get_length(), static_cast<float>(kDelta));
}

TEST_F(SoundPlayerTest, AnEmptyClipPlaysNothingAndItsObjectGoesAtOnce)
{
    SoundPlayer* player = StartServices();
    // A missing clip still gives the caller a source, so its result can be used without a null
    // check.
    TavixEngine::AudioSource* source = player->PlaySound(T("ghost"), false, 1.0f, 1.0f);
    TavixEngine::GameObject* object = ObjectOf(source);
    EXPECT_FALSE(source->get_isPlaying());
    // The empty clip adds no name, so the object carries the prefix alone.
    EXPECT_EQ(NameOf(object), names::SoundObjectPrefix);
    RunFrame();
    EXPECT_FALSE(TavixEngine::Alive(object));
}

TEST_F(SoundPlayerTest, ANullClipOrParentRaisesTheNullReferenceAndPlaysNothing)
{
    SoundPlayer* player = StartServices();
    TavixEngine::AudioClip* hit = SoundClip("hit", kHitFrames);
    TavixEngine::Transform* parent = TransformOf(ScriptObject("anchor"));
    // The children are counted before the failing calls; an object made and then abandoned on the
    // error path would raise one of the two counts.
    const int32_t children = TransformOf(GameServices::Instance()->GetRoot())->get_childCount();
    EXPECT_EQ(RaisedKind([&] { player->PlayClipAt(nullptr, parent, false, 1.0f, 1.0f); }), "null");
    EXPECT_EQ(RaisedKind([&] { player->PlayClipAt(hit, nullptr, false, 1.0f, 1.0f); }), "null");
    EXPECT_EQ(parent->get_childCount(), 0);
    EXPECT_EQ(TransformOf(GameServices::Instance()->GetRoot())->get_childCount(), children);
    EXPECT_FALSE(TavixEngine::Alive(Find(std::string(names::SoundObjectPrefix) + "hit")));
    // The anchor is looked up by its name at each call: the same request fails now and succeeds as
    // soon as the object exists.
    EXPECT_EQ(RaisedKind([&] { player->PlaySoundAtAnchor(T("hit"), false, 1.0f); }), "null") << "no player object";
    TavixEngine::GameObject* anchor = ScriptObject(names::SoundAnchorName);
    TavixEngine::AudioSource* source = player->PlaySoundAtAnchor(T("hit"), false, 1.0f);
    EXPECT_EQ(TransformOf(ObjectOf(source))->GetParent(), TransformOf(anchor));
}

TEST_F(SoundPlayerTest, OneMusicTrackUnderTheRootReplacedOnlyByAnotherTrack)
{
    SoundPlayer* player = StartServices();
    MusicClip("theme", 44100);
    MusicClip("battle", 44100);
    TavixEngine::GameObject* root = GameServices::Instance()->GetRoot();

    player->PlayMusic(T("theme"));
    TavixEngine::GameObject* theme = player->GetMusicObject();
    ASSERT_TRUE(TavixEngine::Alive(theme));
    EXPECT_EQ(NameOf(theme), std::string(names::MusicObjectPrefix) + "theme");
    EXPECT_EQ(TransformOf(theme)->GetParent(), TransformOf(root));
    EXPECT_TRUE(MusicSource(player)->get_isPlaying());
    // A few frames pass so that the second request meets a track that is already under way.
    RunFrames(4);
    // Asking for the track that is playing keeps its object, so the music does not start over when
    // the same name is requested again.
    player->PlayMusic(T("theme"));
    EXPECT_EQ(player->GetMusicObject(), theme) << "the playing track continues";

    player->PlayMusic(T("battle"));
    TavixEngine::GameObject* battle = player->GetMusicObject();
    EXPECT_NE(battle, theme);
    EXPECT_EQ(NameOf(battle), std::string(names::MusicObjectPrefix) + "battle");
    // The replaced object goes away at the end of a frame, not within PlayMusic.
    RunFrame();
    EXPECT_FALSE(TavixEngine::Alive(theme));
    EXPECT_TRUE(TavixEngine::Alive(battle));

    // The old track is dropped before the new one is loaded. A caller that passes a bad name is
    // therefore left with no music at all.
    EXPECT_EQ(RaisedKind([&] { player->PlayMusic(T("missing/../theme")); }), "null");
    RunFrame();
    EXPECT_FALSE(TavixEngine::Alive(battle)) << "the old track went before the load failed";
    EXPECT_FALSE(TavixEngine::Alive(player->GetMusicObject()));
    // The same error without a track to drop: no text may leave a music object behind, whether it
    // is empty, has a folder in it or is very long.
    for (const std::string& bad : {std::string(), std::string("Music/theme"), std::string(64 * 1024, 'm')})
    {
        EXPECT_EQ(RaisedKind([&] { player->PlayMusic(T(bad)); }), "null") << bad.substr(0, 20);
        EXPECT_FALSE(TavixEngine::Alive(player->GetMusicObject()));
    }
}

TEST_F(SoundPlayerTest, TheMusicSwitchStopsAndRestartsTheTrackAndTheSoundSwitchActsOnLaterSounds)
{
    SoundPlayer* player = StartServices();
    MusicClip("theme", 44100);
    SoundClip("hum", kHitFrames);
    auto* settings = GameServices::Instance()->GetOrCreateManager<SettingsManager>();
    // This is the manager's own record, changed in place below and handed back. A change can
    // therefore not be found by comparing the record with itself; the earlier state has to be
    // known from elsewhere.
    SettingsRecord* record = settings->GetSettings();

    // Music on with no track does nothing.
    record->musicOn = false;
    settings->SetSettings(record);
    record->musicOn = true;
    settings->SetSettings(record);
    // Switching music on has no name to start from when no track was ever requested, so no object
    // appears.
    EXPECT_FALSE(TavixEngine::Alive(player->GetMusicObject()));

    player->PlayMusic(T("theme"));
    TavixEngine::GameObject* theme = player->GetMusicObject();
    record->musicOn = false;
    settings->SetSettings(record);
    EXPECT_FALSE(MusicSource(player)->get_isPlaying());
    EXPECT_EQ(services_test::g_prefs[names::kPrefSettingMusic], "False") << "saved at once";
    // The name is the same, but the track is not playing, so it is made again. Compare the music
    // test above, where a playing track is kept.
    player->PlayMusic(T("theme"));
    EXPECT_NE(player->GetMusicObject(), theme) << "a stopped track of that name is made again";
    EXPECT_FALSE(MusicSource(player)->get_isPlaying()) << "loaded, silent while music is off";
    record->musicOn = true;
    settings->SetSettings(record);
    // The track requested while music was off starts now, without a second PlayMusic.
    EXPECT_TRUE(MusicSource(player)->get_isPlaying());
    TavixEngine::GameObject* playing = player->GetMusicObject();
    settings->SetSettings(record);
    EXPECT_EQ(player->GetMusicObject(), playing);
    EXPECT_TRUE(MusicSource(player)->get_isPlaying()) << "no change leaves the music alone";

    // This one loops, so it is certain to be alive still when the switch is turned off.
    TavixEngine::AudioSource* loud = player->PlaySound(T("hum"), true, 0.9f, 1.0f);
    record->soundOn = false;
    settings->SetSettings(record);
    EXPECT_FLOAT_EQ(loud->get_volume(), 0.9f) << "a playing sound keeps its volume";
    TavixEngine::AudioSource* quiet = player->PlaySound(T("hum"), true, 0.9f, 1.0f);
    // The switch is read when a sound starts: the same request that gave 0.9 above now gives 0.
    EXPECT_FLOAT_EQ(quiet->get_volume(), 0.0f);
    EXPECT_EQ(services_test::g_prefs[names::kPrefSettingSound], "False");
}

TEST_F(SoundPlayerTest, AClipPlayerPlaysItsSceneClipAtItsOwnObjectAndNothingWithoutOne)
{
    // The clip player works through the services' sound player, so the services have to run
    // although the result is not used.
    StartServices();
    TavixEngine::AudioClip* hit = SoundClip("hit", kHitFrames);
    TavixEngine::GameObject* holder = ScriptObject("speaker");
    auto* speaker = AddScriptOf<game::ClipPlayer>(holder);
    // Without a clip the call returns quietly; it neither raises nor makes an object.
    speaker->Play();
    EXPECT_EQ(TransformOf(holder)->get_childCount(), 0) << "no clip set";
    speaker->soundClip = hit;
    speaker->volume = 0.25f;
    speaker->Play();
    ASSERT_EQ(TransformOf(holder)->get_childCount(), 1);
    // The only child is the sound's object, which shows that the clip plays at the speaker itself
    // and not under the services' root.
    auto* child = static_cast<TavixEngine::Transform*>(TransformOf(holder)->GetChild(0));
    auto* object = static_cast<TavixEngine::GameObject*>(child->GetGameObject());
    EXPECT_EQ(NameOf(object), std::string(names::SoundObjectPrefix) + "hit");
    auto* source = game::AsClass<TavixEngine::AudioSource>(object->GetComponent(game::TypeOf<TavixEngine::AudioSource>()));
    EXPECT_FLOAT_EQ(source->get_volume(), 0.25f);
    EXPECT_TRUE(source->get_isPlaying());
}

// ---- The settings' record and preferences ----

struct StoredSettings {
    // The five preferences as stored text. The text "<absent>" stands for a key that is not there,
    // which differs from a key with an empty text.
    std::string scheme, option, schemeOption, music, sound;
};

class SettingsManagerTest : public ServicesTest
{
protected:
    static ravlex::String* T(const char* text) { return ravlex::StringNew(text); }
    // Writes only the keys that have a value. An absent one is skipped and not erased, so a test
    // that reuses the preferences has to clear them first.
    static void StoreSettings(const StoredSettings& s)
    {
        const std::pair<const char*, const std::string*> rows[] = {
            {names::kPrefSettingControlScheme, &s.scheme}, {names::kPrefSettingOptionMode, &s.option},
            {names::kPrefSettingSchemeOption, &s.schemeOption}, {names::kPrefSettingMusic, &s.music},
            {names::kPrefSettingSound, &s.sound}};
        for (const auto& [key, value] : rows)
            if (*value != "<absent>")
                services_test::g_prefs[key] = *value;
    }
    // Reads the keys in the order of StoredSettings, so the results compare directly. The count is
    // asked first because the index operator would insert a missing key and so spoil a later check
    // of the map's size.
    static std::vector<std::string> Stored()
    {
        std::vector<std::string> texts;
        for (const char* key : {names::kPrefSettingControlScheme, names::kPrefSettingOptionMode,
                                names::kPrefSettingSchemeOption, names::kPrefSettingMusic, names::kPrefSettingSound})
            texts.push_back(services_test::g_prefs.count(key) ? services_test::g_prefs[key] : "<absent>");
        return texts;
    }
    // The two modes and the three switches as plain numbers, in the same order as the texts; a
    // switch counts as 1 or 0.
    static std::vector<int32_t> Fields(SettingsRecord* r)
    {
        return {r->controlScheme, r->optionMode, r->schemeOption, r->musicOn, r->soundOn};
    }
    // The manager is made through the services, so it loads as it wakes, and falls back to the
    // defaults if it cannot.
    SettingsManager* NewManager()
    {
        GameServices::Instance()->Initialize();
        return GameServices::Instance()->GetOrCreateManager<SettingsManager>();
    }
    // The same defaults as the numbers below, in the form in which they are stored: the floating
    // stick is 1 and the first option mode is 0.
    const std::vector<std::string> kDefaultTexts{names::ControlSchemeFloatingStick, names::OptionModeFirst, "True",
                                                 "True", "True"};
    const std::vector<int32_t> kDefaults{1, 0, 1, 1, 1};
};

TEST_F(SettingsManagerTest, AFirstStartGivesTheDefaultsAndWritesTheFivePreferences)
{
    SettingsManager* manager = NewManager();
    EXPECT_EQ(Fields(manager->GetSettings()), kDefaults);
    EXPECT_EQ(Stored(), kDefaultTexts);
    // The total shows that no further key is written beside the five.
    EXPECT_EQ(services_test::g_prefs.size(), 5u);
}

TEST_F(SettingsManagerTest, AStoredRecordIsLoadedByNameNumberOrAnyLetterCaseOfTheSwitches)
{
    // The first value is a name, the second a number in text form, and the switches use three
    // different letter cases.
    StoreSettings({names::ControlSchemeFixedStick, "1", "false", "TRUE", "False"});
    SettingsManager* manager = NewManager();
    EXPECT_EQ(Fields(manager->GetSettings()), (std::vector<int32_t>{2, 1, 0, 1, 0}));
    // The texts are left as they were found. Writing the loaded record back would have turned "1"
    // into a name and "false" into "False".
    EXPECT_EQ(Stored(), (std::vector<std::string>{names::ControlSchemeFixedStick, "1", "false", "TRUE", "False"}))
        << "loading writes nothing";
    // Nobody has called SetSettings, so the stored switch reached the sound player through the
    // manager's own start.
    EXPECT_FALSE(GameServices::Instance()->GetSoundPlayer()->GetSoundOn()) << "applied as it woke";
}

TEST_F(SettingsManagerTest, AMissingOrInvalidPreferenceGivesAllDefaultsAndRewritesThemAll)
{
    const std::string huge(1 << 20, 'T');
    // Each row spoils one value and keeps the other four valid and different from the defaults. If
    // all defaults come out, the whole record was refused, not only the bad value. The row with
    // "fixedstick" shows that, unlike the switches, the scheme's name must match in letter case,
    // and the "7" is a number outside the schemes.
    const std::vector<StoredSettings> cases = {
        {names::ControlSchemeFixedStick, names::OptionModeThird, "False", "<absent>", "False"},
        {names::ControlSchemeFixedStick, names::OptionModeThird, "False", "", "False"},
        {"", names::OptionModeThird, "False", "False", "False"},
        {"fixedstick", names::OptionModeThird, "False", "False", "False"},
        {"7", names::OptionModeThird, "False", "False", "False"},
        {names::ControlSchemeFixedStick, names::kPrefSettingUnset, "False", "False", "False"},
        {names::ControlSchemeFixedStick, names::OptionModeThird, "yes", "False", "False"},
        {names::ControlSchemeFixedStick, names::OptionModeThird, "False", "False", huge},
        {huge, names::OptionModeThird, "False", "False", "False"},
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        services_test::g_prefs.clear();
        // Drops the services of the previous row, so a record or a switch kept there cannot reach
        // this one.
        GameServices::s_instance = nullptr;
        StoreSettings(cases[i]);
        // Made directly and not through the services, so that Load can be called by hand and its
        // answer checked.
        auto* manager = ravlex::New<SettingsManager>();
        EXPECT_FALSE(manager->Load()) << i;
        // Load only reports the failure; it is this call that sets the defaults and writes all
        // five texts over the stored ones.
        manager->ResetToDefaults();
        EXPECT_EQ(Fields(manager->GetSettings()), kDefaults) << i;
        EXPECT_EQ(Stored(), kDefaultTexts) << i;
    }
}

TEST_F(SettingsManagerTest, ATextOfInvalidUtf16CountsAsMissing)
{
    // 0xD800 is the first half of a surrogate pair, and the letter after it is no second half, so
    // the text is not valid UTF-16. The length of 3 leaves out the closing zero.
    const char16_t lone[] = {u'T', 0xD800, u'e', 0};
    // Stored through the engine's preferences, because the helper that builds strings from plain
    // text cannot express a lone surrogate.
    TavixEngine::PlayerPrefs::SetStringOrThrow(T(names::kPrefSettingSound), ravlex::StringNewUtf16(lone, 3));
    // The sound is given as absent so that this call does not write over the broken text. The
    // other four are valid, so the broken one alone causes the defaults.
    StoreSettings({names::ControlSchemeDirectionPad, names::OptionModeSecond, "False", "False", "<absent>"});
    SettingsManager* manager = NewManager();
    EXPECT_EQ(Fields(manager->GetSettings()), kDefaults);
    EXPECT_EQ(Stored(), kDefaultTexts);
}

TEST_F(SettingsManagerTest, SetSettingsSavesAtOnceAndASecondRunLoadsTheStoredRecord)
{
    SettingsManager* manager = NewManager();
    auto* record = ravlex::New<SettingsRecord>();
    record->controlScheme = 0;
    record->optionMode = 2;
    record->schemeOption = false;
    record->musicOn = true;
    record->soundOn = false;
    manager->SetSettings(record);
    // The manager takes the record itself and makes no copy, so later changes to that object are
    // changes to the manager's settings.
    EXPECT_EQ(manager->GetSettings(), record);
    const std::vector<std::string> saved{names::ControlSchemeDirectionPad, names::OptionModeThird, "False", "True",
                                         "False"};
    EXPECT_EQ(Stored(), saved);
    // A null is refused before anything is replaced, so the record set before stays in force.
    EXPECT_EQ(RaisedKind([&] { manager->SetSettings(nullptr); }), "null");
    EXPECT_EQ(manager->GetSettings(), record);

    // The next run: a new manager on the same preferences.
    auto* next = ravlex::New<SettingsManager>();
    // Load succeeds on what SetSettings wrote, so the stored texts lead back to the same five
    // values.
    ASSERT_TRUE(next->Load());
    EXPECT_EQ(Fields(next->GetSettings()), (std::vector<int32_t>{0, 2, 0, 1, 0}));

    // The mode goes from 2 back to 0 and is saved at once. The scheme, its option and both
    // switches keep their values, unlike with a reset to the defaults.
    manager->ResetOptionMode();
    EXPECT_EQ(Fields(manager->GetSettings()), (std::vector<int32_t>{0, 0, 0, 1, 0})) << "only the option mode";
    EXPECT_EQ(Stored()[1], names::OptionModeFirst);
    EXPECT_EQ(Stored()[2], "False");
}

} // namespace
