// The scene loader on the engine's game objects: the overlay stack, the unload by path, the adoption of an overlay
// into the holder with its collider, depth and camera bindings; the active camera's lookup; the camera binders; the
// display profile's camera override; the hint markers' paths and tap.
#include "tests/services/ServicesFixture.h"

#include "game/names/ServiceNames.h"
#include "game/services/CameraDepthPlacer.h"
#include "game/services/ChildCameraBinder.h"
#include "game/services/DisplayProfile.h"
#include "game/services/HintMarkers.h"
#include "game/services/SceneLoader.h"
#include "game/services/ToolkitCameraBinder.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dButton.h"
#include "game/sprites/sp2dCameraAnchor.h"
#include "game/sprites/sp2dUIManager.h"
#include "scripting/script/Camera.h"
#include "scripting/script/Collision.h"
#include "scripting/script/PlayerPrefs.h"
#include "scripting/script/Renderer.h"

#include "object/DestroyObject.h"
#include "render/Renderer.h"

#include <gtest/gtest.h>

namespace {

using game::GameServices;
using game::SceneLoader;
using TavixEngine::GameObject;

// Adds a camera maker and an arriving overlay to the services fixture. The toolkit's current UI
// manager sits in a static slot that outlives a test, so it is emptied on both sides of each one.
class SceneLoaderTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        // Emptied after the base set-up, so a test starts with no current manager until it adds
        // one itself.
        game::sp2dUIManager::s_current = nullptr;
    }
    void TearDown() override
    {
        // Emptied before the base tear-down, so the static slot holds no manager while the fixture
        // below is taken apart.
        game::sp2dUIManager::s_current = nullptr;
        ServicesTest::TearDown();
    }

    // A toolkit camera on an engine camera; main when asked.
    TavixEngine::Camera* CameraObject(const char* name, bool main)
    {
        // One game object carries two cameras: the toolkit's script and the engine's camera
        // component. The engine camera's wrapper is returned, and ToolkitOf goes from it to the
        // script on the same object. The tag must be set on the native object, because that tag is
        // what makes the camera the main one.
        game::sp2dCamera* toolkit = NewToolkitCamera(name);
        ::GameObject* native = NativeObjectOf(toolkit);
        if (main)
            native->SetTag(kMainCameraTag);
        return Wrap<TavixEngine::Camera>(NativeComponent(native, ClassIDs::Camera));
    }
    static game::sp2dCamera* ToolkitOf(TavixEngine::Camera* camera)
    {
        return game::AsClass<game::sp2dCamera>(
            static_cast<GameObject*>(camera->GetGameObject())->GetComponent(game::TypeOf<game::sp2dCamera>()));
    }
    // An overlay as it arrives: the content at the root with an anchor and a button below it, and the discard.
    struct Overlay {
        // The content and the discard are separate root objects. The anchor and the button sit on
        // children of the content, so a binding that reaches them has searched below it.
        GameObject* content;
        game::sp2dCameraAnchor* anchor;
        game::sp2dButton* button;
        GameObject* discard;
    };
    Overlay ArrivingOverlay()
    {
        Overlay overlay{};
        // The constant is a path, and adding 1 drops its first character to leave the root
        // object's name.
        overlay.content = ScriptObject(game::names::kSceneContentPath + 1);
        // The content's own z is 0, so the -20 read later from the adopted object can only come
        // from the depth given to the load.
        TransformOf(overlay.content)->SetPosition({3, 4, 0});
        GameObject* quad = ScriptObject("Quad", overlay.content);
        overlay.anchor = AddScriptOf<game::sp2dCameraAnchor>(quad);
        GameObject* buttonObject = ScriptObject("Button", overlay.content);
        overlay.button = AddScriptOf<game::sp2dButton>(buttonObject);
        overlay.discard = ScriptObject(game::names::kSceneDiscardObjectName);
        return overlay;
    }
};

