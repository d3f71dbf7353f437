// TouchRay: a touch point's ray cast for the sprite probes.
#include "tests/e2e/sprite_probe/TouchRay.h"

#include "scripting/script/Camera.h"
#include "scripting/script/Collision.h"
#include "scripting/script/Physics.h"
#include "scripting/script/Ray.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/String.h"

#include <limits>

namespace e2e_scripts {

// Both coordinates are printed as given, in the touch's own screen units, without rounding.
ravlex::String* TouchPointText(TavixEngine::Vector2 at)
{
    return ravlex::StringConcat({ravlex::StringNew("("), ravlex::SingleToString(at.x), ravlex::StringNew(", "),
                                 ravlex::SingleToString(at.y), ravlex::StringNew(")")});
}

// The camera is used unchecked, so callers test that it is alive first. They should read outHit
// only after a true result.
bool CastTouchRay(TavixEngine::Camera* camera, TavixEngine::Vector2 at, TavixEngine::RaycastHit* outHit)
{
    const TavixEngine::Ray ray = camera->ScreenPointToRay({at.x, at.y, 0.0f});
    // Infinity removes the distance limit, so colliders far from the camera still count.
    return TavixEngine::Physics::RaycastRay(ray, outHit, std::numeric_limits<float>::infinity(),
                                            TavixEngine::Physics::kDefaultRaycastLayers);
}

} // namespace e2e_scripts
