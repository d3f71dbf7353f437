// Cloth: the scene's soft bodies, their attachments, tearing and the results written after every step.
#include "kits/physics/Cloth.h"

#include "kits/physics/Actor.h"
#include "kits/physics/BulletBridge.h"
#include "kits/physics/Scene.h"
#include "kits/physics/Sdk.h"
#include "kits/physics/Shape.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftBodySolvers.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

namespace physkit
{
namespace
{
// Area in square metres given to a vertex that no triangle with area uses. Without it the mass
// would be 0, which Bullet reads as a fixed node, and release() would divide by zero when it
// restores the inverse mass. With density 0.5 such a vertex weighs 0.5 x 0.0001 = 0.00005.
constexpr float kLonelyVertexArea = 1e-4f;
// The cell of the distance fields the vertices meet shapes through: fine enough for shapes a few centimetres across.
constexpr float kDistanceFieldCell = 0.05f;
// Bullet's pressure force is divided by the enclosed volume, so beforeStep turns pressure off at
// or below this volume to keep the force from blowing up.
constexpr float kSmallestPressureVolume = 1e-6f;

// Half the length of the cross product of two edges, so a collapsed triangle gives 0 and the
// winding does not matter.
float TriangleArea(Vec3 a, Vec3 b, Vec3 c)
{
    return 0.5f * Length(Cross(b - a, c - a));
}

// Both ends are included. NaN and infinity fail, so a setter that tests with this cannot store
// them.
bool InRange(float value, float low, float high)
{
    return IsFinite(value) && value >= low && value <= high;
}

// Signed distance of a world point to the shape's surface (negative inside); false for shapes that hold no inside.
bool DistanceToShape(const Shape& shape, const btVector3& point, float& distance)
{
    // Without a convex shape there is no signed distance to give. attachToShape skips the vertex
    // when this returns false, so such a shape attaches nothing.
    const btCollisionShape* bullet = shape.bulletShape();
    if (bullet == nullptr || !bullet->isConvex())
        return false;
    const btTransform pose = ToBullet(shape.getGlobalPose());
    // The box, sphere and capsule formulas below work on the point in the shape's own frame. A
    // rigid pose keeps lengths, so the result is also the world distance.
    const btVector3 local = pose.invXform(point);
    switch (shape.getType())
    {
    case ShapeType::Box:
    {
        const Vec3 h = static_cast<const BoxShape&>(shape).getDimensions();
        // q is how far the point lies beyond each pair of faces. For half extents (1, 1, 1), the
        // point (2, 0, 0) gives q = (1, -1, -1) and distance 1. The point (0.5, 0, 0) gives q =
        // (-0.5, -1, -1): the outside part is 0 and the largest component, -0.5, is the distance
        // to the nearest face.
        const btVector3 q(std::fabs(local.x()) - h.x, std::fabs(local.y()) - h.y, std::fabs(local.z()) - h.z);
        const btVector3 outside(std::max(q.x(), 0.0f), std::max(q.y(), 0.0f), std::max(q.z(), 0.0f));
        distance = outside.length() + std::min(std::max(q.x(), std::max(q.y(), q.z())), 0.0f);
        return true;
    }
    case ShapeType::Sphere:
        distance = local.length() - static_cast<const SphereShape&>(shape).getRadius();
        return true;
    case ShapeType::Capsule:
    {
        const auto& capsule = static_cast<const CapsuleShape&>(shape);
        // The capsule stands along y and its height is the distance between the cap centres. With
        // height 2 and radius 0.5, the point (0, 2, 0) is clamped to y = 1 on the axis and lies 1
        // - 0.5 = 0.5 outside.
        const float half = capsule.getHeight() * 0.5f;
        const float y = std::clamp(local.y(), -half, half);
        distance = (local - btVector3(0, y, 0)).length() - capsule.getRadius();
        return true;
    }
    default:
    {
        btGjkEpaSolver2::sResults results;
        // Other convex shapes go through Bullet's GJK/EPA solver with the point as a sphere of
        // radius 0. It takes the world point and the shape's pose, not the local point.
        distance = btGjkEpaSolver2::SignedDistance(point, 0.0f, static_cast<const btConvexShape*>(bullet), pose,
                                                   results);
        return true;
    }
    }
}
} // namespace

// One vertex tied to one actor. attachToShape allows a vertex a single attachment, and release()
// undoes it in the way that the anchored flag tells.
struct Cloth::Attachment
{
    // An index into the soft body's nodes. It stays valid because tearing appends nodes and none
    // are removed.
    uint32_t node;
    // Not owned. actorReleased drops the entries of an actor and has to run while that actor and
    // its body still exist, since solve() and beforeStep() read the body through this pointer.
    Actor* actor;
    btVector3 local;  // in the body's space
    uint32_t flags;
    bool anchored;    // a two-way Bullet anchor; otherwise the vertex is held in place
};

bool ClothDesc::IsValid(const char** outField) const
{
    // The chain stops at the first field that fails, so just that one is named. The finite tests
    // come first in each condition because a NaN would slip through a plain comparison such as
    // thickness <= 0.
    const char* field = nullptr;
    // Both tear factors must exceed 1 because a link tears when its length passes factor x rest
    // length: at 1 the slightest stretch would tear it. Stretching stiffness 0 is refused since
    // Bullet divides by it in the link constants. Groups stop at 31 so that each has a bit in a
    // 32-bit group mask.
    if (clothMesh == nullptr)
        field = "ClothDesc.clothMesh";
    else if (!IsFinite(globalPose) || !IsRotation(globalPose.M))
        field = "ClothDesc.globalPose";
    else if (!IsFinite(thickness) || thickness <= 0.0f)
        field = "ClothDesc.thickness";
    else if (!IsFinite(selfCollisionThickness) || selfCollisionThickness < 0.0f)
        field = "ClothDesc.selfCollisionThickness";
    else if (!IsFinite(density) || density <= 0.0f)
        field = "ClothDesc.density";
    else if (!InRange(bendingStiffness, 0.0f, 1.0f))
        field = "ClothDesc.bendingStiffness";
    else if (!InRange(stretchingStiffness, 0.0f, 1.0f) || stretchingStiffness == 0.0f)
        field = "ClothDesc.stretchingStiffness";
    else if (!InRange(dampingCoefficient, 0.0f, 1.0f))
        field = "ClothDesc.dampingCoefficient";
    else if (!InRange(friction, 0.0f, 1.0f))
        field = "ClothDesc.friction";
    else if (!IsFinite(pressure) || pressure < 0.0f)
        field = "ClothDesc.pressure";
    else if (!IsFinite(tearFactor) || tearFactor <= 1.0f)
        field = "ClothDesc.tearFactor";
    else if (!IsFinite(collisionResponseCoefficient) || collisionResponseCoefficient < 0.0f)
        field = "ClothDesc.collisionResponseCoefficient";
    else if (!InRange(attachmentResponseCoefficient, 0.0f, 1.0f))
        field = "ClothDesc.attachmentResponseCoefficient";
    else if (!IsFinite(attachmentTearFactor) || attachmentTearFactor <= 1.0f)
        field = "ClothDesc.attachmentTearFactor";
    else if (solverIterations < 1)
        field = "ClothDesc.solverIterations";
    else if (!IsFinite(externalAcceleration))
        field = "ClothDesc.externalAcceleration";
    else if (!IsFinite(wakeUpCounter) || wakeUpCounter < 0.0f)
        field = "ClothDesc.wakeUpCounter";
    else if (!IsFinite(sleepLinearVelocity) || sleepLinearVelocity < 0.0f)
        field = "ClothDesc.sleepLinearVelocity";
    else if (collisionGroup > 31)
        field = "ClothDesc.collisionGroup";
    // Written on success too, where it becomes null, so a caller can pass an uninitialised
    // pointer.
    if (outField != nullptr)
        *outField = field;
    return field == nullptr;
}

// Takes a reference on the mesh, which the destructor gives back. The soft body does not exist
// until build() has run, and most methods need it.
Cloth::Cloth(Scene& scene, ClothMesh& mesh) : m_Scene(&scene), m_Mesh(&mesh)
{
    ++mesh.m_References;
}

// The soft body keeps a pointer to its world info, so it goes first. It must already be out of the
// Bullet world, which releaseCloth sees to.
Cloth::~Cloth()
{
    delete m_Body;
    delete m_WorldInfo;
    KitDelete(m_Attachments);
    --m_Mesh->m_References;
}

// Expects a description that passed IsValid and runs once, right after construction. The order
// matters: nodes before faces, both materials and the faces before rebuildLinks, and rebuildLinks
// before updateMaterials, which reads the closedness found there.
bool Cloth::build(const ClothDesc& desc)
{
    const ClothMesh& mesh = *desc.clothMesh;
    m_Attachments = KitNew<KitVector<Attachment>>();
    m_MeshData = desc.meshData;
    m_Thickness = desc.thickness;
    m_SelfCollisionThickness = desc.selfCollisionThickness;
    m_Density = desc.density;
    m_BendingStiffness = desc.bendingStiffness;
    m_StretchingStiffness = desc.stretchingStiffness;
    m_Damping = desc.dampingCoefficient;
    m_Friction = desc.friction;
    m_Pressure = desc.pressure;
    m_TearFactor = desc.tearFactor;
    m_CollisionResponse = desc.collisionResponseCoefficient;
    m_AttachmentResponse = desc.attachmentResponseCoefficient;
    m_AttachmentTearFactor = desc.attachmentTearFactor;
    m_ExternalAcceleration = desc.externalAcceleration;
    m_WakeCounter = desc.wakeUpCounter;
    m_SleepVelocity = desc.sleepLinearVelocity;
    m_Flags = desc.flags;
    m_Group = desc.collisionGroup;
    userData = desc.userData;

    SceneState& state = m_Scene->state();
    // Each cloth has a world info of its own instead of sharing the world's. That lets beforeStep
    // switch gravity per cloth and lets the distance fields be cleared for one cloth alone.
    m_WorldInfo = new btSoftBodyWorldInfo();
    m_WorldInfo->air_density = 0.0f;
    m_WorldInfo->m_broadphase = state.broadphase;
    m_WorldInfo->m_dispatcher = state.dispatcher;
    m_WorldInfo->m_sparsesdf.Initialize();
    m_WorldInfo->m_sparsesdf.setDefaultVoxelsz(kDistanceFieldCell);
    // Reset is what puts the default cell size into use, so it has to follow setDefaultVoxelsz.
    // Later resets in shapesChanged keep the same size.
    m_WorldInfo->m_sparsesdf.Reset();

    const uint32_t count = mesh.getNbPoints();
    // Tearing appends vertices: the nodes never move in memory, so every pointer Bullet keeps to them stays valid.
    const uint32_t capacity = std::max(count, m_MeshData.verticesPosBegin != nullptr ? m_MeshData.maxVertices : 0u);
    m_Body = new btSoftBody(m_WorldInfo, 0, nullptr, nullptr);
    // tear() stops at a vertex room no larger than this capacity, or appends nothing when the mesh
    // already fills it. Raising that room without raising the reservation would let the array
    // move.
    m_Body->m_nodes.reserve(static_cast<int>(capacity));
    m_Body->setUserPointer(nullptr);
    m_Body->setUserIndex(int(m_Group));  // the scene's group table decides what the cloth meets
    m_Body->getCollisionShape()->setMargin(m_Thickness);
    // Rest positions are the mesh points placed in the world by the initial pose. The links take
    // their rest lengths from these, so they must stay parallel to the nodes; tear() appends to
    // them as well.
    m_RestPositions.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        m_RestPositions[i] = Transform(desc.globalPose, mesh.getPoints()[i]);
    // Each triangle gives a third of its area to each corner, so the vertex masses add up to
    // density x area. A single right triangle with legs of 1 has area 0.5; with density 0.3 each
    // corner weighs 0.3 x 0.1667 = 0.05.
    KitVector<float> area(count, 0.0f);
    const uint32_t* triangles = mesh.getTriangles();
    for (uint32_t t = 0; t < mesh.getNbTriangles(); ++t)
    {
        const uint32_t* v = triangles + size_t(t) * 3;
        const float third = TriangleArea(m_RestPositions[v[0]], m_RestPositions[v[1]], m_RestPositions[v[2]]) / 3.0f;
        for (int k = 0; k < 3; ++k)
            area[v[k]] += third;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        const float mass = m_Density * (area[i] > 0.0f ? area[i] : kLonelyVertexArea);
        m_Body->appendNode(ToBullet(m_RestPositions[i]), mass);
        // Kept beside the node because attaching a vertex overwrites its inverse mass with 0, and
        // release() needs the value back.
        m_Masses.push_back(mass);
        // A vertex of the mesh is its own parent; a vertex made by tearing records the one it was
        // split from.
        m_Parents.push_back(i);
    }
    for (uint32_t t = 0; t < mesh.getNbTriangles(); ++t)
    {
        const uint32_t* v = triangles + size_t(t) * 3;
        m_Body->appendFace(int(v[0]), int(v[1]), int(v[2]));
    }
    m_Body->appendMaterial();  // [1]: the bending links
    m_Body->m_cfg.piterations = static_cast<int>(desc.solverIterations);
    // Contacts with rigid bodies and anchors are fully hard. How much the bodies feel of them is
    // scaled afterwards in solve().
    m_Body->m_cfg.kCHR = 1.0f;
    m_Body->m_cfg.kAHR = 1.0f;
    m_Body->m_cfg.collisions = btSoftBody::fCollision::SDF_RS;
    rebuildLinks();
    updateMaterials();
    m_Body->setSoftBodySolver(state.softSolver);
    // Keeps Bullet from deactivating the cloth by its own rules; afterStep decides when it sleeps.
    m_Body->forceActivationState(DISABLE_DEACTIVATION);
    m_Body->updateNormals();
    m_Body->updateBounds();
    return true;
}

// The links made from the triangles: every edge once, and with bending the vertices opposite each shared edge.
void Cloth::rebuildLinks()
{
    btSoftBody& body = *m_Body;
    // Starts from nothing, so this can run again after a tear or a change of the bending flag. The
    // links are derived from the faces alone, which is why tear() only has to rewire faces.
    body.m_links.resize(0);
    std::map<std::pair<int, int>, int> edges;  // edge -> the vertex opposite it in the first triangle seen
    std::map<std::pair<int, int>, int> uses;   // edge -> how many triangles have it
    // The nodes are contiguous, so subtracting this pointer from a face's node pointer gives the
    // vertex index.
    const btSoftBody::Node* first = &body.m_nodes[0];
    auto link = [&](int a, int b, btSoftBody::Material* material, bool bending) {
        body.appendLink(a, b, material, false);
        btSoftBody::Link& made = body.m_links[body.m_links.size() - 1];
        const float rest = Length(m_RestPositions[a] - m_RestPositions[b]);
        // Bullet measures a new link from the current node positions, which after a tear are
        // stretched. Overwriting the length with the rest distance, and its square that the solver
        // compares with, keeps an edge of 0.10 stretched to 0.15 at rest length 0.10 instead of
        // relaxing it.
        made.m_rl = rest;
        made.m_c1 = rest * rest;
        made.m_bbending = bending ? 1 : 0;
    };
    for (int f = 0; f < body.m_faces.size(); ++f)
    {
        const btSoftBody::Face& face = body.m_faces[f];
        const int v[3] = {int(face.m_n[0] - first), int(face.m_n[1] - first), int(face.m_n[2] - first)};
        for (int k = 0; k < 3; ++k)
        {
            // The smaller index comes first, so two triangles that run along the edge in opposite
            // directions find the same key. Triangles (0, 1, 2) and (2, 1, 3) both reach edge {1,
            // 2}: the first stores opposite vertex 0, the second brings 3, and the bending link
            // joins 0 and 3.
            const int a = std::min(v[k], v[(k + 1) % 3]), b = std::max(v[k], v[(k + 1) % 3]);
            const int opposite = v[(k + 2) % 3];
            ++uses[{a, b}];
            auto found = edges.find({a, b});
            if (found == edges.end())
            {
                edges.emplace(std::make_pair(a, b), opposite);
                link(a, b, body.m_materials[0], false);
            }
            else if ((m_Flags & kClothBending) != 0 && found->second >= 0 && found->second != opposite)
            {
                link(found->second, opposite, body.m_materials[1], true);
                // Marks the edge as done, so a third triangle on it adds no further bending link.
                // Two triangles over the same three vertices never get here, since a link from a
                // vertex to itself is ruled out above.
                found->second = -1;
            }
        }
    }
    // Closed: every edge between exactly two triangles. Only a closed cloth encloses a volume to hold pressure.
    m_Closed = !uses.empty();
    // A tetrahedron has 6 edges used twice each and is closed; taking one of its triangles away
    // leaves 3 edges used once and opens it. An edge with three triangles also counts as open, and
    // so does a cloth without triangles. A tear that opens the cloth is noticed here when the
    // links are rebuilt.
    for (const auto& edge : uses)
        m_Closed = m_Closed && edge.second == 2;
    body.updateLinkConstants();
    body.updateArea();
}

// Copies the stored settings and flags into Bullet. It can be repeated freely, so the setters
// store a value and call it. It needs the second material and an up-to-date m_Closed.
void Cloth::updateMaterials()
{
    btSoftBody& body = *m_Body;
    body.m_materials[0]->m_kLST = m_StretchingStiffness;
    body.m_materials[1]->m_kLST = m_BendingStiffness;
    body.m_cfg.kDP = (m_Flags & kClothDamping) != 0 ? m_Damping : 0.0f;
    body.m_cfg.kDF = m_Friction;
    // Pressure needs both the flag and a closed cloth. beforeStep sets this value again each step,
    // as it also looks at the current volume.
    body.m_cfg.kPR = (m_Flags & kClothPressure) != 0 && m_Closed ? m_Pressure * kPressureScale : 0.0f;
    body.getCollisionShape()->setMargin(m_Thickness);
    const bool self = (m_Flags & kClothSelfCollision) != 0;
    body.m_cfg.collisions = btSoftBody::fCollision::SDF_RS | (self ? int(btSoftBody::fCollision::VF_SS) : 0);
    body.setSelfCollision(self);
    // The link constants contain the material stiffness, so a changed stiffness has no effect
    // until they are computed again.
    body.updateLinkConstants();
}

// Reports the error and returns true every time. Callers that must return false on bad input write
// "return !refuse(...)".
bool Cloth::refuse(const char* operation, float value) const
{
    m_Scene->getSdk().error(ErrorCode::InvalidParameter, __FILE__, __LINE__, "%s: invalid value %g", operation,
                            double(value));
    return true;
}

// The thickness doubles as Bullet's collision margin, hence the update. It is also the reach
// within which attachToShape takes a vertex.
void Cloth::setThickness(float thickness)
{
    if (!IsFinite(thickness) || thickness <= 0.0f)
    {
        refuse("setThickness", thickness);
        return;
    }
    m_Thickness = thickness;
    updateMaterials();
}

void Cloth::setSelfCollisionThickness(float thickness)
{
    if (!IsFinite(thickness) || thickness < 0.0f)
    {
        refuse("setSelfCollisionThickness", thickness);
        return;
    }
    m_SelfCollisionThickness = thickness;
}

void Cloth::setBendingStiffness(float stiffness)
{
    if (!InRange(stiffness, 0.0f, 1.0f))
    {
        refuse("setBendingStiffness", stiffness);
        return;
    }
    m_BendingStiffness = stiffness;
    updateMaterials();
}

// Unlike the bending stiffness, 0 is refused here, as in ClothDesc::IsValid.
void Cloth::setStretchingStiffness(float stiffness)
{
    if (!InRange(stiffness, 0.0f, 1.0f) || stiffness == 0.0f)
    {
        refuse("setStretchingStiffness", stiffness);
        return;
    }
    m_StretchingStiffness = stiffness;
    updateMaterials();
}

// The value is kept even while kClothDamping is off and comes into force when setFlags raises it.
void Cloth::setDampingCoefficient(float damping)
{
    if (!InRange(damping, 0.0f, 1.0f))
    {
        refuse("setDampingCoefficient", damping);
        return;
    }
    m_Damping = damping;
    updateMaterials();
}

void Cloth::setFriction(float friction)
{
    if (!InRange(friction, 0.0f, 1.0f))
    {
        refuse("setFriction", friction);
        return;
    }
    m_Friction = friction;
    updateMaterials();
}

// Stored in the kit's unit and scaled by kPressureScale on the way to Bullet. It acts while
// kClothPressure is set and the cloth is closed.
void Cloth::setPressure(float pressure)
{
    if (!IsFinite(pressure) || pressure < 0.0f)
    {
        refuse("setPressure", pressure);
        return;
    }
    m_Pressure = pressure;
    updateMaterials();
}

void Cloth::setTearFactor(float factor)
{
    if (!IsFinite(factor) || factor <= 1.0f)
    {
        refuse("setTearFactor", factor);
        return;
    }
    m_TearFactor = factor;
}

// Read by solve() when kClothCollisionTwoway is set. There is no upper limit: 1 passes Bullet's
// reaction to the bodies unchanged and a larger value amplifies it.
void Cloth::setCollisionResponseCoefficient(float coefficient)
{
    if (!IsFinite(coefficient) || coefficient < 0.0f)
    {
        refuse("setCollisionResponseCoefficient", coefficient);
        return;
    }
    m_CollisionResponse = coefficient;
}

void Cloth::setAttachmentResponseCoefficient(float coefficient)
{
    if (!InRange(coefficient, 0.0f, 1.0f))
    {
        refuse("setAttachmentResponseCoefficient", coefficient);
        return;
    }
    m_AttachmentResponse = coefficient;
}

void Cloth::setAttachmentTearFactor(float factor)
{
    if (!IsFinite(factor) || factor <= 1.0f)
    {
        refuse("setAttachmentTearFactor", factor);
        return;
    }
    m_AttachmentTearFactor = factor;
}

void Cloth::setExternalAcceleration(Vec3 acceleration)
{
    if (!IsFinite(acceleration))
    {
        // The report takes one number, so the components are added: if one of them is NaN or
        // infinite, the sum is not finite either and shows it.
        refuse("setExternalAcceleration", acceleration.x + acceleration.y + acceleration.z);
        return;
    }
    m_ExternalAcceleration = acceleration;
}

// The XOR picks out the bits that differ, and the links are rebuilt only if the bending bit is
// among them. The new flags must be stored first because rebuildLinks and updateMaterials read
// them.
void Cloth::setFlags(uint32_t flags)
{
    const bool bendingChanged = ((flags ^ m_Flags) & kClothBending) != 0;
    m_Flags = flags;
    if (bendingChanged)
        rebuildLinks();
    updateMaterials();
}

// Ties each free vertex that lies inside the shape or within the cloth's thickness of its surface,
// at its present position. Returns the number newly attached, so a second call for an unmoved
// shape gives 0.
uint32_t Cloth::attachToShape(const Shape& shape, uint32_t attachmentFlags)
{
    Actor& actor = shape.getActor();
    btRigidBody* rigid = actor.body();
    // A two-way request on a static or kinematic actor falls back to holding the vertex, as such a
    // body cannot be pulled. The choice is stored per attachment and is not revisited if the
    // actor's flags change later.
    const bool twoWay = (attachmentFlags & kAttachmentTwoway) != 0 && actor.isDynamic() && !actor.isKinematic();
    uint32_t attached = 0;
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
    {
        btSoftBody::Node& node = m_Body->m_nodes[i];
        float distance = 0.0f;
        if (!DistanceToShape(shape, node.m_x, distance) || distance > m_Thickness)
            continue;
        bool already = false;
        for (const Attachment& existing : *m_Attachments)
            already = already || existing.node == uint32_t(i);
        if (already)
            continue;
        // The position is stored in the frame of the Bullet body, which is the actor's mass frame
        // and not the actor pose. solve() maps it back with the same transform.
        Attachment attachment{uint32_t(i), &actor, rigid->getWorldTransform().invXform(node.m_x), attachmentFlags,
                              twoWay};
        // An anchor lets the solver pull on both sides. A held vertex gets inverse mass 0 instead,
        // so the solver cannot move it and solve() places it each step.
        if (twoWay)
            m_Body->appendAnchor(i, rigid, attachment.local, false, 1.0f);
        else
            node.m_im = 0.0f;
        m_Attachments->push_back(attachment);
        ++attached;
    }
    // The attached vertices sit inside the shape: collisions with its body would push them out again.
    if (attached > 0 && m_Body->m_collisionDisabledObjects.findLinearSearch(rigid) ==
                            m_Body->m_collisionDisabledObjects.size())
        m_Body->m_collisionDisabledObjects.push_back(rigid);
    return attached;
}

uint32_t Cloth::getNbAttachedVertices() const
{
    return static_cast<uint32_t>(m_Attachments->size());
}

// Replaces the counter even when the present one is larger. 0 is accepted: the cloth wakes and may
// fall asleep again at the end of the next step if it is slow enough.
void Cloth::wakeUp(float wakeCounter)
{
    if (!IsFinite(wakeCounter) || wakeCounter < 0.0f)
    {
        refuse("wakeUp", wakeCounter);
        return;
    }
    m_WakeCounter = wakeCounter;
    if (m_Sleeping)
    {
        m_Sleeping = false;
        m_Body->forceActivationState(DISABLE_DEACTIVATION);
    }
}

// Clearing the velocities makes the cloth start from rest when it wakes rather than resume an old
// motion. With the simulation state disabled, Bullet no longer predicts its motion.
void Cloth::putToSleep()
{
    m_Sleeping = true;
    m_WakeCounter = 0.0f;
    m_Body->forceActivationState(DISABLE_SIMULATION);
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
        m_Body->m_nodes[i].m_v.setZero();
}

bool Cloth::readVectors(const char* operation, const void* data, uint32_t count, uint32_t strideBytes,
                        KitVector<Vec3>& out) const
{
    // The count must match the present number of vertices, including those added by tearing, not
    // the number in the mesh.
    if (data == nullptr || count != getNbVertices() || strideBytes < 12)
    {
        m_Scene->getSdk().error(ErrorCode::InvalidParameter, __FILE__, __LINE__,
                                "%s: expected %u vertices %s", operation, getNbVertices(),
                                data == nullptr ? "(null array)" : "(wrong count or stride)");
        return false;
    }
    // Values go into a temporary that is swapped in once all of them proved finite, so a refused
    // call leaves the caller's array as it was. The memcpy allows a stride that leaves the floats
    // unaligned.
    KitVector<Vec3> read(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        std::memcpy(&read[i], static_cast<const uint8_t*>(data) + size_t(i) * strideBytes, sizeof(Vec3));
        if (!IsFinite(read[i]))
        {
            refuse(operation, read[i].x + read[i].y + read[i].z);
            return false;
        }
    }
    out.swap(read);
    return true;
}

bool Cloth::setConstrainPositions(const void* positions, uint32_t count, uint32_t strideBytes)
{
    return readVectors("setConstrainPositions", positions, count, strideBytes, m_ConstrainPositions);
}

// Normals are brought to length 1 because the projection multiplies them by distances. One too
// short to have a direction becomes zero, which leaves that vertex's limits centred on its target.
bool Cloth::setConstrainNormals(const void* normals, uint32_t count, uint32_t strideBytes)
{
    KitVector<Vec3> read;
    if (!readVectors("setConstrainNormals", normals, count, strideBytes, read))
        return false;
    for (Vec3& n : read)
    {
        const float length = Length(n);
        n = length > 1e-12f ? n * (1.0f / length) : Vec3{};
    }
    m_ConstrainNormals.swap(read);
    return true;
}

bool Cloth::setConstrainCoefficients(const ConstrainCoefficients* coefficients, uint32_t count)
{
    if (coefficients == nullptr || count != getNbVertices())
    {
        m_Scene->getSdk().error(ErrorCode::InvalidParameter, __FILE__, __LINE__,
                                "setConstrainCoefficients: expected %u vertices", getNbVertices());
        return false;
    }
    // All entries are checked before the first is stored, so a bad one keeps the earlier
    // coefficients in force. The bias only has to be finite; the projection clamps it to -1..1.
    for (uint32_t i = 0; i < count; ++i)
    {
        const ConstrainCoefficients& c = coefficients[i];
        if (!IsFinite(c.maxDistance) || c.maxDistance < 0.0f)
            return !refuse("setConstrainCoefficients", c.maxDistance);
        if (!IsFinite(c.maxDistanceBias))
            return !refuse("setConstrainCoefficients", c.maxDistanceBias);
        if (!IsFinite(c.collisionSphereRadius) || c.collisionSphereRadius < 0.0f)
            return !refuse("setConstrainCoefficients", c.collisionSphereRadius);
        if (!IsFinite(c.collisionSphereDistance))
            return !refuse("setConstrainCoefficients", c.collisionSphereDistance);
    }
    m_Coefficients.assign(coefficients, coefficients + count);
    return true;
}

bool Cloth::setPositions(const void* positions, uint32_t count, uint32_t strideBytes)
{
    KitVector<Vec3> read;
    if (!readVectors("setPositions", positions, count, strideBytes, read))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        btSoftBody::Node& node = m_Body->m_nodes[int(i)];
        // Bullet derives a node's velocity from the difference between present and previous
        // position. Setting both keeps the jump from turning into speed.
        node.m_x = node.m_q = ToBullet(read[i]);
        node.m_v.setZero();
        node.m_f.setZero();
    }
    m_Body->updateNormals();
    m_Body->updateBounds();
    return true;
}

