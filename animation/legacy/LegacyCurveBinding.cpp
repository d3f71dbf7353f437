// LegacyCurveBinding: the Animation component's curve keys, their binding to live objects and the value writes.
#include "animation/legacy/LegacyCurveBinding.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "animation/clips/AnimationClip.h"
#include "animation/legacy/AnimationState.h"
#include "core/OpenHashTable.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/ObjectTypeTree.h"
#include "object/Transform.h"
#include "render/Mesh.h"
#include "render/Renderer.h"
#include "render/SkinnedMeshRenderer.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/ScriptingRuntime.h"
#include "serialize/TypeTree.h"
#include "shaders/FastPropertyName.h"
#include "shaders/Material.h"

namespace
{
// Hashes 0 and 1 are reserved for the table's empty and deleted markers. HashCurveID never returns
// less than 2, so no real key can equal a marker, and a clip record can use 0 for a hash not yet
// computed.
constexpr int32_t kEmptyHash = 0;
constexpr int32_t kDeletedHash = 1;
constexpr uint32_t kBoolMetaFlag = 0x100;
constexpr uint32_t kNameIDMask = 0xFFFFFF;
// Longer material indices are refused rather than wrapped: no renderer has that many materials.
constexpr size_t kMaxMaterialIndexDigits = 9;
constexpr float kBoolThreshold = 0.001f;

// Shifts in four bits per byte and folds the top four bits back into bits 4 to 7 before clearing
// them. The result therefore stays below 2^28 and the next shift loses nothing. For "ab", 0x61
// becomes 0x610 + 0x62 = 0x672.
uint32_t ElfHash(const char* text)
{
    uint32_t h = 0;
    for (const char* c = text; *c != '\0'; ++c)
    {
        // Bytes enter as signed values, so texts above 0x7F hash as they always did.
        h = (h << 4) + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(*c)));
        const uint32_t g = h & 0xF0000000u;
        if (g != 0)
            h ^= g >> 24;
        h &= ~g;
    }
    return h;
}

struct CurveIDHasher
{
    // The hash was computed when the key was made, so growing or probing the table never reads the
    // strings again.
    uint64_t operator()(const CurveID& key) const { return static_cast<uint32_t>(key.hash); }
};

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// One tree per native class ID, owned by the map. It is null outside CreateTypeTreeCache and
// DestroyTypeTreeCache; BindGenericField then makes a tree for each call and deletes it.
std::map<int32_t, TypeTree*>* gTypeTreeCache = nullptr;

// The material grammar: ["[" digits "]" "."] name ["." component].
bool BindMaterialAttribute(const char* attribute, CurveBinding& out)
{
    uint32_t materialIndex = 0;
    const char* rest = attribute;
    if (*rest == '[')
    {
        const char* digit = rest + 1;
        uint64_t value = 0;
        size_t digits = 0;
        while (*digit >= '0' && *digit <= '9')
        {
            // Nine digits reach at most 999999999, which fits the 32-bit index below.
            if (++digits > kMaxMaterialIndexDigits)
                return false;
            value = value * 10 + static_cast<uint64_t>(*digit - '0');
            ++digit;
        }
        // Refuses "[]", an unclosed bracket, and an index without the dot after it. "[2]._Color.g"
        // passes with index 2 and leaves "_Color.g" in rest.
        if (digits == 0 || digit[0] != ']' || digit[1] != '.')
            return false;
        materialIndex = static_cast<uint32_t>(value);
        rest = digit + 2;
    }
    // Searched from rest, not from attribute, so the dot after the bracket isn't taken for the one
    // before the component.
    const char* dot = std::strchr(rest, '.');
    const std::string propertyName = dot != nullptr ? std::string(rest, dot) : std::string(rest);
    FastPropertyName name;
    name.Init(propertyName.c_str());
    // Packs the whole binding into 32 bits: kind in bits 0 to 3, property name index in bits 4 to
    // 27, component in bits 28 to 31. ApplyFloatValue unpacks the same layout, so both must change
    // together. Name index 5 with component 3 gives 0x30000050 plus the kind.
    const uint32_t nameBits = (static_cast<uint32_t>(name.index) & kNameIDMask) << 4;
    uint32_t type = kBoundMaterialFloat;
    uint32_t component = 0;
    if (dot != nullptr)
    {
        const char selector = dot[1];
        const size_t length = std::strlen(attribute);
        // Scale and offset take their axis from the last letter of the attribute:
        // "_MainTex.offset.y" has selector 'o' and last letter 'y', hence component 3. Components
        // 0 and 1 are scale x and y, 2 and 3 offset x and y.
        const char last = length != 0 ? attribute[length - 1] : '\0';
        type = kBoundMaterialVector;
        switch (selector)
        {
        case 'r':
            // Only a lone "r" is accepted here, so "_Color.rgb" binds nothing.
            if (dot[2] != '\0')
                return false;
            component = 0;
            break;
        case 'x': component = 0; break;
        case 'g':
        case 'y': component = 1; break;
        case 'b':
        case 'z': component = 2; break;
        case 'a':
        case 'w': component = 3; break;
        case 's':
            type = kBoundMaterialScaleOffset;
            component = last == 'x' ? 0 : 1;
            break;
        case 'o':
            type = kBoundMaterialScaleOffset;
            component = last == 'x' ? 2 : 3;
            break;
        default: return false;
        }
    }
    out.type = static_cast<int32_t>(component << 28 | type | nameBits);
    // Not a real address: the material index travels in the pointer field, and ApplyFloatValue
    // casts it back. It must never be dereferenced.
    out.address = reinterpret_cast<void*>(static_cast<uintptr_t>(materialIndex));
    return true;
}

