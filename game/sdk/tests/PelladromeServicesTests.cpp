// The analytics service's common properties, events, user updates and purchases, and the portal's stored button
// values, its engine-drawn rectangle and its cached button texture.
#include "game/sdk/tests/SdkFacadeFixture.h"

#include "scripting/script/Texture.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/FileStream.h"
#include "kits/ravlex/tests/ScriptErrorText.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace sdk_facade_tests {

namespace {

namespace names = game::names;
using game::PelladromeDictionary;
using game::PelladromeScriptApi;

// Drives the analytics and portal objects through SdkFacadeFixture and checks what reaches the
// native side. A test normally calls Start(), which initializes the API for a platform number and
// then clears the recorded calls and log, so the expectations see only what the test itself
// caused. Platform 8 stands for a working bridge here and platform 7 for one that is off. The
// provider tests share one call counter, which the provider raises and the tests read.
// CountingProvider sets it back to zero, so a count must be checked before another provider is
// made.
int32_t& ProviderCalls()
{
    static int32_t calls = 0;
    return calls;
}

// Answers {"lvl": n} with n its call number; raises on the calls the test says.
game::CommonPropertiesProvider* CountingProvider(int32_t raiseOnCall)
{
    // Counting restarts with the provider's creation, not with its installation, so a test needs
    // no reset of its own.
    ProviderCalls() = 0;
    return game::CommonPropertiesProvider::Bind([raiseOnCall]() -> PelladromeDictionary* {
        // The counter goes up before the raise below, so a failed request still uses up a number.
        // With raiseOnCall 1, the first request raises and the second answers {"lvl":2}. Numbers
        // start at 1, so a raiseOnCall of 0 never raises.
        const int32_t call = ++ProviderCalls();
        if (call == raiseOnCall)
            ravlex::Raise<ravlex::InvalidOperationException>("provider failed");
        PelladromeDictionary* properties = ravlex::New<PelladromeDictionary>();
        properties->Add(ravlex::StringNew("lvl"), ravlex::BoxValue<int32_t>(call));
        return properties;
    });
}

// Builds a dictionary with a single entry. Callers that need more entries add them to the returned
// object.
PelladromeDictionary* Fields(const char* key, ravlex::Object* value)
{
    PelladromeDictionary* fields = ravlex::New<PelladromeDictionary>();
    fields->Add(ravlex::StringNew(key), value);
    return fields;
}

class PelladromeAnalyticsTest : public SdkFacadeTest {};

// The provider is asked once when it is set and once more for each of the two events, which gives
// the three calls. The growing "lvl" numbers prove that an event carries a fresh answer and not
// the one sent at installation.
TEST_F(PelladromeAnalyticsTest, AProviderIsAskedForEveryEvent)
{
    game::PelladromeAnalytics* analytics = Start()->analytics;
    analytics->SetCommonPropertiesProvider(CountingProvider(0));
    analytics->AddEvent(Text("a"), Fields("n", ravlex::BoxValue<int32_t>(1)));
    analytics->AddEventJson(Text("b"), Text("{\"raw\":true}"));
    EXPECT_EQ(ProviderCalls(), 3);
    EXPECT_EQ(World().calls, (std::vector<std::string>{"_SetCommonPropertiesJSON(\"{\"lvl\":1}\")",
                                                       "_AddAnalyticsEvent(\"a\",\"{\"n\":1}\",\"{\"lvl\":2}\")",
                                                       "_AddAnalyticsEvent(\"b\",\"{\"raw\":true}\",\"{\"lvl\":3}\")"}));
    // Answers from the provider are passed on without being kept: the stored text stays null while
    // a provider is the source.
    EXPECT_EQ(analytics->commonPropertiesJSON, nullptr);
}

TEST_F(PelladromeAnalyticsTest, SettingOneSourceClearsTheOther)
{
    game::PelladromeAnalytics* analytics = Start()->analytics;
    // Setting the provider asks it once at once, so the counter stands at 1 before the JSON text
    // takes over.
    analytics->SetCommonPropertiesProvider(CountingProvider(0));
    analytics->SetCommonPropertiesJson(Text("{\"t\":1}"));
    EXPECT_EQ(analytics->commonPropertiesProvider, nullptr);
    // With the JSON text as the source, this event must not reach the old provider, so the counter
    // stays at 1.
    analytics->AddEvent(Text("e"), ravlex::New<PelladromeDictionary>());
    EXPECT_EQ(ProviderCalls(), 1) << "only while it was set";
    // Making this provider puts the shared counter back to zero, which is why the count was
    // checked first.
    analytics->SetCommonPropertiesProvider(CountingProvider(0));
    EXPECT_EQ(analytics->commonPropertiesJSON, nullptr);
    // The dictionary form stores strict JSON: the "$" key is left out.
    PelladromeDictionary* properties = Fields("$hidden", ravlex::BoxValue<int32_t>(1));
    // An ordinary key beside the "$" key shows that just the offending entry is dropped and the
    // rest is still written.
    properties->Add(Text("mode"), Text("duel"));
    analytics->SetCommonProperties(properties);
    EXPECT_EQ(analytics->commonPropertiesProvider, nullptr);
    EXPECT_EQ(Utf8(analytics->commonPropertiesJSON), "{\"mode\":\"duel\"}");
    EXPECT_EQ(World().calls.back(), "_SetCommonPropertiesJSON(\"{\"mode\":\"duel\"}\")");
}

TEST_F(PelladromeAnalyticsTest, WithoutEitherSourceTheDefaultTextIsSent)
{
    game::PelladromeAnalytics* analytics = Start()->analytics;
    analytics->AddEventJson(Text("e"), Text("{}"));
    // With neither a provider nor a stored text, the third native argument falls back to the
    // default constant.
    EXPECT_EQ(World().calls,
              (std::vector<std::string>{std::string("_AddAnalyticsEvent(\"e\",\"{}\",\"") +
                                        names::DefaultCommonProperties + "\")"}));
    // The text that went out is also logged as an information line, hence the "I " head in front
    // of the log prefix.
    EXPECT_EQ(World().logged.back(), std::string("I ") + names::LogPrefix + names::AddEventCommonPropertiesLog +
                                         names::DefaultCommonProperties);
}

TEST_F(PelladromeAnalyticsTest, AProviderThatRaisesSendsNothingAndIsAskedAgain)
{
    game::PelladromeAnalytics* analytics = Start()->analytics;
    // The field is written directly because SetCommonPropertiesProvider would ask the provider at
    // once and use up call 1, the one that must raise inside AddEvent.
    analytics->commonPropertiesProvider = CountingProvider(1);
    EXPECT_EQ(ravlex_test::RaisedBy([&] { analytics->AddEvent(Text("e"), ravlex::New<PelladromeDictionary>()); }),
              "InvalidOperationException: provider failed");
    // The provider is asked before the native call is made, so its error leaves no half-sent event
    // behind.
    EXPECT_TRUE(World().calls.empty());
    // The failure did not remove the provider. It is asked again, and this second request answers
    // with 2.
    analytics->AddEvent(Text("e"), ravlex::New<PelladromeDictionary>());
    EXPECT_EQ(ProviderCalls(), 2);
    EXPECT_EQ(World().calls, (std::vector<std::string>{"_AddAnalyticsEvent(\"e\",\"{}\",\"{\"lvl\":2}\")"}));
}

TEST_F(PelladromeAnalyticsTest, UserUpdatesAreLenientAndTheOtherCallsForward)
{
    game::PelladromeAnalytics* analytics = Start()->analytics;
    // User updates keep a "$" key, unlike the strict writer used for common properties and
    // purchase fields.
    analytics->UpdateGameUser(Fields("$level", ravlex::BoxValue<int32_t>(12)));
    // The JSON form is forwarded without parsing, so even this unclosed text arrives unchanged.
    analytics->UpdateGameUserJson(Text("[raw"));
    analytics->AddFilterType(Text("boss"));
    analytics->SetMessagingButtonCallback(Text("Menu"), Text("OnOffer"));
    analytics->Start();
    // One dictionary serves several purchase calls below. It must come out as {"gem":3} each time,
    // so writing it may not change it.
    PelladromeDictionary* fields = Fields("gem", ravlex::BoxValue<int64_t>(3));
    analytics->StartPurchase(Text("pack"), 2, fields);
    analytics->FinishPurchase(Text("ok"), Text("tx1"), fields);
    analytics->FinishPurchaseJson(Text("ok"), Text("tx2"), Text("{\"j\":1}"));
    // The last argument has no place in the native call: the expected line holds the same three
    // arguments as the plain FinishPurchase.
    analytics->FinishPurchaseWithIgnored(Text("fail"), Text("tx3"), fields, Text("ignored"));
    analytics->FinishPurchaseWithReceipt(Text("ok"), Text("pack"), Text("rcpt"), fields);
    analytics->FinishPurchaseWithReceiptJson(Text("ok"), Text("pack"), Text("rcpt"), Text("{}"));
    // The whole list is compared, so a missing, extra or reordered native call fails the test.
    // Quotes inside the JSON are not escaped by the recorder, which is why they appear bare within
    // the outer quotes.
    EXPECT_EQ(World().calls,
              (std::vector<std::string>{"_UpdateGameUser(\"{\"$level\":12}\")", "_UpdateGameUser(\"[raw\")",
                                        "_AddAnalyticsFilterType(\"boss\")",
                                        "_SetMessagingButtonCallback(\"Menu\",\"OnOffer\")", "_StartAnalytics()",
                                        "_StartPurchaseEvent(\"pack\",2,\"{\"gem\":3}\")",
                                        "_FinishPurchaseEvent(\"ok\",\"tx1\",\"{\"gem\":3}\")",
                                        "_FinishPurchaseEvent(\"ok\",\"tx2\",\"{\"j\":1}\")",
                                        "_FinishPurchaseEvent(\"fail\",\"tx3\",\"{\"gem\":3}\")",
                                        "_FinishPurchaseEventWithReceipt(\"ok\",\"pack\",\"rcpt\",\"{\"gem\":3}\")",
                                        "_FinishPurchaseEventWithReceipt(\"ok\",\"pack\",\"rcpt\",\"{}\")"}));
}

TEST_F(PelladromeAnalyticsTest, APurchaseIsWrittenOnlyForABridgeThatSendsIt)
{
    PelladromeScriptApi* api = Start();
    // The portal's purchase call ends in the same native entry point as the analytics one, with an
    // empty object for the fields it does not take.
    api->portal->TrackPurchase(Text("gem"), 2);
    api->analytics->TrackPurchaseWithFields(Text("gem"), 3, Fields("$x", ravlex::BoxValue<int32_t>(1)));
    EXPECT_EQ(World().calls, (std::vector<std::string>{"_TrackPurchaseEvent(\"gem\",2,\"{}\")",
                                                       "_TrackPurchaseEvent(\"gem\",3,\"{}\")"}));
    EXPECT_EQ(Warnings().size(), 2u) << "the strict key's two warnings";

    // The API object made for platform 8 is dropped before the second start on platform 7. The old
    // pointer is replaced straight after.
    PelladromeScriptApi::ResetForTesting();
    api = Start(7);
    api->analytics->TrackPurchase(Text("gem"), 2);
    // The same "$x" field that produced two warnings above must now produce none, which shows that
    // the fields are not even written as JSON when the bridge is off.
    api->analytics->TrackPurchaseWithFields(Text("gem"), 3, Fields("$x", ravlex::BoxValue<int32_t>(1)));
    EXPECT_TRUE(World().calls.empty());
    EXPECT_TRUE(Warnings().empty()) << "no JSON was written, so no warning";
}

class PelladromePortalTest : public SdkFacadeTest {};

TEST_F(PelladromePortalTest, TheStoredButtonValuesAnswerTheGettersAndAreSentOnlyWhenSet)
{
    // Initialize is called directly because Start() would clear the very calls this test needs to
    // inspect.
    World().platform = 8;
    PelladromeScriptApi* api = PelladromeScriptApi::Initialize(1, Text("k"));
    // An ASSERT, since the next check indexes the first call and must not run on an empty list.
    ASSERT_EQ(World().calls.size(), 1u);
    EXPECT_EQ(World().calls[0].rfind("_Initialize(", 0), 0u) << "the initial button values are never sent";
    game::PelladromePortal* portal = api->portal;
    EXPECT_TRUE(portal->IsButtonHidden());
    EXPECT_TRUE(portal->IsNativeButton());
    EXPECT_EQ(portal->buttonSize, 64);
    // Drops the initialization call so that the final comparison lists the five button calls
    // alone.
    World().calls.clear();
    // Negative positions are forwarded as they are, without clamping.
    portal->SetButtonX(-100);
    portal->SetButtonY(30);
    portal->SetButtonSize(48);
    portal->SetNativeButton(false);
    // ShowButton both sends its native call and clears the stored hidden flag, which is what
    // IsButtonHidden answers from.
    portal->ShowButton();
    EXPECT_FALSE(portal->IsButtonHidden());
    EXPECT_FALSE(portal->IsNativeButton());
    EXPECT_EQ(World().calls, (std::vector<std::string>{"_SetButtonX(-100)", "_SetButtonY(30)", "_SetButtonSize(48)",
                                                       "_SetNativeButton(0)", "_ShowButton()"}));
}

TEST_F(PelladromePortalTest, HidingTheButtonHoldsWithTheBridgeOff)
{
    // On platform 7 the flag must still follow show and hide, although no native call is made,
    // because the getter reads the stored value.
    game::PelladromePortal* portal = Start(7)->portal;
    portal->ShowButton();
    EXPECT_FALSE(portal->IsButtonHidden());
    portal->HideButton();
    EXPECT_TRUE(portal->IsButtonHidden());
    EXPECT_TRUE(World().calls.empty());
}

// The x position and both sides scale by screen width / 1024, and the y position by screen height
// / 768. On the 2048 by 1536 screen both factors are 2, so -100 becomes -200 and 48 becomes 96.
TEST_F(PelladromePortalTest, TheButtonRectangleScalesFromTheReferenceScreen)
{
    game::PelladromePortal* portal = Start(7)->portal;
    struct Case {
        int32_t width, height, x, y, size;
        // The one expected side serves for width and height alike.
        float ex, ey, eside;
    };
    // The second row's values: 1334 * 37 / 1024 = 48.2, 750 * 501 / 768 = 489.3, 1334 * 64 / 1024 = 83.4, truncated.
    const Case cases[] = {{2048, 1536, -100, -100, 48, -200, -200, 96},
                          {1334, 750, 37, 501, 64, 48, 489, 83},
                          // 1000 * -1 / 1024 = -0.98 truncates toward zero, to 0 (not -1).
                          {1000, 768, -1, 1, 1, 0, 1, 0}};
    for (const Case& c : cases) {
        World().screenWidth = c.width;
        World().screenHeight = c.height;
        // The rectangle is worked out from the stored fields and the current screen size at each
        // call, so the rows need no restart between them.
        portal->buttonX = c.x;
        portal->buttonY = c.y;
        portal->buttonSize = c.size;
        const TavixEngine::Rect rect = portal->GetButtonRect();
        EXPECT_EQ(rect.m_XMin, c.ex) << c.width;
        EXPECT_EQ(rect.m_YMin, c.ey) << c.width;
        EXPECT_EQ(rect.m_Width, c.eside) << c.width;
        // The height follows the width's factor, keeping the button square: at 1334 by 750, a size
        // of 64 gives 83, where the height's factor would give 62.
        EXPECT_EQ(rect.m_Height, c.eside) << c.width;
    }
}

TEST_F(PelladromePortalTest, TheButtonTextureIsCachedWhileItLivesAndBlankWithTheBridgeOff)
{
    game::PelladromePortal* portal = Start(7)->portal;
    // A size other than the initial 64 shows that the blank texture is made from the stored button
    // size.
    portal->buttonSize = 40;
    TavixEngine::Texture2D* first = portal->GetButtonTexture();
    // The second request answers the same object, and the single "create" line and single warning
    // confirm that nothing was made twice.
    EXPECT_EQ(portal->GetButtonTexture(), first);
    EXPECT_EQ(World().textures, (std::vector<std::string>{"create 40x40"}));
    EXPECT_EQ(Warnings(), (std::vector<std::string>{names::UnavailableButtonImageWarning}));
    // The portal still holds a non-null pointer after this. Only the engine's comparison, which
    // consults the live set, can tell that the texture is gone, so a raw null test would not pass
    // here.
    World().liveTextures.erase(first); // the engine destroyed it
    TavixEngine::Texture2D* second = portal->GetButtonTexture();
    EXPECT_NE(second, first);
    EXPECT_EQ(portal->buttonTexture, second);
    EXPECT_EQ(World().textures, (std::vector<std::string>{"create 40x40", "create 40x40"}));
    EXPECT_TRUE(World().calls.empty());
}

TEST_F(PelladromePortalTest, TheRenderedImageIsLoadedAndAMissingFileRaisesAndStoresNothing)
{
    // The process id in the name keeps test processes running side by side out of each other's
    // folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("sdk_facade_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Set before the portal reads the image and emptied at the end, so that later tests do not
    // inherit this folder.
    ravlex::SetFileRoots({folder.string()});
    const std::string image = (folder / "pelk.png").string();
    // The unnamed stream closes at the end of this statement, so the file is complete before it is
    // read. It holds 8 signature bytes and 10 digits, which gives the 18 bytes expected below;
    // binary mode keeps the line ends from being changed.
    std::ofstream(image, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n0123456789", 18);
    game::PelladromePortal* portal = Start()->portal;
    World().answers["_RenderButtonImage"] = image;
    TavixEngine::Texture2D* texture = portal->GetButtonTexture();
    EXPECT_EQ(portal->buttonTexture, texture);
    // A texture of the stored button size is created first, and the file's bytes are then loaded
    // into it.
    EXPECT_EQ(World().textures, (std::vector<std::string>{"create 64x64", "load 18 bytes"}));
    EXPECT_EQ(World().calls, (std::vector<std::string>{"_RenderButtonImage()"}));

    // Clearing both the live set and the stored pointer forces the next request to render again
    // instead of answering from the cache.
    World().liveTextures.clear();
    portal->buttonTexture = nullptr;
    World().answers["_RenderButtonImage"] = (folder / "missing.png").string();
    // Only the error's type is compared, as a prefix, because the rest of the message may depend
    // on the temporary folder.
    EXPECT_EQ(ravlex_test::RaisedBy([&] { portal->GetButtonTexture(); }).rfind("FileNotFoundException: ", 0), 0u);
    // A failed load must leave the field empty, so that a broken texture is never taken for a
    // cached one.
    EXPECT_EQ(portal->buttonTexture, nullptr);
    ravlex::SetFileRoots({});
    std::filesystem::remove_all(folder);
}

} // namespace

} // namespace sdk_facade_tests
