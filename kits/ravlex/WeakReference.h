// WeakReference: System.WeakReference, a reference that does not keep its target alive. It holds a weak
// GC handle, freed by its finalizer (run on the main thread) once the WeakReference itself is collected.
#pragma once

#include "kits/ravlex/Corlib.h"

#include <cstdint>

namespace ravlex {

struct WeakReference : Object {
    uint32_t m_handle = 0;          // weak GCHandle of the target; 0 for a null target
    bool m_trackResurrection = false; // accepted and kept; targets are released when unreachable either way

    WeakReference() = default;
    explicit WeakReference(Object* target, bool trackResurrection = false);

    // Null once the target has been collected (or was null).
    Object* get_Target() const;
    void set_Target(Object* target);
    bool get_IsAlive() const { return get_Target() != nullptr; }
    bool get_TrackResurrection() const { return m_trackResurrection; }
    void Finalize();
};

} // namespace ravlex

RAVLEX_DECLARE_CLASS(ravlex::WeakReference)
