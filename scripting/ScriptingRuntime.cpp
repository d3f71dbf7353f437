// ScriptingRuntime: each operation forwards to the runtime kit; null-safe ones answer null, 0 or false
// for a null argument without calling it.
#include "scripting/ScriptingRuntime.h"

#include "scripting/ScriptingExceptions.h"

#include "core/UTF8.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Coroutine.h"
#include "kits/ravlex/GCHandle.h"
#include "kits/ravlex/InternalCall.h"
#include "kits/ravlex/Invoke.h"
#include "kits/ravlex/Liveness.h"
#include "kits/ravlex/Runtime.h"
#include "kits/ravlex/RuntimeThread.h"

#include <cstring>
#include <memory>

#if defined(TAVIX_ADDRESS_SANITIZER)
#include <sanitizer/lsan_interface.h>
#endif

// Gives the engine one flat set of functions over the embedded runtime, from start-up and class
// lookup to objects, calls, GC handles and the liveness walk. Simple metadata queries read the
// runtime's own class, field and method records, so the pointers they return point into those
// records and are not copies. Method lookups wrap the raw pointer in a ScriptingMethod, and a
// failed one returns this shared empty entry instead of null. The engine's two fields in a managed
// object are reached by fixed byte offsets, which ties this code to the layout of that managed
// class.
const ScriptingMethod kEmptyScriptingMethod = {};

namespace {

// Counted from the start of the object, header included. The managed class must keep this field
// first, or IDs are read from and written to the wrong bytes.
constexpr int32_t kInstanceIDOffset = 16;    // first field of the engine's managed Object
// The ID takes bytes 16 to 19; the pointer needs 8-byte alignment, so it starts at 24 and bytes 20
// to 23 are padding.
constexpr int32_t kCachedPointerOffset = 24; // its second field

unsigned char* RuntimeObjectBytes(ScriptingObjectPtr object)
{
    return reinterpret_cast<unsigned char*>(object);
}

} // namespace

// Start-up and domain.

void ScriptingSetRuntimeOption(int option)
{
    ravlex::SetRuntimeOption(option);
}

void ScriptingSetCommandLine(int argumentCount, const char* const* arguments)
{
    ravlex::SetCommandLine(argumentCount, arguments);
}

void ScriptingSetConfigFolder(const char* folder)
{
    ravlex::SetConfigFolder(folder);
}

void ScriptingSetDataFolder(const char* folder)
{
    ravlex::SetDataFolder(folder);
}

ScriptingDomainPtr ScriptingStartRuntime(const char* rootDomainName)
{
    return ravlex::StartRuntime(rootDomainName);
}

ScriptingDomainPtr ScriptingGetDomain()
{
    return ravlex::GetDomain();
}

ScriptingAssemblyPtr ScriptingOpenAssembly(ScriptingDomainPtr domain, const char* fileName)
{
    return ravlex::OpenAssembly(domain, fileName);
}

ScriptingImagePtr ScriptingAssemblyGetImage(ScriptingAssemblyPtr assembly)
{
    return ravlex::AssemblyGetImage(assembly);
}

ScriptingImagePtr ScriptingGetCorlibImage()
{
    return ravlex::GetCorlibImage();
}

const char* ScriptingImageGetName(ScriptingImagePtr image)
{
    return ravlex::ImageGetName(image);
}

// Registration and memory.

void ScriptingRegisterInternalCall(const char* name, const void* function)
{
    ravlex::ScriptRuntimeAddInternalCall(name, function);
}

void ScriptingGCCollect()
{
    ravlex::GCCollect();
}

int32_t ScriptingRunPendingFinalizers()
{
    return ravlex::RunPendingFinalizers();
}

// For a native block whose only reference lies in managed memory, where the leak checker may not
// look and would report it as leaked. Builds without the address sanitizer do nothing here.
void ScriptingNoteBlockOwnedByScriptObject(const void* block)
{
#if defined(TAVIX_ADDRESS_SANITIZER)
    if (block != nullptr)
        __lsan_ignore_object(block);
#else
    (void)block;
#endif
}

int ScriptingLowMemoryStub()
{
    return 0;
}

void ScriptingFreeRuntimeMemory(void* block)
{
    ravlex::FreeRuntimeMemory(block);
}

// Classes.

