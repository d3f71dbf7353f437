// Tests of adding components through the checked operations: requirements first, refusals with their texts,
// script components through the scripting hooks, and the removal check.
#include <map>

#include "object/AddComponent.h"
#include "object/GameObjectUtility.h"
#include "object/tests/GameObjectFixture.h"
#include "tests/support/LogCapture.h"

namespace
{
using AddComponentTest = GameObjectTest;

// Returns the IDs in component index order, so a comparison with its result checks the order of
// the components as well as which ones are there.
std::vector<int32_t> AddTestClassIDs(GameObject& gameObject)
{
    std::vector<int32_t> classIDs;
    for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
        classIDs.push_back(gameObject.GetComponentClassIDAtIndex(i));
    return classIDs;
}

// A stand-in scripting layer: two script classes, Mover (single instance, requires a Rigidbody) and Broken (its
// asset fails the check with code -4). The assets are game objects named after the classes.
struct AddTestScripts
{
    // The three tags exist for their addresses, which serve as distinct non-null class handles.
    // Their values are not read.
    int moverTag = 0;
    int brokenTag = 0;
    int rigidbodyTag = 0;
    ScriptingClassPtr mover = reinterpret_cast<ScriptingClassPtr>(&moverTag);
    ScriptingClassPtr broken = reinterpret_cast<ScriptingClassPtr>(&brokenTag);
    ScriptingClassPtr rigidbody = reinterpret_cast<ScriptingClassPtr>(&rigidbodyTag);   // the script-side class of the engine's Rigidbody
    // Both script assets have to be set before the hooks run, since the setScript hook calls
    // GetInstanceID on the Mover asset.
    Object* moverScript = nullptr;
    Object* brokenScript = nullptr;
    std::map<Component*, ScriptingClassPtr> componentClasses;
    std::vector<std::string> calls;
};
// The hook lambdas capture nothing and reach their state through this pointer. It must point to a
// live AddTestScripts for as long as the hooks are installed.
AddTestScripts* gAddTestScripts = nullptr;

ScriptComponentHooks AddTestHooks()
{
    ScriptComponentHooks hooks;
    // A component has no script class until the setScript hook has stored one for it. Until then,
    // and for engine components, the answer is null.
    hooks.getComponentScriptClass = [](Component* component) -> ScriptingClassPtr {
        auto found = gAddTestScripts->componentClasses.find(component);
        return found != gAddTestScripts->componentClasses.end() ? found->second : nullptr;
    };
    // This links the engine's Rigidbody to its script-side handle, which lets a requirement given
    // as a script class be met by an engine component.
    hooks.getClassForClassID = [](int32_t classID) -> ScriptingClassPtr {
        return classID == ClassIDs::Rigidbody ? gAddTestScripts->rigidbody : nullptr;
    };
    hooks.getClassName = [](ScriptingClassPtr klass) -> const char* {
        return klass == gAddTestScripts->mover ? "Mover" : klass == gAddTestScripts->broken ? "Broken" : "Rigidbody";
    };
    hooks.getClassNamespace = [](ScriptingClassPtr klass) -> const char* {
        return klass == gAddTestScripts->rigidbody ? "TavixEngine" : "Game";
    };
    hooks.findMonoScriptForClass = [](ScriptingClassPtr klass) -> Object* {
        return klass == gAddTestScripts->mover ? gAddTestScripts->moverScript
               : klass == gAddTestScripts->broken ? gAddTestScripts->brokenScript
                                                  : nullptr;
    };
    // Mover is the one name that can be found here. Broken has to be requested by its class handle
    // instead.
    hooks.findMonoScriptByClassName = [](const char* name) -> Object* {
        return std::string(name) == "Mover" ? gAddTestScripts->moverScript : nullptr;
    };
    // Whatever is not the Mover asset counts as Broken, so a third script class would need its own
    // case here and in setScript.
    hooks.getMonoScriptClass = [](Object* script) -> ScriptingClassPtr {
        return script == gAddTestScripts->moverScript ? gAddTestScripts->mover : gAddTestScripts->broken;
    };
    hooks.getScriptCheckCode = [](Object* script) { return script == gAddTestScripts->brokenScript ? -4 : 0; };
    // Mover names itself as the class that disallows multiples, which makes a second Mover on the
    // same game object a refusal. The null for other classes means no such limit.
    hooks.getParentTypeDisallowingMultipleInclusion = [](ScriptingClassPtr klass) -> ScriptingClassPtr {
        return klass == gAddTestScripts->mover ? gAddTestScripts->mover : nullptr;
    };
    // The leading null entry stands for a requirement that has no class. Adding must pass over it
    // and still add the Rigidbody behind it. For other classes the output vector is left as it
    // was.
    hooks.getRequiredComponents = [](ScriptingClassPtr klass, std::vector<ScriptingClassPtr>& out) {
        if (klass == gAddTestScripts->mover)
            out = {nullptr, gAddTestScripts->rigidbody};
    };
    // The script arrives as an instance ID and not as a pointer, so it is compared with the ID of
    // the Mover asset. The call is also logged, which lets the test count how often a script was
    // assigned.
    hooks.setScript = [](Component* component, InstanceID script) {
        gAddTestScripts->componentClasses[component] =
            script == gAddTestScripts->moverScript->GetInstanceID() ? gAddTestScripts->mover : gAddTestScripts->broken;
        gAddTestScripts->calls.push_back("set script");
    };
    return hooks;
}
} // namespace

