// The online manager in the player loop: its overlay, popup, transport and placeholder account after start-up; the
// overlay's timing around each call wrapper and the icon a profile save shows; the not-ready answer; the entry
// protocol over the preferences (the fetch cached before the screen hears it, the abandoned entry reported first,
// a failed report still fetching, a reported result leaving no cache, empty and unreadable caches, the rematch);
// the statistics reader; and a caller's answer when the overlay and the popup are gone.
#include "tests/services/OnlineFixture.h"

#include "game/services/BackendRecords.h"
#include "game/services/BackendWebTransport.h"
#include "game/services/PrefsStore.h"
#include "game/services/SessionStore.h"
#include "scripting/script/PlayerPrefs.h"
#include "tests/support/LogCapture.h"

#include "kits/ravlex/Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace online_manager_test {

// Records each Send as "PATH name=value ..." with the overlay's state and the cache at that moment, and answers
// when a test says.
struct RecordingTransport : ravlex::Object, game::BackendTransport {
    RecordingTransport() = default;
    RAVLEX_STAMP_CONSTRUCTOR(RecordingTransport, ravlex::Object)

    ravlex::List<game::TransportCallback*>* callbacks = nullptr;

    // The line is built before the callback is stored, so it captures the overlay and the cache as
    // they stood when the request left. Nothing is answered here: the callback waits in the list
    // until Reply invokes it, and a test can look at the state in between.
    ravlex::Object* Send(ravlex::String* path, game::BackendFields* fields, game::TransportCallback* done) override;
};

// Global, so lines would carry over from one test to the next; SetUp empties it.
inline std::vector<std::string> g_sent;

} // namespace online_manager_test

RAVLEX_DECLARE_CLASS(online_manager_test::RecordingTransport)

namespace online_manager_test {

ravlex::Object* RecordingTransport::Send(ravlex::String* path, game::BackendFields* fields,
                                         game::TransportCallback* done)
{
    std::string line = ravlex::StringToUtf8(path);
    // The fields keep the order in which the container yields them, and the expected lines depend
    // on that order. A null value is written as a marker because it has no string to convert.
    for (auto pair : *fields)
        line += " " + ravlex::StringToUtf8(pair.key) + "=" +
                (pair.value != nullptr ? ravlex::StringToUtf8(pair.value) : "<null>");
    // With no live overlay the line gets neither overlay tag, so an expectation naming one of them
    // fails instead of passing by accident.
    if (TavixEngine::Alive(online_test::g_overlay))
        line += online_test::g_overlay->get_activeSelf() ? " [overlay shown]" : " [overlay hidden]";
    // The default given here marks a missing key, which keeps a deleted cache distinguishable from
    // one that holds text.
    ravlex::String* cached = TavixEngine::PlayerPrefs::GetString(ravlex::StringNew(game::names::kEntryCachePrefKey),
                                                                 ravlex::StringNew("<none>"));
    line += " [cache " + ravlex::StringToUtf8(cached) + "]";
    g_sent.push_back(line);
    callbacks->Add(done);
    return this;
}

} // namespace online_manager_test

RAVLEX_DEFINE_CLASS(online_manager_test::RecordingTransport, "Assembly-CSharp.dll", "", "OnlineRecordingTransport")
{
    b.Interface<game::BackendTransport>();
    RAVLEX_FIELDS(callbacks);
}

namespace {

using game::OnlineManager;
using online_manager_test::g_sent;
namespace names = game::names;

// The id entry-7 comes back in AbandonedReport, which shows that the report takes its id from this
// cached text.
const std::string kEntryReply =
    "{\"error\":false,\"data\":{\"number\":4,\"id\":\"entry-7\",\"text_b\":\"b\",\"text_c\":null,\"account\":null}}";
// The balance of 42 differs from the 7 in the fixture's default preferences, so a test can tell
// whether the reply's account reached the preferences.
const std::string kAccountReply = "{\"error\":false,\"data\":{\"session\":\"s-1\",\"text_a\":\"Ada\",\"number_a\":5,"
                                  "\"number_b\":6,\"balance\":42,\"profile\":null,\"text_c\":null}}";
const std::string kFailure = "{\"error\":true,\"data\":\"500: Internal Server Error\"}";
// The first result once and the other twice, as JSON text without spaces, because it is compared
// character by character inside a recorded line.
const std::string kAbandonedResults =
    std::string("[\"") + names::kAbandonResultFirst + "\",\"" + names::kAbandonResultOther + "\",\"" +
    names::kAbandonResultOther + "\"]";

class OnlineManagerTest : public OnlineTest
{
protected:
    void SetUp() override
    {
        OnlineTest::SetUp();
        g_sent.clear();
    }

