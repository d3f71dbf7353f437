// Shader: parsing into the run-time shader, the shared default form, dependency lookup by name, the reset queue
// and reloading.
#include "shaders/Shader.h"

#include <algorithm>

#include "core/Log.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "object/ClassRegistry.h"
#include "persistence/BuiltinAssetRegistry.h"
#include "serialize/Transfer.h"
#include "shaders/IntShader.h"
#include "shaders/Material.h"
#include "shaders/PropertySheet.h"
#include "shaders/ScriptMapper.h"
#include "shaders/ShaderErrorList.h"
#include "shaders/ShaderParseTree.h"
#include "shaders/ShaderParser.h"
#include "shaders/ShaderRunTime.h"
#include "shaders/ShaderTags.h"

namespace
{
constexpr const char* kErrorShaderName = "Internal-ErrorShader.shader";
constexpr const char* kClearShaderName = "Internal-Clear.shader";

// The error shader's run-time shader, which every shader whose text cannot run draws with.
Shadekiln::IntShader* s_DefaultForm = nullptr;
// Built-in shaders are remembered by instance ID, not by pointer, so a deleted one is noticed at
// the next lookup. Zero means not found yet.
InstanceID s_ErrorShaderID = 0;
InstanceID s_ClearShaderID = 0;
std::vector<InstanceID> s_ResetQueue;
// The shaders whose text is being built, innermost last: name lookups during a build resolve against the
// innermost one's dependencies.
std::vector<Shader*> s_ShadersInParse;

// Finds only what is already loaded. ID 0, an unknown ID and an object of another class all give
// none, which lets callers hold IDs that may have gone stale.
Shader* FindLoadedShader(InstanceID instanceID)
{
    Object* object = instanceID != 0 ? FindLoadedObject(instanceID) : nullptr;
    return object != nullptr && object->GetClassID() == ClassIDs::Shader ? static_cast<Shader*>(object) : nullptr;
}

Shader* FindBuiltinShader(InstanceID& rememberedID, const char* name)
{
    if (Shader* shader = FindLoadedShader(rememberedID))
        return shader;
    // The stale ID is forgotten before the registry is asked, so a failed lookup leaves zero and
    // the next call tries again.
    rememberedID = 0;
    const BuiltinAssetRegistry* registry = GetBuiltinAssetRegistry();
    Object* object = registry != nullptr ? registry->Find(ClassIDs::Shader, name) : nullptr;
    if (object == nullptr || object->GetClassID() != ClassIDs::Shader)
        return nullptr;
    rememberedID = object->GetInstanceID();
    return static_cast<Shader*>(object);
}

// A name in a text being built, as the builder asks for it: the innermost shader's lookup, else the engine's
// built-in run-time shaders.
const Shadekiln::IntShader* LookupForBuild(const std::string& name)
{
    if (!s_ShadersInParse.empty())
    {
        // Builds can nest: when A falls back on B and B is not parsed yet, the stack is A, B while
        // B builds, and names in B's text must go to B's dependencies, not A's.
        Shader& owner = *s_ShadersInParse.back();
        if (Shader* found = FindShaderForDependency(name, owner.GetDependencies(), owner.IsBaked()))
            return found->GetIntShader();
    }
    return Shadekiln::FindBuiltinRunTimeShader(name);
}

// Folds only the ASCII letters a to z, by subtracting 32 ('a' 97 becomes 'A' 65), so the result
// does not depend on the locale.
bool EqualsIgnoringCase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i)
    {
        const char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
        const char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 32) : b[i];
        if (x != y)
            return false;
    }
    // Both strings must end together, otherwise a mere prefix would match: "LIGHT" against
    // "LIGHTMODE" stops at i = 5, where b still has 'M'.
    return i == a.size() && b[i] == '\0';
}

Shadekiln::Pass* FindFirstPassWithLightMode(const Shadekiln::IntShader& shader, const char* lightMode)
{
    static int32_t lightModeTag = -1;
    // The tag ID is kept between calls, but its name is checked each time, so an ID that no longer
    // stands for this tag is fetched anew.
    if (lightModeTag < 0 || !EqualsIgnoringCase(GetShaderTagName(lightModeTag), "LIGHTMODE"))
        lightModeTag = GetShaderTagID("LIGHTMODE");
    // Searches every subshader in order, not just the active one, and the first matching pass
    // wins.
    for (const Shadekiln::SubShader* subShader : shader.subShaders)
        for (Shadekiln::Pass* pass : subShader->passes)
        {
            auto tag = pass->tags.find(lightModeTag);
            if (tag != pass->tags.end() && EqualsIgnoringCase(GetShaderTagName(tag->second), lightMode))
                return pass;
        }
    return nullptr;
}

