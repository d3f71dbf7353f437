// PropertySheet: the current values of shader properties, keyed by interned name, and the lookups with fallback.
//
// A lookup tries the sheet asked, then the global sheet; names tagged as built-in are answered from the main
// device's values, and names found nowhere from fixed defaults. Each lookup reports where its answer came from.
// Every texture entry has two companion vectors named after it, "<name>_ST" (scale x, scale y, offset x,
// offset y) and "<name>_TexelSize" (1 / width, 1 / height, width, height); they live in the sheet's vectors, or
// in the device's built-in vectors when the companion's name is a built-in one ("white_TexelSize").
#pragma once

#include "core/LabeledArray.h"
#include "core/Vector4.h"
#include "gfx/RenderSurface.h"
#include "shaders/FastPropertyName.h"
#include "core/ThreadSharedObject.h"

#include <cstdint>
#include <map>
#include <set>

class SlotTexture;

// Where a lookup found its answer.
enum PropertySource : int32_t
{
    kPropertySourceSheet = 0,
    kPropertySourceGlobal = 1,
    kPropertySourceBuiltin = 2,
    kPropertySourceInvalidName = 3,
    kPropertySourceDefault = 4,
};

namespace Shadekiln
{
class TextureSlot;
struct TextureSlotDeclaration;

// Whoever owns a sheet (a material) hears when a texture pushes a change into one of its slots.
class PropertySheetOwner
{
public:
    virtual void OnSheetTextureChanged() = 0;

protected:
    ~PropertySheetOwner() = default;
};

class PropertySheet : public ThreadSharedObject
{
public:
    struct TextureEntry
    {
        TextureSlot* slot = nullptr;          // owned by the sheet
        Vector4f* scaleOffset = nullptr;      // the "_ST" companion
        Vector4f* texelSize = nullptr;        // the "_TexelSize" companion
    };
    struct ArrayRange
    {
        uint32_t offset = 0;                  // first float in the float storage
        int32_t count = 0;
    };

    PropertySheet();
    // A deep copy without owner; its companions and slots point into the copy.
    explicit PropertySheet(const PropertySheet& other);
    PropertySheet& operator=(const PropertySheet&) = delete;

    void SetFloat(FastPropertyName name, float value);
    void SetVector(FastPropertyName name, const Vector4f& value);
    void SetVectorComponents(FastPropertyName name, float x, float y, float z, float w);
    // An absent vector starts as (0, 0, 0, 0).
    void SetVectorComponent(FastPropertyName name, int32_t component, float value);
    // A larger array than stored takes a new region at the end of the float storage, which never shrinks.
    void SetArray(FastPropertyName name, int32_t count, const float* values);
    TextureSlot* SetTexture(FastPropertyName name, SlotTexture* texture);
    void SetTextureWithScaleOffset(FastPropertyName name, SlotTexture* texture, float scaleX, float scaleY,
                                   float offsetX, float offsetY);
    // A texture known only by its device ID (a render target), bound as 2D; ID 0 binds none.
    void SetTextureFromID(FastPropertyName name, GpuTextureId id, int32_t width, int32_t height, float texelWidth,
                          float texelHeight, float uvScaleX, float uvScaleY);
    void SetTextureOffset(FastPropertyName name, float x, float y);
    void SetTextureScale(FastPropertyName name, float x, float y);
    // 0, 1: scale x, y; 2, 3: offset x, y.
    void SetTextureScaleOffsetComponent(FastPropertyName name, int32_t component, float value);
    void AddColorName(FastPropertyName name) { colorNames.insert(name); }
    // The entry of a texture property as a shader declares it (its dimension, default texture, matrix name);
    // an entry already present is kept.
    TextureSlot* AddDeclaredTexture(FastPropertyName name, const TextureSlotDeclaration& declaration);

    bool HasProperty(FastPropertyName name) const;
    bool IsColorProperty(FastPropertyName name) const { return colorNames.count(name) != 0; }
    // The stored value, or the process-wide default when absent.
    const float* FindFloat(FastPropertyName name) const;
    const Vector4f* FindVector(FastPropertyName name) const;
    const uint64_t* FindBuffer(FastPropertyName name) const;
    // None when absent.
    const float* FindArray(FastPropertyName name, int32_t& outCount) const;
    TextureSlot* FindTextureSlot(FastPropertyName name) const;
    const TextureEntry* FindTextureEntry(FastPropertyName name) const;
    int32_t GetMemoryEstimate() const;
    // What the sheet holds, for walking it (saving a material's defaults, applying saved values).
    const std::map<FastPropertyName, float>& GetFloats() const { return floats; }
    const std::map<FastPropertyName, Vector4f>& GetVectors() const { return vectors; }
    const std::map<FastPropertyName, TextureEntry>& GetTextures() const { return textures; }
    // Floats held in the storage behind the arrays, abandoned regions included.
    uint64_t GetFloatStorageSize() const { return floatStorage.Size(); }

    PropertySheetOwner* GetOwner() const { return owner; }
    void SetOwner(PropertySheetOwner* newOwner) { owner = newOwner; }
    void NotifyOwnerChanged() const;

    // Lookups with fallback; the sheet may be none (only the global sheet and the defaults answer).
    static const float* LookupFloatValue(const PropertySheet* sheet, FastPropertyName name, int32_t& outSource);
    static const Vector4f* LookupVectorValue(const PropertySheet* sheet, FastPropertyName name, int32_t& outSource);
    // At most 16 floats of a default or built-in; outCount says how many the answer holds.
    static const float* LookupArrayValue(const PropertySheet* sheet, FastPropertyName name, int32_t wantedCount,
                                         int32_t& outCount, int32_t& outSource);
    // dimension 5 accepts any. The default slot of the dimension when nothing fits (none before the run-time).
    static TextureSlot* LookupTextureSlot(const PropertySheet* sheet, FastPropertyName name, int32_t dimension,
                                          int32_t& outSource);
    // -1 for both when no slot exists.
    static void LookupTextureDimensionAndTexGen(const PropertySheet* sheet, FastPropertyName name,
                                                int32_t& outDimension, int32_t& outTexGen);
    static const uint64_t* LookupBufferValue(const PropertySheet* sheet, FastPropertyName name, int32_t& outSource);

protected:
    ~PropertySheet() override;

private:
    TextureEntry& GetOrCreateTextureEntry(FastPropertyName name);
    void EnsureTextureCompanions(FastPropertyName name, TextureEntry& entry);
    Vector4f* CompanionVector(FastPropertyName name, const char* suffix, const Vector4f& initial);
    void SetTexelSizeFromTexture(TextureEntry& entry, const SlotTexture& texture);
    void WriteScaleOffset(TextureEntry& entry);
    void ReportDimensionMismatch(FastPropertyName name, const TextureEntry& entry, const SlotTexture& texture);

    std::map<FastPropertyName, float> floats;
    std::map<FastPropertyName, Vector4f> vectors;
    std::map<FastPropertyName, ArrayRange> arrays;
    LabeledArray<float> floatStorage;
    std::map<FastPropertyName, TextureEntry> textures;
    std::set<FastPropertyName> colorNames;
    std::map<FastPropertyName, uint64_t> buffers;
    PropertySheetOwner* owner = nullptr;   // borrowed; the owner outlives its sheet
};

// Texture lookup accepting every dimension.
TextureSlot* GetTextureSlotAnyDimension(const PropertySheet* sheet, FastPropertyName name);
} // namespace Shadekiln