    // A started manager whose calls go to the recording transport instead of the web.
    OnlineManager* RecordedManager()
    {
        // The manager has to be started first: its Start installs the web transport, and the
        // recorder then takes that place. No frame runs between the two, so no call slips out to
        // the web.
        OnlineManager* manager = StartedManager();
        recorder = ravlex::New<online_manager_test::RecordingTransport>();
        // The list must exist before the first call, since Send adds to it without a null check.
        recorder->callbacks = ravlex::New<ravlex::List<game::TransportCallback*>>();
        game::BackendApi::SetTransport(recorder);
        return manager;
    }
    // The transport's answer to the index-th Send.
    void Reply(int32_t index, int32_t code, const std::string& text)
    {
        // The index counts the sends since RecordedManager ran. Clearing g_sent does not shorten
        // the callback list, so after a clear the line at g_sent[0] may belong to callback 1 or
        // later. The code is the transport's own: the tests send 1 for success and 2 for failure,
        // and the failed fetch reaches its caller as status 0.
        recorder->callbacks->get_Item(index)->Invoke(code, T(text.c_str()));
    }
    static std::string Cached()
    {
        return ravlex::StringToUtf8(TavixEngine::PlayerPrefs::GetString(T(names::kEntryCachePrefKey), T("<none>")));
    }
    // The whole line expected for a fetch. The session field has nothing after its equals sign,
    // and the number sent is 3. The argument is the cache text as it stands when the fetch is
    // sent, so the same helper checks whether an old cache was deleted first.
    static std::string Fetch(const char* cache)
    {
        return std::string(names::kPathFetchUserEntry) + " " + names::kFieldSession + "= " + names::kFieldEntryNumber +
               "=3 [overlay shown] [cache " + cache + "]";
    }
    // The cache still holds the old entry in this line: an abandoned entry is deleted only after
    // its report has been answered, while ReportEntryResult deletes before sending.
    static std::string AbandonedReport()
    {
        return std::string(names::kPathReportEntry) + " " + names::kFieldSession + "= " + names::kFieldEntryId +
               "=entry-7 " + names::kFieldResults + "=" + kAbandonedResults + " " + names::kFieldReportNumber +
               "=0 [overlay shown] [cache " + kEntryReply + "]";
    }

