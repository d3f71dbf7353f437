// sp2dTextMesh: the toolkit's text component: word-wraps its text, has the text geometry fill its vertex arrays,
// tints the colours and uploads them to a mesh of its own; setters only mark what changed, RebuildMesh applies it.
#pragma once

#include "game/sprites/sp2dTextSettings.h"

#include "scripting/script/Color.h"
#include "scripting/script/Color32.h"
#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Vector2.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace TavixEngine {
struct Mesh;
struct MeshFilter;
} // namespace TavixEngine

namespace game {

struct sp2dFontData;
struct sp2dSpriteCollectionData;

struct sp2dTextMesh : TavixEngine::MonoBehaviour {
    // What updateFlags marks: the text or its layout, the colours, the buffers' size.
    static constexpr int32_t kLayoutChanged = 1;
    static constexpr int32_t kColorsChanged = 2;
    static constexpr int32_t kBuffersChanged = 4;

    sp2dTextMesh();
    RAVLEX_STAMP_CONSTRUCTOR(sp2dTextMesh, TavixEngine::MonoBehaviour)

    sp2dFontData* fontInstance = nullptr;          // run-time: the effective font of settings->font
    ravlex::String* formattedText = nullptr;       // the wrapped text of the last FormatText
    // Settings as older data stored them; UpgradeSettings copies them in once.
    sp2dFontData* legacyFont = nullptr;
    ravlex::String* legacyText = nullptr;
    TavixEngine::Color legacyColor{1, 1, 1, 1};
    TavixEngine::Color legacyColor2{1, 1, 1, 1};
    bool legacyUseGradient = false;
    int32_t legacyTextureGradient = 0;
    int32_t legacyAnchor = 6;
    TavixEngine::Vector3 legacyScale{1, 1, 1};
    bool legacyKerning = false;
    int32_t legacyMaxChars = 16;
    bool legacyInlineStyling = false;
    bool legacyFormatting = false;
    int32_t legacyWordWrapWidth = 0;
    float legacySpacing = 0;
    float legacyLineSpacing = 0;
    sp2dTextSettings* settings = nullptr;
    ravlex::ArrayOf<TavixEngine::Vector3>* positions = nullptr; // maxChars x 4
    ravlex::ArrayOf<TavixEngine::Vector2>* uvs = nullptr;
    ravlex::ArrayOf<TavixEngine::Vector2>* uv2s = nullptr;      // gradient fonts only
    ravlex::ArrayOf<TavixEngine::Color32>* colors = nullptr;    // as uploaded
    ravlex::ArrayOf<TavixEngine::Color32>* untintedColors = nullptr; // the layout's, before the tint
    int32_t updateFlags = kBuffersChanged;
    TavixEngine::Mesh* mesh = nullptr;             // made and owned by the component
    TavixEngine::MeshFilter* meshFilter = nullptr; // the object's, looked up once

    void Awake();
    void OnDestroy();
    void UpgradeSettings();

    void ChangeText(ravlex::String* value);
    ravlex::String* CurrentText();
    sp2dFontData* CurrentFont();
    void ChangeFont(sp2dFontData* value);
    TavixEngine::Color CurrentColor();
    void ChangeColor(TavixEngine::Color value);
    TavixEngine::Color CurrentColor2();
    void ChangeColor2(TavixEngine::Color value);
    bool UsesGradient();
    void ChangeUseGradient(bool value);
    int32_t CurrentAnchor();
    void ChangeAnchor(int32_t value);
    TavixEngine::Vector3 CurrentScale();
    void ChangeScale(TavixEngine::Vector3 value);
    bool UsesKerning();
    void ChangeKerning(bool value);
    int32_t CurrentMaxChars();
    void ChangeMaxChars(int32_t value);
    int32_t CurrentTextureGradient();
    void ChangeTextureGradient(int32_t value);
    bool UsesInlineStyling();
    void ChangeInlineStyling(bool value);
    bool UsesFormatting();
    void ChangeFormatting(bool value);
    int32_t CurrentWordWrapWidth();
    void ChangeWordWrapWidth(int32_t value);
    float CurrentSpacing();
    void ChangeSpacing(float value);
    float CurrentLineSpacing();
    void ChangeLineSpacing(float value);
    ravlex::String* FormattedText() { return formattedText; }

    void RebuildMesh();
    void BuildMesh();
    void BuildMeshWithFlag(bool force);
    void RebuildAll();
    bool UsesCollection(sp2dSpriteCollectionData* collection);
    void ApplyMaterial();
    void EnsureFontInstance();
    void FormatText();
    ravlex::String* FormatString(ravlex::String* source);
    ravlex::String* WrapText(ravlex::String* source);
    int32_t TotalCharacterCount();
    int32_t DrawnCharacterCount();
    TavixEngine::Vector2 MeasureText(ravlex::String* text);
    bool SupportsInlineGradients();
    void FitPixelPerfect();

private:
    // untintedColors times the tint into colors, in whole bytes.
    void TintColors();
    // The channel-select colours of a packed font, uploaded as they are.
    void CopyUntintedColors();
    void SizeColorsLikeUntinted();
    TavixEngine::MeshFilter* FindMeshFilter();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dTextMesh)
