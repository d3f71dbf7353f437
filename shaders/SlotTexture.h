// SlotTexture: what texture slots and property sheets need of a texture, and the list of slots that show it.
//
// Textures live in their own subsystem; its texture class derives from this one and keeps these fields current.
// The slots showing a texture register here, so that a change of its UV scale or mip bias reaches every one of
// them, and so that none keeps pointing at the texture once it lets its device texture go.
#pragma once

#include "gfx/RenderSurface.h"
#include "object/ClassIDs.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Shadekiln
{
class TextureSlot;
}

// References to textures (a material's saved texture environments) are stored under the texture class's ID; the
// texture class itself lives in a higher layer.
class Texture;
template <class T>
struct ReferencedClassID;
template <>
struct ReferencedClassID<Texture>
{
    static constexpr int32_t value = ClassIDs::Texture;
};

class SlotTexture
{
public:
    SlotTexture() = default;
    SlotTexture(const SlotTexture&) = delete;
    SlotTexture& operator=(const SlotTexture&) = delete;
    // Detaches every slot still registered.
    virtual ~SlotTexture();

    // A dimension code of the texture slots (2 = 2D, 3 = 3D, 4 = cube map).
    virtual int32_t GetDimension() const = 0;
    virtual int32_t GetDataWidth() const = 0;
    virtual int32_t GetDataHeight() const = 0;

    GpuTextureId GetTextureID() const { return textureID; }
    float GetTexelSizeX() const { return texelSize[0]; }
    float GetTexelSizeY() const { return texelSize[1]; }
    float GetUVScaleX() const { return uvScale[0]; }
    float GetUVScaleY() const { return uvScale[1]; }
    float GetMipBias() const { return mipBias; }

    // Change the value and push it into every registered slot.
    void SetMipBias(float bias);
    void SetUVScale(float x, float y);
    // The device texture is gone: every slot forgets this texture and the list is emptied.
    void ReleaseTextureSlotUsers();

    // The user list: the slot learns this texture and its place in the list.
    void AddTextureSlotUser(Shadekiln::TextureSlot& slot);
    // The last user moves into the freed place; the slot forgets this texture.
    void RemoveTextureSlotUser(Shadekiln::TextureSlot& slot, int64_t userIndex);
    size_t GetTextureSlotUserCount() const { return slotUsers.size(); }

protected:
    GpuTextureId textureID;
    float texelSize[2] = {1.0f, 1.0f};   // 1 / width, 1 / height
    float uvScale[2] = {1.0f, 1.0f};
    float mipBias = 0.0f;

private:
    std::vector<Shadekiln::TextureSlot*> slotUsers;   // borrowed; each slot unregisters before it goes
};

// The device texture ID of the built-in default texture of a dimension (0 to 5). The texture subsystem supplies
// it; until it does, the answer is 0 and the missing hook is reported once.
using DefaultTextureIdProvider = GpuTextureId (*)(int32_t dimension);
void SetDefaultTextureIdProvider(DefaultTextureIdProvider provider);
GpuTextureId GetDefaultTextureIdForDimension(int32_t dimension);

// The texture object of an instance ID, as saved texture references name it: none when the ID names no live
// texture. The texture subsystem supplies it; until it does, no reference resolves and the first non-zero one
// reports the missing hook.
using SlotTextureLookup = SlotTexture* (*)(int32_t instanceID);
void SetSlotTextureLookup(SlotTextureLookup lookup);
SlotTexture* FindSlotTexture(int32_t instanceID);