// Loads only push names and store a mode and a depth here; no scene arrives by itself. The adopted
// objects are therefore made by hand, under the holder and with the scenes' names, before the
// unload looks for them.
TEST_F(SceneLoaderTest, TheStackFollowsSingleAndAdditiveLoadsAndTheLastUnloadDestroysItsAdoptedObject)
{
    GameServices::Instance()->Initialize();
    SceneLoader* loader = GameServices::Instance()->GetSceneLoader();
    loader->LoadScene(ravlex::StringNew("A"), static_cast<int32_t>(game::SceneLoadMode::Single), nullptr, 0);
    loader->LoadScene(ravlex::StringNew("B"), static_cast<int32_t>(game::SceneLoadMode::Additive), nullptr, -20);
    loader->LoadScene(ravlex::StringNew("C"), static_cast<int32_t>(game::SceneLoadMode::Additive), nullptr, -1200);
    // Enumerating the stack starts at the top, so A, B, C pushed in that order are read as C, B,
    // A.
    std::vector<std::string> stack;
    for (ravlex::String* name : *loader->loadedScenes)
        stack.push_back(ravlex::StringToUtf8(name));
    EXPECT_EQ(stack, (std::vector<std::string>{"C", "B", "A"})) << "top first";
    EXPECT_EQ(loader->lastMode, 0);
    // Each load replaces the stored depth, so 0 and -20 are gone and the last one remains.
    EXPECT_FLOAT_EQ(loader->sceneDepth, -1200);

    // Objects under the holder as adoption leaves them.
    GameObject* b = ScriptObject("B", loader->holder);
    GameObject* c = ScriptObject("C", loader->holder);
    // The unload works on the top name, C, and takes it off the stack, which goes from three names
    // to two. The stored mode afterwards shows that it ends as an unload.
    loader->UnloadLastScene();
    // Destroys are queued rather than done at once, so the queue must run before the Alive checks
    // mean anything.
    RunDelayedDestroys();
    EXPECT_FALSE(TavixEngine::Alive(c));
    EXPECT_TRUE(TavixEngine::Alive(b));
    EXPECT_EQ(loader->loadedScenes->Count(), 2);
    EXPECT_EQ(ravlex::StringToUtf8(loader->loadedScenes->Peek()), "B");
    EXPECT_EQ(loader->lastMode, static_cast<int32_t>(game::SceneLoadMode::Unload));

    // A single load starts the stack again.
    loader->LoadScene(ravlex::StringNew("D"), static_cast<int32_t>(game::SceneLoadMode::Single), nullptr, 0);
    // B and A were still on the stack. A single load drops them and leaves only D, where an
    // additive one would have made three.
    EXPECT_EQ(loader->loadedScenes->Count(), 1);
}

TEST_F(SceneLoaderTest, AnOtherModeStoresModeAndDepthOnlyAndUnloadsOfMissingNamesDestroyNothing)
{
    GameServices::Instance()->Initialize();
    SceneLoader* loader = GameServices::Instance()->GetSceneLoader();
    // Bears the same name as the scene loaded next but stands at the root, outside the holder. An
    // unload that matched by bare name alone would destroy it.
    GameObject* bystander = ScriptObject("E");
    // Mode 5 is none of the modes used in the other loads. It is stored as given with the depth,
    // yet nothing is pushed and nothing is destroyed.
    loader->LoadScene(ravlex::StringNew("E"), 5, nullptr, 7.5f);
    RunDelayedDestroys();
    EXPECT_EQ(loader->lastMode, 5);
    EXPECT_FLOAT_EQ(loader->sceneDepth, 7.5f);
    EXPECT_EQ(loader->loadedScenes->Count(), 0);
    EXPECT_TRUE(TavixEngine::Alive(bystander));

    // The path's last part is the bystander's name, but no parent called Nowhere exists, so the
    // lookup must come back empty instead of settling for the E at the root.
    loader->LoadScene(ravlex::StringNew("Nowhere/E"), static_cast<int32_t>(game::SceneLoadMode::Unload), nullptr, 0);
    // A name of 65536 characters must likewise end as an object not found, without an error.
    loader->LoadScene(ravlex::StringNew(std::string(65536, 'x').c_str()),
                      static_cast<int32_t>(game::SceneLoadMode::Unload), nullptr, 0);
    RunDelayedDestroys();
    EXPECT_TRUE(TavixEngine::Alive(bystander));
    // Unloading from an empty stack raises an error that is not the null reference, so the two
    // failures can be told apart.
    EXPECT_EQ(RaisedKind([&] { loader->UnloadLastScene(); }), "other") << "the empty stack's error";
}