// Positions and coefficients must both cover the present vertices. A tear raises the vertex count,
// so the constraints rest until both arrays are given again at the new size.
bool Cloth::hasConstraints() const
{
    const size_t count = size_t(getNbVertices());
    return m_Coefficients.size() == count && m_ConstrainPositions.size() == count;
}

ConstrainCoefficients Cloth::getConstrainCoefficient(uint32_t vertex) const
{
    return vertex < m_Coefficients.size() ? m_Coefficients[vertex] : ConstrainCoefficients{};
}

Vec3 Cloth::getConstrainPosition(uint32_t vertex) const
{
    return vertex < m_ConstrainPositions.size() ? m_ConstrainPositions[vertex] : Vec3{};
}

// The laws in the header: the collision sphere first, the maximum distance last so that it always holds.
void Cloth::projectOntoConstraints()
{
    if (!hasConstraints())
        return;
    // Normals are optional. Without a matching set the zero normal is used, and the bias then
    // shrinks the sphere without shifting it.
    const bool withNormals = m_ConstrainNormals.size() == m_ConstrainPositions.size();
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
    {
        btSoftBody::Node& node = m_Body->m_nodes[i];
        const ConstrainCoefficients& c = m_Coefficients[size_t(i)];
        const btVector3 target = ToBullet(m_ConstrainPositions[size_t(i)]);
        const btVector3 normal = withNormals ? ToBullet(m_ConstrainNormals[size_t(i)]) : btVector3(0, 0, 0);
        if (c.collisionSphereDistance > 0.0f && c.collisionSphereRadius > 0.0f)
        {
            // The sphere sits behind the target so that its surface passes collisionSphereDistance
            // below it. With target 0, normal +y, distance 0.1 and radius 1 the centre is at y =
            // -1.1, and a vertex at y = -0.5 is pushed out to y = -0.1. A vertex exactly at the
            // centre has no direction to leave by and stays.
            const btVector3 centre = target - normal * (c.collisionSphereDistance + c.collisionSphereRadius);
            const btVector3 out = node.m_x - centre;
            const btScalar length = out.length();
            if (length < c.collisionSphereRadius && length > 1e-12f)
                node.m_x = centre + out * (c.collisionSphereRadius / length);
        }
        // The bias shifts the allowed sphere along the normal and shrinks it by the same share.
        // With maxDistance 1 and bias 0.5 the radius is 0.5 and the centre 0.5 out, so the vertex
        // may lie 0 to 1 in front of the target along the normal, but not behind it.
        const float bias = std::clamp(c.maxDistanceBias, -1.0f, 1.0f);
        const float radius = c.maxDistance * (1.0f - std::fabs(bias));
        const btVector3 centre = target + normal * (bias * c.maxDistance);
        // A maximum distance of 0, or a bias of 1 or -1, leaves a single point. The vertex is
        // pinned there, and the division by length further down is never reached with a zero
        // length.
        if (radius <= 0.0f)
        {
            node.m_x = centre;
            node.m_v.setZero();
            continue;
        }
        const btVector3 offset = node.m_x - centre;
        const btScalar length = offset.length();
        if (length <= radius)
            continue;
        const btVector3 direction = offset / length;
        node.m_x = centre + direction * radius;
        // Only the part of the velocity that leads out of the sphere is removed, so the vertex can
        // still slide along the limit or move back in.
        const btScalar outward = node.m_v.dot(direction);
        if (outward > 0.0f)
            node.m_v -= direction * outward;
    }
}

