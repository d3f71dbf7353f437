// SlotTexture: the slot user list and the default-texture hook.
#include "shaders/SlotTexture.h"

#include "core/RequiredHook.h"
#include "shaders/TextureSlot.h"

namespace
{
// Keeps a texture and the slots showing it linked in both directions: the texture lists its slots,
// and each slot knows the texture and its own place in that list. Changed values are pushed along
// the list, and emptying it clears the slots' pointers. Default textures and instance IDs are
// resolved through two function pointers that another subsystem installs.
DefaultTextureIdProvider s_DefaultTextureIdProvider = nullptr;
SlotTextureLookup s_SlotTextureLookup = nullptr;
}

SlotTexture::~SlotTexture()
{
    ReleaseTextureSlotUsers();
}

void SlotTexture::SetMipBias(float bias)
{
    mipBias = bias;
    for (Shadekiln::TextureSlot* slot : slotUsers)
        slot->SetMipBias(bias);
}

void SlotTexture::SetUVScale(float x, float y)
{
    uvScale[0] = x;
    uvScale[1] = y;
    for (Shadekiln::TextureSlot* slot : slotUsers)
        slot->SetUVScale(x, y);
}

void SlotTexture::ReleaseTextureSlotUsers()
{
    for (Shadekiln::TextureSlot* slot : slotUsers)
    {
        // The link is cleared directly, since RemoveTextureSlotUser would reorder and shrink the
        // list while this loop walks it.
        slot->texture = nullptr;
        slot->userIndex = 0;
    }
    slotUsers.clear();
}

// The slot must not be registered with another texture: its old link is overwritten here without
// leaving the old list, so TextureSlot::BindTexture unregisters first.
void SlotTexture::AddTextureSlotUser(Shadekiln::TextureSlot& slot)
{
    slot.texture = this;
    slot.userIndex = static_cast<int64_t>(slotUsers.size());
    slotUsers.push_back(&slot);
}

void SlotTexture::RemoveTextureSlotUser(Shadekiln::TextureSlot& slot, int64_t userIndex)
{
    if (userIndex >= 0 && static_cast<size_t>(userIndex) < slotUsers.size() && slotUsers[userIndex] == &slot)
    {
        // Removal takes constant time but does not keep the order. With users A, B, C, removing A
        // at 0 moves C there and sets its index to 0, leaving C, B. Without the new index, C's own
        // removal would miss its entry. If the slot is itself the last, it is moved onto itself
        // and popped.
        Shadekiln::TextureSlot* last = slotUsers.back();
        slotUsers[userIndex] = last;
        last->userIndex = userIndex;
        slotUsers.pop_back();
    }
    slot.texture = nullptr;
    slot.userIndex = 0;
}

void SetDefaultTextureIdProvider(DefaultTextureIdProvider provider)
{
    s_DefaultTextureIdProvider = provider;
}

GpuTextureId GetDefaultTextureIdForDimension(int32_t dimension)
{
    if (s_DefaultTextureIdProvider == nullptr)
    {
        ReportUnsetRequiredHook("GetDefaultTextureIdForDimension");
        return {};
    }
    return s_DefaultTextureIdProvider(dimension);
}

void SetSlotTextureLookup(SlotTextureLookup lookup)
{
    s_SlotTextureLookup = lookup;
}

SlotTexture* FindSlotTexture(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    if (s_SlotTextureLookup == nullptr)
    {
        ReportUnsetRequiredHook("FindSlotTexture");
        return nullptr;
    }
    return s_SlotTextureLookup(instanceID);
}
