// sp2dTextMesh: the toolkit's text component.
#include "game/sprites/sp2dTextMesh.h"

#include "game/names/SpriteNames.h"
#include "game/sprites/sp2dCamera.h"
#include "game/sprites/sp2dFontData.h"
#include "game/sprites/sp2dPixelPerfectHelper.h"
#include "game/sprites/sp2dSpriteCollectionData.h"
#include "game/sprites/sp2dTextGeometry.h"

#include "scripting/script/Camera.h"
#include "scripting/script/Debug.h"
#include "scripting/script/Material.h"
#include "scripting/script/Mesh.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/StringBuilder.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// Hidden from the scene and never saved with it: the mesh belongs to the text.
constexpr int32_t kTextMeshDontSave = 4;
constexpr char16_t kSpace = u' ';

// 1 for zero and above, so an unmirrored axis stays unmirrored.
float AxisSign(float value)
{
    return value >= 0 ? 1.0f : -1.0f;
}

// The position is in world space. NullCheck guards against a component whose transform is missing
// or of another type, for which IsInstance gives null.
TavixEngine::Vector3 WorldPositionOf(TavixEngine::Component* component)
{
    auto* transform = static_cast<TavixEngine::Transform*>(
        ravlex::IsInstance(component->GetTransform(), ravlex::ClassOf<TavixEngine::Transform>()));
    return ravlex::NullCheck(transform)->GetPosition();
}

// The product is formed in 32 bits and the division drops the fraction: 128 tinted by 128 is 16384
// / 255 = 64. A tint of 255 leaves the value as it was, and 0 clears it.
uint8_t TintChannel(uint8_t value, uint8_t tint)
{
    return static_cast<uint8_t>(static_cast<int32_t>(value) * tint / 255);
}

} // namespace

sp2dTextMesh::sp2dTextMesh()
    : formattedText(ravlex::StringEmpty()), legacyText(ravlex::StringEmpty()),
      settings(ravlex::New<sp2dTextSettings>())
{
}

void sp2dTextMesh::Awake()
{
    // This has to come before the first read of settings->font, since a font from older data still
    // sits in legacyFont until then.
    UpgradeSettings();
    if (TavixEngine::Alive(settings->font))
        fontInstance = settings->font->Effective();
    // A plain assignment is enough here, because a full build covers layout and colours too.
    // Without a font the flag stays set, and a later RebuildMesh picks it up.
    updateFlags = kBuffersChanged;
    if (TavixEngine::Alive(settings->font))
    {
        BuildMesh();
        ApplyMaterial();
    }
}

// Destroys the text's mesh along with the component. When a filter is found, its current mesh
// replaces the one in the field, so the field's own value counts only without a filter.
void sp2dTextMesh::OnDestroy()
{
    if (!TavixEngine::Alive(meshFilter))
        meshFilter = FindMeshFilter();
    if (TavixEngine::Alive(meshFilter))
        mesh = meshFilter->get_sharedMesh();
    if (TavixEngine::Alive(mesh))
    {
        TavixEngine::Object::DestroyImmediate(mesh, true);
        // The filter is cleared so that it does not go on referring to the destroyed mesh.
        if (TavixEngine::Alive(meshFilter))
            meshFilter->set_mesh(nullptr);
    }
}

// Copies the legacy fields into settings unless version is already 1. Setters call this before
// they write; otherwise a later first upgrade would overwrite the new value with the legacy one. A
// new component passes through here too, as its record starts at version 0.
void sp2dTextMesh::UpgradeSettings()
{
    ravlex::NullCheck(settings);
    if (settings->version == 1)
        return;
    settings->font = legacyFont;
    settings->text = legacyText;
    settings->color = legacyColor;
    settings->color2 = legacyColor2;
    settings->useGradient = legacyUseGradient;
    settings->textureGradient = legacyTextureGradient;
    settings->anchor = legacyAnchor;
    settings->scale = legacyScale;
    settings->kerning = legacyKerning;
    settings->maxChars = legacyMaxChars;
    settings->inlineStyling = legacyInlineStyling;
    settings->formatting = legacyFormatting;
    settings->wordWrapWidth = legacyWordWrapWidth;
    settings->spacing = legacySpacing;
    settings->lineSpacing = legacyLineSpacing;
    // From here on settings is the one source of truth, and later changes to the legacy fields
    // have no effect.
    settings->version = 1;
}