uint32_t Cloth::getNbElements() const
{
    return uint32_t(m_Body->m_nodes.size()) + uint32_t(m_Body->m_faces.size());
}

uint32_t Cloth::getNbVertices() const
{
    return uint32_t(m_Body->m_nodes.size());
}

Vec3 Cloth::getPosition(uint32_t vertex) const
{
    return vertex < getNbVertices() ? FromBullet(m_Body->m_nodes[int(vertex)].m_x) : Vec3{};
}

// Bullet's volume is signed by the winding of the triangles, so the sign is dropped.
float Cloth::getVolume() const
{
    return std::fabs(m_Body->getVolume());
}

void Cloth::beforeStep(float dt)
{
    // Set again each step, so a change of the scene's gravity or of the cloth's gravity flag takes
    // effect in the next one.
    m_WorldInfo->m_gravity = (m_Flags & kClothGravity) != 0 ? ToBullet(m_Scene->getGravity()) : btVector3(0, 0, 0);
    m_WorldInfo->m_sparsesdf.GarbageCollect();
    if (m_Sleeping)
    {
        // A body the cloth hangs from moving wakes it.
        for (const Attachment& attachment : *m_Attachments)
            if (attachment.actor->body()->getLinearVelocity().length2() > 0.0f ||
                attachment.actor->body()->getAngularVelocity().length2() > 0.0f)
            {
                wakeUp(0.4f);
                break;
            }
    }
    // Tested a second time because the loop above may just have woken the cloth, which then takes
    // part in this same step.
    if (m_Sleeping)
    {
        // Contacts left from earlier would otherwise be solved for a cloth that does not move.
        m_Body->m_rcontacts.resize(0);
        return;
    }
    // An acceleration becomes a velocity change for this step: 10 over 1/60 s adds about 0.167.
    m_Body->addVelocity(ToBullet(m_ExternalAcceleration) * dt);
    // Pressure divides by the enclosed volume: a cloth squashed flat holds none this step.
    const bool holds = (m_Flags & kClothPressure) != 0 && m_Closed &&
                       std::fabs(m_Body->getVolume()) > kSmallestPressureVolume;
    // Decided anew each step, so pressure comes back by itself once the cloth has regained some
    // volume.
    m_Body->m_cfg.kPR = holds ? m_Pressure * kPressureScale : 0.0f;
}