ScriptingClassPtr ScriptingClassFromName(ScriptingImagePtr image, const char* nameSpace, const char* name)
{
    return ravlex::ClassFromName(image, nameSpace, name);
}

// The assembly argument is unnamed and plays no part in the search. The core library is asked
// first, then the domain's assemblies in their list order, so if two of them define the same full
// name the earlier one wins.
ScriptingClassPtr ScriptingClassFromAssembly(const char*, const char* nameSpace, const char* name)
{
    ScriptingImagePtr corlib = ravlex::GetCorlibImage();
    if (ScriptingClassPtr klass = ravlex::ClassFromName(corlib, nameSpace, name))
        return klass;
    for (ravlex::Assembly* assembly : ravlex::GetDomain()->assemblies)
    {
        ScriptingImagePtr image = ravlex::AssemblyGetImage(assembly);
        // Already searched above.
        if (image == corlib)
            continue;
        if (ScriptingClassPtr klass = ravlex::ClassFromName(image, nameSpace, name))
            return klass;
    }
    return nullptr;
}

const char* ScriptingClassGetName(ScriptingClassPtr klass)
{
    return klass ? klass->name.c_str() : nullptr;
}

// A class without a namespace gives an empty string, not null; null is returned for a null class
// only. RaiseIfScriptingObjectConstructed relies on this when it reads the first character.
const char* ScriptingClassGetNamespace(ScriptingClassPtr klass)
{
    return klass ? klass->nameSpace.c_str() : nullptr;
}

ScriptingClassPtr ScriptingClassGetParent(ScriptingClassPtr klass)
{
    return klass ? klass->parent : nullptr;
}

bool ScriptingClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr parent)
{
    return ravlex::ClassIsSubclassOf(klass, parent);
}

ScriptingImagePtr ScriptingClassGetImage(ScriptingClassPtr klass)
{
    return klass ? klass->image : nullptr;
}

uint32_t ScriptingClassGetFlags(ScriptingClassPtr klass)
{
    return klass ? klass->flags : 0;
}

// C# interfaces and static classes are marked abstract in metadata as well, so they also answer
// true.
bool ScriptingClassIsAbstract(ScriptingClassPtr klass)
{
    return klass && (klass->flags & ravlex::TypeAttributes::Abstract) != 0;
}

bool ScriptingClassIsValueType(ScriptingClassPtr klass)
{
    return klass && klass->valueType;
}

bool ScriptingClassIsEnum(ScriptingClassPtr klass)
{
    return klass && klass->enumType;
}

bool ScriptingClassIsGeneric(ScriptingClassPtr klass)
{
    return klass && klass->genericDefinition;
}

// Reads the same flag as ScriptingClassIsValueType and gives the same answers.
bool ScriptingClassGetValueTypeFlag(ScriptingClassPtr klass)
{
    return klass && klass->valueType;
}

int32_t ScriptingClassGetInstanceSize(ScriptingClassPtr klass)
{
    return klass ? klass->instanceSize : 0;
}

int32_t ScriptingClassGetValueSize(ScriptingClassPtr klass)
{
    return klass ? klass->valueSize : 0;
}

int32_t ScriptingClassGetArrayElementSize(ScriptingClassPtr arrayClass)
{
    return arrayClass ? arrayClass->elementSize : 0;
}

// For an enum, elementClass is the class of its underlying integer: an enum stored as int gives
// the type of int. The enumType test comes first so that another class with an element class, such
// as an array, gives null.
ScriptingTypePtr ScriptingClassGetEnumBaseType(ScriptingClassPtr enumClass)
{
    return enumClass && enumClass->enumType && enumClass->elementClass ? &enumClass->elementClass->byval : nullptr;
}

// The address of a member inside the class record, so repeated calls for one class return the same
// pointer.
ScriptingTypePtr ScriptingClassGetType(ScriptingClassPtr klass)
{
    return klass ? &klass->byval : nullptr;
}

ScriptingObjectPtr ScriptingClassGetTypeObject(ScriptingClassPtr klass)
{
    return ravlex::ClassGetTypeObject(klass);
}

ScriptingClassPtr ScriptingClassFromSystemType(ScriptingObjectPtr typeObject)
{
    return ravlex::ClassFromSystemType(typeObject);
}

ScriptingClassPtr GetScriptingClassFromSystemType(ScriptingObjectPtr typeObject)
{
    return ScriptingClassFromSystemType(typeObject);
}

