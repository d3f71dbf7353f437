// GameCenterService: GameCenterState, the text and image conversions, the achievements cache and the loads.
#include "platform_ios/GameCenterService.h"

#include "platform_ios/GameCenterCallbackQueue.h"

#include "scripting/CommonScriptingClasses.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/ScriptingObjectConversions.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/script/EngineRecords.h"
#include "scripting/script/GameCenterBindings.h"
#include "scripting/script/SocialPlatforms.h"
#include "textures/ImageDecoding.h"
#include "textures/Texture2D.h"

#include "core/MemoryLabels.h"
#include "core/ThreadID.h"
#include "kits/gamekit/GameServices.h"
#include "kits/gamekit/ServicesViewController.h"
#include "kits/ios/Bundle.h"
#include "kits/ios/Device.h"
#include "kits/ios/Folders.h"
#include "kits/ios/PlatformLog.h"
#include "kits/ios/RunLoop.h"
#include "kits/ios/Window.h"
#include "kits/ravlex/GCHandle.h"
#include "kits/ravlex/Array.h"
#include "kits/ravlex/String.h"
#include "object/ClassIDs.h"
#include "object/DestroyObject.h"
#include "object/Object.h"
#include "object/PPtr.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

using TavixEngine::SocialPlatforms::GameCenter::GcAchievementData;
using TavixEngine::SocialPlatforms::GameCenter::GcAchievementDescriptionData;
using TavixEngine::SocialPlatforms::GameCenter::GcScoreData;
using TavixEngine::SocialPlatforms::GameCenter::GcUserProfileData;

// The native side fills the script records in place: their layouts are fixed on both sides.
static_assert(sizeof(GcUserProfileData) == 32 && offsetof(GcUserProfileData, isFriend) == 16 &&
              offsetof(GcUserProfileData, image) == 24);
// A field that moves on the native side fails the build here instead of sending values into the
// wrong script field at run time.
static_assert(sizeof(GcAchievementData) == 32 && offsetof(GcAchievementData, m_PercentCompleted) == 8 &&
              offsetof(GcAchievementData, m_LastReportedDate) == 24);
static_assert(sizeof(GcScoreData) == 48 && offsetof(GcScoreData, m_ValueLow) == 8 && offsetof(GcScoreData, m_Date) == 16 &&
              offsetof(GcScoreData, m_FormattedValue) == 24 && offsetof(GcScoreData, m_Rank) == 40);
static_assert(sizeof(GcAchievementDescriptionData) == 48 && offsetof(GcAchievementDescriptionData, m_Image) == 16 &&
              offsetof(GcAchievementDescriptionData, m_Points) == 44);

namespace
{
constexpr int32_t kDefaultImageSide = 76;
constexpr int32_t kFormatARGB32 = 5;
constexpr int32_t kFinishCreatedFromCode = 4;
// Relative to the library folder, which ConfigureGameCenterServices puts in front.
constexpr const char* kStoreFile = "GameKit/achievements.sqlite";

// Not owned, and null until services are set. Completions read it again to start follow-up loads,
// so it must stay set while a load is running.
gamekit::GameServices* s_Services = nullptr;
// Optional source of the controller that presents the screens; when null, the key window's root
// controller is used.
ioskit::ViewController* (*s_RootViewController)() = nullptr;

// Compares dotted version texts number by number ("4.10" is above "4.9").
bool VersionAtLeast(const std::string& version, int major, int minor)
{
    // Parts that are absent stay 0, so "5" counts as 5.0, and a text without a leading number
    // counts as 0.0.
    int have[2] = {0, 0};
    std::sscanf(version.c_str(), "%d.%d", &have[0], &have[1]);
    // The minor number matters only when the majors are equal: for a wanted 5.0, "4.3" fails on 4
    // > 5 and "10.2" passes on 10 > 5.
    return have[0] != major ? have[0] > major : have[1] >= minor;
}

// Decides both whether photos are loaded and whether a report may ask for a completion banner.
// Where it is false, default images stand in for photos and need the main thread.
bool PhotosSupported()
{
    return VersionAtLeast(ioskit::Device::Current().SystemVersion(), 5, 0);
}

// State shared by the script calls and the load completions. The mutex guards the two cache fields
// only; the image ID is written on the main thread, where photos complete.
struct GameCenterState
{
    InstanceID userImage = 0;   // the local player's photo; looked up by ID, since scripts may destroy it
    // Atomic because a script call sets it while a load's completion may read it on another
    // thread.
    std::atomic<bool> showCompletionBanner{false};
    // Loads complete on the kit's threads while progress reports run on the main thread.
    std::mutex achievementsMutex;
    // Tells "never loaded" from "loaded but empty". Once true, progress reports use the map
    // without loading first, even when the map holds nothing.
    bool hasAchievementsCache = false;
    // Keyed by achievement identifier; touched only with achievementsMutex held.
    std::map<std::string, gamekit::Achievement> achievements;