TEST_F(SceneLoaderTest, AdoptionMovesTheContentUnderANamedObjectAtTheDepthAndBindsTheActiveCamera)
{
    // The camera has to exist before the adoption, which looks up the active camera once and hands
    // it to everything it binds.
    TavixEngine::Camera* camera = CameraObject("Main", true);
    GameObject* managerObject = ScriptObject("UI");
    auto* manager = AddScriptOf<game::sp2dUIManager>(managerObject);
    GameServices::Instance()->Initialize();
    // The engine's start message of the hint markers, which the adoption refreshes.
    GameServices::Instance()->GetOrCreateManager<game::HintMarkers>()->Start();
    SceneLoader* loader = GameServices::Instance()->GetSceneLoader();
    // The load leaves behind what the adoption needs: the name on top of the stack and the depth
    // -20. The overlay's objects must then appear between the two calls, as they would when a
    // scene has finished loading.
    loader->LoadScene(ravlex::StringNew("Overlay"), static_cast<int32_t>(game::SceneLoadMode::Additive), nullptr, -20);
    const Overlay overlay = ArrivingOverlay();

    loader->AdoptLoadedScene();
    RunDelayedDestroys();
    EXPECT_FALSE(TavixEngine::Alive(overlay.discard));
    // The loader makes a new object with the scene's name under the holder. The content keeps its
    // own name and becomes that object's child, which gives the chain holder, Overlay, content.
    GameObject* adopted = Find(std::string(game::names::kSceneHolderPath) + "Overlay");
    ASSERT_TRUE(TavixEngine::Alive(adopted));
    EXPECT_EQ(TransformOf(adopted)->GetParent(), TransformOf(loader->holder));
    EXPECT_EQ(TransformOf(overlay.content)->GetParent(), TransformOf(adopted));
    EXPECT_FLOAT_EQ(TransformOf(adopted)->GetPosition().z, -20);
    // The content is found again from the scene's name alone, so the hierarchy built by the
    // adoption and the path used by this lookup have to change together.
    EXPECT_EQ(SceneLoader::FindSceneContent(ravlex::StringNew("Overlay")), overlay.content);
    EXPECT_EQ(loader->loadedScenes->Count(), 1) << "the top is read, not taken";

    // The adopted object gets a very wide, very thin box. Its centre is in the object's own space,
    // so with no scaling or rotation above it an object at z -20 has its box around z -10.
    auto* shield = game::AsClass<TavixEngine::BoxCollider>(adopted->GetComponent(game::TypeOf<TavixEngine::BoxCollider>()));
    ASSERT_NE(shield, nullptr);
    const TavixEngine::Vector3 centre = shield->get_center();
    const TavixEngine::Vector3 size = shield->get_size();
    EXPECT_FLOAT_EQ(centre.z, 10.0f);
    EXPECT_FLOAT_EQ(size.x, 9999.9f);
    EXPECT_FLOAT_EQ(size.y, 9999.9f);
    EXPECT_FLOAT_EQ(size.z, 0.01f);

    // The anchor takes the toolkit's camera script, while the button and the UI manager take the
    // engine camera. Both sit on the same object.
    EXPECT_EQ(overlay.anchor->toolkitCamera, ToolkitOf(camera));
    EXPECT_EQ(overlay.button->viewCamera, camera);
    EXPECT_EQ(manager->pickCamera, camera);
}

TEST_F(SceneLoaderTest, AnOverlayWithoutContentRaisesTheNullReferenceAndAdoptsNothing)
{
    CameraObject("Main", true);
    GameServices::Instance()->Initialize();
    SceneLoader* loader = GameServices::Instance()->GetSceneLoader();
    loader->LoadScene(ravlex::StringNew("Bare"), static_cast<int32_t>(game::SceneLoadMode::Additive), nullptr, -20);
    // Only the discard arrives, so the search for the content finds nothing.
    GameObject* discard = ScriptObject(game::names::kSceneDiscardObjectName);
    EXPECT_EQ(RaisedKind([&] { loader->AdoptLoadedScene(); }), "null");
    // The queue is run even after the error, so a destroy requested before the failure would show
    // up here. The discard's survival proves that the content is needed before anything is thrown
    // away.
    RunDelayedDestroys();
    EXPECT_TRUE(TavixEngine::Alive(discard));
    EXPECT_FALSE(TavixEngine::Alive(Find("Bare")));
    // No empty adopted object is left under the holder, and the scene's name stays on the stack.
    EXPECT_EQ(TransformOf(loader->holder)->get_childCount(), 0);
    EXPECT_EQ(loader->loadedScenes->Count(), 1);
}