// Runs after the rigid bodies' own step. It records the velocities of the bodies involved, lets
// Bullet solve the cloth, pushes vertices out of contacts, scales the reaction on the bodies,
// places held vertices and applies the constraints last. The velocities must be recorded before
// solveConstraints, which changes them.
void Cloth::solve(float dt)
{
    if (m_Sleeping)
    {
        m_Body->m_rcontacts.resize(0);
        return;
    }
    // Bodies the cloth meets this step, with their velocities before it acts on them.
    struct Touched
    {
        btRigidBody* body;
        btVector3 linear;
        btVector3 angular;
        float response;
    };
    KitVector<Touched> touched;
    // Records a body once, with the response of its first caller. Anchors are entered before
    // contacts, so a body that is both anchored and touched uses the attachment response. Bodies
    // with inverse mass 0 take no impulse and are left out.
    auto remember = [&touched](btRigidBody* body, float response) {
        if (body == nullptr || body->getInvMass() == 0.0f)
            return;
        for (const Touched& t : touched)
            if (t.body == body)
                return;
        touched.push_back({body, body->getLinearVelocity(), body->getAngularVelocity(), response});
    };
    // Without the two-way flag the response is 0, which makes the scaling below restore the
    // bodies' earlier velocities in full.
    const float collisionResponse = (m_Flags & kClothCollisionTwoway) != 0 ? m_CollisionResponse : 0.0f;
    for (const Attachment& attachment : *m_Attachments)
        if (attachment.anchored)
            remember(attachment.actor->body(), m_AttachmentResponse);
    for (int i = 0; i < m_Body->m_rcontacts.size(); ++i)
    {
        btSoftBody::RContact& contact = m_Body->m_rcontacts[i];
        // The kit's bodies carry their friction in materials, not in Bullet: the cloth's friction is the contact's.
        contact.m_c3 = m_Friction;
        // The upcast gives null for a collision object that is no rigid body, and remember()
        // ignores it.
        remember(const_cast<btRigidBody*>(btRigidBody::upcast(contact.m_cti.m_colObj)), collisionResponse);
    }
    m_Body->solveConstraints();
    // Bullet's contacts only push; under a load of links they let vertices creep in. No vertex ends the step past a
    // contact's surface (the shape's surface plus the thickness), nor keeps moving into it.
    for (int i = 0; i < m_Body->m_rcontacts.size(); ++i)
    {
        const btSoftBody::RContact& contact = m_Body->m_rcontacts[i];
        btSoftBody::Node& node = *contact.m_node;
        if (node.m_im <= 0.0f)
            continue;
        const btVector3& normal = contact.m_cti.m_normal;
        // Signed distance to the contact plane, negative once the vertex is past it. With normal
        // +y, offset -0.01 and a vertex at y = 0.004 the depth is -0.006, and subtracting normal x
        // depth lifts it to y = 0.01.
        const btScalar depth = normal.dot(node.m_x) + contact.m_cti.m_offset;
        if (depth < 0.0f)
            node.m_x -= normal * depth;
        const btScalar approach = normal.dot(node.m_v);
        if (approach < 0.0f)
            node.m_v -= normal * approach;
    }
    for (const Touched& t : touched)
    {
        // Blends between the velocity before and after the cloth acted. From 1 to 3 with response
        // 0.5 gives 1 + 2 x 0.5 = 2; response 0 gives back 1 and response 1 keeps 3.
        t.body->setLinearVelocity(t.linear + (t.body->getLinearVelocity() - t.linear) * t.response);
        t.body->setAngularVelocity(t.angular + (t.body->getAngularVelocity() - t.angular) * t.response);
    }
    // Held vertices follow their bodies exactly.
    for (const Attachment& attachment : *m_Attachments)
    {
        if (attachment.anchored)
            continue;
        btSoftBody::Node& node = m_Body->m_nodes[int(attachment.node)];
        const btRigidBody* rigid = attachment.actor->body();
        node.m_x = rigid->getWorldTransform() * attachment.local;
        // The velocity of that point on the turning body, so the offset is taken from the centre
        // of mass. The sleep test in afterStep then sees a held vertex move with its body.
        node.m_v = rigid->getVelocityInLocalPoint(node.m_x - rigid->getCenterOfMassPosition());
    }
    if ((m_Flags & kClothSelfCollision) != 0)
        m_Body->defaultCollisionHandler(m_Body);
    // Comes after contacts and held vertices, so the maximum distance has the last word over both.
    projectOntoConstraints();
    // Bullet refreshes the vertex normals here, so it follows the last change of position;
    // writeResults hands those normals out.
    m_Body->integrateMotion();
    (void)dt;
}

