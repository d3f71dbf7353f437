// Material: a shader paired with values for its properties: the saved sheet its asset holds (the user's colour
// space) and the run-time sheet passes read (the rendering colour space), whose state key and shadow-pass hashes
// are kept current as values change.
//
// A material without a resolvable shader answers and draws through the error shader. Every operation that needs
// the run-time sheet and finds none builds it first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ColorRGBA.h"
#include "core/Vector2.h"
#include "object/NamedObject.h"
#include "object/PPtr.h"
#include "shaders/FastPropertyName.h"
#include "shaders/PropertySheet.h"
#include "shaders/Shader.h"
#include "shaders/ShaderKeywords.h"
#include "shaders/TavixPropertySheet.h"

class VertexChannelBindings;

class Material : public NamedObject, private Shadekiln::PropertySheetOwner
{
    using Super = NamedObject;

public:
    static constexpr int32_t kClassID = ClassIDs::Material;
    // Hide flags of the materials the engine keeps for itself.
    static constexpr int32_t kEngineMaterialHideFlags = 13;

    Material(MemoryLabel label, ObjectCreationMode mode);
    ~Material() override;

    int32_t GetClassID() const override { return ClassIDs::Material; }
    // Rebuilds the keyword mask and the run-time sheet.
    void OnAfterLoad(int32_t mode) override;
    // Forgets the saved values and the custom queue; keeps the shader and keywords.
    void Reset() override;
    int32_t GetMemoryFootprint() const override;

    // m_Name, m_Shader, m_ShaderKeywords, m_CustomRenderQueue, m_SavedProperties (version 3). Writing a material
    // without a run-time sheet first saves its shader's missing defaults.
    DECLARE_OBJECT_SERIALIZE()

    // Creation: each runs Reset and OnAfterLoad on a new material with a run-time instance ID.
    static Material* NewMaterial(int32_t finishMode, MemoryLabel label);
    static Material* CreateWithShader(Shader* shader, int32_t hideFlags);
    // The source's name, shader and saved values; neither keywords nor the custom queue.
    static Material* CreateCopy(const Material& source, int32_t hideFlags);
    // The owner's own copy of the material ("<name> (Instance)"); the copy itself when given back for the same
    // owner. None stands for the default diffuse material.
    static Material* GetInstantiatedMaterial(Material* material, const Object* owner);
    // The new material GetInstantiatedMaterial fills: a plain material here; a subclass with state of its own
    // beyond the material's makes its own copy.
    virtual Material* CreateInstanceCopy();
    // Kept for the process: a material without a shader.
    static Material* GetDefaultMaterial();
    // A material of the shader "Diffuse" (else the error shader), made again when it no longer exists.
    static Material* GetDefaultDiffuseMaterial();

    // m_Shader resolved, else the error shader (none when that is missing too).
    Shader* GetShader() const;
    InstanceID GetShaderInstanceID() const { return m_Shader.GetInstanceID(); }
    // None keeps the run-time sheet as it is.
    void SetShader(Shader* shader);
    int32_t GetCustomRenderQueue() const { return m_CustomRenderQueue; }
    void SetCustomRenderQueue(int32_t queue) { m_CustomRenderQueue = queue; }
    int32_t GetActualRenderQueue() const;
    int32_t GetPassCount() const;
    // No error-shader fallback: the default text when m_Shader does not resolve or has no such tag.
    std::string GetTag(const std::string& tag, bool activeOnly, const std::string& defaultText) const;

    // Pass set-up with the material's keywords added to the active ones for the call.
    const VertexChannelBindings* SetPass(int32_t passIndex, int32_t subShaderIndex = 0);
    const VertexChannelBindings* SetPassWithShader(int32_t passIndex, Shader* shader, int32_t subShaderIndex);
    // The caller guarantees the pass exists.
    const VertexChannelBindings* SetShadowCasterPass(Shader* shader, int32_t subShaderIndex);
    const VertexChannelBindings* SetShadowCollectorPass(Shader* shader, int32_t subShaderIndex);