// Materials cache pass state per shader, which the shaders' new run-time forms make stale.
void InvalidateMaterialPassStates()
{
    Material::DropAllCachedPassStates();
}
} // namespace

Shader::Shader(MemoryLabel label, ObjectCreationMode mode) : TextAsset(label, mode)
{
    // A loading thread leaves the start to the main thread, which parses.
    if (s_DefaultForm == nullptr && mode != kCreateObjectFromNonMainThread)
        Shadekiln::InitializeRunTime();
    // Until its text is parsed a new shader draws with the shared default form as a placeholder.
    // If that form does not exist yet, GetIntShader gives none and the setup only clears the
    // shadow passes.
    m_UsesDefaultForm = true;
    if (mode != kCreateObjectFromNonMainThread)
        PostParseSetup();
}

Shader::~Shader()
{
    DropOwnShader();
    if (GetInstanceID() != 0 && GetInstanceID() == s_ErrorShaderID)
        s_ErrorShaderID = 0;
    if (GetInstanceID() != 0 && GetInstanceID() == s_ClearShaderID)
        s_ClearShaderID = 0;
}

// The cached shadow passes may lie inside the run-time shader being deleted, so they are cleared
// with it. m_UsesDefaultForm is left alone: the caller decides what the shader draws with next.
void Shader::DropOwnShader()
{
    delete m_OwnShader;
    m_OwnShader = nullptr;
    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
}

Shadekiln::IntShader* Shader::GetIntShader() const
{
    if (m_OwnShader != nullptr)
        return m_OwnShader;
    return m_UsesDefaultForm ? s_DefaultForm : nullptr;
}

bool Shader::FreeMainThreadResources()
{
    // Only the shader's own form is released; the default form is shared and other shaders may
    // still draw with it.
    if (m_OwnShader != nullptr)
        m_OwnShader->ReleaseGpuState();
    return true;
}

void Shader::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    Parse(m_Script);
    PostParseSetup();
}

void Shader::OnAfterLoadThreaded()
{
    Super::OnAfterLoadThreaded();
    // A shader that already has its own run-time shader keeps it. A placeholder has neither form
    // after this, so GetIntShader gives none until ParseIfNeeded or OnAfterLoad parses the text.
    if (m_OwnShader == nullptr && m_UsesDefaultForm)
    {
        m_UsesDefaultForm = false;
        m_ShadowCasterPass = nullptr;
        m_ShadowCollectorPass = nullptr;
        m_NeedsParse = true;
    }
}

bool Shader::SetScriptText(const std::string& text, bool)
{
    m_Script = text;
    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
    Parse(text);
    PostParseSetup();
    // True only when the text gave the shader its own run-time shader; falling back on the default
    // form counts as failure.
    return IsSupported();
}