void Cloth::afterStep(float dt)
{
    // A sleeping cloth has nothing new to report.
    if (m_Sleeping)
        return;
    // Attachments are tested before tearing, on the links the step was solved with. The other way
    // round, a link could already be torn or replaced when its attachment is judged.
    breakAttachments();
    if ((m_Flags & kClothTearable) != 0 && tear())
    {
        // tear() leaves the links pointing at the old vertices, so they are rebuilt before
        // anything else uses them. updateMaterials follows because the cloth may no longer be
        // closed and then loses its pressure.
        rebuildLinks();
        updateMaterials();
        m_Body->updateNormals();
        m_Body->updateBounds();
    }
    // Sleep is not considered until the counter reaches 0: at 0.4 s and steps of 1/60 s that takes
    // about 24 steps.
    m_WakeCounter = std::max(0.0f, m_WakeCounter - dt);
    if (m_WakeCounter <= 0.0f)
    {
        float fastest = 0.0f;
        for (int i = 0; i < m_Body->m_nodes.size(); ++i)
            fastest = std::max(fastest, m_Body->m_nodes[i].m_v.length2());
        bool held = false;
        for (const Attachment& attachment : *m_Attachments)
            held = held || attachment.actor->body()->getLinearVelocity().length2() > 0.0f;
        // The fastest vertex decides. Speeds are compared squared, so m_SleepVelocity is a plain
        // speed, unlike the squared limits of BodyDesc. With a limit of 0 the test cannot pass and
        // the cloth does not fall asleep by itself.
        if (fastest < m_SleepVelocity * m_SleepVelocity && !held)
            putToSleep();
    }
    // Also runs in the step that puts the cloth to sleep, so the buffers hold its final resting
    // state.
    writeResults();
}

