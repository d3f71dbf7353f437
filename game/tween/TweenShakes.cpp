// TweenShakes: the shake and punch tweens of a position, scale or rotation. A shake puts the property back to its
// rest value on every step and adds a random offset whose bound shrinks in a straight line to nothing; a punch adds
// a damped oscillation per axis that starts and ends at zero. Both follow the run's progress directly: the ease
// curve plays no part.
#include "game/tween/TweenEngine.h"
#include "game/tween/TweenTransformRules.h"
#include "game/tween/TweenTexts.h"

#include "scripting/script/Random.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Hashtable.h"

#include <cmath>

namespace game {

namespace {

using TavixEngine::Transform;
using TavixEngine::Vector3;
using namespace TweenText;

constexpr int32_t kRest = 0;      // P0: the value the run comes back to
constexpr int32_t kAmplitude = 1; // P1
constexpr int32_t kOffset = 2;    // P2: this step's offset
constexpr int32_t kApplied = 3;   // P3: the punch offset already applied (position and rotation)
constexpr int32_t kAngles = 4;    // P4: the world angles when a punch of position was prepared

// ArgAmount when the table holds it (then the per-axis keys are not read), else ArgX, ArgY, ArgZ with 0 for a
// missing one. A wrong type raises the runtime's invalid cast.
Vector3 Amplitude(ravlex::Hashtable* args)
{
    if (HasArg(args, ArgAmount))
        return ravlex::UnboxValue<Vector3>(args->get_Item(TweenKey(ArgAmount)));
    return WithAxisKeys(args, Vector3{});
}

// Every slot starts at zero; the amplitude is read before anything else is kept, so a bad amount leaves no values.
void NewValues(TweenEngine& tween, int32_t slots, Vector3 rest)
{
    const Vector3 amplitude = Amplitude(tween.Args);
    tween.Vector3Values = ravlex::NewArray<Vector3>(slots);
    (*tween.Vector3Values)[kRest] = rest;
    (*tween.Vector3Values)[kAmplitude] = amplitude;
}

// Three draws from the shared generator, x then y then z, each within the amplitude shrunk by the progress made.
// A negative amplitude passes its bounds in the same order, the larger first.
void ShakeOffset(TweenEngine& tween)
{
    ravlex::ArrayOf<Vector3>& v = *tween.Vector3Values;
    const float d = 1.0f - tween.Progress;
    const Vector3 a = v[kAmplitude];
    v[kOffset].x = TavixEngine::Random::Range(-(d * a.x), d * a.x);
    v[kOffset].y = TavixEngine::Random::Range(-(d * a.y), d * a.y);
    v[kOffset].z = TavixEngine::Random::Range(-(d * a.z), d * a.z);
}

// The damped oscillation per axis, mirrored for a negative amplitude; an axis without amplitude keeps its zero.
void PunchOffset(TweenEngine& tween)
{
    ravlex::ArrayOf<Vector3>& v = *tween.Vector3Values;
    const Vector3 a = v[kAmplitude];
    const float amplitudes[] = {a.x, a.y, a.z};
    float* offsets[] = {&v[kOffset].x, &v[kOffset].y, &v[kOffset].z};
    for (int32_t i = 0; i < 3; ++i)
    {
        if (amplitudes[i] > 0)
            *offsets[i] = TweenEngine::PunchDecay(amplitudes[i], tween.Progress);
        else if (amplitudes[i] < 0)
            *offsets[i] = -TweenEngine::PunchDecay(std::fabs(amplitudes[i]), tween.Progress);
    }
}

// The step of a punch of position or rotation: this offset less the one applied before.
Vector3 PunchStep(TweenEngine& tween)
{
    ravlex::ArrayOf<Vector3>& v = *tween.Vector3Values;
    const Vector3 step = FiniteOrZero(Vector3::Subtract(v[kOffset], v[kApplied]));
    v[kApplied] = v[kOffset];
    return step;
}

} // namespace

void TweenEngine::PrepareShakePosition()
{
    // The world position is the rest point also under UseLocal, where the apply writes it as the local position.
    NewValues(*this, 3, OwnTransform(*this)->GetPosition());
}

void TweenEngine::PrepareShakeScale()
{
    NewValues(*this, 3, OwnTransform(*this)->GetLocalScale());
}

void TweenEngine::PrepareShakeRotation()
{
    NewValues(*this, 3, OwnTransform(*this)->GetEulerAngles());
}

void TweenEngine::PreparePunchPosition()
{
    Transform* self = OwnTransform(*this);
    const Vector3 angles = self->GetEulerAngles();
    NewValues(*this, 5, self->GetPosition());
    (*Vector3Values)[kAngles] = angles;
}

void TweenEngine::PreparePunchRotation()
{
    NewValues(*this, 4, OwnTransform(*this)->GetEulerAngles());
}

void TweenEngine::PreparePunchScale()
{
    NewValues(*this, 3, OwnTransform(*this)->GetLocalScale());
}

void TweenEngine::ApplyShakePosition()
{
    Transform* self = OwnTransform(*this);
    ravlex::ArrayOf<Vector3>& v = *Vector3Values;
    PreUpdate = self->GetPosition();
    if (UseLocal)
        self->SetLocalPosition(FiniteOrZero(v[kRest]));
    else
        self->SetPosition(FiniteOrZero(v[kRest]));
    ShakeOffset(*this);
    if (UseLocal)
        self->SetLocalPosition(FiniteOrZero(Vector3::Add(self->GetLocalPosition(), v[kOffset])));
    else
        self->SetPosition(FiniteOrZero(Vector3::Add(self->GetPosition(), v[kOffset])));
    HandOverPosition(*this, self);
}

void TweenEngine::ApplyShakeScale()
{
    Transform* self = OwnTransform(*this);
    ravlex::ArrayOf<Vector3>& v = *Vector3Values;
    self->SetLocalScale(FiniteOrZero(v[kRest]));
    ShakeOffset(*this);
    self->SetLocalScale(FiniteOrZero(Vector3::Add(self->GetLocalScale(), v[kOffset])));
}

void TweenEngine::ApplyShakeRotation()
{
    Transform* self = OwnTransform(*this);
    ravlex::ArrayOf<Vector3>& v = *Vector3Values;
    PreUpdate = self->GetEulerAngles();
    self->SetEulerAngles(FiniteOrZero(v[kRest]));
    ShakeOffset(*this);
    self->RotateByEuler(static_cast<int32_t>(MoveSpace), FiniteOrZero(v[kOffset]));
    HandOverAngles(*this, self);
}

void TweenEngine::ApplyPunchPosition()
{
    Transform* self = OwnTransform(*this);
    PreUpdate = self->GetPosition();
    // As a move by: a step along the object's own axes uses the orientation it had at preparation, whatever the
    // look update turned since.
    const bool turned = HasArg(Args, ArgLookTarget);
    Vector3 angles{};
    if (turned)
    {
        angles = self->GetEulerAngles();
        self->SetEulerAngles((*Vector3Values)[kAngles]);
    }
    PunchOffset(*this);
    self->MoveBy(static_cast<int32_t>(MoveSpace), PunchStep(*this));
    if (turned)
        self->SetEulerAngles(angles);
    HandOverPosition(*this, self);
}

void TweenEngine::ApplyPunchRotation()
{
    Transform* self = OwnTransform(*this);
    PreUpdate = self->GetEulerAngles();
    PunchOffset(*this);
    self->RotateByEuler(static_cast<int32_t>(MoveSpace), PunchStep(*this));
    HandOverAngles(*this, self);
}

void TweenEngine::ApplyPunchScale()
{
    ravlex::ArrayOf<Vector3>& v = *Vector3Values;
    PunchOffset(*this);
    OwnTransform(*this)->SetLocalScale(FiniteOrZero(Vector3::Add(v[kRest], v[kOffset])));
}

} // namespace game
