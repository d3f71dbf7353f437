// Native plugin calls: the generated registrar and wrappers meet by exported name, each argument and result is
// marshalled as the platform marshals functions of the executable, and an unregistered name raises.
#include "kits/ravlex/PluginCall.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include "kits/ravlex/tests/RaisedMessage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// A record of every field kind, in an order where a swapped pair of fields lands in the wrong kind.
#define RAVLEX_TEST_RECORD_FIELDS(X) \
    X(Flag, visible)                 \
    X(Text, title)                   \
    X(Int32, count)                  \
    X(Text, note)
RAVLEX_PLUGIN_RECORD(TestScriptRecord, TestNativeRecord, RAVLEX_TEST_RECORD_FIELDS)

#define RAVLEX_TEST_PLUGIN_CALLS(X)                                                              \
    X(PluginTakeRecord, "_PluginTakeRecord", int32_t(int32_t, TestScriptRecord*))                \
    X(PluginGreeting, "_PluginGreeting", ravlex::String*(ravlex::String*, int32_t))              \
    X(PluginIsLonger, "_PluginIsLonger", bool(ravlex::String*, bool))                            \
    X(PluginRecord, "_PluginRecord", void(double, int64_t))

namespace {
// What the native side saw: the texts it was handed (copied out) and whether each was NUL-terminated UTF-8.
std::string s_SeenText;
const char* s_SeenPointer = nullptr;
int32_t s_SeenFlag = -1;
double s_SeenReal = 0.0;
int64_t s_SeenInteger = 0;
}

struct SeenRecord {
    bool present = false;
    int32_t visible = -1;
    std::string title;
    bool titleNull = false;
    int32_t count = 0;
    bool noteNull = false;
};
static SeenRecord s_SeenRecord;

namespace PluginTestCalls {
int32_t PluginTakeRecord(int32_t tag, const TestNativeRecord* record)
{
    s_SeenRecord = SeenRecord{};
    s_SeenRecord.present = record != nullptr;
    if (!record)
        return tag;
    s_SeenRecord.visible = record->visible;
    s_SeenRecord.titleNull = record->title == nullptr;
    s_SeenRecord.title = record->title ? record->title : "";
    s_SeenRecord.count = record->count;
    s_SeenRecord.noteNull = record->note == nullptr;
    return tag + record->count;
}
char* PluginGreeting(const char* name, int32_t times)
{
    s_SeenPointer = name;
    s_SeenText = name ? name : "<null>";
    if (!name)
        return nullptr;
    std::string text;
    for (int32_t i = 0; i < times; ++i)
        text += std::string(i ? " " : "") + "hi " + name;
    // The caller frees the result with free().
    return strdup(text.c_str());
}
int32_t PluginIsLonger(const char* text, int32_t strict)
{
    s_SeenFlag = strict;
    const size_t length = text ? std::strlen(text) : 0;
    return strict ? (length > 3 ? 7 : 0) : (length >= 3 ? -1 : 0);
}
void PluginRecord(double real, int64_t integer)
{
    s_SeenReal = real;
    s_SeenInteger = integer;
}
} // namespace PluginTestCalls

RAVLEX_PLUGIN_CALL_REGISTRARS(RAVLEX_TEST_PLUGIN_CALLS, PluginTestCalls, RegisterTestPluginCalls)

namespace plugin_script_side {
RAVLEX_PLUGIN_CALL_WRAPPERS(RAVLEX_TEST_PLUGIN_CALLS)
}

namespace {
using namespace ravlex;

using ravlex_test::RaisedMessage;

TEST(PluginCall, TextsCrossAsFreshUtf8CopiesAndResultsComeBackAsScriptStrings)
{
    RegisterTestPluginCalls();
    String* name = StringNew("caf\xc3\xa9");
    String* greeting = plugin_script_side::PluginGreeting(name, 2);
    EXPECT_EQ(StringToUtf8(greeting), "hi caf\xc3\xa9 hi caf\xc3\xa9");
    EXPECT_EQ(s_SeenText, "caf\xc3\xa9");
    // The native side got a copy of its own, not the script string's characters.
    EXPECT_NE(static_cast<const void*>(s_SeenPointer), static_cast<const void*>(name));
    // Null crosses as null both ways.
    EXPECT_EQ(plugin_script_side::PluginGreeting(nullptr, 1), nullptr);
    EXPECT_EQ(s_SeenText, "<null>");
}

TEST(PluginCall, BooleansCrossAsNonzeroIntegersAndNumbersUnchanged)
{
    RegisterTestPluginCalls();
    // Any nonzero answer is true; true goes as 1.
    EXPECT_TRUE(plugin_script_side::PluginIsLonger(StringNew("four"), true));
    EXPECT_EQ(s_SeenFlag, 1);
    EXPECT_FALSE(plugin_script_side::PluginIsLonger(StringNew("abc"), true));
    EXPECT_TRUE(plugin_script_side::PluginIsLonger(StringNew("abc"), false));
    EXPECT_EQ(s_SeenFlag, 0);
    EXPECT_FALSE(plugin_script_side::PluginIsLonger(StringNew("ab"), false));
    plugin_script_side::PluginRecord(-2.75, INT64_C(-9000000000));
    EXPECT_EQ(s_SeenReal, -2.75);
    EXPECT_EQ(s_SeenInteger, INT64_C(-9000000000));
}

TEST(PluginCall, AnUnregisteredNameRaisesNamingItAndAnotherTypeIsNoMatch)
{
    static const PluginCall<bool()> missing("_PluginMissing");
    EXPECT_EQ(RaisedMessage([] { missing(); }),
              "System.NotSupportedException: The native plugin function _PluginMissing is not registered.");
    // Registered under the name with another C type: still no match.
    RegisterTestPluginCalls();
    static const PluginCall<bool(int32_t)> mistyped("_PluginRecord");
    EXPECT_EQ(RaisedMessage([] { mistyped(1); }),
              "System.NotSupportedException: The native plugin function _PluginRecord is not registered.");
}
TEST(PluginCall, ARecordCrossesByAddressFieldByField)
{
    RegisterTestPluginCalls();
    TestScriptRecord record;
    record.visible = true;
    record.title = StringNew("t\xc3\xaftle");
    record.count = -9;
    EXPECT_EQ(plugin_script_side::PluginTakeRecord(100, &record), 91);
    ASSERT_TRUE(s_SeenRecord.present);
    EXPECT_EQ(s_SeenRecord.visible, 1);
    EXPECT_FALSE(s_SeenRecord.titleNull);
    EXPECT_EQ(s_SeenRecord.title, "t\xc3\xaftle");
    EXPECT_EQ(s_SeenRecord.count, -9);
    EXPECT_TRUE(s_SeenRecord.noteNull);

    record.visible = false;
    record.title = nullptr;
    EXPECT_EQ(plugin_script_side::PluginTakeRecord(5, &record), -4);
    EXPECT_EQ(s_SeenRecord.visible, 0);
    EXPECT_TRUE(s_SeenRecord.titleNull);

    EXPECT_EQ(plugin_script_side::PluginTakeRecord(3, nullptr), 3);
    EXPECT_FALSE(s_SeenRecord.present);
}

} // namespace