    const std::vector<std::string>& GetShaderKeywords() const { return m_ShaderKeywords; }
    void SetShaderKeywords(const std::vector<std::string>& keywords);
    ShaderKeywordSet GetShaderKeywordMask() const { return keywordMask; }

    bool HasProperty(FastPropertyName name);
    float GetFloat(FastPropertyName name);
    void SetFloat(FastPropertyName name, float value);
    ColorRGBAf GetColor(FastPropertyName name);
    void SetColor(FastPropertyName name, const ColorRGBAf& color);
    void SetColorComponent(FastPropertyName name, int32_t component, float value);
    // The run-time sheet only: matrices are not saved.
    void SetMatrix(FastPropertyName name, const float matrix[16]);
    // The saved texture environment's texture (null reference when the name is not saved).
    PPtr<Texture> GetTexture(FastPropertyName name);
    void SetTexture(FastPropertyName name, PPtr<Texture> texture);
    void SetTextureOffset(FastPropertyName name, const Vector2f& offset);
    void SetTextureScale(FastPropertyName name, const Vector2f& scale);
    // 0, 1: scale x, y; 2, 3: offset x, y.
    void SetTextureScaleOffsetComponent(FastPropertyName name, int32_t component, float value);
    // The other's saved values and run-time sheet; shader and keywords stay.
    void CopyPropertiesFromMaterial(Material& other);

    void BuildProperties();
    void UpdateStateHashes();
    void DropCachedPassStates();
    void DropPropertySheet();

    // Every live material: after shaders were invalidated, reparsed, or at teardown.
    static void DropAllCachedPassStates();
    static void UpdateAllStateHashes();
    static void DropAllPropertySheets();

    // Building the sheet first when there is none.
    const Shadekiln::PropertySheet* GetPropertySheet();
    bool HasPropertySheet() const { return propertySheet != nullptr; }
    bool IsChanged() const { return changed; }
    TavixPropertySheet& GetSavedProperties() { return m_SavedProperties; }
    const TavixPropertySheet& GetSavedProperties() const { return m_SavedProperties; }
    InstanceID GetInstanceOwner() const { return instanceOwner; }
    int32_t GetStateKey() const { return stateKey; }
    int32_t GetShadowCasterHash() const { return shadowCasterHash; }
    int32_t GetShadowCollectorHash() const { return shadowCollectorHash; }
    // How often each hash was computed since creation: property changes recompute only what they can affect.
    int32_t GetStateKeyComputationCount() const { return stateKeyComputations; }
    int32_t GetShadowHashComputationCount() const { return shadowHashComputations; }

    static void RegisterClass();

private:
    void OnSheetTextureChanged() override { changed = true; }
    void OnPropertyChanged(FastPropertyName name);
    void UpdateKeywordMask();
    void ReleasePropertySheet();
    Shadekiln::PropertySheet& EnsurePropertySheet();
    void ComputeStateKey(Shadekiln::IntShader& shader);
    int32_t ComputeShadowHash(Shadekiln::Pass& pass, const Shader& shader);
    const VertexChannelBindings* SetShadowPass(Shader* shader, int32_t subShaderIndex, bool caster);
    // Colour conversion into and out of the run-time sheet for colour properties under linear rendering.
    bool ConvertsColor(FastPropertyName name) const;

    PPtr<Shader> m_Shader;
    Shadekiln::PropertySheet* propertySheet = nullptr;   // one reference, held by this material; owner is this
    // Set by every property change; cleared when the per-pass caches are dropped. No device state is recorded
    // into per-pass caches here, so dropping them only clears it.
    bool changed = false;
    int32_t m_CustomRenderQueue = -1;                     // -1: the shader's queue
    InstanceID instanceOwner = 0;                         // the object a GetInstantiatedMaterial copy was made for
    TavixPropertySheet m_SavedProperties;
    std::vector<std::string> m_ShaderKeywords;
    ShaderKeywordSet keywordMask = 0;
    int32_t shadowCollectorHash = 0;                      // 0 when the shader has no such pass
    int32_t shadowCasterHash = 0;
    int32_t stateKey = 0;                                 // handed to every pass set-up
    int32_t stateKeyComputations = 0;
    int32_t shadowHashComputations = 0;
};