bool ScriptingClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass)
{
    return ravlex::ClassHasAttribute(klass, attributeClass);
}

// Appends and never clears, so a caller that reuses the vector must empty it first. A null class
// leaves it as it was.
void ScriptingClassGetFields(ScriptingClassPtr klass, std::vector<ScriptingFieldPtr>& outFields)
{
    if (klass)
        outFields.insert(outFields.end(), klass->fields.begin(), klass->fields.end());
}

ScriptingFieldPtr ScriptingClassGetFieldByName(ScriptingClassPtr klass, const char* name)
{
    return ravlex::ClassGetFieldByName(klass, name);
}

// Appends like ScriptingClassGetFields, wrapping each raw method pointer in an entry.
void ScriptingClassGetMethods(ScriptingClassPtr klass, std::vector<ScriptingMethod>& outMethods)
{
    if (!klass)
        return;
    for (const ravlex::Method* method : klass->methods)
        outMethods.push_back(MakeScriptingMethod(method));
}

// A miss becomes the empty entry, so callers test the entry's method pointer and not the returned
// value itself.
ScriptingMethod ScriptingClassFindMethod(ScriptingClassPtr klass, const char* name, int parameterCount, int filterFlags)
{
    const ravlex::Method* method = ravlex::ClassFindMethod(klass, name, parameterCount, filterFlags);
    return method ? MakeScriptingMethod(method) : kEmptyScriptingMethod;
}

// The caller gives no parameter count; -1, a count no method can have, is passed in its place. A
// null class is answered here and never reaches the lookup.
ScriptingMethod FindScriptMethodByName(ScriptingClassPtr klass, const char* name, int filterFlags)
{
    if (!klass)
        return kEmptyScriptingMethod;
    return ScriptingClassFindMethod(klass, name, -1, filterFlags);
}

// The kit fills a list of raw pointers, so a local vector takes them first and the entries are
// then appended to the caller's list, keeping their order and whatever it already held.
void CollectClassMethods(ScriptingClassPtr klass, std::vector<ScriptingMethod>& outMethods, int filterFlags)
{
    std::vector<const ravlex::Method*> methods;
    ravlex::ClassCollectMethods(klass, methods, filterFlags);
    for (const ravlex::Method* method : methods)
        outMethods.push_back(MakeScriptingMethod(method));
}

ScriptingClassPtr ScriptingArrayClass(ScriptingClassPtr elementClass, int rank)
{
    return elementClass ? ravlex::ArrayClass(elementClass, rank) : nullptr;
}

// Types, fields and methods.

int32_t ScriptingTypeGetTypeCode(ScriptingTypePtr type)
{
    return type ? static_cast<int32_t>(type->code) : 0;
}

ScriptingClassPtr ScriptingClassFromType(ScriptingTypePtr type)
{
    return type ? type->klass : nullptr;
}

ScriptingClassPtr ScriptingTypeGetClassOrElementClass(ScriptingTypePtr type)
{
    return ravlex::TypeGetClassOrElementClass(type);
}

// Unlike the other name getters, this text comes from an allocating call and is not a pointer into
// the runtime's records.
char* ScriptingTypeGetName(ScriptingTypePtr type)
{
    return type ? ravlex::TypeGetNameAllocated(type) : nullptr;
}

const char* ScriptingFieldGetName(ScriptingFieldPtr field)
{
    return field ? field->name.c_str() : nullptr;
}

// A null field gives 0, which reads as a field with no attributes set, hence as an instance field.
uint32_t ScriptingFieldGetFlags(ScriptingFieldPtr field)
{
    return field ? field->flags : 0;
}

ScriptingClassPtr ScriptingFieldGetParent(ScriptingFieldPtr field)
{
    return field ? field->parent : nullptr;
}

// Counted from the start of the object, header included, which is why
// GetOrCreateTrackedScriptingObject can add it straight to the wrapper's address. The 0 for a null
// field is no usable position, as the header lies there.
int32_t ScriptingFieldGetOffset(ScriptingFieldPtr field)
{
    return field ? field->offset : 0;
}

ScriptingTypePtr ScriptingFieldGetType(ScriptingFieldPtr field)
{
    return field ? field->type : nullptr;
}