TEST_F(SceneLoaderTest, TheActiveCameraIsMainThenTheFirstOfAllThenCurrentElseNone)
{
    // Each row sets at most one flag. With no flag set, three untagged cameras exist.
    struct CameraCase {
        const char* name;
        bool mainAmongOthers;
        bool destroyFirst;
        bool none;
    };
    const CameraCase cases[] = {{"main among others", true, false, false},
                                {"no main camera", false, false, false},
                                {"the first destroyed", false, true, false},
                                {"no camera", false, false, true}};
    for (const CameraCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<TavixEngine::Camera*> cameras;
        if (!c.none)
        {
            cameras.push_back(CameraObject("First", false));
            // The main camera is made second, so taking the first one created cannot pass for
            // finding the main one.
            cameras.push_back(CameraObject("Second", c.mainAmongOthers));
            cameras.push_back(CameraObject("Third", false));
        }
        TavixEngine::Camera* expected = nullptr;
        if (c.mainAmongOthers)
            expected = cameras[1];
        else if (!c.none)
        {
            // The expected camera is read from the engine's own list, because that list's order
            // need not be the order of creation.
            ravlex::Array* all = TavixEngine::Camera::get_allCameras();
            ASSERT_EQ(all->Length(), 3);
            expected = game::AsClass<TavixEngine::Camera>((*static_cast<ravlex::ArrayOf<ravlex::Object*>*>(all))[0]);
            if (c.destroyFirst)
            {
                // This destroy takes effect at once, unlike the queued ones. The list is then read
                // again, since its first entry is now another camera.
                DestroyObjectWithChecks(static_cast<::Component*>(expected->m_CachedPtr)->GetGameObjectPtr(), false);
                expected = game::AsClass<TavixEngine::Camera>(
                    (*static_cast<ravlex::ArrayOf<ravlex::Object*>*>(TavixEngine::Camera::get_allCameras()))[0]);
            }
        }
        EXPECT_EQ(SceneLoader::FindActiveCamera(), expected);
        // Keeps a row with cameras from passing on null against null.
        EXPECT_EQ(SceneLoader::FindActiveCamera() == nullptr, c.none);
        // All rows share one fixture, so a row's cameras must be gone before the next begins. The
        // Alive check skips the one destroyed above, which no longer has a native object to reach.
        for (TavixEngine::Camera* camera : cameras)
            if (TavixEngine::Alive(camera))
                DestroyObjectWithChecks(static_cast<::Component*>(camera->m_CachedPtr)->GetGameObjectPtr(), false);
    }
}

TEST_F(SceneLoaderTest, BindersNeedTheServicesAndBindOnlyWhatTheyServe)
{
    TavixEngine::Camera* camera = CameraObject("Main", true);
    GameObject* holder = ScriptObject("Holder");
    auto* anchor = AddScriptOf<game::sp2dCameraAnchor>(holder);
    auto* binder = AddScriptOf<game::ToolkitCameraBinder>(holder);
    GameObject* active = ScriptObject("Active", holder);
    auto* activeButton = AddScriptOf<game::sp2dButton>(active);
    GameObject* inactive = ScriptObject("Inactive", holder, false);
    auto* inactiveButton = AddScriptOf<game::sp2dButton>(inactive);
    auto* childBinder = AddScriptOf<game::ChildCameraBinder>(holder);
    auto* activeManager = AddScriptOf<game::sp2dUIManager>(active);
    auto* inactiveManager = AddScriptOf<game::sp2dUIManager>(inactive);
    // Cleared by hand so that the null check after the failed binds does not depend on what adding
    // the script did to the field.
    activeManager->pickCamera = nullptr;

    // Before the services start every binder ends with the null reference and changes nothing.
    EXPECT_EQ(RaisedKind([&] { binder->Bind(); }), "null");
    EXPECT_EQ(RaisedKind([&] { binder->BindWithChildren(); }), "null");
    EXPECT_EQ(RaisedKind([&] { childBinder->BindChildren(); }), "null");
    EXPECT_EQ(anchor->toolkitCamera, nullptr);
    EXPECT_EQ(activeButton->viewCamera, nullptr);
    EXPECT_EQ(activeManager->pickCamera, nullptr);

    GameServices::Instance()->Initialize();
    // Reaches the anchor on the binder's own object and the buttons below it, whether their
    // objects are active or not.
    binder->BindWithChildren();
    EXPECT_EQ(anchor->toolkitCamera, ToolkitOf(camera));
    EXPECT_EQ(activeButton->viewCamera, camera);
    EXPECT_EQ(inactiveButton->viewCamera, camera) << "inactive children too";

    // Returns the camera it bound. Unlike the call above, it passes over managers on inactive
    // objects, so an overlay's hidden parts keep their old pick camera.
    EXPECT_EQ(childBinder->BindChildren(), camera);
    EXPECT_EQ(activeManager->pickCamera, camera);
    EXPECT_EQ(inactiveManager->pickCamera, nullptr) << "active children only";

    // A set toolkit camera stays with BindIfUnset; Bind replaces it.
    game::sp2dCamera* other = NewToolkitCamera("Other", false);
    anchor->toolkitCamera = other;
    binder->BindIfUnset();
    EXPECT_EQ(anchor->toolkitCamera, other);
    // With the slot empty the same call does bind, which shows that the set value, and not a
    // missing camera, held it back before.
    anchor->toolkitCamera = nullptr;
    binder->BindIfUnset();
    EXPECT_EQ(anchor->toolkitCamera, ToolkitOf(camera));
}

