// Object: the base of every script object and the allocation of script objects on the collected heap.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace ravlex {

struct Class;

// The argument of a class's stamp constructor, which the runtime uses to learn the C++ vtable of a class
// without running any of its constructors' code (see RAVLEX_STAMP_CONSTRUCTOR).
struct VtableStamp {};

// Every script object starts with this 16-byte header: the C++ vtable pointer, then the runtime class.
// The monitor lives in a side table, so the first field of a script class sits at offset 16.
struct Object {
    Object() = default;
    explicit Object(VtableStamp) noexcept {}
    virtual ~Object() = default;

    Class* GetClass() const { return runtimeClass; }

    Class* runtimeClass; // set by the allocator after construction; never initialised by constructors
};

static_assert(sizeof(Object) == 16, "the script object header is 16 bytes");

// Maps a C++ type to its runtime class; specialised by the declaration macros of ClassBuilder.h.
template <class T>
struct ClassDecl;

template <class T>
Class* ClassOf()
{
    return ClassDecl<T>::Get();
}

// Zeroed, collected memory for an instance of the class, scanned unless the class holds no references.
// Runs the class's static constructor first when it has not run yet.
void* AllocateInstance(Class* klass);
// Memory that lives for the process and is scanned (System.Type objects and other runtime roots).
void* AllocateRoot(size_t sizeBytes);
void* AllocateScanned(size_t sizeBytes);
void* AllocateAtomic(size_t sizeBytes); // zeroed, never scanned: for data without references

// A new object of the class without running any constructor (fields zero); null for classes that
// cannot have instances (interfaces, abstract classes, open generic definitions).
Object* ObjectNew(Class* klass);

// A new script object of C++ type T built by its C++ constructor, which is the script constructor.
template <class T, class... Args>
T* New(Args&&... args)
{
    Class* klass = ClassOf<T>();
    T* object = new (AllocateInstance(klass)) T(std::forward<Args>(args)...);
    object->runtimeClass = klass;
    return object;
}

// Runs the class's static constructor (its bases' first) once: a thread that comes while another runs it
// waits for the end; the running thread itself goes on.
void RunClassConstructor(Class* klass);
// The C++ vtable pointer new instances of the class get; null for a class whose vtable cannot be had.
const void* ClassVtable(Class* klass);

} // namespace ravlex

// Inside a script class derived from Base: the stamp constructor, which passes the tag down to Object and
// runs nothing of the class's own constructors. A class whose constructor does work that must happen once
// per real object (registering `this`, counting, allocating) declares it, as its bases do; a class
// without one is stamped by building one real, live instance with its default constructor.
#define RAVLEX_STAMP_CONSTRUCTOR(T, Base) \
    explicit T(::ravlex::VtableStamp stamp) noexcept : Base(stamp) {}
