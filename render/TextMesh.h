// TextMesh: lays its text out through the font module's text mesh generator into a hidden mesh of its own, scaled
// and placed by character size, alignment and z offset, and hands that mesh to the MeshRenderer beside it.
#pragma once

#include <cstdint>
#include <string>

#include "core/ColorRGBA.h"
#include "core/Rect.h"
#include "object/Component.h"
#include "object/PPtr.h"

class Font;
class Mesh;

template <>
struct ReferencedClassID<Font>
{
    static constexpr int32_t value = ClassIDs::Font;
};

// What a text mesh asks the generator for; the last two parameters are always 0 from a text mesh.
struct TextMeshGeneratorRequest
{
    const std::string* text = nullptr;
    InstanceID font = 0;   // 0: no font at all
    int16_t anchor = 0;
    int16_t alignment = 0;
    bool richText = true;
    PackedColorRGBA color;
    int32_t fontSize = 0;
    int32_t fontStyle = 0;
    float tabSize = 4.0f;
    float lineSpacing = 1.0f;
    int32_t intParameter = 0;
    float floatParameter = 0.0f;
};

// The generator's answer: its (cached) laid-out mesh and the text's size.
struct TextMeshGeneration
{
    const Mesh* mesh = nullptr;
    float width = 0.0f;
    float height = 0.0f;
    const void* record = nullptr;   // the generator's own record, handed back to the placement query
};

// Installed by the font module.
struct TextMeshGeneratorHooks
{
    // False when nothing could be laid out.
    bool (*generate)(const TextMeshGeneratorRequest& request, TextMeshGeneration& out) = nullptr;
    // The generated text's offset placed in the rectangle.
    void (*placementOffset)(const TextMeshGeneration& generation, const Rectf& rect, float& outX, float& outY) =
        nullptr;
    // The font's m_PixelScale; 1 without a font.
    float (*fontPixelScale)(InstanceID font) = nullptr;
};
void SetTextMeshGeneratorHooks(const TextMeshGeneratorHooks& hooks);
const TextMeshGeneratorHooks& GetTextMeshGeneratorHooks();

class TextMesh : public Component
{
    using Super = Component;

public:
    static constexpr int32_t kClassID = ClassIDs::TextMesh;

    TextMesh(MemoryLabel label, ObjectCreationMode mode);
    // Destroys the hidden mesh at once.
    ~TextMesh() override;

    int32_t GetClassID() const override { return ClassIDs::TextMesh; }
    void OnAfterLoad(int32_t mode) override;
    void Reset() override;

    DECLARE_OBJECT_SERIALIZE()

    // The hidden mesh, made on first use.
    Mesh* GetMesh();
    InstanceID GetMeshID() const { return textMesh; }
    // m_Font when it resolves, else the built-in font (looked up once); 0 when neither exists.
    InstanceID GetFont() const;
    void ApplyToMeshRenderer();
    // Lays the text out anew into the mesh; the font module calls it when a font changes.
    void ApplyToMesh();

    const std::string& GetText() const { return m_Text; }
    void SetText(const std::string& text) { m_Text = text; }
    void SetFont(PPtr<Font> font) { m_Font = font; }
    void SetOffsetZ(float value) { m_OffsetZ = value; }
    void SetAlignment(int16_t value) { m_Alignment = value; }
    void SetAnchor(int16_t value) { m_Anchor = value; }
    void SetCharacterSize(float value) { m_CharacterSize = value; }
    float GetCharacterSize() const { return m_CharacterSize; }
    void SetLineSpacing(float value) { m_LineSpacing = value; }
    void SetTabSize(float value) { m_TabSize = value; }
    void SetFontSize(int32_t value) { m_FontSize = value; }
    void SetFontStyle(int32_t value) { m_FontStyle = value; }
    void SetColor(PackedColorRGBA value) { m_Color = value; }
    void SetRichText(bool value) { m_RichText = value; }

    static void RegisterClass();
    static void InitializeClass();

private:
    std::string m_Text;
    PPtr<Font> m_Font;
    float m_OffsetZ = 0.0f;
    int16_t m_Alignment = 0;
    int16_t m_Anchor = 0;
    float m_CharacterSize = 1.0f;
    float m_LineSpacing = 1.0f;
    float m_TabSize = 4.0f;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    PackedColorRGBA m_Color{255, 255, 255, 255};
    bool m_RichText = true;
    InstanceID textMesh = 0;   // the hidden mesh this text mesh owns
};