// A tearable attachment lets go of a vertex whose links are stretched beyond the attachment tear factor.
void Cloth::breakAttachments()
{
    KitVector<Attachment>& attachments = *m_Attachments;
    for (size_t a = 0; a < attachments.size();)
    {
        const Attachment& attachment = attachments[a];
        bool broken = false;
        if ((attachment.flags & kAttachmentTearable) != 0)
        {
            const btSoftBody::Node* node = &m_Body->m_nodes[int(attachment.node)];
            for (int l = 0; l < m_Body->m_links.size() && !broken; ++l)
            {
                const btSoftBody::Link& link = m_Body->m_links[l];
                if (link.m_bbending || (link.m_n[0] != node && link.m_n[1] != node))
                    continue;
                // One overstretched link is enough. With rest length 0.1 and factor 1.5 the vertex
                // comes loose once the link is longer than 0.15. Bending links do not count.
                broken = (link.m_n[0]->m_x - link.m_n[1]->m_x).length() > m_AttachmentTearFactor * link.m_rl;
            }
        }
        if (!broken)
        {
            ++a;
            continue;
        }
        // The reference points into the array, so the attachment is released before it is erased.
        // The index stays put afterwards because the next entry has moved into this place.
        release(attachment);
        attachments.erase(attachments.begin() + ptrdiff_t(a));
    }
}