    // Null until RecordedManager runs, so Reply can't be used in tests that take the manager from
    // StartedManager or Manager.
    online_manager_test::RecordingTransport* recorder = nullptr;
};

// No frame runs before the first checks, so they see the manager awake but not started. They rely
// on the fixture having cleared the transport, which is static and would otherwise survive from an
// earlier test.
TEST_F(OnlineManagerTest, AfterStartTheOverlayAndPopupAreHiddenChildrenAndTheTransportIsInstalled)
{
    OnlineManager* manager = Manager();
    EXPECT_EQ(game::BackendApi::GetTransport(), nullptr) << "the transport comes with Start";
    EXPECT_FALSE(OnlineManager::IsBackendReady());
    RunFrame();
    auto* managerTransform = TransformOf(static_cast<TavixEngine::GameObject*>(manager->GetGameObject()));
    ASSERT_TRUE(TavixEngine::Alive(manager->busyOverlay));
    EXPECT_FALSE(manager->busyOverlay->get_activeSelf());
    EXPECT_EQ(TransformOf(manager->busyOverlay)->GetParent(), managerTransform);
    ASSERT_TRUE(TavixEngine::Alive(manager->popup));
    auto* popupObject = static_cast<TavixEngine::GameObject*>(manager->popup->GetGameObject());
    EXPECT_FALSE(popupObject->get_activeSelf());
    EXPECT_EQ(TransformOf(popupObject)->GetParent(), managerTransform);
    EXPECT_NE(popupObject, popupPrefab) << "a copy of the prefab";
    EXPECT_FALSE(manager->popup->destroyOnClose);
    auto* transport = dynamic_cast<game::BackendWebTransport*>(game::BackendApi::GetTransport());
    ASSERT_NE(transport, nullptr);
    EXPECT_EQ(transport->GetGameObject(), manager->GetGameObject());
    EXPECT_TRUE(OnlineManager::IsBackendReady());
    game::PlayerProfileData* profile = OnlineManager::GetAccountProfile();
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(profile->Equals(ravlex::New<game::PlayerProfileData>())) << "the placeholder's empty profile";
    EXPECT_EQ(profile->entries->Count(), 0);
}

// The two flags give three patterns: true and true when the overlay comes first, false and true
// when it follows the send, false and false when the wrapper leaves it alone.
struct WrapperCase {
    const char* name;
    std::function<void(OnlineManager*, game::BackendCallback*)> call;
    const char* path;
    bool shownAtSend;    // the overlay shown before the call is sent
    bool shownAfter;     // and after the wrapper returns
};

// No call is answered here, so the state after the wrapper returns is that of a call still
// pending. For the statistics row the recorded line says hidden, and the overlay is active once
// FetchD has returned.
TEST_F(OnlineManagerTest, EachWrapperShowsTheOverlayBeforeOrAfterSendingAsItsRowSays)
{
    OnlineManager* manager = RecordedManager();
    const WrapperCase cases[] = {
        {"sign-in, before", [](OnlineManager* m, auto* c) { m->SignIn(T("b"), T("d"), c); }, names::kPathSignIn,
         true, true},
        {"profile load, before", [](OnlineManager* m, auto* c) { m->LoadProfile(c); }, names::kPathLoadProfile, true,
         true},
        {"statistics, after", [](OnlineManager* m, auto* c) { m->FetchD(c); }, names::kPathFetchD, false, true},
        {"balance change, after", [](OnlineManager* m, auto* c) { m->ChangeBalance(-5, c); },
         names::kPathChangeBalance, false, true},
        {"rank, after", [](OnlineManager* m, auto* c) { m->SendNumberG(9, c); }, names::kPathSendNumberG, false,
         true},
        {"text D, no overlay", [](OnlineManager*, auto* c) { OnlineManager::SendTextD(T("t"), c); },
         names::kPathSendTextD, false, false},
        {"version, no overlay", [](OnlineManager*, auto* c) { OnlineManager::FetchC(c); }, names::kPathFetchC, false,
         false},
    };
    for (const WrapperCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_sent.clear();
        // The row before may have left the overlay shown with its call unanswered; without this
        // reset the rows that expect it hidden at the send would fail.
        manager->busyOverlay->SetActive(false);
        c.call(manager, Recorder(c.name));
        ASSERT_EQ(g_sent.size(), 1u);
        // The first space ends the path; one is present even without fields, because the cache tag
        // follows.
        EXPECT_EQ(g_sent[0].substr(0, g_sent[0].find(' ')), c.path);
        EXPECT_NE(g_sent[0].find(c.shownAtSend ? "[overlay shown]" : "[overlay hidden]"), std::string::npos);
        EXPECT_EQ(manager->busyOverlay->get_activeSelf(), c.shownAfter);
    }
}

// This runs over the real web transport and a recorded connection, since the recording transport
// would bypass the handling at the end of a call. The first two icon checks pin the starting state
// that the prefab sets.
TEST_F(OnlineManagerTest, ASaveShowsTheFirstIconAndTheEndOfTheCallSwitchesBackAndHides)
{
    OnlineManager* manager = StartedManager();
    services_test::g_prefs[names::kBackendBaseUrl] = "http://127.0.0.1:9/api/";
    EXPECT_FALSE(IconDrawn(manager, names::kBusyIconFirstName));
    EXPECT_TRUE(IconDrawn(manager, names::kBusyIconSecondName));
    manager->SaveProfile(ravlex::New<game::PlayerProfileData>(), Recorder("save"));
    EXPECT_TRUE(manager->busyOverlay->get_activeSelf());
    EXPECT_TRUE(IconDrawn(manager, names::kBusyIconFirstName));
    EXPECT_FALSE(IconDrawn(manager, names::kBusyIconSecondName));
    ASSERT_EQ(gConnections.size(), 1u);
    Answer(*gConnections[0], "{\"error\":false,\"data\":null}");
    // The answer is only delivered to the request above; the frames let the player loop carry it
    // to the callback.
    RunFrames(2);
    // Heard adds a suffix when the overlay is active, so its absence shows that the overlay was
    // already hidden when the callback ran.
    EXPECT_EQ(online_test::g_heard, std::vector<std::string>{"save 1 {\"error\":false,\"data\":null}"});
    EXPECT_FALSE(manager->busyOverlay->get_activeSelf());
    EXPECT_FALSE(IconDrawn(manager, names::kBusyIconFirstName));
    EXPECT_TRUE(IconDrawn(manager, names::kBusyIconSecondName));
}

// No frame runs at all, so the three answers must come from inside the calls themselves.
TEST_F(OnlineManagerTest, AWrapperBeforeTheBackendIsReadyAnswersAtOnceWithStatusZero)
{
    OnlineManager* manager = Manager();  // awake, not started: no transport yet
    manager->LoadProfile(Recorder("load"));
    manager->ChangeBalance(100, Recorder("balance"));
    manager->RequestEntry(Recorder("entry"));
    EXPECT_EQ(online_test::g_heard, (std::vector<std::string>{"load 0 {\"error\":true,\"data\":null}",
                                                              "balance 0 {\"error\":true,\"data\":null}",
                                                              "entry 0 {\"error\":true,\"data\":null}"}));
    EXPECT_FALSE(manager->busyOverlay->get_activeSelf()) << "the overlay is left as it was";
}

TEST_F(OnlineManagerTest, AnEntryFetchedWithNoCacheIsCachedBeforeTheScreenHearsIt)
{
    OnlineManager* manager = RecordedManager();
    std::string cacheHeard;
    // The cache is read inside the callback because a check after Reply would pass even if the
    // entry were stored too late. The captured string is a local, which is fine as Reply invokes
    // the callback before the test returns.
    manager->RequestEntry(game::BackendCallback::Bind([&cacheHeard](int32_t status, game::BackendReply*) {
        cacheHeard = std::to_string(status) + " " + Cached();
    }));
    EXPECT_EQ(g_sent, std::vector<std::string>{Fetch("<none>")});
    Reply(0, 1, kEntryReply);
    EXPECT_EQ(cacheHeard, "1 " + kEntryReply);
    EXPECT_EQ(g_sent.size(), 1u);
}

TEST_F(OnlineManagerTest, ACachedEntryIsReportedAsAbandonedThenTheAccountStoredAndANewOneFetched)
{
    OnlineManager* manager = RecordedManager();
    OnlineManager::CacheEntry(T(kEntryReply.c_str()));
    manager->RequestEntry(Recorder("entry"));
    EXPECT_EQ(g_sent, std::vector<std::string>{AbandonedReport()});
    EXPECT_TRUE(online_test::g_heard.empty()) << "the screen waits for the fetch";
    // Answering the report sets off the rest in one go: the account is stored, its balance of 42
    // replaces the default 7, the cache is deleted and the fetch is sent. The caller hears nothing
    // until callback 1 is answered.
    Reply(0, 1, kAccountReply);
    EXPECT_EQ(g_sent, (std::vector<std::string>{AbandonedReport(), Fetch("<none>")}));
    EXPECT_EQ(ravlex::StringToUtf8(OnlineManager::GetAccount()->textA), "Ada");
    EXPECT_EQ(game::GameServices::Instance()->GetOrCreateManager<game::PrefsStore>()->GetInt(
                  T(names::kPrefPremiumCurrency)),
              42);
    const std::string fetched =
        "{\"error\":false,\"data\":{\"number\":1,\"id\":\"entry-8\",\"text_b\":null,\"text_c\":null,\"account\":null}}";
    Reply(1, 1, fetched);
    EXPECT_EQ(online_test::g_heard, std::vector<std::string>{"entry 1 " + fetched + " (overlay shown)"});
    EXPECT_EQ(Cached(), fetched);
}

TEST_F(OnlineManagerTest, AFailedReportStillDeletesTheCacheAndFetchesAndAFailedFetchIsHeard)
{
    OnlineManager* manager = RecordedManager();
    OnlineManager::CacheEntry(T(kEntryReply.c_str()));
    manager->RequestEntry(Recorder("entry"));
    // A failed report brings no account, so the balance is left alone, but the fetch still goes
    // out.
    Reply(0, 2, kFailure);
    EXPECT_EQ(g_sent, (std::vector<std::string>{AbandonedReport(), Fetch("<none>")}));
    EXPECT_EQ(game::GameServices::Instance()->GetOrCreateManager<game::PrefsStore>()->GetInt(
                  T(names::kPrefPremiumCurrency)),
              7) << "the default balance stays";
    Reply(1, 2, kFailure);
    EXPECT_EQ(online_test::g_heard, std::vector<std::string>{"entry 0 " + kFailure + " (overlay shown)"});
    // A failure text must not be cached, or the next request would try to read it as an entry.
    EXPECT_EQ(Cached(), "<none>");
}

// Deleting before the send means that a lost or failed report can't later be followed by an
// abandoned report for the same entry.
TEST_F(OnlineManagerTest, AReportedResultDeletesTheCacheBeforeItIsSent)
{
    OnlineManager* manager = RecordedManager();
    OnlineManager::CacheEntry(T(kEntryReply.c_str()));
    auto* results = ravlex::New<ravlex::List<ravlex::String*>>();
    results->Add(T("won"));
    manager->ReportEntryResult(T("entry-7"), results, 2, Recorder("report"));
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0], std::string(names::kPathReportEntry) + " " + names::kFieldSession + "= " +
                             names::kFieldEntryId + "=entry-7 " + names::kFieldResults + "=[\"won\"] " +
                             names::kFieldReportNumber + "=2 [overlay shown] [cache <none>]");
    Reply(0, 2, kFailure);
    EXPECT_EQ(Cached(), "<none>");
    manager->RequestEntry(Recorder("entry"));
    EXPECT_EQ(g_sent.back(), Fetch("<none>")) << "no abandoned report after a failed one";
}