void Shader::Parse(const std::string& text)
{
    Shadekiln::InitializeRunTime();
    // Cleared before the build starts: if two shaders name each other, the lookup that comes back
    // here must not start a second parse, or the recursion would not end.
    m_NeedsParse = false;
    DropOwnShader();
    // While its text builds the shader has no run-time shader: a lookup that comes back to it finds nothing.
    m_UsesDefaultForm = false;
    // An unbaked list is collected afresh, as each name found during the build is added by
    // FindShaderForDependency. A baked list is the only source for those names, so it must survive
    // the parse.
    if (!m_ShaderIsBaked)
        m_Dependencies.clear();

    const GfxDevice* device = GetMainGfxDeviceNoCheck();
    const int32_t renderer = device != nullptr ? device->GetRenderer() : kGfxRendererNone;
    ShaderErrorList errors;
    std::vector<std::string> dependencyNames;
    Shadekiln::ParserShader* tree = nullptr;
    // The lookup hook is global, so the previous one is saved here and put back after the build,
    // when the stack entry of this shader is removed too.
    const Shadekiln::ShaderDependencyLookup previousLookup = Shadekiln::GetShaderDependencyLookup();
    Shadekiln::SetShaderDependencyLookup(&LookupForBuild);
    s_ShadersInParse.push_back(this);
    Shadekiln::IntShader* built = Shadekiln::ParseAndBuildShader(text.data(), text.size(), dependencyNames,
                                                                 m_ShaderIsBaked, tree, errors, renderer);
    s_ShadersInParse.pop_back();
    Shadekiln::SetShaderDependencyLookup(previousLookup);
    delete tree;

    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
    // The parsed name is global state as well. A nested parse overwrites it, which is why
    // ParseIfNeeded and FindShaderForDependency restore it; otherwise this shader would take the
    // name of its fallback.
    m_ShaderName = Shadekiln::GetParsedShaderName();

    // The order of the tests matters: the active subshader is asked for only once its shader is
    // known to have one, and front() is reached only with a pass present. While no default form
    // exists, nothing is inserted.
    if (!GetGraphicsCaps().passSupportSwitchA && built != nullptr && s_DefaultForm != nullptr &&
        built->GetSubShaderCount() > 0 && built->GetActiveSubShader().needsDefaultPass &&
        s_DefaultForm->GetSubShaderCount() > 0 && !s_DefaultForm->GetActiveSubShader().passes.empty())
    {
        ConsolePrintf("WARNING: Shader Unsupported: '%s' - Inserting default pass.\n", m_ShaderName.c_str());
        built->GetActiveSubShader().InsertPassAtFront(s_DefaultForm->GetActiveSubShader().passes.front());
    }
    if (built == nullptr)
    {
        ConsolePrintf("WARNING: Shader Unsupported: '%s' - Setting to default shader.\n", m_ShaderName.c_str());
        // DropOwnShader has already cleared m_OwnShader, so the flag alone switches drawing to the
        // default form, and IsSupported answers false.
        m_UsesDefaultForm = true;
        return;
    }
    m_OwnShader = built;
}

void Shader::PostParseSetup()
{
    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
    // Works on whichever form the shader draws with, so an unsupported shader caches the shadow
    // passes of the default form. It must run again after each change of form.
    Shadekiln::IntShader* shader = GetIntShader();
    if (shader == nullptr)
        return;
    shader->PostLoadSetup();
    m_ShadowCasterPass = FindFirstPassWithLightMode(*shader, "SHADOWCASTER");
    m_ShadowCollectorPass = FindFirstPassWithLightMode(*shader, "SHADOWCOLLECTOR");
}

// Builds a shader on demand in the middle of another one's build. It does nothing unless the text
// is marked, so callers may call it freely.
void Shader::ParseIfNeeded(Shader& shader)
{
    if (!shader.m_NeedsParse)
        return;
    const std::string recordedName = Shadekiln::GetParsedShaderName();
    shader.Parse(shader.m_Script);
    shader.PostParseSetup();
    Shadekiln::SetParsedShaderName(recordedName);
}

int32_t Shader::GetActiveSubShaderIndex() const
{
    const Shadekiln::IntShader* shader = GetIntShader();
    return shader != nullptr ? shader->activeSubShader : 0;
}

int32_t Shader::FindSubShaderWithTag(int32_t tagID, int32_t valueID) const
{
    const Shadekiln::IntShader* shader = GetIntShader();
    if (shader == nullptr)
        return -1;
    for (int32_t i = 0; i < shader->GetSubShaderCount(); ++i)
        if (shader->GetSubShader(i).GetTagValue(tagID) == valueID)
            return i;
    return -1;
}

const VertexChannelBindings* Shader::SetPass(int32_t subShaderIndex, int32_t passIndex, int32_t stateKey,
                                             const Shadekiln::PropertySheet* sheet) const
{
    Shadekiln::IntShader* shader = GetIntShader();
    if (shader == nullptr || subShaderIndex < 0 || subShaderIndex >= shader->GetSubShaderCount())
        return nullptr;
    const Shadekiln::SubShader& subShader = shader->GetSubShader(subShaderIndex);
    // Negative indices are refused before the cast to size_t, which would turn -1 into a huge
    // index.
    if (passIndex < 0 || passIndex >= static_cast<int32_t>(subShader.passes.size()))
        return nullptr;
    return subShader.passes[static_cast<size_t>(passIndex)]->ApplyPass(stateKey, sheet, this);
}

