// Tests of the LayerMask bindings file through the script-side classes: layer names and masks, scriptable objects
// made by name, by type and with the script constructor, and the argument checks of Resources. Loading by path over
// a built resource map is tested with the player (player/tests/script), the built-in lookup inside the player (e2e).
#include "scripting/MonoBehaviour.h"
#include "scripting/MonoScript.h"
#include "scripting/ScriptBindings.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/script/LayerMask.h"
#include "scripting/script/Resources.h"
#include "scripting/script/ScriptableObject.h"
#include "scripting/tests/ScriptSceneFixture.h"
#include "scripting/tests/ScriptWrapperTestClasses.h"

#include "core/Log.h"
#include "object/TagManager.h"

#include "kits/ravlex/Corlib.h"
#include "kits/ravlex/Exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace layer_mask_test {

// A script data class with defaults its constructor sets.
struct EnemyStats : TavixEngine::ScriptableObject {
    int32_t m_Health = 120;
    float m_Speed = 2.5f;
};

// A script component class: no scriptable object can be made of it.
struct Patrol : TavixEngine::MonoBehaviour {};

} // namespace layer_mask_test

RAVLEX_DECLARE_CLASS(layer_mask_test::EnemyStats)
RAVLEX_DECLARE_CLASS(layer_mask_test::Patrol)
RAVLEX_DEFINE_CLASS(layer_mask_test::Patrol, "Assembly-CSharp.dll", "Game", "Patrol")
{
    b.Parent<TavixEngine::MonoBehaviour>();
}
RAVLEX_DEFINE_CLASS(layer_mask_test::EnemyStats, "Assembly-CSharp.dll", "Game", "EnemyStats")
{
    b.Parent<TavixEngine::ScriptableObject>();
    b.Field("m_Health", &layer_mask_test::EnemyStats::m_Health);
    b.Field("m_Speed", &layer_mask_test::EnemyStats::m_Speed);
}

namespace {

using layer_mask_test::EnemyStats;
using TavixEngine::LayerMask;
using TavixEngine::Resources;
using TavixEngine::ScriptableObject;

class LayerMaskBindingsTest : public ScriptSceneTest
{
protected:
    void SetUp() override
    {
        ScriptSceneTest::SetUp();
        RegisterAllInternalCalls();
        ResetTagsAndLayers();
        RegisterLayer(9, "Enemies");
        RegisterLayer(31, "Top");
    }

