// Light: the scene's spot, directional, point and area lights, their stored settings and the values every lit draw
// reads (light matrix, final colour, light texture and keyword, fixed-function record).
#pragma once

#include <cstdint>

#include "core/ColorRGBA.h"
#include "core/Matrix4x4.h"
#include "core/Vector3.h"
#include "object/Behaviour.h"
#include "object/PPtr.h"
#include "render/BitField.h"
#include "serialize/SerializeObject.h"
#include "shaders/SlotTexture.h"

class Texture;

// Lens-flare assets live with the flare code; a light only refers to one.
class Flare;
template <>
struct ReferencedClassID<Flare>
{
    static constexpr int32_t value = ClassIDs::Flare;
};

enum LightType : int32_t
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
    kLightArea = 3,   // baked into lightmaps only
};

enum LightRenderMode : int32_t
{
    kLightRenderAutomatic = 0,
    kLightRenderAlwaysPerPixel = 1,
    kLightRenderNeverPerPixel = 2,
};

enum LightmappingMode : int32_t
{
    kLightmappingRealtimeOnly = 0,
    kLightmappingAuto = 1,
    kLightmappingBakedOnly = 2,
};

// How the light's shader reads "_LightTexture0" and "_LightMatrix0".
enum LightTextureMode : int32_t
{
    kLightTextureSpot = 0,
    kLightTexturePoint = 1,
    kLightTextureDirectionalCookie = 2,
    kLightTextureNone = 3,
};

// Indices of the light keywords in the keyword registry; they occupy its five lowest bits.
enum LightKeyword : int32_t
{
    kLightKeywordSpot = 0,               // "SPOT"
    kLightKeywordDirectional = 1,        // "DIRECTIONAL"
    kLightKeywordDirectionalCookie = 2,  // "DIRECTIONAL_COOKIE"
    kLightKeywordPoint = 3,              // "POINT"
    kLightKeywordPointCookie = 4,        // "POINT_COOKIE"
};
constexpr uint64_t kLightKeywordMask = 0x1F;

enum ShadowType : int32_t
{
    kShadowNone = 0,
    kShadowHard = 1,
    kShadowSoft = 2,
};

struct ShadowSettings
{
    int32_t m_Type = kShadowNone;
    int32_t m_Resolution = -1;     // -1: the current quality level's
    float m_Strength = 1.0f;
    float m_Bias = 0.05f;          // 0 to 10
    float m_Softness = 4.0f;       // 1 to 8
    float m_SoftnessFade = 1.0f;   // 0.1 to 5

    static const char* GetTypeString() { return "ShadowSettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The light as the fixed-function pipeline takes it.
struct FixedFunctionLight
{
    float position[4] = {0, 0, 0, 0};        // w 1: world position; w 0: world direction of the light's +z
    float spotDirection[4] = {1, 0, 0, 0};   // spot lights: world direction of +z
    float color[4] = {0, 0, 0, 0};
    float range = 0.0f;
    float quadraticAttenuation = 0.0f;       // 25 / range^2 for spot and point lights
    float spotAngle = -1.0f;                 // degrees, spot lights only
    int32_t type = kLightPoint;
};

class Light : public Behaviour
{
    using Super = Behaviour;

public:
    static constexpr int32_t kClassID = ClassIDs::Light;

    // Enabled, a white point light of range 10, no cookie, flare or lightmap bake.
    Light(MemoryLabel label, ObjectCreationMode mode);
    // Leaves the light registry.
    ~Light() override;
    int32_t GetClassID() const override { return ClassIDs::Light; }
    // Runs the setting checks of CheckConsistency first.
    void OnAfterLoad(int32_t mode) override;
    // Drops a cookie of the wrong kind (and a non-square spot cookie, with its error) and clamps the ranges.
    void CheckConsistency() override;
    // Every stored default back, except the cookie, the flare and the lightmap-bake flag.
    void Reset() override;
    // Enabled on an active game object: joins the light registry.
    void AddToManager() override { AddToRegistry(); }
    void RemoveFromManager() override { RemoveFromRegistry(); }

    DECLARE_OBJECT_SERIALIZE()
    static void RegisterClass();
    // Installs the transform-changed handler.
    static void InitializeClass();

    void AddToRegistry();
    void RemoveFromRegistry();
    // The transform moved: matrix, position and derived values follow while registered.
    void OnTransformChanged();

    // Light texture, mode and keyword; final colour; spot cotangent and secant; halo.
    void Precalc();
    // Requests, updates or removes the light's halo entry in the scene's halo manager.
    void UpdateHalo();
    // Requests, updates or removes the light's entry in the flare manager (only while it has a flare asset).
    void UpdateFlare();

    // Stored settings.
    int32_t GetType() const { return m_Type; }
    void SetType(int32_t type);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color);
    float GetIntensity() const { return m_Intensity; }
    void SetIntensity(float intensity);
    float GetRange() const { return m_Range; }
    void SetRange(float range);
    float GetSpotAngle() const { return m_SpotAngle; }
    void SetSpotAngle(float degrees);
    float GetCookieSize() const { return m_CookieSize; }
    void SetCookieSize(float size) { m_CookieSize = size; }
    const ShadowSettings& GetShadows() const { return m_Shadows; }
    void SetShadows(const ShadowSettings& shadows) { m_Shadows = shadows; }
    int32_t GetShadowType() const { return m_Shadows.m_Type; }
    // m_Resolution, or the current quality level's shadow resolution when it is -1 (0 without quality settings).
    int32_t GetShadowResolution() const;
    Texture* GetCookie() const;
    InstanceID GetCookieInstanceID() const { return m_Cookie.GetInstanceID(); }
    void SetCookie(Texture* cookie);
    bool GetDrawHalo() const { return m_DrawHalo; }
    void SetDrawHalo(bool drawHalo);
    bool GetActuallyLightmapped() const { return m_ActuallyLightmapped; }
    void SetActuallyLightmapped(bool lightmapped) { m_ActuallyLightmapped = lightmapped; }
    InstanceID GetFlareInstanceID() const { return m_Flare.GetInstanceID(); }
    // A new flare asset (or none) and the flare entry that follows from it.
    void SetFlare(Flare* flare);
    int32_t GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int32_t mode) { m_RenderMode = mode; }
    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
    void SetCullingMask(uint32_t mask) { m_CullingMask.m_Bits = mask; }
    int32_t GetLightmapping() const { return m_Lightmapping; }
    void SetLightmapping(int32_t mode) { m_Lightmapping = mode; }

