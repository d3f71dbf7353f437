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

// A full collection. Finalizers of what it frees wait for RunPendingFinalizers (GCHandle.h).
void GCCollect();
size_t GCHeapBytes();
// Memory the runtime hands to the engine (type names) is released here.
void FreeRuntimeMemory(void* block);
// A full type name allocated for the caller, who releases it with FreeRuntimeMemory.
char* TypeGetNameAllocated(const Type* type);

void ReportMessage(const char* message);

} // namespace ravlex
