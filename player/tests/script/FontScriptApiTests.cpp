// TavixEngine.Font's texture-rebuilt notification: a dynamic font whose glyph texture is rebuilt empties the text
// mesh cache, lays every TextMesh out again and raises the script event once, for the outermost rebuild only.
// TavixEngine.TextGenerator over its native record: populate, the list fills, dispose, and the settings
// comparison of its cache test.
#include "render/TextMesh.h"
#include "scripting/script/EngineRecords.h"
#include "scripting/script/Font.h"
#include "text_gui/bindings/TextGUIScriptBindings.h"
#include "text_gui/fonts/Font.h"
#include "text_gui/fonts/FontEngine.h"
#include "textures/Texture2D.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/String.h"

#include "player/tests/script/RenderComponentScriptFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
using ScriptFont = TavixEngine::Font;

// Shared by the handlers and the generator hook, so one vector shows the order in which both sides
// ran. SetUp empties it, because a global outlives the test that filled it.
std::vector<std::string> gTrace;
::Font* gNestedFont = nullptr;
// Number of times the text layout hook ran. Creating a TextMesh may run it too, so a test zeroes
// it just before the request it measures.
int gLayouts = 0;

void StaticHandler(ScriptFont* font)
{
    // The null test has to come first: one test raises the event with no font at all, and reading
    // m_CachedPtr would then crash instead of leaving a trace entry.
    gTrace.push_back(font != nullptr && font->m_CachedPtr != nullptr ? "event" : "event without font");
}

void OwnCallback()
{
    gTrace.push_back("own callback");
}

// Distinct printable codes from '!' on, each larger than the 256 x 256 texture can hold at 60 pixels.
std::u16string ManyGlyphs(char16_t first, size_t count)
{
    std::u16string text;
    // Counts accepted codes, not visited ones, so the result has exactly count entries even when
    // the range crosses the skipped 0x7F to 0xA0. ManyGlyphs(0x21, 60) ends at 0x5C,
    // ManyGlyphs(0x100, 60) at 0x13B and ManyGlyphs(0x180, 80) at 0x1CF. These ranges do not
    // overlap, so each request asks for glyphs the others did not.
    for (char16_t code = first; text.size() < count; ++code)
        if (code != 0x7F && (code < 0x80 || code >= 0xA1))
            text.push_back(code);
    return text;
}

bool Request(::Font& font, const std::u16string& text, int32_t size)
{
    // The length is in UTF-16 units. The codes used here all lie below 0x10000, so one unit is one
    // character.
    return font.RequestCharactersInTexture(reinterpret_cast<const uint16_t*>(text.data()),
                                           static_cast<int32_t>(text.size()), size, 0, nullptr, 0);
}

// Each TextMesh layout; the first one, while the nested font is set, rebuilds that font's texture again.
bool CountingGenerate(const TextMeshGeneratorRequest&, TextMeshGeneration&)
{
    ++gLayouts;
    if (::Font* font = gNestedFont)
    {
        // Cleared before the request, because the rebuild it causes can lay the text meshes out
        // again and come back into this function. Were the pointer still set, each pass would
        // start another rebuild without end.
        gNestedFont = nullptr;
        gTrace.push_back("nested rebuild");
        Request(*font, ManyGlyphs(0x100, 60), 60);
    }
    // No geometry is written, so the answer is false. The tests count the calls and need no mesh.
    return false;
}

class FontScriptApiTest : public RenderComponentScriptTest
{
protected:
    // Appends to the base fixture's list instead of replacing it, so the classes that fixture
    // needs stay in.
    std::vector<int32_t> HandOverExtraClasses() override
    {
        std::vector<int32_t> classes = RenderComponentScriptTest::HandOverExtraClasses();
        classes.push_back(ClassIDs::Font);
        classes.push_back(ClassIDs::TextMesh);
        return classes;
    }

    void SetUp() override
    {
        RenderComponentScriptTest::SetUp();
        GetGraphicsCaps().maxTextureSize = 4096;
        gTrace.clear();
        gLayouts = 0;
        gNestedFont = nullptr;
        TextMeshGeneratorHooks hooks;
        hooks.generate = &CountingGenerate;
        SetTextMeshGeneratorHooks(hooks);
    }

