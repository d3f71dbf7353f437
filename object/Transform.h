// Transform: a game object's place in the scene: local pose, father and children, change notification.
#pragma once

#include <cstdint>

#include "core/LabeledArray.h"
#include "core/Matrix3x3.h"
#include "core/Matrix4x4.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "object/Component.h"
#include "object/ImmediateObjectRef.h"

// Change-mask bits carried by Transform::NotifyChanged and the "OnTransformChanged" argument.
enum TransformChangeMask : uint32_t
{
    kPositionChanged = 1,
    kRotationChanged = 2,
    kScaleChanged = 8,
    kParentChanged = 32,
    kCreatedOrMoved = 64,           // created, cloned, added, or moved by the canvas layer
    kSiblingOrderChanged = 128,
    kAncestorChanged = 256,         // the change was made to an ancestor
};

// Transform-kind bits of a matrix: 0 a rigid motion.
enum TransformKind : uint8_t
{
    kTransformKindUniformScale = 1,
    kTransformKindNonUniformScale = 2,
    kTransformKindOddMirroring = 4,
};

// m_ScaleKind values.
enum TransformScaleKind : uint8_t
{
    kScaleKindUnit = 0,
    kScaleKindUniform = 1,
    kScaleKindNonUniform = 2,
    kScaleKindNegative = 6,
};

// SetParent options.
constexpr int32_t kSetParentKeepWorldPose = 1;
constexpr int32_t kSetParentKeepLocalValues = 2;

// Loaded father chains longer than this are refused; so are cycles.
constexpr int32_t kTransformMaxLoadedDepth = 2000;

class Transform : public Component
{
    using Super = Component;

public:
    static constexpr int32_t kClassID = ClassIDs::Transform;

    Transform(MemoryLabel label, ObjectCreationMode mode);
    ~Transform() override;

    void OnAfterLoad(int32_t mode) override;
    void CheckConsistency() override;
    void Reset() override;
    int32_t GetClassID() const override { return ClassIDs::Transform; }
    uint32_t GetEventMask() override;
    void OnEventMaskChanged(uint32_t gameObjectEventMask) override;

    // Hierarchy.
    Transform* GetParent() { return m_Father.Resolve(); }
    int32_t GetChildCount() const { return static_cast<int32_t>(m_Children.Size()); }
    Transform* GetChildAt(int32_t index) { return m_Children[index].Resolve(); }
    // The same references by ID, resolving (and so loading) nothing.
    InstanceID GetParentInstanceID() const { return m_Father.GetInstanceID(); }
    InstanceID GetChildInstanceIDAt(int32_t index) const { return m_Children[index].GetInstanceID(); }
    bool SetParent(Transform* newFather, int32_t options);
    void DetachFromParent(bool notify);
    void SetAsFirstSibling();
    bool IsChildOf(Transform* candidateAncestor);
    uint32_t CountParents();
    Transform* FindByPath(const char* path);

    // Change notification: this transform's handlers, then its descendants', depth first. Handlers may destroy
    // any of them, this one included.
    void NotifyChanged(uint32_t mask);
    void FlushPendingChanges();
    void InvalidateCachesRecursive();
    void SendBeforeParentChanged();
    void DispatchMessageToHierarchy(const MessageIdentifier& message, MessageData& data);

    // Local values.
    const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
    const Vector3f& GetLocalScale() const { return m_LocalScale; }
    uint8_t GetScaleKind() const { return m_ScaleKind; }
    uint8_t GetPendingChangeMask() const { return m_PendingChangeMask; }
    bool IsCacheValid() const { return m_CacheValid != 0; }
    uint8_t GetCachedTransformKind() const { return m_CachedTransformKind; }