// The vertex of an attachment moves freely again: its anchor goes, or its mass comes back.
void Cloth::release(const Attachment& attachment)
{
    btSoftBody::Node& node = m_Body->m_nodes[int(attachment.node)];
    if (attachment.anchored)
    {
        for (int i = 0; i < m_Body->m_anchors.size(); ++i)
            if (m_Body->m_anchors[i].m_node == &node)
            {
                // Swaps the anchor with the last one and drops it, which avoids shifting the rest;
                // the order of anchors is not kept.
                m_Body->m_anchors.swap(i, m_Body->m_anchors.size() - 1);
                m_Body->m_anchors.pop_back();
                break;
            }
        node.m_battach = 0;
    }
    else
    {
        // attachToShape set the inverse mass to 0. The stored mass is the one build() or tear()
        // gave the vertex.
        node.m_im = 1.0f / m_Masses[attachment.node];
    }
}

bool Cloth::tear()
{
    // Set when the vertex room runs out, after which the cloth stops looking for links to tear.
    if (m_Full)
        return false;
    btSoftBody& body = *m_Body;
    // Room counts all vertices, not just new ones, and both output arrays must hold them. A mesh
    // of 100 points with maxVertices 120 and maxParentIndices 110 can split 10 times. Without a
    // position or parent array the room is 0 and the cloth does not tear.
    const uint32_t vertexRoom = std::min(m_MeshData.verticesPosBegin != nullptr ? m_MeshData.maxVertices : 0u,
                                         m_MeshData.parentIndicesBegin != nullptr ? m_MeshData.maxParentIndices
                                                                                  : 0u);
    bool tore = false;
    const int linkCount = body.m_links.size();
    for (int l = 0; l < linkCount; ++l)
    {
        if (uint32_t(body.m_nodes.size()) >= vertexRoom)
        {
            m_Full = true;
            break;
        }
        const btSoftBody::Link& link = body.m_links[l];
        if (link.m_bbending || (link.m_n[0]->m_x - link.m_n[1]->m_x).length() <= m_TearFactor * link.m_rl)
            continue;
        // Split one end: the triangles around it past the plane through it, across the link, take the new vertex.
        for (int end = 0; end < 2; ++end)
        {
            // Either end may be split, and the first one that works is taken. The plane runs
            // through this end at right angles to the link, and a triangle counts as far when its
            // centre lies on the side of the other end.
            btSoftBody::Node* split = link.m_n[end];
            const btVector3 toward = link.m_n[1 - end]->m_x - split->m_x;
            KitVector<int> far;
            int around = 0;
            for (int f = 0; f < body.m_faces.size(); ++f)
            {
                const btSoftBody::Face& face = body.m_faces[f];
                if (face.m_n[0] != split && face.m_n[1] != split && face.m_n[2] != split)
                    continue;
                ++around;
                const btVector3 centre = (face.m_n[0]->m_x + face.m_n[1]->m_x + face.m_n[2]->m_x) / 3.0f;
                if ((centre - split->m_x).dot(toward) > 0.0f)
                    far.push_back(f);
            }
            // With no triangle on the far side there is nothing to move, and with all of them
            // there the old vertex would be left without triangles. Four triangles around the
            // vertex with two on the far side do split: those two take the copy and the others
            // keep the original.
            if (far.empty() || int(far.size()) == around)
                continue;
            const int parent = int(split - &body.m_nodes[0]);
            // The new vertex is free even when its parent is held.
            const float mass = m_Masses[size_t(parent)];
            body.appendNode(split->m_x, mass);
            m_Masses.push_back(mass);
            btSoftBody::Node& made = body.m_nodes[body.m_nodes.size() - 1];
            // The copy starts with the motion of its parent. The previous position matters too, as
            // Bullet derives the velocity from it.
            made.m_v = body.m_nodes[parent].m_v;
            made.m_q = body.m_nodes[parent].m_q;
            made.m_n = body.m_nodes[parent].m_n;
            // The rest position is copied rather than measured, so links rebuilt to the new vertex
            // keep the lengths of the untorn cloth.
            m_RestPositions.push_back(m_RestPositions[size_t(parent)]);
            // The direct parent, which may itself come from a tear: if 8 was split from 5 and 5
            // from 2, the entry for 8 is 5.
            m_Parents.push_back(uint32_t(parent));
            for (int f : far)
                for (btSoftBody::Node*& corner : body.m_faces[f].m_n)
                    if (corner == &body.m_nodes[parent])
                        corner = &made;
            tore = true;
            // At most one split per link, so the room check at the top of the loop covers every
            // vertex appended.
            break;
        }
    }
    return tore;
}

