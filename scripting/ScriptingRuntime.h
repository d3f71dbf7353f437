// ScriptingRuntime: the engine's thin wrapper over the script runtime, one operation per runtime entry
// point, plus method search, array access, string conversion and the internal-call registry.
#pragma once

#include "scripting/ScriptingTypes.h"

#include <string>
#include <vector>

// Start-up and domain.
void ScriptingSetRuntimeOption(int option);
void ScriptingSetCommandLine(int argumentCount, const char* const* arguments);
void ScriptingSetConfigFolder(const char* folder);
void ScriptingSetDataFolder(const char* folder);
ScriptingDomainPtr ScriptingStartRuntime(const char* rootDomainName);
ScriptingDomainPtr ScriptingGetDomain();
ScriptingAssemblyPtr ScriptingOpenAssembly(ScriptingDomainPtr domain, const char* fileName);
ScriptingImagePtr ScriptingAssemblyGetImage(ScriptingAssemblyPtr assembly);
ScriptingImagePtr ScriptingGetCorlibImage();
const char* ScriptingImageGetName(ScriptingImagePtr image);

// Registration and memory.
void ScriptingRegisterInternalCall(const char* name, const void* function);
void ScriptingGCCollect();
// Runs the finalizers of what the collector found unreachable; main thread only (0 elsewhere). The
// player loop calls it once a frame, so finalizable objects and all they reference do not pile up.
int32_t ScriptingRunPendingFinalizers();
// A native block a script object now owns (its finalizer frees it). The collector's heap is not scanned by the
// address sanitizer's leak check, so without this note a block whose owner is still alive at exit (kept by a
// stale word the conservative collector had to respect) is reported as a leak.
void ScriptingNoteBlockOwnedByScriptObject(const void* block);
int ScriptingLowMemoryStub();
void ScriptingFreeRuntimeMemory(void* block);

// Classes. Lookups answer null or the empty entry, never raise.
ScriptingClassPtr ScriptingClassFromName(ScriptingImagePtr image, const char* nameSpace, const char* name);
// The core library first, then every assembly of the domain in load order; the file name is not consulted.
ScriptingClassPtr ScriptingClassFromAssembly(const char* assemblyFileName, const char* nameSpace, const char* name);
const char* ScriptingClassGetName(ScriptingClassPtr klass);
const char* ScriptingClassGetNamespace(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassGetParent(ScriptingClassPtr klass);
bool ScriptingClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr parent);
ScriptingImagePtr ScriptingClassGetImage(ScriptingClassPtr klass);
uint32_t ScriptingClassGetFlags(ScriptingClassPtr klass);
bool ScriptingClassIsAbstract(ScriptingClassPtr klass);
bool ScriptingClassIsValueType(ScriptingClassPtr klass);
bool ScriptingClassIsEnum(ScriptingClassPtr klass);
bool ScriptingClassIsGeneric(ScriptingClassPtr klass); // an open generic type definition
bool ScriptingClassGetValueTypeFlag(ScriptingClassPtr klass);
int32_t ScriptingClassGetInstanceSize(ScriptingClassPtr klass);
int32_t ScriptingClassGetValueSize(ScriptingClassPtr klass);
int32_t ScriptingClassGetArrayElementSize(ScriptingClassPtr arrayClass);
ScriptingTypePtr ScriptingClassGetEnumBaseType(ScriptingClassPtr enumClass);
ScriptingTypePtr ScriptingClassGetType(ScriptingClassPtr klass);
ScriptingObjectPtr ScriptingClassGetTypeObject(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassFromSystemType(ScriptingObjectPtr typeObject);
ScriptingClassPtr GetScriptingClassFromSystemType(ScriptingObjectPtr typeObject);
bool ScriptingClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass);
void ScriptingClassGetFields(ScriptingClassPtr klass, std::vector<ScriptingFieldPtr>& outFields);
ScriptingFieldPtr ScriptingClassGetFieldByName(ScriptingClassPtr klass, const char* name);
void ScriptingClassGetMethods(ScriptingClassPtr klass, std::vector<ScriptingMethod>& outMethods);
// Filter bits: 1 rejects static methods, 2 instance methods, 4 methods with parameters; 8 searches only
// the class itself. parameterCount -1 accepts any count.
ScriptingMethod ScriptingClassFindMethod(ScriptingClassPtr klass, const char* name, int parameterCount, int filterFlags);
ScriptingMethod FindScriptMethodByName(ScriptingClassPtr klass, const char* name, int filterFlags);
void CollectClassMethods(ScriptingClassPtr klass, std::vector<ScriptingMethod>& outMethods, int filterFlags);
ScriptingClassPtr ScriptingArrayClass(ScriptingClassPtr elementClass, int rank);