    // World getters: each walks the father chain.
    Vector3f GetWorldPosition();
    Quaternionf GetWorldRotation();
    void GetWorldPositionAndRotation(Vector3f& outPosition, Quaternionf& outRotation);
    uint32_t GetWorldPositionRotationAndKind(Vector3f& outPosition, Quaternionf& outRotation);
    Matrix3x3f GetWorldRotationAndScale();
    Matrix3x3f GetWorldScaleMatrix3x3();
    Vector3f GetApproxWorldScale();
    Vector3f GetLocalEulerAngles() const;
    Vector3f TransformPoint(const Vector3f& localPoint);
    Vector3f TransformDirection(const Vector3f& direction);
    Vector3f InverseTransformPoint(const Vector3f& worldPoint);
    Vector3f DirectionToLocal(const Vector3f& worldDirection);
    Vector3f ComputeWorldPositionForLocalPoint(const Vector3f& worldTarget, const Vector3f& localPoint);

    // Matrices; the local-to-world matrix is cached.
    uint32_t ComputeLocalToWorldMatrix(Matrix4x4f& out);
    uint32_t ComputeLocalToWorldMatrixDeep(Matrix4x4f& out);
    Matrix4x4f GetLocalToWorldMatrix();
    Matrix4x4f GetWorldToLocalMatrix();
    Matrix4x4f GetWorldRigidMatrix();
    Matrix4x4f GetWorldRigidMatrixInverse();
    uint32_t GetWorldScaleMatrix(Matrix4x4f& out);
    uint32_t ComputeWorldMatrixSplitScale(Matrix4x4f& outWorld, Matrix4x4f& outScale, float& outUniformScale);
    uint32_t ComputeLocalMatrix(Matrix4x4f& out) const;

    // Setters that announce the change.
    void SetLocalPosition(const Vector3f& position);
    void SetWorldPosition(const Vector3f& position);
    void SetWorldPositionOfLocalPoint(const Vector3f& worldTarget, const Vector3f& localPoint);
    void SetLocalRotation(const Quaternionf& rotation);
    void SetLocalEulerAngles(const Vector3f& degrees);
    void SetWorldRotation(const Quaternionf& rotation);
    void SetWorldRotationUnnormalised(const Quaternionf& rotation);
    void SetWorldPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetLocalScale(const Vector3f& scale);
    void SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);

    // Silent setters: no notification, and the cached world matrix stays as it was until the change is announced.
    void SetWorldPositionSilently(const Vector3f& position);
    void SetWorldRotationSilently(const Quaternionf& rotation);
    void SetWorldPositionAndRotationSilently(const Vector3f& position, const Quaternionf& rotation);
    void SetWorldScaleFromMatrix(const Matrix3x3f& worldRotationAndScale);

    // Deferred setters: record pending bits; FlushPendingChanges announces them.
    void SetLocalPositionDeferred(const Vector3f& position);
    void SetLocalRotationDeferred(const Quaternionf& rotation);
    void SetLocalScaleDeferred(const Vector3f& scale);
    // Animated writes: the value is stored in place, always, and its bit waits for the next flush; a rotation
    // under a non-unit scale also marks the scale, and a scale write reclassifies the scale kind.
    void StoreAnimatedLocalPosition(const Vector3f& position);
    void StoreAnimatedLocalRotation(const Quaternionf& rotation);
    void StoreAnimatedLocalScale(const Vector3f& scale);

    // Also marks the cached local matrix stale: the kind decides whether the scale enters it.
    void UpdateScaleKind();
    // For writers that store the local values in place (the animation sampler): the cached local matrix is
    // rebuilt from them at its next use.
    void MarkLocalValuesWritten() { m_LocalMatrixValid = 0; }

    // Stored-form access for loading: the ten floats, then the links in unresolved form.
    void SetLocalValuesFromStorage(const Quaternionf& rotation, const Vector3f& position, const Vector3f& scale);
    void SetLinksFromStorage(const InstanceID* childIDs, int32_t childCount, InstanceID fatherID);
    // Links to objects at hand, stored resolved: a copy's links, made with the copies.
    void SetLinksToObjects(Transform* const* children, int32_t childCount, Transform* father);
    InstanceID GetChildInstanceID(int32_t index) const { return m_Children[index].GetInstanceID(); }
    InstanceID GetFatherInstanceID() const { return m_Father.GetInstanceID(); }
    // The next after-load step announces nothing: once every copy (or every woken transform) is awake,
    // AnnounceAfterLoad on the top one announces the whole subtree with one walk.
    void DeferAfterLoadAnnouncement() { m_AfterLoadAnnouncementDeferred = 1; }
    void AnnounceAfterLoad();

    // Ten floats (rotation, position, scale), then children and father unless cloning.
    DECLARE_OBJECT_SERIALIZE()

    static void RegisterClass();