TEST_F(SceneLoaderTest, WithNoCameraBindLeavesTheAnchorAlone)
{
    GameServices::Instance()->Initialize();
    GameObject* holder = ScriptObject("Holder");
    auto* anchor = AddScriptOf<game::sp2dCameraAnchor>(holder);
    auto* binder = AddScriptOf<game::ToolkitCameraBinder>(holder);
    game::sp2dCamera* kept = NewToolkitCamera("Kept", false);
    anchor->toolkitCamera = kept;
    // Guards the premise: the kept toolkit camera must not count as an active camera, otherwise
    // Bind would have something to put in its place.
    ASSERT_EQ(SceneLoader::FindActiveCamera(), nullptr);
    binder->Bind();
    EXPECT_EQ(anchor->toolkitCamera, kept);
}

TEST_F(SceneLoaderTest, SwapMarkedRenderersWithTheSecondMissingLeavesTheFirstDisabled)
{
    ::GameObject* hidden = MakeGameObject(game::names::HiddenMarkerName);
    auto* renderer = static_cast<::Renderer*>(AddComponent(hidden, ClassIDs::MeshRenderer));
    renderer->SetEnabled(true);
    // Only the marker to hide exists. Its renderer is switched off before the other marker is
    // looked up, so the error comes after the first half of the swap and that half stays done.
    EXPECT_EQ(RaisedKind([] { game::ChildCameraBinder::SwapMarkedRenderers(); }), "null");
    EXPECT_FALSE(renderer->GetEnabled());

    ::GameObject* shown = MakeGameObject(game::names::ShownMarkerName);
    auto* shownRenderer = static_cast<::Renderer*>(AddComponent(shown, ClassIDs::MeshRenderer));
    shownRenderer->SetEnabled(false);
    // The failed call left this renderer off. Both renderers now start opposite to the expected
    // result, so the swap has to change each of them.
    renderer->SetEnabled(true);
    game::ChildCameraBinder::SwapMarkedRenderers();
    EXPECT_FALSE(renderer->GetEnabled());
    EXPECT_TRUE(shownRenderer->GetEnabled());
}

TEST_F(SceneLoaderTest, TheCameraOverrideIsOneFixedRuleAtTheContentScaleAndTheForcedScreenSize)
{
    SetScreen(1136, 640);
    DeviceScreen(1136, 640);
    game::sp2dCamera* toolkit = NewToolkitCamera("Main");
    // The override is not told which camera to change, so this makes sure the toolkit's current
    // instance is the camera examined below.
    ASSERT_EQ(game::sp2dCamera::s_instance, toolkit);
    auto* profile = ravlex::New<game::DisplayProfile>();
    profile->contentScale = 2;
    const TavixEngine::Vector2 forced = profile->ApplyCameraOverride();
    EXPECT_FLOAT_EQ(forced.x, 1136);
    EXPECT_FLOAT_EQ(forced.y, 640);
    EXPECT_TRUE(toolkit->forcePreviewResolution);
    EXPECT_FLOAT_EQ(toolkit->previewResolution.x, 1136);
    EXPECT_FLOAT_EQ(toolkit->previewResolution.y, 640);
    ASSERT_EQ(toolkit->resolutionRules->Length(), 1);
    // The rule's size equals the forced size of 1136 by 640, so it fits the preview resolution
    // exactly, and its fixed scale is the profile's content scale of 2.
    game::sp2dResolutionRule* rule = (*toolkit->resolutionRules)[0];
    EXPECT_EQ(rule->matchWidth, 1136);
    EXPECT_EQ(rule->matchHeight, 640);
    EXPECT_FLOAT_EQ(rule->fixedScale, 2);
    EXPECT_FLOAT_EQ(rule->fixedOffset.x, 0);
    EXPECT_FLOAT_EQ(rule->fixedOffset.y, 0);
    EXPECT_EQ(rule->scaleMode, 0);
    EXPECT_NE(rule->placement, 1);
    // Screen points are divided by the content scale: 300 / 2 = 150 and 100 / 2 = 50.
    EXPECT_FLOAT_EQ(profile->ScreenToWorld(300, 100).x, 150);
    EXPECT_FLOAT_EQ(profile->ScreenToWorld(300, 100).y, 50);
}

