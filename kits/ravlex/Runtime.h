// Runtime: start-up, the domain and its assemblies, class lookup by name, and the collector.
#pragma once

#include "kits/ravlex/Metadata.h"

#include <string>

namespace ravlex {

struct Object;

// Where the runtime reports what stops it; the default prints to stderr.
using MessageHandler = void (*)(const char* message);
void SetMessageHandler(MessageHandler handler);

void SetRuntimeOption(int option);
int GetRuntimeOption();
void SetCommandLine(int argumentCount, const char* const* arguments);
const std::vector<std::string>& GetCommandLine();
void SetConfigFolder(const char* folder);
void SetDataFolder(const char* folder);
const std::string& GetDataFolder();

// Starts the runtime on the main thread, which it attaches: the collector, the core library, every
// registered class, then the check of "<data folder>/Metadata/global-metadata.dat" against them. A file that does not match stops the
// start with a message and answers null; a missing file is tolerated. Later calls answer the domain.
Domain* StartRuntime(const char* rootDomainName);
bool IsRuntimeStarted();
Domain* GetDomain(); // the single application domain, created on first use

// An assembly of the domain by file name ("Assembly-CSharp.dll" or "Assembly-CSharp"); null when none.
Assembly* OpenAssembly(Domain* domain, const char* fileName);
Image* AssemblyGetImage(Assembly* assembly);
Image* GetCorlibImage();
const char* ImageGetName(const Image* image);

// Exact lookup of a class by namespace and name in one image; null when absent.
Class* ClassFromName(const Image* image, const char* nameSpace, const char* name);

// Every class of the runtime: registered ones, generic instances and array classes.
void CollectClasses(std::vector<Class*>& outClasses);

// A point in the class registry's history, for taking back classes a program made and no longer needs.
struct ClassRegistryMark {
    size_t classCount = 0;
    size_t fieldCount = 0;
    size_t methodCount = 0;
    size_t assemblyCount = 0;
};
ClassRegistryMark MarkClassRegistry();
// Unregisters and frees every class, field and assembly registered since the mark (array classes of older
// classes included). Only classes made from data qualify: false, removing nothing, when one of them is
// built from C++ code (a ClassOf static holds it), may have instances (its vtable was looked up), has a
// System.Type object or ran its static constructor, or when a method was registered since (stack traces
// hold methods). The caller keeps no pointer to what it takes back.
bool RollBackClassRegistry(const ClassRegistryMark& mark);

// A full collection. Finalizers of what it frees wait for RunPendingFinalizers (GCHandle.h).
void GCCollect();
size_t GCHeapBytes();
// Memory the runtime hands to the engine (type names) is released here.
void FreeRuntimeMemory(void* block);
// A full type name allocated for the caller, who releases it with FreeRuntimeMemory.
char* TypeGetNameAllocated(const Type* type);

void ReportMessage(const char* message);

} // namespace ravlex
