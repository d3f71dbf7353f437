// Light: the scene's spot, directional, point and area lights, their stored settings and the values every lit draw
// reads (light matrix, final colour, light texture and keyword, fixed-function record).
#include "render/Light.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/ColorSpace.h"
#include "core/Log.h"
#include "core/Quaternion.h"
#include "gfx/BuiltinShaderParams.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "object/BuiltinMessages.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/MessageDispatch.h"
#include "object/Transform.h"
#include "persistence/QualitySettings.h"
#include "render/Flare.h"
#include "render/FlareManager.h"
#include "render/HaloManager.h"
#include "render/LightRegistry.h"
#include "render/RenderSettings.h"
#include "serialize/Transfer.h"
#include "serialize/TransferFlags.h"
#include "shaders/ColorConversion.h"
#include "shaders/FastPropertyName.h"
#include "shaders/PropertySheet.h"
#include "shaders/ShaderKeywords.h"
#include "shaders/ShaderRunTime.h"
#include "textures/BuiltinTextures.h"
#include "textures/Texture.h"
#include "textures/Texture2D.h"

namespace
{
// Keeps a light's stored settings apart from the values drawing needs, and derives the second from
// the first. Loading checks the settings, then Precalc turns them into a light texture, mode,
// keyword, final colour and spot terms. RefreshTransform supplies the matrix and position, so it
// has to run before the halo and flare entries are pushed, since they carry that position. At draw
// time ComputeLightMatrix, SetColorAndTexture and SetLightKeyword only read the derived values.
// The fixed-function path keeps its own cached record, guarded by a valid flag that setting and
// transform changes clear.
constexpr int32_t kLightStoredVersion = 3;
// Marks the bake flag in type trees: a field the lightmapper, not the user, sets.
constexpr uint32_t kMetaLightmapperOwned = 0x800000;
// Quadratic attenuation of the fixed-function light: 1 / (1 + 25 d^2 / range^2).
constexpr float kQuadraticAttenuationScale = 25.0f;
// Layers 1 and 2 let the occlusion ray of a light's flare through.
constexpr uint32_t kLightFlareIgnoreLayers = 6;

// Message handlers are plain functions, so this one forwards to the member. The cast relies on
// InitializeClass registering it for the Light class ID.
void LightOnTransformChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<Light*>(receiver)->OnTransformChanged();
}

// Converts one colour channel only. Precalc leaves alpha out of it and multiplies by intensity
// afterwards, so intensity scales the converted value.
float ToActiveColorSpaceChannel(float value, bool linear)
{
    return linear ? GammaToLinear(value) : value;
}

uint8_t HaloChannel(float value)
{
    // The clamp has to come before the narrowing cast: 1.5 would give 383, which wraps to 127 in a
    // byte. In range, 0.5 gives 127.5 and rounds to 128.
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

bool IsSupportedLightType(int32_t type)
{
    // Relies on the LightType values running without gaps from spot (0) to area (3).
    return type >= kLightSpot && type <= kLightArea;
}
} // namespace

template <class TransferFunction>
void ShadowSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Type, "m_Type", kMetaPlainField);
    TRANSFER(m_Resolution);
    TRANSFER(m_Strength);
    TRANSFER(m_Bias);
    TRANSFER(m_Softness);
    TRANSFER(m_SoftnessFade);
}

Light::Light(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    SetEnabledFromStorage(true);
    // The fields set here have no initialisers in the class, so they would be indeterminate
    // without this call.
    ResetValues();
    // Together with the zero worldPosition this describes an unrotated light at the origin until
    // the first transform refresh.
    worldToLight.SetIdentity();
}

Light::~Light()
{
    // The node is a member of this object, so the registry's list would point into freed memory if
    // it stayed linked.
    registryNode.Unlink();
}

void Light::ResetValues()
{
    m_Type = kLightPoint;
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_SpotAngle = 30.0f;
    m_CookieSize = 10.0f;
    m_Shadows = ShadowSettings();
    m_DrawHalo = false;
    m_RenderMode = kLightRenderAutomatic;
    m_CullingMask.m_Bits = 0xFFFFFFFFu;
    m_Lightmapping = kLightmappingAuto;
}