TEST_F(SceneLoaderTest, HintPathsNameEveryAncestorFromTheRootAndOnlyTheLastPathEndsTheHints)
{
    // The objects of the two hint paths, each with its marker child.
    auto build = [&](const char* path) {
        // Walks the path one name at a time. For /UiCamera/MenuPanel the walked path is first
        // /UiCamera and then /UiCamera/MenuPanel, and each new object is parented to the one
        // before it. The last object is returned.
        GameObject* parent = nullptr;
        std::string walked;
        std::string rest = path + 1;
        while (!rest.empty())
        {
            const size_t cut = rest.find('/');
            const std::string name = rest.substr(0, cut);
            walked += "/" + name;
            GameObject* existing = Find(walked);
            // Objects already there are reused, so hint paths with common ancestors share them. A
            // second object at the same path would make Find ambiguous.
            parent = TavixEngine::Alive(existing) ? existing : ScriptObject(name.c_str(), parent);
            // When no slash is left, the rest becomes empty and ends the loop.
            rest = cut == std::string::npos ? "" : rest.substr(cut + 1);
        }
        return parent;
    };
    // A tagged marker child with its renderer shown.
    auto marker = [&](GameObject* parent) {
        ::GameObject* object = MakeGameObject(
            game::names::kHintMarkerChildName,
            static_cast<::Transform*>(NativeComponent(static_cast<::GameObject*>(parent->m_CachedPtr), ClassIDs::Transform)));
        // The fixture registers this tag's name in its set-up, which lets the script side find the
        // markers by tag.
        object->SetTag(kHintTagNumber);
        auto* renderer = static_cast<::Renderer*>(AddComponent(object, ClassIDs::MeshRenderer));
        renderer->SetEnabled(true);
        return renderer;
    };
    GameObject* first = build(game::names::kHintPathA);
    EXPECT_EQ(ravlex::StringToUtf8(game::HintMarkers::FullPath(first)), game::names::kHintPathA);
    // The ancestor path stops at the parent, while the full path includes the object itself. Both
    // start with a slash, the form in which the hint paths are written.
    EXPECT_EQ(ravlex::StringToUtf8(game::HintMarkers::AncestorPath(first)), "/UiCamera/MenuPanel");
    ::Renderer* firstRenderer = marker(first);
    GameObject* last = build(game::names::kHintPathB);
    ::Renderer* lastRenderer = marker(last);
    // A marker under an object at no hint path, and one whose parent is the path's parent.
    ::Renderer* strayRenderer = marker(ScriptObject("Elsewhere"));
    ::Renderer* siblingRenderer = marker(static_cast<GameObject*>(TransformOf(first)->GetParent()->GetGameObject()));

    TavixEngine::PlayerPrefs::DeleteKey(ravlex::StringNew(game::names::kPrefHintsDone));
    // The fixture emptied the press receiver, so a notice has nobody to go to and is dropped
    // without an error.
    EXPECT_EQ(RaisedKind([&] { game::NoticePress(last); }), "none") << "before the services start";
    EXPECT_TRUE(lastRenderer->GetEnabled());
    GameServices::Instance()->Initialize();
    auto* hints = GameServices::Instance()->GetOrCreateManager<game::HintMarkers>();
    // The state is taken away by hand, so the error does not depend on whether making the manager
    // already filled it.
    hints->state = nullptr;
    EXPECT_EQ(RaisedKind([&] { hints->OnTapped(first); }), "null") << "before Start";
    // Start fills the state from the stored preference. The key was deleted above, so the hints
    // count as not done, and the refresh leaves only the markers below the two hint paths on.
    hints->Start();
    EXPECT_FALSE(hints->state->done);
    EXPECT_TRUE(firstRenderer->GetEnabled());
    EXPECT_TRUE(lastRenderer->GetEnabled());
    EXPECT_FALSE(strayRenderer->GetEnabled()) << "only the markers under the hint paths show";
    EXPECT_FALSE(siblingRenderer->GetEnabled());

    hints->OnTapped(first);
    EXPECT_FALSE(hints->state->done) << "the first path is not the last";
    EXPECT_TRUE(firstRenderer->GetEnabled());
    EXPECT_TRUE(lastRenderer->GetEnabled());
    // The fallback text tells a key that was never written from one that was written as not done.
    EXPECT_EQ(ravlex::StringToUtf8(TavixEngine::PlayerPrefs::GetString(ravlex::StringNew(game::names::kPrefHintsDone),
                                                                        ravlex::StringNew("unset"))),
              "unset");

    // The toolkit's press notice reaches the markers once the services started.
    game::NoticePress(last);
    // A press on the last path's object sets the flag and stores it as the text True in the same
    // call. The other markers are not touched until the next refresh.
    EXPECT_TRUE(hints->state->done);
    EXPECT_FALSE(lastRenderer->GetEnabled());
    EXPECT_TRUE(firstRenderer->GetEnabled()) << "the tap hides the tapped marker only";
    EXPECT_EQ(ravlex::StringToUtf8(TavixEngine::PlayerPrefs::GetString(ravlex::StringNew(game::names::kPrefHintsDone),
                                                                        ravlex::StringNew("unset"))),
              "True");
    hints->Refresh();
    EXPECT_FALSE(firstRenderer->GetEnabled()) << "once done every marker hides";

    // A second run on the same preferences: the stored flag hides every marker from the start.
    firstRenderer->SetEnabled(true);
    lastRenderer->SetEnabled(true);
    // Start runs the load and the refresh again. With True stored, the hint paths no longer matter
    // and both renderers go off, although they were just switched on.
    hints->Start();
    EXPECT_TRUE(hints->state->done);
    EXPECT_FALSE(firstRenderer->GetEnabled());
    EXPECT_FALSE(lastRenderer->GetEnabled());
    TavixEngine::PlayerPrefs::DeleteKey(ravlex::StringNew(game::names::kPrefHintsDone));
}