// [Settings accessors: each upgrades first; the flag each setter marks]

void sp2dTextMesh::ChangeText(ravlex::String* value)
{
    UpgradeSettings();
    settings->text = value;
    updateFlags |= kLayoutChanged;
}

ravlex::String* sp2dTextMesh::CurrentText()
{
    UpgradeSettings();
    return settings->text;
}

sp2dFontData* sp2dTextMesh::CurrentFont()
{
    UpgradeSettings();
    return settings->font;
}

void sp2dTextMesh::ChangeFont(sp2dFontData* value)
{
    UpgradeSettings();
    settings->font = value;
    // The run-time font is replaced here because EnsureFontInstance keeps a font instance that is
    // still alive, even when settings->font has changed. A null font fails at the NullCheck, after
    // it was stored in settings.
    fontInstance = ravlex::NullCheck(value)->Effective();
    updateFlags |= kLayoutChanged;
    // The material is switched at once, since RebuildMesh refreshes vertices and colours but does
    // not touch the renderer.
    ApplyMaterial();
}

TavixEngine::Color sp2dTextMesh::CurrentColor()
{
    UpgradeSettings();
    return settings->color;
}

void sp2dTextMesh::ChangeColor(TavixEngine::Color value)
{
    UpgradeSettings();
    settings->color = value;
    updateFlags |= kColorsChanged;
}

TavixEngine::Color sp2dTextMesh::CurrentColor2()
{
    UpgradeSettings();
    return settings->color2;
}

void sp2dTextMesh::ChangeColor2(TavixEngine::Color value)
{
    UpgradeSettings();
    settings->color2 = value;
    updateFlags |= kColorsChanged;
}

bool sp2dTextMesh::UsesGradient()
{
    UpgradeSettings();
    return settings->useGradient;
}

void sp2dTextMesh::ChangeUseGradient(bool value)
{
    UpgradeSettings();
    settings->useGradient = value;
    // The gradient is just a second tint on the lower vertices, so positions and uvs can stay.
    updateFlags |= kColorsChanged;
}

int32_t sp2dTextMesh::CurrentAnchor()
{
    UpgradeSettings();
    return settings->anchor;
}

void sp2dTextMesh::ChangeAnchor(int32_t value)
{
    UpgradeSettings();
    settings->anchor = value;
    updateFlags |= kLayoutChanged;
}

TavixEngine::Vector3 sp2dTextMesh::CurrentScale()
{
    UpgradeSettings();
    return settings->scale;
}

void sp2dTextMesh::ChangeScale(TavixEngine::Vector3 value)
{
    UpgradeSettings();
    settings->scale = value;
    updateFlags |= kLayoutChanged;
}

bool sp2dTextMesh::UsesKerning()
{
    UpgradeSettings();
    return settings->kerning;
}

void sp2dTextMesh::ChangeKerning(bool value)
{
    UpgradeSettings();
    settings->kerning = value;
    updateFlags |= kLayoutChanged;
}

int32_t sp2dTextMesh::CurrentMaxChars()
{
    UpgradeSettings();
    return settings->maxChars;
}

void sp2dTextMesh::ChangeMaxChars(int32_t value)
{
    UpgradeSettings();
    settings->maxChars = value;
    // The vertex and index arrays are sized from this limit, so a refill of the existing ones is
    // not enough.
    updateFlags |= kBuffersChanged;
}

int32_t sp2dTextMesh::CurrentTextureGradient()
{
    UpgradeSettings();
    return settings->textureGradient;
}