TEST_F(OnlineManagerTest, AnEmptyOrUnreadableCacheCountsAsNone)
{
    OnlineManager* manager = RecordedManager();
    OnlineManager::CacheEntry(T(""));
    EXPECT_EQ(OnlineManager::LoadCachedEntry(), nullptr);
    manager->RequestEntry(Recorder("entry"));
    EXPECT_EQ(g_sent, std::vector<std::string>{Fetch("")});
    g_sent.clear();
    // Created after the first half, so the message it finds comes from the unreadable cache.
    LogCapture log;
    // The hex escape ends at the g, which is no hex digit, so the text is one control byte
    // followed by plain letters and a brace. The fetch line shows that it is still stored when the
    // request leaves.
    OnlineManager::CacheEntry(T("\x01garbage{"));
    manager->RequestEntry(Recorder("entry"));
    EXPECT_EQ(g_sent, std::vector<std::string>{Fetch("\x01garbage{")});
    EXPECT_TRUE(log.Contains(names::kMsgCachedEntryUnreadable));
}

TEST_F(OnlineManagerTest, ARematchHearsTheCachedEntryAtOnceOrFetches)
{
    OnlineManager* manager = RecordedManager();
    OnlineManager::CacheEntry(T(kEntryReply.c_str()));
    manager->RequestRematch(Recorder("rematch"));
    EXPECT_TRUE(g_sent.empty());
    // Heard without a frame or a send, and without the overlay suffix, so a cached rematch doesn't
    // bring up the overlay.
    EXPECT_EQ(online_test::g_heard, std::vector<std::string>{"rematch 1 " + kEntryReply});
    OnlineManager::DeleteCachedEntry();
    manager->RequestRematch(Recorder("rematch"));
    EXPECT_EQ(g_sent, std::vector<std::string>{Fetch("<none>")});
}