bool ScriptingFieldHasAttribute(ScriptingFieldPtr field, ScriptingClassPtr attributeClass)
{
    return ravlex::FieldHasAttribute(field, attributeClass);
}

// The low bits of the flags hold one access level as a number, not as separate bits, so they are
// compared as a whole. A public static field with flags 0x16 gives 0x16 & 0xF = 6 and passes; 0x11
// gives 1 and does not.
bool IsPublicFieldAccess(uint32_t flags)
{
    return (flags & 0xF) == 6;
}

const char* ScriptingMethodGetName(ScriptingMethodPtr method)
{
    return method ? method->name.c_str() : nullptr;
}

int32_t ScriptingMethodGetParameterCount(ScriptingMethodPtr method)
{
    return method ? method->ParameterCount() : 0;
}

// Both ends are checked before the cast to size_t, where -1 would turn into a huge index. With two
// parameters, 0 and 1 give a type, and -1 and 2 give null.
ScriptingTypePtr ScriptingMethodGetParameterType(ScriptingMethodPtr method, int index)
{
    if (!method || index < 0 || index >= method->ParameterCount())
        return nullptr;
    return method->parameters[static_cast<size_t>(index)];
}

ScriptingTypePtr ScriptingMethodGetReturnType(ScriptingMethodPtr method)
{
    return method ? method->returnType : nullptr;
}

ScriptingClassPtr ScriptingMethodGetDeclaringClass(ScriptingMethodPtr method)
{
    return method ? method->declaringClass : nullptr;
}

// False for a null method too, so false alone does not prove that the method is static.
bool ScriptingMethodIsInstance(ScriptingMethodPtr method)
{
    return method && !method->IsStatic();
}

bool ScriptingMethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass)
{
    return ravlex::MethodHasAttribute(method, attributeClass);
}

// Only the method pointer is set; anything else in the entry keeps its default.
ScriptingMethod MakeScriptingMethod(ScriptingMethodPtr method)
{
    ScriptingMethod entry;
    entry.method = method;
    return entry;
}

ScriptingMethodPtr ScriptingObjectGetVirtualMethod(ScriptingObjectPtr object, ScriptingMethodPtr method)
{
    return ravlex::ObjectGetVirtualMethod(object, method);
}

// Objects, strings and arrays.

ScriptingObjectPtr ScriptingObjectNew(ScriptingClassPtr klass)
{
    // Making the first object of a class can run its static constructor, which may throw. That
    // script exception becomes null here, so callers must check the result; other C++ exceptions
    // still pass through.
    try
    {
        return ravlex::ObjectNew(klass);
    }
    catch (const ravlex::ScriptException&) // raised by a static constructor
    {
        return nullptr;
    }
}

void ScriptingEnumeratorAbandon(ScriptingObjectPtr enumerator)
{
    ravlex::CoroutineAbandon(enumerator);
}

void ScriptingObjectInvokeDefaultConstructor(ScriptingObjectPtr object, ScriptingExceptionPtr* outException)
{
    ravlex::ObjectInvokeDefaultConstructor(object, outException);
}

// A script exception from the constructor is logged and goes no further. Nothing is returned, so a
// caller that must know about a failure should use ScriptingObjectInvokeDefaultConstructor and
// look at its exception.
void ScriptingObjectRunDefaultConstructor(ScriptingObjectPtr object)
{
    if (!object)
        return;
    // Starts as null so that the test below sees an exception only if the call stored one.
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectInvokeDefaultConstructor(object, &exception);
    if (exception)
        LogScriptingException(exception, 0, "");
}

ScriptingClassPtr ScriptingObjectGetClass(ScriptingObjectPtr object)
{
    return object ? object->GetClass() : nullptr;
}

ScriptingClassPtr GetScriptingClassOfObject(ScriptingObjectPtr object)
{
    return ScriptingObjectGetClass(object);
}

// 0 stands both for a null object and for one that was never bound, as
// RaiseIfScriptingObjectConstructed expects. The object must derive from the engine's managed
// Object; in any other class these bytes belong to something else.
int32_t ScriptingObjectGetInstanceID(ScriptingObjectPtr object)
{
    if (!object)
        return 0;
    int32_t instanceID;
    std::memcpy(&instanceID, RuntimeObjectBytes(object) + kInstanceIDOffset, sizeof(instanceID));
    return instanceID;
}