void sp2dTextMesh::ChangeTextureGradient(int32_t value)
{
    UpgradeSettings();
    // The slot is wrapped into the font's range: with 4 slots, 6 becomes 2 and 4 becomes 0. A font
    // must be assigned before this is called.
    const int32_t count = ravlex::NullCheck(settings->font)->gradientCount;
    // The remainder takes the value's sign; a count of -1 leaves none (and would overflow for the lowest value).
    settings->textureGradient = count == 0 ? value : count == -1 ? 0 : value % count;
    updateFlags |= kLayoutChanged;
}

bool sp2dTextMesh::UsesInlineStyling()
{
    UpgradeSettings();
    return settings->inlineStyling;
}

void sp2dTextMesh::ChangeInlineStyling(bool value)
{
    UpgradeSettings();
    settings->inlineStyling = value;
    updateFlags |= kLayoutChanged;
}

bool sp2dTextMesh::UsesFormatting()
{
    UpgradeSettings();
    return settings->formatting;
}

void sp2dTextMesh::ChangeFormatting(bool value)
{
    UpgradeSettings();
    // An unchanged value marks nothing, which spares the text a new wrap and layout.
    if (settings->formatting == value)
        return;
    settings->formatting = value;
    updateFlags |= kLayoutChanged;
}

int32_t sp2dTextMesh::CurrentWordWrapWidth()
{
    UpgradeSettings();
    return settings->wordWrapWidth;
}

void sp2dTextMesh::ChangeWordWrapWidth(int32_t value)
{
    UpgradeSettings();
    if (settings->wordWrapWidth == value)
        return;
    settings->wordWrapWidth = value;
    updateFlags |= kLayoutChanged;
}

float sp2dTextMesh::CurrentSpacing()
{
    UpgradeSettings();
    return settings->spacing;
}

void sp2dTextMesh::ChangeSpacing(float value)
{
    UpgradeSettings();
    // The comparison is exact, so even a tiny difference marks the layout.
    if (settings->spacing == value)
        return;
    settings->spacing = value;
    updateFlags |= kLayoutChanged;
}

float sp2dTextMesh::CurrentLineSpacing()
{
    UpgradeSettings();
    return settings->lineSpacing;
}

void sp2dTextMesh::ChangeLineSpacing(float value)
{
    UpgradeSettings();
    if (settings->lineSpacing == value)
        return;
    settings->lineSpacing = value;
    updateFlags |= kLayoutChanged;
}

// [Building the mesh]

void sp2dTextMesh::RebuildMesh()
{
    // Applies the pending flags by the cheapest route: a full build for new buffers or a lost
    // mesh, a refill of the existing arrays for a new layout, or a new tint alone. A font is
    // required, as the next line null-checks it.
    EnsureFontInstance();
    // The glyph table has to be ready before the wrap and the layout look characters up in it.
    ravlex::NullCheck(fontInstance)->BuildGlyphTable();
    if ((updateFlags & kBuffersChanged) != 0 || !TavixEngine::Alive(mesh))
    {
        BuildMesh();
        updateFlags = 0;
        return;
    }
    if ((updateFlags & kLayoutChanged) != 0)
    {
        FormatText();
        // MakeInput returns one shared object, so the input is good only until the next MakeInput
        // call, from whichever text mesh that comes.
        sp2dTextLayoutInput* input = sp2dTextGeometry::MakeInput(settings, fontInstance, formattedText);
        const int32_t drawn = sp2dTextGeometry::FillGeometry(positions, uvs, uv2s, untintedColors, 0, input);
        // The triangles still refer to maxChars quads, so the unused ones must have no area. With
        // 3 of 16 drawn, vertices 12 to 63 go to the origin and nothing of a longer earlier text
        // remains.
        for (int32_t q = drawn; q < settings->maxChars; ++q)
            for (int32_t k = 0; k < 4; ++k)
                (*positions)[4 * q + k] = {0.0f, 0.0f, 0.0f};
        mesh->set_vertices(positions);
        mesh->set_uv(uvs);
        if (fontInstance->gradientTextures)
            mesh->set_uv2(uv2s);
        // The vertices have moved, and without this the bounds would still describe the previous
        // text.
        mesh->RecalculateBounds();
        if (fontInstance->isPacked)
        {
            // In a packed font the vertex colour selects the glyph's channel, so it has to change
            // together with the glyphs, whatever the colour flag says.
            CopyUntintedColors();
            mesh->set_colors32(colors);
        }
    }
    // The assigned font decides when it is alive; the run-time instance stands in when it is not.
    const bool packed = TavixEngine::Alive(settings->font) ? settings->font->isPacked : fontInstance->isPacked;
    // A new text's style codes give the layout new colours, so they are tinted with the text, not left until the
    // next colour change.
    const bool styledTextChanged = (updateFlags & kLayoutChanged) != 0 && settings->inlineStyling;
    // Packed fonts take no tint, so a colour change ends here for them. For other fonts a new
    // layout without style codes keeps the colours already uploaded.
    if (packed || ((updateFlags & kColorsChanged) == 0 && !styledTextChanged))
    {
        updateFlags = 0;
        return;
    }
    TintColors();
    mesh->set_colors32(colors);
    updateFlags = 0;
}

