// MonoScript: the class is found by name on load; the method cache is shared with every holder of the class.
#include "scripting/MonoScript.h"

#include "scripting/MonoManager.h"
#include "scripting/MonoScriptCache.h"
#include "scripting/ScriptingRuntime.h"

#include "core/PathNameUtility.h"
#include "object/ClassRegistry.h"
#include "serialize/Transfer.h"

namespace {

// The meta flag stored script assets carry on their class-identity fields.
constexpr uint32_t kMonoScriptFieldMetaFlags = 0x10;
// Tested as a bit: modes 2 and 6 skip the lookup, while modes 0 and 4 perform it.
constexpr int32_t kMonoScriptSkipLookupMode = 0x2;

// Returns the first script in set order that satisfies the match. The set holds instance IDs
// rather than pointers, so entries can outlive their objects; stale ones met before the match are
// erased, and those after it stay until a later search.
template <class Match>
MonoScript* MonoScriptFindInSet(MonoScriptSet& scripts, Match match)
{
    for (auto it = scripts.begin(); it != scripts.end();)
    {
        auto* script = static_cast<MonoScript*>(ResolveObjectRef(it->GetInstanceID()));
        if (script == nullptr)
        {
            // Erase returns the next entry, which is why the loop header does not advance the
            // iterator itself.
            it = scripts.erase(it);
            continue;
        }
        if (match(*script))
            return script;
        ++it;
    }
    return nullptr;
}

} // namespace

MonoScript::MonoScript(MemoryLabel label, ObjectCreationMode mode) : TextAsset(label, mode)
{
}

MonoScript::~MonoScript()
{
    // Gives up this script's count alone; other holders of the same class keep the record alive.
    if (m_MethodCache != nullptr)
        m_MethodCache->Release();
}

void MonoScript::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    if ((mode & kMonoScriptSkipLookupMode) == 0)
        LookupClass();
}

void MonoScript::OnAfterLoadThreaded()
{
    LookupClass();
}

void MonoScript::LookupClass()
{
    // Missing classes take the same path: SetClass is then called with null and still stores a
    // record, so the cache pointer is set after any lookup.
    SetClass(ScriptingClassFromAssembly(m_AssemblyName.c_str(), m_Namespace.c_str(), m_ClassName.c_str()));
}

void MonoScript::SetClass(ScriptingClassPtr klass)
{
    if (m_MethodCache != nullptr)
    {
        MonoScriptCache* previous = m_MethodCache;
        // The field is cleared before the release because that call may destroy the record, and
        // the script must not point at it meanwhile.
        m_MethodCache = nullptr;
        previous->Release();
    }
    // The record arrives already counted for this script, so no Retain follows. The matching
    // Release is in the destructor or in the next SetClass.
    m_MethodCache = AcquireMonoScriptCache(klass, this);
}

ScriptingClassPtr MonoScript::GetClass() const
{
    // Null has two causes: no lookup has run yet, or the lookup found no class. GetCacheKind tells
    // them apart.
    return m_MethodCache != nullptr ? m_MethodCache->scriptClass : nullptr;
}

int32_t MonoScript::GetCacheKind() const
{
    return m_MethodCache != nullptr ? m_MethodCache->kind : kScriptCacheNotBuilt;
}

std::string MonoScript::GetFullClassName() const
{
    return m_Namespace.empty() ? m_ClassName : m_Namespace + "." + m_ClassName;
}

void MonoScript::Init(const std::string& scriptText, const std::string& className, const std::string& nameSpace,
                      const std::string& assemblyName, bool isEditorScript)
{
    // Only the identity changes here. A method cache from an earlier class stays in place until
    // the next LookupClass or SetClass, so a caller has to follow up with one of the load steps.
    SetScriptTextDefault(scriptText);
    m_ClassName = className;
    m_Namespace = nameSpace;
    m_AssemblyName = assemblyName;
    m_PropertiesHash = 0;
    m_IsEditorScript = isEditorScript;
    // Without a script manager the script joins no set, and searches over the manager's set will
    // not return it.
    if (ScriptingManager* manager = GetScriptingManagerIfExists())
        RegisterMonoScript(manager->GetScripts(), *this);
}

void MonoScript::InitFromClass(ScriptingClassPtr klass)
{
    // Needs a real class. The extension is added because m_AssemblyName holds a file name, which
    // LookupClass later passes on to find the class again.
    const char* imageName = ScriptingImageGetName(ScriptingClassGetImage(klass));
    Init("", ScriptingClassGetName(klass), ScriptingClassGetNamespace(klass),
         AppendPathExtension(imageName != nullptr ? imageName : "", "dll"), false);
}

MonoScript* MonoScript::AsMonoScript(Object* object)
{
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), ClassIDs::MonoScript))
        return nullptr;
    return static_cast<MonoScript*>(object);
}

template <class TransferFunction>
void MonoScript::Transfer(TransferFunction& transfer)
{
    // The text asset's own text and path are not part of a script asset's stored form.
    NamedObject::Transfer(transfer);
    transfer.SetVersion(4);
    // The method cache is left out of the stored form: it is a run-time pointer that the lookup
    // rebuilds from the class name, namespace and assembly name below.
    transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", kMonoScriptFieldMetaFlags);
    transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", kMonoScriptFieldMetaFlags);
    transfer.Transfer(m_ClassName, "m_ClassName", kMonoScriptFieldMetaFlags);
    transfer.Transfer(m_Namespace, "m_Namespace", kMonoScriptFieldMetaFlags);
    transfer.Transfer(m_AssemblyName, "m_AssemblyName", kMonoScriptFieldMetaFlags);
    transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", kMetaHideInEditor);
}

IMPLEMENT_OBJECT_SERIALIZE(MonoScript)

void MonoScript::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::MonoScript, sizeof(MonoScript), &ProduceObject<MonoScript>);
}

MonoScript* FindMonoScriptByClassName(MonoScriptSet& scripts, const char* className)
{
    // Compares the bare class name. With A.Player and B.Player both in the set, the one with the
    // lower position in the set is returned.
    return MonoScriptFindInSet(scripts, [&](MonoScript& script) { return script.GetClassName() == className; });
}

MonoScript* FindMonoScriptByClass(MonoScriptSet& scripts, ScriptingClassPtr klass)
{
    // Scripts whose class was not found also report a null class, so a null search would otherwise
    // return one of those.
    if (klass == nullptr)
        return nullptr;
    return MonoScriptFindInSet(scripts, [&](MonoScript& script) { return script.GetClass() == klass; });
}

void RegisterMonoScript(MonoScriptSet& scripts, MonoScript& script)
{
    // A set insert, so registering the same script twice leaves one entry.
    scripts.insert(PPtr<MonoScript>(script.GetInstanceID()));
}

MonoScript* CreateMonoScriptForClass(ScriptingClassPtr klass)
{
    // Created with a new run-time instance ID.
    Object* object = Object::CreateFromClassID(ClassIDs::MonoScript, 0, kMemBaseObject, kCreateObjectDefault);
    auto* script = static_cast<MonoScript*>(object);
    if (script == nullptr)
        return nullptr;
    script->Reset();
    script->InitFromClass(klass);
    // Mode 4 lacks the skip bit, so this runs LookupClass and fills the method cache. The class is
    // found again through the names just stored, which is why InitFromClass has to come first.
    script->OnAfterLoad(4);
    return script;
}
