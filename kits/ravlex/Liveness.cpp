// Liveness: a depth-first walk with a visited set; its containers live in scanned collector memory.
#include "kits/ravlex/Liveness.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Coroutine.h"
#include "kits/ravlex/Delegate.h"
#include "kits/ravlex/Runtime.h"

#include <gc/gc.h>
#include <gc/gc_allocator.h>

#include <unordered_set>
#include <vector>

namespace ravlex {

// Walks the object graph iteratively: LivenessPush marks an object as visited and queues it, and
// LivenessDrain pops it, batches it if it passes the filter and scans it for further references to
// push. Statics and given roots feed the same queue, and the visited set lasts from LivenessBegin
// to LivenessEnd, so an object reached from several roots is reported once. Matches gather in a
// batch that goes to the callback when full, on an explicit flush, or at the end. A walk therefore
// runs as begin, any number of root calls, then end, which frees the state.
struct LivenessState {
    Class* filterClass = nullptr;
    LivenessCallback callback = nullptr;
    void* userData = nullptr;
    // traceable_allocator memory is scanned by the collector but not freed by it, so objects held
    // here stay alive though the state itself comes from plain new. For the visited set this also
    // means that no address can be reused by a new object during the walk.
    std::vector<Object*, traceable_allocator<Object*>> batch;
    std::vector<Object*, traceable_allocator<Object*>> pending;
    std::unordered_set<Object*, std::hash<Object*>, std::equal_to<Object*>, traceable_allocator<Object*>> visited;
    size_t capacity = 1;
    std::unordered_set<const Class*> knownClasses; // filled on the first coroutine frame of the walk
};

namespace {

void LivenessPush(LivenessState& state, Object* object)
{
    // insert reports false for an object already seen, which ends cycles and keeps duplicates out
    // of the queue.
    if (object && state.visited.insert(object).second)
        state.pending.push_back(object);
}

// Fields of a value stored inline; boxedBase is where its box would start, as field offsets count the header.
void LivenessScanValue(LivenessState& state, unsigned char* boxedBase, const Class* valueClass)
{
    // Covers just the fields this class declares; LivenessScanObject climbs to the bases itself.
    for (const Field* field : valueClass->fields) {
        if (field->flags & (FieldAttributes::Static | FieldAttributes::Literal))
            continue;
        const Class* type = field->type->klass;
        if (!type->valueType)
            LivenessPush(state, *reinterpret_cast<Object**>(boxedBase + field->offset));
        else if (type->hasReferences && !type->enumType)
            LivenessScanValue(state, boxedBase + field->offset - sizeof(Object), type);
    }
}

// A block of collector memory that no field describes: a coroutine's frame (its locals) or a closure's
// captured values. It is read as the collector reads it: every word that points at the start of a
// collector block whose class word names a class of the runtime is an object the block still reaches.
void LivenessScanOpaqueBlock(LivenessState& state, const void* block)
{
    // GC_base also maps an interior pointer to the start of its block, and gives null for memory
    // outside the collector's heap, which is skipped.
    void* base = block ? GC_base(const_cast<void*>(block)) : nullptr;
    if (!base)
        return;
    if (state.knownClasses.empty()) {
        std::vector<Class*> classes;
        CollectClasses(classes);
        state.knownClasses.insert(classes.begin(), classes.end());
    }
    void* const* words = static_cast<void* const*>(base);
    const size_t wordCount = GC_size(base) / sizeof(void*);
    for (size_t i = 0; i < wordCount; ++i) {
        void* candidate = words[i];
        // The order matters: the class word may be read only once the candidate is known to start
        // a collector block large enough for a header.
        if (!candidate || GC_base(candidate) != candidate || GC_size(candidate) < sizeof(Object))
            continue;
        Object* object = static_cast<Object*>(candidate);
        // The class word is looked up as a plain address and not followed, since the block may
        // hold something other than an object.
        if (state.knownClasses.count(object->runtimeClass) != 0)
            LivenessPush(state, object);
    }
}

// References found here are queued, not followed at once, so a long linked list does not deepen
// the call stack; just nested inline values recurse.
void LivenessScanObject(LivenessState& state, Object* object)
{
    Class* klass = object->GetClass();
    // These classes are matched exactly, and their declared fields are still scanned below.
    if (klass == ClassOf<CoroutineEnumerator>())
        LivenessScanOpaqueBlock(state, static_cast<CoroutineEnumerator*>(object)->frame);
    else if (klass == ClassOf<Closure>())
        LivenessScanOpaqueBlock(state, static_cast<Closure*>(object)->m_state);
    unsigned char* base = reinterpret_cast<unsigned char*>(object);
    if (klass->rank > 0) {
        Array* array = static_cast<Array*>(object);
        const Class* element = klass->elementClass;
        for (int32_t i = 0; i < array->Length(); ++i) {
            unsigned char* address = static_cast<unsigned char*>(ArrayElementAddress(array, i, klass->elementSize));
            if (!element->valueType)
                LivenessPush(state, *reinterpret_cast<Object**>(address));
            else if (element->hasReferences)
                LivenessScanValue(state, address - sizeof(Object), element);
        }
        return;
    }
    if (klass->valueType) { // a boxed value
        if (klass->hasReferences)
            LivenessScanValue(state, base, klass);
        return;
    }
    // One base address serves the whole chain, because offsets count from the object start in each
    // class.
    for (const Class* current = klass; current; current = current->parent)
        LivenessScanValue(state, base, current);
}

// The callback gets a pointer into the batch buffer, which is reused afterwards, so the receiver
// must copy what it wants to keep.
void LivenessFlush(LivenessState& state)
{
    if (!state.batch.empty())
        state.callback(state.batch.data(), static_cast<int32_t>(state.batch.size()), state.userData);
    state.batch.clear();
}

void LivenessDrain(LivenessState& state)
{
    while (!state.pending.empty()) {
        Object* object = state.pending.back();
        state.pending.pop_back();
        // An object that fails the filter is still scanned below, as a match may be reachable only
        // through it.
        if (!state.filterClass || ClassIsSubclassOf(object->GetClass(), state.filterClass)) {
            state.batch.push_back(object);
            // With capacity 2 and five matches, the drain delivers two batches of 2 and leaves 1
            // for a later flush.
            if (state.batch.size() >= state.capacity)
                LivenessFlush(state);
        }
        LivenessScanObject(state, object);
    }
}

} // namespace

// Without a callback the result is null, which the other entry points accept and ignore. A
// capacity of zero or less becomes 1, so each match is then delivered by itself.
LivenessState* LivenessBegin(Class* filterClass, int32_t capacity, LivenessCallback callback, void* userData)
{
    if (!callback)
        return nullptr;
    LivenessState* state = new LivenessState;
    state->filterClass = filterClass;
    state->callback = callback;
    state->userData = userData;
    state->capacity = capacity > 0 ? static_cast<size_t>(capacity) : 1;
    state->batch.reserve(state->capacity);
    return state;
}

void LivenessFromStatics(LivenessState* state)
{
    if (!state)
        return;
    std::vector<Class*> classes;
    CollectClasses(classes);
    for (const Class* klass : classes) {
        for (const Field* field : klass->fields) {
            if (!(field->flags & FieldAttributes::Static) || !field->staticAddress)
                continue;
            const Class* type = field->type->klass;
            unsigned char* address = static_cast<unsigned char*>(field->staticAddress);
            // The static's address is that of the value itself, without a header, hence the same
            // step back by one header as for nested values.
            if (!type->valueType)
                LivenessPush(*state, *reinterpret_cast<Object**>(address));
            else if (type->hasReferences && !type->enumType)
                LivenessScanValue(*state, address - sizeof(Object), type);
        }
    }
    LivenessDrain(*state);
}

// A null or already visited root queues nothing, so the drain ends at once.
void LivenessFromRoot(LivenessState* state, Object* root)
{
    if (!state)
        return;
    LivenessPush(*state, root);
    LivenessDrain(*state);
}

void LivenessFlush(LivenessState* state)
{
    if (state)
        LivenessFlush(*state);
}

void LivenessEnd(LivenessState* state)
{
    if (!state)
        return;
    // The last partial batch must go out before the state is deleted; the pointer is invalid
    // afterwards.
    LivenessFlush(*state);
    delete state;
}

} // namespace ravlex
