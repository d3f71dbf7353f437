// GCHandle: each handle owns one cell in collector memory. A strong cell is a scanned root; a weak cell
// is not scanned and holds the hidden address, cleared by the collector when the target dies.
#include "kits/ravlex/GCHandle.h"

#include "kits/ravlex/Invoke.h"
#include "kits/ravlex/Runtime.h"

#include <gc/gc.h>

#include <deque>
#include <mutex>
#include <vector>

namespace ravlex {

namespace {

constexpr uint32_t kHandleTypeBits = 2;
constexpr uint32_t kHandleGenerationBits = 10;
constexpr uint32_t kHandleIndexShift = kHandleTypeBits + kHandleGenerationBits;
constexpr uint32_t kHandleMaxIndex = (1u << (32 - kHandleIndexShift)) - 1;

struct HandleSlot {
    void** cell = nullptr;   // null while the slot is free
    uint32_t generation = 0; // bumped on free
    GCHandleType type = GCHandleType::Normal;
};

struct HandleTable {
    std::mutex mutex;
    std::vector<HandleSlot> slots = std::vector<HandleSlot>(1); // slot 0 is never handed out
    // Oldest first: a freed slot comes back only after every slot freed before it, so a stale handle value
    // meets its slot's generation again only after a thousand reuses of every free slot, not after 1024 of one.
    std::deque<uint32_t> freeSlots;
    int32_t alive = 0;
};

HandleTable& Handles()
{
    static HandleTable* table = new HandleTable;
    return *table;
}

void* HandleRevealWeak(void* cell)
{
    const GC_hidden_pointer hidden = *static_cast<GC_hidden_pointer*>(cell);
    return hidden ? GC_REVEAL_POINTER(hidden) : nullptr;
}

HandleSlot* HandleFind(HandleTable& table, uint32_t handle)
{
    const uint32_t index = handle >> kHandleIndexShift;
    const uint32_t generation = (handle >> kHandleTypeBits) & ((1u << kHandleGenerationBits) - 1);
    if (index == 0 || index >= table.slots.size())
        return nullptr;
    HandleSlot& slot = table.slots[index];
    if (!slot.cell || slot.generation != generation)
        return nullptr;
    return &slot;
}

void HandleRunFinalizer(void* object, void*)
{
    Object* target = static_cast<Object*>(object);
    // An object whose constructor raised never got its class: none of its own state was made, so nothing is
    // left to finalize.
    if (target->GetClass() == nullptr)
        return;
    const Method* finalizer = target->GetClass()->finalizer;
    Exception* exception = nullptr;
    RuntimeInvoke(finalizer, target, nullptr, &exception);
    if (exception) {
        const std::string text = "An exception was thrown by the finalizer of " + target->GetClass()->FullName() +
                                 ": " + StringToUtf8(exception->m_message);
        ReportMessage(text.c_str());
    }
}

} // namespace

uint32_t GCHandleNew(Object* object, GCHandleType type)
{
    HandleTable& table = Handles();
    void** cell;
    if (type == GCHandleType::Weak) {
        cell = static_cast<void**>(GC_MALLOC_ATOMIC_UNCOLLECTABLE(sizeof(void*)));
        if (cell) {
            *reinterpret_cast<GC_hidden_pointer*>(cell) = object ? GC_HIDE_POINTER(object) : 0;
            if (object)
                GC_GENERAL_REGISTER_DISAPPEARING_LINK(cell, object);
        }
    } else {
        cell = static_cast<void**>(AllocateRoot(sizeof(void*)));
        *cell = object;
    }
    if (!cell)
        return 0;
    std::lock_guard<std::mutex> lock(table.mutex);
    uint32_t index;
    if (!table.freeSlots.empty()) {
        index = table.freeSlots.front();
        table.freeSlots.pop_front();
    } else {
        if (table.slots.size() > kHandleMaxIndex) {
            GC_FREE(cell);
            return 0;
        }
        index = static_cast<uint32_t>(table.slots.size());
        table.slots.emplace_back();
    }
    HandleSlot& slot = table.slots[index];
    slot.cell = cell;
    slot.type = type;
    ++table.alive;
    return (index << kHandleIndexShift) | (slot.generation << kHandleTypeBits) | static_cast<uint32_t>(type);
}

Object* GCHandleGetTarget(uint32_t handle)
{
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> lock(table.mutex);
    HandleSlot* slot = HandleFind(table, handle);
    if (!slot)
        return nullptr;
    if (slot->type == GCHandleType::Weak) // under the collector's lock, so a clearing collection cannot interleave
        return static_cast<Object*>(GC_call_with_alloc_lock(&HandleRevealWeak, slot->cell));
    return static_cast<Object*>(*slot->cell);
}

GCHandleType GCHandleGetType(uint32_t handle)
{
    return static_cast<GCHandleType>(handle & ((1u << kHandleTypeBits) - 1));
}

void GCHandleFree(uint32_t handle)
{
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> lock(table.mutex);
    HandleSlot* slot = HandleFind(table, handle);
    if (!slot)
        return;
    if (slot->type == GCHandleType::Weak)
        GC_unregister_disappearing_link(slot->cell);
    GC_FREE(slot->cell);
    slot->cell = nullptr;
    slot->generation = (slot->generation + 1) & ((1u << kHandleGenerationBits) - 1);
    table.freeSlots.push_back(handle >> kHandleIndexShift);
    --table.alive;
}

int32_t GCHandleCount()
{
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> lock(table.mutex);
    return table.alive;
}

void RegisterFinalizer(Object* object)
{
    GC_REGISTER_FINALIZER_NO_ORDER(object, &HandleRunFinalizer, nullptr, nullptr, nullptr);
}

int32_t RunPendingFinalizers()
{
    if (!IsRuntimeMainThread())
        return 0;
    return GC_invoke_finalizers();
}

} // namespace ravlex