// Identity is compared, not content: the store hands back the same object. With the key removed
// the profile reads as null, whereas a value of the wrong type under that key raises.
TEST_F(OnlineManagerTest, TheAccountIsSetWhenPresentAndItsProfileReadBack)
{
    Manager();
    auto* account = ravlex::New<game::UserAccountData>();
    account->profile = ravlex::New<game::PlayerProfileData>();
    account->profile->level2 = 12;
    OnlineManager::StoreAccount(account);
    EXPECT_EQ(OnlineManager::GetAccount(), account);
    auto* other = ravlex::New<game::PlayerProfileData>();
    OnlineManager::SetAccountProfile(other);
    EXPECT_EQ(OnlineManager::GetAccountProfile(), other);
    game::GameServices::Instance()->GetOrCreateManager<game::SessionStore>()->Remove(T(names::kAccountStoreKey));
    EXPECT_EQ(OnlineManager::GetAccountProfile(), nullptr);
    OnlineManager::StoreAccount(account);
    EXPECT_EQ(OnlineManager::GetAccount(), account) << "added when absent";
    game::GameServices::Instance()->GetOrCreateManager<game::SessionStore>()->SetValue(T(names::kAccountStoreKey),
                                                                                     T("not an account"));
    EXPECT_THROW(OnlineManager::GetAccount(), ravlex::ScriptException);
}

