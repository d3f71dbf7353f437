// Material: building the run-time sheet from the shader's defaults and the saved values, the property setters
// that keep both forms and the hashes current, pass set-up with the material's keywords, creation and storage.
#include "shaders/Material.h"

#include <algorithm>

#include "core/ColorSpace.h"
#include "object/ClassRegistry.h"
#include "serialize/Transfer.h"
#include "shaders/ColorConversion.h"
#include "shaders/IntShader.h"
#include "shaders/ScriptMapper.h"
#include "shaders/ShaderTags.h"

namespace
{
// The finishing mode of materials made by code.
constexpr int32_t kMaterialCreationFinishMode = 4;

// The defaults are remembered by ID, not by pointer: once such a material is destroyed its lookup
// gives null and the getter makes a new one. 0 means none has been made yet.
InstanceID s_DefaultMaterialID = 0;
InstanceID s_DefaultDiffuseMaterialID = 0;

// The material's keywords join the active ones for one pass set-up; the set before it comes back on every path.
class WidenedActiveKeywords
{
public:
    // The set is a union, so keywords already active stay on: active bits 0011 with material bits
    // 0100 give 0111 for the pass.
    explicit WidenedActiveKeywords(ShaderKeywordSet materialKeywords) : saved(GetActiveShaderKeywords())
    {
        SetActiveShaderKeywords(saved | materialKeywords);
    }
    // Puts back the whole saved set instead of removing the material's bits, which would also
    // switch off a keyword that was active before and is on the material too.
    ~WidenedActiveKeywords() { SetActiveShaderKeywords(saved); }
    // A copy would restore the saved set a second time, at the end of its own scope.
    WidenedActiveKeywords(const WidenedActiveKeywords&) = delete;
    WidenedActiveKeywords& operator=(const WidenedActiveKeywords&) = delete;

private:
    ShaderKeywordSet saved;
};

// Gives null for ID 0, for an object that is not loaded and for an object of another class. The
// class check has to come before the static_cast, which checks nothing itself.
Material* FindLoadedMaterial(InstanceID instanceID)
{
    Object* object = instanceID != 0 ? FindLoadedObject(instanceID) : nullptr;
    return object != nullptr && IsDerivedFrom(object->GetClassID(), ClassIDs::Material) ? static_cast<Material*>(object)
                                                                                         : nullptr;
}

// Runs the operation on every live material, looked up again before each call.
template <class Operation>
void ForEachMaterial(Operation operation)
{
    // IDs are gathered before any call because the operation may create or destroy materials. One
    // destroyed by an earlier call is skipped by the lookup, and one created meanwhile is not
    // visited.
    std::vector<InstanceID> materials;
    FindInstanceIDsOfClass(ClassIDs::Material, &materials, false);
    for (InstanceID instanceID : materials)
        if (Material* material = FindLoadedMaterial(instanceID))
            operation(*material);
}

// Every index other than 0, 1 and 2 gives alpha, so callers check the range first, as
// SetColorComponent does.
float& ColorComponent(ColorRGBAf& color, int32_t component)
{
    switch (component)
    {
    case 0: return color.r;
    case 1: return color.g;
    case 2: return color.b;
    default: return color.a;
    }
}
} // namespace

Material::Material(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
}

Material::~Material()
{
    ReleasePropertySheet();
    DropCachedPassStates();
}

// --- Creation ---