    // The null test comes first, so code that has seen true here may use s_Services directly.
    bool Available() const
    {
        return s_Services != nullptr && s_Services->IsAvailable() &&
               VersionAtLeast(ioskit::Device::Current().SystemVersion(), 4, 1);
    }
    // Being signed in includes being available, so one test covers both for the methods that need
    // a player.
    bool Authenticated() const { return Available() && s_Services->IsAuthenticated(); }
};

// Never freed, so a completion that arrives late in the process still finds the state and its
// mutex.
GameCenterState& GetGameCenterState()
{
    static GameCenterState* state = new GameCenterState;
    return *state;
}

// An array of a script record class, found by name: the records' script classes live with the script code.
template <class Record>
ravlex::ArrayOf<Record>* NewRecords(ScriptingClassPtr CommonScriptingClasses::*common, const char* className,
                                    int32_t count)
{
    // The member pointer picks the class from the manager's common classes; the lookup by name
    // follows if that gives nothing. With no class found the answer is null, which the code that
    // fills the records must test.
    ScriptingClassPtr klass = nullptr;
    if (const ScriptingManager* manager = GetScriptingManagerIfExists())
        klass = manager->GetCommonClasses().*common;
    if (klass == nullptr)
        klass = ScriptingClassFromAssembly("TavixEngine.dll", "TavixEngine.SocialPlatforms.GameCenter", className);
    if (klass == nullptr)
        return nullptr;
    return static_cast<ravlex::ArrayOf<Record>*>(ravlex::ArrayNew(klass, count));
}

ravlex::ArrayOf<GcAchievementData>* NewAchievementRecords(int32_t count)
{
    return NewRecords<GcAchievementData>(&CommonScriptingClasses::gcAchievementData, "GcAchievementData", count);
}

ravlex::ArrayOf<GcScoreData>* NewScoreRecords(int32_t count)
{
    return NewRecords<GcScoreData>(&CommonScriptingClasses::gcScoreData, "GcScoreData", count);
}

// Makes a script string, so the calling thread must be attached. The length is passed along, so a
// zero byte inside the text does not end it.
ravlex::String* ScriptText(const std::string& utf8)
{
    return ravlex::StringNewWithLength(utf8.data(), utf8.size());
}

// A null script string becomes an empty text, so callers need no null test of their own.
std::string EngineText(ravlex::String* text)
{
    return text == nullptr ? std::string() : ravlex::StringToUtf8(text);
}

// Main thread: a new 76 x 76 ARGB32 texture without mips, its script object answered.
Texture2D* NewTexture()
{
    auto* texture = static_cast<Texture2D*>(
        Object::CreateFromClassID(ClassIDs::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    // The order matters: reset the new object, give it its size and format, then finish it with
    // OnAfterLoad. If the second step fails, the object is destroyed so that no half-made texture
    // stays behind.
    texture->Reset();
    if (!texture->Reinitialize(kDefaultImageSide, kDefaultImageSide, kFormatARGB32, 0, 1, 0))
    {
        DestroyObjectWithChecks(texture, true);
        return nullptr;
    }
    texture->OnAfterLoad(kFinishCreatedFromCode);
    return texture;
}

// Makes a new texture on each call, so two players never share a default image. Null only when no
// texture or script object could be made.
ScriptingObjectPtr NewDefaultImage()
{
    Texture2D* texture = NewTexture();
    return texture != nullptr ? GetOrCreateScriptingObject(texture) : nullptr;
}

// Main thread: the photo's PNG in a new texture; the default image when nothing came or it does not decode.
ScriptingObjectPtr NewImageFromPhoto(const gamekit::GameServices::Bytes& png, bool failed)
{
    if (failed || png.empty())
        return NewDefaultImage();
    Texture2D* texture = NewTexture();
    if (texture == nullptr)
        return nullptr;
    // Decoding writes straight into the new texture. One that failed to decode is destroyed and
    // replaced by a fresh default image, so its contents are never shown.
    if (!LoadImageFromMemory(*texture, png.data(), png.size(), false, false))
    {
        DestroyObjectWithChecks(texture, true);
        return NewDefaultImage();
    }
    return GetOrCreateScriptingObject(texture);
}

// Keeps the texture's ID instead of a pointer. A null image stores 0, which the UserImage call
// takes as "no photo stored".
void StoreUserImage(ScriptingObjectPtr image)
{
    Object* texture = image != nullptr ? ScriptingObjectToObject(image) : nullptr;
    GetGameCenterState().userImage = texture != nullptr ? texture->GetInstanceID() : 0;
}

bool CallWithObjectAndIndex(const char* method, ScriptingObjectPtr object, int32_t index)
{
    return GameCenterCallScript(method, [object, index](ScriptingInvocation& call) {
        call.AddObject(object);
        call.AddInt(index);
    });
}

// Players handed over: the clear call, one set call per player, one image call per photo as it arrives, and the
// trigger once the last photo of this load is in. Each load counts its own photos.
void HandOverPlayers(const std::vector<gamekit::Player>& players, bool friends)
{
    // Friends and users go through the same steps and differ only in the script methods named here
    // and in the trigger.
    const char* clear = friends ? "ClearFriends" : "ClearUsers";
    const char* set = friends ? "SetFriends" : "SetUser";
    const char* setImage = friends ? "SetFriendImage" : "SetUserImage";
    // Queued, while the clear and set calls are made at once, so script code continues only after
    // the rows are in place. It captures by value because photo completions run it after this
    // function has returned.
    auto trigger = [friends] {
        if (friends)
            GameCenterQueueCallback("TriggerFriendsCallbackWrapper", 1);
        else
            GameCenterQueueCallback("TriggerUsersCallbackWrapper");
    };
    const int32_t count = static_cast<int32_t>(players.size());
    const bool photos = PhotosSupported();
    // Must come before the set calls. For three players the script sees the clear call with 3,
    // then set calls with indexes 0, 1 and 2.
    GameCenterCallScriptWithInt(clear, count);
    for (int32_t i = 0; i < count; ++i)
    {
        const gamekit::Player& player = players[static_cast<size_t>(i)];
        // On this thread's stack, which the collector scans while the call holds its attachment; filled inside
        // the call, after the attachment, since its texts are script strings.
        GcUserProfileData record;
        // Capturing the record and player by reference is sound because the call finishes before
        // this statement does.
        GameCenterCallScript(set, [&record, &player, friends, photos, i](ScriptingInvocation& call) {
            record.userName = ScriptText(player.alias);
            record.userID = ScriptText(player.playerID);
            record.isFriend = friends ? 1 : 0;
            // With photos on, the image stays null until its own call brings it. Otherwise a
            // texture is made right here, so this must then run on the main thread, as LoadPlayers
            // arranges.
            record.image = photos ? nullptr : static_cast<TavixEngine::Texture*>(NewDefaultImage());
            call.AddValuePointer(&record);
            call.AddInt(i);
        });
    }
    // Without photo requests no completion would ever reach the count, so the trigger has to be
    // queued here.
    if (!photos || count == 0)
    {
        trigger();
        return;
    }
    // Shared by the photo completions and kept alive by them after this function returns. A plain
    // integer is enough because they do not overlap.
    auto arrived = std::make_shared<int32_t>(0);  // photos complete on the main run loop, one at a time
    // Each completion keeps its own index, so photos arriving in the order 2, 0, 1 still land in
    // the right rows.
    for (int32_t i = 0; i < count; ++i)
        s_Services->LoadPhoto(players[static_cast<size_t>(i)],
                              [arrived, count, i, setImage, trigger](gamekit::GameServices::Bytes png, bool failed) {
                                  // A failed photo hands over the default image instead.
                                  CallWithObjectAndIndex(setImage, NewImageFromPhoto(png, failed), i);
                                  // Failures count as well, or a single missing photo would keep
                                  // the trigger from ever being queued. With three players the
                                  // third arrival makes 3 == 3 and queues it.
                                  if (++*arrived == count)
                                      trigger();
                              });
}

// Turns player identifiers into players and passes them to HandOverPlayers. A load that brings
// nobody still queues the trigger, so script code waiting for it can continue.
void LoadPlayers(std::vector<std::string> ids, bool friends)
{
    auto trigger = [friends] {
        if (friends)
            GameCenterQueueCallback("TriggerFriendsCallbackWrapper", 1);
        else
            GameCenterQueueCallback("TriggerUsersCallbackWrapper");
    };
    // An empty list needs no request; it is also how LoadFriends passes on a failed load of the
    // identifiers.
    if (ids.empty())
    {
        trigger();
        return;
    }
    // After an error or an empty answer only the trigger is queued. No clear call is made, so the
    // script side is not told of a new count.
    s_Services->LoadPlayers(std::move(ids), [friends, trigger](std::vector<gamekit::Player> players, bool error) {
        if (error || players.empty())
        {
            trigger();
            return;
        }
        // Below the photo version the default images are made with the records, on the main thread.
        if (!PhotosSupported())
            ioskit::RunLoop::Main().DispatchAsync([players, friends] { HandOverPlayers(players, friends); });
        else
            HandOverPlayers(players, friends);
    });
}

// Text in UTC for the log lines: 0 gives "1970-01-01 00:00:00 +0000". That is 25 characters, so 32
// bytes leave room for the closing zero.
std::string DateText(int64_t seconds)
{
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S +0000", &parts);
    return text;
}

// Reports one achievement through the cache; the caller holds the cache's lock.
void ReportThroughCacheLocked(GameCenterState& state, const std::string& identifier, double percent)
{
    // Decides whether a report is worth sending. With 40 cached, a report of 60 raises the cache
    // and goes out, while one of 40 or 30 is refused; with 100 cached, every report is refused.
    auto it = state.achievements.find(identifier);
    if (it != state.achievements.end())
    {
        gamekit::Achievement& cached = it->second;
        // Written as a negated condition so that a percent that is not a number is refused too,
        // since its comparison is false.
        if (!(cached.percentComplete < 100.0 && percent > cached.percentComplete))
        {
            // A refused report is answered with 0 and makes no request, so the script callback
            // still comes.
            GameCenterQueueCallback("ProgressCallbackWrapper", 0);
            return;
        }
        // Raised before the kit answers, so a second report of the same value made in the meantime
        // is refused.
        cached.percentComplete = percent;
    }
    else
    {
        // An achievement not in the cache is sent whatever its percent, even 0, because there is
        // no earlier value to compare with.
        gamekit::Achievement created;
        created.identifier = identifier;
        created.percentComplete = percent;
        created.showsCompletionBanner = PhotosSupported() && state.showCompletionBanner.load();
        it = state.achievements.emplace(identifier, created).first;
    }
    // A copy goes to the kit. The banner choice is read again for it, so an entry cached under an
    // earlier setting follows the current one.
    gamekit::Achievement report = it->second;
    report.showsCompletionBanner = PhotosSupported() && state.showCompletionBanner.load();
    // Called with the cache's lock held. The completion only queues a callback and never takes
    // that lock, so it cannot deadlock even if it runs at once.
    s_Services->ReportAchievements({report}, [](bool error) {
        GameCenterQueueCallback("ProgressCallbackWrapper", error ? 0 : 1);
    });
}

void RebuildCacheLocked(GameCenterState& state, const std::vector<gamekit::Achievement>& loaded)
{
    // Old entries go first, so achievements absent from the new load do not linger. If an
    // identifier comes twice, the later one stays.
    state.achievements.clear();
    for (const gamekit::Achievement& achievement : loaded)
        state.achievements[achievement.identifier] = achievement;
    // Set for an empty load too: a player without achievements has a valid, empty cache.
    state.hasAchievementsCache = true;
}
// The record of a ranked score; its texts are script strings, so the caller holds an attachment.
void FillScoreRecord(GcScoreData& record, const gamekit::RankedScore& score)
{
    // The record holds the 64-bit score as two 32-bit halves, split through unsigned types so the
    // bits stay as they are. 5000000000 gives high 1 and low 705032704; -1 gives -1 in both.
    const uint64_t bits = static_cast<uint64_t>(score.value);
    record.m_Category = ScriptText(score.leaderboardID);
    record.m_ValueLow = static_cast<int32_t>(static_cast<uint32_t>(bits));
    record.m_ValueHigh = static_cast<int32_t>(static_cast<uint32_t>(bits >> 32));
    // The record has 32 bits for the date, so a time outside that range is held at its nearest end
    // instead of wrapping to a wrong date.
    record.m_Date = static_cast<int32_t>(std::clamp<int64_t>(score.date, INT32_MIN, INT32_MAX));
    record.m_FormattedValue = ScriptText(score.formattedValue);
    record.m_PlayerID = ScriptText(score.playerID);
    record.m_Rank = score.rank;
}

// Numbers the lines from 0, in the order the scores were loaded, which need not match their ranks.
void LogScores(const std::vector<gamekit::RankedScore>& scores)
{
    for (size_t i = 0; i < scores.size(); ++i)
        ioskit::PlatformLog("Nr %d: %s - %s - %s\n", static_cast<int>(i), scores[i].playerID.c_str(),
                            scores[i].formattedValue.c_str(), DateText(scores[i].date).c_str());
}

// Builds script objects, so it must run on an attached thread; the callers do so inside an
// invocation's argument step. No scores give an array of length 0.
ravlex::ArrayOf<GcScoreData>* NewFilledScoreRecords(const std::vector<gamekit::RankedScore>& scores)
{
    ravlex::ArrayOf<GcScoreData>* records = NewScoreRecords(static_cast<int32_t>(scores.size()));
    // The null test in the loop condition covers a missing record class: nothing is filled and
    // null is answered.
    for (size_t i = 0; records != nullptr && i < scores.size(); ++i)
        FillScoreRecord(records->Elements()[i], scores[i]);
    return records;
}

// What a script leaderboard's handle points to: the kit's board and a weak handle of the script wrapper. A load's
// completion holds the board and the handle's value, never this record, which Dispose may free meanwhile.
struct NativeLeaderboard
{
    // Shared with a running load, so the board lives on until the load ends even when the wrapper
    // is disposed first.
    std::shared_ptr<gamekit::Leaderboard> board;
    // Weak, so a pending load does not keep the script wrapper alive.
    uint32_t wrapperHandle = 0;
};

// An unchecked cast: the callers must pass a GcLeaderboard object.
TavixEngine::SocialPlatforms::GameCenter::GcLeaderboard* AsWrapper(ravlex::Object* self)
{
    return static_cast<TavixEngine::SocialPlatforms::GameCenter::GcLeaderboard*>(self);
}

// Frees the weak handle together with the record. With no record it does nothing, so disposing
// twice or before a first load is harmless.
void ReleaseNativeLeaderboard(ravlex::Object* self)
{
    auto* wrapper = AsWrapper(self);
    auto* record = static_cast<NativeLeaderboard*>(wrapper->m_InternalLeaderboard);
    if (record == nullptr)
        return;
    ravlex::GCHandleFree(record->wrapperHandle);
    delete record;
    // Cleared so that a later load, Dispose or Loading call does not reach the freed record.
    wrapper->m_InternalLeaderboard = nullptr;
}

// Makes the wrapper's record for a new load (a record of an earlier load is released) and starts it.
void StartLeaderboardLoad(ravlex::Object* self, gamekit::LeaderboardQuery query)
{
    // The old record goes first; storing the new one over it would leak the record and its handle.
    ReleaseNativeLeaderboard(self);
    auto* record = new NativeLeaderboard{std::make_shared<gamekit::Leaderboard>(std::move(query)),
                                         ravlex::GCHandleNew(self, ravlex::GCHandleType::Weak)};
    AsWrapper(self)->m_InternalLeaderboard = record;
    // The wrapper owns the record from here on; Dispose or its finalizer frees it.
    ScriptingNoteBlockOwnedByScriptObject(record);
    // The record is already in place here, so Loading and Dispose work as usual although no load
    // starts.
    if (s_Services == nullptr)
    {
        GameCenterQueueCallback("LeaderboardCallbackWrapper", 0);
        return;
    }
    // Copied out because the completion may run after the record has been freed.
    const uint32_t handle = record->wrapperHandle;
    // On success the values go to the wrapper by direct calls, and the callback is queued last, so
    // script code continues with scores, range and title already set. An error sets nothing and
    // queues 0.
    s_Services->LoadScores(record->board, [handle](gamekit::LeaderboardScores loaded, const std::string& error) {
        if (!error.empty())
        {
            ioskit::PlatformLog("Failed to load scores %s\n", error.c_str());
            GameCenterQueueCallback("LeaderboardCallbackWrapper", 0);
            return;
        }
        LogScores(loaded.scores);
        GameCenterCallObject(handle, "SetScores", [&loaded](ScriptingInvocation& call) {
            call.AddArray(NewFilledScoreRecords(loaded.scores));
        });
        // Without a local score this call is skipped, and the wrapper keeps whatever it had.
        if (loaded.hasLocalScore)
        {
            GcScoreData record;  // on the scanned stack, filled after the attachment
            GameCenterCallObject(handle, "SetLocalScore", [&record, &loaded](ScriptingInvocation& call) {
                FillScoreRecord(record, loaded.localScore);
                call.AddValuePointer(&record);
            });
        }
        const uint32_t maxRange = loaded.maxRange;
        GameCenterCallObject(handle, "SetMaxRange", [maxRange](ScriptingInvocation& call) {
            call.AddInt(static_cast<int32_t>(maxRange));  // the same four bytes as the unsigned value
        });
        GameCenterCallObject(handle, "SetTitle", [&loaded](ScriptingInvocation& call) {
            call.AddObject(ScriptText(loaded.title));
        });
        // Queued whether or not the wrapper still exists, since the results of the calls above are
        // not looked at.
        GameCenterQueueCallback("LeaderboardCallbackWrapper", 1);
    });
}

// 0 is today and 1 is the week; every other value, negative ones included, means all time.
gamekit::TimeScope ToTimeScope(int32_t scope)
{
    return scope == 0 ? gamekit::TimeScope::Today : scope == 1 ? gamekit::TimeScope::Week : gamekit::TimeScope::AllTime;
}

// The screens' delegates, one per kind, made on first use: a Done tap dismisses the screen; the presenter lets it
// go, and the last reference goes on the next run-loop turn, after the tap's own calls have returned.
class ScreenDelegate : public gamekit::ServicesViewDelegate
{
public:
    void ServicesViewDidFinish(gamekit::ServicesViewController& controller) override
    {
        // Without a presenter the screen is not being shown, so a repeated finish call does
        // nothing.
        ioskit::ViewController* presenter = controller.PresentingViewController();
        if (presenter == nullptr)
            return;
        // Must be taken before the dismissal, in which the presenter drops its reference.
        // Otherwise the controller could be destroyed while its own call to this delegate is still
        // running.
        std::shared_ptr<ioskit::ViewController> keep = presenter->SharedPresentedViewController();
        presenter->DismissViewController(true);
        // The empty task exists only for what it captures: destroying it releases the last
        // reference.
        ioskit::RunLoop::Main().DispatchAsync([keep] {});
    }
};

ScreenDelegate& AchievementsScreenDelegate()
{
    // Never freed, because the screen is given only a plain pointer to it.
    static ScreenDelegate* delegate = new ScreenDelegate;
    return *delegate;
}

ScreenDelegate& LeaderboardScreenDelegate()
{
    static ScreenDelegate* delegate = new ScreenDelegate;
    return *delegate;
}

ioskit::ViewController* RootViewController()
{
    // A provider's answer is final: if it returns null, the key window is not tried and no screen
    // is presented.
    if (s_RootViewController != nullptr)
        return s_RootViewController();
    ioskit::Window* key = ioskit::Window::KeyWindow();
    return key != nullptr ? key->RootViewController() : nullptr;
}

// Shows nothing when the screen could not be made or there is no controller to present it.
void PresentScreen(std::shared_ptr<gamekit::ServicesViewController> screen, ScreenDelegate& delegate)
{
    ioskit::ViewController* root = RootViewController();
    if (screen == nullptr || root == nullptr)
        return;
    // Has to come before the presentation, which moves the pointer away and leaves screen empty.
    screen->SetDelegate(&delegate);
    root->PresentViewController(std::move(screen), true);
}
} // namespace

namespace GameCenterNatives {
// Results known at once go to the script before this call returns. Those that need the kit are
// queued and arrive on a later frame.
void GameCenterPlatform_Internal_Authenticate()
{
    GameCenterState& state = GetGameCenterState();
    if (!state.Available())
    {
        GameCenterCallScriptWithInt("AuthenticateCallbackWrapper", 0);
        return;
    }
    if (s_Services->IsAuthenticated())
    {
        GameCenterCallScriptWithInt("AuthenticateCallbackWrapper", 1);
        return;
    }
    s_Services->Authenticate([](bool authenticated) {
        if (!authenticated)
        {
            GameCenterQueueCallback("AuthenticateCallbackWrapper", 0);
            return;
        }
        // This completion may run off the main thread, while a texture must be made on it, hence
        // the dispatch.
        if (!PhotosSupported())
        {
            ioskit::RunLoop::Main().DispatchAsync([] {
                StoreUserImage(NewDefaultImage());
                GameCenterQueueCallback("AuthenticateCallbackWrapper", 1);
            });
            return;
        }
        // The image is stored before the callback is queued, so script code that continues finds
        // it ready. A failed photo still counts as a successful sign-in, with the default image.
        s_Services->LoadPhoto(s_Services->LocalPlayer(), [](gamekit::GameServices::Bytes png, bool failed) {
            StoreUserImage(NewImageFromPhoto(png, failed));
            GameCenterQueueCallback("AuthenticateCallbackWrapper", 1);
        });
    });
}

bool GameCenterPlatform_Internal_Authenticated()
{
    return GetGameCenterState().Authenticated();
}

// Needs the services to be available but not a signed-in player. Without services the script gets
// an empty string, not null.
ravlex::String* GameCenterPlatform_Internal_UserName()
{
    return ScriptText(GetGameCenterState().Available() ? s_Services->LocalPlayer().alias : std::string());
}

ravlex::String* GameCenterPlatform_Internal_UserID()
{
    return ScriptText(GetGameCenterState().Available() ? s_Services->LocalPlayer().playerID : std::string());
}

// False also when nobody is signed in, so it says nothing about the age of an absent player.
bool GameCenterPlatform_Internal_Underage()
{
    return GetGameCenterState().Authenticated() && s_Services->LocalPlayer().underage;
}

// Answers the stored photo while it exists, otherwise makes a default image and stores that, so
// later calls by a signed-in player get the same texture.
ravlex::Object* GameCenterPlatform_Internal_UserImage()
{
    GameCenterState& state = GetGameCenterState();
    if (state.Authenticated() && state.userImage != 0)
    {
        // Resolving the ID gives null once a script has destroyed the texture, and control then
        // falls through to a new default image.
        if (Object* texture = ResolveObjectRef(state.userImage))
            return GetOrCreateScriptingObject(texture);
    }
    ScriptingObjectPtr image = NewDefaultImage();
    StoreUserImage(image);
    return image;
}

// Without a player the answer is immediate, through a different script method than the trigger
// that ends a load.
void GameCenterPlatform_Internal_LoadFriends()
{
    if (!GetGameCenterState().Authenticated())
    {
        GameCenterCallScriptWithInt("FriendsCallbackWrapper", 0);
        return;
    }
    s_Services->LoadFriendIDs([](std::vector<std::string> ids, bool error) {
        // A failed load is passed on as an empty list, for which LoadPlayers queues the trigger
        // without asking for players.
        LoadPlayers(error ? std::vector<std::string>{} : std::move(ids), true);
    });
}

void GameCenterPlatform_Internal_LoadUsers(ravlex::Array* userIDs)
{
    if (!GetGameCenterState().Authenticated())
    {
        GameCenterQueueCallback("TriggerUsersCallbackWrapper");
        return;
    }
    // Identifiers are copied into native strings because the load goes on after this call, when
    // the script array may be gone. A null array acts as an empty list.
    std::vector<std::string> ids;
    if (userIDs != nullptr)
    {
        auto* texts = static_cast<ravlex::ArrayOf<ravlex::String*>*>(userIDs);
        ids.reserve(texts->length);
        for (ravlex::String* id : *texts)
            ids.push_back(EngineText(id));
    }
    LoadPlayers(std::move(ids), false);
}

void GameCenterPlatform_Internal_LoadAchievementDescriptions()
{
    if (!GetGameCenterState().Authenticated())
    {
        // Two entries take two frames: the clear call arrives on one and the trigger on the next,
        // in this order.
        GameCenterQueueCallback("ClearAchievementDescriptions", 0);
        GameCenterQueueCallback("TriggerAchievementDescriptionCallback");
        return;
    }
    s_Services->LoadAchievementDescriptions([](std::vector<gamekit::AchievementDescriptionEntry> entries, bool error) {
        if (error)
        {
            ioskit::PlatformLog("Failed to load achievement descriptions %s\n", "(the player is not signed in)");
            GameCenterQueueCallback("ClearAchievementDescriptions", 0);
            GameCenterQueueCallback("TriggerAchievementDescriptionCallback");
            return;
        }
        const int32_t count = static_cast<int32_t>(entries.size());
        // Called at once, ahead of the indexed set calls below, and given the number of
        // descriptions they will bring.
        GameCenterCallScriptWithInt("ClearAchievementDescriptions", count);
        for (int32_t i = 0; i < count; ++i)
        {
            const gamekit::AchievementDescriptionEntry& entry = entries[static_cast<size_t>(i)];
            GcAchievementDescriptionData record;  // on the scanned stack, filled after the attachment
            GameCenterCallScript("SetAchievementDescription", [&record, &entry, i](ScriptingInvocation& call) {
                record.m_Identifier = ScriptText(entry.identifier);
                record.m_Title = ScriptText(entry.title);
                // Null for now; each image follows in its own call with the same index.
                record.m_Image = nullptr;
                record.m_AchievedDescription = ScriptText(entry.achievedDescription);
                record.m_UnachievedDescription = ScriptText(entry.unachievedDescription);
                record.m_Hidden = entry.hidden ? 1 : 0;
                record.m_Points = entry.maximumPoints;
                call.AddValuePointer(&record);
                call.AddInt(i);
            });
        }
        // No images means no completion to queue the trigger, so it is queued here.
        if (count == 0)
        {
            GameCenterQueueCallback("TriggerAchievementDescriptionCallback");
            return;
        }
        // Shared by the image completions, which outlive this one; the last to arrive queues the
        // trigger.
        auto arrived = std::make_shared<int32_t>(0);  // images complete on the main run loop
        for (int32_t i = 0; i < count; ++i)
            s_Services->LoadDescriptionImage(entries[static_cast<size_t>(i)],
                                             [arrived, count, i](gamekit::GameServices::Bytes png, bool failed) {
                                                 // A failed image is not sent, so that description
                                                 // keeps its null image, unlike a player's photo,
                                                 // which is replaced by a default one.
                                                 if (!failed)
                                                     CallWithObjectAndIndex("SetAchievementDescriptionImage",
                                                                            NewImageFromPhoto(png, false), i);
                                                 // Counts failed images too, so the trigger does not
                                                 // wait for one that will not come.
                                                 if (++*arrived == count)
                                                     GameCenterQueueCallback("TriggerAchievementDescriptionCallback");
                                             });
    });
}

void GameCenterPlatform_Internal_LoadAchievements()
{
    if (!GetGameCenterState().Authenticated())
    {
        // The script method gets an array of length 0 here, as it does when the load fails, so
        // both cases look like a player without achievements.
        GameCenterCallScript("AchievementCallbackWrapper", [](ScriptingInvocation& call) {
            call.AddArray(NewAchievementRecords(0));
        });
        return;
    }
    s_Services->LoadAchievements([](std::vector<gamekit::Achievement> loaded, bool error) {
        if (error)
        {
            ioskit::PlatformLog("Failed to load achievements %s\n", "(the store cannot be read)");
            GameCenterCallScript("AchievementCallbackWrapper", [](ScriptingInvocation& call) {
                call.AddArray(NewAchievementRecords(0));
            });
            return;
        }
        GameCenterState& state = GetGameCenterState();
        {
            // This scope must end before the script call below. A script method that reports
            // progress in its callback takes the same mutex, which is not recursive, and would
            // deadlock.
            std::lock_guard<std::mutex> lock(state.achievementsMutex);
            RebuildCacheLocked(state, loaded);
        }
        for (size_t i = 0; i < loaded.size(); ++i)
            ioskit::PlatformLog("Nr %d: %s - %d - %s\n", static_cast<int>(i), loaded[i].identifier.c_str(),
                                loaded[i].completed ? 1 : 0, DateText(loaded[i].lastReportedDate).c_str());
        // The array and its strings are made inside the call because only then is this thread sure
        // to be attached.
        GameCenterCallScript("AchievementCallbackWrapper", [&loaded](ScriptingInvocation& call) {
            ravlex::ArrayOf<GcAchievementData>* records = NewAchievementRecords(static_cast<int32_t>(loaded.size()));
            for (size_t i = 0; records != nullptr && i < loaded.size(); ++i)
            {
                GcAchievementData& record = records->Elements()[i];
                record.m_Identifier = ScriptText(loaded[i].identifier);
                record.m_PercentCompleted = loaded[i].percentComplete;
                record.m_Completed = loaded[i].completed ? 1 : 0;
                record.m_Hidden = loaded[i].hidden ? 1 : 0;
                record.m_LastReportedDate = static_cast<int32_t>(loaded[i].lastReportedDate);
            }
            call.AddArray(records);
        });
    });
}

// Reports through the cache, loading it first if there is none. Each path ends in a queued
// callback: 0 for no player, a failed load or a refused report, and otherwise the kit's own
// result.
void GameCenterPlatform_Internal_ReportProgress(ravlex::String* achievementID, double percent)
{
    GameCenterState& state = GetGameCenterState();
    // Converted up front, since the load's completion needs the text after the script string may
    // have been collected.
    const std::string identifier = EngineText(achievementID);
    if (!state.Authenticated())
    {
        GameCenterQueueCallback("ProgressCallbackWrapper", 0);
        return;
    }
    {
        // With a cache the report goes through it once; no second report follows the reload.
        std::lock_guard<std::mutex> lock(state.achievementsMutex);
        if (state.hasAchievementsCache)
        {
            ReportThroughCacheLocked(state, identifier, percent);
            return;
        }
    }
    // Started after the lock is released, because its completion takes the same lock.
    s_Services->LoadAchievements([identifier, percent](std::vector<gamekit::Achievement> loaded, bool error) {
        if (error)
        {
            GameCenterQueueCallback("ProgressCallbackWrapper", 0);
            return;
        }
        GameCenterState& state = GetGameCenterState();
        std::lock_guard<std::mutex> lock(state.achievementsMutex);
        // Another load may have filled the cache while this one ran. That cache is kept, as it can
        // already hold percentages raised by later reports, which a rebuild would undo.
        if (!state.hasAchievementsCache)
            RebuildCacheLocked(state, loaded);
        ReportThroughCacheLocked(state, identifier, percent);
    });
}

void GameCenterPlatform_Internal_ResetAllAchievements()
{
    if (!GetGameCenterState().Authenticated())
    {
        GameCenterQueueCallback("TriggerResetAchievementCallback", 0);
        return;
    }
    s_Services->ResetAchievements([](bool error) {
        if (!error)
        {
            // The cached states are gone with the player's achievements.
            GameCenterState& state = GetGameCenterState();
            std::lock_guard<std::mutex> lock(state.achievementsMutex);
            // Only the entries go; the cache still counts as loaded, so the next report makes a
            // new entry without another load.
            state.achievements.clear();
        }
        GameCenterQueueCallback("TriggerResetAchievementCallback", error ? 0 : 1);
    });
}

// Takes effect with the next report; requests already sent keep their setting.
void GameCenterPlatform_Internal_ShowDefaultAchievementBanner(bool show)
{
    GetGameCenterState().showCompletionBanner = show;
}

// The answer is queued in both cases: 0 without a signed-in player or after an error, 1 once the
// score is accepted.
void GameCenterPlatform_Internal_ReportScore(int64_t score, ravlex::String* category)
{
    if (!GetGameCenterState().Authenticated())
    {
        GameCenterQueueCallback("ScoreCallbackWrapper", 0);
        return;
    }
    s_Services->ReportScore(EngineText(category), score, [](bool error) {
        GameCenterQueueCallback("ScoreCallbackWrapper", error ? 0 : 1);
    });
}

void GameCenterPlatform_Internal_LoadScores(ravlex::String* category)
{
    // Calls the script at once instead of through the queue, since the array is made inside the
    // call. It captures nothing, so the completion can hold a copy.
    auto answer = [](const std::vector<gamekit::RankedScore>& scores) {
        GameCenterCallScript("ScoreLoaderCallbackWrapper", [&scores](ScriptingInvocation& call) {
            call.AddArray(NewFilledScoreRecords(scores));
        });
    };
    if (s_Services == nullptr)
    {
        answer({});
        return;
    }
    gamekit::LeaderboardQuery query;
    query.leaderboardID = EngineText(category);
    query.timeScope = gamekit::TimeScope::AllTime;
    // Asks for a single score, starting at rank 1.
    query.rangeFrom = 1;
    query.rangeCount = 1;
    s_Services->LoadScores(std::make_shared<gamekit::Leaderboard>(std::move(query)),
                           [answer](gamekit::LeaderboardScores loaded, const std::string& error) {
                               if (!error.empty())
                               {
                                   ioskit::PlatformLog("Failed to load scores %s\n", error.c_str());
                                   // A failed load gives the script an empty array, just as
                                   // missing services do.
                                   answer({});
                                   return;
                               }
                               LogScores(loaded.scores);
                               answer(loaded.scores);
                           });
}

// The availability test comes first because making the screen dereferences s_Services. When it
// fails, nothing is shown and the script is not told.
void GameCenterPlatform_Internal_ShowAchievementsUI()
{
    if (GetGameCenterState().Available())
        PresentScreen(gamekit::ServicesViewController::MakeAchievements(*s_Services), AchievementsScreenDelegate());
}

void GameCenterPlatform_Internal_ShowLeaderboardUI()
{
    if (GetGameCenterState().Available())
        PresentScreen(gamekit::ServicesViewController::MakeLeaderboard(*s_Services, std::string(),
                                                                       gamekit::TimeScope::AllTime),
                      LeaderboardScreenDelegate());
}

// The script's time scope goes through ToTimeScope, so an unknown number opens the all-time board.
void GameCenterPlatform_Internal_ShowSpecificLeaderboardUI(ravlex::String* category, int32_t timeScope)
{
    if (GetGameCenterState().Available())
        PresentScreen(gamekit::ServicesViewController::MakeLeaderboard(*s_Services, EngineText(category),
                                                                       ToTimeScope(timeScope)),
                      LeaderboardScreenDelegate());
}

void GcLeaderboard_Internal_LoadScores(ravlex::Object* self, ravlex::String* category, int32_t from, int32_t count,
                                       int32_t playerScope, int32_t timeScope)
{
    gamekit::LeaderboardQuery query;
    query.leaderboardID = EngineText(category);
    query.timeScope = ToTimeScope(timeScope);
    // Only 1 limits the scores to friends; any other value asks for all players.
    query.playerScope = playerScope == 1 ? gamekit::PlayerScope::FriendsOnly : gamekit::PlayerScope::Global;
    query.rangeFrom = from;
    query.rangeCount = count;
    StartLeaderboardLoad(self, std::move(query));
}

void GcLeaderboard_Internal_LoadScoresWithUsers(ravlex::Object* self, ravlex::String* category, int32_t timeScope,
                                                ravlex::Array* userIDs)
{
    gamekit::LeaderboardQuery query;
    query.leaderboardID = EngineText(category);
    query.timeScope = ToTimeScope(timeScope);
    // Set even when the array is null, so the query is then for an empty list of players, not for
    // everyone.
    query.onlyListedPlayers = true;
    if (userIDs != nullptr)
    {
        auto* texts = static_cast<ravlex::ArrayOf<ravlex::String*>*>(userIDs);
        query.playerIDs.reserve(texts->length);
        for (ravlex::String* id : *texts)
            query.playerIDs.push_back(EngineText(id));
    }
    StartLeaderboardLoad(self, std::move(query));
}

// False before the first load and after Dispose, when the wrapper has no record.
bool GcLeaderboard_Loading(ravlex::Object* self)
{
    auto* record = static_cast<NativeLeaderboard*>(AsWrapper(self)->m_InternalLeaderboard);
    return record != nullptr && record->board->IsLoading();
}

void GcLeaderboard_Dispose(ravlex::Object* self)
{
    ReleaseNativeLeaderboard(self);
}
} // namespace GameCenterNatives

// Produces the table function that RegisterGameCenterScriptBindings calls below.
RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_GAMECENTER_CALLS, GameCenterNatives, RegisterGameCenterScriptBindingsTable)

void RegisterGameCenterScriptBindings()
{
    RegisterGameCenterScriptBindingsTable();
}

// Stores the pointer without taking ownership; null makes the services count as unavailable.
void SetGameCenterServices(gamekit::GameServices* services)
{
    s_Services = services;
}

void SetGameCenterRootViewController(ioskit::ViewController* (*rootViewController)())
{
    s_RootViewController = rootViewController;
}

// False only when a services file was found or named but could not be read. Without a bundled file
// it answers true and leaves the services as they were.
bool ConfigureGameCenterServices(const std::string& servicesFilePath)
{
    std::string path = servicesFilePath;
    // Only the bundled file may be absent. A path given by the caller is not tested for existence
    // here, so a wrong one shows up as a read error.
    if (path.empty())
    {
        path = ioskit::Bundle::Main().PathForResource("GameServices", "json");
        if (path.empty() || !std::filesystem::exists(path))
            return true;
    }
    gamekit::ServicesConfig config;
    std::string error;
    if (!gamekit::ReadServicesFile(path, config, error))
    {
        ioskit::PlatformLog("GameCenter: %s\n", error.c_str());
        return false;
    }
    const std::vector<std::string> library =
        ioskit::SearchPathForDirectories(ioskit::SearchPathDirectory::Library, true);
    // The home folder's library is the fallback when the search finds no directory.
    const std::string folder = library.empty() ? ioskit::HomeFolder() + "/Library" : library.front();
    // Configured before being published through SetGameCenterServices, so the script calls do not
    // meet services without a configuration.
    gamekit::GameServices::Shared().Configure(config, folder + "/" + kStoreFile);
    SetGameCenterServices(&gamekit::GameServices::Shared());
    return true;
}

// Forgets the stored image, the banner choice and the cache; the services and the root controller
// source stay set. The next progress report loads the achievements again.
void ResetGameCenterState()
{
    GameCenterState& state = GetGameCenterState();
    state.userImage = 0;
    state.showCompletionBanner = false;
    std::lock_guard<std::mutex> lock(state.achievementsMutex);
    state.hasAchievementsCache = false;
    state.achievements.clear();
}