// The values are all different, so two swapped fields would show. They include a negative number
// and 2147483647, the largest 32-bit signed value. The flag sits between stat7 and stat8 in the
// reply and is checked apart from the numbers.
TEST_F(OnlineManagerTest, TheStatisticsReaderFillsTheTenFieldsAndRaisesForAMissingMember)
{
    // The stand-in's statistics reply: nine numbers and the flag, each number its own value.
    const char* reply = "{\"error\":false,\"data\":{\"stat1\":11,\"stat2\":-2,\"stat3\":33,\"stat4\":4,\"stat5\":55,"
                        "\"stat6\":6,\"stat7\":77,\"flag\":true,\"stat8\":8,\"stat9\":2147483647}}";
    game::PlayerStatsData* stats = OnlineManager::ParseStats(T(reply));
    const int64_t expected[] = {11, -2, 33, 4, 55, 6, 77, 8, 2147483647};
    const int64_t read[] = {stats->stat1, stats->stat2, stats->stat3, stats->stat4, stats->stat5,
                            stats->stat6, stats->stat7, stats->stat8, stats->stat9};
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(read[i], expected[i]) << "stat" << i + 1;
    EXPECT_TRUE(stats->flag);
    // Only stat1 is present, so the reader must raise instead of leaving the other fields at their
    // defaults.
    EXPECT_THROW(OnlineManager::ParseStats(T("{\"error\":false,\"data\":{\"stat1\":1}}")), ravlex::ScriptException);
}

} // namespace

namespace {

// Both objects are destroyed after Start, so the manager still has its fields but what they refer
// to is dead. Showing the overlay, hiding it and opening the popup must each cope with that, or
// the callback would never be reached.
TEST_F(OnlineManagerTest, ACallerHearsItsAnswerWhenTheOverlayAndPopupAreGone)
{
    services_test::g_prefs[game::names::kBackendBaseUrl] = "http://127.0.0.1:9/api/";
    OnlineManager* manager = StartedManager();
    TavixEngine::Object::DestroyImmediate(manager->busyOverlay, false);
    TavixEngine::Object::DestroyImmediate(manager->popup->GetGameObject(), false);
    online_test::g_overlay = nullptr;
    manager->LoadProfile(Recorder("load"));
    manager->ChangeBalance(5, Recorder("balance"));
    ASSERT_EQ(gConnections.size(), 2u);
    // The status and reason are joined into the reply's data as "500: Internal Server Error", and
    // the caller gets status 0. The second call is open at the same time and must still get its
    // own answer.
    Fail(*gConnections[0], 500, "Internal Server Error");  // a loud path: its popup is gone
    Answer(*gConnections[1], "{\"error\":false,\"data\":12}");
    RunFrames(2);
    EXPECT_EQ(online_test::g_heard,
              (std::vector<std::string>{"load 0 {\"error\":true,\"data\":\"500: Internal Server Error\"}",
                                        "balance 1 {\"error\":false,\"data\":12}"}));
}

} // namespace