Material* Material::NewMaterial(int32_t finishMode, MemoryLabel label)
{
    // The new material has no shader of its own yet, so Reset and OnAfterLoad build its sheet from
    // the error shader if there is one. Callers that assign m_Shader or saved values afterwards
    // have to build again.
    Object* object = Object::CreateFromClassID(ClassIDs::Material, 0, label, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    auto* material = static_cast<Material*>(object);
    material->Reset();
    material->OnAfterLoad(finishMode);
    return material;
}

Material* Material::CreateWithShader(Shader* shader, int32_t hideFlags)
{
    // The shader is held as a reference and resolved again after the creation, which may reach
    // loading; the raw pointer is not used past this line.
    const PPtr<Shader> shaderRef(shader);
    Material* material = NewMaterial(kMaterialCreationFinishMode, kMemBaseObject);
    if (material == nullptr)
        return nullptr;
    material->SetHideFlags(hideFlags);
    if (Shader* resolved = shaderRef.Resolve())
    {
        material->SetName(resolved->GetName());
        material->m_Shader = shaderRef;
    }
    // Replaces the sheet made during creation, before m_Shader was set. If the shader did not
    // resolve, m_Shader stays unset and GetShader supplies the error shader.
    material->BuildProperties();
    return material;
}

// Carries over the name, shader and saved values. Keywords and the custom render queue stay as
// NewMaterial left them, unlike in GetInstantiatedMaterial.
Material* Material::CreateCopy(const Material& source, int32_t hideFlags)
{
    // Copied before the new material exists: its creation may reach loading.
    const std::string name = source.GetName();
    const PPtr<Shader> shader = source.m_Shader;
    const TavixPropertySheet saved = source.m_SavedProperties;
    Material* material = NewMaterial(kMaterialCreationFinishMode, kMemBaseObject);
    if (material == nullptr)
        return nullptr;
    material->SetHideFlags(hideFlags);
    material->SetName(name.c_str());
    material->m_Shader = shader;
    material->m_SavedProperties.MergeMissing(saved);
    // Has to follow the shader assignment and the merge, since the sheet is made from the first
    // and filled from the second.
    material->BuildProperties();
    return material;
}

// Gives the owner its own copy of a material, falling back to the default diffuse one for null.
// The caller should use the returned pointer from then on: it may be a new object.
Material* Material::GetInstantiatedMaterial(Material* material, const Object* owner)
{
    if (material == nullptr)
        material = GetDefaultDiffuseMaterial();
    if (material == nullptr)
        return nullptr;
    const InstanceID ownerID = owner != nullptr ? owner->GetInstanceID() : 0;
    // A copy already made for this owner comes back unchanged, so repeated calls do not make
    // copies of copies. Without an owner the ID is 0, which matches a material whose instanceOwner
    // is 0.
    if (material->instanceOwner == ownerID)
        return material;

    const InstanceID sourceID = material->GetInstanceID();
    Material* copy = material->CreateInstanceCopy();
    // Creating the copy may reach loading, so the source is looked up again by ID. If it is gone,
    // the copy is returned as NewMaterial left it.
    material = FindLoadedMaterial(sourceID);
    if (copy == nullptr || material == nullptr)
        return copy;
    // A source named "Brick" gives "Brick (Instance)".
    copy->SetName((std::string(material->GetName()) + " (Instance)").c_str());
    copy->m_Shader = material->m_Shader;
    copy->instanceOwner = ownerID;
    if (material->propertySheet != nullptr)
    {
        // The copy already has a sheet from its creation; it must be released before the pointer
        // is overwritten. The new sheet is a separate object, and SetOwner makes the copy its
        // owner.
        copy->ReleasePropertySheet();
        copy->propertySheet = new Shadekiln::PropertySheet(*material->propertySheet);
        copy->propertySheet->SetOwner(copy);
    }
    copy->m_CustomRenderQueue = material->m_CustomRenderQueue;
    copy->m_SavedProperties = material->m_SavedProperties;
    copy->m_ShaderKeywords = material->m_ShaderKeywords;
    copy->keywordMask = material->keywordMask;
    // Hashes and state key can be taken over without computing them, because the shader, the
    // sheet's values and the keyword mask they derive from have just been taken from the same
    // source.
    copy->shadowCasterHash = material->shadowCasterHash;
    copy->shadowCollectorHash = material->shadowCollectorHash;
    copy->stateKey = material->stateKey;
    return copy;
}

Material* Material::CreateInstanceCopy()
{
    // Takes nothing from this material; GetInstantiatedMaterial fills in the result.
    return NewMaterial(kMaterialCreationFinishMode, kMemBaseObject);
}

Material* Material::GetDefaultMaterial()
{
    if (Material* material = FindLoadedMaterial(s_DefaultMaterialID))
        return material;
    // No shader is assigned here, so GetShader falls back to the error shader for this material.
    Material* material = NewMaterial(kMaterialCreationFinishMode, kMemBaseObject);
    if (material == nullptr)
        return nullptr;
    material->SetHideFlags(kEngineMaterialHideFlags);
    s_DefaultMaterialID = material->GetInstanceID();
    return material;
}

Material* Material::GetDefaultDiffuseMaterial()
{
    if (Material* material = FindLoadedMaterial(s_DefaultDiffuseMaterialID))
        return material;
    const ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Diffuse") : nullptr;
    // CreateWithShader also accepts null, so a material is still made when there is no error
    // shader either.
    if (shader == nullptr)
        shader = Shader::GetErrorShader();
    Material* material = CreateWithShader(shader, kEngineMaterialHideFlags);
    // Storing 0 after a failed creation makes the next call try again.
    s_DefaultDiffuseMaterialID = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

// --- Object slots ---

void Material::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    // The mask comes before BuildProperties, whose shadow hashes are computed from it.
    UpdateKeywordMask();
    // A sheet from before the load holds old values. It is dropped here and rebuilt from the
    // values just read.
    ReleasePropertySheet();
    changed = true;
    BuildProperties();
}

void Material::Reset()
{
    Super::Reset();
    // Any negative value means no custom queue, see GetActualRenderQueue.
    m_CustomRenderQueue = -1;
    ReleasePropertySheet();
    changed = true;
    // Only the saved values are emptied; m_Shader and m_ShaderKeywords are kept. BuildProperties
    // below then fills in the shader's defaults again.
    m_SavedProperties.Clear();
    // With neither an own shader nor the error shader there is nothing to build from, and the
    // sheet stays null.
    if (m_Shader.Resolve() == nullptr && Shader::GetErrorShader() == nullptr)
        return;
    UpdateKeywordMask();
    BuildProperties();
}

int32_t Material::GetMemoryFootprint() const
{
    return Super::GetMemoryFootprint() + (propertySheet != nullptr ? propertySheet->GetMemoryEstimate() : 0);
}

// --- Shader and passes ---

Shader* Material::GetShader() const
{
    // Drawing and building use this fallback. Code that must describe the material's own shader,
    // such as GetTag and the hash updates, resolves m_Shader directly. The result is null when the
    // error shader is missing too.
    if (Shader* shader = m_Shader.Resolve())
        return shader;
    return Shader::GetErrorShader();
}

void Material::SetShader(Shader* shader)
{
    if (shader == nullptr)
    {
        m_Shader = PPtr<Shader>();
        return;
    }
    m_Shader = PPtr<Shader>(shader);
    // Values already saved are kept and applied to the new sheet, so a property that both shaders
    // have keeps its value across the change; the new shader's other properties get its defaults.
    BuildProperties();
    DropCachedPassStates();
}

int32_t Material::GetActualRenderQueue() const
{
    // 0 counts as a custom queue and wins over the shader's; only negative values fall through.
    if (m_CustomRenderQueue >= 0)
        return m_CustomRenderQueue;
    const Shader* shader = GetShader();
    const Shadekiln::IntShader* intShader = shader != nullptr ? shader->GetIntShader() : nullptr;
    return intShader != nullptr ? intShader->renderQueue : Shadekiln::IntShader().renderQueue;
}

int32_t Material::GetPassCount() const
{
    const Shader* shader = GetShader();
    const Shadekiln::IntShader* intShader = shader != nullptr ? shader->GetIntShader() : nullptr;
    // The count is checked first because GetActiveSubShader needs a sub-shader to return.
    if (intShader == nullptr || intShader->GetSubShaderCount() == 0)
        return 0;
    return static_cast<int32_t>(intShader->GetActiveSubShader().passes.size());
}

std::string Material::GetTag(const std::string& tag, bool activeOnly, const std::string& defaultText) const
{
    // The error shader's tags are never reported: without an own shader the caller gets the
    // default text.
    const Shader* shader = m_Shader.Resolve();
    const Shadekiln::IntShader* intShader = shader != nullptr ? shader->GetIntShader() : nullptr;
    if (intShader == nullptr)
        return defaultText;
    // The lookup works on IDs. A negative value means the tag was not found, any other is turned
    // back into its text.
    const int32_t value = intShader->GetTagValue(GetShaderTagID(tag), activeOnly);
    return value < 0 ? defaultText : GetShaderTagName(value);
}

const VertexChannelBindings* Material::SetPass(int32_t passIndex, int32_t subShaderIndex)
{
    // Must live until the return, so that the shader's SetPass still sees the widened set.
    WidenedActiveKeywords keywords(keywordMask);
    Shader* shader = GetShader();
    if (propertySheet == nullptr)
        BuildProperties();
    if (changed)
        DropCachedPassStates();
    if (shader == nullptr)
        return nullptr;
    return shader->SetPass(subShaderIndex, passIndex, stateKey, propertySheet);
}

const VertexChannelBindings* Material::SetPassWithShader(int32_t passIndex, Shader* shader, int32_t subShaderIndex)
{
    // The own shader takes the normal route, which also handles the changed flag. Any other shader
    // is run below with the sheet and state key built for this material, not ones built for that
    // shader.
    if (shader != nullptr && shader == m_Shader.Resolve())
        return SetPass(passIndex, subShaderIndex);
    WidenedActiveKeywords keywords(keywordMask);
    if (propertySheet == nullptr)
        BuildProperties();
    if (shader == nullptr)
        return nullptr;
    return shader->SetPass(subShaderIndex, passIndex, stateKey, propertySheet);
}

const VertexChannelBindings* Material::SetShadowCasterPass(Shader* shader, int32_t subShaderIndex)
{
    return SetShadowPass(shader, subShaderIndex, true);
}

const VertexChannelBindings* Material::SetShadowCollectorPass(Shader* shader, int32_t subShaderIndex)
{
    return SetShadowPass(shader, subShaderIndex, false);
}

const VertexChannelBindings* Material::SetShadowPass(Shader* shader, int32_t subShaderIndex, bool caster)
{
    WidenedActiveKeywords keywords(keywordMask);
    Shader* source = shader != nullptr && shader == m_Shader.Resolve() ? GetShader() : shader;
    if (source == nullptr)
        return nullptr;
    // A shader without the wanted shadow pass ends here with null, before any sheet is built for
    // it.
    Shadekiln::Pass* pass =
        caster ? source->GetShadowCasterPass(subShaderIndex) : source->GetShadowCollectorPass(subShaderIndex);
    if (pass == nullptr)
        return nullptr;
    if (propertySheet == nullptr)
        BuildProperties();
    return pass->ApplyPass(stateKey, propertySheet, source);
}

// --- Keywords ---

void Material::SetShaderKeywords(const std::vector<std::string>& keywords)
{
    m_ShaderKeywords = keywords;
    // The mask goes first: the shadow hashes depend on it. The sheet can stay, as keywords change
    // no property value.
    UpdateKeywordMask();
    UpdateStateHashes();
}

void Material::UpdateKeywordMask()
{
    // Starts from empty so that removed keywords drop out. Only the names are stored with the
    // material; the mask is derived from them after each load.
    keywordMask = 0;
    for (const std::string& keyword : m_ShaderKeywords)
        keywordMask = AddShaderKeywordIndex(keywordMask, GetShaderKeywordIndex(keyword));
}

// --- Property values ---

Shadekiln::PropertySheet& Material::EnsurePropertySheet()
{
    // The reference returned holds only until the next ReleasePropertySheet, which BuildProperties
    // also calls, so it should not be kept across either.
    if (propertySheet == nullptr)
        BuildProperties();
    // Without any shader to build from (not even the error shader) values still have a sheet to live in.
    if (propertySheet == nullptr)
    {
        propertySheet = new Shadekiln::PropertySheet();
        propertySheet->SetOwner(this);
    }
    return *propertySheet;
}

const Shadekiln::PropertySheet* Material::GetPropertySheet()
{
    return &EnsurePropertySheet();
}

// Needs an existing sheet to know which names are colours, so callers run EnsurePropertySheet
// first. Other vectors pass through unconverted.
bool Material::ConvertsColor(FastPropertyName name) const
{
    return CurrentColorSpace() == kLinearColorSpace && propertySheet != nullptr &&
           propertySheet->IsColorProperty(name);
}

bool Material::HasProperty(FastPropertyName name)
{
    return EnsurePropertySheet().HasProperty(name);
}

float Material::GetFloat(FastPropertyName name)
{
    const auto& floats = EnsurePropertySheet().GetFloats();
    const auto found = floats.find(name);
    return found != floats.end() ? found->second : 0.0f;
}

void Material::SetFloat(FastPropertyName name, float value)
{
    // Only an existing saved entry is updated. A name without one lives in the sheet alone and is
    // lost when the sheet is rebuilt.
    if (auto saved = m_SavedProperties.m_Floats.find(name); saved != m_SavedProperties.m_Floats.end())
        saved->second = value;
    Shadekiln::PropertySheet& sheet = EnsurePropertySheet();
    changed = true;
    sheet.SetFloat(name, value);
    // Comes after the write, because the hashes are computed from the sheet's values.
    OnPropertyChanged(name);
}

ColorRGBAf Material::GetColor(FastPropertyName name)
{
    const auto& vectors = EnsurePropertySheet().GetVectors();
    const auto found = vectors.find(name);
    if (found == vectors.end())
        return ColorRGBAf{};
    ColorRGBAf color{found->second.x, found->second.y, found->second.z, found->second.w};
    // Undoes the conversion made by SetColor, so callers see gamma values in either colour space.
    // Alpha is not converted in either direction.
    if (ConvertsColor(name))
    {
        color.r = LinearToGamma(color.r);
        color.g = LinearToGamma(color.g);
        color.b = LinearToGamma(color.b);
    }
    return color;
}

void Material::SetColor(FastPropertyName name, const ColorRGBAf& color)
{
    // The saved form keeps the colour as given; only the sheet's copy below is converted. Saving
    // the converted value would apply the conversion twice after a rebuild.
    if (auto saved = m_SavedProperties.m_Colors.find(name); saved != m_SavedProperties.m_Colors.end())
        saved->second = color;
    Shadekiln::PropertySheet& sheet = EnsurePropertySheet();
    changed = true;
    ColorRGBAf value = color;
    if (ConvertsColor(name))
    {
        value.r = GammaToLinear(value.r);
        value.g = GammaToLinear(value.g);
        value.b = GammaToLinear(value.b);
    }
    sheet.SetVector(name, Vector4f(value.r, value.g, value.b, value.a));
    OnPropertyChanged(name);
}

void Material::SetColorComponent(FastPropertyName name, int32_t component, float value)
{
    // Scripts and animation name the component; anything but 0 to 3 names none.
    if (component < 0 || component > 3)
        return;
    if (auto saved = m_SavedProperties.m_Colors.find(name); saved != m_SavedProperties.m_Colors.end())
        ColorComponent(saved->second, component) = value;
    Shadekiln::PropertySheet& sheet = EnsurePropertySheet();
    changed = true;
    // Alpha included: an animated channel is converted whichever it is.
    sheet.SetVectorComponent(name, component, ConvertsColor(name) ? GammaToLinear(value) : value);
    OnPropertyChanged(name);
}

void Material::SetMatrix(FastPropertyName name, const float matrix[16])
{
    // Matrices have no saved form: they are written to the sheet only and vanish when it is
    // rebuilt or dropped.
    Shadekiln::PropertySheet& sheet = EnsurePropertySheet();
    changed = true;
    sheet.SetArray(name, 16, matrix);
    OnPropertyChanged(name);
}

PPtr<Texture> Material::GetTexture(FastPropertyName name)
{
    // Called for its side effect: building the sheet adds the shader's default texture slots to
    // the saved values, which are searched next.
    EnsurePropertySheet();
    const auto found = m_SavedProperties.m_TexEnvs.find(name);
    return found != m_SavedProperties.m_TexEnvs.end() ? found->second.m_Texture : PPtr<Texture>();
}

void Material::SetTexture(FastPropertyName name, PPtr<Texture> texture)
{
    if (auto saved = m_SavedProperties.m_TexEnvs.find(name); saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Texture = texture;
    // Without a parsed shader of its own the material keeps the texture only in the saved values,
    // from where a later BuildProperties applies it.
    const Shader* shader = m_Shader.Resolve();
    if (shader != nullptr && shader->GetIntShader() != nullptr)
    {
        Shadekiln::PropertySheet& sheet = EnsurePropertySheet();
        changed = true;
        sheet.SetTexture(name, FindSlotTexture(texture.GetInstanceID()));
    }
    OnPropertyChanged(name);
}

void Material::SetTextureOffset(FastPropertyName name, const Vector2f& offset)
{
    if (auto saved = m_SavedProperties.m_TexEnvs.find(name); saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Offset = offset;
    Shadekiln::PropertySheet& sheet = EnsurePropertySheet();
    changed = true;
    sheet.SetTextureOffset(name, offset.x, offset.y);
    OnPropertyChanged(name);
}

void Material::SetTextureScale(FastPropertyName name, const Vector2f& scale)
{
    if (auto saved = m_SavedProperties.m_TexEnvs.find(name); saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Scale = scale;
    Shadekiln::PropertySheet& sheet = EnsurePropertySheet();
    changed = true;
    sheet.SetTextureScale(name, scale.x, scale.y);
    OnPropertyChanged(name);
}

void Material::SetTextureScaleOffsetComponent(FastPropertyName name, int32_t component, float value)
{
    if (component < 0 || component > 3)
        return;
    if (auto saved = m_SavedProperties.m_TexEnvs.find(name); saved != m_SavedProperties.m_TexEnvs.end())
    {
        // Components 0 and 1 are scale x and y, 2 and 3 are offset x and y. For 3, the first test
        // picks m_Offset and 3 % 2 = 1 picks y.
        Vector2f& pair = component < 2 ? saved->second.m_Scale : saved->second.m_Offset;
        (component % 2 == 0 ? pair.x : pair.y) = value;
    }
    Shadekiln::PropertySheet& sheet = EnsurePropertySheet();
    changed = true;
    sheet.SetTextureScaleOffsetComponent(name, component, value);
    OnPropertyChanged(name);
}

void Material::CopyPropertiesFromMaterial(Material& other)
{
    // Taken before anything can load, for the second lookup below. A material with ID 0 cannot be
    // looked up, so its reference is used directly.
    const InstanceID otherID = other.GetInstanceID();
    m_SavedProperties = other.m_SavedProperties;
    ReleasePropertySheet();
    if (other.propertySheet == nullptr)
        other.BuildProperties();
    // Building may have reached the shader's loading; look the other material up again.
    if (Material* source = otherID != 0 ? FindLoadedMaterial(otherID) : &other;
        source != nullptr && source->propertySheet != nullptr)
    {
        propertySheet = new Shadekiln::PropertySheet(*source->propertySheet);
        propertySheet->SetOwner(this);
    }
    changed = true;
    // This material keeps its own shader and keywords, so its hashes are computed anew instead of
    // copied. If no sheet could be copied they become 0, and the next use builds a sheet from the
    // saved values.
    UpdateStateHashes();
}

// --- Maintenance ---

void Material::ReleasePropertySheet()
{
    if (propertySheet == nullptr)
        return;
    // The owner is cleared before the release so that a sheet still held elsewhere does not point
    // back at this material.
    propertySheet->SetOwner(nullptr);
    propertySheet->Release();
    propertySheet = nullptr;
}

void Material::BuildProperties()
{
    // Every early return below therefore leaves propertySheet null, and callers have to allow for
    // that.
    ReleasePropertySheet();
    Shader* shader = GetShader();
    if (shader == nullptr)
        return;
    // A shader read but not parsed yet (its own finishing still to come) parses now.
    Shader::ParseIfNeeded(*shader);
    const Shadekiln::IntShader* intShader = shader->GetIntShader();
    if (intShader == nullptr)
        return;
    propertySheet = shader->MakePropertySheet();
    if (propertySheet == nullptr)
        return;
    propertySheet->SetOwner(this);
    // Defaults only fill gaps and must come before ApplyTo. With shader defaults a = 0.5 and b = 1
    // and a saved a = 0.2, both the saved values and the sheet end up with a = 0.2 and b = 1.
    if (intShader->propertyDefaults != nullptr)
        m_SavedProperties.AddMissingDefaults(*intShader->propertyDefaults);
    m_SavedProperties.ApplyTo(*propertySheet);
    UpdateStateHashes();
}

void Material::ComputeStateKey(Shadekiln::IntShader& shader)
{
    ++stateKeyComputations;
    stateKey = Shadekiln::IntShader::ComputeStateKey(shader.statePropertyNames, propertySheet);
    // Follows the key computation, as the state objects are prepared for the new key that SetPass
    // later hands to the shader.
    shader.PrepareStateObjects(stateKey, propertySheet);
}

int32_t Material::ComputeShadowHash(Shadekiln::Pass& pass, const Shader& shader)
{
    ++shadowHashComputations;
    return pass.ComputePropertyHash(keywordMask, propertySheet, &shader);
}

void Material::UpdateStateHashes()
{
    // Zeroed first so that no hash of an earlier shader survives when a pass is missing or the
    // method returns early. A sheet built from the error shader leaves all three at 0, since only
    // m_Shader is considered.
    shadowCasterHash = 0;
    shadowCollectorHash = 0;
    stateKey = 0;
    const Shader* shader = m_Shader.Resolve();
    Shadekiln::IntShader* intShader = shader != nullptr ? shader->GetIntShader() : nullptr;
    if (intShader == nullptr || propertySheet == nullptr)
        return;
    const int32_t subShader = shader->GetActiveSubShaderIndex();
    if (Shadekiln::Pass* caster = shader->GetShadowCasterPass(subShader))
        shadowCasterHash = ComputeShadowHash(*caster, *shader);
    if (Shadekiln::Pass* collector = shader->GetShadowCollectorPass(subShader))
        shadowCollectorHash = ComputeShadowHash(*collector, *shader);
    ComputeStateKey(*intShader);
}

// The cheap counterpart of UpdateStateHashes for a single value: only results that depend on the
// name are computed again, the others stay. With index 7, caster properties {3, 7, 9} and state
// names {2, 5}, the caster hash is renewed and stateKey is kept.
void Material::OnPropertyChanged(FastPropertyName name)
{
    const Shader* shader = m_Shader.Resolve();
    Shadekiln::IntShader* intShader = shader != nullptr ? shader->GetIntShader() : nullptr;
    if (intShader == nullptr || propertySheet == nullptr)
        return;
    const auto reads = [&](const Shadekiln::Pass& pass) {
        // The binary search requires referencedProperties to be sorted in ascending order;
        // statePropertyNames below is searched linearly and needs no order.
        return std::binary_search(pass.referencedProperties.begin(), pass.referencedProperties.end(), name.index);
    };
    const int32_t subShader = shader->GetActiveSubShaderIndex();
    if (Shadekiln::Pass* caster = shader->GetShadowCasterPass(subShader); caster != nullptr && reads(*caster))
        shadowCasterHash = ComputeShadowHash(*caster, *shader);
    if (Shadekiln::Pass* collector = shader->GetShadowCollectorPass(subShader);
        collector != nullptr && reads(*collector))
        shadowCollectorHash = ComputeShadowHash(*collector, *shader);
    const std::vector<int32_t>& stateNames = intShader->statePropertyNames;
    if (std::find(stateNames.begin(), stateNames.end(), name.index) != stateNames.end())
        ComputeStateKey(*intShader);
}

void Material::DropCachedPassStates()
{
    changed = false;
}

void Material::DropPropertySheet()
{
    // Nothing is rebuilt here; the next use does that from the saved values. Values held only by
    // the sheet are gone.
    ReleasePropertySheet();
    changed = true;
}

void Material::DropAllCachedPassStates()
{
    ForEachMaterial([](Material& material) { material.DropCachedPassStates(); });
}

void Material::UpdateAllStateHashes()
{
    ForEachMaterial([](Material& material) { material.UpdateStateHashes(); });
}

void Material::DropAllPropertySheets()
{
    ForEachMaterial([](Material& material) { material.DropPropertySheet(); });
}

// --- Storage ---

template <class TransferFunction>
void Material::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    // Without a run-time sheet the saved values were never completed: the file gets the shader's defaults too.
    if constexpr (TransferFunction::kIsWriting)
        if (propertySheet == nullptr)
            if (const Shader* shader = m_Shader.Resolve())
                if (const Shadekiln::IntShader* intShader = shader->GetIntShader();
                    intShader != nullptr && intShader->propertyDefaults != nullptr)
                    m_SavedProperties.AddMissingDefaults(*intShader->propertyDefaults);
    // Reading and writing share this field order. The sheet, keyword mask and hashes are not
    // stored; OnAfterLoad derives them again from these fields.
    TRANSFER(m_Shader);
    TRANSFER(m_ShaderKeywords);
    TRANSFER(m_CustomRenderQueue);
    TRANSFER(m_SavedProperties);
}

IMPLEMENT_OBJECT_SERIALIZE(Material)
INSTANTIATE_OBJECT_TRANSFER(Material)

void Material::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::Material, sizeof(Material), &ProduceObject<Material>);
}
