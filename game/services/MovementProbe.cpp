// MovementProbe: the frame's move and the delayed position line.
#include "game/services/MovementProbe.h"

#include "game/names/ServiceNames.h"
#include "game/sprites/ScriptClassCast.h"

#include "scripting/script/Debug.h"
#include "scripting/script/Transform.h"

#include <cmath>

namespace game {

namespace {

// Measures how far the object went between two Update calls and keeps the answer in moved,
// movedCopy and still until the next Update. Both Update and LogPosition read the position through
// ProbedPosition. Start schedules LogPosition by name, so the log line comes once, apart from the
// measuring.
TavixEngine::Vector3 ProbedPosition(MovementProbe* probe)
{
    return ravlex::NullCheck(AsClass<TavixEngine::Transform>(probe->GetTransform()))->GetPosition();
}

} // namespace

void MovementProbe::Update()
{
    const TavixEngine::Vector3 position = ProbedPosition(this);
    const float dx = position.x - lastPosition.x;
    const float dy = position.y - lastPosition.y;
    const float dz = position.z - lastPosition.z;
    // A step of exactly 0.5 along one axis counts as still; 0.3 on x with 0.5 on y gives about
    // 0.58 and counts as moved.
    moved = std::sqrt(dx * dx + dy * dy + dz * dz) > kStillDistance;
    // Stored only after the differences are taken; any earlier, each distance would be zero.
    lastPosition = position;
    movedCopy = moved;
    still = !moved;
}

void MovementProbe::Start()
{
    TavixEngine::Debug::Log(ravlex::StringNew(names::kProbeStartLog));
    Invoke(ravlex::StringNew(names::kProbeDelayedName), kLogDelaySeconds);
}

void MovementProbe::LogPosition()
{
    const TavixEngine::Vector3 position = ProbedPosition(this);
    TavixEngine::Debug::Log(ravlex::StringConcat({ravlex::StringNew(names::kProbePositionLogA),
                                                  ravlex::SingleToString(position.x),
                                                  ravlex::StringNew(names::kProbePositionLogB),
                                                  ravlex::SingleToString(position.y)}));
    logged = true;
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::MovementProbe, "Assembly-CSharp.dll", "TavixGame", "MovementProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(moved, logged, movedCopy, still, lastPosition);
    RAVLEX_METHODS(LogPosition, ClearLogged, IsStill);
}