void Light::Reset()
{
    Super::Reset();
    ResetValues();
    // The cached record holds colour, range, type and angle from before the reset.
    InvalidateFixedFunctionCache();
}

template <class TransferFunction>
void Light::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The order of the transfers below is the stored layout; moving, adding or dropping a field
    // changes what is read back from existing data.
    transfer.SetVersion(kLightStoredVersion);
    transfer.Transfer(m_Type, "m_Type", kMetaPlainField);
    transfer.Transfer(m_Color, "m_Color", kMetaPlainField);
    TRANSFER(m_Intensity);
    transfer.Transfer(m_Range, "m_Range", kMetaPlainField);
    transfer.Transfer(m_SpotAngle, "m_SpotAngle", kMetaPlainField);
    TRANSFER(m_CookieSize);
    TRANSFER(m_Shadows);
    TRANSFER(m_Cookie);
    transfer.Transfer(m_DrawHalo, "m_DrawHalo", kMetaPlainField);
    transfer.Transfer(m_ActuallyLightmapped, "m_ActuallyLightmapped", kMetaLightmapperOwned);
    // Follows the two bools, so that the flare reference after them starts on an aligned position.
    transfer.Align();
    TRANSFER(m_Flare);
    TRANSFER(m_RenderMode);
    TRANSFER(m_CullingMask);
    TRANSFER(m_Lightmapping);
}

IMPLEMENT_OBJECT_SERIALIZE(Light)

void Light::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::Light, sizeof(Light), &ProduceObject<Light>);
}

void Light::InitializeClass()
{
    RegisterMessageHandler(ClassIDs::Light, kOnTransformChangedMessage, &LightOnTransformChanged, 0);
}

void Light::CheckConsistency()
{
    Super::CheckConsistency();
    CheckSettings();
}

void Light::CheckSettings()
{
    if (Texture* cookie = m_Cookie)
    {
        const bool isCube = IsDerivedFrom(cookie->GetClassID(), ClassIDs::Cubemap);
        // Point lights need a cubemap and the other types need a texture that is not one. A
        // cubemap on a spot light gives true against false and is dropped, as is a flat texture on
        // a point light. This case is silent; only the non-square spot cookie logs an error.
        if (isCube != (m_Type == kLightPoint))
            m_Cookie = PPtr<Texture>();
        else if (m_Type == kLightSpot && cookie->GetDataWidth() != cookie->GetDataHeight())
        {
            ErrorStringObject("Spotlight cookies must be square (width and height must be equal)", GetInstanceID());
            m_Cookie = PPtr<Texture>();
        }
    }
    m_Range = std::max(m_Range, 0.0f);
    // Keeps the half angle between 0.5 and 89.5 degrees. At 0 the cotangent in Precalc would
    // divide by zero, and near 90 the secant would grow without bound.
    m_SpotAngle = std::clamp(m_SpotAngle, 1.0f, 179.0f);
    m_CookieSize = std::max(m_CookieSize, 0.0f);
    m_Shadows.m_Bias = std::clamp(m_Shadows.m_Bias, 0.0f, 10.0f);
    m_Shadows.m_Softness = std::clamp(m_Shadows.m_Softness, 1.0f, 8.0f);
    m_Shadows.m_SoftnessFade = std::clamp(m_Shadows.m_SoftnessFade, 0.1f, 5.0f);
}

void Light::OnAfterLoad(int32_t mode)
{
    // The loaders finish objects with this hook alone, so loaded settings are checked here: an angle past 179 or a
    // wrong cookie would otherwise reach the light matrix and the shaders.
    CheckSettings();
    Super::OnAfterLoad(mode);
    if ((mode & 1) == 0 && IsEnabledAndActive())
    {
        RefreshTransform();
        UpdateHalo();
        UpdateFlare();
    }
    InvalidateFixedFunctionCache();
    // Runs whatever the mode, after the settings are checked. It pushes the halo and flare again,
    // the flare now with the renewed final colour.
    Precalc();
}

bool Light::IsEnabledAndActive() const
{
    if (!GetEnabled())
        return false;
    GameObject* owner = GetGameObjectPtr();
    return owner != nullptr && owner->IsActiveInHierarchy();
}

