// IRaycast: what the core and other modules may ask of scene ray casts over 3D physics; installed in the module registry.
// Raycast runs on the main thread; IntersectSegments may run on worker threads too.
#pragma once

#include <cstdint>

#include "core/Ray.h"

template <typename T>
class LabeledArray;

class IRaycast
{
public:
    struct Hit
    {
        Vector3f point;
        Vector3f normal;
        int32_t colliderInstanceID = 0;
        int32_t bodyInstanceID = 0;  // the collider's attached rigid body, or the collider itself without one
    };

    struct Segment
    {
        uint32_t userWord = 0;  // the caller's; the cast does not read it
        Vector3f start;
        Vector3f end;
    };

    struct SegmentHit
    {
        int32_t segmentIndex = 0;
        Hit hit;
    };

    virtual ~IRaycast() = 0;
    // The nearest solid hit of each segment, in segment order; results must have room for every segment. Tests the
    // static shapes only when staticOnly is set. Answers the number of results written.
    virtual int32_t IntersectSegments(const LabeledArray<Segment>& segments, SegmentHit* results, uint32_t layerMask,
                                      bool staticOnly) = 0;
    // The closest hit of a ray of unit direction.
    virtual bool Raycast(const Ray& ray, uint32_t layerMask, Hit& hit, float maxDistance) = 0;
};

inline IRaycast::~IRaycast() = default;