// Allocates all arrays anew and fills the whole mesh. Without a live font it returns and leaves
// the flags set, so the build can happen once a font is there.
void sp2dTextMesh::BuildMesh()
{
    if (!TavixEngine::Alive(fontInstance))
        return;
    // An existing mesh is left alone unless new buffers were asked for; pending layout or colour
    // changes are RebuildMesh's work.
    if ((updateFlags & kBuffersChanged) == 0 && TavixEngine::Alive(mesh))
        return;
    fontInstance->BuildGlyphTable();
    FormatText();
    sp2dTextLayoutInput* input = sp2dTextGeometry::MakeInput(settings, fontInstance, formattedText);
    int32_t vertexCount = 0, indexCount = 0;
    sp2dTextGeometry::BufferSizes(input, vertexCount, indexCount);
    positions = ravlex::NewArray<TavixEngine::Vector3>(vertexCount);
    uvs = ravlex::NewArray<TavixEngine::Vector2>(vertexCount);
    colors = ravlex::NewArray<TavixEngine::Color32>(vertexCount);
    untintedColors = ravlex::NewArray<TavixEngine::Color32>(vertexCount);
    // Null tells the layout that there are no gradient uvs to fill.
    uv2s = fontInstance->gradientTextures ? ravlex::NewArray<TavixEngine::Vector2>(vertexCount) : nullptr;
    auto* indices = ravlex::NewArray<int32_t>(indexCount);
    sp2dTextGeometry::FillGeometry(positions, uvs, uv2s, untintedColors, 0, input);
    if (fontInstance->isPacked)
        CopyUntintedColors();
    else
        TintColors();
    // The indices depend on the buffer size and not on the text, which is why the refill in
    // RebuildMesh can leave them out.
    sp2dTextGeometry::FillIndices(indices, 0, 0, input);
    if (!TavixEngine::Alive(mesh))
    {
        if (!TavixEngine::Alive(meshFilter))
            meshFilter = FindMeshFilter();
        mesh = ravlex::New<TavixEngine::Mesh>();
        mesh->Construct();
        mesh->set_hideFlags(kTextMeshDontSave);
        // A text needs a mesh filter on its object; without one the NullCheck stops the build.
        ravlex::NullCheck(meshFilter)->set_mesh(mesh);
    }
    else
    {
        // The old triangles must go before a smaller vertex array arrives: from 32 to 16
        // characters the vertices drop from 128 to 64, and old indices up to 127 would point past
        // the end.
        mesh->Clear(true);
    }
    // Vertices come first because they set the vertex count, which the uvs and colours must match
    // and the triangles must stay within.
    mesh->set_vertices(positions);
    mesh->set_uv(uvs);
    if (fontInstance->gradientTextures)
        mesh->set_uv2(uv2s);
    mesh->set_triangles(indices);
    mesh->set_colors32(colors);
    mesh->RecalculateBounds();
    updateFlags = 0;
}