Shadekiln::Pass* Shader::GetShadowCasterPass(int32_t subShaderIndex) const
{
    const Shadekiln::IntShader* shader = GetIntShader();
    if (shader == nullptr || subShaderIndex < 0 || subShaderIndex >= shader->GetSubShaderCount())
        return nullptr;
    const Shadekiln::SubShader& subShader = shader->GetSubShader(subShaderIndex);
    // A subshader that casts no shadows gives none even if a caster pass exists elsewhere.
    // Otherwise its own pass comes first, then the first one found in the whole shader.
    if (!subShader.castsShadows)
        return nullptr;
    if (subShader.shadowCasterPass >= 0)
        return subShader.passes[static_cast<size_t>(subShader.shadowCasterPass)];
    return m_ShadowCasterPass;
}

Shadekiln::Pass* Shader::GetShadowCollectorPass(int32_t subShaderIndex) const
{
    const Shadekiln::IntShader* shader = GetIntShader();
    if (shader == nullptr || subShaderIndex < 0 || subShaderIndex >= shader->GetSubShaderCount())
        return nullptr;
    const Shadekiln::SubShader& subShader = shader->GetSubShader(subShaderIndex);
    // Unlike the caster lookup, this one asks no subshader flag before it falls back on the
    // shader-wide pass.
    if (subShader.shadowCollectorPass >= 0)
        return subShader.passes[static_cast<size_t>(subShader.shadowCollectorPass)];
    return m_ShadowCollectorPass;
}

Shadekiln::PropertySheet* Shader::MakePropertySheet() const
{
    const Shadekiln::IntShader* shader = GetIntShader();
    return shader != nullptr ? shader->CopyPropertyDefaults() : nullptr;
}

Shader* Shader::FindDependencyShader(const std::string& dependencyName)
{
    const Shadekiln::IntShader* shader = GetIntShader();
    // Takes two steps: the run-time shader maps the dependency name to a shader name, and that
    // name is then resolved like a fallback. An empty shader name counts as no dependency.
    const std::string* shaderName = shader != nullptr ? shader->FindDependencyShaderName(dependencyName) : nullptr;
    if (shaderName == nullptr || shaderName->empty())
        return nullptr;
    return FindShaderForDependency(*shaderName, m_Dependencies, m_ShaderIsBaked);
}

Shader* Shader::GetErrorShader()
{
    Shader* shader = FindBuiltinShader(s_ErrorShaderID, kErrorShaderName);
    if (shader != nullptr && s_DefaultForm == nullptr)
    {
        // A clean-up freed the form it had shared: it parses its text again.
        if (shader->m_OwnShader == nullptr && !shader->m_UsesDefaultForm)
        {
            shader->Parse(shader->m_Script);
            shader->PostParseSetup();
        }
        if (shader->m_OwnShader != nullptr)
        {
            // The error shader hands its run-time shader to the default form, which outlives it.
            s_DefaultForm = shader->m_OwnShader;
            // Ownership moves here: with the member still set, the error shader's destructor would
            // delete the form that all the others share.
            shader->m_OwnShader = nullptr;
            shader->m_UsesDefaultForm = true;
            shader->PostParseSetup();
        }
    }
    return shader;
}

Shader* Shader::GetClearShader()
{
    return FindBuiltinShader(s_ClearShaderID, kClearShaderName);
}

Shadekiln::IntShader* Shader::GetDefaultParsedForm()
{
    return s_DefaultForm;
}

void Shader::QueueForReset(const Shader& shader)
{
    s_ResetQueue.push_back(shader.GetInstanceID());
}

size_t Shader::GetQueuedResetCount()
{
    return s_ResetQueue.size();
}

void Shader::ResetQueuedShaders()
{
    if (s_ResetQueue.empty())
        return;
    std::vector<InstanceID> queued;
    // The queue is emptied before the work starts, so the loop runs over a list that nothing else
    // can change.
    queued.swap(s_ResetQueue);
    for (InstanceID instanceID : queued)
    {
        Shader* shader = FindLoadedShader(instanceID);
        // A shader queued twice is reset once: the second time it has no own form left and is
        // skipped, as is one deleted since it was queued.
        if (shader == nullptr || shader->m_OwnShader == nullptr)
            continue;
        shader->DropOwnShader();
        shader->m_UsesDefaultForm = true;
    }
    InvalidateMaterialPassStates();
}