private:
    friend void MergeTransformInto(Transform& source, Transform& target, bool copyLocalValues);

    uint32_t FinishTransformKind(uint32_t bits)
    {
        if ((bits & kTransformKindOddMirroring) != 0)
            return FinishMirroredTransformKind(bits);
        return (bits & kTransformKindNonUniformScale) != 0 ? (bits & ~uint32_t(kTransformKindUniformScale)) : bits;
    }
    // The mirroring bit's parity over the father chain, then the uniform bit cleared under a non-uniform one.
    uint32_t FinishMirroredTransformKind(uint32_t bits);
    Quaternionf ComputeLocalRotationForWorld(const Quaternionf& worldRotation);
    bool RefuseBadLoadedLinks();
    // The referenced transform if it is loaded now (nothing is loaded); null for another class.
    static Transform* FindLoadedTransform(ImmediateObjectRef<Transform>& reference);
    bool ListsChild(InstanceID childID) const;
    // Resets the cache and runs this transform's own change handlers; the mask its children take comes back.
    // False when a handler destroyed this transform.
    // outCalledOut tells whether any handler could have run.
    bool AnnounceChange(uint32_t mask, uint32_t& outChildMask, bool& outCalledOut);
    // True when the candidate is this transform or one of its descendants.
    bool HasInSubtree(Transform* candidate);
    void RemoveFromChildren(Transform* child);
    // Later siblings move down one place.
    void EraseChildAt(int32_t index);

    // What the change walk and the world-matrix update read of every transform sits together, flags and links
    // right after the object header, then the cached local and world matrices; the local values, read only when
    // the local matrix is rebuilt, come last.
    uint8_t m_CachedTransformKind = 0;    // TransformKind bits of the cached matrix
    uint8_t m_CacheValid = 0;             // 1 while the cached matrix and kind are current
    uint8_t m_PendingChangeMask = 0;      // deferred change bits not yet announced
    uint8_t m_ScaleKind = 0;              // TransformScaleKind of m_LocalScale
    uint8_t m_WantsTransformChanged = 0;  // 8 when a component of the game object handles "OnTransformChanged"
    uint8_t m_AfterLoadAnnouncementDeferred = 0;  // 1 until the next after-load step; see DeferAfterLoadAnnouncement
    // 1 while m_CachedLocalMatrix is the matrix of the local values. Every write of a local value clears it, the
    // silent ones included: a world matrix recomputed later must see the values of that time.
    uint8_t m_LocalMatrixValid = 0;
    ImmediateObjectRef<Transform> m_Father;
    LabeledArray<ImmediateObjectRef<Transform>> m_Children;
    Matrix4x4f m_CachedLocalMatrix;
    Matrix4x4f m_CachedLocalToWorld;
    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
};

// Moves the father and children links of a transform that goes away to the one that stays; with copyLocalValues
// also its local position, rotation and scale, recorded as pending changes.
void MergeTransformInto(Transform& source, Transform& target, bool copyLocalValues);

// The transform of an active game object found by a '/'-separated path from the scene's game objects.
Transform* FindActiveTransformByPath(const char* path);
