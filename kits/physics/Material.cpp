// Material: description checks and in-place loading.
#include "kits/physics/Material.h"

#include "kits/physics/Scene.h"
#include "kits/physics/Sdk.h"

namespace physkit
{
// Keeps unusable friction and restitution values out of a material. The checks run in a fixed
// order and stop at the first bad field, so one name is reported even when several are wrong.
// Loading runs them before it touches the stored values, so a refused description changes nothing
// and its field name goes to the SDK's error stream.
bool MaterialDesc::IsValid(const char** outField) const
{
    const char* field = nullptr;
    if (!IsFinite(dynamicFriction) || dynamicFriction < 0.0f)
        field = "MaterialDesc.dynamicFriction";
    else if (!IsFinite(staticFriction) || staticFriction < 0.0f)
        field = "MaterialDesc.staticFriction";
    else if (!IsFinite(restitution) || restitution < 0.0f || restitution > 1.0f)
        field = "MaterialDesc.restitution";
    else if (!IsFinite(dynamicFrictionV) || dynamicFrictionV < 0.0f)
        field = "MaterialDesc.dynamicFrictionV";
    else if (!IsFinite(staticFrictionV) || staticFrictionV < 0.0f)
        field = "MaterialDesc.staticFrictionV";
    else if (!IsFinite(dirOfAnisotropy) ||
             ((flags & kMaterialAnisotropic) != 0 && std::fabs(Length(dirOfAnisotropy) - 1.0f) > 1e-3f))
        field = "MaterialDesc.dirOfAnisotropy";
    else if (frictionCombineMode < kCombineAverage || frictionCombineMode > kCombineMax)
        field = "MaterialDesc.frictionCombineMode";
    else if (restitutionCombineMode < kCombineAverage || restitutionCombineMode > kCombineMax)
        field = "MaterialDesc.restitutionCombineMode";
    // Written on success too, as null, so a caller never reads a stale name.
    if (outField != nullptr)
        *outField = field;
    return field == nullptr;
}

bool Material::loadFromDesc(const MaterialDesc& desc)
{
    const char* field = nullptr;
    if (!desc.IsValid(&field))
    {
        m_Scene->getSdk().error(ErrorCode::InvalidParameter, __FILE__, __LINE__,
                                "loadFromDesc: invalid material description (%s)", field);
        return false;
    }
    // Replaces every value at once; the index stays, so shapes naming it need no update.
    m_Desc = desc;
    return true;
}
} // namespace physkit