void Cloth::writeResults()
{
    const btSoftBody& body = *m_Body;
    const btSoftBody::Node* first = &body.m_nodes[0];
    // Counts are cut to what the caller's arrays hold, and the number written is reported back
    // through the count pointers.
    const uint32_t vertices = std::min(uint32_t(body.m_nodes.size()), m_MeshData.maxVertices);
    for (uint32_t i = 0; i < vertices; ++i)
    {
        const btSoftBody::Node& node = body.m_nodes[int(i)];
        if (m_MeshData.verticesPosBegin != nullptr)
        {
            // A btVector3 holds four floats, so the three that count are copied out first. memcpy
            // then works for strides that leave the target unaligned.
            const float xyz[3] = {node.m_x.x(), node.m_x.y(), node.m_x.z()};
            std::memcpy(static_cast<uint8_t*>(m_MeshData.verticesPosBegin) + size_t(i) * m_MeshData.verticesPosByteStride,
                        xyz, sizeof(xyz));
        }
        if (m_MeshData.verticesNormalBegin != nullptr)
        {
            btVector3 n = node.m_n;
            const float length = n.length();
            n = length > 1e-12f ? n / length : btVector3(0, 0, 0);
            const float xyz[3] = {n.x(), n.y(), n.z()};
            std::memcpy(static_cast<uint8_t*>(m_MeshData.verticesNormalBegin) +
                            size_t(i) * m_MeshData.verticesNormalByteStride,
                        xyz, sizeof(xyz));
        }
    }
    if (m_MeshData.numVerticesPtr != nullptr)
        *m_MeshData.numVerticesPtr = vertices;
    const bool shortIndices = (m_MeshData.flags & kMeshData16BitIndices) != 0;
    auto store = [shortIndices](void* base, uint32_t stride, uint32_t at, uint32_t value) {
        auto* to = static_cast<uint8_t*>(base) + size_t(at) * stride;
        if (shortIndices)
        {
            const uint16_t word = static_cast<uint16_t>(value);
            std::memcpy(to, &word, 2);
        }
        else
            std::memcpy(to, &value, 4);
    };
    // Cut down to whole triangles: with maxIndices 100, 99 indices are written at most.
    const uint32_t indices = std::min(uint32_t(body.m_faces.size()) * 3, m_MeshData.maxIndices / 3 * 3);
    if (m_MeshData.indicesBegin != nullptr)
        for (uint32_t i = 0; i < indices; ++i)
            store(m_MeshData.indicesBegin, m_MeshData.indicesByteStride, i,
                  uint32_t(body.m_faces[int(i / 3)].m_n[i % 3] - first));
    if (m_MeshData.numIndicesPtr != nullptr)
        *m_MeshData.numIndicesPtr = indices;
    const uint32_t parents = std::min(uint32_t(m_Parents.size()), m_MeshData.maxParentIndices);
    if (m_MeshData.parentIndicesBegin != nullptr)
        for (uint32_t i = 0; i < parents; ++i)
            store(m_MeshData.parentIndicesBegin, m_MeshData.parentIndicesByteStride, i, m_Parents[i]);
    if (m_MeshData.numParentIndicesPtr != nullptr)
        *m_MeshData.numParentIndicesPtr = parents;
}

// Must run before the actor's body is destroyed, since the body pointer is used here to clean up.
void Cloth::actorReleased(const Actor& actor)
{
    btRigidBody* rigid = actor.body();
    KitVector<Attachment>& attachments = *m_Attachments;
    for (size_t a = 0; a < attachments.size();)
    {
        if (attachments[a].actor != &actor)
        {
            ++a;
            continue;
        }
        release(attachments[a]);
        attachments.erase(attachments.begin() + ptrdiff_t(a));
    }
    // The soft body holds bare pointers to the rigid body, in this list and in its contacts. Both
    // are cleared so that the next step does not follow them.
    m_Body->m_collisionDisabledObjects.remove(rigid);
    m_Body->m_rcontacts.resize(0);
    // Its shapes' distance fields go with it: a later shape at the same address must not find them.
    shapesChanged();
}

void Cloth::shapesChanged()
{
    // Drops all cached distance cells, which Bullet fills again as vertices query them. Needed
    // when a shape's geometry changes, because the cells are cached per shape.
    m_WorldInfo->m_sparsesdf.Reset();
}

Cloth* Scene::createCloth(const ClothDesc& desc)
{
    const char* field = nullptr;
    if (!desc.IsValid(&field))
    {
        m_Sdk->error(ErrorCode::InvalidParameter, __FILE__, __LINE__, "createCloth: invalid cloth description (%s)",
                     field);
        return nullptr;
    }
    const MeshData& data = desc.meshData;
    // A stride is checked only if its array is given. A position or normal needs 12 bytes for
    // three floats, an index 2 or 4 bytes depending on the 16-bit flag.
    if ((data.verticesPosBegin != nullptr && data.verticesPosByteStride < 12) ||
        (data.verticesNormalBegin != nullptr && data.verticesNormalByteStride < 12) ||
        (data.indicesBegin != nullptr &&
         data.indicesByteStride < ((data.flags & kMeshData16BitIndices) != 0 ? 2u : 4u)) ||
        (data.parentIndicesBegin != nullptr &&
         data.parentIndicesByteStride < ((data.flags & kMeshData16BitIndices) != 0 ? 2u : 4u)))
    {
        m_Sdk->error(ErrorCode::InvalidParameter, __FILE__, __LINE__, "createCloth: invalid mesh data strides");
        return nullptr;
    }
    Cloth* cloth = KitNew<Cloth>(*this, *desc.clothMesh);
    // The soft body is made here, so this has to come before it is added to the world.
    cloth->build(desc);
    m_State->world->addSoftBody(cloth->softBody(), 1 << 6, -1);
    m_State->cloths.push_back(cloth);
    // Fills the caller's arrays with the starting state, so they can be used before the first
    // step.
    cloth->writeResults();
    return cloth;
}

void Scene::releaseCloth(Cloth& cloth)
{
    SceneState& state = *m_State;
    auto found = std::find(state.cloths.begin(), state.cloths.end(), &cloth);
    if (found == state.cloths.end())
    {
        m_Sdk->error(ErrorCode::InvalidOperation, __FILE__, __LINE__, "releaseCloth: the cloth is not in this scene");
        return;
    }
    // The world keeps a pointer to the soft body, so it is taken out before the cloth that owns it
    // is deleted.
    state.world->removeSoftBody(cloth.softBody());
    state.cloths.erase(found);
    KitDelete(&cloth);
}

uint32_t Scene::getNbCloths() const
{
    return static_cast<uint32_t>(m_State->cloths.size());
}

Cloth* const* Scene::getCloths() const
{
    // The pointer is into the scene's own array, so creating or releasing a cloth can invalidate
    // it.
    return m_State->cloths.data();
}

void KitWorld::internalSingleStepSimulation(btScalar timeStep)
{
    for (Cloth* cloth : m_State->cloths)
        cloth->beforeStep(timeStep);
    // Hands the solver the present list of soft bodies, so cloths added or removed since the last
    // step are accounted for.
    m_State->softSolver->optimize(getSoftBodyArray());
    // The bodies: cloth motion is predicted with them and their collisions with the cloth are found.
    btDiscreteDynamicsWorld::internalSingleStepSimulation(timeStep);
    // Stands in for the solving that Bullet's soft-body world would do, which is why the
    // rigid-body base class is called above. Going through the soft-body version as well would
    // solve each cloth twice.
    for (Cloth* cloth : m_State->cloths)
        cloth->solve(timeStep);
    // A loop of its own, because solving one cloth can change the velocity of a body that another
    // hangs from, and afterStep reads those velocities for its sleep test.
    for (Cloth* cloth : m_State->cloths)
        cloth->afterStep(timeStep);
}
} // namespace physkit
