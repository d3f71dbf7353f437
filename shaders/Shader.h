// Shader: the engine object of one shader asset: the shader-language text, the shaders it names, and the run-time
// shader parsed from the text that materials and the render loops draw with.
//
// Outside the window between reading and parsing, a shader draws with its own run-time shader or, when its text
// cannot run here, with the error shader's (the shared default form). A shader that shares the default form never
// deletes it. Without the built-in error shader there is no default form: such a shader has no run-time shader and
// every caller skips it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "object/PPtr.h"
#include "scripting/TextAsset.h"

class Shader;
class VertexChannelBindings;

template <>
struct ReferencedClassID<Shader>
{
    static constexpr int32_t value = ClassIDs::Shader;
};

namespace Shadekiln
{
class IntShader;
class Pass;
class PropertySheet;
} // namespace Shadekiln

class Shader : public TextAsset
{
    using Super = TextAsset;

public:
    static constexpr int32_t kClassID = ClassIDs::Shader;
    using DependencyList = std::vector<PPtr<Shader>>;

    Shader(MemoryLabel label, ObjectCreationMode mode);
    ~Shader() override;

    int32_t GetClassID() const override { return ClassIDs::Shader; }
    // Lets the passes of its own run-time shader release their GPU state.
    bool FreeMainThreadResources() override;
    // Finishing after load or creation: parses the text (again, even after a parse on demand).
    void OnAfterLoad(int32_t mode) override;
    // Right after the data were read: drops the placeholder and marks the text for parsing.
    void OnAfterLoadThreaded() override;
    // The name in the shader text, not the stored m_Name.
    const char* GetName() const override { return m_ShaderName.c_str(); }
    // Stores and parses the text; answers whether it runs here.
    bool SetScriptText(const std::string& text, bool flag) override;
    const std::string& GetScriptName() const { return m_ShaderName; }

    // The TextAsset part, "m_Dependencies" and "m_ShaderIsBaked" (always written as true).
    DECLARE_OBJECT_SERIALIZE()

    // The run-time shader to draw with: its own or the shared default form; none before parsing, or when the text
    // cannot run and there is no error shader.
    Shadekiln::IntShader* GetIntShader() const;
    bool IsSupported() const { return m_OwnShader != nullptr; }
    bool NeedsParse() const { return m_NeedsParse; }
    int32_t GetActiveSubShaderIndex() const;
    int32_t FindSubShaderWithTag(int32_t tagID, int32_t valueID) const;
    Shadekiln::Pass* GetShadowCasterPass(int32_t subShaderIndex) const;
    // Sets the main device up to draw that pass with the sheet's values and the material's cached state key;
    // none for indices out of range, a grab pass or a shader without a run-time shader.
    const VertexChannelBindings* SetPass(int32_t subShaderIndex, int32_t passIndex, int32_t stateKey,
                                         const Shadekiln::PropertySheet* sheet) const;
    Shadekiln::Pass* GetShadowCollectorPass(int32_t subShaderIndex) const;
    // A new sheet of the property defaults; the caller owns it. None without a run-time shader.
    Shadekiln::PropertySheet* MakePropertySheet() const;
    Shader* FindDependencyShader(const std::string& dependencyName);

    DependencyList& GetDependencies() { return m_Dependencies; }
    bool IsBaked() const { return m_ShaderIsBaked; }
    void SetBaked(bool baked) { m_ShaderIsBaked = baked; }

    static void ParseIfNeeded(Shader& shader);

    // The built-in shaders, looked up again on every call while missing. Finding the error shader makes its
    // run-time shader the default form.
    static Shader* GetErrorShader();
    static Shader* GetClearShader();
    static Shadekiln::IntShader* GetDefaultParsedForm();

    static void QueueForReset(const Shader& shader);
    // Every queued shader still alive and with its own run-time shader switches to the default form.
    static void ResetQueuedShaders();
    static size_t GetQueuedResetCount();
    // Every shader with its own run-time shader parses again; the error shader never does.
    static void ReloadAllShaders();
    // Deletes the default form (the error shader then has no run-time shader) and stops the run-time.
    static void CleanupShaderSystem();
    // Starts the run-time and finds the error shader, as graphics start-up does; an error shader that cannot run on
    // the device is reported.
    static void PrepareShaderSystem();

    static void RegisterClass();

private:
    void Parse(const std::string& text);
    void PostParseSetup();
    void DropOwnShader();

    Shadekiln::IntShader* m_OwnShader = nullptr; // owned; never the default form
    bool m_UsesDefaultForm = false;              // draws with the default form (placeholder or unsupported)
    Shadekiln::Pass* m_ShadowCasterPass = nullptr;
    Shadekiln::Pass* m_ShadowCollectorPass = nullptr;
    std::string m_ShaderName;
    DependencyList m_Dependencies;
    bool m_ShaderIsBaked = false;
    bool m_NeedsParse = false;
};

// The shader a fallback, UsePass or dependency name reaches: baked, only among the dependencies (an old built-in
// name matching its current one); unbaked, through the script mapper, the found shader joining the list once.
// Shaders still marked for parsing are parsed on the way.
Shader* FindShaderForDependency(const std::string& name, Shader::DependencyList& dependencies, bool baked);