void Light::RefreshTransform()
{
    GameObject* owner = GetGameObjectPtr();
    // Without a game object or transform the last matrix and position stay in place.
    Transform* transform = owner != nullptr ? owner->FindTransform() : nullptr;
    if (transform == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetWorldPositionAndRotation(position, rotation);
    worldPosition = position;
    // Built from position and rotation alone, so scaling the object does not stretch the light's
    // range. For an unrotated light at (0, 5, 0), the world point (0, 5, 3) becomes (0, 0, 3) in
    // light space.
    worldToLight.SetTRInverse(position, rotation);
}

Vector3f Light::GetWorldDirection() const
{
    // The rotation part of world-to-light is the transposed rotation: its third row is the world +z axis.
    return {worldToLight.Get(2, 0), worldToLight.Get(2, 1), worldToLight.Get(2, 2)};
}

void Light::AddToRegistry()
{
    // Comes first because the halo and flare entries below take the world position and direction
    // it computes.
    RefreshTransform();
    if (LightRegistry* registry = GetLightRegistryPtr())
        registry->Add(*this);
    UpdateHalo();
    UpdateFlare();
}

void Light::RemoveFromRegistry()
{
    if (LightRegistry* registry = GetLightRegistryPtr())
        registry->Remove(*this);
    // Halo and flare are released even when there is no registry to leave.
    RemoveHalo();
    RemoveFlare();
}

void Light::OnTransformChanged()
{
    // An unregistered light skips the work, since AddToRegistry refreshes the transform when it
    // joins. Precalc is called for its halo and flare updates, which carry the new position.
    if (IsInRegistry())
    {
        RefreshTransform();
        Precalc();
    }
    InvalidateFixedFunctionCache();
}

void Light::Precalc()
{
    // Tests the resolved texture, not the stored ID, so a reference that resolves to nothing
    // counts as no cookie.
    const bool hasCookie = GetCookie() != nullptr;
    switch (m_Type)
    {
    case kLightSpot:
    {
        Texture* texture = GetCookie();
        // A spot light without a cookie borrows the one from the render settings. The keyword is
        // the same either way, so the shader needs no separate cookie variant.
        if (texture == nullptr)
            if (RenderSettings* settings = GetRenderSettingsPtr())
                texture = settings->GetSpotCookie();
        lightTexture = texture != nullptr ? texture->GetInstanceID() : 0;
        lightTextureMode = kLightTextureSpot;
        lightKeyword = kLightKeywordSpot;
        break;
    }
    case kLightDirectional:
        lightTexture = hasCookie ? m_Cookie.GetInstanceID() : 0;
        lightTextureMode = hasCookie ? kLightTextureDirectionalCookie : kLightTextureNone;
        lightKeyword = hasCookie ? kLightKeywordDirectionalCookie : kLightKeywordDirectional;
        break;
    case kLightPoint:
    {
        Texture* texture = GetCookie();
        // The attenuation texture stands in for a missing cookie. Both cases share the point mode,
        // and so the same matrix, but they need different keywords.
        if (texture == nullptr)
            texture = GetBuiltinAttenuationTexture();
        lightTexture = texture != nullptr ? texture->GetInstanceID() : 0;
        lightTextureMode = kLightTexturePoint;
        lightKeyword = hasCookie ? kLightKeywordPointCookie : kLightKeywordPoint;
        break;
    }
    default:
        // Area lights (and types no renderer knows) keep what they had: nothing draws them in real time.
        break;
    }

    const bool linear = CurrentColorSpace() == kLinearColorSpace;
    // Channels may exceed 1: a gamma-space value of 0.8 at intensity 2 is stored as 1.6. Alpha is
    // scaled by intensity but not converted.
    finalColor = ColorRGBAf(ToActiveColorSpaceChannel(m_Color.r, linear) * m_Intensity,
                            ToActiveColorSpaceChannel(m_Color.g, linear) * m_Intensity,
                            ToActiveColorSpaceChannel(m_Color.b, linear) * m_Intensity, m_Color.a * m_Intensity);

    // Half the full cone angle, in radians. The default 30 degrees gives 15 degrees, or about
    // 0.262, hence a cotangent of about 3.73 and a secant of about 1.035.
    const double halfAngle = static_cast<double>(m_SpotAngle) * 0.5 / 360.0 * 2.0 * std::numbers::pi;
    cotanHalfSpotAngle = static_cast<float>(1.0 / std::tan(halfAngle));
    invCosHalfSpotAngle = static_cast<float>(1.0 / std::cos(halfAngle));

    // Last, because UpdateFlare passes on the finalColor computed above.
    UpdateHalo();
    UpdateFlare();
}

void Light::UpdateHalo()
{
    RenderSettings* settings = GetRenderSettingsPtr();
    HaloManager* halos = GetHaloManagerPtr();
    if (!m_DrawHalo || !IsEnabledAndActive() || halos == nullptr || settings == nullptr)
    {
        RemoveHalo();
        return;
    }
    // A handle from another scene's halo manager names nothing (or someone else's entry) in this one.
    if (haloManager != halos->GetInstanceID())
        haloHandle = 0;
    if (haloHandle == 0)
    {
        haloHandle = halos->AddHalo();
        haloManager = halos->GetInstanceID();
        // No entry was granted. The handle stays 0, so the next update asks again.
        if (haloHandle == 0)
            return;
    }
    // Colour alpha acts as a further brightness factor. With halo strength 0.5, intensity 1 and
    // alpha 1, a full red channel becomes 128 and a range of 10 gives a size of 5.
    const float scale = settings->m_HaloStrength * m_Intensity * m_Color.a;
    const PackedColorRGBA color(HaloChannel(m_Color.r * scale), HaloChannel(m_Color.g * scale),
                                HaloChannel(m_Color.b * scale), HaloChannel(m_Color.a * scale));
    halos->UpdateHalo(haloHandle, color, GetLayerMask(), worldPosition, settings->m_HaloStrength * m_Range);
}

void Light::UpdateFlare()
{
    const Flare* flare = m_Flare;
    const RenderSettings* settings = GetRenderSettingsPtr();
    if (flare == nullptr || settings == nullptr || !IsEnabledAndActive())
    {
        RemoveFlare();
        return;
    }
    FlareManager& flares = GetFlareManager();
    // The entry is requested on first need and then reused; a later flare asset only changes the
    // ID passed below.
    if (flareHandle == -1)
        flareHandle = flares.AddFlare();
    const bool directional = m_Type == kLightDirectional;
    // A directional light has no meaningful position, so its direction goes in the same argument
    // and the flag tells the manager which one it got.
    flares.UpdateFlare(flareHandle, flare->GetInstanceID(), directional ? GetWorldDirection() : worldPosition,
                       directional, finalColor, GetLayerMask(), kLightFlareIgnoreLayers, settings->m_FlareStrength,
                       settings->m_FlareFadeSpeed);
}

void Light::SetFlare(Flare* flare)
{
    m_Flare = flare;
    // A null flare makes this remove the existing entry.
    UpdateFlare();
}

void Light::RemoveFlare()
{
    if (flareHandle == -1)
        return;
    GetFlareManager().DeleteFlare(flareHandle);
    flareHandle = -1;
}

void Light::RemoveHalo()
{
    if (haloHandle == 0)
        return;
    HaloManager* halos = GetHaloManagerPtr();
    // The handle means something only to the manager that issued it. If that one is gone or
    // replaced, the handle is simply forgotten, so another light's halo is not deleted.
    if (halos != nullptr && halos->GetInstanceID() == haloManager)
        halos->DeleteHalo(haloHandle);
    haloHandle = 0;
}

void Light::SetType(int32_t type)
{
    m_Type = type;
    SettingsChanged();
}

void Light::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    SettingsChanged();
}