void sp2dTextMesh::BuildMeshWithFlag(bool force)
{
    // Without force the call builds only when the buffers are already marked or the mesh is gone.
    if (force)
        updateFlags |= kBuffersChanged;
    BuildMesh();
}

// Resolves the effective font again even if the current instance is alive, then forces a full
// build. With no live font assigned, the earlier instance and material stay in use.
void sp2dTextMesh::RebuildAll()
{
    UpgradeSettings();
    if (TavixEngine::Alive(settings->font))
    {
        fontInstance = settings->font->Effective();
        ApplyMaterial();
    }
    updateFlags |= kBuffersChanged;
    BuildMesh();
}

bool sp2dTextMesh::UsesCollection(sp2dSpriteCollectionData* collection)
{
    UpgradeSettings();
    sp2dFontData* font = settings->font;
    // With no font or no material collection to compare, the answer is true, so a caller treats
    // the text as affected.
    if (!TavixEngine::Alive(font) || !TavixEngine::Alive(font->materialCollection))
        return true;
    return TavixEngine::Object::EqualityOperator(font->materialCollection, collection);
}

void sp2dTextMesh::ApplyMaterial()
{
    auto* renderer = static_cast<TavixEngine::Renderer*>(
        ravlex::IsInstance(get_renderer(), ravlex::ClassOf<TavixEngine::Renderer>()));
    TavixEngine::Material* drawWith = ravlex::NullCheck(fontInstance)->materialClone;
    // Assigns the material only when the renderer draws with a different one.
    if (TavixEngine::Object::InequalityOperator(ravlex::NullCheck(renderer)->get_sharedMaterial(), drawWith))
        renderer->set_material(drawWith);
}

// Fills in a missing or destroyed instance and leaves a live one as it is. If no font is assigned
// either, fontInstance stays unset, and callers null-check it.
void sp2dTextMesh::EnsureFontInstance()
{
    UpgradeSettings();
    if (!TavixEngine::Alive(fontInstance) && TavixEngine::Alive(settings->font))
        fontInstance = settings->font->Effective();
}

void sp2dTextMesh::FormatText()
{
    UpgradeSettings();
    formattedText = WrapText(settings->text);
}

ravlex::String* sp2dTextMesh::FormatString(ravlex::String* source)
{
    // The result goes to the caller alone; formattedText and the flags are untouched.
    UpgradeSettings();
    return WrapText(source);
}

