// Spatial: the positional mix of one channel for one block, each step's formula beside its code. Vectors are in
// the listener's world: x right, y up, z forward (left-handed), distances in world units.
#include "kits/audio/Spatial.h"

#include "kits/audio/SystemState.h"

#include <algorithm>
#include <cmath>

namespace audiokit
{
namespace
{
// The speed of sound in world units a second, before the system's distance factor.
constexpr float kSpeedOfSound = 340.0f;
constexpr float kTiny = 0.00001f;

thread_local const SystemState* tMixingSystem = nullptr;

Vector Sub(const Vector& a, const Vector& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

float Dot(const Vector& a, const Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector Cross(const Vector& a, const Vector& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Length(const Vector& v)
{
    return std::sqrt(Dot(v, v));
}

Vector Scaled(const Vector& v, float factor)
{
    return {v.x * factor, v.y * factor, v.z * factor};
}

// v / |v|, or zero for a vector shorter than kTiny.
Vector Normalized(const Vector& v)
{
    const float length = Length(v);
    return length > kTiny ? Scaled(v, 1.0f / length) : Vector{};
}

// The kit's own rolloff, inverse with distance and stretched by the system's rolloff scale:
//   d' = clamp(d, min, max);  gain = min / (min + rolloffScale x (d' - min))
float InverseRolloff(float distance, float minDistance, float maxDistance, float rolloffScale)
{
    const float clamped = std::clamp(distance, minDistance, std::max(minDistance, maxDistance));
    const float denominator = minDistance + rolloffScale * (clamped - minDistance);
    return denominator > 0.0f ? std::clamp(minDistance / denominator, 0.0f, 1.0f) : 1.0f;
}

// The cone: theta = the angle (degrees) between the cone's orientation and the way from the channel to the
// listener; gain 1 within insideAngle / 2, outsideVolume beyond outsideAngle / 2, linear between. No
// orientation (the zero vector), or a listener at the channel's place, means no cone.
float ConeGain(const Voice& voice, const Vector& toListener, float distance)
{
    const Vector orientation = Normalized(voice.coneOrientation);
    if (distance <= kTiny || Dot(orientation, orientation) == 0.0f)
        return 1.0f;
    const float cosine = std::clamp(Dot(orientation, toListener) / distance, -1.0f, 1.0f);
    const float theta = std::acos(cosine) * (180.0f / 3.14159265358979323846f);
    const float insideHalf = voice.coneInsideAngle * 0.5f;
    const float outsideHalf = voice.coneOutsideAngle * 0.5f;
    if (theta <= insideHalf)
        return 1.0f;
    if (theta >= outsideHalf || outsideHalf <= insideHalf)
        return voice.coneOutsideVolume;
    const float t = (theta - insideHalf) / (outsideHalf - insideHalf);
    return 1.0f + (voice.coneOutsideVolume - 1.0f) * t;
}
}

bool IsMixingOnThisThread(const SystemState* system)
{
    return system != nullptr && tMixingSystem == system;
}

void SetMixingOnThisThread(const SystemState* system)
{
    tMixingSystem = system;
}

SpatialMix Spatialize(SystemState& system, const Voice& voice, const Channel& handle)
{
    SpatialMix mix;
    // toSource = channel - listener, d = |toSource|.
    const Vector toSource = Sub(voice.position3D, system.listenerPosition);
    const float distance = Length(toSource);
    const Vector toListener = Scaled(toSource, -1.0f);

    // Distance attenuation: the engine's rolloff callback for custom-rolloff channels (clamped to 0 to 1), else
    // the kit's inverse rolloff.
    float attenuation = 1.0f;
    if ((voice.mode & kMode3DCustomRolloff) != 0 && system.rolloff != nullptr)
    {
        const float answered = system.rolloff(handle, distance);
        attenuation = std::isfinite(answered) ? std::clamp(answered, 0.0f, 1.0f) : 0.0f;
    }
    else
        attenuation = InverseRolloff(distance, voice.minDistance, voice.maxDistance, system.rolloffScale);

    // The place around the listener: right = up x forward (x for the default forward z and up y);
    //   pan3D = dot(toSource, right) / d  (0 at the listener's own place),
    // narrowed by the spread angle s (degrees, 360 all around):  pan3D x (1 - s / 360).
    const Vector forward = Normalized(system.listenerForward);
    const Vector up = Normalized(system.listenerUp);
    const Vector right = Normalized(Cross(up, forward));
    float pan3D = distance > kTiny ? std::clamp(Dot(toSource, right) / distance, -1.0f, 1.0f) : 0.0f;
    pan3D *= 1.0f - std::clamp(voice.spread, 0.0f, 360.0f) / 360.0f;

    // The pan level L blends the channel's 2D behaviour (L = 0) into its 3D one (L = 1):
    //   pan = (1 - L) x pan2D + L x pan3D;  gain = (1 - L) + L x attenuation x cone.
    const float level = std::clamp(voice.panLevel, 0.0f, 1.0f);
    const float placeGain = attenuation * ConeGain(voice, toListener, distance);
    mix.pan = std::clamp((1.0f - level) * voice.pan + level * pan3D, -1.0f, 1.0f);
    mix.gain = (1.0f - level) + level * placeGain;

    // Doppler, with c = 340 x distanceFactor, k = dopplerScale x the channel's doppler level and n = toSource / d:
    //   pitchScale = (c + k (vListener . n)) / (c + k (vChannel . n)),
    // each term kept at 0.1 c or more, so a listener closing in raises the pitch and a channel moving away
    // lowers it.
    const float k = system.dopplerScale * voice.dopplerLevel;
    if (k > 0.0f && distance > kTiny)
    {
        const Vector n = Scaled(toSource, 1.0f / distance);
        const float c = kSpeedOfSound * system.distanceFactor;
        const float heard = std::max(0.1f * c, c + k * Dot(system.listenerVelocity, n));
        const float sent = std::max(0.1f * c, c + k * Dot(voice.velocity3D, n));
        mix.pitchScale = heard / sent;
    }
    return mix;
}
}