void Light::SetIntensity(float intensity)
{
    m_Intensity = intensity;
    SettingsChanged();
}

void Light::SetRange(float range)
{
    m_Range = range;
    SettingsChanged();
}

void Light::SetSpotAngle(float degrees)
{
    m_SpotAngle = degrees;
    SettingsChanged();
}

void Light::SettingsChanged()
{
    // The record copies range, type and spot angle, which Precalc does not touch, so it must be
    // marked stale separately.
    InvalidateFixedFunctionCache();
    Precalc();
}

void Light::SetCookie(Texture* cookie)
{
    m_Cookie = PPtr<Texture>(cookie);
    // The fixed-function record holds nothing taken from the cookie, so it stays valid.
    Precalc();
}

void Light::SetDrawHalo(bool drawHalo)
{
    m_DrawHalo = drawHalo;
    UpdateHalo();
}

int32_t Light::GetShadowResolution() const
{
    if (m_Shadows.m_Resolution != -1)
        return m_Shadows.m_Resolution;
    const QualitySettings* quality = FindQualitySettings();
    return quality != nullptr ? quality->GetCurrent().shadowResolution : 0;
}

Texture* Light::GetCookie() const
{
    return m_Cookie;
}

Texture* Light::GetLightTexture() const
{
    return PPtr<Texture>(lightTexture);
}

