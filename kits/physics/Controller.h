// Controller: the kit's character controllers, upright capsules moved by sweeps rather than simulated.
//
// A controller owns one kinematic actor with one capsule shape (so bodies and queries see it) and keeps its own
// centre in double precision. CapsuleController::move(d) works in three passes, each a sweep-and-slide of at most
// kMaxSlideIterations sweeps of the capsule against the scene's shapes in the move's group mask (the controller's own
// actor left out; triggers stop nothing):
//   1. up:   (0, max(d.y, 0) + lift, 0), lift = stepOffset when d has a horizontal part; stops at the first touch.
//   2. side: (d.x, 0, d.z); a touched surface is walkable when its normal's y is at least the slope limit (the cosine
//            of the steepest walkable slope); the motion slides along a walkable surface's plane and along the
//            vertical plane of any other surface (it acts as a wall).
//   3. down: (0, min(d.y, 0) - lift achieved, 0); stops on a walkable surface, slides off a steeper one. In a lifted
//            move a touch no higher than stepOffset above the capsule's lowest point at the start counts as walkable
//            when it is a step's edge (a ray down just past the touch, away from the capsule's axis, meets a walkable
//            face of the touched shape), so the rounded bottom rides up onto steps but not up steep slopes.
// When the move ends higher than the start by more than max(d.y, 0) + stepOffset, or a lifted move touches a surface
// that is not walkable on its way down, the move is done again from the start without the lift, so steps above the step offset and
// too steep slopes are not climbed.
// Each sweep stops the capsule where its gap to the touched surface's plane is the skin width (along the motion:
// travel = t |m| - skin / cos, cos = -dir . normal), never behind its start. Collision flags: kCollisionSides for a
// non-walkable touch in pass 2, kCollisionUp for a touch in pass 1, kCollisionDown for a touch with an upward normal
// in pass 3 (and a walkable one in pass 2).
// Every touched shape is reported once per move, in the order touched, to the description's hit callback: shapes of
// other controllers through onControllerHit, the others through onShapeHit, with the touch point and normal and the
// whole move's direction and length. A move with a part that is not finite, or shorter than minDist, does nothing and
// answers 0.
#pragma once

#include "kits/physics/KitMemory.h"
#include "kits/physics/PhysMath.h"

#include <cstddef>
#include <cstdint>

namespace physkit
{
class Actor;
class Scene;
class Shape;
class Controller;
class ControllerManager;

// The controller library's own allocation interface.
class ControllerAllocator
{
public:
    virtual ~ControllerAllocator() = default;
    virtual void* malloc(size_t size) = 0;
    virtual void* mallocDEBUG(size_t size, const char* fileName, int line) = 0;
    virtual void* realloc(void* memory, size_t size) = 0;
    virtual void free(void* memory) = 0;
};

struct ExtendedVec3
{
    double x = 0.0, y = 0.0, z = 0.0;
};

enum ControllerFlag : uint32_t
{
    kCollisionSides = 1,
    kCollisionUp = 2,
    kCollisionDown = 4,
};

// The only answer the kit acts on is "no further action".
enum ControllerAction : int32_t
{
    kActionNone = 0,
    kActionPush = 1,
};

enum ControllerInteraction : int32_t
{
    kInteractionExclude = 0,
    kInteractionInclude = 1,
    kInteractionUseFilter = 2,
};

enum CapsuleClimbingMode : int32_t
{
    kClimbEasy = 0,
    kClimbConstrained = 1,
};

struct ControllerShapeHit
{
    Controller* controller = nullptr;
    Shape* shape = nullptr;
    ExtendedVec3 worldPos;  // the touch point
    Vec3 worldNormal;       // unit, from the shape towards the capsule
    Vec3 dir;               // unit direction of the whole move
    float length = 0.0f;    // length of the whole move
};

struct ControllersHit
{
    Controller* controller = nullptr;
    Controller* other = nullptr;
};

class UserControllerHitReport
{
public:
    virtual ~UserControllerHitReport() = default;
    virtual ControllerAction onShapeHit(const ControllerShapeHit& hit) = 0;
    virtual ControllerAction onControllerHit(const ControllersHit& hit) = 0;
};

struct CapsuleControllerDesc
{
    ExtendedVec3 position;             // the capsule's centre
    Vec3 upDirection = {0.0f, 1.0f, 0.0f};  // only Y is supported
    float slopeLimit = 0.707f;         // cosine of the steepest walkable slope, >= 0 (0: every slope)
    float skinWidth = 0.1f;            // >= 0
    float stepOffset = 0.5f;           // >= 0
    float radius = 0.0f;               // > 0
    float height = 0.0f;               // > 0: the cylinder between the hemisphere centres
    UserControllerHitReport* callback = nullptr;
    int32_t interactionMode = kInteractionInclude;
    int32_t climbingMode = kClimbEasy;
    void* userData = nullptr;