// Greedy word wrap: characters are copied while they fit, and on overflow the scan returns to the
// last space or, failing that, breaks inside the word. With formatting off or a zero width, the
// source string itself is returned.
ravlex::String* sp2dTextMesh::WrapText(ravlex::String* source)
{
    UpgradeSettings();
    if (!settings->formatting || settings->wordWrapWidth == 0)
        return source;
    sp2dFontData* font = ravlex::NullCheck(fontInstance);
    const TavixEngine::Vector2 unit = font->snapUnit;
    // A snap unit shorter than about 0.00001 would give a limit near zero and a break at almost
    // every character, so such a font is not wrapped.
    if (unit.x * unit.x + unit.y * unit.y < 1e-10f)
        return source;
    ravlex::NullCheck(source);
    // Texels become layout units here: 200 texels at a snapUnit.x of 0.05 give a limit of 10.
    // Glyph widths are multiplied by scale.x before they are compared, so a larger scale fits
    // fewer characters.
    const float limit = unit.x * static_cast<float>(settings->wordWrapWidth);
    const float scaleX = settings->scale.x;
    const char16_t* units = source->Chars();
    const int32_t length = source->Length();
    auto* out = ravlex::New<ravlex::StringBuilder>();
    // A breakWidth of 0 means the current line has no space to go back to. breakOut is the last
    // break's index in the output and breakSrc its index in the source; the two drift apart as
    // line feeds are inserted.
    float lineWidth = 0.0f, breakWidth = 0.0f;
    int32_t breakOut = -1, breakSrc = -1;
    bool skipNext = false;
    for (int32_t i = 0; i < length; ++i)
    {
        int32_t code = 0;
        sp2dGlyph* glyph = ravlex::NullCheck(font->LookupGlyph(units[i], code));
        // A character the font lacks comes out as its code 0.
        const char16_t t = units[i] == sp2dTextGeometry::kCaret ? sp2dTextGeometry::kCaret : static_cast<char16_t>(code);
        if (skipNext)
        {
            skipNext = false;
            continue;
        }
        if (settings->inlineStyling && t == sp2dTextGeometry::kCaret && i + 1 < length)
        {
            if (units[i + 1] == sp2dTextGeometry::kCaret)
            {
                out->Append(sp2dTextGeometry::kCaret);
                skipNext = true;
            }
            else
            {
                out->Append(sp2dTextGeometry::kCaret);
                // The length is cut to what is left of the text: at index 10 of 14, at most 3
                // characters follow the caret. An unknown code has length 0, so its caret is
                // copied and the next character is handled as ordinary text.
                const int32_t codeLength = std::min(sp2dTextGeometry::StyleCodeLength(units[i + 1]), length - i - 1);
                for (int32_t k = 1; k <= codeLength; ++k)
                    out->Append(units[i + k]);
                // Style codes add no width. The loop's own increment then steps to the first
                // character after the code.
                i += codeLength;
                continue;
            }
        }
        if (t == kSpace)
        {
            // A space is not tested against the limit, so it may hang over the end of a line
            // instead of starting the next one.
            lineWidth += glyph->advance * scaleX;
            breakOut = out->Length();
            breakWidth = lineWidth;
            breakSrc = i;
            out->Append(t);
        }
        else if (t == sp2dTextGeometry::kLineFeed)
        {
            breakOut = out->Length();
            // A line feed in the source starts a fresh line, and the zero breakWidth keeps a later
            // overflow from going back across it.
            lineWidth = 0.0f;
            breakWidth = 0.0f;
            breakSrc = i;
            out->Append(t);
        }
        else if (lineWidth + glyph->quadCorner1.x * scaleX > limit)
        {
            // With a limit of 4 and glyphs 1 wide, "ab cd" overflows at d (4 + 1 > 4). The output
            // is cut back to "ab ", gets a line feed, and the scan resumes at c. Style codes
            // copied since the space are cut as well and copied again.
            if (breakWidth > 0.0f)
            {
                // Back to the last space: it ends this line, and the word after it starts the next.
                out->SetLength(breakOut + 1);
                out->Append(sp2dTextGeometry::kLineFeed);
                // Clearing this ensures progress: if the same word overflows again, it is split
                // below instead of going back to this space forever.
                breakWidth = 0.0f;
                lineWidth = 0.0f;
                i = breakSrc;
            }
            else
            {
                // No space on this line, so the word itself is split and this character opens the
                // next line: "abcde" with room for 4 becomes "abcd", a line feed and "e".
                out->Append(sp2dTextGeometry::kLineFeed);
                lineWidth = glyph->advance * scaleX;
                out->Append(t);
            }
        }
        else
        {
            lineWidth += glyph->advance * scaleX;
            out->Append(t);
        }
    }
    return out->ToString();
}

int32_t sp2dTextMesh::TotalCharacterCount()
{
    EnsureFontInstance();
    ravlex::NullCheck(fontInstance)->BuildGlyphTable();
    // Pending text is wrapped now so that the count matches it. The flags stay set, because the
    // mesh still needs its update.
    if ((updateFlags & (kLayoutChanged | kBuffersChanged)) != 0)
        FormatText();
    ravlex::String* text = ravlex::NullCheck(formattedText);
    const char16_t* units = text->Chars();
    const int32_t length = text->Length();
    int32_t count = 0;
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t c = units[i];
        // A line feed is left out of the count when the font has an entry for it, and otherwise
        // counts like another character.
        if (c == sp2dTextGeometry::kLineFeed && fontInstance->HasGlyph(sp2dTextGeometry::kLineFeed))
            continue;
        // A caret at the very end has no code after it and counts as a character.
        if (!settings->inlineStyling || c != sp2dTextGeometry::kCaret || i == length - 1)
        {
            ++count;
            continue;
        }
        // A doubled caret counts once, so "a^^b" gives 3.
        if (units[i + 1] == sp2dTextGeometry::kCaret)
        {
            ++count;
            ++i;
            continue;
        }
        // The caret and its code are not counted. After an unknown code letter the length is 0,
        // and the letter is counted on the next pass.
        i += sp2dTextGeometry::StyleCodeLength(units[i + 1]);
    }
    return count;
}