    // The hook and the static event would outlive the test, so both are reset while the scene
    // still exists. A handler left in textureRebuilt would also run in the next test and add
    // entries to its trace.
    void TearDown() override
    {
        SetTextMeshGeneratorHooks({});
        ScriptFont::textureRebuilt = nullptr;
        RenderComponentScriptTest::TearDown();
    }

    ::Font& MakeDynamicFont()
    {
        std::ifstream stream(TAVIX_DEJAVU_DIR "/DejaVuSans.ttf", std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
        // EXPECT and not ASSERT: a fatal gtest assertion returns without a value, which does not
        // compile in a function that returns a reference.
        EXPECT_FALSE(bytes.empty());
        auto* font = Create<::Font>(ClassIDs::Font);
        font->SetConvertCase(::Font::kDynamicFont);
        font->SetFontData(bytes.data(), bytes.size());
        font->SetFontSize(16);
        font->SetFontNames({"Unlisted Family"});
        auto* texture = Create<Texture2D>(ClassIDs::Texture2D);
        font->SetTexture(PPtr<Texture>(texture));
        // Comes last, once the font data, size, names and texture it is to work with have all been
        // set.
        font->OnAfterLoad(0);
        return *font;
    }
};

TEST_F(FontScriptApiTest, RebuildLaysTextMeshesOutAgainAndRaisesTheEventOnceForTheOutermost)
{
    // Two text meshes, so that one rebuild gives a layout count of 2 and a pass that stops after
    // the first would show.
    MakeGameObject("First")->AddComponentInternal(Create<Component>(ClassIDs::TextMesh));
    MakeGameObject("Second")->AddComponentInternal(Create<Component>(ClassIDs::TextMesh));
    ::Font& font = MakeDynamicFont();
    // The script object must exist before the rebuild. A font that has none raises no event,
    // static handlers included, as the next test shows.
    ScriptFont* wrapper = Wrap<ScriptFont>(&font);
    ScriptFont::AddTextureRebuiltHandler(TavixEngine::FontTextureRebuiltHandler::WrapNative(&StaticHandler));
    wrapper->m_FontTextureRebuildCallback = TavixEngine::FontRebuildCallback::WrapNative(&OwnCallback);

    // Glyphs that fit add nothing but themselves.
    gLayouts = 0;
    ASSERT_TRUE(Request(font, u"AB", 0));
    EXPECT_EQ(gLayouts, 0);
    EXPECT_TRUE(gTrace.empty());

    // A full texture: both text meshes are laid out again, then the static handlers and the font's own callback.
    ASSERT_TRUE(Request(font, ManyGlyphs(0x21, 60), 60));
    // One layout for each of the two text meshes, none repeated.
    EXPECT_EQ(gLayouts, 2);
    EXPECT_EQ(gTrace, (std::vector<std::string>{"event", "own callback"}));

    // A rebuild raised while the text meshes are laid out again raises nothing of its own.
    gTrace.clear();
    // From here the first layout of the coming rebuild requests 60 more glyphs from the same font,
    // which puts a second rebuild inside the first.
    gLayouts = 0;
    gNestedFont = &font;
    ASSERT_TRUE(Request(font, ManyGlyphs(0x180, 80), 60));
    // A single event although two rebuilds ran, and it follows the nested one, so handlers run
    // only after the outermost rebuild has finished its layouts.
    EXPECT_EQ(gTrace, (std::vector<std::string>{"nested rebuild", "event", "own callback"}));
    // Only a lower bound: the nested rebuild may add layouts of its own to the two of the outer
    // one.
    EXPECT_GE(gLayouts, 2);
}

TEST_F(FontScriptApiTest, AFontWithoutAScriptObjectRaisesNothing)
{
    ::Font& font = MakeDynamicFont();
    // The handler is registered on purpose: the empty trace then comes from the missing script
    // object and not from a missing subscriber.
    ScriptFont::AddTextureRebuiltHandler(TavixEngine::FontTextureRebuiltHandler::WrapNative(&StaticHandler));
    ASSERT_TRUE(Request(font, ManyGlyphs(0x21, 60), 60));
    EXPECT_TRUE(gTrace.empty());
    // Also shows that the request and its rebuild did not create a script object along the way.
    EXPECT_EQ(font.GetScriptWrapper(), nullptr);
}

TEST_F(FontScriptApiTest, InvokingWithoutAFontRunsTheHandlersThenRaisesNullReference)
{
    ScriptFont::AddTextureRebuiltHandler(TavixEngine::FontTextureRebuiltHandler::WrapNative(&StaticHandler));
    EXPECT_EQ(RaisedMessage([] { ScriptFont::InvokeTextureRebuilt_Internal(nullptr); }),
              "Object reference not set to an instance of an object");
    // The entry proves that the static handlers ran before the exception; a null check at the
    // start would have left the trace empty.
    EXPECT_EQ(gTrace, (std::vector<std::string>{"event without font"}));
}

using TavixEngine::TextGenerator;
using TavixEngine::TextSettings;

// Builds on the font fixture for its dynamic font and adds the text bindings the generator calls
// into.
class TextGeneratorScriptApiTest : public FontScriptApiTest
{
protected:
    void SetUp() override
    {
        FontScriptApiTest::SetUp();
        RegisterTextGUIScriptBindings();
    }

