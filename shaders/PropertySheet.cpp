// PropertySheet: setters, texture entries with their companions, the copy and the lookups with fallback.
#include "shaders/PropertySheet.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "shaders/ShaderRunTime.h"
#include "shaders/SlotTexture.h"
#include "shaders/TextureSlot.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
// The lookups hand out pointers to these values, so they have static storage. A caller may keep
// such a pointer without caring which sheet failed to answer.
const float kDefaultFloat = 0.0f;
const Vector4f kDefaultVector(0.0f, 0.0f, 0.0f, 0.0f);
const uint64_t kDefaultBuffer = 0;
// Sixteen floats are all a defaulted array can supply, which is why LookupArrayValue caps the
// count it reports for this answer at 16.
const float kIdentityMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Scale 1 and offset 0 leave texture coordinates as they are. The texel size of all ones is also
// written back whenever a texture is unbound.
const Vector4f kScaleOffsetInitial(1.0f, 1.0f, 0.0f, 0.0f);
const Vector4f kTexelSizeInitial(1.0f, 1.0f, 1.0f, 1.0f);

// A slot fits a lookup when it holds a texture of the dimension asked (5: any).
bool SlotFits(const Shadekiln::TextureSlot* slot, int32_t dimension)
{
    // A slot with texture ID 0 never fits, even when any dimension is accepted, so an empty slot
    // lets the lookup move on. The dimension compared is that of the bound texture, not the
    // declared one.
    return slot != nullptr && slot->GetTextureID().value != 0 &&
           (slot->GetBoundDimension() == dimension || dimension == kTexDimAny);
}

// The device's built-in vector a tagged name stands for; none without a device.
const Vector4f* BuiltinVectorOf(FastPropertyName name)
{
    return Shadekiln::GetDeviceBuiltinVector(name.BuiltinIndex());
}

// Returns a pointer into the map's node, or none. Nodes of std::map do not move on insertion, so
// the pointer stays good while the sheet lives, since no method erases entries.
template <typename Map>
const typename Map::mapped_type* FindIn(const Map& map, FastPropertyName name)
{
    const auto found = map.find(name);
    return found != map.end() ? &found->second : nullptr;
}
} // namespace

