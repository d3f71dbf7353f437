// Tests of the conversions from script objects to engine objects: null and unbound script objects, live objects
// through the cached pointer, destroyed ones, unloaded persistent ones and objects of another class.
#include "scripting/ScriptingObjectConversions.h"

#include "scripting/tests/ScriptSceneFixture.h"
#include "scripting/tests/ScriptWrapperTestClasses.h"

#include "object/PPtr.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ConversionRoutine = Object* (*)(ScriptingObjectPtr);
using ThrowingRoutine = Object* (*)(ScriptingObjectPtr);

struct ConversionRoutineCase
{
    const char* name;
    int32_t classID;
    ConversionRoutine convert;
    ThrowingRoutine convertOrThrow;
};

const ConversionRoutineCase kRoutines[] = {
    {"Object", ClassIDs::Object, [](ScriptingObjectPtr o) -> Object* { return ScriptingObjectToObject(o); },
     [](ScriptingObjectPtr o) -> Object* { return &ScriptingObjectToObjectOrThrow(o); }},
    {"GameObject", ClassIDs::GameObject, [](ScriptingObjectPtr o) -> Object* { return ScriptingObjectToGameObject(o); },
     [](ScriptingObjectPtr o) -> Object* { return &ScriptingObjectToGameObjectOrThrow(o); }},
    {"Component", ClassIDs::Component, [](ScriptingObjectPtr o) -> Object* { return ScriptingObjectToComponent(o); },
     [](ScriptingObjectPtr o) -> Object* { return &ScriptingObjectToComponentOrThrow(o); }},
    {"Transform", ClassIDs::Transform, [](ScriptingObjectPtr o) -> Object* { return ScriptingObjectToTransform(o); },
     [](ScriptingObjectPtr o) -> Object* { return &ScriptingObjectToTransformOrThrow(o); }},
    {"Behaviour", ClassIDs::Behaviour, [](ScriptingObjectPtr o) -> Object* { return ScriptingObjectToBehaviour(o); },
     [](ScriptingObjectPtr o) -> Object* { return &ScriptingObjectToBehaviourOrThrow(o); }},
    {"Light", ClassIDs::Light, [](ScriptingObjectPtr o) -> Object* { return ScriptingObjectToLight(o); },
     [](ScriptingObjectPtr o) -> Object* { return &ScriptingObjectToLightOrThrow(o); }},
    {"MonoBehaviour", ClassIDs::MonoBehaviour,
     [](ScriptingObjectPtr o) -> Object* { return ScriptingObjectToMonoBehaviour(o); },
     [](ScriptingObjectPtr o) -> Object* { return &ScriptingObjectToMonoBehaviourOrThrow(o); }},
};

// "<class>: <message>" of the script exception the conversion raised, or "" when it returned.
std::string RaisedBy(ThrowingRoutine convertOrThrow, ScriptingObjectPtr object)
{
    try
    {
        convertOrThrow(object);
    }
    catch (const ravlex::ScriptException& thrown)
    {
        return thrown.Get()->GetClass()->FullName() + ": " + ScriptingStringToUTF8(thrown.Get()->m_message);
    }
    return "";
}

// Stands in for the persistent manager: asset 1000 is a texture in a file, read again whenever it is asked for.
int32_t gConversionLoads = 0;
Object* ConversionTestLoadObject(InstanceID instanceID)
{
    ++gConversionLoads;
    if (instanceID != 1000)
        return nullptr;
    return Object::CreateFromClassID(ClassIDs::Texture2D, instanceID, kMemBaseObject, kCreateObjectDefault);
}

class ScriptingObjectConversionTest : public ScriptSceneTest
{
protected:
    void SetUp() override
    {
        ScriptSceneTest::SetUp();
        gConversionLoads = 0;
        PersistentObjectLoader loader;
        loader.loadObject = &ConversionTestLoadObject;
        SetPersistentObjectLoader(loader);
    }
    void TearDown() override
    {
        SetPersistentObjectLoader({});
        ScriptSceneTest::TearDown();
    }

    // A script object of the engine object's class, bound to nothing, that names the instance ID.
    static ScriptingObjectPtr UnboundNaming(InstanceID instanceID, int32_t classID)
    {
        ScriptingObjectPtr object = CreateScriptingObjectForClassID(classID);
        ScriptingObjectSetInstanceID(object, instanceID);
        return object;
    }
};

