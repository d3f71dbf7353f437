// IntShader: building the run-time shader from the parse tree, the fallback chain, the support check and the
// post-load setup.
#include "shaders/IntShader.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/FormatString.h"
#include "core/Log.h"
#include "core/Vector4.h"
#include "gfx/GraphicsCaps.h"
#include "shaders/FastPropertyName.h"
#include "shaders/PropertySheet.h"
#include "shaders/ShaderErrorList.h"
#include "shaders/ShaderParser.h"
#include "shaders/ShaderProgram.h"
#include "shaders/ShaderRunTime.h"
#include "shaders/ShaderTags.h"
#include "shaders/TextureSlot.h"

namespace Shadekiln
{
namespace
{
// The IDs of the tags the shader reads, each kept across calls.
struct TagIDs
{
    // Each accessor has its own slot in tags, because the slot keeps the ID of the one name it is
    // asked for. A new tag needs an unused index and a larger array; two names on one slot would
    // mix up their IDs.
    int32_t queue() const { return GetCachedShaderTagID(tags[0], "QUEUE"); }
    int32_t ignoreProjector() const { return GetCachedShaderTagID(tags[1], "IGNOREPROJECTOR"); }
    int32_t lightMode() const { return GetCachedShaderTagID(tags[2], "LIGHTMODE"); }
    int32_t shadowCaster() const { return GetCachedShaderTagID(tags[3], "SHADOWCASTER"); }
    int32_t shadowCollector() const { return GetCachedShaderTagID(tags[4], "SHADOWCOLLECTOR"); }
    int32_t vertexLMRGBM() const { return GetCachedShaderTagID(tags[5], "VertexLMRGBM"); }
    int32_t shadowSupport() const { return GetCachedShaderTagID(tags[6], "SHADOWSUPPORT"); }
    int32_t forceNoShadowCasting() const { return GetCachedShaderTagID(tags[7], "ForceNoShadowCasting"); }
    int32_t trueValue() const { return GetCachedShaderTagID(tags[8], "true"); }

