// The service locator on the engine's game objects: the instance, the start-up's root and holder, managers by type,
// the duplicate message, the root's pause handler; the session store; the lookup helpers and the name order.
#include "tests/services/ServicesFixture.h"

#include "game/names/ServiceNames.h"
#include "game/services/ConfigStore.h"
#include "game/services/DisplayProfile.h"
#include "game/services/FightPause.h"
#include "game/services/HintMarkers.h"
#include "game/services/ObjectHelpers.h"
#include "game/services/SceneLoader.h"
#include "game/services/SessionStore.h"
#include "game/services/SettingsManager.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dToolkitSettings.h"
#include "scripting/script/MonoBehaviour.h"

#include "tests/support/LogCapture.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/ClassBuilder.h"

#include <gtest/gtest.h>

namespace services_test {

// Two components of one object that implement the interface, to be found by the scan.
struct Pausable : TavixEngine::MonoBehaviour, game::FightPause {
    // Only the scan test and the pause handler test make this component. Its state is plain
    // fields, so a test can set paused by hand and read opened directly.
    Pausable() = default;
    RAVLEX_STAMP_CONSTRUCTOR(Pausable, TavixEngine::MonoBehaviour)
    bool paused = false;
    // Counts the calls instead of holding a flag, so a second, unwanted opening would show as 2.
    int32_t opened = 0;
    bool IsPaused() override { return paused; }
    void OpenPauseMenu() override { ++opened; }
};

// The counter-example to Pausable: a component without the interface. The scan must pass over it,
// and the manager lookup must not find it on an object that merely bears its name.
struct Plain : TavixEngine::MonoBehaviour {
    Plain() = default;
    RAVLEX_STAMP_CONSTRUCTOR(Plain, TavixEngine::MonoBehaviour)
};

} // namespace services_test

RAVLEX_DECLARE_CLASS(services_test::Pausable)
RAVLEX_DECLARE_CLASS(services_test::Plain)

RAVLEX_DEFINE_CLASS(services_test::Pausable, "Assembly-CSharp.dll", "ServicesTest", "Pausable")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Interface<game::FightPause>();
    RAVLEX_FIELDS(paused, opened);
    b.Method("IsPaused", &services_test::Pausable::IsPaused,
             ravlex::MethodAttributes::Public | ravlex::MethodAttributes::Virtual);
    b.Method("OpenPauseMenu", &services_test::Pausable::OpenPauseMenu,
             ravlex::MethodAttributes::Public | ravlex::MethodAttributes::Virtual);
}

RAVLEX_DEFINE_CLASS(services_test::Plain, "Assembly-CSharp.dll", "ServicesTest", "Plain")
{
    b.Parent<TavixEngine::MonoBehaviour>();
}

