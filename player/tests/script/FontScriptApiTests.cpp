// TavixEngine.Font's texture-rebuilt notification: a dynamic font whose glyph texture is rebuilt empties the text
// mesh cache, lays every TextMesh out again and raises the script event once, for the outermost rebuild only.
#include "render/TextMesh.h"
#include "scripting/script/Font.h"
#include "text_gui/fonts/Font.h"
#include "text_gui/fonts/FontEngine.h"
#include "textures/Texture2D.h"

#include "kits/ravlex/Exception.h"

#include "player/tests/script/RenderComponentScriptFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
using ScriptFont = TavixEngine::Font;

std::vector<std::string> gTrace;
::Font* gNestedFont = nullptr;
int gLayouts = 0;

void StaticHandler(ScriptFont* font)
{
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
    for (char16_t code = first; text.size() < count; ++code)
        if (code != 0x7F && (code < 0x80 || code >= 0xA1))
            text.push_back(code);
    return text;
}

bool Request(::Font& font, const std::u16string& text, int32_t size)
{
    return font.RequestCharactersInTexture(reinterpret_cast<const uint16_t*>(text.data()),
                                           static_cast<int32_t>(text.size()), size, 0, nullptr, 0);
}

// Each TextMesh layout; the first one, while the nested font is set, rebuilds that font's texture again.
bool CountingGenerate(const TextMeshGeneratorRequest&, TextMeshGeneration&)
{
    ++gLayouts;
    if (::Font* font = gNestedFont)
    {
        gNestedFont = nullptr;
        gTrace.push_back("nested rebuild");
        Request(*font, ManyGlyphs(0x100, 60), 60);
    }
    return false;
}

class FontScriptApiTest : public RenderComponentScriptTest
{
protected:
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
        EXPECT_FALSE(bytes.empty());
        auto* font = Create<::Font>(ClassIDs::Font);
        font->SetConvertCase(::Font::kDynamicFont);
        font->SetFontData(bytes.data(), bytes.size());
        font->SetFontSize(16);
        font->SetFontNames({"Unlisted Family"});
        auto* texture = Create<Texture2D>(ClassIDs::Texture2D);
        font->SetTexture(PPtr<Texture>(texture));
        font->OnAfterLoad(0);
        return *font;
    }
};

TEST_F(FontScriptApiTest, RebuildLaysTextMeshesOutAgainAndRaisesTheEventOnceForTheOutermost)
{
    MakeGameObject("First")->AddComponentInternal(Create<Component>(ClassIDs::TextMesh));
    MakeGameObject("Second")->AddComponentInternal(Create<Component>(ClassIDs::TextMesh));
    ::Font& font = MakeDynamicFont();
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
    EXPECT_EQ(gLayouts, 2);
    EXPECT_EQ(gTrace, (std::vector<std::string>{"event", "own callback"}));

    // A rebuild raised while the text meshes are laid out again raises nothing of its own.
    gTrace.clear();
    gLayouts = 0;
    gNestedFont = &font;
    ASSERT_TRUE(Request(font, ManyGlyphs(0x180, 80), 60));
    EXPECT_EQ(gTrace, (std::vector<std::string>{"nested rebuild", "event", "own callback"}));
    EXPECT_GE(gLayouts, 2);
}

TEST_F(FontScriptApiTest, AFontWithoutAScriptObjectRaisesNothing)
{
    ::Font& font = MakeDynamicFont();
    ScriptFont::AddTextureRebuiltHandler(TavixEngine::FontTextureRebuiltHandler::WrapNative(&StaticHandler));
    ASSERT_TRUE(Request(font, ManyGlyphs(0x21, 60), 60));
    EXPECT_TRUE(gTrace.empty());
    EXPECT_EQ(font.GetScriptWrapper(), nullptr);
}

TEST_F(FontScriptApiTest, InvokingWithoutAFontRunsTheHandlersThenRaisesNullReference)
{
    ScriptFont::AddTextureRebuiltHandler(TavixEngine::FontTextureRebuiltHandler::WrapNative(&StaticHandler));
    EXPECT_EQ(RaisedMessage([] { ScriptFont::InvokeTextureRebuilt_Internal(nullptr); }),
              "Object reference not set to an instance of an object");
    EXPECT_EQ(gTrace, (std::vector<std::string>{"event without font"}));
}
} // namespace
