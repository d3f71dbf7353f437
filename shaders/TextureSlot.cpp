// TextureSlot: binding, texture registration, scale and offset, and the bind record.
#include "shaders/TextureSlot.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "gfx/BuiltinShaderParams.h"
#include "shaders/PropertySheet.h"
#include "shaders/ShaderRunTime.h"
#include "shaders/SlotTexture.h"

#include <cmath>
#include <cstring>

namespace
{
// Tracks which texture a shader property shows and turns that into the record a draw binds.
// BindTexture settles the device ID, falling back to the default name's slot, and registers with
// the texture, which later pushes UV scale and mip bias changes back in. Scale and offset are kept
// twice, as pairs and inside a 4x4 matrix, so the setters update both. PrepareBindData then
// combines ID, dimension, coordinate generation mode and matrix, with an identity flag that may be
// set only while the matrix is known to be one.
const char* const kDimensionNames[kTexDimCount] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};

// Scales this close to 1 and offsets this close to 0 are stored as exactly 1 and 0.
constexpr float kSnapEpsilon = 1e-6f;

// The effective ID a default texture name leads to when nothing is bound explicitly.
GpuTextureId EffectiveIdOfDefaultName(FastPropertyName name)
{
    if (!name.IsValid())
        return {};
    if (name.IsBuiltin())
    {
        // A built-in name leads to a run-time slot, any other valid name to the global sheet.
        // Either may be absent before the run-time starts, and the ID is then 0.
        const Shadekiln::TextureSlot* builtin = Shadekiln::GetBuiltinTextureSlot(name.BuiltinIndex());
        return builtin != nullptr ? builtin->GetEffectiveTextureID() : GpuTextureId{};
    }
    const Shadekiln::PropertySheet* global = Shadekiln::GetGlobalProperties();
    const Shadekiln::TextureSlot* slot = global != nullptr ? global->FindTextureSlot(name) : nullptr;
    return slot != nullptr ? slot->GetEffectiveTextureID() : GpuTextureId{};
}
} // namespace

const char* GetTextureDimensionName(int32_t dimension)
{
    return dimension >= 0 && dimension < kTexDimCount ? kDimensionNames[dimension] : "";
}

