// LegacyCurveBinding: how the Animation component binds the curves of its states' clips to live objects (one
// binding per distinct animated property) and how it writes a blended value into a binding.
#pragma once

#include <cstdint>
#include <vector>

#include "animation/legacy/LegacyBoundCurve.h"
#include "core/LabeledArray.h"
#include "core/Log.h"

class AnimationClip;
class AnimationState;
class Object;
class Transform;
class TypeTree;

// Binding types; types 7, 11, 12 and 13 carry more data in the upper bits.
enum LegacyBoundCurveType : int32_t
{
    kBoundNone = 0,
    kBoundPosition = 1,
    kBoundRotation = 2,
    kBoundScale = 3,
    kBoundFloat = 5,
    kBoundBool = 6,
    kBoundBlendShape = 7,      // blend-shape index in bits 4 and up
    kBoundActive = 8,
    kBoundMaterialRef = 9,     // bound, never written
    kBoundSpriteRef = 10,      // bound, never written
    kBoundMaterialFloat = 11,  // name ID in bits 4-27
    kBoundMaterialVector = 12, // name ID in bits 4-27, component in bits 28-31
    kBoundMaterialScaleOffset = 13,
};

// The key of one animated property. The texts belong to the clip records they came from.
struct CurveID
{
    const char* path = "";
    const char* attribute = "";
    int32_t classID = 0;
    const Object* script = nullptr;
    int32_t hash = 0;

    bool operator==(const CurveID& other) const;
};

// Never below 2: 0 and 1 mark the set's empty and deleted buckets.
int32_t HashCurveID(const char* path, const char* attribute);

// The keys of all states' clips, each with its binding index in order of first insertion.
class CurveIDSet
{
public:
    CurveIDSet();
    ~CurveIDSet();
    CurveIDSet(const CurveIDSet&) = delete;
    CurveIDSet& operator=(const CurveIDSet&) = delete;

    // The key's binding index, the next free one when the key is new.
    int32_t Insert(const CurveID& key);
    // -1 when absent.
    int32_t Find(const CurveID& key) const;
    int32_t Size() const;
    // Every key with its index, in bucket order.
    void Collect(std::vector<std::pair<CurveID, int32_t>>& out) const;

private:
    struct Table;
    Table* table;
};

// Class ID -> generated type tree, for the field offsets of generic bindings; lives for the whole run.
void CreateTypeTreeCache();
void DestroyTypeTreeCache();
// Null when the cache was not created.
const TypeTree* FindCachedTypeTree(int32_t classID);

struct CurveBinding
{
    int32_t type = kBoundNone;
    void* address = nullptr;
};

void AddClipCurveIDs(CurveIDSet& set, AnimationClip& clip);
// False (nothing bound) when the attribute cannot be bound on the target.
bool BindCurve(int32_t classID, Object& target, const char* attribute, CurveBinding& out);
// Binds every key of the set below root; fills the bound array, the top-most animated transforms and the change
// mask (bit 0 position, 1 rotation, 3 scale).
void BindAllCurves(const CurveIDSet& set, Transform& root, LabeledArray<LegacyBoundCurve>& bound,
                   std::vector<InstanceID>& animatedTransforms, int32_t& changeMask);
// The state's table entries for its clip's curves of two keys or more.
void AssignStateCurves(const CurveIDSet& set, AnimationState& state);
void ApplyFloatValue(const LegacyBoundCurve& bound, float value);

// Weights by layer: states in list order (highest layer first); counted[i] tells which take part. Writes count
// weights that add up to 1, or all 0 when the counted weights add up to no more than 0.0001.
void CalculateLayerWeights(const int32_t* layers, const float* weights, const bool* counted, int32_t count,
                           float* outWeights);
