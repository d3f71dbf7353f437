// TextSceneFixture: toolkit fonts made from a small table of glyphs (as an array by character code or as a
// dictionary), text meshes on objects with a mesh filter and renderer, and readers of the mesh a text built.
#pragma once

#include "tests/sprites/ToolkitCameraFixture.h"

#include "game/sprites/sp2dFontData.h"
#include "game/sprites/sp2dGlyph.h"
#include "game/sprites/sp2dTextGeometry.h"
#include "game/sprites/sp2dTextMesh.h"

#include "scripting/script/Color32.h"
#include "scripting/script/Mesh.h"

#include <functional>
#include <string>
#include <vector>

namespace text_test {

// One glyph: its quad from the pen (x0, top) to (x1, bottom), its uv corners, advance and packed channel.
struct GlyphDesc {
    int32_t code = 0;
    float x0 = 0, top = 0, x1 = 0, bottom = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    float advance = 0;
    int32_t channel = 0;
    bool rotated = false;
};

// Every glyph is a different size, so a glyph drawn in another's place shows.
inline const GlyphDesc kGlyphs[] = {
    {.code = 0, .x0 = 0, .top = 7, .x1 = 5, .bottom = -1, .u0 = 0.0f, .v0 = 0.9f, .u1 = 0.1f, .v1 = 0.8f,
     .advance = 6, .channel = 1},
    {.code = 'a', .x0 = 1, .top = 8, .x1 = 4, .bottom = 0, .u0 = 0.1f, .v0 = 0.5f, .u1 = 0.2f, .v1 = 0.4f,
     .advance = 5, .channel = 2},
    {.code = 'b', .x0 = 0, .top = 9, .x1 = 6, .bottom = -2, .u0 = 0.3f, .v0 = 0.6f, .u1 = 0.45f, .v1 = 0.5f,
     .advance = 7, .channel = 0},
    {.code = 'X', .x0 = 0.5f, .top = 8, .x1 = 7.5f, .bottom = 0, .u0 = 0.5f, .v0 = 0.3f, .u1 = 0.7f, .v1 = 0.1f,
     .advance = 8, .channel = 3},
    {.code = '^', .x0 = 0, .top = 9, .x1 = 3, .bottom = 6, .u0 = 0.8f, .v0 = 0.9f, .u1 = 0.9f, .v1 = 0.85f,
     .advance = 4, .channel = 1},
    {.code = ' ', .advance = 3},
    {.code = '5', .x0 = 0, .top = 8, .x1 = 4, .bottom = 0, .u0 = 0.6f, .v0 = 0.7f, .u1 = 0.65f, .v1 = 0.6f,
     .advance = 4.5f, .channel = 2},
    {.code = '\n'},
};

// A colour as "r g b a", so a failed comparison reads as colours.
inline std::string Rgba(TavixEngine::Color32 c)
{
    return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + " " + std::to_string(c.a);
}

inline const GlyphDesc& Desc(int32_t code)
{
    for (const GlyphDesc& d : kGlyphs)
        if (d.code == code)
            return d;
    return kGlyphs[0];
}

struct FontDesc {
    bool dictionary = false;
    int32_t arrayLength = 128;      // array fonts: entries not in the table share entry 0
    bool withLineFeed = true;       // dictionary fonts: whether key 10 is there
    bool withEntryZero = true;      // dictionary fonts: whether key 0 is there
    float lineHeight = 10;
    int32_t version = 1;
    TavixEngine::Vector2 snapUnit{0.5f, 2.0f};
    bool packed = false;
    bool premultiplied = false;
    bool gradient = false;
    int32_t gradientCount = 1;
};

inline game::sp2dKerningPair* Pair(int32_t first, int32_t second, float amount)
{
    auto* pair = ravlex::New<game::sp2dKerningPair>();
    pair->first = first;
    pair->second = second;
    pair->amount = amount;
    return pair;
}

} // namespace text_test

