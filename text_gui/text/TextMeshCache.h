// TextMeshCache: laid-out texts kept as meshes, one per distinct text and settings, so steady text costs a hash
// lookup instead of a layout and an upload; entries not asked for or drawn during more than 5 frames go.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ColorRGBA.h"
#include "core/LabelledAllocator.h"
#include "core/Rect.h"
#include "core/UTF8.h"
#include "core/Vector2.h"
#include "core/Log.h"
#include "text_gui/text/UTF16String.h"

class Font;
class Mesh;
class TextLayout;
class VertexChannelBindings;

// Position, colour and uv0, interleaved: 24 bytes a vertex.
constexpr uint32_t kTextMeshChannelMask = 13;
constexpr uint32_t kTextMeshVertexStride = 24;

class CachedTextMesh
{
public:
    CachedTextMesh() = default;
    CachedTextMesh(const CachedTextMesh&) = delete;
    CachedTextMesh& operator=(const CachedTextMesh&) = delete;
    // Deletes the mesh at once.
    ~CachedTextMesh();

    // Where the text's origin goes inside the rectangle.
    Vector2f GetAlignmentOffset(const Rectf& rect) const;
    // The cursor position of a character (clamped to the text) inside the rectangle.
    Vector2f GetCursorPosition(const Rectf& rect, int32_t index) const;
    // Draws the mesh through the device's dynamic buffer and marks the entry used this frame.
    void Render(const VertexChannelBindings& channels);

    // Lays the text out anew into the mesh.
    void Generate();
    void FillFromLayout(const TextLayout& layout);
    // Null when the mesh was never made or is gone.
    Mesh* GetMesh() const;

    float wrapWidth = 0.0f;
    int32_t anchor = 0;
    int32_t alignment = 0;
    float lineSpacing = 1.0f;
    float tabSize = 4.0f;
    bool richText = false;
    InstanceID font = 0;
    int32_t fontSize = 0;
    int32_t fontStyle = 0;
    PackedColorRGBA color;
    bool pixelCorrect = false;
    Rectf textRect;
    UTF16String text;
    InstanceID mesh = 0;
    std::vector<Vector2f, LabelledAllocator<Vector2f, kMemFont>> cursorPositions;
    int32_t lastUsedFrame = 0;
    uint64_t lookupHash = 0;  // of the settings but anchor and alignment, and the text: the entry's lookup key
};

namespace TextMeshCache
{
// The cached entry of the text and settings, made on a miss. A null font means the built-in "Arial.ttf"; null
// when there is no font at all. Anchor 9 matches an entry of any anchor; alignment 3 takes the anchor's column.
CachedTextMesh* Get(const UTF16* text, int32_t length, Font* font, int32_t anchor, int32_t alignment, bool richText,
                    bool pixelCorrect, PackedColorRGBA color, int32_t fontSize, float wrapWidth, float tabSize,
                    float lineSpacing, int32_t fontStyle);
// Once a frame: drops the entries last used more than 5 frames ago.
void Cleanup();
// Drops every entry (level loads, teardown, a rebuilt font texture).
void Clear();
// The entries in the order they were made.
const std::vector<CachedTextMesh*>& GetEntries();
// The frame number entries are stamped with (the player's frame count; 0 without one).
int32_t CurrentFrame();
} // namespace TextMeshCache

// Sets the text mesh generator hooks of TextMesh to the cache: generation, placement and the font's pixel scale.
void InstallTextMeshGenerator();