    // Wraps the font, so the settings refer to a script object. Fields not set here keep the
    // defaults of TextSettings, and the comparison cases below rely on those being different from
    // the values they assign.
    TextSettings Settings(::Font& font)
    {
        TextSettings settings;
        settings.font = Wrap<ScriptFont>(&font);
        settings.color = TavixEngine::Color{1.0f, 1.0f, 1.0f, 1.0f};
        settings.fontSize = 16;
        settings.lineSpacing = 1.0f;
        settings.scaleFactor = 1.0f;
        settings.horizontalOverflowMode = 1;
        settings.verticalOverflowMode = 1;
        settings.extents = TavixEngine::Vector2{200.0f, 50.0f};
        settings.pivot = TavixEngine::Vector2{0.0f, 1.0f};
        return settings;
    }
};

TEST_F(TextGeneratorScriptApiTest, DefaultConstructorReservesForFiftyCharactersAndPopulates)
{
    ::Font& font = MakeDynamicFont();
    TextGenerator* generator = ravlex::New<TextGenerator>();
    // One position more than the 50 characters, for the end of the text: 51 positions of four
    // vertices make 204.
    EXPECT_EQ(generator->vertexList->Capacity(), 51 * 4);
    EXPECT_EQ(generator->characterList->Capacity(), 51);
    EXPECT_EQ(generator->lineList->Capacity(), 20);
    ASSERT_NE(generator->m_Ptr, nullptr);
    EXPECT_EQ(generator->get_vertexCount(), 0);

    // "Hello" on one line: four vertices for each of the six positions, six cursors, one line.
    ASSERT_TRUE(generator->Populate(ravlex::StringNew("Hello"), Settings(font)));
    // Five letters and the end position make 6, and 6 x 4 = 24.
    EXPECT_EQ(generator->get_vertexCount(), 24);
    EXPECT_EQ(generator->get_characterCount(), 6);
    EXPECT_EQ(generator->get_lineCount(), 1);
    // Best fit is off in these settings, so the size reported is the requested 16.
    EXPECT_EQ(generator->get_fontSizeUsedForBestFit(), 16);
    EXPECT_EQ(generator->GetVerticesArray()->Length(), 24);
    EXPECT_EQ(generator->GetCharactersArray()->Length(), 6);
    EXPECT_EQ(generator->GetLinesArray()->Length(), 1);
    const TavixEngine::Rect extents = generator->get_rectExtents();
    // The rectangle is 0.0001 larger than the 200 x 50 asked for. EXPECT_FLOAT_EQ accepts four
    // float steps, about 0.00006 at 200, so a plain 200 would fail.
    EXPECT_FLOAT_EQ(extents.m_Width, 200.0001f);
    EXPECT_FLOAT_EQ(extents.m_Height, 50.0001f);

    // A null font: false, and the counts read 0.
    TextSettings noFont = Settings(font);
    noFont.font = nullptr;
    EXPECT_FALSE(generator->Populate(ravlex::StringNew("Hello"), noFont));
    // The 24 vertices of the earlier successful call must not remain readable after a failed one.
    EXPECT_EQ(generator->get_vertexCount(), 0);
    EXPECT_EQ(generator->GetVerticesArray()->Length(), 0);
    // The native generator goes with Dispose, as the finalizer would free it.
    generator->Dispose_cpp();
}

TEST_F(TextGeneratorScriptApiTest, ListFillsReplaceShortItemArraysAndReuseLongOnes)
{
    ::Font& font = MakeDynamicFont();
    TextGenerator* generator = ravlex::New<TextGenerator>();
    ASSERT_TRUE(generator->Populate(ravlex::StringNew("Ab"), Settings(font)));

    // Room for one item where "Ab" yields three (two letters and the end position), so the fill
    // has to replace the array.
    auto* shortList = ravlex::New<ravlex::List<TavixEngine::UICharInfo>>(1);
    ravlex::ArrayOf<TavixEngine::UICharInfo>* shortItems = shortList->_items;
    const int32_t shortVersion = shortList->_version;
    generator->GetCharacters(shortList);
    EXPECT_NE(shortList->_items, shortItems);
    EXPECT_EQ(shortList->_items->Length(), 3);
    EXPECT_EQ(shortList->Count(), 3);
    // The whole fill counts as one change of the list, however many items it writes.
    EXPECT_EQ(shortList->_version, shortVersion + 1);
    const TavixEngine::UICharInfo* fromArray = generator->GetCharactersArray()->Elements();
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(shortList->_items->Elements()[i].cursorPos.x, fromArray[i].cursorPos.x);
        EXPECT_EQ(shortList->_items->Elements()[i].charWidth, fromArray[i].charWidth);
    }
    EXPECT_GT(fromArray[1].cursorPos.x, fromArray[0].cursorPos.x);