TEST_F(AddComponentTest, RequiredComponentsComeFirst)
{
    GameObject* hero = MakeGameObject("Hero");
    std::string error;
    // TextMesh requires a MeshRenderer, which is added on the way. The returned pointer must be
    // the component that was asked for, not the requirement, hence the check of its class ID.
    Component* textMesh = AddComponent(*hero, ClassIDs::TextMesh, nullptr, &error);
    ASSERT_NE(textMesh, nullptr);
    EXPECT_EQ(error, "");
    EXPECT_EQ(textMesh->GetClassID(), ClassIDs::TextMesh);
    EXPECT_EQ(AddTestClassIDs(*hero),
              (std::vector<int32_t>{ClassIDs::Transform, ClassIDs::MeshRenderer, ClassIDs::TextMesh}));
    EXPECT_EQ(textMesh->GetGameObjectPtr(), hero);

    // On a game object without components the transform is required too, and ends up first.
    GameObject* bare = Create<GameObject>(ClassIDs::GameObject);
    // Two requirements are missing here, the Transform and the Rigidbody2D. Both must be in place
    // before the joint, giving three components from one call.
    Component* hinge = AddComponent(*bare, ClassIDs::HingeJoint2D, nullptr, &error);
    ASSERT_NE(hinge, nullptr);
    EXPECT_EQ(AddTestClassIDs(*bare),
              (std::vector<int32_t>{ClassIDs::Transform, ClassIDs::Rigidbody2D, ClassIDs::HingeJoint2D}));
    for (int32_t i = 0; i < bare->GetComponentCount(); ++i)
        created.push_back(bare->GetComponentAtIndex(i));
    // Starts at 1 and so leaves out the hero's Transform, whereas the loop for the bare object
    // takes in all of its components, including the Transform that AddComponent made.
    for (int32_t i = 1; i < hero->GetComponentCount(); ++i)
        created.push_back(hero->GetComponentAtIndex(i));
}

