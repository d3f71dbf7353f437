// The engine library's start-up classes as the script manager finds them by name: base class, stored fields in
// declaration order with their types, and what the data attributes keep from their constructor arguments.
#include "scripting/script/ComponentAttributes.h"
#include "scripting/script/SocialPlatforms.h"
#include "scripting/tests/ScriptManagerFixture.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/CustomAttributes.h"
#include "kits/ravlex/Metadata.h"
#include "kits/ravlex/Object.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace startup_test {
// Carries both data shapes whose constructors convert their argument.
struct TypedLookups : ravlex::Object {};
} // namespace startup_test

// Registers the struct as the script class Game.TypedLookups. The body attaches two ResultTypeFrom
// attributes and one NativeStructAlignment, and the test that reads them back relies on this order
// and these counts.
RAVLEX_DECLARE_CLASS(startup_test::TypedLookups)
RAVLEX_DEFINE_CLASS(startup_test::TypedLookups, "Assembly-CSharp.dll", "Game", "TypedLookups")
{
    using TavixEngine::ResultTypeFrom;
    using TavixEngine::ResultTypeSource;
    // Construct takes the enumeration value, but the attribute keeps a string, so the conversion
    // to text happens inside Construct. This value has a named member and is read back as
    // "TypeArgument".
    ravlex::ClassAttributeWith<ResultTypeFrom>(b, [](ResultTypeFrom& a) { a.Construct(ResultTypeSource::TypeArgument); });
    // A value no member has keeps its number.
    ravlex::ClassAttributeWith<ResultTypeFrom>(b, [](ResultTypeFrom& a) { a.Construct(static_cast<ResultTypeSource>(7)); });
    // Sets the stored field directly. The 8 is a plain number carried in a pointer-sized field,
    // not an address, and it is only ever converted back to an integer here.
    ravlex::ClassAttributeWith<TavixEngine::NativeStructAlignment>(
        b, [](TavixEngine::NativeStructAlignment& a) { a.m_Alignment = reinterpret_cast<void*>(uintptr_t{8}); });
}

namespace {

// One expected row for ExpectShapes. The texts must match the runtime's own spelling of type names
// exactly, since they are compared as plain strings.
struct ClassShape
{
    const char* nameSpace;
    const char* name;
    std::string parent;                // full name of the base class; "" for none
    std::vector<std::string> fields;   // "name Type", static ones as "static name Type"
};

// Every field the class itself declares, as the table writes it.
std::vector<std::string> DeclaredFields(const ravlex::Class* klass)
{
    std::vector<std::string> fields;
    // Keeps the order of the class's field table, so a row also fixes the declaration order.
    // Inherited fields are absent: they show up only in the row of the class that declares them.
    for (const ravlex::Field* field : klass->fields)
    {
        // Literal fields are constants without storage of their own, so they are no part of the
        // layout. A constant added to a class therefore needs no change to its row.
        if ((field->flags & ravlex::FieldAttributes::Literal) != 0)
            continue;
        // For example, a static field becomes "static textureRebuilt
        // System.Action`1<TavixEngine.Font>", while an instance field starts with its name:
        // "fontSize System.Int32".
        std::string text = (field->flags & ravlex::FieldAttributes::Static) != 0 ? "static " : "";
        fields.push_back(text + field->name + " " + ravlex::TypeGetName(field->type));
    }
    return fields;
}

class StartupClassLayoutTest : public ScriptManagerTest
{
protected:
    void SetUp() override
    {
        // This override replaces the base version, so the base set-up runs only because it is
        // called here. It comes first because loading the manager builds on what the base fixture
        // prepares.
        ScriptManagerTest::SetUp();
        LoadMonoManager();
    }