// The text helpers over any scene fixture derived from SpriteSceneTest.
template <class Base>
class TextMeshScene : public Base
{
protected:
    static game::sp2dGlyph* Glyph(const text_test::GlyphDesc& d)
    {
        auto* glyph = ravlex::New<game::sp2dGlyph>();
        glyph->quadCorner0 = {d.x0, d.top, 0};
        glyph->quadCorner1 = {d.x1, d.bottom, 0};
        glyph->uvCorner0 = {d.u0, d.v0, 0};
        glyph->uvCorner1 = {d.u1, d.v1, 0};
        glyph->uvRotated = d.rotated;
        glyph->advance = d.advance;
        glyph->channel = d.channel;
        // Gradient uvs that tell the four vertices and the glyph apart.
        glyph->gradientUvs = Base::template ArrayOfValues<TavixEngine::Vector2>(
            {{0.01f * d.code, 0.1f}, {0.01f * d.code + 0.05f, 0.2f}, {0.01f * d.code, 0.3f}, {0.02f * d.code, 0.4f}});
        return glyph;
    }

    game::sp2dFontData* NewFont(const text_test::FontDesc& d = {})
    {
        ::GameObject* holder = this->MakeGameObject("font");
        auto* font = static_cast<game::sp2dFontData*>(
            this->AddScript(holder, ravlex::ClassOf<game::sp2dFontData>())->GetInstance());
        font->lineHeight = d.lineHeight;
        font->version = d.version;
        font->snapUnit = d.snapUnit;
        font->isPacked = d.packed;
        font->premultipliedAlpha = d.premultiplied;
        font->gradientTextures = d.gradient;
        font->gradientCount = d.gradientCount;
        font->kerningPairs = ravlex::NewArray<game::sp2dKerningPair*>(0);
        font->material = this->NewMaterial("font");
        if (d.dictionary)
        {
            font->useDictionary = true;
            font->glyphKeys = ravlex::New<ravlex::List<int32_t>>();
            font->glyphValues = ravlex::New<ravlex::List<game::sp2dGlyph*>>();
            for (const text_test::GlyphDesc& g : text_test::kGlyphs)
            {
                if ((g.code == '\n' && !d.withLineFeed) || (g.code == 0 && !d.withEntryZero))
                    continue;
                font->glyphKeys->Add(g.code);
                font->glyphValues->Add(Glyph(g));
            }
            return font;
        }
        font->glyphs = ravlex::NewArray<game::sp2dGlyph*>(d.arrayLength);
        game::sp2dGlyph* zero = Glyph(text_test::kGlyphs[0]);
        for (int32_t i = 0; i < d.arrayLength; ++i)
            font->glyphs->Elements()[i] = zero;
        for (const text_test::GlyphDesc& g : text_test::kGlyphs)
            if (g.code < d.arrayLength)
                font->glyphs->Elements()[g.code] = Glyph(g);
        return font;
    }

    // A text mesh on an object with a mesh filter and renderer, its settings filled by configure, then woken.
    game::sp2dTextMesh* NewText(game::sp2dFontData* font, const char* text,
                                const std::function<void(game::sp2dTextSettings*)>& configure = {},
                                const char* name = "text")
    {
        ::GameObject* object = this->MakeGameObject(name);
        this->AddComponent(object, ClassIDs::MeshFilter);
        this->AddComponent(object, ClassIDs::MeshRenderer);
        auto* mesh = static_cast<game::sp2dTextMesh*>(
            this->AddScript(object, ravlex::ClassOf<game::sp2dTextMesh>())->GetInstance());
        game::sp2dTextSettings* settings = mesh->settings;
        settings->version = 1;
        settings->font = font;
        settings->text = Base::Text(text);
        if (configure)
            configure(settings);
        mesh->Awake();
        return mesh;
    }

    static ::Mesh& Built(game::sp2dTextMesh* text) { return Base::NativeMesh(text->mesh); }
    static TavixEngine::Vector3 Position(game::sp2dTextMesh* text, uint32_t vertex)
    {
        return Base::template Element<TavixEngine::Vector3>(Built(text), kShaderChannelVertex, vertex);
    }
    static TavixEngine::Color32 ColorAt(game::sp2dTextMesh* text, uint32_t vertex)
    {
        return Base::template Element<TavixEngine::Color32>(Built(text), kShaderChannelColor, vertex);
    }
};

class TextSceneTest : public TextMeshScene<ToolkitCameraTest>
{
};