    // Derived values.
    bool IsInRegistry() const { return registryNode.IsInList(); }
    const Matrix4x4f& GetWorldToLightMatrix() const { return worldToLight; }
    const Vector3f& GetWorldPosition() const { return worldPosition; }
    // World direction of the light's +z axis, from the last transform refresh.
    Vector3f GetWorldDirection() const;
    // (r, g, b in the active colour space, a) x intensity.
    const ColorRGBAf& GetFinalColor() const { return finalColor; }
    // The texture the light's shader reads as "_LightTexture0", or 0.
    InstanceID GetLightTextureInstanceID() const { return lightTexture; }
    Texture* GetLightTexture() const;
    int32_t GetLightTextureMode() const { return lightTextureMode; }
    int32_t GetLightKeyword() const { return lightKeyword; }
    float GetCotanHalfSpotAngle() const { return cotanHalfSpotAngle; }
    float GetInvCosHalfSpotAngle() const { return invCosHalfSpotAngle; }
    int32_t GetHaloHandle() const { return haloHandle; }
    int32_t GetFlareHandle() const { return flareHandle; }
    // 1 << the game object's layer; 1 without a game object.
    uint32_t GetLayerMask() const;

    // False for a spot light of (nearly) no range or angle and for a point light of no range.
    bool HasEffect() const;
    // "_LightMatrix0" for the light texture mode; the output is left as it was for mode 3.
    void ComputeLightMatrix(Matrix4x4f& outMatrix) const;
    // "_LightColor0" = final colour x fade on the device; "_LightTexture0" = the light texture when it resolves.
    void SetColorAndTexture(float fade) const;
    // The lowest five bits of the active keyword set become exactly this light's keyword bit.
    void SetLightKeyword() const;
    void BuildFixedFunctionLight(FixedFunctionLight& outLight) const;
    // Hands the device the cached record (rebuilt when stale) with its colour scaled by fade.
    void SetupFixedFunctionLight(int32_t index, float fade);

private:
    void ResetValues();
    // The light's own part of CheckConsistency.
    void CheckSettings();
    void RefreshTransform();
    bool IsEnabledAndActive() const;
    void InvalidateFixedFunctionCache() { fixedFunctionValid = false; }
    // A stored setting the derived values depend on changed.
    void SettingsChanged();
    void RemoveHalo();
    void RemoveFlare();

    int32_t m_Type;
    ColorRGBAf m_Color;
    float m_Intensity;
    float m_Range;
    float m_SpotAngle;             // full cone, degrees
    float m_CookieSize;            // world units per directional cookie tile
    ShadowSettings m_Shadows;
    PPtr<Texture> m_Cookie;
    bool m_DrawHalo;
    bool m_ActuallyLightmapped = false;
    PPtr<Flare> m_Flare;
    int32_t m_RenderMode;
    BitField m_CullingMask;
    int32_t m_Lightmapping;

    BehaviourListNode registryNode{this};   // the light registry's links
    Matrix4x4f worldToLight;                // world position and rotation inverted, no scale
    Vector3f worldPosition{0.0f, 0.0f, 0.0f};
    ColorRGBAf finalColor{1.0f, 1.0f, 1.0f, 1.0f};
    InstanceID lightTexture = 0;
    int32_t lightTextureMode = kLightTexturePoint;
    int32_t lightKeyword = kLightKeywordPoint;
    float cotanHalfSpotAngle = 0.0f;
    float invCosHalfSpotAngle = 0.0f;
    int32_t haloHandle = 0;                 // 0: no halo
    InstanceID haloManager = 0;             // the halo manager that gave haloHandle
    int32_t flareHandle = -1;               // -1: no flare
    FixedFunctionLight fixedFunction;
    bool fixedFunctionValid = false;

    friend class LightRegistry;
};

// Every loaded light brings its halo up to date (the render settings' halo strength may have changed).
void UpdateAllLightHalos();