// Looks the attribute up in the target's type tree and turns the node into an address plus a value
// kind. Returns false for an unknown path, for a field without a usable location and for a type
// not handled here; out is written only on success.
bool BindGenericField(int32_t classID, Object& target, const char* attribute, CurveBinding& out)
{
    TypeTree scriptTree;
    const TypeTree* tree = nullptr;
    const uint8_t* instanceBegin = nullptr;
    const uint8_t* instanceEnd = nullptr;
    if (classID == ClassIDs::MonoBehaviour)
    {
        auto& behaviour = static_cast<MonoBehaviour&>(target);
        ScriptingObjectPtr instance = behaviour.GetInstance();
        if (instance == nullptr)
            return false;
        // The bounds of the managed object, used below to tell script fields that lie inside the
        // instance from values stored elsewhere.
        instanceBegin = reinterpret_cast<const uint8_t*>(instance);
        instanceEnd = instanceBegin + ScriptingClassGetInstanceSize(behaviour.GetScriptClass());
        // The tree depends on the script: made for this binding only.
        GenerateTypeTree(target, scriptTree, 0);
        tree = &scriptTree;
    }
    else
    {
        // The first object bound of a native class supplies the tree for all later ones. That
        // works because the native address is built from a byte offset and the current target, not
        // from a pointer stored in the tree.
        tree = FindCachedTypeTree(classID);
        if (tree == nullptr)
        {
            auto* made = new TypeTree();
            GenerateTypeTree(target, *made, 0);
            if (gTypeTreeCache != nullptr)
                (*gTypeTreeCache)[classID] = made;
            tree = made;
        }
    }
    const TypeTree* node = FindTypeTreeNodeByPath(*tree, attribute);
    bool found = node != nullptr;
    if (found && classID == ClassIDs::MonoBehaviour)
    {
        const auto* direct = static_cast<const uint8_t*>(node->m_DirectPtr);
        // A script field counts when its direct pointer falls inside the managed instance or when
        // it has a byte offset in the native object. A pointer outside the instance isn't a field
        // that a curve can write.
        found = (direct != nullptr && direct >= instanceBegin && direct < instanceEnd) || node->m_ByteOffset != -1;
    }
    else if (found)
        found = node->m_ByteOffset != -1;
    if (found)
    {
        const TypeTreeString& typeName = node->m_Type;
        if (typeName == "float")
            out.type = kBoundFloat;
        else if (typeName == "bool" || (typeName == "UInt8" && (node->m_MetaFlag & kBoolMetaFlag) != 0))
            out.type = kBoundBool;
        else if (typeName == "PPtr<Material>")
            out.type = kBoundMaterialRef;
        else if (typeName == "PPtr<Sprite>")
            out.type = kBoundSpriteRef;
        else
            found = false;
    }
    // The offset wins when there is one; the direct pointer serves only script fields that have
    // none. The node belongs to the tree, so this has to be read before the tree is deleted.
    if (found)
        out.address = node->m_ByteOffset != -1 ? reinterpret_cast<uint8_t*>(&target) + node->m_ByteOffset
                                              : const_cast<void*>(node->m_DirectPtr);
    // A tree made only now is dropped without the cache.
    if (classID != ClassIDs::MonoBehaviour && gTypeTreeCache == nullptr)
        delete tree;
    return found;
}