    bool IsValid(const char** outField = nullptr) const;
};

class Controller
{
public:
    virtual ~Controller() = default;
    // d: the wanted displacement; activeGroups: the group mask of the shapes it collides with; minDist: moves shorter
    // than this are skipped; sharpness is kept for callers (the kit does no smoothing). Answers the ControllerFlag set.
    virtual uint32_t move(Vec3 d, uint32_t activeGroups, float minDist, float sharpness = 1.0f) = 0;
    virtual bool setPosition(const ExtendedVec3& position) = 0;  // teleports; false for a position not finite
    virtual const ExtendedVec3& getPosition() const = 0;
    virtual Actor* getActor() const = 0;
    virtual void setCollision(bool enabled) = 0;
    virtual bool getCollision() const = 0;
    // Drops the touched-shape cache; a move after it sees the scene as it is now.
    virtual void reportSceneChanged() = 0;
    virtual float getStepOffset() const = 0;
    virtual void setStepOffset(float offset) = 0;
    void* userData = nullptr;
};

class CapsuleController : public Controller
{
public:
    uint32_t move(Vec3 d, uint32_t activeGroups, float minDist, float sharpness = 1.0f) override;
    bool setPosition(const ExtendedVec3& position) override;
    const ExtendedVec3& getPosition() const override { return m_Position; }
    Actor* getActor() const override { return m_Actor; }
    void setCollision(bool enabled) override { m_Collision = enabled; }
    bool getCollision() const override { return m_Collision; }
    void reportSceneChanged() override { m_TouchedCount = 0; }
    float getStepOffset() const override { return m_StepOffset; }
    void setStepOffset(float offset) override;

    float getRadius() const { return m_Radius; }
    float getHeight() const { return m_Height; }
    bool setRadius(float radius);  // > 0 and finite; false (with the kit's report) otherwise
    bool setHeight(float height);  // > 0 and finite
    float getSlopeLimit() const { return m_SlopeLimit; }
    float getSkinWidth() const { return m_SkinWidth; }

    static constexpr uint32_t kMaxSlideIterations = 8;
    static constexpr uint32_t kMaxTouched = 32;

private:
    friend class ControllerManager;
    CapsuleController(ControllerManager& manager, Scene& scene, Actor& actor, const CapsuleControllerDesc& desc);

    struct PassResult
    {
        uint32_t touches = 0;   // sweeps that were stopped
        bool walkable = false;  // the last touch was walkable
        bool upward = false;    // some touch had an upward normal
        bool wall = false;      // some touch was not walkable
    };
    enum class Pass
    {
        Up,
        Side,
        Down
    };
    PassResult sweepAndSlide(ExtendedVec3& position, Vec3 motion, Pass pass, uint32_t groups);
    uint32_t moveOnce(Vec3 d, uint32_t groups, float lift, ExtendedVec3& outPosition, bool& outRedo);
    void noteTouch(Shape& shape, Vec3 point, Vec3 normal);
    bool isStepEdge(const Shape& shape, Vec3 point, Vec3 centre) const;
    void placeActor();

    ControllerManager* m_Manager;
    Scene* m_Scene;
    Actor* m_Actor;
    ExtendedVec3 m_Position;
    float m_Radius;
    float m_Height;
    float m_SlopeLimit;
    float m_SkinWidth;
    float m_StepOffset;
    UserControllerHitReport* m_Callback;
    bool m_Collision = true;
    // The capsule's lowest point at the start of a lifted move, while its down pass runs.
    bool m_StepFootValid = false;
    double m_StepFootY = 0.0;
    // The shapes touched by the move under way, in order; the pending hits are reported after the move.
    struct Touch
    {
        Shape* shape;
        Vec3 point;
        Vec3 normal;
    };
    Touch m_Touched[kMaxTouched];
    uint32_t m_TouchedCount = 0;
};

class ControllerManager
{
public:
    explicit ControllerManager(ControllerAllocator& allocator);
    ~ControllerManager();  // releases every controller left
    ControllerManager(const ControllerManager&) = delete;
    ControllerManager& operator=(const ControllerManager&) = delete;

    // Null, with the scene's kit report, for a refused description or when the scene refuses the actor.
    Controller* createController(Scene& scene, const CapsuleControllerDesc& desc);
    void releaseController(Controller& controller);
    uint32_t getNbControllers() const { return m_Count; }
    Controller* getController(uint32_t index) const { return index < m_Count ? m_Controllers[index] : nullptr; }
    // The controller whose actor this is, or null.
    Controller* findControllerOfActor(const Actor& actor) const;
    void purgeControllers();

private:
    ControllerAllocator* m_Allocator;
    Controller** m_Controllers = nullptr;
    uint32_t m_Count = 0;
    uint32_t m_Capacity = 0;
};
} // namespace physkit