    auto* longList = ravlex::New<ravlex::List<TavixEngine::UILineInfo>>(4);
    ravlex::ArrayOf<TavixEngine::UILineInfo>* longItems = longList->_items;
    // A marker beyond the single line that will be written. It has to survive, which shows that a
    // reused array is not cleared past the new count.
    longItems->Elements()[3] = TavixEngine::UILineInfo{77, 88};
    generator->GetLines(longList);
    EXPECT_EQ(longList->_items, longItems);
    EXPECT_EQ(longList->Count(), 1);
    EXPECT_EQ(longItems->Elements()[0].startCharIdx, 0);
    EXPECT_EQ(longItems->Elements()[3].startCharIdx, 77);
    EXPECT_EQ(longItems->Elements()[3].height, 88);

    EXPECT_EQ(RaisedMessage([&] { generator->GetVertices(nullptr); }), "The results list cannot be null");
    generator->Dispose_cpp();
}

TEST_F(TextGeneratorScriptApiTest, DisposeTwiceFreesOnceAndLaterCallsRaiseGetRef)
{
    TextGenerator* generator = ravlex::New<TextGenerator>();
    // Dispose_cpp sets m_Ptr to null, and that null makes the second call do nothing.
    generator->Dispose_cpp();
    EXPECT_EQ(generator->m_Ptr, nullptr);
    generator->Dispose_cpp();
    EXPECT_EQ(RaisedMessage([&] { generator->get_vertexCount(); }), "GetRef");
    EXPECT_EQ(RaisedMessage([&] { generator->GetLinesArray(); }), "GetRef");
    // The list is checked before the receiver.
    EXPECT_EQ(RaisedMessage([&] { generator->GetLines(nullptr); }), "The results list cannot be null");
    // A valid list passes the first check, so this call reaches the disposed generator and gets
    // the other message.
    EXPECT_EQ(RaisedMessage([&] { generator->GetLines(ravlex::New<ravlex::List<TavixEngine::UILineInfo>>()); }),
              "GetRef");
}