// Returns the first match in component order, so with two components of the same class only the
// first is animated. Material keys resolve to the game object's renderer, since the material is
// reached through it at write time.
Object* FindTargetObject(GameObject& gameObject, const CurveID& key)
{
    if (key.classID == ClassIDs::GameObject)
        return &gameObject;
    // The class comes from the clip's data: one no class can have binds nothing.
    if (key.classID < 0 || key.classID >= kClassIDBound)
        return nullptr;
    for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        const int32_t componentClass = gameObject.GetComponentClassIDAtIndex(i);
        if (key.classID == ClassIDs::Material)
        {
            if (IsDerivedFrom(componentClass, ClassIDs::Renderer))
                return gameObject.GetComponentAtIndex(i);
            continue;
        }
        if (key.classID == ClassIDs::MonoBehaviour)
        {
            // A script key needs its script: without one it matches no behaviour, as the class ID
            // alone can't tell two scripts apart.
            if (componentClass != ClassIDs::MonoBehaviour || key.script == nullptr)
                continue;
            auto* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentAtIndex(i));
            if (behaviour != nullptr && behaviour->GetScriptInstanceID() == key.script->GetInstanceID())
                return behaviour;
            continue;
        }
        if (IsDerivedFrom(componentClass, key.classID))
            return gameObject.GetComponentAtIndex(i);
    }
    return nullptr;
}

// marked is sorted.
bool IsMarked(const std::vector<Transform*>& marked, Transform* transform)
{
    return std::binary_search(marked.begin(), marked.end(), transform);
}

// Lists the topmost animated transforms in hierarchy order. The walk stops at a marked transform,
// so an animated child below an animated parent isn't listed separately.
void CollectAnimatedTransforms(Transform& root, const std::vector<Transform*>& marked,
                               std::vector<InstanceID>& out)
{
    if (IsMarked(marked, &root))
    {
        out.push_back(root.GetInstanceID());
        return;
    }
    for (int32_t i = 0; i < root.GetChildCount(); ++i)
        if (Transform* child = root.GetChildAt(i))
            CollectAnimatedTransforms(*child, marked, out);
}

const Object* ResolveScript(const FloatCurve& curve)
{
    return ResolveObjectRef(curve.script.GetInstanceID());
}

// Stores the computed hash in the clip's record, so later binds skip the string work. A path
// changed afterwards would keep its old hash unless that is set back to 0. The key borrows the
// path's characters: the record must outlive it unchanged.
template <class Record>
CurveID TransformCurveID(Record& record, const char* attribute)
{
    if (record.hash == 0)
        record.hash = HashCurveID(record.path.c_str(), attribute);
    return CurveID{record.path.c_str(), attribute, ClassIDs::Transform, nullptr, record.hash};
}

// Unlike transform keys, this one carries the class and the resolved script. Neither enters the
// hash, so equality has to compare them.
CurveID FloatCurveID(FloatCurve& record)
{
    if (record.hash == 0)
        record.hash = HashCurveID(record.path.c_str(), record.attribute.c_str());
    return CurveID{record.path.c_str(), record.attribute.c_str(), record.classID, ResolveScript(record), record.hash};
}

// Every key of the clip, in binding order; visit(key, curve, keyCount).
template <class Visit>
void ForEachClipCurve(AnimationClip& clip, Visit&& visit)
{
    for (QuaternionCurve& record : clip.GetRotationCurves())
        visit(TransformCurveID(record, "m_LocalRotation"), &record.curve, record.curve.GetKeyCount());
    for (Vector3Curve& record : clip.GetPositionCurves())
        visit(TransformCurveID(record, "m_LocalPosition"), &record.curve, record.curve.GetKeyCount());
    for (Vector3Curve& record : clip.GetScaleCurves())
        visit(TransformCurveID(record, "m_LocalScale"), &record.curve, record.curve.GetKeyCount());
    for (FloatCurve& record : clip.GetFloatCurves())
        visit(FloatCurveID(record), &record.curve, record.curve.GetKeyCount());
}
} // namespace

// The cheap integers are compared first, the strings last. Keys with the same path and attribute
// on different components share a hash and are told apart by class and script.
bool CurveID::operator==(const CurveID& other) const
{
    return hash == other.hash && classID == other.classID && script == other.script &&
           std::strcmp(path, other.path) == 0 && std::strcmp(attribute, other.attribute) == 0;
}