    // Mutable because the accessors are const while the lookup fills in the slot it is given.
    mutable CachedShaderTag tags[9];
};

// One shared instance, made on first use, so the cached IDs carry over from shader to shader.
const TagIDs& Tags()
{
    static const TagIDs ids;
    return ids;
}

// Answers the value ID stored under the tag, or -1 when the tag is absent. The tag queries of
// SubShader and IntShader pass that -1 on to their callers.
int32_t FindTag(const ShaderTagMap& tags, int32_t tagID)
{
    auto found = tags.find(tagID);
    return found != tags.end() ? found->second : -1;
}

// Decides by the LIGHTMODE tag's value ID; a pass without the tag is no shadow pass.
bool IsShadowPass(const Pass& pass)
{
    const int32_t value = FindTag(pass.tags, Tags().lightMode());
    return value != -1 && (value == Tags().shadowCaster() || value == Tags().shadowCollector());
}

ShaderDependencyLookup s_Lookup = nullptr;

// A function-local static exists from its first use, so shaders can register during static
// initialisation too. The list holds plain pointers and does not own the shaders.
std::vector<std::pair<std::string, const IntShader*>>& BuiltinShaders()
{
    static std::vector<std::pair<std::string, const IntShader*>> shaders;
    return shaders;
}

// Names of shaders being built right now: a lookup that reaches one of them (a cycle) finds nothing.
std::vector<std::string>& ShadersInBuild()
{
    static std::vector<std::string> names;
    return names;
}

// Turns one parsed subshader into a run-time one, in pass order. Answers null when a UsePass
// cannot be split or brings in no pass; the caller then leaves this subshader out and goes on with
// the next. On those early returns the unique_ptr destroys the half-built subshader, whose
// destructor releases the passes gathered so far.
SubShader* BuildSubShader(const ParserSubShader& parsed, IntShader& shader, std::vector<std::string>& dependencies,
                          bool baked, ShaderErrorList& errors)
{
    auto subShader = std::make_unique<SubShader>();
    subShader->passes.reserve(parsed.passes.size());
    for (const ParserBasePass* parsedPass : parsed.passes)
    {
        switch (parsedPass->GetType())
        {
        case kParserPassNormal:
            subShader->passes.push_back(Pass::BuildNormal(*static_cast<const ParserPass*>(parsedPass), errors,
                                                          subShader->usedPropertyNames, shader.name));
            ++subShader->drawnPassCount;
            break;
        case kParserPassGrab:
            subShader->passes.push_back(Pass::BuildGrab(*static_cast<const ParserGrabPass*>(parsedPass)));
            ++subShader->drawnPassCount;
            break;
        case kParserPassUse: {
            const std::string& reference = static_cast<const ParserUsePass*>(parsedPass)->reference;
            // The last slash splits the reference, since shader names contain slashes themselves:
            // "Custom/Glow/BASE" gives shader "Custom/Glow" and pass "BASE". A slash at position 0
            // would leave an empty shader name and is refused.
            const size_t slash = reference.rfind('/');
            if (slash == std::string::npos || slash == 0)
            {
                AddShaderError(errors, "UsePass: unable to separate shader/passname part in '" + reference + "'",
                               -1, false);
                return nullptr;
            }
            // The name is kept whole, whatever its length.
            const std::string shaderName = reference.substr(0, slash);
            const std::string passName = reference.substr(slash + 1);
            int32_t appended = 0;
            if (const IntShader* used = FindShaderForDependency(shaderName, dependencies, baked))
                if (used->GetSubShaderCount() > 0)
                    for (Pass* pass : used->GetSubShader(0).passes)
                        if (pass->name == passName)
                        {
                            // The pass is shared, not copied: both subshaders hold a reference,
                            // and the destructor gives this one back.
                            pass->Retain();
                            subShader->passes.push_back(pass);
                            ++appended;
                        }
            subShader->drawnPassCount += appended;
            if (appended == 0)
                return nullptr;
            break;
        }
        default:
            break;
        }
    }
    subShader->tags = parsed.tags;
    subShader->lod = parsed.lod;
    return subShader.release();
}

// Clones the fallback's subshaders behind the shader's own, so at equal fitness the shader's own
// are found first. A fallback that is not found is just logged, and the shader goes on with what
// it has.
void AppendFallbackSubShaders(IntShader& shader, std::vector<std::string>& dependencies, bool baked)
{
    if (shader.fallback.empty())
        return;
    const IntShader* fallback = FindShaderForDependency(shader.fallback, dependencies, baked);
    if (fallback == nullptr)
    {
        ConsolePrintf("Shader '%s': fallback shader '%s' not found\n", shader.name.c_str(), shader.fallback.c_str());
        return;
    }
    for (const SubShader* subShader : fallback->subShaders)
        shader.subShaders.push_back(subShader->CloneForFallback());
}

// Runs after the fallback's subshaders are appended, so they go through the same support check,
// against this shader's property defaults. Missing dependencies are logged and do not stop the
// build.
void ResolveDependenciesAndSupport(IntShader& shader, std::vector<std::string>& dependencies, bool baked)
{
    for (const auto& [dependency, shaderName] : shader.dependencies)
        if (FindShaderForDependency(shaderName, dependencies, baked) == nullptr)
            ConsolePrintf("Shader '%s': dependency '%s' shader '%s' not found\n", shader.name.c_str(),
                          dependency.c_str(), shaderName.c_str());
    // Walking from the back keeps the remaining indices valid while entries are erased. The test
    // before the decrement ends the loop at 0 without wrapping the unsigned index.
    for (size_t i = shader.subShaders.size(); i-- > 0;)
        if (!shader.subShaders[i]->CheckSupport(shader.propertyDefaults, shader.name))
        {
            delete shader.subShaders[i];
            shader.subShaders.erase(shader.subShaders.begin() + static_cast<std::ptrdiff_t>(i));
        }
    // Masks and state properties are gathered only now, because the support check can remove
    // passes and whole subshaders.
    for (SubShader* subShader : shader.subShaders)
    {
        subShader->channelMask = 0;
        for (Pass* pass : subShader->passes)
            subShader->channelMask |= pass->ComputeChannelMask(shader.propertyDefaults);
        for (int32_t i = 0; i < subShader->drawnPassCount; ++i)
            subShader->passes[static_cast<size_t>(i)]->RegisterStateProperties(shader.propertyDefaults,
                                                                              shader.statePropertyNames);
    }
}

// Builds in a fixed order: defaults first, then the shader's own subshaders, then the fallback's,
// then the support check that reads those defaults. The result may have no subshaders at all;
// ParseAndBuildShader deals with that case.
IntShader* BuildIntShader(const ParserShader& tree, std::vector<std::string>& dependencies, bool baked,
                          ShaderErrorList& errors)
{
    // An unbaked build collects its dependency names afresh; a baked one leaves the caller's list
    // as it is.
    if (!baked)
        dependencies.clear();
    auto shader = std::make_unique<IntShader>();
    shader->name = tree.name;
    // A shader naming itself as fallback gets an error entry and keeps an empty fallback, which
    // makes AppendFallbackSubShaders return at once.
    if (!tree.fallback.empty() && tree.fallback == tree.name)
        AddShaderError(errors, FormatString("can't fallback to the same shader name '%s'", tree.name.c_str()), 0,
                       true);
    else
        shader->fallback = tree.fallback;
    shader->customEditor = tree.customEditor;
    shader->dependencies = tree.dependencies;

    shader->propertyDefaults = new PropertySheet();
    for (const ParserProperty& property : tree.properties)
    {
        const FastPropertyName name(property.name.c_str());
        const float* v = property.defaultValue;
        switch (property.kind)
        {
        case kParserPropertyColor:
            // A colour is stored as a vector like the next case; what sets it apart is that its
            // name is also registered as a colour.
            shader->propertyDefaults->AddColorName(name);
            shader->propertyDefaults->SetVector(name, Vector4f(v[0], v[1], v[2], v[3]));
            break;
        case kParserPropertyVector:
            shader->propertyDefaults->SetVector(name, Vector4f(v[0], v[1], v[2], v[3]));
            break;
        case kParserPropertyFloat:
        case kParserPropertyRange:
            // A range keeps just its default value here, exactly as a float does.
            shader->propertyDefaults->SetFloat(name, v[0]);
            break;
        case kParserPropertyTexture: {
            TextureSlotDeclaration declaration;
            // The declaration borrows the property's strings, which stay alive in the parse tree
            // throughout this call.
            declaration.textureMatrixName = property.textureMatrixName.c_str();
            declaration.defaultTextureName = property.defaultTextureName.c_str();
            declaration.dimension = property.textureDimension;
            declaration.texGenMode = property.texGen;
            shader->propertyDefaults->AddDeclaredTexture(name, declaration);
            break;
        }
        default:
            break;
        }
    }

    // While this shader builds, a lookup that comes back to its name finds nothing.
    ShadersInBuild().push_back(tree.name);
    for (const ParserSubShader* parsed : tree.subShaders)
        if (SubShader* subShader = BuildSubShader(*parsed, *shader, dependencies, baked, errors))
            shader->subShaders.push_back(subShader);
    AppendFallbackSubShaders(*shader, dependencies, baked);
    // Lookups can build other shaders inside this one, so the names form a stack and the last one
    // is this shader's. It is popped before the dependencies are resolved, so a dependency on the
    // shader's own name reaches the lookup instead of being refused as a cycle.
    ShadersInBuild().pop_back();
    ResolveDependenciesAndSupport(*shader, dependencies, baked);
    return shader.release();
}
} // namespace

// --- Lookups ---

void SetShaderDependencyLookup(ShaderDependencyLookup lookup)
{
    s_Lookup = lookup;
}

ShaderDependencyLookup GetShaderDependencyLookup()
{
    return s_Lookup;
}

// The name is recorded before the cycle test, so even a lookup that finds nothing leaves its
// dependency behind. Repeated names are stored once. A lookup that was set replaces the built-in
// list entirely; there is no second try there.
const IntShader* FindShaderForDependency(const std::string& name, std::vector<std::string>& dependencies,
                                         bool baked)
{
    if (!baked && std::find(dependencies.begin(), dependencies.end(), name) == dependencies.end())
        dependencies.push_back(name);
    const std::vector<std::string>& building = ShadersInBuild();
    if (std::find(building.begin(), building.end(), name) != building.end())
        return nullptr;
    return s_Lookup != nullptr ? s_Lookup(name) : FindBuiltinRunTimeShader(name);
}

// Registering a known name again replaces its pointer in place, which is how an entry marked null
// while building gets its finished shader.
void RegisterBuiltinRunTimeShader(const std::string& name, const IntShader* shader)
{
    for (auto& entry : BuiltinShaders())
        if (entry.first == name)
        {
            entry.second = shader;
            return;
        }
    BuiltinShaders().emplace_back(name, shader);
}

void UnregisterBuiltinRunTimeShader(const std::string& name)
{
    auto& shaders = BuiltinShaders();
    shaders.erase(std::remove_if(shaders.begin(), shaders.end(), [&](const auto& e) { return e.first == name; }),
                  shaders.end());
}

// Null means either an unknown name or one registered with a null shader; callers cannot tell the
// two apart.
const IntShader* FindBuiltinRunTimeShader(const std::string& name)
{
    for (const auto& entry : BuiltinShaders())
        if (entry.first == name)
            return entry.second;
    return nullptr;
}

// --- Building ---

IntShader* ParseAndBuildShader(const char* text, size_t length, std::vector<std::string>& dependencies, bool baked,
                               ParserShader*& outParseTree, ShaderErrorList& errors, int32_t renderer)
{
    errors.Clear();
    outParseTree = nullptr;
    std::unique_ptr<ParserShader> tree = ParseShaderText(text, length, renderer, errors);
    if (tree == nullptr)
        return nullptr;
    outParseTree = tree.release();
    // Errors from parsing stop here, with the tree already handed out. Errors that the build adds
    // later do not by themselves discard the shader.
    if (errors.HasErrors())
        return nullptr;
    IntShader* shader = BuildIntShader(*outParseTree, dependencies, baked, errors);
    if (shader == nullptr)
        return nullptr;
    if (!shader->subShaders.empty())
        return shader;
    // With the fallback switched off in the text, having nothing to run is accepted without an
    // error entry, though the result is still null.
    if (!outParseTree->fallbackOff)
        AddShaderError(errors, "No subshaders can run on this graphics card", -1, true);
    delete shader;
    return nullptr;
}

// Matches a queue name at the start, ignoring ASCII case, then an optional signed offset.
// "Geometry+1" becomes "GEOMETRY+1" and gives 2000 + 1 = 2001; "Transparent-10" gives 2990.
// "GeometryX" has no number after the name, so it fails and outQueue stays untouched.
bool ParseRenderQueue(const std::string& text, int32_t& outQueue)
{
    static const std::pair<const char*, int32_t> kQueues[] = {
        {"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000}, {"OVERLAY", 4000}};
    std::string upper = text;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    for (const auto& [name, value] : kQueues)
    {
        const size_t length = strlen(name);
        if (upper.compare(0, length, name) != 0)
            continue;
        if (upper.size() == length)
        {
            outQueue = value;
            return true;
        }
        const char* start = upper.c_str() + length;
        char* end = nullptr;
        errno = 0;
        const long offset = strtol(start, &end, 10);
        if (end != start)
        {
            // strtol saturates on huge numbers, and the clamp then keeps the sum within 32 bits:
            // at most 4000 + 1000000000.
            outQueue = value + static_cast<int32_t>(std::clamp<long>(offset, -1000000000L, 1000000000L));
            return true;
        }
    }
    return false;
}

// --- SubShader ---

SubShader::~SubShader()
{
    for (Pass* pass : passes)
        pass->Release();
}

// Render-path flags, queue and used property names are not copied; ComputeFlags, run from
// PostLoadSetup, works out the flags and the queue again from the shared passes and copied tags.
// The caller owns the clone.
SubShader* SubShader::CloneForFallback() const
{
    auto* clone = new SubShader();
    clone->passes = passes;
    for (Pass* pass : clone->passes)
        pass->Retain();
    clone->drawnPassCount = static_cast<int32_t>(passes.size());
    clone->tags = tags;
    clone->channelMask = channelMask;
    clone->lod = lod;
    clone->castsShadows = castsShadows;
    clone->shadowCasterPass = shadowCasterPass;
    clone->shadowCollectorPass = shadowCollectorPass;
    return clone;
}

// Answers whether the subshader may stay, removing unsupported passes on the way. Without
// passSupportSwitchA, losing a normal pass is forgiven only if nothing but shadow passes remain:
// an unsupported base pass beside a shadow caster keeps the subshader with needsDefaultPass set,
// while one beside a supported base pass rejects it.
bool SubShader::CheckSupport(const PropertySheet* sheet, const std::string& shaderName)
{
    if (passes.empty())
        return true;
    const bool switchA = GetGraphicsCaps().passSupportSwitchA;
    bool removed = false;
    for (size_t i = 0; i < passes.size();)
    {
        Pass* pass = passes[i];
        if (pass->IsSupported(sheet, shaderName))
        {
            ++i;
            continue;
        }
        // An unsupported shadow pass stays in the list and does not set removed, so it cannot
        // reject the subshader.
        if (IsShadowPass(*pass))
        {
            --drawnPassCount;
            ++i;
            continue;
        }
        if (switchA)
        {
            // With the switch on, the first unsupported pass rejects the subshader, unless it is a
            // VertexLMRGBM pass. That one is dropped without a message and without setting
            // removed.
            if (FindTag(pass->tags, Tags().lightMode()) != Tags().vertexLMRGBM())
                return false;
        }
        else
        {
            ConsolePrintf("WARNING: Shader Unsupported: '%s' - Pass '%s' removed.\n", shaderName.c_str(),
                          pass->name.c_str());
            removed = true;
        }
        // The index does not advance after the erase, because the next pass has moved into this
        // slot.
        pass->Release();
        passes.erase(passes.begin() + static_cast<std::ptrdiff_t>(i));
        --drawnPassCount;
    }
    if (!removed)
        return true;
    if (passes.empty())
    {
        ConsolePrintf("WARNING: Shader Unsupported: '%s' - All passes removed\n", shaderName.c_str());
        return false;
    }
    if (std::all_of(passes.begin(), passes.end(), [](const Pass* p) { return IsShadowPass(*p); }))
    {
        needsDefaultPass = true;
        return true;
    }
    ConsolePrintf("WARNING: Shader Unsupported: '%s' - Has unsupported passes\n", shaderName.c_str());
    return false;
}

// Derives the render-path bits from the passes' light modes: 1 vertex, 2 vertex lightmap, 4
// forward, 8 prepass. PostLoadSetup tests these as 1 << path, so bit order and path index must
// agree.
void SubShader::ComputeFlags()
{
    renderPathFlags = 0;
    forwardAddUsesShadows = false;
    bool sawAlways = false;
    for (Pass* pass : passes)
    {
        switch (pass->GetLightMode())
        {
        case kLightModeVertex: renderPathFlags |= 1; break;
        case kLightModeVertexLM:
        case kLightModeVertexLMRGBM: renderPathFlags |= 2; break;
        case kLightModeForwardBase: renderPathFlags |= 4; break;
        case kLightModePrepassBase:
        case kLightModePrepassFinal: renderPathFlags |= 8; break;
        case kLightModeForwardAdd: {
            hasForwardAddPass = true;
            // Shadows count for a forward-add pass when the tag is present, whatever its value, or
            // when one of its programs uses shadow keywords.
            bool shadows = pass->tags.count(Tags().shadowSupport()) != 0;
            for (Program* program : pass->state.programs)
                if (program != nullptr && program->UsesShadowKeywords())
                    shadows = true;
            if (shadows)
                forwardAddUsesShadows = true;
            break;
        }
        case kLightModeAlways: sawAlways = true; break;
        default: break;
        }
    }
    // Passes marked Always count when nothing more specific was found: 5 is 1 + 4, vertex and
    // forward. A subshader with both Always and ForwardBase passes keeps just 4.
    if (renderPathFlags == 0 && sawAlways)
        renderPathFlags = 5;
    shadowCasterPass = FindPassByLightMode(kLightModeShadowCaster);
    shadowCollectorPass = FindPassByLightMode(kLightModeShadowCollector);
    if (FindTag(tags, Tags().forceNoShadowCasting()) == Tags().trueValue())
        castsShadows = false;
    // -1 means no usable queue of its own, through a missing tag or text that does not parse;
    // GetSubShaderQueue then answers the shader's queue.
    queue = -1;
    const int32_t queueValue = FindTag(tags, Tags().queue());
    if (queueValue != -1)
    {
        const std::string text = GetShaderTagName(queueValue);
        int32_t parsed = 0;
        if (ParseRenderQueue(text, parsed))
            queue = parsed;
        else
            ErrorString(("Undefined Queue: '" + text + "'").c_str());
    }
}

// Answers the index of the first drawn pass whose LIGHTMODE text matches, or -1. Only the tag's
// text is raised to upper case, so the mode's name has to be in upper case to match.
int32_t SubShader::FindPassByLightMode(int32_t lightMode) const
{
    const char* wanted = GetLightModeName(lightMode);
    for (int32_t i = 0; i < drawnPassCount && i < static_cast<int32_t>(passes.size()); ++i)
    {
        const int32_t value = FindTag(passes[static_cast<size_t>(i)]->tags, Tags().lightMode());
        if (value == -1)
            continue;
        const std::string text = GetShaderTagName(value);
        // The lengths are compared first, because std::equal reads as many characters of wanted as
        // the text has.
        if (text.size() == strlen(wanted) &&
            std::equal(text.begin(), text.end(), wanted,
                       [](char a, char b) { return (a >= 'a' && a <= 'z' ? a - 32 : a) == b; }))
            return i;
    }
    return -1;
}

// Takes its own reference, so the caller keeps the one it had. Every pass index moves up by one,
// so the shadow pass indices need a new ComputeFlags afterwards.
void SubShader::InsertPassAtFront(Pass* pass)
{
    pass->Retain();
    passes.insert(passes.begin(), pass);
    ++drawnPassCount;
}

int32_t SubShader::GetTagValue(int32_t tagID) const
{
    return FindTag(tags, tagID);
}

// --- IntShader ---

IntShader::~IntShader()
{
    for (SubShader* subShader : subShaders)
        delete subShader;
    // The defaults are reference-counted, so the shader gives up its reference instead of deleting
    // the sheet.
    if (propertyDefaults != nullptr)
        propertyDefaults->Release();
}

// Fills in what the render loops read directly. ComputeFlags has to run on all subshaders first,
// since the path search below reads their renderPathFlags.
void IntShader::PostLoadSetup()
{
    for (SubShader* subShader : subShaders)
        subShader->ComputeFlags();
    // The shader's own LOD limit wins over the global one; -1 means it has none.
    const int32_t limit = maximumLOD != -1 ? maximumLOD : GetGlobalMaximumShaderLOD();
    const int32_t count = GetSubShaderCount();
    // The first subshader within the limit becomes active: LODs 600, 300, 100 with limit 400
    // select index 1. If none fits, index 0 stays active.
    activeSubShader = 0;
    for (int32_t i = 0; i < count; ++i)
        if (GetSubShader(i).lod <= limit)
        {
            activeSubShader = i;
            break;
        }
    for (int32_t path = 0; path < 4; ++path)
    {
        int32_t found = -1;
        for (int32_t i = 0; i < count && found == -1; ++i)
            if (GetSubShader(i).lod <= limit && (GetSubShader(i).renderPathFlags & (1u << path)) != 0)
                found = i;
        renderPathSubShader[path] = found;
        // A path gives way to a lower-numbered path served by an earlier subshader: with path 0 at
        // subshader 0 and path 2 at subshader 1, path 2 becomes -1. On equal indices both stay.
        // Path 1 is exempt and keeps what it found.
        if (path != 1 && found != -1)
            for (int32_t earlier = 0; earlier < path; ++earlier)
                if (renderPathSubShader[earlier] != -1 && renderPathSubShader[earlier] < found)
                    renderPathSubShader[path] = -1;
    }
    renderQueue = 2000;
    ignoreProjector = false;
    // GetActiveSubShader indexes the array without a check, so an empty shader stops here with the
    // default queue and projector setting.
    if (count == 0)
        return;
    const int32_t queueValue = GetActiveSubShader().GetTagValue(Tags().queue());
    if (queueValue != -1)
    {
        const std::string text = GetShaderTagName(queueValue);
        int32_t parsed = 0;
        if (ParseRenderQueue(text, parsed))
            renderQueue = parsed;
        else
            ErrorString(("Undefined Queue: '" + text + "'").c_str());
    }
    ignoreProjector = GetActiveSubShader().GetTagValue(Tags().ignoreProjector()) == Tags().trueValue();
}

// With activeOnly the active subshader alone answers; otherwise the first subshader that has the
// tag does, whatever its LOD.
int32_t IntShader::GetTagValue(int32_t tagID, bool activeOnly) const
{
    if (subShaders.empty())
        return -1;
    if (activeOnly)
        return GetActiveSubShader().GetTagValue(tagID);
    for (const SubShader* subShader : subShaders)
    {
        const int32_t value = subShader->GetTagValue(tagID);
        if (value != -1)
            return value;
    }
    return -1;
}

int32_t IntShader::GetSubShaderQueue(int32_t index) const
{
    const int32_t queue = GetSubShader(index).queue;
    return queue != -1 ? queue : renderQueue;
}

// The pointer leads into the dependencies vector and is good until that vector changes. If a
// dependency is listed twice, the first entry answers.
const std::string* IntShader::FindDependencyShaderName(const std::string& dependency) const
{
    for (const auto& [name, shaderName] : dependencies)
        if (name == dependency)
            return &shaderName;
    return nullptr;
}

// Makes a separate sheet for the caller to own. The defaults must exist, as they do after
// BuildIntShader.
PropertySheet* IntShader::CopyPropertyDefaults() const
{
    return new PropertySheet(*propertyDefaults);
}

// Covers each pass in the arrays, not just the drawn ones. Passes shared with another shader
// through UsePass or a fallback are the same objects, so their GPU state goes for that shader too.
void IntShader::ReleaseGpuState()
{
    for (SubShader* subShader : subShaders)
        for (Pass* pass : subShader->passes)
            pass->ReleaseGpuState();
}

// Resolves the key's state entries ahead of drawing, for the drawn passes of every subshader and
// not just the active one.
void IntShader::PrepareStateObjects(int32_t key, const PropertySheet* sheet)
{
    for (SubShader* subShader : subShaders)
        for (int32_t i = 0; i < subShader->drawnPassCount; ++i)
            subShader->passes[static_cast<size_t>(i)]->state.GetStateSet(key, sheet);
}

// --- Description ---

std::string DescribeIntShader(const IntShader& shader)
{
    std::string out = FormatString("shader '%s'\n", shader.name.c_str());
    out += FormatString("queue %d\nactive subshader %d\nignore projector %d\n", shader.renderQueue,
                        shader.activeSubShader, shader.ignoreProjector ? 1 : 0);
    out += FormatString("render paths %d %d %d %d\n", shader.renderPathSubShader[0], shader.renderPathSubShader[1],
                        shader.renderPathSubShader[2], shader.renderPathSubShader[3]);
    out += FormatString("fallback '%s'\n", shader.fallback.c_str());
    out += "state properties";
    for (int32_t index : shader.statePropertyNames)
        out += FormatString(" %s", FastPropertyName(index).GetName());
    out += "\n";
    for (int32_t s = 0; s < shader.GetSubShaderCount(); ++s)
    {
        const SubShader& subShader = shader.GetSubShader(s);
        out += FormatString("subshader %d: lod %d queue %d render paths 0x%x passes %d drawn %d channels 0x%x "
                            "shadow caster %d collector %d casts shadows %d\n",
                            s, subShader.lod, shader.GetSubShaderQueue(s), subShader.renderPathFlags,
                            static_cast<int32_t>(subShader.passes.size()), subShader.drawnPassCount,
                            subShader.channelMask, subShader.shadowCasterPass, subShader.shadowCollectorPass,
                            subShader.castsShadows ? 1 : 0);
        for (size_t p = 0; p < subShader.passes.size(); ++p)
        {
            const Pass& pass = *subShader.passes[p];
            // The pass is const here, so the light mode comes from the stored word, whose bits 16
            // to 23 hold it. The shift binds tighter than the mask: 0x00080000 gives 8, the shadow
            // caster.
            out += FormatString("  pass %d '%s': %s light mode %s", static_cast<int32_t>(p), pass.name.c_str(),
                                pass.type == Pass::kGrab ? "grab" : "normal",
                                GetLightModeName(pass.GetLightModeWord() >> 16 & 0xff));
            out += " properties";
            for (int32_t index : pass.referencedProperties)
                out += FormatString(" %s", FastPropertyName(index).GetName());
            out += FormatString(" (%u bytes)\n", pass.referencedSize);
        }
    }
    return out;
}
} // namespace Shadekiln
