// LightBridge: the registered Light components as light culling reads them, and the lit passes' calls into them.
#include "render/LightBridge.h"

#include "render/Light.h"
#include "render/LightCulling.h"
#include "render/LightRegistry.h"
#include "render/LightmapSettings.h"
#include "object/ClassRegistry.h"
#include "object/Object.h"

// Copies each registered light into a flat record for culling, and later leads from a visible
// light back to its component for drawing. The gathered values are a snapshot: transform and spot
// terms come from the light's last refresh, not from a new computation. The draw-time calls go
// through FindVisibleLightObject and do nothing when the light no longer resolves.
void GatherLightCullSources(std::vector<LightCullSource>& out)
{
    // Cleared before the registry check, so without a registry the caller gets an empty list and
    // not the previous one.
    out.clear();
    LightRegistry* registry = GetLightRegistryPtr();
    if (registry == nullptr)
        return;
    // Static to reuse its storage between calls, so calls must not overlap.
    static std::vector<Light*> lights;
    registry->CollectAll(lights);
    out.reserve(lights.size());
    for (Light* light : lights)
    {
        LightCullSource source;
        source.light = light;
        source.instanceID = light->GetInstanceID();
        source.type = light->GetType();
        source.worldToLight = light->GetWorldToLightMatrix();
        Matrix4x4f::InvertAffine(source.worldToLight, source.lightToWorld);
        source.range = light->GetRange();
        source.spotAngle = light->GetSpotAngle();
        source.spotCotangent = light->GetCotanHalfSpotAngle();
        source.spotSecant = light->GetInvCosHalfSpotAngle();
        source.intensity = light->GetIntensity();
        source.color = light->GetColor();
        source.cullingMask = light->GetCullingMask();
        source.renderMode = light->GetRenderMode();
        source.lightmappingMode =
            EffectiveLightmappingMode(source.type, light->GetLightmapping(), light->GetActuallyLightmapped());
        source.shadowType = light->GetShadowType();
        source.shadowStrength = light->GetShadows().m_Strength;
        source.hasCookie = light->GetCookie() != nullptr;
        source.hasEffect = light->HasEffect();
        out.push_back(source);
    }
}

bool IsDualLightmapsMode()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr && settings->GetLightmapsMode() == kLightmapsModeDual;
}

Light* FindVisibleLightObject(const VisibleLight& light)
{
    if (light.destroyed)
        return nullptr;
    // Looks up by ID because the light may have been unloaded since culling; the pointer in the
    // record could then dangle.
    Object* object = FindLoadedObject(light.source.instanceID);
    return object != nullptr && IsDerivedFrom(object->GetClassID(), ClassIDs::Light) ? static_cast<Light*>(object)
                                                                                      : nullptr;
}

void SetLightColorAndTexture(const VisibleLight& light, float fade)
{
    if (Light* object = FindVisibleLightObject(light))
        object->SetColorAndTexture(fade);
}

void ComputeLightMatrix(const VisibleLight& light, Matrix4x4f& outMatrix)
{
    // If the light is gone, outMatrix keeps its contents, so callers should initialise it.
    if (Light* object = FindVisibleLightObject(light))
        object->ComputeLightMatrix(outMatrix);
}

void SetLightKeyword(const VisibleLight& light)
{
    if (Light* object = FindVisibleLightObject(light))
        object->SetLightKeyword();
}

void SetupFixedFunctionLight(const VisibleLight& light, int32_t index, float fade)
{
    if (Light* object = FindVisibleLightObject(light))
        object->SetupFixedFunctionLight(index, fade);
}
