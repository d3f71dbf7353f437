// WeakReference: a weak GC handle per reference, freed by the finalizer.
#include "kits/ravlex/WeakReference.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/GCHandle.h"

namespace ravlex {

// Going through set_Target gives a null target no handle here too. The handle is still 0 at this
// point, so there is no earlier one to release.
WeakReference::WeakReference(Object* target, bool trackResurrection) : m_trackResurrection(trackResurrection)
{
    set_Target(target);
}

Object* WeakReference::get_Target() const
{
    return GCHandleGetTarget(m_handle);
}

void WeakReference::set_Target(Object* target)
{
    const uint32_t previous = m_handle;
    // The new handle is stored before the old one is freed, so m_handle never names a released
    // handle. Setting null stores 0 and still releases the previous handle.
    m_handle = target ? GCHandleNew(target, GCHandleType::Weak) : 0;
    GCHandleFree(previous);
}

void WeakReference::Finalize()
{
    GCHandleFree(m_handle);
    // Clearing the handle keeps a later set_Target or a second Finalize from freeing the same
    // handle again, by which time its number might belong to another object.
    m_handle = 0;
}

} // namespace ravlex

RAVLEX_DEFINE_CLASS(ravlex::WeakReference, ravlex::kCorlibAssembly, "System", "WeakReference")
{
    using ravlex::WeakReference;
    b.Flags(ravlex::TypeAttributes::Serializable);
    b.Field("m_handle", &WeakReference::m_handle, ravlex::FieldAttributes::Private);
    b.Field("m_trackResurrection", &WeakReference::m_trackResurrection, ravlex::FieldAttributes::Private);
    b.Method("get_Target", &WeakReference::get_Target, ravlex::MethodAttributes::Public | ravlex::MethodAttributes::Virtual);
    b.Method("set_Target", &WeakReference::set_Target, ravlex::MethodAttributes::Public | ravlex::MethodAttributes::Virtual);
    b.Method("get_IsAlive", &WeakReference::get_IsAlive, ravlex::MethodAttributes::Public | ravlex::MethodAttributes::Virtual);
    b.Method("get_TrackResurrection", &WeakReference::get_TrackResurrection,
             ravlex::MethodAttributes::Public | ravlex::MethodAttributes::Virtual);
    // Finalize is registered as a protected virtual, the form in which Object declares its
    // finalizer.
    b.Method("Finalize", &WeakReference::Finalize, ravlex::MethodAttributes::Family | ravlex::MethodAttributes::Virtual);
}