// Unlike the getter this has no null test, so the object must exist. BindScriptingObject calls it
// while holding the object-table lock.
void ScriptingObjectSetInstanceID(ScriptingObjectPtr object, int32_t instanceID)
{
    std::memcpy(RuntimeObjectBytes(object) + kInstanceIDOffset, &instanceID, sizeof(instanceID));
}

// Null for a null object and also for one whose pointer field is empty, so the result alone does
// not tell the two apart.
void* ScriptingObjectGetCachedPointer(ScriptingObjectPtr object)
{
    if (!object)
        return nullptr;
    void* cachedPointer;
    std::memcpy(&cachedPointer, RuntimeObjectBytes(object) + kCachedPointerOffset, sizeof(cachedPointer));
    return cachedPointer;
}

// Needs a non-null object. Only the address is stored; the native object's lifetime is not
// affected by it.
void ScriptingObjectSetCachedPointer(ScriptingObjectPtr object, void* cachedPointer)
{
    std::memcpy(RuntimeObjectBytes(object) + kCachedPointerOffset, &cachedPointer, sizeof(cachedPointer));
}

bool IsScriptObjectNull(const ScriptingObjectPtr& object)
{
    return object == nullptr;
}

ScriptingObjectPtr ScriptingObjectNull()
{
    return nullptr;
}