namespace Shadekiln
{
TextureSlot::TextureSlot() = default;

TextureSlot::TextureSlot(int32_t dimension) : boundDimension(dimension), declaredDimension(dimension) {}

// A slot with a texture matrix name starts as not identity, since its matrix comes from a property
// whose value is looked up at bind time.
TextureSlot::TextureSlot(const TextureSlotDeclaration& declaration)
    : boundDimension(declaration.dimension), declaredDimension(declaration.dimension),
      identity(declaration.textureMatrixName[0] == '\0'), texGenMode(declaration.texGenMode)
{
    defaultTextureName.Init(declaration.defaultTextureName);
    if (declaration.textureMatrixName[0] != '\0')
        matrixProperty.Init(declaration.textureMatrixName);
}

// The copy registers as a user of its own, so both slots receive later changes. It takes over
// neither the place in the user list, nor the scale-offset target, nor the owning sheet, which
// belong to the source slot.
TextureSlot::TextureSlot(const TextureSlot& other)
    : boundDimension(other.boundDimension), declaredDimension(other.declaredDimension), textureID(other.textureID),
      effectiveTextureID(other.effectiveTextureID), uvScale{other.uvScale[0], other.uvScale[1]},
      mipBias(other.mipBias), matrixProperty(other.matrixProperty), scale{other.scale[0], other.scale[1]},
      offset{other.offset[0], other.offset[1]}, identity(other.identity), texGenMode(other.texGenMode),
      defaultTextureName(other.defaultTextureName)
{
    std::memcpy(matrix, other.matrix, sizeof(matrix));
    if (other.texture != nullptr)
        other.texture->AddTextureSlotUser(*this);
}

TextureSlot::~TextureSlot()
{
    // The texture holds a plain pointer to this slot, so the slot must leave the list before its
    // memory goes.
    Unregister();
}

void TextureSlot::Unregister()
{
    if (texture != nullptr)
        texture->RemoveTextureSlotUser(*this, userIndex);
}

void TextureSlot::MarkOwnerChanged()
{
    if (owningSheet != nullptr)
        owningSheet->NotifyOwnerChanged();
}

void TextureSlot::BindTexture(GpuTextureId id, int32_t dimension, SlotTexture* newTexture, Vector4f* newScaleOffset)
{
    scaleOffset = newScaleOffset;
    textureID = id;
    // The default is resolved once, here: a texture bound later to the default name's slot does
    // not reach this one until it is bound again.
    effectiveTextureID = id.value != 0 ? id : EffectiveIdOfDefaultName(defaultTextureName);
    boundDimension = dimension;
    // Reset before the early return, so that a bind by bare ID does not inherit the previous
    // texture's UV scale and mip bias.
    uvScale[0] = 1.0f;
    uvScale[1] = 1.0f;
    mipBias = 0.0f;
    if (newTexture == nullptr)
        return;   // a texture registered before keeps this slot as a user
    uvScale[0] = newTexture->GetUVScaleX();
    uvScale[1] = newTexture->GetUVScaleY();
    mipBias = newTexture->GetMipBias();
    // Binding the same texture again keeps the existing registration; adding it twice would leave
    // a stale entry in the list after removal.
    if (newTexture != texture)
    {
        Unregister();
        newTexture->AddTextureSlotUser(*this);
    }
    const int32_t textureDimension = newTexture->GetDimension();
    // A mismatch is only reported: the texture stays bound and registered.
    if (declaredDimension != kTexDimAny && declaredDimension != textureDimension)
        ErrorString(FormatString("Error assigning %s texture to %s texture property: Dimensions must match",
                                 GetTextureDimensionName(textureDimension),
                                 GetTextureDimensionName(declaredDimension))
                        .c_str());
}

void TextureSlot::SetExternalTexture(GpuTextureId id, float uvScaleX, float uvScaleY)
{
    effectiveTextureID = id;
    mipBias = 0.0f;
    // Leaves the old texture's list, so its later changes cannot overwrite the UV scale given
    // here.
    Unregister();
    uvScale[0] = uvScaleX;
    uvScale[1] = uvScaleY;
    scaleOffset = nullptr;
}

void TextureSlot::BindBuiltinTexture(SlotTexture* newTexture, Vector4f* outTexelSize, int32_t builtinVectorIndex)
{
    if (newTexture == nullptr)
    {
        BindTexture({}, kTexDimNone, nullptr, nullptr);
        return;
    }
    BindTexture(newTexture->GetTextureID(), newTexture->GetDimension(), newTexture, nullptr);
    // Texel size first, then size in texels: a 256 by 128 texture gives (0.00390625, 0.0078125,
    // 256, 128).
    const Vector4f texel(newTexture->GetTexelSizeX(), newTexture->GetTexelSizeY(),
                         static_cast<float>(newTexture->GetDataWidth()),
                         static_cast<float>(newTexture->GetDataHeight()));
    if (outTexelSize != nullptr)
        *outTexelSize = texel;
    // An index of -1 asks for no device vector; with no device to write to, this step is skipped.
    if (builtinVectorIndex != -1)
        if (Vector4f* deviceVector = GetDeviceBuiltinVector(builtinVectorIndex))
            *deviceVector = texel;
}

void TextureSlot::SetScale(float x, float y)
{
    // Both components must be close to 1 to snap: (1.0000005, 1) becomes (1, 1), while (1.0000005,
    // 2) is stored as given. The snap leaves the identity flag alone, because the offset or
    // another matrix entry may still differ from identity.
    if (std::fabs(x - 1.0f) < kSnapEpsilon && std::fabs(y - 1.0f) < kSnapEpsilon)
    {
        scale[0] = scale[1] = 1.0f;
        matrix[0] = matrix[5] = 1.0f;
        return;
    }
    scale[0] = x;
    scale[1] = y;
    matrix[0] = x;
    matrix[5] = y;
    identity = false;
}

void TextureSlot::SetOffset(float x, float y)
{
    if (std::fabs(x) < kSnapEpsilon && std::fabs(y) < kSnapEpsilon)
    {
        offset[0] = offset[1] = 0.0f;
        matrix[12] = matrix[13] = 0.0f;
        return;
    }
    offset[0] = x;
    offset[1] = y;
    matrix[12] = x;
    matrix[13] = y;
    identity = false;
}

void TextureSlot::SetScaleOffsetComponent(int32_t component, float value)
{
    // Cleared whatever the value, as nothing here checks whether the result is an identity matrix.
    // Components 0 and 1 are scale x and y, 2 and 3 offset x and y, so 3 lands in offset[1] and
    // matrix[13].
    identity = false;
    if (component == 0 || component == 1)
        scale[component] = value;
    else if (component == 2 || component == 3)
        offset[component - 2] = value;
    matrix[0] = scale[0];
    matrix[5] = scale[1];
    matrix[12] = offset[0];
    matrix[13] = offset[1];
}

void TextureSlot::SetMatrix(const float newMatrix[16])
{
    // Drops the matrix property, because PrepareBindData prefers a valid property name and would
    // ignore the matrix set here.
    matrixProperty = FastPropertyName();
    std::memcpy(matrix, newMatrix, sizeof(matrix));
    identity = false;
}

void TextureSlot::SetMipBias(float bias)
{
    mipBias = bias;
    MarkOwnerChanged();
}

void TextureSlot::SetUVScale(float x, float y)
{
    uvScale[0] = x;
    uvScale[1] = y;
    if (scaleOffset != nullptr)
        *scaleOffset = Vector4f(scale[0] * x, scale[1] * y, offset[0], offset[1]);
    MarkOwnerChanged();
}

void TextureSlot::PrepareBindData(TextureSlot& slot, FastPropertyName name, FastPropertyName overrideMatrixName,
                                  const PropertySheet* sheet, TextureBindRecord& outRecord)
{
    outRecord = TextureBindRecord{};
    if (slot.effectiveTextureID.value == 0)
    {
        // The fallback is written back into the slot, so later calls reuse it. While no provider
        // is installed the ID stays 0 and is asked for again next time.
        slot.effectiveTextureID = GetDefaultTextureIdForDimension(slot.declaredDimension);
        // None and any are not dimensions a texture can be bound as, so the record gets 2D
        // instead.
        if (slot.boundDimension == kTexDimNone || slot.boundDimension == kTexDimAny)
            slot.boundDimension = kTexDim2D;
    }
    outRecord.textureID = slot.effectiveTextureID.value;
    outRecord.nameIndex = name.index;
    outRecord.mipBias = slot.mipBias;
    uint16_t bits = static_cast<uint16_t>(slot.boundDimension & kBindRecordDimensionMask);
    bits |= static_cast<uint16_t>((slot.texGenMode & 0xF) << kBindRecordTexGenShift);

    bool identity = slot.identity;
    // The caller's matrix name comes first, then the slot's own property, and the stored matrix
    // serves only when neither is valid.
    const FastPropertyName matrixName = overrideMatrixName.IsValid() ? overrideMatrixName : slot.matrixProperty;
    if (!matrixName.IsValid())
    {
        std::memcpy(outRecord.matrix, slot.matrix, sizeof(outRecord.matrix));
    }
    else
    {
        int32_t count = 0;
        int32_t source = 0;
        const float* values = PropertySheet::LookupArrayValue(sheet, matrixName, 16, count, source);
        std::memcpy(outRecord.matrix, values, sizeof(outRecord.matrix));
        // The looked-up values are not compared with identity, so the flag has to go.
        identity = false;
    }

    // The UV scale of the texture applies after its texture matrix.
    if (slot.uvScale[0] != 1.0f || slot.uvScale[1] != 1.0f)
    {
        // Scales the first two rows across all four columns, offset included: scale x 2 and offset
        // x 0.25 with UV scale 0.5 become 1 at index 0 and 0.125 at 12. The slot's own matrix
        // stays unscaled, or the factor would build up with every bind.
        for (int32_t column = 0; column < 4; ++column)
        {
            outRecord.matrix[column * 4 + 0] *= slot.uvScale[0];
            outRecord.matrix[column * 4 + 1] *= slot.uvScale[1];
        }
        identity = false;
    }
    if (identity)
        bits |= kBindRecordIdentityBit;
    outRecord.bits = bits;
}
} // namespace Shadekiln