namespace Shadekiln
{
PropertySheet::PropertySheet() : floatStorage(kMemDynamicArray) {}

// The vectors are copied before the textures, so that the companions made below find their copied
// values instead of starting from the initial ones. The owner stays unset, and a new owner must
// call SetOwner on the copy.
PropertySheet::PropertySheet(const PropertySheet& other)
    : ThreadSharedObject(), floats(other.floats), vectors(other.vectors), arrays(other.arrays),
      floatStorage(other.floatStorage.GetLabel())
{
    // The whole storage is copied, abandoned regions included, because the copied array ranges
    // still hold the source's offsets.
    if (!other.floatStorage.Empty())
        floatStorage.InsertRange(0, other.floatStorage.begin(), other.floatStorage.end());
    for (const auto& [name, otherEntry] : other.textures)
    {
        TextureEntry entry;
        // Each sheet deletes its own slots, so the copy needs new slot objects; sharing the
        // pointer would delete a slot twice.
        entry.slot = new TextureSlot(*otherEntry.slot);
        entry.slot->SetOwningSheet(this);
        // Pointers to companions cannot be taken from the source entry, as they lead into the
        // source's vectors. When the companion is a device vector, both entries point to the same
        // one and the assignments below change nothing.
        EnsureTextureCompanions(name, entry);
        if (otherEntry.scaleOffset != nullptr)
            *entry.scaleOffset = *otherEntry.scaleOffset;
        if (otherEntry.texelSize != nullptr)
            *entry.texelSize = *otherEntry.texelSize;
        textures.emplace(name, entry);
    }
    colorNames = other.colorNames;
    buffers = other.buffers;
}

// Only the slots are deleted. The companion pointers lead into the vectors map or the device's
// values and are not owned by the entry.
PropertySheet::~PropertySheet()
{
    for (auto& [name, entry] : textures)
        delete entry.slot;
}

// Neither this nor the vector and array setters call NotifyOwnerChanged, so an owner that derives
// state from these values must refresh it itself.
void PropertySheet::SetFloat(FastPropertyName name, float value)
{
    floats[name] = value;
}

// Writing a companion by its own name, such as "_MainTex_ST", changes what the texture entry
// points to but not the scale and offset held in its slot. The next WriteScaleOffset for that
// texture replaces the value from the slot.
void PropertySheet::SetVector(FastPropertyName name, const Vector4f& value)
{
    vectors[name] = value;
}

void PropertySheet::SetVectorComponents(FastPropertyName name, float x, float y, float z, float w)
{
    vectors[name] = Vector4f(x, y, z, w);
}

void PropertySheet::SetVectorComponent(FastPropertyName name, int32_t component, float value)
{
    Vector4f& vector = vectors[name];
    // The table maps components 0 to 3 to x, y, z and w without relying on how the fields are laid
    // out in memory. Other numbers write nothing.
    float* components[4] = {&vector.x, &vector.y, &vector.z, &vector.w};
    if (component >= 0 && component < 4)
        *components[component] = value;
}

// The values must not point into this sheet's float storage, because growing it may move the
// floats and the in-place copy needs separate memory. Pointers from earlier array lookups are
// likewise unreliable after growth.
void PropertySheet::SetArray(FastPropertyName name, int32_t count, const float* values)
{
    if (count < 0)
        return;
    auto found = arrays.find(name);
    // Only the current count is remembered, not the size of the region. With 4 floats at offset 0
    // and nothing else stored, setting 16 uses floats 4 to 19; setting 8 then overwrites 4 to 11
    // in place; setting 16 again starts a new region at 20.
    if (found == arrays.end() || found->second.count < count)
    {
        const uint64_t offset = floatStorage.Size();
        floatStorage.Reserve(offset + static_cast<uint64_t>(count));
        // The range is recorded only after the floats are in, so a failed insertion leaves an
        // earlier array of this name intact. A null result is accepted for count 0, which makes an
        // empty array still count as present.
        if (floatStorage.InsertRange(offset, values, values + count) == nullptr && count != 0)
            return;
        ArrayRange& range = arrays[name];
        range.offset = static_cast<uint32_t>(offset);
        range.count = count;
        return;
    }
    std::memcpy(floatStorage.Data() + found->second.offset, values, static_cast<size_t>(count) * sizeof(float));
    found->second.count = count;
}

// Gives an entry whose slot and both companions are set, so the setters can write through them.
// The returned reference stays valid when further textures are added.
PropertySheet::TextureEntry& PropertySheet::GetOrCreateTextureEntry(FastPropertyName name)
{
    auto found = textures.find(name);
    if (found != textures.end())
        return found->second;
    TextureEntry entry;
    entry.slot = new TextureSlot();
    entry.slot->SetOwningSheet(this);
    EnsureTextureCompanions(name, entry);
    return textures.emplace(name, entry).first->second;
}

TextureSlot* PropertySheet::AddDeclaredTexture(FastPropertyName name, const TextureSlotDeclaration& declaration)
{
    auto found = textures.find(name);
    // An existing slot is returned and the declaration is ignored, so declare a texture before
    // setting it if its dimension and default texture are to count.
    if (found != textures.end())
        return found->second.slot;
    TextureEntry entry;
    entry.slot = new TextureSlot(declaration);
    entry.slot->SetOwningSheet(this);
    EnsureTextureCompanions(name, entry);
    return textures.emplace(name, entry).first->second.slot;
}

// For "_MainTex" and "_ST" this yields the vector "_MainTex_ST". It never returns none, and since
// entries keep the pointer, a vector must not be removed from the map while a texture entry uses
// it.
Vector4f* PropertySheet::CompanionVector(FastPropertyName name, const char* suffix, const Vector4f& initial)
{
    const std::string text = std::string(name.GetName()) + suffix;
    int32_t builtinIndex = 0;
    // A device vector is shared by every sheet whose companion has that name, and it is returned
    // as it stands, without the initial value. With no device vector to return, the name becomes
    // an ordinary vector of this sheet.
    if (FastPropertyName::IsBuiltinVectorName(text.c_str(), builtinIndex))
        if (Vector4f* deviceVector = GetDeviceBuiltinVector(builtinIndex))
            return deviceVector;
    const FastPropertyName companion(text.c_str());
    // An existing vector keeps its value, so a scale and offset stored under the companion's name
    // before the texture entry was made is not reset.
    return &vectors.try_emplace(companion, initial).first->second;
}

void PropertySheet::EnsureTextureCompanions(FastPropertyName name, TextureEntry& entry)
{
    if (entry.scaleOffset == nullptr)
        entry.scaleOffset = CompanionVector(name, "_ST", kScaleOffsetInitial);
    if (entry.texelSize == nullptr)
        entry.texelSize = CompanionVector(name, "_TexelSize", kTexelSizeInitial);
}

void PropertySheet::SetTexelSizeFromTexture(TextureEntry& entry, const SlotTexture& texture)
{
    *entry.texelSize = Vector4f(texture.GetTexelSizeX(), texture.GetTexelSizeY(),
                                static_cast<float>(texture.GetDataWidth()),
                                static_cast<float>(texture.GetDataHeight()));
}

// The companion holds the scale passes should apply, the slot the one that was set. A scale of 2
// with a UV scale of 0.5 gives 1 in the companion; offsets are not multiplied.
void PropertySheet::WriteScaleOffset(TextureEntry& entry)
{
    const TextureSlot& slot = *entry.slot;
    *entry.scaleOffset = Vector4f(slot.GetScaleX() * slot.GetUVScaleX(), slot.GetScaleY() * slot.GetUVScaleY(),
                                  slot.GetOffsetX(), slot.GetOffsetY());
}

// Only reports: the texture stays bound. A lookup asking for the declared dimension then rejects
// the slot and falls back, because it compares the bound dimension.
void PropertySheet::ReportDimensionMismatch(FastPropertyName name, const TextureEntry& entry,
                                            const SlotTexture& texture)
{
    const int32_t declared = entry.slot->GetDeclaredDimension();
    const int32_t actual = texture.GetDimension();
    if (declared == kTexDimAny || declared == actual)
        return;
    ErrorString(FormatString("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                             GetTextureDimensionName(actual), GetTextureDimensionName(declared), name.GetName())
                    .c_str());
}

TextureSlot* PropertySheet::SetTexture(FastPropertyName name, SlotTexture* texture)
{
    TextureEntry& entry = GetOrCreateTextureEntry(name);
    if (texture != nullptr)
    {
        entry.slot->BindTexture(texture->GetTextureID(), texture->GetDimension(), texture, entry.scaleOffset);
        SetTexelSizeFromTexture(entry, *texture);
        ReportDimensionMismatch(name, entry, *texture);
    }
    else
    {
        // Binding ID 0 empties the slot but keeps the entry, so lookups still find the slot and
        // can follow its default texture name.
        entry.slot->BindTexture({}, kTexDimNone, nullptr, entry.scaleOffset);
        *entry.texelSize = kTexelSizeInitial;
    }
    // Comes after the binding, so that the companion is computed from the slot's values as the
    // binding left them.
    WriteScaleOffset(entry);
    return entry.slot;
}

void PropertySheet::SetTextureWithScaleOffset(FastPropertyName name, SlotTexture* texture, float scaleX, float scaleY,
                                              float offsetX, float offsetY)
{
    TextureEntry& entry = GetOrCreateTextureEntry(name);
    if (texture != nullptr)
        entry.slot->BindTexture(texture->GetTextureID(), texture->GetDimension(), texture, entry.scaleOffset);
    else
        entry.slot->BindTexture({}, kTexDimNone, nullptr, entry.scaleOffset);
    // Offset and scale go into the slot first because WriteScaleOffset reads them from there.
    entry.slot->SetOffset(offsetX, offsetY);
    entry.slot->SetScale(scaleX, scaleY);
    WriteScaleOffset(entry);
    if (texture == nullptr)
    {
        *entry.texelSize = kTexelSizeInitial;
        return;
    }
    SetTexelSizeFromTexture(entry, *texture);
    ReportDimensionMismatch(name, entry, *texture);
}

void PropertySheet::SetTextureFromID(FastPropertyName name, GpuTextureId id, int32_t width, int32_t height,
                                     float texelWidth, float texelHeight, float uvScaleX, float uvScaleY)
{
    TextureEntry& entry = GetOrCreateTextureEntry(name);
    if (id.value != 0)
    {
        // With no texture object to ask, the caller supplies the UV scale and texel size. The UV
        // scale is set before WriteScaleOffset below, which multiplies it in: scale 1 with UV
        // scale 0.5 gives 0.5.
        entry.slot->BindTexture(id, kTexDim2D, nullptr, entry.scaleOffset);
        entry.slot->SetUVScale(uvScaleX, uvScaleY);
        *entry.texelSize = Vector4f(texelWidth, texelHeight, static_cast<float>(width), static_cast<float>(height));
    }
    else
    {
        entry.slot->BindTexture({}, kTexDimNone, nullptr, entry.scaleOffset);
        *entry.texelSize = kTexelSizeInitial;
    }
    WriteScaleOffset(entry);
}

void PropertySheet::SetTextureOffset(FastPropertyName name, float x, float y)
{
    TextureEntry& entry = GetOrCreateTextureEntry(name);
    entry.slot->SetOffset(x, y);
    if (entry.scaleOffset != nullptr)
    {
        entry.scaleOffset->z = x;
        entry.scaleOffset->w = y;
    }
}

void PropertySheet::SetTextureScale(FastPropertyName name, float x, float y)
{
    TextureEntry& entry = GetOrCreateTextureEntry(name);
    // The slot keeps the plain scale, so a later texture with another UV scale can be combined
    // with it afresh.
    entry.slot->SetScale(x, y);
    if (entry.scaleOffset != nullptr)
    {
        entry.scaleOffset->x = entry.slot->GetUVScaleX() * x;
        entry.scaleOffset->y = entry.slot->GetUVScaleY() * y;
    }
}

void PropertySheet::SetTextureScaleOffsetComponent(FastPropertyName name, int32_t component, float value)
{
    // Checked before the entry is fetched, so a bad component does not create a texture property.
    if (component < 0 || component > 3)
        return;
    TextureEntry& entry = GetOrCreateTextureEntry(name);
    entry.slot->SetScaleOffsetComponent(component, value);
    if (entry.scaleOffset == nullptr)
        return;
    Vector4f& st = *entry.scaleOffset;
    float* components[4] = {&st.x, &st.y, &st.z, &st.w};
    // Only the scale components take the UV scale. With a vertical UV scale of 0.5, component 1
    // set to 3 stores 1.5 in y, while component 3 set to 3 stores 3 in w.
    const float factor = component == 0 ? entry.slot->GetUVScaleX() : component == 1 ? entry.slot->GetUVScaleY() : 1.0f;
    *components[component] = value * factor;
}

// Looks at this sheet alone, not at the global one. A name known only as a colour name does not
// count, whereas a texture's companion does when it lives in this sheet's vectors.
bool PropertySheet::HasProperty(FastPropertyName name) const
{
    return floats.count(name) != 0 || vectors.count(name) != 0 || arrays.count(name) != 0 ||
           textures.count(name) != 0 || buffers.count(name) != 0;
}

// Never returns none, so an absent float cannot be told from a stored 0; use HasProperty for that.
const float* PropertySheet::FindFloat(FastPropertyName name) const
{
    const float* value = FindIn(floats, name);
    return value != nullptr ? value : &kDefaultFloat;
}

const Vector4f* PropertySheet::FindVector(FastPropertyName name) const
{
    const Vector4f* value = FindIn(vectors, name);
    return value != nullptr ? value : &kDefaultVector;
}

const uint64_t* PropertySheet::FindBuffer(FastPropertyName name) const
{
    const uint64_t* value = FindIn(buffers, name);
    return value != nullptr ? value : &kDefaultBuffer;
}

// The count is left untouched when the array is absent, so check the pointer before reading it.
const float* PropertySheet::FindArray(FastPropertyName name, int32_t& outCount) const
{
    const ArrayRange* range = FindIn(arrays, name);
    if (range == nullptr)
        return nullptr;
    outCount = range->count;
    return floatStorage.Data() + range->offset;
}

TextureSlot* PropertySheet::FindTextureSlot(FastPropertyName name) const
{
    const TextureEntry* entry = FindIn(textures, name);
    return entry != nullptr ? entry->slot : nullptr;
}

const PropertySheet::TextureEntry* PropertySheet::FindTextureEntry(FastPropertyName name) const
{
    return FindIn(textures, name);
}

int32_t PropertySheet::GetMemoryEstimate() const
{
    return static_cast<int32_t>(344 + 8 * (floats.size() + colorNames.size()) + 20 * vectors.size() +
                                12 * (arrays.size() + buffers.size()) + 28 * textures.size() + floatStorage.Size());
}

// Does nothing for a sheet without an owner, such as a fresh copy.
void PropertySheet::NotifyOwnerChanged() const
{
    if (owner != nullptr)
        owner->OnSheetTextureChanged();
}

// Tries the built-in value, this sheet, the global sheet and the default in turn, and never
// returns none.
const float* PropertySheet::LookupFloatValue(const PropertySheet* sheet, FastPropertyName name, int32_t& outSource)
{
    if (!name.IsValid())
    {
        outSource = kPropertySourceInvalidName;
        return &kDefaultFloat;
    }
    // A built-in name takes precedence over a value stored in a sheet. Without a device vector the
    // search goes on through the sheets. A built-in vector read as a float gives its x.
    if (name.IsBuiltin())
        if (const Vector4f* builtin = BuiltinVectorOf(name))
        {
            outSource = kPropertySourceBuiltin;
            return &builtin->x;
        }
    if (sheet != nullptr)
        if (const float* value = FindIn(sheet->floats, name))
        {
            outSource = kPropertySourceSheet;
            return value;
        }
    if (const PropertySheet* global = GetGlobalProperties())
        if (const float* value = FindIn(global->floats, name))
        {
            outSource = kPropertySourceGlobal;
            return value;
        }
    outSource = kPropertySourceDefault;
    return &kDefaultFloat;
}

// Searches in the same order as LookupFloatValue, so a companion held by the device is answered
// from there and not from a sheet's vector of the same name.
const Vector4f* PropertySheet::LookupVectorValue(const PropertySheet* sheet, FastPropertyName name, int32_t& outSource)
{
    if (!name.IsValid())
    {
        outSource = kPropertySourceInvalidName;
        return &kDefaultVector;
    }
    if (name.IsBuiltin())
        if (const Vector4f* builtin = BuiltinVectorOf(name))
        {
            outSource = kPropertySourceBuiltin;
            return builtin;
        }
    if (sheet != nullptr)
        if (const Vector4f* value = FindIn(sheet->vectors, name))
        {
            outSource = kPropertySourceSheet;
            return value;
        }
    if (const PropertySheet* global = GetGlobalProperties())
        if (const Vector4f* value = FindIn(global->vectors, name))
        {
            outSource = kPropertySourceGlobal;
            return value;
        }
    outSource = kPropertySourceDefault;
    return &kDefaultVector;
}

const float* PropertySheet::LookupArrayValue(const PropertySheet* sheet, FastPropertyName name, int32_t wantedCount,
                                             int32_t& outCount, int32_t& outSource)
{
    const int32_t capped = std::min(wantedCount, 16);
    if (!name.IsValid())
    {
        outSource = kPropertySourceInvalidName;
        outCount = capped;
        return kIdentityMatrix;
    }
    if (name.IsBuiltin())
        if (const float* builtin = GetDeviceBuiltinMatrix(name.BuiltinIndex()))
        {
            outSource = kPropertySourceBuiltin;
            outCount = capped;
            return builtin;
        }
    const PropertySheet* places[2] = {sheet, GetGlobalProperties()};
    const int32_t sources[2] = {kPropertySourceSheet, kPropertySourceGlobal};
    for (int32_t i = 0; i < 2; ++i)
    {
        if (places[i] == nullptr)
            continue;
        const ArrayRange* range = FindIn(places[i]->arrays, name);
        // Up to 16 wanted floats, a stored array must be long enough or it is passed over: 12
        // stored for 16 wanted falls through to the global sheet and then the identity. Above 16
        // any length is taken, as no default could fill the request: 20 stored for 32 wanted
        // reports 20.
        if (range != nullptr && (wantedCount > 16 || range->count >= wantedCount))
        {
            outSource = sources[i];
            outCount = std::min(range->count, wantedCount);
            return places[i]->floatStorage.Data() + range->offset;
        }
    }
    outSource = kPropertySourceDefault;
    outCount = capped;
    return kIdentityMatrix;
}

// The source is set before each place is tried and overwritten by the next one, so on return it
// names the place that answered.
TextureSlot* PropertySheet::LookupTextureSlot(const PropertySheet* sheet, FastPropertyName name, int32_t dimension,
                                              int32_t& outSource)
{
    const PropertySheet* global = GetGlobalProperties();
    if (name.IsBuiltin())
    {
        outSource = kPropertySourceBuiltin;
        TextureSlot* builtin = GetBuiltinTextureSlot(name.BuiltinIndex());
        if (SlotFits(builtin, dimension))
            return builtin;
    }
    if (TextureSlot* own = sheet != nullptr ? sheet->FindTextureSlot(name) : nullptr)
    {
        outSource = kPropertySourceSheet;
        if (SlotFits(own, dimension))
            return own;
        // Reached when the sheet's slot is empty or holds a texture of another dimension. The
        // default texture named by the slot is preferred to a global texture of the property's own
        // name.
        const FastPropertyName defaultName = own->GetDefaultTextureName();
        if (defaultName.IsBuiltin())
        {
            outSource = kPropertySourceBuiltin;
            TextureSlot* builtin = GetBuiltinTextureSlot(defaultName.BuiltinIndex());
            if (SlotFits(builtin, dimension))
                return builtin;
        }
        else
        {
            // A default name that is not built in is taken as the name of a global texture.
            outSource = kPropertySourceGlobal;
            TextureSlot* fromGlobal = global != nullptr ? global->FindTextureSlot(defaultName) : nullptr;
            if (SlotFits(fromGlobal, dimension))
                return fromGlobal;
        }
    }
    if (global != nullptr)
    {
        outSource = kPropertySourceGlobal;
        TextureSlot* fromGlobal = global->FindTextureSlot(name);
        if (SlotFits(fromGlobal, dimension))
            return fromGlobal;
    }
    outSource = kPropertySourceDefault;
    // May be none, so callers must check the result.
    return GetDefaultTextureSlot(dimension);
}

// Describes the first slot found without testing whether it fits. An empty slot in the sheet
// therefore hides a global one, and default textures are not followed, so the answer can concern
// another slot than LookupTextureSlot returns.
void PropertySheet::LookupTextureDimensionAndTexGen(const PropertySheet* sheet, FastPropertyName name,
                                                    int32_t& outDimension, int32_t& outTexGen)
{
    const TextureSlot* slot = nullptr;
    if (name.IsBuiltin())
    {
        slot = GetBuiltinTextureSlot(name.BuiltinIndex());
    }
    else
    {
        slot = sheet != nullptr ? sheet->FindTextureSlot(name) : nullptr;
        if (slot == nullptr)
            if (const PropertySheet* global = GetGlobalProperties())
                slot = global->FindTextureSlot(name);
    }
    outDimension = slot != nullptr ? slot->GetBoundDimension() : -1;
    outTexGen = slot != nullptr ? slot->GetTexGen() : -1;
}

const uint64_t* PropertySheet::LookupBufferValue(const PropertySheet* sheet, FastPropertyName name, int32_t& outSource)
{
    if (!name.IsValid())
    {
        outSource = kPropertySourceInvalidName;
        return &kDefaultBuffer;
    }
    if (sheet != nullptr)
        if (const uint64_t* value = FindIn(sheet->buffers, name); value != nullptr && *value != 0)
        {
            outSource = kPropertySourceSheet;
            return value;
        }
    if (const PropertySheet* global = GetGlobalProperties())
        if (const uint64_t* value = FindIn(global->buffers, name); value != nullptr && *value != 0)
        {
            outSource = kPropertySourceGlobal;
            return value;
        }
    outSource = kPropertySourceDefault;
    return &kDefaultBuffer;
}

// For callers that do not need to know where the slot came from. Empty slots are still passed
// over, and the result may be none.
TextureSlot* GetTextureSlotAnyDimension(const PropertySheet* sheet, FastPropertyName name)
{
    int32_t source = 0;
    return PropertySheet::LookupTextureSlot(sheet, name, kTexDimAny, source);
}
} // namespace Shadekiln
