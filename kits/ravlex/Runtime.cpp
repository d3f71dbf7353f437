// Runtime: the class registry, allocation on the collected heap, start-up and lookups.
#include "kits/ravlex/Runtime.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassCheck.h"
#include "kits/ravlex/ClassLibrary.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/GCHandle.h"
#include "kits/ravlex/MetadataFile.h"
#include "kits/ravlex/RuntimeThread.h"
#include "kits/ravlex/StackTrace.h"

#include <gc/gc.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>

namespace ravlex {

namespace {

// Keeps the process-wide registry of assemblies, classes, fields and methods, and builds
// allocation, start-up and lookup on top of it. A class begins as a shell, gets its fields and
// methods, and is then finished, which derives the parent, the finalizer and the reference flag
// that allocation later relies on. The vectors own the records through unique_ptr, so raw pointers
// to them stay valid while the vectors grow and end only when a rollback cuts the tail off.
// Registry changes take the recursive mutex, so a registering function can call another one;
// static constructors are ordered by a separate gate instead.
struct RuntimeState {
    std::recursive_mutex mutex; // guards every change of the registry
    Domain domain;
    std::vector<std::unique_ptr<Assembly>> assemblies;
    std::vector<std::unique_ptr<Class>> classes;
    std::vector<std::unique_ptr<Field>> fields;
    std::vector<std::unique_ptr<Method>> methods;
    std::map<std::tuple<const Image*, std::string, std::string>, Class*> classesByName;
    std::vector<std::string> commandLine;
    std::string configFolder;
    std::string dataFolder;
    int option = 0;
    bool started = false;
    MessageHandler messageHandler = nullptr;
};

// Never destroyed: classes register during static initialisation and live for the process.
RuntimeState& State()
{
    // A function-local static is built on first call, so static initialisers in other files can
    // register classes whatever order they run in.
    static RuntimeState* state = new RuntimeState;
    return *state;
}

// Stored when the collector starts and again by StartRuntime, so the thread that starts the
// runtime is the one IsRuntimeMainThread compares with from then on.
std::atomic<pthread_t> s_runtimeMainThread{};

// The allocators call this too, because a static initialiser elsewhere may allocate before
// s_collectorStartedAtLoad is initialised. After the first call, call_once makes it a cheap check.
void EnsureCollector()
{
    static std::once_flag once;
    std::call_once(once, [] {
        GC_INIT();
        // Finalizers wait until the main thread asks for them; other threads register when they attach.
        GC_set_finalize_on_demand(1);
        // The collector requires this after its initialisation and before the first thread
        // registers itself.
        GC_allow_register_threads();
        s_runtimeMainThread.store(pthread_self());
    });
}

// The collector starts at program load, on the main thread: the thread that starts it is the one it
// knows without registration, and the one finalizers run on.
const bool s_collectorStartedAtLoad = (EnsureCollector(), true);

// Strips one trailing ".dll", matched by case: "Assembly-CSharp.dll" gives "Assembly-CSharp". A
// name that is just ".dll" has size 4, fails the > 4 test and stays whole, so the result is empty
// only for empty input.
std::string AssemblyNameOf(const std::string& fileName)
{
    if (fileName.size() > 4 && fileName.compare(fileName.size() - 4, 4, ".dll") == 0)
        return fileName.substr(0, fileName.size() - 4);
    return fileName;
}

// The caller holds the registry lock. Names are compared without the extension, so both spellings
// reach the same assembly. When the list is empty and another library is asked for, the function
// calls itself for the core library; that inner call ends there because its own name matches.
Assembly* FindOrCreateAssembly(const char* fileName)
{
    RuntimeState& state = State();
    const std::string name = AssemblyNameOf(fileName);
    for (const std::unique_ptr<Assembly>& assembly : state.assemblies) {
        if (assembly->image.name == name)
            return assembly.get();
    }
    // The core library always comes first in load order.
    if (state.assemblies.empty() && name != AssemblyNameOf(kCorlibAssembly))
        FindOrCreateAssembly(kCorlibAssembly);
    auto assembly = std::make_unique<Assembly>();
    assembly->fileName = name + ".dll";
    assembly->image.name = name;
    assembly->image.assembly = assembly.get();
    // The raw pointer is taken here, before the move below empties the local unique_ptr.
    state.domain.assemblies.push_back(assembly.get());
    state.assemblies.push_back(std::move(assembly));
    return state.assemblies.back().get();
}

// Both type records point back at the class, so code holding just a Type can reach it. Type codes
// are left to the caller, which also holds the registry lock.
Class* NewClassRecord()
{
    RuntimeState& state = State();
    state.classes.push_back(std::make_unique<Class>());
    Class* klass = state.classes.back().get();
    klass->byval.klass = klass;
    klass->byref.klass = klass;
    klass->byref.byRef = true;
    return klass;
}

void ApplyShellDesc(Class* klass, const ClassShellDesc& desc)
{
    klass->flags = TypeAttributes::Public;
    klass->stampVtable = desc.stampVtable;
    klass->madeFromData = desc.madeFromData;
    switch (desc.kind) {
    case ClassKind::Reference:
        klass->instanceSize = desc.sizeBytes;
        // A variable of a reference type holds a pointer, hence 8 bytes whatever the size of the
        // object; instanceSize is the size of the object itself.
        klass->valueSize = 8;
        klass->byval.code = TypeCode::Class;
        if (desc.isAbstract)
            klass->flags |= TypeAttributes::Abstract;
        break;
    case ClassKind::Enum:
    case ClassKind::ValueType:
        klass->valueType = true;
        klass->enumType = desc.kind == ClassKind::Enum;
        klass->valueSize = desc.sizeBytes;
        // Without a stated alignment, the largest power of two not above the size is used, capped
        // at 8: 6 bytes give 4, 12 give 8, 24 give 16 and then 8. The max with 1 makes size 0 give
        // alignment 1.
        klass->alignment = desc.alignment > 0 ? desc.alignment : static_cast<int32_t>(std::min(8u, std::bit_floor(static_cast<uint32_t>(std::max(1, desc.sizeBytes)))));
        // The boxed form: an Object header followed by the value.
        klass->instanceSize = static_cast<int32_t>(sizeof(Object)) + desc.sizeBytes;
        klass->hasReferences = false; // until a field says otherwise
        klass->byval.code = TypeCode::ValueType;
        klass->flags |= TypeAttributes::Sealed | TypeAttributes::Serializable;
        break;
    case ClassKind::Interface:
        klass->interfaceType = true;
        klass->valueSize = 8;
        klass->byval.code = TypeCode::Class;
        klass->flags |= TypeAttributes::Interface | TypeAttributes::Abstract;
        break;
    }
    klass->byref.code = klass->byval.code;
}

} // namespace

Class* CreateClassShell(const ClassShellDesc& desc)
{
    RuntimeState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    Class* klass = NewClassRecord();
    klass->nameSpace = desc.nameSpace;
    klass->name = desc.name;
    klass->image = &FindOrCreateAssembly(desc.assemblyFile)->image;
    ApplyShellDesc(klass, desc);
    klass->image->classes.push_back(klass);
    // Taken after the push, so tokens count from 1 within each image.
    klass->token = static_cast<uint32_t>(klass->image->classes.size());
    // A second class with the same image, namespace and name takes over this entry. The earlier
    // record stays in state.classes but is no longer found by name.
    state.classesByName[{klass->image, klass->nameSpace, klass->name}] = klass;
    return klass;
}

// Name, namespace and image come from the definition; desc supplies just size, kind and vtable
// facts. The instance is entered neither in the image's class list nor in classesByName, so
// ClassFromName finds the definition and not its instances, while CollectClasses lists both.
Class* CreateGenericInstanceShell(Class* definition, std::vector<Class*> arguments, const ClassShellDesc& desc)
{
    std::lock_guard<std::recursive_mutex> lock(State().mutex);
    Class* klass = NewClassRecord();
    klass->nameSpace = definition->nameSpace;
    klass->name = definition->name;
    klass->image = definition->image;
    ApplyShellDesc(klass, desc);
    klass->flags |= definition->flags & TypeAttributes::Serializable;
    klass->genericClass = definition;
    klass->genericArguments = std::move(arguments);
    klass->byval.code = TypeCode::GenericInst;
    klass->byref.code = TypeCode::GenericInst;
    return klass;
}

// Finds or makes the open definition under its metadata name: "List" with one parameter is looked
// up as "List`1". The lock is held across the search and the creation, so two threads cannot both
// create it.
Class* GenericDefinition(const char* assemblyFile, const char* nameSpace, const char* name, int parameterCount)
{
    RuntimeState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    const std::string fullName = std::string(name) + "`" + std::to_string(parameterCount);
    Image* image = &FindOrCreateAssembly(assemblyFile)->image;
    auto found = state.classesByName.find({image, nameSpace, fullName});
    if (found != state.classesByName.end())
        return found->second;
    ClassShellDesc desc;
    desc.assemblyFile = assemblyFile;
    desc.nameSpace = nameSpace;
    // Points into fullName, which outlives the CreateClassShell call that copies the text.
    desc.name = fullName.c_str();
    desc.isAbstract = false;
    Class* klass = CreateClassShell(desc);
    klass->genericDefinition = true;
    klass->parent = ClassOf<Object>();
    return klass;
}

// Call this after the fields and methods have been added, since it reads both lists, and after the
// parent is finished, since the parent's finalizer is inherited as it stands at that moment. A
// parent that is already set is kept; interfaces and Object itself stay without a default one.
void FinishClass(Class* klass)
{
    std::lock_guard<std::recursive_mutex> lock(State().mutex);
    if (!klass->parent && !klass->interfaceType && klass != ClassOf<Object>()) {
        if (klass->enumType)
            klass->parent = ClassOf<Enum>();
        else if (klass->valueType)
            klass->parent = ClassOf<ValueType>();
        else
            klass->parent = ClassOf<Object>();
    }
    if (!klass->valueType && !klass->interfaceType) {
        // Only a Finalize declared by this class is looked for; otherwise the parent's result is
        // reused, so a class deep in a hierarchy needs no walk up the chain.
        const Method* finalizer = ClassFindMethod(klass, "Finalize", 0, MethodFilter::RejectStatic |
                                                  MethodFilter::DeclaredOnly);
        klass->finalizer = finalizer ? finalizer : klass->parent ? klass->parent->finalizer : nullptr;
    }
    if (klass->valueType && !klass->enumType) {
        for (const Field* field : klass->fields) {
            if (field->flags & FieldAttributes::Static)
                continue;
            const Class* type = field->type->klass;
            // One reference field, or a nested value type that contains one, is enough. A struct
            // of an int and a String* becomes true and its boxes are scanned; a struct of two ints
            // stays false and its boxes go to unscanned memory. A wrong false would let the
            // collector free objects that only the box refers to.
            if (!type->valueType || type->hasReferences)
                klass->hasReferences = true;
        }
    }
}

Field* AddField(Class* klass, const char* name, const Type* type, uint16_t flags, int32_t offset, void* staticAddress)
{
    RuntimeState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    state.fields.push_back(std::make_unique<Field>());
    Field* field = state.fields.back().get();
    field->name = name;
    field->parent = klass;
    field->type = type;
    field->flags = flags;
    field->offset = offset;
    field->staticAddress = staticAddress;
    klass->fields.push_back(field);
    return field;
}

Method* AddMethod(Class* klass, const char* name, uint16_t flags, const Type* returnType,
                  std::vector<const Type*> parameters, Invoker invoker, const void* function, size_t functionBytes)
{
    RuntimeState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    state.methods.push_back(std::make_unique<Method>());
    Method* method = state.methods.back().get();
    method->name = name;
    method->declaringClass = klass;
    method->flags = flags;
    method->returnType = returnType;
    method->parameters = std::move(parameters);
    method->invoker = invoker;
    // Copied as raw bytes because a pointer to a member function can be larger than a plain
    // pointer. A pointer that exceeds the field is not copied.
    if (function && functionBytes <= sizeof(method->function))
        std::memcpy(method->function, function, functionBytes);
    klass->methods.push_back(method);
    RegisterMethodAddress(method);
    return method;
}

namespace {

// A request the collector cannot satisfy raises OutOfMemoryException into the script frames, where the
// invoke boundary hands it back like any script exception. Only when even the exception cannot be
// made (a failure while raising one) does the process stop.
[[noreturn]] void RuntimeRaiseOutOfMemory()
{
    // Counts per thread, so a failure in one thread does not affect another. Making the exception
    // can itself need memory: that second failure finds the count at 1 and aborts instead of
    // recursing. Unwinding brings the count back to 0, so a later failure can raise again.
    thread_local int32_t raising = 0;
    if (raising != 0) {
        ReportMessage("Could not allocate memory: System out of memory!");
        std::abort();
    }
    struct RaisingScope {
        RaisingScope() { ++raising; }
        ~RaisingScope() { --raising; }
    } scope;
    Raise<OutOfMemoryException>("Out of memory.");
}

void* RuntimeCheckAllocation(void* memory)
{
    if (!memory)
        RuntimeRaiseOutOfMemory();
    return memory;
}

} // namespace

// For memory that may hold references: the collector clears it and scans it for pointers.
void* AllocateScanned(size_t sizeBytes)
{
    EnsureCollector();
    return RuntimeCheckAllocation(GC_MALLOC(sizeBytes));
}

// For memory without references: the collector never looks inside, so an object reachable only
// from such a block would be freed.
void* AllocateAtomic(size_t sizeBytes)
{
    EnsureCollector();
    void* memory = RuntimeCheckAllocation(GC_MALLOC_ATOMIC(sizeBytes));
    std::memset(memory, 0, sizeBytes); // atomic blocks come uncleared
    return memory;
}

// The block is scanned like any other but is not reclaimed on its own, so what it points at stays
// alive until the block is explicitly freed.
void* AllocateRoot(size_t sizeBytes)
{
    EnsureCollector();
    return RuntimeCheckAllocation(GC_MALLOC_UNCOLLECTABLE(sizeBytes));
}

// Runs the static constructor first, then picks the scanned or unscanned heap by hasReferences.
// The result is zeroed memory, and ObjectNew still has to write its header. Every class with a
// finalizer, inherited ones included, is registered here.
void* AllocateInstance(Class* klass)
{
    RunClassConstructor(klass);
    const size_t size = static_cast<size_t>(klass->instanceSize);
    void* memory = klass->hasReferences ? AllocateScanned(size) : AllocateAtomic(size);
    if (klass->finalizer)
        RegisterFinalizer(static_cast<Object*>(memory));
    return memory;
}

namespace {

// Static constructors run outside the registry lock (they run script code, which may wait for other
// threads); this lock and condition only order who runs one and who waits for it.
struct StaticConstructorGate {
    std::mutex mutex;
    std::condition_variable finished;
};

StaticConstructorGate& StaticConstructors()
{
    static StaticConstructorGate* gate = new StaticConstructorGate;
    return *gate;
}

} // namespace

// Runs the parent chain's constructors from the base down, then this one, at most once per class.
// A class without a constructor still passes through Running to Done, which makes later calls end
// at the first check.
void RunClassConstructor(Class* klass)
{
    if (klass->staticConstructorState.load(std::memory_order_acquire) == StaticConstructorState::Done)
        return;
    // Done before the gate is locked, because the gate's mutex is not recursive and the parent's
    // call locks it too.
    if (klass->parent)
        RunClassConstructor(klass->parent);
    StaticConstructorGate& gate = StaticConstructors();
    std::unique_lock<std::mutex> lock(gate.mutex);
    for (;;) {
        const StaticConstructorState state = klass->staticConstructorState.load(std::memory_order_acquire);
        if (state == StaticConstructorState::Done)
            return;
        if (state == StaticConstructorState::NotRun)
            break;
        // Running: the running thread itself goes on (a constructor that touches its own class must not
        // recurse); any other thread waits until it has finished.
        if (pthread_equal(klass->staticConstructorThread, pthread_self()))
            return;
        // One condition serves all classes, so a wake-up may concern a different class; the loop
        // reads the state again before it decides.
        gate.finished.wait(lock);
    }
    // Written before the state becomes Running and under the gate, so a thread that sees Running
    // also sees the right owner.
    klass->staticConstructorThread = pthread_self();
    klass->staticConstructorState.store(StaticConstructorState::Running, std::memory_order_release);
    // The constructor may touch other classes, whose constructors need this same mutex; holding it
    // here would deadlock.
    lock.unlock();
    struct Finish {
        Class* klass;
        StaticConstructorGate& gate;
        ~Finish()
        {
            std::lock_guard<std::mutex> done(gate.mutex);
            klass->staticConstructorState.store(StaticConstructorState::Done, std::memory_order_release);
            gate.finished.notify_all();
        }
    } finish{klass, gate}; // also when the constructor raises: it never runs twice
    if (klass->staticConstructor)
        klass->staticConstructor();
}

// The same thread must unlock. Registry functions may be called in between, since the mutex is
// recursive.
void LockClassRegistry()
{
    State().mutex.lock();
}

void UnlockClassRegistry()
{
    State().mutex.unlock();
}

// Double-checked: the first load avoids the lock once a vtable is known, and the second, under the
// lock, keeps two threads from both stamping. A class with no way to make one answers null and is
// tried again on each call. A non-null result also bars the class from being rolled back.
const void* ClassVtable(Class* klass)
{
    if (const void* vtable = klass->vtable.load(std::memory_order_acquire))
        return vtable;
    std::lock_guard<std::recursive_mutex> lock(State().mutex);
    const void* vtable = klass->vtable.load(std::memory_order_relaxed);
    if (!vtable) {
        if (klass->valueType)
            vtable = ClassVtable(ClassOf<Object>()); // a boxed value is an object of its class
        else if (klass->stampVtable)
            vtable = klass->stampVtable();
        klass->vtable.store(vtable, std::memory_order_release);
    }
    return vtable;
}

// Answers null for classes that cannot have instances: null, interfaces, open generic definitions
// and abstract classes. No instance constructor runs here; apart from the header the object is all
// zeros.
Object* ObjectNew(Class* klass)
{
    if (!klass || klass->interfaceType || klass->genericDefinition || (klass->flags & TypeAttributes::Abstract))
        return nullptr;
    const void* vtable = ClassVtable(klass);
    if (!vtable)
        return nullptr; // a class without a default constructor cannot be made without one
    void* memory = AllocateInstance(klass);
    // The vtable pointer is the first word of a polymorphic object, so writing it makes virtual
    // calls work without running a C++ constructor.
    std::memcpy(memory, &vtable, sizeof(vtable));
    Object* object = static_cast<Object*>(memory);
    object->runtimeClass = klass;
    return object;
}

// One class per element and rank, cached at index rank - 1, so equal array types share one Class
// pointer. Rank 3 of Int32 uses slot 2 and is named "Int32[,,]", with two commas for three
// dimensions. The cache is the way to find it: array classes enter neither the image's class list
// nor classesByName.
Class* ArrayClass(Class* elementClass, int32_t rank)
{
    if (rank < 1)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(State().mutex);
    if (elementClass->arrayClasses.size() < static_cast<size_t>(rank))
        elementClass->arrayClasses.resize(static_cast<size_t>(rank), nullptr);
    Class*& cached = elementClass->arrayClasses[static_cast<size_t>(rank - 1)];
    if (cached)
        return cached;
    Class* arrayBase = ClassOf<Array>();
    Class* klass = NewClassRecord();
    klass->nameSpace = elementClass->nameSpace;
    klass->name = elementClass->name + (rank == 1 ? "[]" : "[" + std::string(static_cast<size_t>(rank - 1), ',') + "]");
    klass->image = elementClass->image;
    klass->parent = arrayBase;
    klass->flags = TypeAttributes::Public | TypeAttributes::Sealed | TypeAttributes::Serializable;
    klass->rank = rank;
    klass->elementClass = elementClass;
    // Value elements lie inline at their own size; reference elements are 8-byte pointers.
    klass->elementSize = elementClass->valueType ? elementClass->valueSize : 8;
    klass->instanceSize = static_cast<int32_t>(sizeof(Array));
    klass->valueSize = 8;
    klass->hasReferences = !elementClass->valueType || elementClass->hasReferences;
    klass->byval.code = rank == 1 ? TypeCode::SzArray : TypeCode::Array;
    klass->byref.code = klass->byval.code;
    klass->stampVtable = arrayBase->stampVtable;
    cached = klass;
    return klass;
}

void SetMessageHandler(MessageHandler handler)
{
    State().messageHandler = handler;
}

void ReportMessage(const char* message)
{
    if (State().messageHandler)
        State().messageHandler(message);
    else
        std::fprintf(stderr, "%s\n", message);
}

void SetRuntimeOption(int option)
{
    State().option = option;
}

int GetRuntimeOption()
{
    return State().option;
}

void SetCommandLine(int argumentCount, const char* const* arguments)
{
    std::vector<std::string>& commandLine = State().commandLine;
    commandLine.clear();
    // A null argument becomes an empty string, which keeps the positions of the others.
    for (int i = 0; i < argumentCount; ++i)
        commandLine.emplace_back(arguments[i] ? arguments[i] : "");
}

const std::vector<std::string>& GetCommandLine()
{
    return State().commandLine;
}

void SetConfigFolder(const char* folder)
{
    State().configFolder = folder ? folder : "";
}

void SetDataFolder(const char* folder)
{
    State().dataFolder = folder ? folder : "";
}

const std::string& GetDataFolder()
{
    return State().dataFolder;
}

// Call SetDataFolder first: with an empty data folder the metadata check is skipped. started is
// set only after both checks pass, so a failed start answers null and a later call goes through
// the checks again.
Domain* StartRuntime(const char* rootDomainName)
{
    RuntimeState& state = State();
    if (state.started)
        return &state.domain;
    EnsureCollector();
    // Registers the core library and the class library, so the class check below covers them as
    // well.
    GetCorlibImage();
    state.domain.name = rootDomainName ? rootDomainName : "";
    // A class with members the collector cannot see would lose objects while they are in use.
    if (!ReportClassProblems())
        return nullptr;
    if (!state.dataFolder.empty()) {
        const std::string path = MetadataFilePath(state.dataFolder);
        std::string error;
        if (!CheckMetadataFile(path, error)) {
            ReportMessage(error.c_str());
            return nullptr;
        }
    }
    state.started = true;
    s_runtimeMainThread.store(pthread_self());
    ThreadAttach(&state.domain);
    return &state.domain;
}

bool IsRuntimeStarted()
{
    return State().started;
}

Domain* GetDomain()
{
    return &State().domain;
}

// Looks up only: unlike FindOrCreateAssembly, an unknown name creates nothing.
Assembly* OpenAssembly(Domain* domain, const char* fileName)
{
    if (!domain || !fileName || !*fileName)
        return nullptr;
    const std::string name = AssemblyNameOf(fileName);
    std::lock_guard<std::recursive_mutex> lock(State().mutex);
    for (Assembly* assembly : domain->assemblies) {
        if (assembly->image.name == name)
            return assembly;
    }
    return nullptr;
}

Image* AssemblyGetImage(Assembly* assembly)
{
    return assembly ? &assembly->image : nullptr;
}

Image* GetCorlibImage()
{
    ClassOf<Object>(); // registers the core library before anything else can ask for it
    RegisterClassLibrary();
    std::lock_guard<std::recursive_mutex> lock(State().mutex);
    return &FindOrCreateAssembly(kCorlibAssembly)->image;
}

const char* ImageGetName(const Image* image)
{
    return image ? image->name.c_str() : "";
}

// A null namespace counts as the empty one. Generic definitions need their full name, such as
// "List`1".
Class* ClassFromName(const Image* image, const char* nameSpace, const char* name)
{
    if (!image || !name)
        return nullptr;
    RuntimeState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    auto found = state.classesByName.find({image, nameSpace ? nameSpace : "", name});
    return found == state.classesByName.end() ? nullptr : found->second;
}

bool IsRuntimeMainThread()
{
    EnsureCollector();
    return pthread_equal(s_runtimeMainThread.load(), pthread_self()) != 0;
}

// Appends to the vector without clearing it first. The lock covers just the copying, so classes
// registered afterwards are not in it.
void CollectClasses(std::vector<Class*>& outClasses)
{
    RuntimeState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    for (const std::unique_ptr<Class>& klass : state.classes)
        outClasses.push_back(klass.get());
}

// Sizes are enough as a mark because new records are appended at the end: with 100 classes at the
// mark and 103 now, indices 100 to 102 are the newer ones.
ClassRegistryMark MarkClassRegistry()
{
    RuntimeState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    return {state.classes.size(), state.fields.size(), state.methods.size(), state.assemblies.size()};
}

namespace {

// Whether a class made since a mark can go: nothing but the registry may refer to it. Array classes are
// found only through their element's cache, which the rollback clears.
bool RuntimeClassCanBeTakenBack(const Class& klass)
{
    if (!klass.madeFromData && klass.rank == 0)
        return false;
    return klass.vtable.load(std::memory_order_acquire) == nullptr && klass.typeObject == nullptr &&
           klass.staticConstructorState.load(std::memory_order_acquire) == StaticConstructorState::NotRun;
}

} // namespace

// Works in two phases: every newer class is checked before anything changes, so a refusal leaves
// the registry intact. Then each link from surviving records to leaving ones is cut, and only
// after that are the records freed. A mark with larger counts than the present ones, as after a
// rollback to an earlier point, is refused.
bool RollBackClassRegistry(const ClassRegistryMark& mark)
{
    RuntimeState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    if (mark.classCount > state.classes.size() || mark.fieldCount > state.fields.size() ||
        mark.assemblyCount > state.assemblies.size() || state.methods.size() != mark.methodCount)
        return false;
    std::set<const Class*> leaving;
    for (size_t i = mark.classCount; i < state.classes.size(); ++i) {
        if (!RuntimeClassCanBeTakenBack(*state.classes[i]))
            return false;
        leaving.insert(state.classes[i].get());
    }
    // Fields added since, to older classes as well.
    for (size_t i = mark.fieldCount; i < state.fields.size(); ++i) {
        Class* parent = state.fields[i]->parent;
        // Fields of leaving classes need no unlinking, since their class goes too; only surviving
        // classes would be left with a dangling pointer.
        if (leaving.count(parent) == 0)
            std::erase(parent->fields, state.fields[i].get());
    }
    std::set<const Image*> leavingImages;
    for (size_t i = mark.assemblyCount; i < state.assemblies.size(); ++i)
        leavingImages.insert(&state.assemblies[i]->image);
    for (size_t i = mark.classCount; i < state.classes.size(); ++i) {
        Class* klass = state.classes[i].get();
        if (klass->image != nullptr && leavingImages.count(klass->image) == 0)
            std::erase(klass->image->classes, klass);
        Class* element = klass->elementClass;
        // The rank test comes first because only array classes are sure to have an element class.
        // Clearing the slot makes the next ArrayClass call build a new class instead of returning
        // the freed one.
        if (klass->rank > 0 && leaving.count(element) == 0 &&
            element->arrayClasses.size() >= static_cast<size_t>(klass->rank) &&
            element->arrayClasses[static_cast<size_t>(klass->rank - 1)] == klass)
            element->arrayClasses[static_cast<size_t>(klass->rank - 1)] = nullptr;
    }
    std::erase_if(state.classesByName, [&](const auto& entry) {
        return leaving.count(entry.second) != 0 || leavingImages.count(std::get<0>(entry.first)) != 0;
    });
    // Has to precede the resizes below, because the test reads through the assembly pointers.
    std::erase_if(state.domain.assemblies,
                  [&](const Assembly* assembly) { return leavingImages.count(&assembly->image) != 0; });
    // Shrinking the vectors destroys the unique_ptrs at the tail, which frees the records.
    state.fields.resize(mark.fieldCount);
    state.classes.resize(mark.classCount);
    state.assemblies.resize(mark.assemblyCount);
    return true;
}

namespace {

// How much dead stack below the caller a collection clears: far deeper than the collector's own frames
// and anything a previous collection's marking left there.
constexpr size_t kDeadStackClearBytes = 64 * 1024;

// Zeroes the stack below the calling frame. The collector scans the whole stack from its own frame up,
// and words that earlier, deeper calls left there (among them the previous collection's marking) would
// otherwise keep what they point at alive at random.
__attribute__((noinline)) void ClearDeadStack()
{
    unsigned char dead[kDeadStackClearBytes];
    // explicit_bzero and the asm line keep the compiler from dropping writes to an array that is
    // never read; noinline gives the array a frame of its own below the caller.
    explicit_bzero(dead, sizeof(dead));
    asm volatile("" : : "r"(dead) : "memory");
}

} // namespace

void GCCollect()
{
    EnsureCollector();
    // Directly before the collection and from the same frame, so that the collector's own frames
    // land on the stack just cleared.
    ClearDeadStack();
    GC_gcollect();
}

// The size of the whole collected heap, free blocks included, so it need not fall after a
// collection.
size_t GCHeapBytes()
{
    EnsureCollector();
    return GC_get_heap_size();
}

// Pairs with the malloc in TypeGetNameAllocated; blocks from the collected heap must not be passed
// here. Null does nothing.
void FreeRuntimeMemory(void* block)
{
    std::free(block);
}

char* TypeGetNameAllocated(const Type* type)
{
    const std::string name = TypeGetName(type);
    // One byte more than the length, for the terminator: "System.Int32" has 12 characters and
    // takes 13 bytes.
    char* copy = static_cast<char*>(std::malloc(name.size() + 1));
    std::memcpy(copy, name.c_str(), name.size() + 1);
    return copy;
}

} // namespace ravlex