TEST_F(TextGeneratorScriptApiTest, SettingsCompareColoursAsBytesFloatsApproximatelyAndTheFontLast)
{
    ::Font& first = MakeDynamicFont();
    ::Font& second = MakeDynamicFont();
    TextSettings base = Settings(first);
    // 0.5 x 255 = 127.5 and 0.501 x 255 = 127.755 both become byte 127, while 0.51 x 255 = 130.05
    // becomes 130.
    base.color.r = 0.5f;
    struct Case
    {
        const char* name;
        void (*change)(TextSettings&);
        bool same;
    } cases[] = {
        {"unchanged", [](TextSettings&) {}, true},
        {"red 0.5 against 0.501: both 127", [](TextSettings& s) { s.color.r = 0.501f; }, true},
        {"red 0.51: 130", [](TextSettings& s) { s.color.r = 0.51f; }, false},
        {"font size", [](TextSettings& s) { s.fontSize = 17; }, false},
        {"scale within the relative tolerance", [](TextSettings& s) { s.scaleFactor = 1.0000005f; }, true},
        {"line spacing", [](TextSettings& s) { s.lineSpacing = 1.01f; }, false},
        {"style", [](TextSettings& s) { s.fontStyle = 1; }, false},
        {"rich text", [](TextSettings& s) { s.richText = true; }, false},
        {"alignment", [](TextSettings& s) { s.alignment = 4; }, false},
        {"best fit", [](TextSettings& s) { s.bestFit = true; }, false},
        {"min size", [](TextSettings& s) { s.bestFitMinSize = 3; }, false},
        {"max size", [](TextSettings& s) { s.bestFitMaxSize = 3; }, false},
        {"bounds", [](TextSettings& s) { s.updateBounds = true; }, false},
        {"vertical overflow", [](TextSettings& s) { s.verticalOverflowMode = 0; }, false},
        {"horizontal overflow", [](TextSettings& s) { s.horizontalOverflowMode = 0; }, false},
        {"extents", [](TextSettings& s) { s.extents.x = 201.0f; }, false},
        {"extents within the tolerance", [](TextSettings& s) { s.extents.x = 200.0001f; }, true},
        {"pivot", [](TextSettings& s) { s.pivot.y = 0.5f; }, false},
        {"last flag is not compared", [](TextSettings& s) { s.allowOutOfBounds = true; }, true},
    };
    for (const Case& c : cases)
    {
        // A fresh copy for each case, so exactly one field differs from base and an earlier change
        // cannot decide a later result.
        TextSettings changed = base;
        c.change(changed);
        EXPECT_EQ(base.SameAs(changed), c.same) << c.name;
    }
    TextSettings otherFont = base;
    // Both fonts come from the same file with the same setup, so only the identity of the font
    // object can tell them apart.
    otherFont.font = Wrap<ScriptFont>(&second);
    EXPECT_FALSE(base.SameAs(otherFont));

    // The approximate rule: relative for large values, an absolute floor near zero.
    EXPECT_TRUE(TextSettings::SameVector(TavixEngine::Vector2{1000.0f, 0.0f}, TavixEngine::Vector2{1000.0005f, 0.0f}));
    // The floor is lower than 1e-37, so next to zero even this tiny difference counts. The pair
    // above differs by about 0.0005 and passes, since that is only half a millionth of 1000.
    EXPECT_FALSE(TextSettings::SameVector(TavixEngine::Vector2{0.0f, 0.0f}, TavixEngine::Vector2{0.0f, 1e-37f}));
    EXPECT_TRUE(TextSettings::SameColor(TavixEngine::Color{0.5f, 0, 0, 1}, TavixEngine::Color{0.501f, 0, 0, 1}));
    EXPECT_FALSE(TextSettings::SameColor(TavixEngine::Color{0.5f, 0, 0, 1}, TavixEngine::Color{0.51f, 0, 0, 1}));
    // Channels beyond 0..1 clamp.
    EXPECT_TRUE(TextSettings::SameColor(TavixEngine::Color{2.0f, -1.0f, 0, 1}, TavixEngine::Color{1.0f, 0.0f, 0, 1}));
}
} // namespace
