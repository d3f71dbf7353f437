// Physics: the scene ray casts scripts call, and RaycastHit, the record a hit fills. The members of Rigidbody,
// Collider and BoxCollider are declared with their classes (scripting/script/Collision.h).
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

#include "scripting/script/Collision.h"
#include "scripting/script/Ray.h"
#include "scripting/script/Vector2.h"
#include "scripting/script/Vector3.h"

#include <cstddef>
#include <cstdint>

namespace TavixEngine {

// The engine fills the same fields in the same order, the collider being its script object here.
struct RaycastHit {
    Vector3 m_Point;
    Vector3 m_Normal;
    uint32_t m_FaceID = 0;
    float m_Distance = 0.0f;
    Vector2 m_UV;
    Collider* m_Collider = nullptr;

    Vector3 get_point() const { return m_Point; }
    Vector3 get_normal() const { return m_Normal; }
    float get_distance() const { return m_Distance; }
    Collider* get_collider() const { return m_Collider; }
    // The collider's attached body; null without a collider or a body.
    Rigidbody* get_rigidbody() const;
    // The body's transform when the collider has one, else the collider's, else null.
    Component* get_transform() const;
};

static_assert(offsetof(RaycastHit, m_FaceID) == 24 && offsetof(RaycastHit, m_Distance) == 28);
static_assert(offsetof(RaycastHit, m_UV) == 32 && offsetof(RaycastHit, m_Collider) == 40 && sizeof(RaycastHit) == 48);

// The default distance is +infinity and the default mask -5: every layer but layer 2, "Ignore Raycast". A direction
// of length 1e-5 or less hits nothing.
struct Physics : ravlex::Object {
    static constexpr int32_t kDefaultRaycastLayers = -5;

    static bool RaycastOriginDirectionHitDistanceMask(Vector3 origin, Vector3 direction, RaycastHit* hit,
                                                      float distance, int32_t layerMask);
    static bool RaycastOriginDirectionHit(Vector3 origin, Vector3 direction, RaycastHit* hit);
    static bool RaycastOriginDirectionDistanceMask(Vector3 origin, Vector3 direction, float distance,
                                                   int32_t layerMask);
    // The ray form with its hit: on a miss (a negative distance, an origin or direction that is not finite among
    // them) the hit is the empty record.
    static bool RaycastRay(Ray ray, RaycastHit* hit, float distance, int32_t layerMask);
    static bool RaycastRayDistance(Ray ray, float distance);
    static bool RaycastRayDistanceMask(Ray ray, float distance, int32_t layerMask);
    // Every hit, in the physics kit's order (not sorted by distance).
    static ravlex::ArrayOf<RaycastHit>* RaycastAllRay(Ray ray, float distance, int32_t layerMask);
    static ravlex::ArrayOf<RaycastHit>* RaycastAllOriginDirection(Vector3 origin, Vector3 direction, float distance,
                                                                  int32_t layerMask);
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::RaycastHit)
RAVLEX_DECLARE_CLASS(TavixEngine::Physics)