namespace {

using game::GameServices;
using game::names::kManagerPathPrefix;
using game::names::kServicesRootName;

// The rates in the order they were set. It is a global because the frame rate hook that fills it
// is a lambda without captures; the display test clears it before each row.
std::vector<int32_t> g_frameRates;

// Puts no separator between the parts, so the prefix has to bring its own.
std::string Path(const char* a, const std::string& b)
{
    return std::string(a) + b;
}

// Asking for the instance constructs the locator and nothing else; the services appear only with
// Initialize. Code that reads a getter before start-up therefore gets null, not a service made on
// demand.
TEST_F(ServicesTest, InstanceIsOneObjectWithEmptyGettersUntilInitialize)
{
    GameServices* first = GameServices::Instance();
    EXPECT_EQ(GameServices::Instance(), first);
    EXPECT_EQ(first->GetRoot(), nullptr);
    EXPECT_EQ(first->GetConfigStore(), nullptr);
    EXPECT_EQ(first->GetDisplayProfile(), nullptr);
    EXPECT_EQ(first->GetSoundPlayer(), nullptr);
    EXPECT_EQ(first->GetSceneLoader(), nullptr);
    // 0 is also the class left for a screen that fits no known size, as the last row of the
    // display test shows, so it does not prove that start-up has not run.
    EXPECT_EQ(first->GetScreenClass(), 0);
    EXPECT_FALSE(TavixEngine::Alive(Find(kServicesRootName))) << "the accessor makes no root";
}

// The constructor can be reached without the accessor, so a second object can exist. It reports
// itself in the log, and the first one stays the instance.
TEST_F(ServicesTest, ASecondConstructionLogsTheDuplicateOnceAndRegistersNothing)
{
    GameServices* first = GameServices::Instance();
    LogCapture log;
    GameServices* second = ravlex::New<GameServices>();
    EXPECT_NE(second, first);
    EXPECT_EQ(log.Count(game::names::kServicesDuplicateMessage), 1);
    EXPECT_EQ(GameServices::Instance(), first);
    // Dropping the message logged above makes the next count cover the accessor call alone.
    log.Clear();
    GameServices::Instance();
    EXPECT_EQ(log.Count(game::names::kServicesDuplicateMessage), 0) << "the accessor constructs nothing more";
}

// All the counts below are taken after the second Initialize, so a start-up step that ran twice
// would show as two components or as extra children of the root.
TEST_F(ServicesTest, InitializeTwiceMakesOneRootWithItsBehaviourHolderAndManagers)
{
    GameServices* services = GameServices::Instance();
    services->Initialize();
    TavixEngine::GameObject* root = services->GetRoot();
    // An assertion that stops the test, because everything below goes through the root.
    ASSERT_TRUE(TavixEngine::Alive(root));
    services->Initialize();
    EXPECT_EQ(services->GetRoot(), root);

    EXPECT_EQ(NameOf(root), kServicesRootName);
    EXPECT_EQ(Find(kServicesRootName), root);
    EXPECT_TRUE(Kept(root));
    // Asks for all components of the type, not the first one, because only the length can reveal a
    // doubled component.
    auto* behaviours = static_cast<ravlex::ArrayOf<ravlex::Object*>*>(
        root->GetComponentsOfType(game::TypeOf<game::ServicesRootBehaviour>()));
    EXPECT_EQ(behaviours->Length(), 1);
    auto* loaders = root->GetComponentsOfType(game::TypeOf<game::SceneLoader>());
    EXPECT_EQ(loaders->Length(), 1);
    // Compares references: the locator must hand out the very component that sits on the root, not
    // another one of the same type.
    EXPECT_EQ(services->GetSceneLoader(), (*static_cast<ravlex::ArrayOf<ravlex::Object*>*>(loaders))[0]);
    EXPECT_NE(services->GetConfigStore(), nullptr);
    EXPECT_EQ(ravlex::StringToUtf8(services->GetConfigStore()->GetResourceFolder()), game::names::kConfigFolder);
    EXPECT_NE(services->GetDisplayProfile(), nullptr);

    // The sound player on the root itself, its music parent the root.
    auto* players = root->GetComponentsOfType(game::TypeOf<game::SoundPlayer>());
    EXPECT_EQ(players->Length(), 1);
    ASSERT_NE(services->GetSoundPlayer(), nullptr);
    EXPECT_EQ(services->GetSoundPlayer(), (*static_cast<ravlex::ArrayOf<ravlex::Object*>*>(players))[0]);
    EXPECT_EQ(services->GetSoundPlayer()->musicParent, root);

    // One holder, the settings manager and the hint-marker manager, each a child of the root.
    EXPECT_EQ(TransformOf(root)->get_childCount(), 3);
    TavixEngine::GameObject* settings = Find(Path(kManagerPathPrefix, "SettingsManager"));
    ASSERT_TRUE(TavixEngine::Alive(settings));
    EXPECT_EQ(settings->GetComponentsOfType(game::TypeOf<game::SettingsManager>())->Length(), 1);
    TavixEngine::GameObject* holder = Find(Path(kManagerPathPrefix, game::names::kSceneHolderName));
    ASSERT_TRUE(TavixEngine::Alive(holder));
    EXPECT_EQ(services->GetSceneLoader()->holder, holder);
    TavixEngine::GameObject* hints = Find(Path(kManagerPathPrefix, "HintMarkers"));
    ASSERT_TRUE(TavixEngine::Alive(hints));
    EXPECT_EQ(hints->GetComponentsOfType(game::TypeOf<game::HintMarkers>())->Length(), 1);
    // Compared by address: after start-up the receiver of press notices is this one static
    // function.
    EXPECT_EQ(game::GetPressNoticeReceiver(), &game::HintMarkers::NoticePressed);
}

// Managers are found again by their path under the root, so the object's name and parent are part
// of the contract: both the lookup and the child counts depend on them.
TEST_F(ServicesTest, AManagerIsMadeOnceFoundByPathAndMadeAgainAfterItsObjectIsDestroyed)
{
    GameServices* services = GameServices::Instance();
    services->Initialize();
    auto* first = services->GetOrCreateManager<game::SessionStore>();
    ASSERT_TRUE(TavixEngine::Alive(first));
    TavixEngine::GameObject* object = Find(Path(kManagerPathPrefix, "SessionStore"));
    ASSERT_TRUE(TavixEngine::Alive(object));
    EXPECT_EQ(first->GetGameObject(), object);
    EXPECT_EQ(TransformOf(object)->GetParent(), TransformOf(services->GetRoot()));
    EXPECT_TRUE(Kept(object));
    // The second request takes the found path and returns the same component, which the unchanged
    // child count confirms.
    EXPECT_EQ(services->GetOrCreateManager<game::SessionStore>(), first);
    // The holder, the settings and hint-marker managers, and the store.
    EXPECT_EQ(TransformOf(services->GetRoot())->get_childCount(), 4);

    // Destroys at once. A deferred destroy would leave the object in place until the end of the
    // frame, and the next request could still find it.
    TavixEngine::Object::DestroyImmediate(object, false);
    auto* second = services->GetOrCreateManager<game::SessionStore>();
    ASSERT_TRUE(TavixEngine::Alive(second));
    EXPECT_NE(second, first);
    // The count goes from four to three with the destroyed store and back to four with the new
    // one; five would mean that the old object had stayed.
    EXPECT_EQ(TransformOf(services->GetRoot())->get_childCount(), 4);
}

// Covers two ways to get no manager: an object at the path that lacks the component gives null,
// while a type that cannot be a component raises an exception.
TEST_F(ServicesTest, AFoundObjectWithoutTheComponentGivesNullAndANonComponentTypeMakesNothing)
{
    GameServices* services = GameServices::Instance();
    services->Initialize();
    // An object at the manager's path that carries something else.
    TavixEngine::GameObject* impostor = ScriptObject("Plain");
    // Becoming a child of the root puts the object, by its name, at the path where a manager of
    // type Plain would be looked up.
    TransformOf(impostor)->AssignParent(TransformOf(services->GetRoot()));
    // The impostor occupies only the path of its own name, so the store's path is still free and
    // the store is made as usual.
    EXPECT_EQ(services->GetOrCreateManager<game::SessionStore>() == nullptr, false);
    TavixEngine::GameObject* plainPath = Find(Path(kManagerPathPrefix, "Plain"));
    ASSERT_EQ(plainPath, impostor);
    // The object is found, but the component is not added to it. Callers have to expect null here.
    EXPECT_EQ(services->GetOrCreateManagerOfType(game::TypeOf<services_test::Plain>()), nullptr);

    // Taken after the store was made, so the comparison below measures the raising call alone.
    const int32_t children = TransformOf(services->GetRoot())->get_childCount();
    EXPECT_EQ(RaisedKind([&] { services->GetOrCreateManagerOfType(game::TypeOf<game::HintState>()); }), "other");
    EXPECT_EQ(TransformOf(services->GetRoot())->get_childCount(), children) << "nothing made";
    EXPECT_FALSE(TavixEngine::Alive(Find(Path(kManagerPathPrefix, "HintState"))));
}

// The engine passes true when the application goes to the background and false when it comes back.
// Only the second may open the menu, and only if a fight is registered and not already paused.
TEST_F(ServicesTest, ThePauseHandlerOpensTheFightMenuOnlyOnReturnAndNeverFailsWithoutIt)
{
    GameServices::Instance()->Initialize();
    auto* handler = static_cast<game::ServicesRootBehaviour*>(GameServices::Instance()->GetRoot()->GetComponent(
        game::TypeOf<game::ServicesRootBehaviour>()));
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(RaisedKind([&] { handler->OnApplicationPause(false); }), "none") << "no game flow yet";

    TavixEngine::GameObject* flow = ScriptObject(game::names::kGameFlowObjectName);
    auto* manager = AddScriptOf<services_test::Pausable>(flow);
    // From here on the handler has a fight to ask; the call above ran without one and had to pass
    // quietly.
    game::RegisterFightPause(manager);
    handler->OnApplicationPause(true);
    EXPECT_EQ(manager->opened, 0) << "going to the background does nothing";
    handler->OnApplicationPause(false);
    EXPECT_EQ(manager->opened, 1);
    manager->paused = true;
    handler->OnApplicationPause(false);
    EXPECT_EQ(manager->opened, 1) << "a paused fight is left alone";
    // Takes the component out again before the scene is torn down, so the registration does not
    // outlive it.
    game::UnregisterFightPause(manager);
}

TEST_F(ServicesTest, SessionStoreKeepsItsEntriesAndRaisesTheDictionarysErrors)
{
    GameServices::Instance()->Initialize();
    auto* store = GameServices::Instance()->GetOrCreateManager<game::SessionStore>();
    ravlex::String* key = ravlex::StringNew("user");
    // Two separate boxes, so that the comparisons by reference below can tell which value is
    // stored.
    ravlex::Object* first = ravlex::BoxValue(int32_t{7});
    ravlex::Object* second = ravlex::BoxValue(int32_t{8});

    store->Add(key, first);
    // Add refuses a key that is present, while SetValue further down replaces its value. The two
    // are not interchangeable.
    EXPECT_EQ(RaisedKind([&] { store->Add(key, second); }), "other");
    EXPECT_EQ(store->GetValue(key), first) << "the duplicate changed nothing";
    EXPECT_EQ(RaisedKind([&] { store->GetValue(ravlex::StringNew("User")); }), "key") << "keys are case-sensitive";
    // Still one entry: neither the refused Add nor the failed lookup left anything behind.
    EXPECT_EQ(store->entries->Count(), 1);

    store->SetValue(key, second);
    EXPECT_EQ(store->GetValue(key), second);
    // A null value is a real entry. It is counted and found by Contains, so a null from GetValue
    // does not mean that the key is missing.
    store->SetValue(ravlex::StringNew("other"), nullptr);
    EXPECT_TRUE(store->Contains(ravlex::StringNew("other")));
    EXPECT_EQ(store->entries->Count(), 2);
    // Removing an unknown key is silent, unlike reading one, which raises.
    EXPECT_EQ(RaisedKind([&] { store->Remove(ravlex::StringNew("missing")); }), "none");
    EXPECT_EQ(store->entries->Count(), 2);
    store->Remove(ravlex::StringNew("other"));
    EXPECT_FALSE(store->Contains(ravlex::StringNew("other")));
}

// ResetFlags uses Add, in effect, and not SetValue: it expects the flags to be absent and is not
// atomic when one of them is present.
TEST_F(ServicesTest, ResetFlagsAddsTheThreeFlagsInOrderAndStopsAtAPresentOne)
{
    GameServices::Instance()->Initialize();
    game::SessionStore::ResetFlags();
    // ResetFlags takes no store as an argument; finding its entries here shows that it writes to
    // the manager the locator hands out.
    auto* store = GameServices::Instance()->GetOrCreateManager<game::SessionStore>();
    for (const char* flag : {game::names::SessionFlagA, game::names::SessionFlagB, game::names::SessionFlagC})
    {
        SCOPED_TRACE(flag);
        ravlex::Object* value = store->GetValue(ravlex::StringNew(flag));
        // Checks the type of the box before it is unboxed, since the entries are held as plain
        // objects.
        ASSERT_NE(ravlex::IsInstance(value, ravlex::ClassOf<bool>()), nullptr);
        EXPECT_FALSE(ravlex::UnboxValue<bool>(value));
    }

    // Leaves only the second flag in place. The reset then adds A, raises at B and does not reach
    // C, so the store ends up with A and B.
    store->Remove(ravlex::StringNew(game::names::SessionFlagA));
    store->Remove(ravlex::StringNew(game::names::SessionFlagC));
    EXPECT_EQ(RaisedKind([] { game::SessionStore::ResetFlags(); }), "other");
    EXPECT_TRUE(store->Contains(ravlex::StringNew(game::names::SessionFlagA))) << "added before the present one";
    EXPECT_FALSE(store->Contains(ravlex::StringNew(game::names::SessionFlagC))) << "stopped at the present one";
}

TEST_F(ServicesTest, FindAllImplementingGivesEveryImplementingComponentOrAnEmptyArray)
{
    // Nothing found gives an array of length zero, not null, so callers can loop over the result
    // without a check.
    EXPECT_EQ(game::ObjectHelpers::FindAllImplementing<game::FightPause>()->Length(), 0);
    TavixEngine::GameObject* object = ScriptObject("twice");
    auto* a = AddScriptOf<services_test::Pausable>(object);
    AddScriptOf<services_test::Plain>(object);
    // The second Pausable is added after the Plain, so the result shows that the scan goes on past
    // a component that does not match and keeps the order in which they were added.
    auto* b = AddScriptOf<services_test::Pausable>(object);
    ravlex::Array* found = game::ObjectHelpers::FindAllImplementing<game::FightPause>();
    ASSERT_EQ(found->Length(), 2);
    auto* elements = static_cast<ravlex::ArrayOf<ravlex::Object*>*>(found);
    EXPECT_EQ((*elements)[0], a);
    EXPECT_EQ((*elements)[1], b);
    // The element type of the array is the interface itself, not the base object type; script code
    // that casts the array depends on this.
    EXPECT_EQ(found->GetClass(), ravlex::ArrayClass(ravlex::ClassOf<game::FightPause>()));
}

TEST_F(ServicesTest, NameComparerOrdersByNameCultureAwareWithANullNameOfBFirst)
{
    struct NameCase {
        const char* a;
        const char* b;
        int sign;
    };
    // The first and third rows separate culture order from comparison by character code: by code
    // 'B' (66) comes before 'a' (97) and 'G' (71) before 'g' (103), which would turn both signs
    // around.
    const NameCase cases[] = {{"alpha", "Beta", -1}, {"Beta", "alpha", 1}, {"gamma", "Gamma", -1}, {"x", "x", 0}};
    auto* comparer = ravlex::New<game::NameComparer>();
    for (const NameCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const int32_t result = comparer->Compare(ScriptObject(c.a), ScriptObject(c.b));
        // Reduces the result to -1, 0 or 1, because only its sign is part of a comparer's
        // contract. A result of 5 gives 1 - 0 = 1, and -3 gives 0 - 1 = -1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign);
    }
    // An engine object's name is never null (the engine keeps a set null as empty): the empty name of b sorts
    // first as the null one would; a null object is the null reference.
    TavixEngine::GameObject* unnamed = ScriptObject("unnamed");
    unnamed->set_name(nullptr);
    EXPECT_GT(comparer->Compare(ScriptObject("a"), unnamed), 0);
    EXPECT_EQ(RaisedKind([&] { comparer->Compare(nullptr, ScriptObject("a")); }), "null");
}

TEST_F(ServicesTest, InitializeConfiguresTheDisplayFromTheScreenAndTheDeviceGeneration)
{
    // The hooks are set as a whole, so the current ones are read first and a single member
    // replaced; starting from an empty struct would drop the others.
    ApplicationScriptHooks hooks = GetApplicationScriptHooks();
    hooks.setTargetFrameRate = [](int32_t rate) { g_frameRates.push_back(rate); };
    SetApplicationScriptHooks(hooks);
    using game::names::kAssetPlatformHigh;
    using game::names::kAssetPlatformLow;
    // One row holds a screen size and device generation, followed by everything that start-up must
    // derive from them.
    struct DisplayCase {
        int32_t width, height, generation;
        std::vector<int32_t> frameRates;  // as set, in order
        const char* platform;              // "": the toolkit's platform stays as it was
        float scale, divisor;
        int32_t screenClass;
    };
    // The two 960x640 rows differ only in generation: 9 gives the low platform, divisor 2 and
    // class 1, while 10 gives the high platform, divisor 1 and class 2. Every row starts by
    // setting 60; where the size is known a second rate follows. The last size is unknown, so just
    // the first rate is set, and scale and divisor stay 1.
    const DisplayCase cases[] = {
        {480, 320, 0, {60, 30}, kAssetPlatformLow, 1, 1, 1},
        {960, 640, 9, {60, 30}, kAssetPlatformLow, 2, 2, 1},
        {960, 640, 10, {60, 30}, kAssetPlatformHigh, 2, 1, 2},
        {1136, 640, 0, {60, 60}, kAssetPlatformHigh, 2, 1, 3},
        {2048, 1536, 0, {60, 60}, kAssetPlatformHigh, 4, 2, 4},
        {2208, 1242, 0, {60}, "", 1, 1, 0},
    };
    for (const DisplayCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // Makes the next accessor call construct a new locator. With the old one in place
        // Initialize would be a repeat call and would not read the new screen.
        GameServices::s_instance = nullptr;
        // Without this the last row, which sets no platform, would still show the one chosen by
        // the row before it.
        game::sp2dToolkitSettings::s_currentPlatform = nullptr;
        g_frameRates.clear();
        DeviceScreen(c.width, c.height);
        // The screen and the generation have to be in place before Initialize, which derives the
        // profile from them.
        services_test::g_generation = c.generation;
        GameServices* services = GameServices::Instance();
        services->Initialize();
        EXPECT_EQ(g_frameRates, c.frameRates);
        EXPECT_EQ(ravlex::StringToUtf8(game::sp2dToolkitSettings::CurrentPlatform()), c.platform);
        EXPECT_FLOAT_EQ(services->GetDisplayProfile()->GetContentScale(), c.scale);
        EXPECT_FLOAT_EQ(services->GetDisplayProfile()->GetUiSizeDivisor(), c.divisor);
        EXPECT_EQ(services->GetScreenClass(), c.screenClass);
        // The reference size is the same for all rows; only scale and divisor follow the device.
        EXPECT_FLOAT_EQ(services->GetDisplayProfile()->GetReferenceSize().x, 480);
        EXPECT_FLOAT_EQ(services->GetDisplayProfile()->GetReferenceSize().y, 320);
        // Removed at once, so the next row's start-up makes its own root and does not meet this
        // one.
        TavixEngine::Object::DestroyImmediate(services->GetRoot(), false);
    }
    // The platform is static and would otherwise carry over into tests that run later.
    game::sp2dToolkitSettings::s_currentPlatform = nullptr;
}

} // namespace