void Shader::ReloadAllShaders()
{
    std::vector<InstanceID> shaders;
    FindInstanceIDsOfClass(ClassIDs::Shader, &shaders, false);
    // All old forms are dropped and marked before any text is parsed. A build that looks up
    // another shader then has it parsed on demand instead of picking up a form that is about to be
    // deleted.
    for (InstanceID instanceID : shaders)
        if (Shader* shader = FindLoadedShader(instanceID); shader != nullptr && shader->m_OwnShader != nullptr)
        {
            shader->DropOwnShader();
            shader->m_UsesDefaultForm = false;
            shader->m_NeedsParse = true;
        }
    InvalidateMaterialPassStates();
    for (InstanceID instanceID : shaders)
    {
        // The error shader's form is the shared default form, which stays in place through a
        // reload. The other shaders are all parsed, including those on the default form, so one
        // that could not run before gets another try.
        if (instanceID == s_ErrorShaderID)
            continue;
        if (Shader* shader = FindLoadedShader(instanceID))
        {
            shader->Parse(shader->m_Script);
            shader->PostParseSetup();
        }
    }
    // State keys and shadow hashes name the passes of the forms just built.
    Material::UpdateAllStateHashes();
}

void Shader::PrepareShaderSystem()
{
    ::PrepareShaderSystem();
    // A missing error shader is reported by the built-in asset lookup; the clear shader is found when first used.
    if (GetErrorShader() != nullptr && s_DefaultForm == nullptr)
        ErrorString("The built-in error shader cannot run on this device: shaders that cannot run here will not be "
                    "drawn");
}

void Shader::CleanupShaderSystem()
{
    // The error shader's shadow passes point into the form deleted below. Clearing its flag as
    // well is what makes the next GetErrorShader parse the text again.
    if (Shader* errorShader = FindLoadedShader(s_ErrorShaderID))
    {
        errorShader->m_UsesDefaultForm = false;
        errorShader->m_ShadowCasterPass = nullptr;
        errorShader->m_ShadowCollectorPass = nullptr;
    }
    delete s_DefaultForm;
    // Shaders that still carry the default-form flag now get none from GetIntShader, so the
    // pointer must not outlive the form.
    s_DefaultForm = nullptr;
    std::vector<InstanceID>().swap(s_ResetQueue);
    ::CleanupShaderSystem();
}

template <class TransferFunction>
void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Dependencies);
    // Names are resolved only against the stored list from here on.
    if constexpr (TransferFunction::kIsWriting)
    {
        // A local value is written, so saving an unbaked shader does not switch the live object to
        // its stored list.
        bool baked = true;
        transfer.Transfer(baked, "m_ShaderIsBaked");
    }
    else
        TRANSFER(m_ShaderIsBaked);
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Shader)

void Shader::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::Shader, sizeof(Shader), &ProduceObject<Shader>);
}

Shader* FindShaderForDependency(const std::string& name, Shader::DependencyList& dependencies, bool baked)
{
    const std::string recordedName = Shadekiln::GetParsedShaderName();
    Shader* result = nullptr;
    if (baked)
    {
        // Needed only for a baked list, where names are compared here; ScriptMapper::FindShader
        // tries the old names itself.
        const char* currentName = GetLegacyShaderName(name);
        for (const PPtr<Shader>& dependency : dependencies)
        {
            Shader* shader = dependency.Resolve();
            if (shader == nullptr)
                continue;
            // The name compared next comes from the shader's text, so a shader not yet parsed must
            // be parsed first. The first match in list order wins.
            Shader::ParseIfNeeded(*shader);
            if (shader->GetScriptName() == name || (currentName != nullptr && shader->GetScriptName() == currentName))
            {
                result = shader;
                break;
            }
        }
    }
    else if (const ScriptMapper* mapper = GetScriptMapper())
        result = mapper->FindShader(name);
    if (result != nullptr)
    {
        // A baked match was parsed in the loop and returns at once; a shader from the mapper may
        // still be waiting for its parse.
        Shader::ParseIfNeeded(*result);
        // Compared by instance ID, so a shader named several times in one text is listed once. A
        // baked list is never extended.
        if (!baked && std::none_of(dependencies.begin(), dependencies.end(), [&](const PPtr<Shader>& dependency) {
                return dependency.GetInstanceID() == result->GetInstanceID();
            }))
            dependencies.push_back(PPtr<Shader>(result));
    }
    Shadekiln::SetParsedShaderName(recordedName);
    return result;
}