// Types, fields and methods.
int32_t ScriptingTypeGetTypeCode(ScriptingTypePtr type);
ScriptingClassPtr ScriptingClassFromType(ScriptingTypePtr type);
ScriptingClassPtr ScriptingTypeGetClassOrElementClass(ScriptingTypePtr type);
char* ScriptingTypeGetName(ScriptingTypePtr type); // released with ScriptingFreeRuntimeMemory
const char* ScriptingFieldGetName(ScriptingFieldPtr field);
uint32_t ScriptingFieldGetFlags(ScriptingFieldPtr field);
ScriptingClassPtr ScriptingFieldGetParent(ScriptingFieldPtr field);
int32_t ScriptingFieldGetOffset(ScriptingFieldPtr field);
ScriptingTypePtr ScriptingFieldGetType(ScriptingFieldPtr field);
bool ScriptingFieldHasAttribute(ScriptingFieldPtr field, ScriptingClassPtr attributeClass);
bool IsPublicFieldAccess(uint32_t flags);
const char* ScriptingMethodGetName(ScriptingMethodPtr method);
int32_t ScriptingMethodGetParameterCount(ScriptingMethodPtr method);
ScriptingTypePtr ScriptingMethodGetParameterType(ScriptingMethodPtr method, int index);
ScriptingTypePtr ScriptingMethodGetReturnType(ScriptingMethodPtr method);
ScriptingClassPtr ScriptingMethodGetDeclaringClass(ScriptingMethodPtr method);
bool ScriptingMethodIsInstance(ScriptingMethodPtr method);
bool ScriptingMethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass);
ScriptingMethod MakeScriptingMethod(ScriptingMethodPtr method);
ScriptingMethodPtr ScriptingObjectGetVirtualMethod(ScriptingObjectPtr object, ScriptingMethodPtr method);

// Objects, strings and arrays.
ScriptingObjectPtr ScriptingObjectNew(ScriptingClassPtr klass);
// The engine will not step this enumerator again: a script coroutine's suspended body is destroyed, running
// its locals' destructors (a running one goes when its step returns). Other enumerators are left alone.
void ScriptingEnumeratorAbandon(ScriptingObjectPtr enumerator);
void ScriptingObjectInvokeDefaultConstructor(ScriptingObjectPtr object, ScriptingExceptionPtr* outException);
void ScriptingObjectRunDefaultConstructor(ScriptingObjectPtr object);
ScriptingClassPtr ScriptingObjectGetClass(ScriptingObjectPtr object);
ScriptingClassPtr GetScriptingClassOfObject(ScriptingObjectPtr object);
// The engine's managed Object: instance ID at 16 and native pointer at 24, right after the header.
int32_t ScriptingObjectGetInstanceID(ScriptingObjectPtr object);
void ScriptingObjectSetInstanceID(ScriptingObjectPtr object, int32_t instanceID);
void* ScriptingObjectGetCachedPointer(ScriptingObjectPtr object);
void ScriptingObjectSetCachedPointer(ScriptingObjectPtr object, void* cachedPointer);
bool IsScriptObjectNull(const ScriptingObjectPtr& object);
ScriptingObjectPtr ScriptingObjectNull();
ScriptingStringPtr ScriptingStringNew(const char* utf8);
ScriptingStringPtr ScriptingStringNewWithLength(const char* utf8, size_t byteCount);
std::string ScriptingStringToUTF8(ScriptingStringPtr string);
std::string ScriptStringToStdStringA(const ScriptingStringPtr& string);
std::string ScriptStringToStdStringB(const ScriptingStringPtr& string);
ScriptingArrayPtr ScriptingArrayNew(ScriptingClassPtr elementClass, int32_t length);
uint32_t ScriptingArrayLength(ScriptingArrayPtr array);
int32_t ScriptingArrayLengthOrZero(ScriptingArrayPtr array);
// The index lies within the array's length; the caller keeps it so.
void* ScriptingArrayElementAddress(ScriptingArrayPtr array, int32_t index, int32_t elementSize);
ScriptingObjectPtr ScriptingArrayGetObjectElement(ScriptingArrayPtr array, int32_t index);
void ScriptingArraySetPointerElement(ScriptingArrayPtr array, int32_t index, void* value);
bool IsCorlibGenericList(ScriptingClassPtr klass);
ScriptingFieldPtr GetGenericListItemsField(ScriptingClassPtr klass);

// Invocation, exceptions, GC handles, threads and the heap walk.
ScriptingObjectPtr ScriptingMethodInvoke(ScriptingMethodPtr method, uint8_t flag, ScriptingObjectPtr target,
                                         void** arguments, ScriptingExceptionPtr* outException);
ScriptingObjectPtr ScriptingMethodInvokeDirect(ScriptingMethodPtr method, uint8_t flag, ScriptingObjectPtr target,
                                               void** arguments, ScriptingExceptionPtr* outException);
// Throws into the calling script frames; only for native code that serves a script call.
[[noreturn]] void ScriptingRaiseException(ScriptingExceptionPtr exception);
ScriptingExceptionPtr ScriptingExceptionFromName(ScriptingImagePtr image, const char* nameSpace, const char* className,
                                                 const char* message);
ScriptingGCHandle ScriptingGCHandleNew(ScriptingObjectPtr object); // strong and pinning
ScriptingObjectPtr ScriptingGCHandleGetTarget(ScriptingGCHandle handle);
void ScriptingGCHandleFree(ScriptingGCHandle handle);
ScriptingThreadPtr ScriptingThreadCurrent();
ScriptingThreadPtr ScriptingThreadAttach(ScriptingDomainPtr domain);
void ScriptingThreadDetach(ScriptingThreadPtr thread);
using ScriptingLivenessCallback = void (*)(ScriptingObjectPtr* objects, int32_t count, void* userData);
ScriptingLivenessState* ScriptingLivenessBegin(ScriptingClassPtr filterClass, int32_t capacity,
                                               ScriptingLivenessCallback callback, void* userData);
void ScriptingLivenessFromStatics(ScriptingLivenessState* state);
void ScriptingLivenessFromRoot(ScriptingLivenessState* state, ScriptingObjectPtr root);
void ScriptingLivenessFlush(ScriptingLivenessState* state);
void ScriptingLivenessEnd(ScriptingLivenessState* state);