TEST_F(ScriptingObjectConversionTest, EachRoutineAcceptsItsClassAndDerivedOnly)
{
    ::GameObject* holder = MakeGameObject("Holder");
    Transform* transform = holder->FindTransform();
    auto* light = Create<Object>(ClassIDs::Light);
    auto* camera = Create<Object>(ClassIDs::Camera);
    MonoBehaviour* script = AddScript(holder, ravlex::ClassOf<wrapper_test::Foo>());
    struct ObjectCase
    {
        const char* name;
        Object* object;
        ScriptingObjectPtr scriptObject;
    };
    const ObjectCase objects[] = {
        {"game object", holder, GetOrCreateScriptingObject(holder)},
        {"transform", transform, GetOrCreateScriptingObject(transform)},
        {"light", light, GetOrCreateScriptingObject(light)},
        {"camera", camera, GetOrCreateScriptingObject(camera)},
        {"script component", script, script->GetScriptWrapper()},
    };
    for (const ObjectCase& o : objects)
    {
        ASSERT_NE(o.scriptObject, nullptr) << o.name;
        for (const ConversionRoutineCase& routine : kRoutines)
        {
            SCOPED_TRACE(std::string(o.name) + " to " + routine.name);
            const bool accepted = IsDerivedFrom(o.object->GetClassID(), routine.classID);
            EXPECT_EQ(routine.convert(o.scriptObject), accepted ? o.object : nullptr);
            if (accepted)
                EXPECT_EQ(routine.convertOrThrow(o.scriptObject), o.object);
            else
                EXPECT_EQ(RaisedBy(routine.convertOrThrow, o.scriptObject), "System.NullReferenceException: ");
        }
    }
    // The cases that matter most, spelled out: a transform handed where a game object is wanted is no game object.
    EXPECT_EQ(ScriptingObjectToGameObject(GetOrCreateScriptingObject(transform)), nullptr);
    EXPECT_EQ(ScriptingObjectToTransform(GetOrCreateScriptingObject(transform)), transform);
    EXPECT_EQ(ScriptingObjectToLight(GetOrCreateScriptingObject(camera)), nullptr);
    EXPECT_EQ(ScriptingObjectToBehaviour(GetOrCreateScriptingObject(light)), light);
}

TEST_F(ScriptingObjectConversionTest, NullUnboundAndDestroyedGiveNullOrRaiseWithEmptyMessage)
{
    auto* light = Create<Object>(ClassIDs::Light);
    ScriptingObjectPtr destroyed = GetOrCreateScriptingObject(light);
    DeleteObjectNow(light);
    // Instance ID 0: a script object made but never bound, even when it carries a pointer.
    ScriptingObjectPtr unbound = CreateScriptingObjectForClassID(ClassIDs::Light);
    auto* other = Create<Object>(ClassIDs::Light);
    ScriptingObjectSetCachedPointer(unbound, other);
    const ScriptingObjectPtr deadOrEmpty[] = {nullptr, unbound, destroyed};
    for (const ConversionRoutineCase& routine : kRoutines)
        for (ScriptingObjectPtr object : deadOrEmpty)
        {
            SCOPED_TRACE(routine.name);
            EXPECT_EQ(routine.convert(object), nullptr);
            EXPECT_EQ(RaisedBy(routine.convertOrThrow, object), "System.NullReferenceException: ");
        }
    // The destroyed object's ID is a run-time one: never asked of the files.
    EXPECT_EQ(gConversionLoads, 0);
}

TEST_F(ScriptingObjectConversionTest, LiveObjectComesFromTheCachedPointerWithoutLookup)
{
    auto* light = Create<Object>(ClassIDs::Light);
    ScriptingObjectPtr scriptObject = GetOrCreateScriptingObject(light);
    // Point the instance ID at an asset the loader would make: a lookup would answer the texture instead.
    ScriptingObjectSetInstanceID(scriptObject, 1000);
    for (const ConversionRoutineCase& routine : kRoutines)
    {
        SCOPED_TRACE(routine.name);
        const bool accepted = IsDerivedFrom(ClassIDs::Light, routine.classID);
        EXPECT_EQ(routine.convert(scriptObject), accepted ? light : nullptr);
    }
    EXPECT_EQ(gConversionLoads, 0);
    EXPECT_EQ(FindLoadedObject(1000), nullptr);
    ScriptingObjectSetInstanceID(scriptObject, light->GetInstanceID());
}

TEST_F(ScriptingObjectConversionTest, UnloadedPersistentObjectLoadsAgain)
{
    Object* texture = PPtr<Object>(1000).Resolve();
    ASSERT_NE(texture, nullptr);
    ScriptingObjectPtr bound = GetOrCreateScriptingObject(texture);
    DeleteObjectLocked(texture);  // unloaded, not destroyed: its file still holds it
    EXPECT_EQ(ScriptingObjectGetCachedPointer(bound), nullptr);
    EXPECT_EQ(gConversionLoads, 1);

    Object* again = ScriptingObjectToObject(bound);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetInstanceID(), 1000);
    EXPECT_EQ(again->GetClassID(), ClassIDs::Texture2D);
    EXPECT_EQ(gConversionLoads, 2);
    // Loaded once; the next conversion finds it in memory.
    EXPECT_EQ(ScriptingObjectToObject(UnboundNaming(1000, ClassIDs::Texture2D)), again);
    EXPECT_EQ(gConversionLoads, 2);
    // An asset no file holds stays null; an asset of another class is refused after loading.
    EXPECT_EQ(ScriptingObjectToObject(UnboundNaming(1002, ClassIDs::Texture2D)), nullptr);
    EXPECT_EQ(ScriptingObjectToComponent(UnboundNaming(1000, ClassIDs::Texture2D)), nullptr);
}

} // namespace