// The XOR is symmetric, so equal path and attribute texts cancel out and give 4. Such collisions
// cost only extra comparisons, because equality checks the strings. An empty path with attribute
// "a" gives 0 ^ 4 ^ 0x61 = 0x65.
int32_t HashCurveID(const char* path, const char* attribute)
{
    const auto hash = static_cast<int32_t>(ElfHash(path) ^ 4u ^ ElfHash(attribute));
    return hash < 2 ? 2 : hash;
}

struct CurveIDSet::Table
{
    OpenHashTable<CurveID, int32_t, CurveIDHasher> keys{1024};
    int32_t count = 0;
};

CurveIDSet::CurveIDSet() : table(new Table())
{
    // The markers differ only in their hash, which is enough for operator== to separate them. Both
    // are set before a key can be inserted.
    table->keys.SetEmptyKey(CurveID{"", "", -1, nullptr, kEmptyHash}, -1);
    table->keys.SetDeletedKey(CurveID{"", "", -1, nullptr, kDeletedHash}, -1);
}

CurveIDSet::~CurveIDSet()
{
    delete table;
}

// Gives each new key the next index, and a known key the index it already has: inserting A, B, A
// returns 0, 1, 0 and leaves the size at 2. Indices therefore stay dense, which lets them address
// both the bound curves and each state's curve table. Returns -1 when the table hands back its
// end.
int32_t CurveIDSet::Insert(const CurveID& key)
{
    const auto inserted = table->keys.Insert(key, table->count);
    if (inserted.first == table->keys.End())
        return -1;
    if (inserted.second)
        ++table->count;
    return inserted.first->value;
}

int32_t CurveIDSet::Find(const CurveID& key) const
{
    const auto found = table->keys.Find(key);
    return found == table->keys.End() ? -1 : found->value;
}

int32_t CurveIDSet::Size() const
{
    return table->count;
}

// Pairs come in bucket order, not in index order, so a caller must place results by the index in
// the pair.
void CurveIDSet::Collect(std::vector<std::pair<CurveID, int32_t>>& out) const
{
    out.clear();
    for (const auto& bucket : table->keys)
        out.emplace_back(bucket.key, bucket.value);
}

void CreateTypeTreeCache()
{
    if (gTypeTreeCache == nullptr)
        gTypeTreeCache = new std::map<int32_t, TypeTree*>();
}

// Bindings hold field addresses and never tree nodes, so those made earlier don't depend on the
// cache.
void DestroyTypeTreeCache()
{
    if (gTypeTreeCache == nullptr)
        return;
    for (auto& entry : *gTypeTreeCache)
        delete entry.second;
    delete gTypeTreeCache;
    gTypeTreeCache = nullptr;
}

// The cache keeps ownership: the tree is valid until DestroyTypeTreeCache.
const TypeTree* FindCachedTypeTree(int32_t classID)
{
    if (gTypeTreeCache == nullptr)
        return nullptr;
    const auto found = gTypeTreeCache->find(classID);
    return found != gTypeTreeCache->end() ? found->second : nullptr;
}

// Adds every curve, even those with fewer than two keys that AssignStateCurves later skips. A
// property can thus have a slot that no state drives.
void AddClipCurveIDs(CurveIDSet& set, AnimationClip& clip)
{
    ForEachClipCurve(clip, [&set](const CurveID& key, const void*, int32_t) { set.Insert(key); });
}