int32_t sp2dTextMesh::DrawnCharacterCount()
{
    const int32_t total = TotalCharacterCount();
    // Longer texts are cut at the quad limit: 20 characters with a maxChars of 16 give 16.
    return std::min(settings->maxChars, total);
}

// Measures the string as passed, without wrapping it; a caller who wants the wrapped size passes
// the result of FormatString.
TavixEngine::Vector2 sp2dTextMesh::MeasureText(ravlex::String* text)
{
    EnsureFontInstance();
    ravlex::NullCheck(fontInstance)->BuildGlyphTable();
    return sp2dTextGeometry::Measure(text, sp2dTextGeometry::MakeInput(settings, fontInstance, text));
}

bool sp2dTextMesh::SupportsInlineGradients()
{
    UpgradeSettings();
    EnsureFontInstance();
    return settings->inlineStyling && ravlex::NullCheck(fontInstance)->gradientTextures;
}

// Derives one size from the toolkit camera's font factors or else from the main camera, and
// applies it to all three axes. With neither camera the size is 1.
void sp2dTextMesh::FitPixelPerfect()
{
    EnsureFontInstance();
    float size = 1.0f;
    if (TavixEngine::Alive(sp2dCamera::s_instance))
    {
        sp2dFontData* font = ravlex::NullCheck(fontInstance);
        // An old font is only reported; its factors are still used below.
        if (font->version <= 0)
            TavixEngine::Debug::LogAsError(ravlex::StringNew(names::OldFontPixelPerfectWarning));
        size = font->buildOrthoFactor * font->buildHeightFactor;
    }
    else
    {
        TavixEngine::Camera* main = TavixEngine::Camera::get_main();
        if (TavixEngine::Alive(main))
        {
            if (main->get_orthographic())
                size = main->get_orthographicSize();
            else
            {
                // Depth is the difference along the world z axis, whatever way the camera is
                // turned.
                const float depth = WorldPositionOf(this).z - WorldPositionOf(main).z;
                size = sp2dPixelPerfectHelper::PerspectiveHalfHeight(main->get_fieldOfView(), depth);
            }
        }
    }
    const TavixEngine::Vector3 scale = settings->scale;
    // Only the signs of the old scale survive: a scale of (-2, 1, 1) with a size of 0.5 becomes
    // (-0.5, 0.5, 0.5), so a mirrored text stays mirrored. The new layout waits for RebuildMesh.
    ChangeScale({size * AxisSign(scale.x), size * AxisSign(scale.y), size * AxisSign(scale.z)});
}

void sp2dTextMesh::TintColors()
{
    const TavixEngine::Color32 top = TavixEngine::Color32::FromColor(settings->color);
    const TavixEngine::Color32 bottom =
        settings->useGradient ? TavixEngine::Color32::FromColor(settings->color2) : top;
    const bool premultiplied = ravlex::NullCheck(fontInstance)->premultipliedAlpha;
    SizeColorsLikeUntinted();
    for (int32_t i = 0; i < untintedColors->Length(); ++i)
    {
        // The first two vertices of a quad are the upper ones: index 5 gives 5 % 4 = 1 and takes
        // the top tint, index 6 gives 2 and takes the bottom one.
        const TavixEngine::Color32 k = i % 4 < 2 ? top : bottom;
        const TavixEngine::Color32 u = untintedColors->Elements()[i];
        TavixEngine::Color32 c{TintChannel(u.r, k.r), TintChannel(u.g, k.g), TintChannel(u.b, k.b),
                               TintChannel(u.a, k.a)};
        // The alpha used is the tinted one, so this has to follow the tint. A red of 200 at alpha
        // 128 becomes 25600 / 255 = 100.
        if (premultiplied)
            c = {TintChannel(c.r, c.a), TintChannel(c.g, c.a), TintChannel(c.b, c.a), c.a};
        colors->Elements()[i] = c;
    }
}