uint32_t Light::GetLayerMask() const
{
    const GameObject* owner = GetGameObjectPtr();
    // The mask keeps the shift below 32, as a larger one is undefined. Layer 5 gives 32.
    return owner != nullptr ? 1u << (owner->GetLayer() & 31u) : 1u;
}

bool Light::HasEffect() const
{
    if (m_Type == kLightSpot)
        return m_Range >= 0.001f && m_SpotAngle >= 0.001f;
    if (m_Type == kLightPoint)
        return m_Range >= 1e-8f;
    return true;
}

void Light::ComputeLightMatrix(Matrix4x4f& outMatrix) const
{
    const float invRange = 1.0f / m_Range;
    // Goes by the mode from the last Precalc, not by m_Type, so the matrix matches the texture and
    // keyword chosen there.
    switch (lightTextureMode)
    {
    case kLightTextureSpot:
    {
        Matrix4x4f projection;
        projection.SetIdentity();
        // Makes w equal to z times twice the tangent of the half angle, so that x / w runs from
        // -0.5 to 0.5 across the cone. At 90 degrees the cotangent is 1 and w is 2z; an edge point
        // with x = z gives 0.5.
        projection.Get(3, 2) = 2.0f / cotanHalfSpotAngle;
        projection.Get(3, 3) = 0.0f;
        Matrix4x4f scale;
        scale.SetScale(Vector3f(invRange, invRange, invRange));
        outMatrix = projection;
        // Points pass through the factors from right to left: into light space, then scaled by 1 /
        // range, then projected.
        outMatrix.MultiplyInPlace(scale).MultiplyInPlace(worldToLight);
        break;
    }
    case kLightTexturePoint:
        // A point at the full range ends up at distance 1 from the origin: 10 units away with
        // range 10 gives length 1.
        outMatrix.SetScale(Vector3f(invRange, invRange, invRange));
        outMatrix.MultiplyInPlace(worldToLight);
        break;
    case kLightTextureDirectionalCookie:
    {
        const float invSize = 1.0f / m_CookieSize;
        Matrix4x4f cookieScale;
        cookieScale.SetScale(Vector3f(invSize, invSize, 0.0f));
        // Moves the light's axis to the middle of the cookie. With cookie size 10, a light-space x
        // of -5 maps to 0 and 5 maps to 1. The zero z scale discards depth.
        outMatrix.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        outMatrix.MultiplyInPlace(cookieScale).MultiplyInPlace(worldToLight);
        break;
    }
    default:
        break;
    }
}

void Light::SetColorAndTexture(float fade) const
{
    if (GfxDevice* device = GetMainGfxDeviceNoCheck())
    {
        static int32_t colorParam = -1;
        // The index is static and shared by the lights, so the lookup by name stops once it has
        // succeeded.
        if (colorParam >= 0 || FindBuiltinVectorParam("_LightColor0", colorParam))
            device->GetBuiltinParamValues().SetVector(colorParam, finalColor.r * fade, finalColor.g * fade,
                                                      finalColor.b * fade, finalColor.a * fade);
    }
    Texture* texture = GetLightTexture();
    Shadekiln::PropertySheet* globals = Shadekiln::GetGlobalProperties();
    if (texture != nullptr && globals != nullptr)
        globals->SetTexture(FastPropertyName("_LightTexture0"), texture);
}

