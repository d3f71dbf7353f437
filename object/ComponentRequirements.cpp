// ComponentRequirements: which engine component classes need, exclude or may repeat one another on a game object.
#include "object/ComponentRequirements.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <set>

#include "core/InitCleanupRegistrar.h"
#include "core/MemoryManager.h"
#include "object/ClassIDs.h"

namespace
{
struct ComponentRequirementTables
{
    std::map<int32_t, std::vector<int32_t>> required;
    std::map<int32_t, std::vector<int32_t>> conflicting;
    std::set<int32_t> multipleAllowed;
    bool built = false;
};

struct RequirementRow
{
    const char* className;
    const char* otherClassName;
};

constexpr RequirementRow kRequirementRows[] = {
    {"Renderer", "Transform"},
    {"MeshFilter", "Transform"},
    {"ParticleAnimator", "Transform"},
    {"EllipsoidParticleEmitter", "Transform"},
    {"WorldParticleCollider", "Transform"},
    {"ParticleSystem", "Transform"},
    {"ParticleSystemRenderer", "Transform"},
    {"Camera", "Transform"},
    {"Light", "Transform"},
    {"SpriteRenderer", "Transform"},
    {"Rigidbody", "Transform"},
    {"Rigidbody2D", "Transform"},
    {"Collider2D", "Transform"},
    {"Joint2D", "Transform"},
    {"Joint2D", "Rigidbody2D"},
    {"GUIElement", "Transform"},
    {"AudioSource", "Transform"},
    {"AudioListener", "Transform"},
    {"AudioReverbZone", "Transform"},
    {"AudioLowPassFilter", "AudioBehaviour"},
    {"AudioEchoFilter", "AudioBehaviour"},
    {"AudioDistortionFilter", "AudioBehaviour"},
    {"AudioReverbFilter", "AudioBehaviour"},
    {"AudioHighPassFilter", "AudioBehaviour"},
    {"AudioChorusFilter", "AudioBehaviour"},
    {"TextMesh", "Transform"},
    {"TextMesh", "MeshRenderer"},
    {"Collider", "Transform"},
    {"Joint", "Rigidbody"},
    {"ConstantForce", "Rigidbody"},
    {"FlareLayer", "Camera"},
    {"GUILayer", "Camera"},
    {"Halo", "Transform"},
    {"Canvas", "RectTransform"},
    {"Cloth", "Transform"},
    {"ClothRenderer", "InteractiveCloth"},
    {"SkinnedCloth", "SkinnedMeshRenderer"},
};

constexpr const char* kPhysics3DClasses[] = {"Rigidbody", "Collider", "Joint", "ConstantForce"};
constexpr const char* kPhysics2DClasses[] = {"Rigidbody2D", "Collider2D", "Joint2D"};
constexpr RequirementRow kSpriteConflictRows[] = {
    {"MeshFilter", "SpriteRenderer"},
    {"MeshRenderer", "SpriteRenderer"},
    {"SpriteRenderer", "MeshFilter"},
    {"SpriteRenderer", "MeshRenderer"},
};

constexpr const char* kMultipleAllowedClasses[] = {
    "SpringJoint2D",     "DistanceJoint2D", "HingeJoint2D",    "SliderJoint2D", "WheelJoint2D",
    "HingeJoint",        "FixedJoint",      "CharacterJoint",  "ConfigurableJoint", "SpringJoint",
    "AudioSource",       "OffMeshLink",     "Skybox",          "MonoBehaviour", "NetworkView",
    "BoxCollider",       "SphereCollider",  "CapsuleCollider", "MeshCollider",  "CircleCollider2D",
    "BoxCollider2D",     "EdgeCollider2D",  "PolygonCollider2D",
};

ComponentRequirementTables* gComponentRequirementTables = nullptr;

void CreateComponentRequirementTables()
{
    if (gComponentRequirementTables != nullptr)
        return;
    void* memory = AllocWithLabel(sizeof(ComponentRequirementTables), alignof(ComponentRequirementTables),
                                  kMemResource, kAllocateOptionNone, __FILE__, __LINE__);
    if (memory != nullptr)
        gComponentRequirementTables = new (memory) ComponentRequirementTables();
}

void DestroyComponentRequirementTables()
{
    if (gComponentRequirementTables == nullptr)
        return;
    gComponentRequirementTables->~ComponentRequirementTables();
    FreeWithLabel(gComponentRequirementTables, kMemResource);
    gComponentRequirementTables = nullptr;
}

InitCleanupRegistrar gComponentRequirementRegistrar(CreateComponentRequirementTables,
                                                    DestroyComponentRequirementTables, 0);

// Names resolve through the class-ID table rather than the registry, so every class is known by its ID.
int32_t RequirementClassIDByName(const char* name)
{
    for (const ClassIDInfo& info : GetClassIDTable())
        if (std::strcmp(info.name, name) == 0)
            return info.classID;
    return -1;
}

bool RequirementTableDerivesFrom(int32_t classID, int32_t baseClassID)
{
    for (const ClassIDInfo* info = FindClassIDInfo(classID); info != nullptr; info = FindClassIDInfo(info->baseClassID))
        if (info->classID == baseClassID)
            return true;
    return false;
}

void RequirementInsertSorted(std::vector<int32_t>& list, int32_t classID)
{
    auto position = std::lower_bound(list.begin(), list.end(), classID);
    if (position == list.end() || *position != classID)
        list.insert(position, classID);
}

// Enters the row for the class and every class derived from it; unknown names enter nothing.
void RequirementEnterRow(std::map<int32_t, std::vector<int32_t>>& table, const char* className,
                         const char* otherClassName)
{
    const int32_t classID = RequirementClassIDByName(className);
    const int32_t otherClassID = RequirementClassIDByName(otherClassName);
    if (classID < 0 || otherClassID < 0)
        return;
    for (const ClassIDInfo& info : GetClassIDTable())
        if (RequirementTableDerivesFrom(info.classID, classID))
            RequirementInsertSorted(table[info.classID], otherClassID);
}

ComponentRequirementTables& RequirementTables()
{
    CreateComponentRequirementTables();
    if (!gComponentRequirementTables->built)
        BuildComponentRequirementTable();
    return *gComponentRequirementTables;
}
} // namespace