ScriptingStringPtr ScriptingStringNew(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

// The length counts bytes, not characters: a two-letter text with one é is 3 bytes long in UTF-8.
ScriptingStringPtr ScriptingStringNewWithLength(const char* utf8, size_t byteCount)
{
    return ravlex::StringNewWithLength(utf8, byteCount);
}

// Null, empty and unconvertible strings all give an empty result, so a caller cannot tell a failed
// conversion from an empty text.
std::string ScriptingStringToUTF8(ScriptingStringPtr string)
{
    if (!string || string->Length() <= 0)
        return std::string();
    const size_t unitCount = static_cast<size_t>(string->Length());
    // Four bytes for each UTF-16 unit is always enough: a single unit needs at most 3, and a
    // surrogate pair needs 4 for its two units. The text "aé€" has 3 units, reserves 12 bytes and
    // uses 1 + 2 + 3 = 6.
    std::unique_ptr<char[]> buffer(new char[unitCount * 4]);
    size_t byteCount = 0;
    if (!UTF16ToUTF8(reinterpret_cast<const UTF16*>(string->Chars()), unitCount, buffer.get(), byteCount))
        return std::string();
    // Built from the byte count, so the buffer needs no terminator and a zero character inside the
    // text does not cut it short.
    return std::string(buffer.get(), byteCount);
}

std::string ScriptStringToStdStringA(const ScriptingStringPtr& string)
{
    return ScriptingStringToUTF8(string);
}

std::string ScriptStringToStdStringB(const ScriptingStringPtr& string)
{
    return ScriptingStringToUTF8(string);
}

ScriptingArrayPtr ScriptingArrayNew(ScriptingClassPtr elementClass, int32_t length)
{
    // A class the game's data failed to bind (its script manager unreadable) still makes an array, of the runtime's
    // base object class, so no caller reaches through a missing class.
    return ravlex::ArrayNew(elementClass != nullptr ? elementClass : ravlex::ClassOf<ravlex::Object>(), length);
}

// Reads the length field directly, so the array must not be null; ScriptingArrayLengthOrZero is
// the one that accepts null.
uint32_t ScriptingArrayLength(ScriptingArrayPtr array)
{
    return static_cast<uint32_t>(array->length);
}

int32_t ScriptingArrayLengthOrZero(ScriptingArrayPtr array)
{
    return array ? array->Length() : 0;
}

// The element size comes from the caller and has to match the array's real one, for example the
// value of ScriptingClassGetArrayElementSize for its class.
void* ScriptingArrayElementAddress(ScriptingArrayPtr array, int32_t index, int32_t elementSize)
{
    return ravlex::ArrayElementAddress(array, index, elementSize);
}

// Reads a whole pointer from the slot, so it is meant for arrays of references. In an int array
// the same read would span two elements.
ScriptingObjectPtr ScriptingArrayGetObjectElement(ScriptingArrayPtr array, int32_t index)
{
    return *static_cast<ScriptingObjectPtr*>(ScriptingArrayElementAddress(array, index, sizeof(ScriptingObjectPtr)));
}

// Stores the bare pointer. Nothing here checks that the value fits the array's element class, so
// the caller has to.
void ScriptingArraySetPointerElement(ScriptingArrayPtr array, int32_t index, void* value)
{
    *static_cast<void**>(ScriptingArrayElementAddress(array, index, sizeof(void*))) = value;
}

// The image is compared as well as the name, so a script assembly's own generic class called List
// is not taken for the core library's.
bool IsCorlibGenericList(ScriptingClassPtr klass)
{
    return klass && klass->name == "List`1" && klass->image == ravlex::GetCorlibImage();
}

// The field is picked by position, not by name, so this depends on the field order of the core
// library's list class. The size test keeps index 1 in range.
ScriptingFieldPtr GetGenericListItemsField(ScriptingClassPtr klass)
{
    if (!IsCorlibGenericList(klass) || klass->fields.size() < 2)
        return nullptr;
    return klass->fields[1];
}

// Invocation, exceptions, GC handles, threads and the heap walk.

ScriptingObjectPtr ScriptingMethodInvoke(ScriptingMethodPtr method, uint8_t, ScriptingObjectPtr target, void** arguments,
                                         ScriptingExceptionPtr* outException)
{
    return ravlex::RuntimeInvoke(method, target, arguments, outException);
}

ScriptingObjectPtr ScriptingMethodInvokeDirect(ScriptingMethodPtr method, uint8_t flag, ScriptingObjectPtr target,
                                               void** arguments, ScriptingExceptionPtr* outException)
{
    return ScriptingMethodInvoke(method, flag, target, arguments, outException);
}

void ScriptingRaiseException(ScriptingExceptionPtr exception)
{
    ravlex::Raise(exception);
}

ScriptingExceptionPtr ScriptingExceptionFromName(ScriptingImagePtr image, const char* nameSpace, const char* className,
                                                 const char* message)
{
    return ravlex::ExceptionFromName(image, nameSpace, className, message);
}

// Every handle made here is of the pinned kind, which holds the object in place and alive until
// ScriptingGCHandleFree. Each one needs that matching call, or its object is never collected.
ScriptingGCHandle ScriptingGCHandleNew(ScriptingObjectPtr object)
{
    return ravlex::GCHandleNew(object, ravlex::GCHandleType::Pinned);
}

// Can be null for a handle that is itself not 0; GetOrCreateTrackedScriptingObject checks for this
// and makes a new wrapper.
ScriptingObjectPtr ScriptingGCHandleGetTarget(ScriptingGCHandle handle)
{
    return ravlex::GCHandleGetTarget(handle);
}

void ScriptingGCHandleFree(ScriptingGCHandle handle)
{
    ravlex::GCHandleFree(handle);
}

ScriptingThreadPtr ScriptingThreadCurrent()
{
    return ravlex::ThreadCurrent();
}

ScriptingThreadPtr ScriptingThreadAttach(ScriptingDomainPtr domain)
{
    return ravlex::ThreadAttach(domain);
}

void ScriptingThreadDetach(ScriptingThreadPtr thread)
{
    ravlex::ThreadDetach(thread);
}

// Opens a walk: the returned state is what the statics, root and flush calls take, so this comes
// first and ScriptingLivenessEnd last. The callback and userData are handed over together, so
// userData must stay valid while the walk can still call back.
ScriptingLivenessState* ScriptingLivenessBegin(ScriptingClassPtr filterClass, int32_t capacity,
                                               ScriptingLivenessCallback callback, void* userData)
{
    return ravlex::LivenessBegin(filterClass, capacity, callback, userData);
}

void ScriptingLivenessFromStatics(ScriptingLivenessState* state)
{
    ravlex::LivenessFromStatics(state);
}

// Walks from one given object, where ScriptingLivenessFromStatics takes no root and starts from
// static fields; both work on the same state.
void ScriptingLivenessFromRoot(ScriptingLivenessState* state, ScriptingObjectPtr root)
{
    ravlex::LivenessFromRoot(state, root);
}

void ScriptingLivenessFlush(ScriptingLivenessState* state)
{
    ravlex::LivenessFlush(state);
}

void ScriptingLivenessEnd(ScriptingLivenessState* state)
{
    ravlex::LivenessEnd(state);
}