TEST_F(SceneLoaderTest, ThePlacerStandsHalfTheActiveCamerasDepthInFrontOfItOnceTheServicesHaveTheirSceneLoader)
{
    // The starting z of 40 is far from any result the placement gives, so an untouched position is
    // easy to tell from a placed one.
    auto* placer = AddScriptOf<game::CameraDepthPlacer>(ScriptObject("placed"));
    TavixEngine::Transform* transform = game::AsClass<TavixEngine::Transform>(placer->GetTransform());
    transform->SetPosition(TavixEngine::Vector3{5, -7, 40});

    TavixEngine::Camera* camera = CameraObject("Main", true);
    Native(camera).SetDepth(6);
    game::AsClass<TavixEngine::Transform>(camera->GetTransform())->SetPosition(TavixEngine::Vector3{1, 2, -10});
    // The camera is ready by now, so the missing scene loader is the only thing that can hold the
    // placer back.
    placer->Place();
    EXPECT_EQ(transform->GetPosition().z, 40) << "no scene loader yet: nothing";

    GameServices::Instance()->Initialize();
    placer->Place();
    const TavixEngine::Vector3 placed = transform->GetPosition();
    EXPECT_EQ(placed.x, 5);
    EXPECT_EQ(placed.y, -7);
    // Half the camera's depth is taken from its z: -10 - 0.5 * 6 = -13. The placer's own x and y
    // stay, and the camera's 1 and 2 are not copied.
    EXPECT_EQ(placed.z, -10 - 0.5f * 6);

    DestroyObjectWithChecks(static_cast<::Component*>(camera->m_CachedPtr)->GetGameObjectPtr(), false);
    // The earlier placement left z at -13, so it is set back to 40 to make a call that does
    // nothing visible.
    transform->SetPosition(TavixEngine::Vector3{5, -7, 40});
    placer->Place();
    EXPECT_EQ(transform->GetPosition().z, 40) << "no active camera: nothing";
}

} // namespace