void Light::SetLightKeyword() const
{
    // The light keywords exclude one another, so the previous light's bit must go first. Switching
    // from DIRECTIONAL to POINT_COOKIE clears 0x02 and sets 0x10; bits above the mask are kept.
    ShaderKeywordSet keywords = GetActiveShaderKeywords() & ~ShaderKeywordSet{kLightKeywordMask};
    SetActiveShaderKeywords(AddShaderKeywordIndex(keywords, lightKeyword));
}

void Light::BuildFixedFunctionLight(FixedFunctionLight& outLight) const
{
    outLight.color[0] = finalColor.r;
    outLight.color[1] = finalColor.g;
    outLight.color[2] = finalColor.b;
    outLight.color[3] = finalColor.a;
    outLight.range = m_Range;
    outLight.type = m_Type;
    if (!IsSupportedLightType(m_Type))
    {
        ErrorStringObject("Unsupported light type", GetInstanceID());
        return;
    }
    // Area lights are a known type, so they stop here without an error, with only colour, range
    // and type filled in.
    if (m_Type == kLightArea)
        return;

    const Vector3f direction = GetWorldDirection();
    const bool directional = m_Type == kLightDirectional;
    const Vector3f position = directional ? direction : worldPosition;
    outLight.position[0] = position.x;
    outLight.position[1] = position.y;
    outLight.position[2] = position.z;
    outLight.position[3] = directional ? 0.0f : 1.0f;
    if (m_Type == kLightSpot)
    {
        outLight.spotDirection[0] = direction.x;
        outLight.spotDirection[1] = direction.y;
        outLight.spotDirection[2] = direction.z;
        outLight.spotDirection[3] = 0.0f;
    }
    else
    {
        outLight.spotDirection[0] = 1.0f;
        outLight.spotDirection[1] = 0.0f;
        outLight.spotDirection[2] = 0.0f;
        outLight.spotDirection[3] = 0.0f;
    }
    // With range 10 this is 0.25, so at distance 10 the light has fallen to 1 / (1 + 25), about 4
    // percent. Directional lights do not fade.
    outLight.quadraticAttenuation = directional ? 0.0f : kQuadraticAttenuationScale / (m_Range * m_Range);
    outLight.spotAngle = m_Type == kLightSpot ? m_SpotAngle : -1.0f;
}

void Light::SetupFixedFunctionLight(int32_t index, float fade)
{
    if (!fixedFunctionValid)
    {
        fixedFunction = FixedFunctionLight();
        BuildFixedFunctionLight(fixedFunction);
        fixedFunctionValid = true;
    }
    // Rewritten from finalColor on each call, so fades do not multiply up in the cached record.
    // Alpha is not faded.
    fixedFunction.color[0] = finalColor.r * fade;
    fixedFunction.color[1] = finalColor.g * fade;
    fixedFunction.color[2] = finalColor.b * fade;
    GfxDevice* device = GetMainGfxDeviceNoCheck();
    if (device == nullptr)
        return;
    GfxLight light;
    // Only three components are handed over, so w is lost and the type has to tell a direction
    // from a position.
    std::copy_n(fixedFunction.position, 3, light.position);
    std::copy_n(fixedFunction.spotDirection, 3, light.spotDirection);
    std::copy_n(fixedFunction.color, 4, light.color);
    light.range = fixedFunction.range;
    light.quadAtten = fixedFunction.quadraticAttenuation;
    light.spotAngle = fixedFunction.spotAngle;
    light.type = fixedFunction.type;
    device->SetLight(index, light);
}

void UpdateAllLightHalos()
{
    std::vector<Object*> lights;
    FindObjectsOfClass(ClassIDs::Light, &lights, true);
    std::vector<InstanceID> ids;
    ids.reserve(lights.size());
    for (Object* light : lights)
        ids.push_back(light->GetInstanceID());
    // Goes by ID and looks each light up again, so one that disappears during the loop is skipped
    // and not reached through a stale pointer.
    for (InstanceID id : ids)
        if (Object* light = FindLoadedObject(id))
        {
            static_cast<Light*>(light)->UpdateHalo();
            // Flares read their strength and fade speed from the same render settings.
            static_cast<Light*>(light)->UpdateFlare();
        }
}