void BuildComponentRequirementTable()
{
    CreateComponentRequirementTables();
    ComponentRequirementTables& tables = *gComponentRequirementTables;
    tables.required.clear();
    tables.conflicting.clear();
    tables.multipleAllowed.clear();
    for (const RequirementRow& row : kRequirementRows)
        RequirementEnterRow(tables.required, row.className, row.otherClassName);
    for (const RequirementRow& row : kSpriteConflictRows)
        RequirementEnterRow(tables.conflicting, row.className, row.otherClassName);
    for (const char* physics3D : kPhysics3DClasses)
        for (const char* physics2D : kPhysics2DClasses)
            RequirementEnterRow(tables.conflicting, physics3D, physics2D);
    for (const char* physics2D : kPhysics2DClasses)
        for (const char* physics3D : kPhysics3DClasses)
            RequirementEnterRow(tables.conflicting, physics2D, physics3D);
    for (const char* name : kMultipleAllowedClasses)
        if (const int32_t classID = RequirementClassIDByName(name); classID >= 0)
            tables.multipleAllowed.insert(classID);
    tables.built = true;
}

const std::vector<int32_t>& GetRequiredComponentClasses(int32_t classID)
{
    return RequirementTables().required[classID];
}

const std::vector<int32_t>& GetConflictingComponentClasses(int32_t classID)
{
    return RequirementTables().conflicting[classID];
}

bool AllowsMultipleComponents(int32_t classID)
{
    return RequirementTables().multipleAllowed.count(classID) != 0;
}