bool BindCurve(int32_t classID, Object& target, const char* attribute, CurveBinding& out)
{
    out = CurveBinding{};
    if (classID == ClassIDs::Transform)
    {
        auto& transform = static_cast<Transform&>(target);
        // The address leads straight to the transform's stored value, so writing through it
        // bypasses the setters. BindAllCurves reports the affected parts in changeMask for that
        // reason.
        if (std::strcmp(attribute, "m_LocalPosition") == 0)
            out = {kBoundPosition, const_cast<Vector3f*>(&transform.GetLocalPosition())};
        else if (std::strcmp(attribute, "m_LocalScale") == 0)
            out = {kBoundScale, const_cast<Vector3f*>(&transform.GetLocalScale())};
        else if (std::strcmp(attribute, "m_LocalRotation") == 0)
            out = {kBoundRotation, const_cast<Quaternionf*>(&transform.GetLocalRotation())};
        // Any other transform attribute falls through to the type tree lookup at the end.
        if (out.type != kBoundNone)
            return true;
    }
    else if (classID == ClassIDs::GameObject && std::strcmp(attribute, "m_IsActive") == 0)
    {
        out = {kBoundActive, &target};
        return true;
    }
    else if (classID == ClassIDs::SkinnedMeshRenderer && StartsWith(attribute, "blendShape."))
    {
        auto& renderer = static_cast<SkinnedMeshRenderer&>(target);
        const char* shapeName = attribute + std::strlen("blendShape.");
        if (Mesh* mesh = renderer.GetMesh())
        {
            const auto& channels = mesh->m_Shapes.channels;
            for (size_t i = 0; i < channels.size(); ++i)
                if (channels[i].name == shapeName)
                {
                    // The channel index sits above the four kind bits: channel 3 gives 48 plus the
                    // kind, and ApplyFloatValue gets 3 back by shifting right by four. An unknown
                    // shape name falls through to the generic lookup.
                    out = {static_cast<int32_t>(i) * 16 + kBoundBlendShape, &renderer};
                    return true;
                }
        }
    }
    else if (classID == ClassIDs::Material)
        return BindMaterialAttribute(attribute, out);
    if (BindGenericField(classID, target, attribute, out))
        return true;
    out = CurveBinding{};
    return false;
}

// Rebuilds the bound curves so that slot i belongs to the key with index i in the set. The entries
// hold raw addresses into live objects, so they have to be rebuilt once a target is gone;
// targetInstanceID is kept to detect that.
void BindAllCurves(const CurveIDSet& set, Transform& root, LabeledArray<LegacyBoundCurve>& bound,
                   std::vector<InstanceID>& animatedTransforms, int32_t& changeMask)
{
    bound.ResizeDown(0);
    const auto count = static_cast<uint64_t>(set.Size());
    // With no keys a null result isn't a failure, and the function goes on to clear its outputs.
    if (bound.AppendSlots(count) == nullptr && count != 0)
        return;
    // A key that can't be bound keeps this default entry of type 0. Slots are never dropped, since
    // that would shift the indices which the states' curve tables rely on.
    for (LegacyBoundCurve& entry : bound)
        entry = LegacyBoundCurve{};
    animatedTransforms.clear();
    changeMask = 0;
    std::vector<Transform*> marked;
    std::vector<std::pair<CurveID, int32_t>> keys;
    set.Collect(keys);
    for (const auto& [key, index] : keys)
    {
        GameObject* gameObject = nullptr;
        // An empty path means the root itself, which needs no search by path.
        if (key.path[0] == '\0')
            gameObject = root.GetGameObjectPtr();
        else if (Transform* found = root.FindByPath(key.path))
            gameObject = found->GetGameObjectPtr();
        if (gameObject == nullptr)
            continue;
        Object* target = FindTargetObject(*gameObject, key);
        if (target == nullptr)
            continue;
        CurveBinding binding;
        if (!BindCurve(key.classID, *target, key.attribute, binding))
            continue;
        if (key.classID == ClassIDs::Transform)
        {
            marked.push_back(static_cast<Transform*>(target));
            // Compared by prefix, whereas BindCurve wants the full name: an attribute that names
            // part of a position and binds through the type tree still sets the position bit.
            if (StartsWith(key.attribute, "m_LocalRotation"))
                changeMask |= kRotationChanged;
            else if (StartsWith(key.attribute, "m_LocalPosition"))
                changeMask |= kPositionChanged;
            else if (StartsWith(key.attribute, "m_LocalScale"))
                changeMask |= kScaleChanged;
        }
        LegacyBoundCurve& entry = bound[static_cast<uint64_t>(index)];
        entry.targetInstanceID = target->GetInstanceID();
        entry.target = binding.address;
        entry.type = binding.type;
        entry.stateMask = 0;
        entry.targetObject = target;
    }
    // IsMarked does a binary search, so the sort must come first. Duplicates, as from a position
    // and a rotation curve on one transform, do no harm.
    std::sort(marked.begin(), marked.end());
    CollectAnimatedTransforms(root, marked, animatedTransforms);
}