    // Checks the rows in turn. A wrong parent or field list is recorded and the loop goes on, but
    // a class that isn't found ends the helper at once, leaving later rows unchecked. The ASSERT
    // inside needs the return type to stay void.
    void ExpectShapes(const std::vector<ClassShape>& shapes)
    {
        for (const ClassShape& shape : shapes)
        {
            // Adds the full class name to any failure below; without it, a failure would not tell
            // which row of a long table was meant.
            SCOPED_TRACE(std::string(shape.nameSpace) + "." + shape.name);
            // The lookup takes the name before the namespace, the reverse of the order in
            // ClassShape. Both are C strings, so swapping them would still compile.
            ScriptingClassPtr klass = ScriptingClassFromNamespace(shape.name, shape.nameSpace, true);
            ASSERT_NE(klass, nullptr);
            // A class without a base gives "", the same text a row uses for "none", so root
            // classes need no special case.
            EXPECT_EQ(klass->parent != nullptr ? klass->parent->FullName() : "", shape.parent);
            // Comparing whole vectors checks the count, order, names, types and static marks
            // together. An added, moved or retyped field fails even if all the others match.
            EXPECT_EQ(DeclaredFields(klass), shape.fields);
        }
    }
};

TEST_F(StartupClassLayoutTest, MarkerAndDataAttributesDeriveFromAttributeAndKeepTheirArguments)
{
    const char* kAttribute = "System.Attribute";
    // An empty field list is a real expectation, not a gap in the table: it states that the class
    // declares no stored field. Giving a marker a field means changing its row too.
    ExpectShapes({
        // The eleven markers without arguments.
        {"TavixEngine", "SingleInstanceComponent", kAttribute, {}},
        {"TavixEngine", "EditorScript", kAttribute, {}},
        {"TavixEngine", "ImageEffectOpaque", kAttribute, {}},
        {"TavixEngine", "ImageEffectTransformsToLDR", kAttribute, {}},
        {"TavixEngine", "SerializeField", kAttribute, {}},
        {"TavixEngine", "SerializePrivateVariables", kAttribute, {}},
        {"TavixEngine", "HideInInspector", kAttribute, {}},
        {"TavixEngine", "RunInEditMode", kAttribute, {}},
        {"TavixEngine", "SelectionRoot", kAttribute, {}},
        {"TavixEngine", "KeepWhenStripping", kAttribute, {}},
        {"TavixEngine", "HiddenFromDocs", kAttribute, {}},
        // The data shapes.
        {"TavixEngine", "RequiresComponent", kAttribute,
         {"m_Type0 System.Type", "m_Type1 System.Type", "m_Type2 System.Type"}},
        {"TavixEngine", "TooltipText", kAttribute, {"m_Tooltip System.String"}},
        {"TavixEngine", "HeaderText", kAttribute, {"m_Header System.String"}},
        {"TavixEngine", "ComponentMenuPath", kAttribute, {"m_Path System.String", "m_Order System.Int32"}},
        {"TavixEngine", "SpaceBefore", kAttribute, {"m_Height System.Single"}},
        {"TavixEngine", "ValueRange", kAttribute, {"m_Min System.Single", "m_Max System.Single"}},
        {"TavixEngine", "TextAreaLines", kAttribute, {"m_MinLines System.Int32", "m_MaxLines System.Int32"}},
        {"TavixEngine", "ResultTypeFrom", kAttribute, {"m_Rule System.String"}},
        {"TavixEngine", "NativeStructAlignment", kAttribute, {"m_Alignment System.IntPtr"}},
        {"TavixEngine.Serialization", "FormerlySerializedAsAttribute", kAttribute, {"m_oldName System.String"}},
    });
}

TEST_F(StartupClassLayoutTest, EnumerationArgumentIsKeptAsItsTextAndPointerSizedArgumentAsItIs)
{
    ravlex::Class* klass = ravlex::ClassOf<startup_test::TypedLookups>();
    // The cast to the typed array is unchecked. It relies on the class passed as the filter being
    // the same as the element type named in the cast, so the two must be changed together.
    auto* rules = static_cast<ravlex::ArrayOf<TavixEngine::ResultTypeFrom*>*>(
        ravlex::ClassGetCustomAttributes(klass, ravlex::ClassOf<TavixEngine::ResultTypeFrom>(), false));
    ASSERT_NE(rules, nullptr);
    // The same attribute class is attached twice and both instances must be kept. Being an ASSERT,
    // it also protects the reads of elements 0 and 1 below.
    ASSERT_EQ(rules->Length(), 2);
    EXPECT_EQ(ravlex::StringToUtf8((*rules)[0]->get_rule()), "TypeArgument");
    // The number 7 was cast to the enumeration without having a member there, so its text is the
    // number itself.
    EXPECT_EQ(ravlex::StringToUtf8((*rules)[1]->get_rule()), "7");

    auto* alignments = static_cast<ravlex::ArrayOf<TavixEngine::NativeStructAlignment*>*>(
        ravlex::ClassGetCustomAttributes(klass, ravlex::ClassOf<TavixEngine::NativeStructAlignment>(), false));
    ASSERT_NE(alignments, nullptr);
    ASSERT_EQ(alignments->Length(), 1);
    // Turned back into an integer so that the value, and not a pointer, is compared and printed.
    // It must be the 8 set at registration.
    EXPECT_EQ(reinterpret_cast<uintptr_t>((*alignments)[0]->get_alignment()), 8u);
}


TEST_F(StartupClassLayoutTest, TextGeneratorKeepsItsLastSettingsAndThreeOwnLists)
{
    // The "`1" is part of the class name and gives the number of type parameters. Adding
    // "<TavixEngine.UIVertex>" completes the name of a closed list type.
    const std::string list = "System.Collections.Generic.List`1";
    // The base System.ValueType marks TextSettings as a value type, so lastSettings in
    // TextGenerator holds a whole copy of the settings and not a reference. Fields such as
    // fontStyle and alignment are expected as System.Int32, so giving them an enumeration type
    // would fail here.
    ExpectShapes({
        {"TavixEngine", "Font", "TavixEngine.Object",
         {"m_FontTextureRebuildCallback TavixEngine.RebuildCallback",
          "static textureRebuilt System.Action`1<TavixEngine.Font>"}},
        {"TavixEngine", "TextSettings", "System.ValueType",
         {"font TavixEngine.Font", "color TavixEngine.Color", "fontSize System.Int32", "lineSpacing System.Single",
          "richText System.Boolean", "scaleFactor System.Single", "fontStyle System.Int32", "alignment System.Int32",
          "bestFit System.Boolean", "bestFitMinSize System.Int32", "bestFitMaxSize System.Int32",
          "updateBounds System.Boolean", "verticalOverflowMode System.Int32", "horizontalOverflowMode System.Int32",
          "extents TavixEngine.Vector2", "pivot TavixEngine.Vector2", "allowOutOfBounds System.Boolean"}},
        {"TavixEngine", "TextGenerator", "System.Object",
         {"m_Ptr System.IntPtr", "lastText System.String", "lastSettings TavixEngine.TextSettings",
          "hasGenerated System.Boolean", "lastResult System.Boolean", "vertexList " + list + "<TavixEngine.UIVertex>",
          "characterList " + list + "<TavixEngine.UICharInfo>", "lineList " + list + "<TavixEngine.UILineInfo>",
          "verticesFetched System.Boolean", "charactersFetched System.Boolean", "linesFetched System.Boolean"}},
    });
}


TEST_F(StartupClassLayoutTest, GameCenterPlatformKeepsOneCallbackSlotPerRequestAndItsCaches)
{
    const std::string social = "TavixEngine.SocialPlatforms.";
    const std::string boolCallback = "System.Action`1<System.Boolean>";
    const std::string profiles = social + "SocialUserProfile[]";
    const std::string descriptions = social + "SocialAchievementDescription[]";
    // This is a C string, so the rows below wrap "m_Image " in std::string first: two C strings
    // can't be joined with +.
    const char* texture = "TavixEngine.Texture2D";
    // SocialLocalUser lists just its own three fields. The name, ID and image come from its base
    // SocialUserProfile and are checked in that row. The callback slots are all static, so there
    // is one of each for the whole platform.
    ExpectShapes({
        {"TavixEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "System.Object",
         {"static s_AuthenticateCallback " + boolCallback, "static s_FriendsCallback " + boolCallback,
          "static s_DescriptionsCallback System.Action`1<" + descriptions + ">",
          "static s_AchievementsCallback System.Action`1<" + social + "SocialAchievement[]>",
          "static s_ProgressCallback " + boolCallback, "static s_ScoreReportCallback " + boolCallback,
          "static s_ScoreLoadCallback System.Action`1<" + social + "SocialScore[]>",
          "static s_LeaderboardLoadCallback " + boolCallback,
          "static s_UsersCallback System.Action`1<" + profiles + ">", "static s_DescriptionCache " + descriptions,
          "static s_FriendsCache " + profiles, "static s_UsersCache " + profiles,
          "static s_ResetCallback " + boolCallback, "static s_LocalUser " + social + "SocialLocalUser",
          "static s_Leaderboards System.Collections.Generic.List`1<"
          "TavixEngine.SocialPlatforms.GameCenter.GcLeaderboard>"}},
        {"TavixEngine.SocialPlatforms.GameCenter", "GcLeaderboard", "System.Object",
         {"m_InternalLeaderboard System.IntPtr", "m_GenericLeaderboard " + social + "SocialLeaderboard"}},
        {"TavixEngine.SocialPlatforms", "SocialUserProfile", "System.Object",
         {"m_UserName System.String", "m_ID System.String", "m_IsFriend System.Boolean",
          "m_Presence " + social + "UserPresence", std::string("m_Image ") + texture}},
        {"TavixEngine.SocialPlatforms", "SocialLocalUser", social + "SocialUserProfile",
         {"m_Friends " + profiles, "m_Authenticated System.Boolean", "m_Underage System.Boolean"}},
        {"TavixEngine.SocialPlatforms", "SocialAchievement", "System.Object",
         {"m_ID System.String", "m_PercentCompleted System.Double", "m_Completed System.Boolean",
          "m_Hidden System.Boolean", "m_LastReportedDate System.DateTime"}},
        {"TavixEngine.SocialPlatforms", "SocialAchievementDescription", "System.Object",
         {"m_ID System.String", "m_Title System.String", std::string("m_Image ") + texture,
          "m_AchievedDescription System.String", "m_UnachievedDescription System.String", "m_Hidden System.Boolean",
          "m_Points System.Int32"}},
        {"TavixEngine.SocialPlatforms", "SocialScore", "System.Object",
         {"m_Date System.DateTime", "m_FormattedValue System.String", "m_UserID System.String", "m_Rank System.Int32",
          "m_LeaderboardID System.String", "m_Value System.Int64"}},
        {"TavixEngine.SocialPlatforms", "ScoreRange", "System.ValueType", {"from System.Int32", "count System.Int32"}},
        {"TavixEngine.SocialPlatforms", "SocialLeaderboard", "System.Object",
         {"m_LocalUserScore " + social + "SocialScore", "m_MaxRange System.UInt32", "m_Scores " + social + "SocialScore[]",
          "m_Title System.String", "m_UserIDs System.String[]", "m_ID System.String",
          "m_UserScope " + social + "LeaderboardUserScope", "m_Range " + social + "ScoreRange",
          "m_TimeScope " + social + "LeaderboardTimeScope"}},
    });
}

TEST_F(StartupClassLayoutTest, GameCenterPlatformStartsWithEmptyCachesAndNoCallbacks)
{
    using TavixEngine::SocialPlatforms::GameCenter::GameCenterPlatform;
    // The static fields are read straight from C++ below. Running the class constructor first
    // makes sure the caches exist, whatever other tests have used before.
    ravlex::RunClassConstructor(ravlex::ClassOf<GameCenterPlatform>());
    // The caches have different element types, so each is cast to the common Array base; a braced
    // list in a range-for needs one single type.
    for (auto* cache : {static_cast<ravlex::Array*>(GameCenterPlatform::s_DescriptionCache),
                        static_cast<ravlex::Array*>(GameCenterPlatform::s_FriendsCache),
                        static_cast<ravlex::Array*>(GameCenterPlatform::s_UsersCache)})
    {
        // The caches must start as arrays of length zero and not as null, so code can read their
        // length before the first request has been answered. The ASSERT also guards the call on
        // the next line.
        ASSERT_NE(cache, nullptr);
        EXPECT_EQ(cache->Length(), 0);
    }
    ASSERT_NE(GameCenterPlatform::s_Leaderboards, nullptr);
    EXPECT_EQ(GameCenterPlatform::s_Leaderboards->Count(), 0);
    EXPECT_EQ(GameCenterPlatform::s_AuthenticateCallback, nullptr);
    EXPECT_EQ(GameCenterPlatform::s_LocalUser, nullptr); // made on first access, not before
}


TEST_F(StartupClassLayoutTest, GUIStyleCachesItsStatesOffsetsAndFontBehindItsRecord)
{
    const char* state = "TavixEngine.GUIStyleState";
    const char* offset = "TavixEngine.RectOffset";
    // The list is built in declaration order: the record pointer, eight states, three offsets and
    // the font, thirteen entries in all. Reordering these loops would break the comparison just as
    // reordering the class would.
    std::vector<std::string> styleFields = {"m_Ptr System.IntPtr"};
    for (const char* name : {"m_Normal", "m_Hover", "m_Active", "m_Focused", "m_OnNormal", "m_OnHover", "m_OnActive",
                             "m_OnFocused"})
        styleFields.push_back(std::string(name) + " " + state);
    for (const char* name : {"m_Border", "m_Padding", "m_Margin"})
        styleFields.push_back(std::string(name) + " " + offset);
    styleFields.push_back("m_FontInternal TavixEngine.Font");
    // Texture2D is expected with no stored fields of its own, only its base Texture. The state and
    // offset classes each refer back to a GUIStyle beside their own pointer.
    ExpectShapes({
        {"TavixEngine", "GUIStyle", "System.Object", styleFields},
        {"TavixEngine", "GUIStyleState", "System.Object",
         {"m_Ptr System.IntPtr", "m_SourceStyle TavixEngine.GUIStyle", "m_Background TavixEngine.Texture2D"}},
        {"TavixEngine", "RectOffset", "System.Object", {"m_Ptr System.IntPtr", "m_SourceStyle TavixEngine.GUIStyle"}},
        {"TavixEngine", "Texture2D", "TavixEngine.Texture", {}},
    });
}

} // namespace
