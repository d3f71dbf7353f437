// MonoManager: the runtime starts once at launch; the manager opens the assemblies its stored names give
// once the main data file's managers have loaded.
#include "scripting/MonoManager.h"

#include "scripting/ScriptBindings.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ModuleScriptBindings.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/UnloadScriptRoots.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "object/ClassRegistry.h"
#include "object/ManagerContext.h"
#include "serialize/Transfer.h"

namespace {

// Starts the script runtime, opens the script assemblies and answers class lookups by name.
// InitializeScriptRuntime must succeed first, because LoadAssemblies opens its files in the domain
// that start creates. Once the manager's stored names are loaded, FinishLoading opens the images
// and builds what depends on them. The lookups then read m_Images, whose indices match the stored
// names; the free lookup functions go through the manager slot and find nothing while it is empty.
constexpr const char* kRootDomainName = "Ravlex Root Domain";

void MonoManagerRegisterCatcher()
{
    ScriptingInvocationNoArgs invocation("TavixEngine.dll", "TavixEngine", "UnhandledExceptionHandler",
                                         "RegisterUECatcher");
    // Script code without this method is accepted: the catcher is then not installed and loading
    // goes on.
    if (invocation.method.IsEmpty())
        return;
    invocation.Invoke(); // an exception is logged with instance ID 0
}

// Shared by the lookup in the manager and the one without a manager, so both log the same text. It
// names the class without its namespace.
void MonoManagerReportMissingClass(const char* name)
{
    ErrorString(
        FormatString("Mono Class %s couldn't be found! This might lead to random crashes later on!", name).c_str());
}

} // namespace

MonoManager::MonoManager(MemoryLabel label, ObjectCreationMode mode) : ScriptingManager(label, mode)
{
}

MonoManager::~MonoManager()
{
    // The callback is a process-wide function pointer, so it has to be taken out here rather than
    // end with the object.
    SetLogPreprocessCallback(nullptr);
}

void MonoManager::OnAfterLoad(int32_t)
{
    FinishLoading();
}

void MonoManager::FinishLoading()
{
    // The images come first because lookups by name read them: before this call m_Images is empty
    // and FindClassInNamespace finds nothing.
    LoadAssemblies();
    MonoManagerRegisterCatcher();
    ResolveCommonClasses();
    RebuildClassIDToScriptingClass();
    // Installed last, so entries logged by the steps above do not pass through this callback.
    SetLogPreprocessCallback(&ExtractScriptStackTraceForLog);
}

void MonoManager::LoadAssemblies()
{
    // Resets every slot to null and matches the length to the names, so a repeated call keeps
    // nothing from the earlier one.
    m_Images.assign(m_AssemblyNames.size(), nullptr);
    ScriptingDomainPtr domain = ScriptingGetDomain();
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        if (m_AssemblyNames[i].empty())
            continue;
        // An assembly that fails to open leaves its slot null and the loop goes on. Names {A,
        // empty, B} with B failing give {image of A, null, null}, so later indices do not shift.
        if (ScriptingAssemblyPtr assembly = ScriptingOpenAssembly(domain, m_AssemblyNames[i].c_str()))
            m_Images[i] = ScriptingAssemblyGetImage(assembly);
    }
}

ScriptingClassPtr MonoManager::FindClassInNamespace(const char* name, const char* nameSpace, bool quiet) const
{
    // Only index 0 is searched. If the first assembly did not open, each lookup here fails, and is
    // reported unless quiet.
    ScriptingImagePtr image = GetImage(0);
    ScriptingClassPtr klass = image != nullptr ? ScriptingClassFromName(image, nameSpace, name) : nullptr;
    if (klass == nullptr && !quiet)
        MonoManagerReportMissingClass(name);
    return klass;
}

ScriptingClassPtr MonoManager::FindClassInEngineNamespace(const char* name, bool quiet) const
{
    return FindClassInNamespace(name, "TavixEngine", quiet);
}

ScriptingClassPtr MonoManager::FindClassInAssemblies(const char*, const char* nameSpace, const char* name) const
{
    if (ScriptingClassPtr klass = ScriptingClassFromName(ScriptingGetCorlibImage(), nameSpace, name))
        return klass;
    // The first match wins, so a class present in two assemblies comes from the one stored
    // earlier.
    for (ScriptingImagePtr image : m_Images)
    {
        if (image == nullptr)
            continue;
        if (ScriptingClassPtr klass = ScriptingClassFromName(image, nameSpace, name))
            return klass;
    }
    return nullptr;
}

ScriptingImagePtr MonoManager::GetImage(int32_t index) const
{
    // Callers cannot tell an index out of range from an assembly that did not open: both give
    // null.
    if (index < 0 || static_cast<size_t>(index) >= m_Images.size())
        return nullptr;
    return m_Images[static_cast<size_t>(index)];
}

int32_t MonoManager::IndexOfImage(ScriptingImagePtr image) const
{
    for (size_t i = 0; i < m_Images.size(); ++i)
    {
        // Without the null test, a null image would match the slot of an assembly that failed to
        // open and return its index.
        if (m_Images[i] == image && image != nullptr)
            return static_cast<int32_t>(i);
    }
    return -1;
}

IMPLEMENT_OBJECT_SERIALIZE(MonoManager)

void MonoManager::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::MonoManager, sizeof(MonoManager), &ProduceObject<MonoManager>);
}

bool InitializeScriptRuntime(const char* configFolder, const char* dataFolder, int argumentCount,
                             const char* const* arguments)
{
    // Bindings, hooks, options and folders are all set before the runtime starts on the last line;
    // keep new start-up settings above that call.
    RegisterAllScriptBindings();
    InstallScriptingObjectHooks();
    InstallUnloadScriptRoots();
    ScriptingSetRuntimeOption(0);
    ScriptingSetCommandLine(argumentCount, arguments);
    ScriptingSetConfigFolder(configFolder);
    ScriptingSetDataFolder(dataFolder);
    // A runtime that refuses to start (its metadata file does not match) is a failed start-up, not a success.
    return ScriptingStartRuntime(kRootDomainName) != nullptr;
}

MonoManager* GetMonoManager()
{
    return static_cast<MonoManager*>(GetManagerContext().GetManager(kMonoManagerSlot));
}

MonoManager* GetMonoManagerIfExists()
{
    return static_cast<MonoManager*>(GetManagerContext().PeekManager(kMonoManagerSlot));
}

ScriptingClassPtr ScriptingClassFromEngineNamespace(const char* name, bool quiet)
{
    return ScriptingClassFromNamespace(name, "TavixEngine", quiet);
}

ScriptingClassPtr ScriptingClassFromNamespace(const char* name, const char* nameSpace, bool quiet)
{
    // Peeks at the slot, since lookups may come before the manager is loaded or after it is gone.
    if (MonoManager* manager = GetMonoManagerIfExists())
        return manager->FindClassInNamespace(name, nameSpace, quiet);
    if (!quiet)
        MonoManagerReportMissingClass(name);
    return nullptr;
}