// Run it with the same set that numbered the bound curves, otherwise the table's indices point at
// other properties. The table is allocated even when the clip is gone. If a clip has two usable
// curves for one key, the later one wins.
void AssignStateCurves(const CurveIDSet& set, AnimationState& state)
{
    state.AllocateCurveTable(set.Size());
    AnimationClip* clip = state.GetClip();
    if (clip == nullptr)
        return;
    StateCurveEntry* table = state.GetCurveTable();
    ForEachClipCurve(*clip, [&](const CurveID& key, const void* curve, int32_t keyCount) {
        // A curve with fewer than two keys leaves its slot untouched, so the state has no say in
        // that property.
        if (keyCount < 2)
            return;
        const int32_t index = set.Find(key);
        if (index >= 0)
            table[index] = curve;
    });
}

// Writes one sampled value to a bound target. Kinds without a case here, such as position,
// rotation and scale, are ignored. The target must still be alive, since nothing here checks
// targetInstanceID.
void ApplyFloatValue(const LegacyBoundCurve& bound, float value)
{
    // Any value clearly away from zero switches on, negative ones too: -0.5 is on, while 0.0005
    // and exactly 0.001 are off.
    const bool on = value > kBoolThreshold || value < -kBoolThreshold;
    switch (bound.type & 0xF)
    {
    case kBoundFloat: *static_cast<float*>(bound.target) = value; break;
    case kBoundBool: *static_cast<uint8_t*>(bound.target) = on ? 1 : 0; break;
    case kBoundBlendShape:
        static_cast<SkinnedMeshRenderer*>(bound.targetObject)
            ->SetBlendShapeWeight(static_cast<uint32_t>(bound.type) >> 4, value);
        break;
    case kBoundActive: static_cast<GameObject*>(bound.targetObject)->SetSelfActive(on); break;
    case kBoundMaterialFloat:
    case kBoundMaterialVector:
    case kBoundMaterialScaleOffset:
    {
        auto* renderer = static_cast<Renderer*>(bound.targetObject);
        const auto materialIndex = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(bound.target));
        // Checked at each write, because the renderer's material count can change after binding. A
        // negative count is treated as 0.
        if (materialIndex >= static_cast<uint64_t>(std::max(renderer->GetMaterialCount(), 0)))
            return;
        Material* material = renderer->GetUniqueMaterial(static_cast<int32_t>(materialIndex));
        if (material == nullptr)
            return;
        // Unsigned, so that shifting down the top component bits can't drag in a sign.
        const auto type = static_cast<uint32_t>(bound.type);
        const FastPropertyName name(static_cast<int32_t>((type >> 4) & kNameIDMask));
        const auto component = static_cast<int32_t>(type >> 28);
        if ((type & 0xF) == kBoundMaterialFloat)
            material->SetFloat(name, value);
        else if ((type & 0xF) == kBoundMaterialVector)
            material->SetColorComponent(name, component, value);
        else
            material->SetTextureScaleOffsetComponent(name, component, value);
        break;
    }
    default: break;
    }
}

// Shares out a total weight of 1, with earlier groups served first. Layers 1, 1, 0 with weights
// 0.25, 0.25, 1 give the first group 0.5 in all and leave 0.5 for the second, so the results are
// 0.25, 0.25, 0.5. States of one layer must be adjacent to be counted together.
void CalculateLayerWeights(const int32_t* layers, const float* weights, const bool* counted, int32_t count,
                           float* outWeights)
{
    // Every change of layer along the list starts a group; a group without counted states takes nothing.
    float remaining = 1.0f;
    float total = 0.0f;
    for (int32_t begin = 0; begin < count;)
    {
        int32_t end = begin + 1;
        while (end < count && layers[end] == layers[begin])
            ++end;
        float sum = 0.0f;
        for (int32_t i = begin; i < end; ++i)
            if (counted[i])
                sum += weights[i];
        // A group summing to more than 1 is scaled down to what remains, while a smaller sum isn't
        // scaled up: two weights of 1 in the first group get 0.5 each.
        const float factor = remaining / std::max(sum, 1.0f);
        // The clamp covers sums above 1, which would otherwise leave a negative share for the
        // later groups.
        remaining = std::max(remaining - remaining * sum, 0.0f);
        for (int32_t i = begin; i < end; ++i)
        {
            outWeights[i] = counted[i] ? weights[i] * factor : 0.0f;
            total += outWeights[i];
        }
        begin = end;
    }
    // Normalises so the results add up to 1: a lone state of weight 0.3 ends at 1. A total of
    // 0.0001 or less yields all zeros instead of a division by almost nothing.
    for (int32_t i = 0; i < count; ++i)
        outWeights[i] = total > 0.0001f ? outWeights[i] / total : 0.0f;
}