    void TearDown() override
    {
        SetLogAfterPrintHook(nullptr);
        ResetTagsAndLayers();
        ScriptSceneTest::TearDown();
    }
};

// "Class|message" of the script exception the call raised, or "nothing".
template <class Call>
std::string RaisedBy(Call call)
{
    try
    {
        call();
    }
    catch (const ravlex::ScriptException& raised)
    {
        return raised.Get()->GetClass()->FullName() + "|" + ScriptingStringToUTF8(raised.Get()->m_message);
    }
    return "nothing";
}

ravlex::String* Text(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

std::string Utf8(ravlex::String* text)
{
    return text == nullptr ? "<null>" : ScriptingStringToUTF8(text);
}

ravlex::Object* TypeOf(ScriptingClassPtr klass)
{
    return ScriptingClassGetTypeObject(klass);
}

ravlex::ArrayOf<ravlex::String*>* Names(std::initializer_list<const char*> names)
{
    auto* array = ravlex::NewArray<ravlex::String*>(static_cast<int32_t>(names.size()));
    int32_t index = 0;
    for (const char* name : names)
        (*array)[index++] = name != nullptr ? Text(name) : nullptr;
    return array;
}

// A report as the console prints it under the script runtime (which adds the empty script stack).
std::string Report(const std::string& text)
{
    return text + "\n \n(Filename:  Line: 0)\n\n";
}

TEST_F(LayerMaskBindingsTest, MaskOfNamesSetsTheBitOfEveryNamedLayerAndSkipsUnknownNames)
{
    struct MaskCase
    {
        std::initializer_list<const char*> names;
        uint32_t mask;
    };
    const MaskCase cases[] = {
        {{"Default", "Nope"}, 0x1u},
        {{"Default"}, 0x1u},
        {{"Nope"}, 0x0u},
        {{}, 0x0u},
        {{"Water", "UI"}, 0x30u},
        {{"Enemies", "Enemies", "TransparentFX"}, 0x202u},
        {{"Top"}, 0x80000000u},
        {{"Nope", "Top", "Ignore Raycast"}, 0x80000004u},
        {{"default"}, 0x0u}, // names are matched exactly
    };
    for (const MaskCase& c : cases)
    {
        std::string label;
        for (const char* name : c.names)
            label += std::string(name) + ",";
        SCOPED_TRACE(label);
        EXPECT_EQ(static_cast<uint32_t>(LayerMask::GetMaskOfNames(Names(c.names))), c.mask);
    }
    EXPECT_EQ(RaisedBy([] { LayerMask::GetMaskOfNames(nullptr); }),
              "System.NullReferenceException|Object reference not set to an instance of an object");
    // A null name among the names names no layer.
    EXPECT_EQ(LayerMask::GetMaskOfNames(Names({nullptr, "Water"})), 0x10);
}

TEST_F(LayerMaskBindingsTest, LayerNamesBothWaysAndOutOfBoundsIndices)
{
    EXPECT_EQ(Utf8(LayerMask::LayerToName(0)), "Default");
    EXPECT_EQ(Utf8(LayerMask::LayerToName(9)), "Enemies");
    EXPECT_EQ(Utf8(LayerMask::LayerToName(31)), "Top");
    EXPECT_EQ(Utf8(LayerMask::LayerToName(3)), "");
    EXPECT_EQ(LayerMask::NameToLayer(Text("Water")), 4);
    EXPECT_EQ(LayerMask::NameToLayer(Text("Top")), 31);
    EXPECT_EQ(LayerMask::NameToLayer(Text("Nope")), -1);
    EXPECT_EQ(LayerMask::NameToLayer(Text("")), -1);
    for (int32_t layer : {-1, 32, 1000})
    {
        SCOPED_TRACE(layer);
        LogCapture capture;
        EXPECT_EQ(Utf8(LayerMask::LayerToName(layer)), "");
        EXPECT_EQ(capture.Count("Layer index out of bounds"), 1);
        EXPECT_EQ(capture.Texts().size(), 1u);
    }
    // The value crosses unchanged both ways.
    LayerMask mask = LayerMask::FromInt(static_cast<int32_t>(0x80000001u));
    EXPECT_EQ(LayerMask::ToInt(mask), static_cast<int32_t>(0x80000001u));
    mask.set_value(6);
    EXPECT_EQ(mask.get_value(), 6);
}

TEST_F(LayerMaskBindingsTest, CreateInstanceByNameRefusesWithTheReasonAndGivesNull)
{
    CreateMonoScriptForClass(ravlex::ClassOf<layer_mask_test::Patrol>());
    CreateMonoScriptForClass(ravlex::ClassOf<EnemyStats>());
    struct RefusalCase
    {
        const char* className;
        std::string report;
    };
    const RefusalCase cases[] = {
        {"Nope", "Instance of Nope couldn't be created because there is no script with that name."},
        {"Patrol", "Instance of Patrol couldn't be created. The the script class needs to derive from "
                   "ScriptableObject."},
    };
    for (const RefusalCase& c : cases)
    {
        SCOPED_TRACE(c.className);
        LogCapture capture;
        EXPECT_EQ(ScriptableObject::CreateInstance(Text(c.className)), nullptr);
        EXPECT_EQ(capture.Texts(), std::vector<std::string>{Report(c.report)});
    }
    // The script of that name makes a bound instance of its class.
    ScriptableObject* made = ScriptableObject::CreateInstance(Text("EnemyStats"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetClass(), ravlex::ClassOf<EnemyStats>());
    EXPECT_NE(made->GetInstanceID(), 0);
}

TEST_F(LayerMaskBindingsTest, CreateInstanceFromTypeGivesABoundObjectWithTheScriptDefaults)
{
    for (auto create : {&ScriptableObject::CreateInstanceFromType, &ScriptableObject::CreateInstanceOfType})
    {
        LogCapture capture;
        auto* stats = static_cast<EnemyStats*>(create(TypeOf(ravlex::ClassOf<EnemyStats>())));
        ASSERT_NE(stats, nullptr);
        EXPECT_EQ(stats->GetClass(), ravlex::ClassOf<EnemyStats>());
        EXPECT_EQ(stats->m_Health, 120);
        EXPECT_EQ(stats->m_Speed, 2.5f);
        auto* native = static_cast<MonoBehaviour*>(ScriptingObjectGetCachedPointer(stats));
        ASSERT_NE(native, nullptr);
        EXPECT_EQ(native->GetInstanceID(), stats->GetInstanceID());
        EXPECT_EQ(native->GetInstance(), stats);
        EXPECT_EQ(native->GetGameObjectPtr(), nullptr);
        EXPECT_EQ(capture.Texts(), std::vector<std::string>{});
    }
    EXPECT_EQ(ScriptableObject::CreateInstanceFromType(nullptr), nullptr);
}

TEST_F(LayerMaskBindingsTest, ScriptConstructorWarnsOnceAndLeavesAUsableObject)
{
    static std::vector<std::pair<std::string, int32_t>> s_Entries;
    s_Entries.clear();
    SetLogAfterPrintHook([](const std::string& text, int32_t, const char*, int32_t, LogMode mode, InstanceID, int32_t) {
        s_Entries.emplace_back(text, static_cast<int32_t>(mode));
    });
    LogCapture capture;
    auto* stats = ravlex::New<EnemyStats>();
    stats->Construct();
    const std::string warning =
        "Game.EnemyStats must be instantiated using the ScriptableObject.CreateInstance method instead of new "
        "EnemyStats.";
    ASSERT_EQ(s_Entries.size(), 1u);
    EXPECT_EQ(s_Entries[0].first, warning + "\n");
    EXPECT_EQ(s_Entries[0].second, 0x200);
    // Usable: bound to an engine object that answers through the Object API.
    auto* native = static_cast<MonoBehaviour*>(ScriptingObjectGetCachedPointer(stats));
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->GetInstance(), stats);
    EXPECT_EQ(stats->GetInstanceID(), native->GetInstanceID());
    stats->set_name(Text("Grunt stats"));
    EXPECT_EQ(Utf8(stats->get_name()), "Grunt stats");
    EXPECT_EQ(stats->m_Health, 120);
    // A bound object, made by the engine or constructed before, is left alone.
    stats->Construct();
    auto* made = static_cast<EnemyStats*>(ScriptableObject::CreateInstanceFromType(TypeOf(ravlex::ClassOf<EnemyStats>())));
    made->Construct();
    EXPECT_EQ(s_Entries.size(), 1u);
    EXPECT_EQ(ScriptingObjectGetCachedPointer(stats), native);
}

TEST_F(LayerMaskBindingsTest, ResourceCallsRaiseOnANullTypeOrEmptyBuiltinPathAndAnswerEmptyWithoutAResourceMap)
{
    EXPECT_EQ(RaisedBy([] { Resources::Load(Text("UI/Logo"), nullptr); }), "System.NullReferenceException|(null)");
    EXPECT_EQ(RaisedBy([] { Resources::LoadAll(Text("UI"), nullptr); }), "System.NullReferenceException|(null)");
    EXPECT_EQ(RaisedBy([] { Resources::GetBuiltinResource(nullptr, Text("Arial.ttf")); }),
              "System.NullReferenceException|(null)");
    // The path is checked before anything is looked up.
    EXPECT_EQ(RaisedBy([] { Resources::GetBuiltinResource(TypeOf(ravlex::ClassOf<TavixEngine::Font>()), Text("")); }),
              "System.ArgumentException|Invalid path");
    // Before the settings managers are in, nothing is listed.
    EXPECT_EQ(Resources::LoadAnyType(Text("UI/Logo")), nullptr);
    ravlex::Array* none = Resources::LoadAllAnyType(Text(""));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->Length(), 0);
    EXPECT_EQ(none->GetClass()->elementClass, ravlex::ClassOf<TavixEngine::Object>());
    // Unloading nothing, or an object no file holds, leaves everything as it is.
    Resources::UnloadAsset(nullptr);
    ::GameObject* hero = MakeGameObject("Hero");
    auto* heroRef = static_cast<TavixEngine::Object*>(GetOrCreateScriptingObject(hero));
    Resources::UnloadAsset(heroRef);
    EXPECT_EQ(FindLoadedObject(hero->GetInstanceID()), hero);
}

} // namespace
