// PhysicsPose: the one place that refuses a pose that is not finite.
#include "physics/PhysicsPose.h"

#include "core/Log.h"

bool IsFinitePose(const physkit::Pose& pose, InstanceID context)
{
    if (physkit::IsFinite(pose))
        return true;
    ErrorStringObject("Invalid parameter because it was infinity or nan.", context);
    return false;
}