void sp2dTextMesh::SizeColorsLikeUntinted()
{
    ravlex::NullCheck(untintedColors);
    // The array is replaced only when the lengths differ, so repeated tints reuse it.
    if (ravlex::NullCheck(colors)->Length() != untintedColors->Length())
        colors = ravlex::NewArray<TavixEngine::Color32>(untintedColors->Length());
}

void sp2dTextMesh::CopyUntintedColors()
{
    SizeColorsLikeUntinted();
    std::copy(untintedColors->begin(), untintedColors->end(), colors->begin());
}

TavixEngine::MeshFilter* sp2dTextMesh::FindMeshFilter()
{
    using TavixEngine::MeshFilter;
    TavixEngine::Component* found = GetComponent(ravlex::ClassGetTypeObject(ravlex::ClassOf<MeshFilter>()));
    // The result is null when the object has no mesh filter, and callers must check for that.
    return static_cast<MeshFilter*>(ravlex::IsInstance(found, ravlex::ClassOf<MeshFilter>()));
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::sp2dTextMesh, "Assembly-CSharp.dll", "Game", "sp2dTextMesh")
{
    using ravlex::FieldAttributes::NotSerialized;
    using ravlex::FieldAttributes::Private;
    b.Parent<TavixEngine::MonoBehaviour>();
    // Fields marked NotSerialized are run-time state, which Awake and the build functions set up
    // again.
    RAVLEX_FIELD(fontInstance, Private | NotSerialized);
    RAVLEX_FIELD(formattedText, Private | NotSerialized);
    // The legacy fields stay registered next to settings so that older data can still be read into
    // them before UpgradeSettings copies it over.
    RAVLEX_FIELDS(legacyFont, legacyText, legacyColor, legacyColor2, legacyUseGradient, legacyTextureGradient,
                  legacyAnchor, legacyScale, legacyKerning, legacyMaxChars, legacyInlineStyling, legacyFormatting,
                  legacyWordWrapWidth, legacySpacing, legacyLineSpacing, settings);
    RAVLEX_FIELD(positions, Private | NotSerialized);
    RAVLEX_FIELD(uvs, Private | NotSerialized);
    RAVLEX_FIELD(uv2s, Private | NotSerialized);
    RAVLEX_FIELD(colors, Private | NotSerialized);
    RAVLEX_FIELD(untintedColors, Private | NotSerialized);
    RAVLEX_FIELD(updateFlags, Private | NotSerialized);
    RAVLEX_FIELD(mesh, Private | NotSerialized);
    RAVLEX_FIELD(meshFilter, Private | NotSerialized);
    RAVLEX_METHODS(UpgradeSettings, ChangeText, CurrentText, CurrentFont, ChangeFont, CurrentColor, ChangeColor,
                   CurrentColor2, ChangeColor2, UsesGradient, ChangeUseGradient, CurrentAnchor, ChangeAnchor,
                   CurrentScale, ChangeScale, UsesKerning, ChangeKerning, CurrentMaxChars, ChangeMaxChars,
                   CurrentTextureGradient, ChangeTextureGradient, UsesInlineStyling, ChangeInlineStyling,
                   UsesFormatting, ChangeFormatting, CurrentWordWrapWidth, ChangeWordWrapWidth, CurrentSpacing,
                   ChangeSpacing, CurrentLineSpacing, ChangeLineSpacing, FormattedText, RebuildMesh, BuildMesh,
                   BuildMeshWithFlag, RebuildAll, UsesCollection, ApplyMaterial, EnsureFontInstance, FormatText,
                   FormatString, WrapText, TotalCharacterCount, DrawnCharacterCount, MeasureText,
                   SupportsInlineGradients, FitPixelPerfect);
}