TEST_F(AddComponentTest, RefusalsAndTheirTexts)
{
    GameObject* hero = MakeGameObject("Hero");
    std::string error;
    // These three set up the refusals below: the Rigidbody conflicts with 2D physics, the
    // MeshRenderer blocks a second renderer, and the BoxCollider shows later that some classes may
    // be added twice.
    for (int32_t classID : {ClassIDs::Rigidbody, ClassIDs::MeshRenderer, ClassIDs::BoxCollider})
        created.push_back(AddComponent(*hero, classID, nullptr, &error));

    struct Case
    {
        int32_t classID;
        const char* message;
    };
    // Each row is refused for the hero as set up above. Renderer counts as a duplicate because
    // MeshRenderer derives from it. The audio filter accepts either of two classes as its
    // requirement, and neither is added for it; the caller has to choose.
    const Case cases[] = {
        {ClassIDs::BoxCollider2D, "Can't add component 'BoxCollider2D' to Hero because it conflicts with the existing "
                                  "'Rigidbody' derived component!"},
        {ClassIDs::MeshRenderer, "Can't add component 'MeshRenderer' to Hero because such a component is already added "
                                 "to the game object!"},
        // The duplicate check comes before the abstract one.
        {ClassIDs::Renderer, "Can't add component 'Renderer' to Hero because such a component is already added to the "
                             "game object!"},
        {ClassIDs::AudioEchoFilter, "Adding component failed. Add required component of type 'AudioListener' or "
                                    "'AudioSource' to the game object 'Hero' first."},
        {ClassIDs::Texture2D, "Can't add component because 'Texture2D' is not derived from Component."},
        {ClassIDs::Transform, "Can't add component 'Transform' to Hero because such a component is already added to the "
                              "game object!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.classID);
        const std::vector<int32_t> before = AddTestClassIDs(*hero);
        // Starting from an old text shows that a refusal replaces the string and does not append
        // to it.
        error = "old";
        EXPECT_EQ(AddComponent(*hero, c.classID, nullptr, &error), nullptr);
        EXPECT_EQ(error, c.message);
        // A refusal must leave the game object as it was, with no requirement added before the
        // failure.
        EXPECT_EQ(AddTestClassIDs(*hero), before);
        // Without an error text the refusal is silent.
        EXPECT_EQ(AddComponent(*hero, c.classID, nullptr, nullptr), nullptr);
    }

    GameObject* other = MakeGameObject("Other");
    // A game object without any renderer is needed here: on the hero the duplicate check would
    // answer first and the abstract check would not be reached.
    EXPECT_EQ(AddComponent(*other, ClassIDs::Renderer, nullptr, &error), nullptr);
    EXPECT_EQ(error, "Cannot add component of type 'Renderer' because it is abstract. Add component of type that is "
                     "derived from 'Renderer' instead.");

    // Multiples of classes that allow them; an audio filter once a source is there.
    error.clear();
    created.push_back(AddComponent(*hero, ClassIDs::BoxCollider, nullptr, &error));
    // The source has to be added before the filter, which was refused above for want of a listener
    // or a source.
    created.push_back(AddComponent(*hero, ClassIDs::AudioSource, nullptr, &error));
    created.push_back(AddComponent(*hero, ClassIDs::AudioEchoFilter, nullptr, &error));
    EXPECT_EQ(error, "");
    // One BoxCollider comes from the setup and one from the call above, which makes two.
    EXPECT_EQ(hero->CountComponentsDerivedFrom(ClassIDs::BoxCollider), 2);
    EXPECT_NE(hero->FindComponentOfExactClass(ClassIDs::AudioEchoFilter), nullptr);

    // Producing a second plain transform directly is refused too.
    EXPECT_EQ(ProduceComponent(*hero, ClassIDs::Transform, nullptr, &error), nullptr);
    EXPECT_EQ(error, "Can't add a Transform component because one is already added.");
}

TEST_F(AddComponentTest, ByNameAndNewGameObjects)
{
    GameObject* hero = MakeGameObject("Hero");
    std::string error;
    // The class name is accepted with its namespace in front. The list further down uses the bare
    // name Light, so both forms work.
    Component* light = AddComponentByName(*hero, "TavixEngine.Light", &error);
    ASSERT_NE(light, nullptr);
    created.push_back(light);
    EXPECT_EQ(light->GetClassID(), ClassIDs::Light);
    // An unknown name and a known class that is no component give different texts. The second
    // matches the one AddComponent gives for the class ID, without the namespace.
    EXPECT_EQ(AddComponentByName(*hero, "Lantern", &error), nullptr);
    EXPECT_EQ(error, "Can't add component because class 'Lantern' doesn't exist!");
    EXPECT_EQ(AddComponentByName(*hero, "TavixEngine.Texture2D", &error), nullptr);
    EXPECT_EQ(error, "Can't add component because 'Texture2D' is not derived from Component.");

    LogCapture capture;
    // The second Light is refused and logged, yet creation goes on. The null then ends the list,
    // so Camera is not added. The result is Transform and Light, with one message in the log.
    GameObject* lamp = CreateGameObjectWithComponents("Lamp", {"Transform", "Light", "Light", nullptr, "Camera"});
    ASSERT_NE(lamp, nullptr);
    for (int32_t i = 0; i < lamp->GetComponentCount(); ++i)
        created.push_back(lamp->GetComponentAtIndex(i));
    created.push_back(lamp);
    EXPECT_EQ(capture.Count("Can't add component 'Light' to Lamp because such a component is already added to the "
                            "game object!"),
              1);
    EXPECT_EQ(AddTestClassIDs(*lamp), (std::vector<int32_t>{ClassIDs::Transform, ClassIDs::Light}));
    EXPECT_TRUE(lamp->IsActiveInHierarchy());
    // A component is described by the name of its game object followed by its own qualified class.
    // A game object uses its own name, and null gives a fixed text.
    EXPECT_EQ(GetObjectDescription(lamp->GetComponentAtIndex(1)), "Lamp (TavixEngine.Light)");
    EXPECT_EQ(GetObjectDescription(lamp), "Lamp (TavixEngine.GameObject)");
    EXPECT_EQ(GetObjectDescription(nullptr), "null");
    EXPECT_EQ(GetComponentDisplayName(*lamp->GetComponentAtIndex(1)), "Light");

    // The false makes the game object inactive in itself, and the 2 is the hide flags value, which
    // must reach the Transform too and not just the game object.
    GameObject* hidden = CreateGameObjectWithComponentsAndFlags("Hidden", false, 2, {"Transform"});
    created.push_back(hidden->GetComponentAtIndex(0));
    created.push_back(hidden);
    EXPECT_FALSE(hidden->IsSelfActive());
    EXPECT_EQ(hidden->GetComponentAtIndex(0)->GetHideFlags(), 2);
}

// A behaviour added at run time starts enabled, so on an active game object it joins its lists at once (a source
// or a camera added by game code works without being switched on).
TEST_F(AddComponentTest, AddedBehaviourStartsEnabled)
{
    GameObject* hero = MakeGameObject("Hero");
    ASSERT_TRUE(hero->IsActiveInHierarchy());
    std::string error;
    Component* added = AddComponent(*hero, ClassIDs::Camera, nullptr, &error);
    ASSERT_NE(added, nullptr) << error;
    created.push_back(added);
    // The cast is unchecked, so it relies on Camera being produced as a ProbeBehaviour in this
    // fixture.
    auto* behaviour = static_cast<ProbeBehaviour*>(added);
    EXPECT_TRUE(behaviour->GetEnabled());
    EXPECT_TRUE(behaviour->IsInManagers());
    // Disabling must take the behaviour out of its lists at once, without a run or a deactivation
    // in between.
    behaviour->SetEnabled(false);
    EXPECT_FALSE(behaviour->IsInManagers());
}

TEST_F(AddComponentTest, GameObjectsWithTransformForScripts)
{
    struct NameCase
    {
        const char* name;
        std::string expected;
    };
    // A null name is valid and gives the default name, while a given name is kept.
    for (const NameCase& c : {NameCase{nullptr, "New Game Object"}, NameCase{"Torch", "Torch"}})
    {
        SCOPED_TRACE(c.expected);
        GameObject* gameObject = CreateGameObjectWithTransform(c.name);
        ASSERT_NE(gameObject, nullptr);
        for (int32_t i = 0; i < gameObject->GetComponentCount(); ++i)
            created.push_back(gameObject->GetComponentAtIndex(i));
        created.push_back(gameObject);
        // Wrapped in a string so that the characters are compared and not the pointers.
        EXPECT_EQ(std::string(gameObject->GetName()), c.expected);
        EXPECT_EQ(AddTestClassIDs(*gameObject), (std::vector<int32_t>{ClassIDs::Transform}));
        EXPECT_TRUE(gameObject->IsActiveInHierarchy());
    }
}

TEST_F(AddComponentTest, RemovalRefusedWhileAnotherComponentNeedsIt)
{
    GameObject* hero = MakeGameObject("Hero");
    std::string error;
    // Adding the joint also adds the Rigidbody it requires, which the next line looks up.
    Component* hinge = AddComponent(*hero, ClassIDs::HingeJoint, nullptr, &error);
    ASSERT_NE(hinge, nullptr);
    Component* rigidbody = hero->FindComponentOfExactClass(ClassIDs::Rigidbody);
    created.push_back(rigidbody);
    created.push_back(hinge);

    // The check answers without removing anything, so the same two components can be asked about
    // again below.
    EXPECT_FALSE(CanRemoveComponent(*rigidbody, &error));
    EXPECT_EQ(error, "Can't remove Rigidbody because HingeJoint depends on it");
    EXPECT_TRUE(CanRemoveComponent(*hinge, &error));
    // Success clears the text left by the refusal just before it.
    EXPECT_EQ(error, "");
    // No other component needs the Transform here. It is refused by a rule of its own, with a text
    // that points to destroying the game object instead.
    EXPECT_FALSE(CanRemoveComponent(*hero->FindTransform(), &error));
    EXPECT_EQ(error, "Can't destroy Transform component of 'Hero'. If you want to destroy the game object, please call "
                     "'Destroy' on the game object instead. Destroying the transform component is not allowed.");

    // With a second Rigidbody either may go.
    auto* second = Create<Component>(ClassIDs::Rigidbody);
    // Attached directly and not through AddComponent. From here on the joint's need is met by the
    // other Rigidbody, whichever one is removed.
    hero->AttachComponentSilently(second);
    EXPECT_TRUE(CanRemoveComponent(*rigidbody, &error));
    // An unattached component is refused silently.
    auto* loose = Create<Component>(ClassIDs::Rigidbody);
    // The preset text shows that this refusal leaves the string alone, unlike success, which
    // empties it. A caller can't tell this case from the text.
    error = "kept";
    EXPECT_FALSE(CanRemoveComponent(*loose, &error));
    EXPECT_EQ(error, "kept");
}

TEST_F(AddComponentTest, ScriptComponentsThroughTheScriptingHooks)
{
    AddTestScripts scripts;
    // The state lives on the stack of this test, so the global pointer must be cleared before the
    // test ends.
    gAddTestScripts = &scripts;
    scripts.moverScript = MakeGameObject("Mover");
    scripts.brokenScript = MakeGameObject("Broken");
    SetScriptComponentHooks(AddTestHooks());

    GameObject* hero = MakeGameObject("Hero");
    std::string error;
    // The name leads to the script asset through the hooks. The component itself is a
    // MonoBehaviour, and it becomes a Mover through the setScript hook.
    Component* mover = AddComponentByName(*hero, "Mover", &error);
    ASSERT_NE(mover, nullptr);
    EXPECT_EQ(error, "");
    // The script's own requirement, an engine class named by its script-side class, came first.
    EXPECT_EQ(AddTestClassIDs(*hero),
              (std::vector<int32_t>{ClassIDs::Transform, ClassIDs::Rigidbody, ClassIDs::MonoBehaviour}));
    // One call for two added components: the Rigidbody is an engine component and gets no script.
    EXPECT_EQ(scripts.calls, (std::vector<std::string>{"set script"}));
    created.push_back(hero->GetComponentAtIndex(1));
    created.push_back(mover);
    // The display name is the bare script class with a suffix, while the description uses the
    // namespace from the hooks. Neither shows the engine class MonoBehaviour.
    EXPECT_EQ(GetComponentDisplayName(*mover), "Mover (Script)");
    EXPECT_EQ(GetObjectDescription(mover), "Hero (Game.Mover)");
    EXPECT_EQ(CastToMonoBehaviour(mover), mover);
    EXPECT_EQ(CastToMonoBehaviour(hero), nullptr);
    // A MonoBehaviour is matched by its script asset, so asking for one without a script finds
    // nothing even though one is attached. For engine classes the script may be null, and the
    // class decides alone.
    EXPECT_EQ(hero->FindComponentOfClassOrScript(ClassIDs::MonoBehaviour, scripts.moverScript), mover);
    EXPECT_EQ(hero->FindComponentOfClassOrScript(ClassIDs::MonoBehaviour, nullptr), nullptr);
    EXPECT_EQ(hero->FindComponentOfClassOrScript(ClassIDs::Collider, nullptr), nullptr);
    EXPECT_EQ(hero->FindComponentOfClassOrScript(ClassIDs::Rigidbody, nullptr), hero->GetComponentAtIndex(1));

    // This refusal comes from the hook that names Mover as its own limit. MonoBehaviour as such
    // may occur more than once.
    EXPECT_EQ(AddComponent(*hero, ClassIDs::MonoBehaviour, scripts.mover, &error), nullptr);
    EXPECT_EQ(error, "Can't add 'Mover' to Hero because a 'Mover' is already added to the game object!");
    // Check code -4 from the hook selects the text about an abstract class, and the component is
    // not added.
    EXPECT_EQ(AddComponent(*hero, ClassIDs::MonoBehaviour, scripts.broken, &error), nullptr);
    EXPECT_EQ(error, "Can't add script behaviour Broken. The script class can't be abstract!");
    // Still the Transform, Rigidbody and Mover: both refusals left the count alone.
    EXPECT_EQ(hero->GetComponentCount(), 3);

    // The hooks are taken out before the pointer is cleared, because they read it without a null
    // check.
    SetScriptComponentHooks({});
    gAddTestScripts = nullptr;
}
