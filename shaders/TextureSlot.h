// TextureSlot: the run-time binding of one texture property, and how it fills the record a device binds from.
#pragma once

#include "core/Vector4.h"
#include "gfx/RenderSurface.h"
#include "gfx/TextureBindRecord.h"
#include "shaders/FastPropertyName.h"

#include <cstddef>
#include <cstdint>

class SlotTexture;

// Texture dimension codes.
enum TextureDimension : int32_t
{
    kTexDimNone = 0,
    kTexDim1D = 1,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCube = 4,
    kTexDimAny = 5,
};
constexpr int32_t kTexDimCount = 6;

// "NONE", "1D", "2D", "3D", "cubemap", "any"; "" for a code out of range.
const char* GetTextureDimensionName(int32_t dimension);

namespace Shadekiln
{
class PropertySheet;

// A texture property as the shader text declares it.
struct TextureSlotDeclaration
{
    const char* textureMatrixName = "";   // empty: no matrix property
    const char* defaultTextureName = "";  // interned even when empty
    int32_t dimension = kTexDim2D;
    int32_t texGenMode = 0;
};

class TextureSlot
{
public:
    // A slot made at run time: nothing bound, bound dimension 0, declared dimension 5 (any).
    TextureSlot();
    // A default slot of one dimension: bound and declared dimension both that code.
    explicit TextureSlot(int32_t dimension);
    explicit TextureSlot(const TextureSlotDeclaration& declaration);
    // Copies everything but the owning sheet and scale-offset vector, and registers with the same texture.
    TextureSlot(const TextureSlot& other);
    TextureSlot& operator=(const TextureSlot&) = delete;
    ~TextureSlot();

    // Binds by device ID; a texture object (when given) is registered with and supplies UV scale and mip bias.
    // A texture of another dimension than declared is reported and stays bound.
    void BindTexture(GpuTextureId id, int32_t dimension, SlotTexture* texture, Vector4f* scaleOffset);
    void SetExternalTexture(GpuTextureId id, float uvScaleX, float uvScaleY);
    // Fills one of the built-in slots; the texel size goes to outTexelSize and, for index != -1, to the device's
    // built-in vector of that index.
    void BindBuiltinTexture(SlotTexture* texture, Vector4f* outTexelSize, int32_t builtinVectorIndex);

    // Scale and offset within 1e-6 of (1, 1) and (0, 0) snap to them exactly.
    void SetScale(float x, float y);
    void SetOffset(float x, float y);
    // 0, 1: scale x, y; 2, 3: offset x, y. No snapping.
    void SetScaleOffsetComponent(int32_t component, float value);
    void SetMatrix(const float matrix[16]);
    void SetTexGen(int32_t mode) { texGenMode = mode; }
    // The matrix comes from this (built-in) matrix property instead of the slot's own.
    void SetMatrixProperty(FastPropertyName name) { matrixProperty = name; }
    void SetMipBias(float bias);
    void SetUVScale(float x, float y);

    // Fills the record the device binds from. A slot with nothing bound takes the default texture of its
    // declared dimension here, once. overrideMatrixName -1: the slot's own matrix (or matrix property).
    static void PrepareBindData(TextureSlot& slot, FastPropertyName name, FastPropertyName overrideMatrixName,
                                const PropertySheet* sheet, TextureBindRecord& outRecord);

    int32_t GetBoundDimension() const { return boundDimension; }
    int32_t GetDeclaredDimension() const { return declaredDimension; }
    GpuTextureId GetTextureID() const { return textureID; }
    GpuTextureId GetEffectiveTextureID() const { return effectiveTextureID; }
    SlotTexture* GetTexture() const { return texture; }
    int64_t GetUserIndex() const { return userIndex; }
    PropertySheet* GetOwningSheet() const { return owningSheet; }
    void SetOwningSheet(PropertySheet* sheet) { owningSheet = sheet; }
    Vector4f* GetScaleOffsetVector() const { return scaleOffset; }
    float GetUVScaleX() const { return uvScale[0]; }
    float GetUVScaleY() const { return uvScale[1]; }
    float GetMipBias() const { return mipBias; }
    const float* GetMatrix() const { return matrix; }
    FastPropertyName GetMatrixProperty() const { return matrixProperty; }
    float GetScaleX() const { return scale[0]; }
    float GetScaleY() const { return scale[1]; }
    float GetOffsetX() const { return offset[0]; }
    float GetOffsetY() const { return offset[1]; }
    bool IsIdentity() const { return identity; }
    int32_t GetTexGen() const { return texGenMode; }
    FastPropertyName GetDefaultTextureName() const { return defaultTextureName; }

private:
    friend class ::SlotTexture;

    void Unregister();
    void MarkOwnerChanged();

    int32_t boundDimension = kTexDimNone;
    int32_t declaredDimension = kTexDimAny;
    GpuTextureId textureID;                 // bound explicitly; 0 when none
    GpuTextureId effectiveTextureID;        // what drawing uses
    SlotTexture* texture = nullptr;         // registered with; borrowed
    int64_t userIndex = 0;                  // place in the texture's user list
    PropertySheet* owningSheet = nullptr;   // none for device and default slots
    Vector4f* scaleOffset = nullptr;        // the owner's "_ST" companion, rewritten on UV scale changes
    float uvScale[2] = {1.0f, 1.0f};
    float mipBias = 0.0f;
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};   // column-major
    FastPropertyName matrixProperty;        // supplies the matrix instead; -1 for none
    float scale[2] = {1.0f, 1.0f};
    float offset[2] = {0.0f, 0.0f};
    bool identity = true;
    int32_t texGenMode = 0;
    FastPropertyName defaultTextureName;    // -1 for none
};
} // namespace Shadekiln
