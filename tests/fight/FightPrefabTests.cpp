// FightPrefabTests: the fight's prefabs as the game's Data folder holds them (build/Data, dumped by tavix-data): the
// fight scene's pools and the pooled prefabs they hold, the units with their kind behaviours and the children their
// behaviours find with the toolkit sprites those read (from the fight's collection and clip libraries in the
// resources), the pickups' kinds and sprites, the wave templates naming pools, the set pieces' breakable pickups,
// the kinematic bodies of the boxes that meet in trigger contacts, and the control schemes' prefabs.
#include "tests/fight/BuiltDataTest.h"
#include "tests/names/check/ContentData.h"

#include "game/names/FightNames.h"
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/names/SpriteNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace names = game::names;
using content_check::ObjectRef;

std::string LowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The kind behaviour a unit of an attack kind carries: 6 and 7 drops, 8 the bomb, 9 the thrown object, 10 the trap,
// every other kind a walker (the base or one of its three subclasses).
bool BehaviourFitsKind(const std::string& cls, int kind)
{
    if (kind == 6 || kind == 7)
        return cls == "DropAttack";
    if (kind == 8)
        return cls == "BouncingBomb";
    if (kind == 9)
        return cls == "ThrownObject";
    if (kind == 10)
        return cls == "GroundTrap";
    return cls == "WalkingAttack" || cls == "ReturnableWalker" || cls == "HomingWalker" || cls == "BobbingWalker";
}

// The children a kind behaviour finds by name, besides the unit's own marker, badge and body.
std::vector<std::string> ChildrenOfBehaviour(const std::string& cls)
{
    if (cls == "DropAttack")
        return {names::kDropSpriteChildName, names::kDropExtraChildName, names::kDropShadowChildName};
    if (cls == "BouncingBomb")
        return {names::kMainSpriteChildName, names::kShadowChildName};
    if (cls == "ThrownObject")
        return {names::kThrownPartName1, names::kThrownPartName2, names::kThrownPartName3, names::kThrownPartName4};
    if (cls == "GroundTrap")
        return {names::kMainSpriteChildName, names::kTrapOverlayChildName};
    return {names::kWalkerSpriteChildName, names::kWalkerShadowChildName};
}

class FightPrefabs : public BuiltDataTest {
protected:
    static const nlohmann::json& Fields(const ObjectRef& ref)
    {
        static const nlohmann::json empty = nlohmann::json::object();
        const nlohmann::json* object = s_data->Object(ref);
        return object != nullptr && object->contains("fields") ? (*object)["fields"] : empty;
    }

    // The class of a script component, by its script's class name; "" for another component.
    static std::string ScriptClass(const ObjectRef& component)
    {
        const nlohmann::json& fields = Fields(component);
        if (!fields.contains("m_Script"))
            return "";
        const std::optional<ObjectRef> script = s_data->Resolve(component.file, fields["m_Script"]);
        return script ? Fields(*script).value("m_ClassName", std::string()) : std::string();
    }

    // The game object's script component of the class.
    static std::optional<ObjectRef> Script(const ObjectRef& gameObject, const std::string& cls)
    {
        for (const ObjectRef& component : s_data->ComponentsOf(gameObject, "MonoBehaviour"))
            if (ScriptClass(component) == cls)
                return component;
        return std::nullopt;
    }

    static std::vector<std::string> ScriptClasses(const ObjectRef& gameObject)
    {
        std::vector<std::string> classes;
        for (const ObjectRef& component : s_data->ComponentsOf(gameObject, "MonoBehaviour"))
            classes.push_back(ScriptClass(component));
        return classes;
    }

    // The game object a component sits on.
    static std::optional<ObjectRef> OwnerOf(const ObjectRef& component)
    {
        return s_data->Resolve(component.file, Fields(component)["m_GameObject"]);
    }

    static std::set<std::string> ChildNames(const ObjectRef& gameObject)
    {
        std::set<std::string> names;
        for (const ObjectRef& child : s_data->ChildrenOf(gameObject))
            names.insert(s_data->NameOf(child));
        return names;
    }

    // The game object of a resource path, as Resources.Load finds it.
    static std::optional<ObjectRef> Resource(const char* path)
    {
        const auto map = s_data->ResourceMap();
        if (map)
            for (const auto& [stored, ref] : *map)
                if (stored == LowerCase(path))
                    return ref;
        return std::nullopt;
    }

    static bool IsGameObject(const std::optional<ObjectRef>& ref)
    {
        const nlohmann::json* object = ref ? s_data->Object(*ref) : nullptr;
        return object != nullptr && (*object)["class"] == "GameObject";
    }

    // The tag number the tag manager gives a tag (the tags past the engine's own count from 20000).
    static int TagNumber(const char* tag)
    {
        const nlohmann::json* manager = s_data->MainDataObject("TagManager");
        if (manager == nullptr)
            return -1;
        const nlohmann::json& tags = (*manager)["fields"]["tags"];
        for (size_t i = 0; i < tags.size(); ++i)
            if (tags[i] == tag)
                return 20000 + static_cast<int>(i);
        return -1;
    }

    static std::string FightFile()
    {
        const auto scenes = s_data->SceneNames();
        if (!scenes)
            return "";
        const auto at = std::find(scenes->begin(), scenes->end(), names::FightSceneName);
        return at == scenes->end() ? "" : content_check::ContentData::LevelFileName(at - scenes->begin());
    }

    // The script component of the class on the fight scene's object of the name.
    static std::optional<ObjectRef> SceneScript(const char* objectName, const std::string& cls)
    {
        for (const ObjectRef& gameObject : s_data->GameObjectsOfFile(FightFile()))
            if (s_data->NameOf(gameObject) == objectName)
                return Script(gameObject, cls);
        return std::nullopt;
    }

    // The fight scene's pools: each pool's name (its prefab's name) and the prefab's game object, in list order.
    static std::vector<std::pair<std::string, ObjectRef>> Pools()
    {
        std::vector<std::pair<std::string, ObjectRef>> pools;
        const std::string file = FightFile();
        for (const ObjectRef& gameObject : s_data->GameObjectsOfFile(file)) {
            const std::optional<ObjectRef> pool = Script(gameObject, "ObjectPool");
            if (!pool)
                continue;
            for (const nlohmann::json& entry : Fields(*pool)["pools"]) {
                const std::optional<ObjectRef> pooled = s_data->Resolve(file, entry["prefab"]);
                const std::optional<ObjectRef> prefab = pooled ? OwnerOf(*pooled) : std::nullopt;
                EXPECT_TRUE(prefab && ScriptClass(*pooled) == "PooledObject") << "a pool's prefab is no pooled object";
                if (prefab)
                    pools.emplace_back(s_data->NameOf(*prefab), *prefab);
            }
        }
        return pools;
    }

    static std::map<std::string, ObjectRef> PoolsByName()
    {
        std::map<std::string, ObjectRef> byName;
        for (const auto& [name, prefab] : Pools())
            EXPECT_TRUE(byName.emplace(name, prefab).second) << "two pools named " << name;
        return byName;
    }

    // The clips of the object's legacy animation, by name.
    static std::set<std::string> ClipNames(const ObjectRef& gameObject)
    {
        std::set<std::string> found;
        for (const ObjectRef& animation : s_data->ComponentsOf(gameObject, "Animation"))
            for (const nlohmann::json& clip : Fields(animation)["m_Animations"])
                if (const std::optional<ObjectRef> ref = s_data->Resolve(gameObject.file, clip))
                    found.insert(Fields(*ref).value("m_Name", std::string()));
        return found;
    }

    // The resources' variant that a collection shows on the fallback platform: for a stub, as the run time loads it,
    // its first key's entry in the toolkit settings' index, the holder of the entry's resource name (through the
    // resource map) and the holder's object; otherwise the collection itself.
    static std::optional<ObjectRef> FallbackVariant(const ObjectRef& collection)
    {
        const nlohmann::json& fields = Fields(collection);
        if (!fields.value("hasPlatformVariants", false))
            return collection;
        const std::string key = fields["platformAssetKeys"][0].get<std::string>();
        const std::optional<ObjectRef> settings = Resource(names::ToolkitSettingsResourceName);
        if (!settings)
            return std::nullopt;
        for (const nlohmann::json& entry : Fields(*settings)["resourceIndex"])
            if (entry.value("assetKey", "") == key) {
                const std::string path = names::ResourcePathPrefix + entry.value("resourceName", "");
                const std::optional<ObjectRef> holder = Resource(path.c_str());
                return holder ? s_data->Resolve(holder->file, Fields(*holder)["heldObject"]) : std::nullopt;
            }
        return std::nullopt;
    }

    // A toolkit sprite of the prefabs: its collection is the fight's collection of the resources, its index a sprite
    // there, and an animated one's clip of the resources' library starts on that sprite.
    static void ExpectSpriteOfTheFightsCollection(const ObjectRef& sprite, bool animated)
    {
        const nlohmann::json& fields = Fields(sprite);
        const std::optional<ObjectRef> collection = s_data->Resolve(sprite.file, fields["sourceCollection"]);
        ASSERT_TRUE(collection);
        EXPECT_EQ(collection->file, "resources.assets");
        EXPECT_EQ(ScriptClass(*collection), "sp2dSpriteCollectionData");
        const std::optional<ObjectRef> variant = FallbackVariant(*collection);
        ASSERT_TRUE(variant);
        const nlohmann::json& records = Fields(*variant)["spriteRecords"];
        const int index = fields.value("spriteIndex", -1);
        ASSERT_TRUE(index >= 0 && static_cast<size_t>(index) < records.size()) << index;
        EXPECT_FALSE(records[static_cast<size_t>(index)]["name"].get<std::string>().empty());
        if (!animated)
            return;
        const std::optional<ObjectRef> library = s_data->Resolve(sprite.file, fields["legacyLibrary"]);
        ASSERT_TRUE(library);
        EXPECT_EQ(library->file, "resources.assets");
        const nlohmann::json& clips = Fields(*library)["clipList"];
        const int clip = fields.value("legacyClipIndex", -1);
        ASSERT_TRUE(clip >= 0 && static_cast<size_t>(clip) < clips.size()) << clip;
        const nlohmann::json& first = clips[static_cast<size_t>(clip)]["frameList"][0];
        EXPECT_EQ(first.value("frameSpriteIndex", -1), index);
        const std::optional<ObjectRef> frameCollection = s_data->Resolve(library->file, first["frameCollection"]);
        ASSERT_TRUE(frameCollection);
        EXPECT_EQ(frameCollection->pathID, collection->pathID);
    }

    // Every trigger box of the game object and its descendants sits on an object with a kinematic rigid body, so
    // the physics reports contacts between boxes moved by their transforms. Answers the boxes' objects without one.
    static std::vector<std::string> TriggersWithoutKinematicBody(const ObjectRef& root)
    {
        std::vector<std::string> missing;
        for (const ObjectRef& gameObject : s_data->GameObjectsBelow(root)) {
            bool trigger = false;
            for (const ObjectRef& box : s_data->ComponentsOf(gameObject, "BoxCollider"))
                trigger = trigger || Fields(box).value("m_IsTrigger", false);
            if (!trigger)
                continue;
            const std::vector<ObjectRef> bodies = s_data->ComponentsOf(gameObject, "Rigidbody");
            if (bodies.empty() || !Fields(bodies.front()).value("m_IsKinematic", false))
                missing.push_back(s_data->NameOf(gameObject));
        }
        return missing;
    }

    // A sprite effect: a sprite of the fight's collection on its own object, and one clip that plays by itself, once.
    static void ExpectAnEffectShowingASpriteWhileItsOneClipPlaysOnce(const ObjectRef& prefab)
    {
        constexpr int kWrapOnce = 1;
        EXPECT_TRUE(Script(prefab, "SpriteEffect"));
        const std::optional<ObjectRef> sprite = Script(prefab, "sp2dSprite");
        ASSERT_TRUE(sprite);
        ExpectSpriteOfTheFightsCollection(*sprite, false);
        const std::vector<ObjectRef> animations = s_data->ComponentsOf(prefab, "Animation");
        ASSERT_EQ(animations.size(), 1u);
        const nlohmann::json& animation = Fields(animations[0]);
        EXPECT_TRUE(animation.value("m_PlayAutomatically", false));
        ASSERT_EQ(animation["m_Animations"].size(), 1u);
        const std::optional<ObjectRef> clip = s_data->Resolve(prefab.file, animation["m_Animations"][0]);
        ASSERT_TRUE(clip);
        EXPECT_EQ(s_data->Resolve(prefab.file, animation["m_Animation"]), clip);
        EXPECT_EQ(Fields(*clip).value("m_WrapMode", 0), kWrapOnce);
    }
};

TEST_F(FightPrefabs, EveryPoolHoldsAPooledPrefabAndEveryPooledPrefabHasAPool)
{
    ASSERT_TRUE(s_loaded) << "the Data folder " << TAVIX_DATA_FOLDER << " could not be dumped";
    const std::map<std::string, ObjectRef> pools = PoolsByName();
    ASSERT_FALSE(pools.empty());
    // The pools the fight's code names: the sound player's carriers and the periodic spawner's traps.
    EXPECT_EQ(pools.count(names::AudioPoolName), 1u);
    EXPECT_EQ(pools.count(names::kPeriodicPoolName), 1u);
    std::set<std::string> files;
    for (const auto& [name, prefab] : pools)
        files.insert(prefab.file);
    // A pooled prefab of those files that no pool holds would never be spawned.
    std::vector<std::string> unpooled;
    for (const std::string& file : files)
        for (const ObjectRef& gameObject : s_data->GameObjectsOfFile(file))
            if (Script(gameObject, "PooledObject") && pools.count(s_data->NameOf(gameObject)) == 0)
                unpooled.push_back(s_data->NameOf(gameObject));
    EXPECT_EQ(unpooled, std::vector<std::string>{});
    const auto audio = pools.find(names::AudioPoolName);
    ASSERT_NE(audio, pools.end());
    EXPECT_TRUE(Script(audio->second, "PooledAudio"));
    EXPECT_EQ(s_data->ComponentsOf(audio->second, "AudioSource").size(), 1u);
}

TEST_F(FightPrefabs, TheUnitsCarryTheirKindsBehaviourAndTheChildrenItFinds)
{
    ASSERT_TRUE(s_loaded) << "the Data folder " << TAVIX_DATA_FOLDER << " could not be dumped";
    const int unitTag = TagNumber(names::kUnitTag);
    ASSERT_GE(unitTag, 20000);
    std::set<std::string> behaviours;
    std::set<int> kinds;
    for (const auto& [name, prefab] : Pools()) {
        const std::optional<ObjectRef> unit = Script(prefab, "BossUnit");
        if (!unit)
            continue;
        SCOPED_TRACE(name);
        const int kind = Fields(*unit).value("kind", -1);
        kinds.insert(kind);
        EXPECT_EQ(Fields(prefab).value("m_Tag", 0), unitTag);
        for (const char* cls : {"SpawnValueCarrier", "DepthSortItem", "PooledObject"})
            EXPECT_TRUE(Script(prefab, cls)) << cls;
        std::string behaviour;
        for (const std::string& cls : ScriptClasses(prefab))
            if (BehaviourFitsKind(cls, kind))
                behaviour = cls;
        ASSERT_FALSE(behaviour.empty()) << "no behaviour of kind " << kind;
        behaviours.insert(behaviour);
        const std::set<std::string> children = ChildNames(prefab);
        std::vector<std::string> wanted = ChildrenOfBehaviour(behaviour);
        wanted.insert(wanted.end(), {names::kMarkerChildName, names::kTierBadgeChildName, names::kTierBodyChildName});
        for (const std::string& child : wanted)
            EXPECT_EQ(children.count(child), 1u) << child;
        EXPECT_EQ(TriggersWithoutKinematicBody(prefab), std::vector<std::string>{});
    }
    // A unit of every walker class, both drop variants, the bomb, the thrown object and the trap.
    for (const char* cls : {"WalkingAttack", "ReturnableWalker", "HomingWalker", "BobbingWalker", "DropAttack",
                            "BouncingBomb", "ThrownObject", "GroundTrap"})
        EXPECT_EQ(behaviours.count(cls), 1u) << cls;
    for (int kind : {6, 7, 8, 9, 10})
        EXPECT_EQ(kinds.count(kind), 1u) << kind;
}

TEST_F(FightPrefabs, TheUnitsChildrenShowTheFightsSpritesOfTheClassesTheirBehavioursRead)
{
    ASSERT_TRUE(s_loaded) << "the Data folder " << TAVIX_DATA_FOLDER << " could not be dumped";
    // The children a behaviour reads as animated sprites; every other child it finds by name is a plain sprite (an
    // animated one would do too, being a sprite). The bomb's combo marker mirrors its animated main sprite.
    const std::set<std::string> animated = {names::kTierBadgeChildName, names::kTierBodyChildName,
                                            names::kWalkerSpriteChildName, names::kDropSpriteChildName,
                                            names::kDropExtraChildName, names::kMainSpriteChildName,
                                            names::kTrapOverlayChildName};
    size_t sprites = 0;
    for (const auto& [name, prefab] : Pools()) {
        const std::optional<ObjectRef> unit = Script(prefab, "BossUnit");
        if (!unit)
            continue;
        std::string behaviour;
        for (const std::string& cls : ScriptClasses(prefab))
            if (BehaviourFitsKind(cls, Fields(*unit).value("kind", -1)))
                behaviour = cls;
        std::vector<std::string> wanted = ChildrenOfBehaviour(behaviour);
        wanted.insert(wanted.end(), {names::kMarkerChildName, names::kTierBadgeChildName, names::kTierBodyChildName});
        for (const ObjectRef& child : s_data->ChildrenOf(prefab)) {
            const std::string childName = s_data->NameOf(child);
            if (std::find(wanted.begin(), wanted.end(), childName) == wanted.end())
                continue;
            SCOPED_TRACE(name + "/" + childName);
            const bool needsAnimated = animated.count(childName) != 0 ||
                                       (behaviour == "BouncingBomb" && (childName == names::kMarkerChildName ||
                                                                        childName == names::kShadowChildName));
            const std::optional<ObjectRef> still = Script(child, "sp2dSprite");
            const std::optional<ObjectRef> moving = Script(child, "sp2dAnimatedSprite");
            ASSERT_TRUE(moving || (still && !needsAnimated));
            const ObjectRef sprite = moving ? *moving : *still;
            ExpectSpriteOfTheFightsCollection(sprite, moving.has_value());
            ++sprites;
        }
    }
    EXPECT_GT(sprites, 0u);
}

TEST_F(FightPrefabs, ThePickupsCarryTheKindsOfTheirCategoriesAndShowTheirBodyLabelAndShadow)
{
    ASSERT_TRUE(s_loaded) << "the Data folder " << TAVIX_DATA_FOLDER << " could not be dumped";
    const std::string file = FightFile();
    const std::optional<ObjectRef> spawner = SceneScript(names::kGameFlowObjectName, "PickupSpawner");
    ASSERT_TRUE(spawner);
    // The spawner's prefabs in its field order and the pickup kind each category gives: the coins' two forms, heal,
    // multiplier, shield, clear, power, freeze and the premium currency.
    const struct {
        const char* field;
        int kind;
    } categories[] = {{"prefabCategory0A", 0}, {"prefabCategory0B", 1}, {"prefabCategory1", 2},
                      {"prefabCategory2", 3},  {"prefabCategory3", 4},  {"prefabCategory4", 5},
                      {"prefabCategory5", 6},  {"prefabCategory6", 7},  {"prefabCategory7", 10}};
    const std::map<std::string, ObjectRef> pools = PoolsByName();
    std::vector<ObjectRef> pickups;
    for (const auto& c : categories) {
        SCOPED_TRACE(c.field);
        const std::optional<ObjectRef> prefab = s_data->Resolve(file, Fields(*spawner)[c.field]);
        ASSERT_TRUE(IsGameObject(prefab));
        const std::optional<ObjectRef> item = Script(*prefab, "PickupItem");
        ASSERT_TRUE(item);
        EXPECT_EQ(Fields(*item).value("kind", -1), c.kind);
        EXPECT_FALSE(Script(*prefab, "DropPlacer"));
        EXPECT_EQ(pools.count(s_data->NameOf(*prefab)), 1u);
        pickups.push_back(*prefab);
    }
    // One pooled pickup of kind 8 whose drop placer draws its kind.
    size_t random = 0;
    for (const auto& [name, prefab] : pools)
        if (const std::optional<ObjectRef> item = Script(prefab, "PickupItem");
            item && Fields(*item).value("kind", -1) == 8) {
            EXPECT_TRUE(Script(prefab, "DropPlacer")) << name;
            pickups.push_back(prefab);
            ++random;
        }
    EXPECT_EQ(random, 1u);
    // Each names its children's body (an animated sprite), label (animated, its clips themed by the dressing) and
    // shadow (a sprite) and the collect effect of the pools.
    for (const ObjectRef& pickup : pickups) {
        SCOPED_TRACE(s_data->NameOf(pickup));
        const nlohmann::json& item = Fields(*Script(pickup, "PickupItem"));
        const std::vector<ObjectRef> children = s_data->ChildrenOf(pickup);
        for (const auto& [field, animated] : {std::pair{"body", true}, {"labelObject", true}, {"shadowObject", false}}) {
            const std::optional<ObjectRef> child = s_data->Resolve(pickup.file, item[field]);
            ASSERT_TRUE(child) << field;
            EXPECT_NE(std::find(children.begin(), children.end(), *child), children.end()) << field;
            const std::optional<ObjectRef> sprite = Script(*child, animated ? "sp2dAnimatedSprite" : "sp2dSprite");
            ASSERT_TRUE(sprite) << field;
            ExpectSpriteOfTheFightsCollection(*sprite, animated);
        }
        const std::optional<ObjectRef> effect = s_data->Resolve(pickup.file, item["collectEffectPrefab"]);
        ASSERT_TRUE(IsGameObject(effect));
        EXPECT_TRUE(Script(*effect, "SpriteEffect"));
        EXPECT_EQ(pools.count(s_data->NameOf(*effect)), 1u);
    }
}

TEST_F(FightPrefabs, TheControllersUnitPrefabsAreUnitsOfTheirKinds)
{
    ASSERT_TRUE(s_loaded) << "the Data folder " << TAVIX_DATA_FOLDER << " could not be dumped";
    const struct {
        const char* field;
        int firstKind;
        int lastKind;
    } fields[] = {{"unitPrefabA", 0, 2},   {"unitPrefabB", 3, 5},   {"unitPrefabC", 11, 13}, {"unitPrefabD", 14, 16},
                  {"unitPrefabE", 17, 19}, {"unitPrefabF", 20, 22}, {"unitPrefab6", 6, 6},   {"unitPrefab7", 7, 7},
                  {"unitPrefab8", 8, 8}};
    const std::string file = FightFile();
    const std::optional<ObjectRef> controller = SceneScript(names::kBossObjectName, "FightController");
    ASSERT_TRUE(controller);
    const std::map<std::string, ObjectRef> pools = PoolsByName();
    for (const auto& f : fields) {
        SCOPED_TRACE(f.field);
        const std::optional<ObjectRef> prefab = s_data->Resolve(file, Fields(*controller)[f.field]);
        ASSERT_TRUE(IsGameObject(prefab));
        const std::optional<ObjectRef> unit = Script(*prefab, "BossUnit");
        ASSERT_TRUE(unit);
        const int kind = Fields(*unit).value("kind", -1);
        EXPECT_GE(kind, f.firstKind);
        EXPECT_LE(kind, f.lastKind);
        // Spawned from its pool, which knows it by its name.
        EXPECT_EQ(pools.count(s_data->NameOf(*prefab)), 1u);
    }
    // The pending attack's prefab, a drop the boss's clip fires at the pending spawn point, an object of the scene.
    const std::optional<ObjectRef> pending = s_data->Resolve(file, Fields(*controller)["pendingPrefab"]);
    ASSERT_TRUE(IsGameObject(pending));
    const std::optional<ObjectRef> pendingUnit = Script(*pending, "BossUnit");
    ASSERT_TRUE(pendingUnit);
    const int pendingKind = Fields(*pendingUnit).value("kind", -1);
    EXPECT_TRUE(pendingKind == 6 || pendingKind == 7) << pendingKind;
    EXPECT_EQ(pools.count(s_data->NameOf(*pending)), 1u);
    const std::optional<ObjectRef> point = s_data->Resolve(file, Fields(*controller)["pendingSpawnPoint"]);
    ASSERT_TRUE(IsGameObject(point));
    EXPECT_EQ(point->file, file);
    // The thrown object's unit, spawned through its game object.
    const std::optional<ObjectRef> thrown = s_data->Resolve(file, Fields(*controller)["throwPrefab"]);
    ASSERT_TRUE(thrown);
    EXPECT_EQ(ScriptClass(*thrown), "BossUnit");
    EXPECT_EQ(Fields(*thrown).value("kind", -1), 9);
}

TEST_F(FightPrefabs, EveryWaveTemplateNamesPoolsAndEverySetPieceHoldsBreakablePickups)
{
    ASSERT_TRUE(s_loaded) << "the Data folder " << TAVIX_DATA_FOLDER << " could not be dumped";
    const std::map<std::string, ObjectRef> pools = PoolsByName();
    for (const char* path : {names::kWaveTemplateLine, names::kWaveTemplateRain, names::kWaveTemplateSquad,
                             names::kWaveTemplateRing}) {
        SCOPED_TRACE(path);
        const std::optional<ObjectRef> wave = Resource(path);
        ASSERT_TRUE(IsGameObject(wave));
        const std::vector<ObjectRef> children = s_data->ChildrenOf(*wave);
        EXPECT_FALSE(children.empty());
        for (const ObjectRef& child : children) {
            const std::string name = s_data->NameOf(child);
            const auto pool = pools.find(name);
            if (pool == pools.end()) {
                // A sub-group: each of its children names a pool.
                const std::vector<ObjectRef> group = s_data->ChildrenOf(child);
                EXPECT_FALSE(group.empty()) << name << " is neither a pool nor a sub-group";
                for (const ObjectRef& member : group)
                    EXPECT_EQ(pools.count(s_data->NameOf(member)), 1u) << name << "/" << s_data->NameOf(member);
                continue;
            }
            // The settings the phase copies come from a template of the spawned unit's own behaviour.
            for (const char* cls : {"DropAttack", "GroundTrap"}) {
                if (Script(child, cls)) {
                    EXPECT_TRUE(Script(pool->second, cls)) << name << " carries " << cls << " for a unit without it";
                }
            }
        }
    }
    const int pieceTag = TagNumber(names::kSetPieceTag);
    ASSERT_GE(pieceTag, 20000);
    for (const char* path : {names::kSetPieceCrates, names::kSetPieceBarrels}) {
        SCOPED_TRACE(path);
        const std::optional<ObjectRef> piece = Resource(path);
        ASSERT_TRUE(IsGameObject(piece));
        int breakable = 0;
        for (const ObjectRef& gameObject : s_data->GameObjectsBelow(*piece)) {
            if (Fields(gameObject).value("m_Tag", 0) != pieceTag)
                continue;
            ++breakable;
            const std::string name = s_data->NameOf(gameObject);
            const std::optional<ObjectRef> item = Script(gameObject, "PickupItem");
            ASSERT_TRUE(item) << name;
            // Kind 9: a breakable pickup never expires, it stays until it bursts.
            EXPECT_EQ(Fields(*item).value("kind", -1), 9) << name;
            // Never initialised (it does not fall), it carries the five hits it bursts after.
            EXPECT_EQ(Fields(*item).value("hitsLeft", -1), 5) << name;
            int parts = 0;
            for (const std::string& child : ChildNames(gameObject))
                parts += child.find(names::kPartName) != std::string::npos;
            EXPECT_GT(parts, 0) << name;
        }
        EXPECT_GT(breakable, 0);
        EXPECT_EQ(TriggersWithoutKinematicBody(*piece), std::vector<std::string>{});
    }
}

TEST_F(FightPrefabs, TheMovingObjectsOfTriggerContactsCarryKinematicBodies)
{
    ASSERT_TRUE(s_loaded) << "the Data folder " << TAVIX_DATA_FOLDER << " could not be dumped";
    std::set<std::string> files;
    for (const auto& [name, prefab] : Pools())
        files.insert(prefab.file);
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files)
        for (const ObjectRef& gameObject : s_data->GameObjectsOfFile(file))
            EXPECT_EQ(TriggersWithoutKinematicBody(gameObject), std::vector<std::string>{}) << file;
    // The player's boxes in the scene, which its transform moves.
    for (const ObjectRef& gameObject : s_data->GameObjectsOfFile(FightFile()))
        if (s_data->NameOf(gameObject) == names::kPlayerObjectName) {
            EXPECT_EQ(TriggersWithoutKinematicBody(gameObject), std::vector<std::string>{});
        }
}

// The branches the boss's and the player's contact rules take on a unit, decided by the words its name contains.
struct NameWordCase {
    int firstKind;
    int lastKind;
    std::vector<const char*> contains;
    std::vector<const char*> lacks;
};

TEST_F(FightPrefabs, EachUnitsNameTakesTheBranchesOfItsKindInTheContactRules)
{
    ASSERT_TRUE(s_loaded) << "the Data folder " << TAVIX_DATA_FOLDER << " could not be dumped";
    // What hurts the player on contact: the melee and drop contacts come back to their pools, the pushes knock back.
    const std::vector<const char*> hurts = {names::kHitNameC, names::kDropAttackName, names::kHitNameWide,
                                            names::kPushNameA, names::kPushNameB};
    const std::vector<NameWordCase> cases = {
        // Plain walkers: no loot, no return, not counted as a returnable walker by the miss zone.
        {0, 2, {names::kHitNameC}, {names::kHitNameA, names::kWalkerName, names::kLootUnitA, names::kLootUnitB}},
        // The runners: sent back by the player's strike, counted by the miss zone only until then, a statistic.
        {3, 5, {names::kHitNameA, names::kWalkerName, names::kCounterNameB}, {names::kLootUnitA, names::kLootUnitB}},
        // The hoppers drop loot and count under their own statistic, with no extra word.
        {11, 13, {names::kLootUnitA}, {names::kLootUnitExtraA, names::kLootUnitExtraB, names::kHitNameA}},
        {14, 16, {names::kStatNameC}, {names::kLootUnitA, names::kLootUnitB, names::kHitNameA}},
        {17, 19, {names::kLootUnitB}, {names::kLootUnitA, names::kHitNameA}},
        // The chargers cue the boss's close strike.
        {20, 22, {names::kCueKindMarker}, {names::kHitNameA, names::kLootUnitA, names::kLootUnitB}},
        // The drops: struck while resting, their variant's word (the falling one counts its own statistic).
        {6, 6, {names::kDropAttackName, names::kDropWordA}, {names::kDropWordB}},
        {7, 7, {names::kDropAttackName, names::kDropWordB}, {names::kDropWordA}},
        {8, 8, {names::kHitNameWide}, {names::kDropAttackName, names::kLootUnitA, names::kLootUnitB}},
        // The trap's copies are struck by the downward attack only and make no combo hit.
        {10, 10, {names::kPeriodicPoolName}, {names::kDropAttackName, names::kLootUnitA, names::kLootUnitB}},
    };
    std::set<int> kindsSeen;
    for (const auto& [name, prefab] : Pools()) {
        const std::optional<ObjectRef> unit = Script(prefab, "BossUnit");
        if (!unit)
            continue;
        const int kind = Fields(*unit).value("kind", -1);
        SCOPED_TRACE(name);
        for (const NameWordCase& c : cases) {
            if (kind < c.firstKind || kind > c.lastKind)
                continue;
            kindsSeen.insert(c.firstKind);
            for (const char* word : c.contains)
                EXPECT_NE(name.find(word), std::string::npos) << word;
            for (const char* word : c.lacks)
                EXPECT_EQ(name.find(word), std::string::npos) << word;
        }
        if (kind != 9 && kind != 10) {
            int hurting = 0;
            for (const char* word : hurts)
                hurting += name.find(word) != std::string::npos;
            EXPECT_GT(hurting, 0) << "a unit of kind " << kind << " that cannot hurt the player";
        }
    }
    EXPECT_EQ(kindsSeen.size(), cases.size());
    // The player's boxes that hit the boss: the attack box by its exact name, the ability box as the stun by the
    // power's word; neither carries the large hit's word, so each takes its own branch of the boss's hit.
    for (const char* box : {names::kHitNameExempt, names::kHitNameStun})
        EXPECT_EQ(std::string(box).find(names::kHitNameB), std::string::npos) << box;
    EXPECT_NE(std::string(names::kHitNameStun).find(names::kPowerNamePart), std::string::npos);
}

TEST_F(FightPrefabs, TheComboRowsPanelAndIconCarryTheirClipsAndTheIconItsNineParts)
{
    ASSERT_TRUE(s_loaded) << "the Data folder " << TAVIX_DATA_FOLDER << " could not be dumped";
    const std::string file = FightFile();
    const std::optional<ObjectRef> challenge = SceneScript(names::kBossObjectName, "ComboChallenge");
    ASSERT_TRUE(challenge);
    const auto clips = ClipNames;
    const std::optional<ObjectRef> panel = s_data->Resolve(file, Fields(*challenge)["panelPrefab"]);
    ASSERT_TRUE(IsGameObject(panel));
    EXPECT_EQ(clips(*panel), (std::set<std::string>{names::kAnimComboSuccess, names::kAnimComboFail}));
    const std::optional<ObjectRef> icon = s_data->Resolve(file, Fields(*challenge)["iconPrefab"]);
    ASSERT_TRUE(IsGameObject(icon));
    EXPECT_TRUE(Script(*icon, "ComboIcon"));
    EXPECT_EQ(clips(*icon), (std::set<std::string>{names::kAnimIconHit, names::kAnimIconMiss}));
    std::vector<std::string> parts;
    for (const ObjectRef& child : s_data->ChildrenOf(*icon))
        parts.push_back(s_data->NameOf(child));
    EXPECT_EQ(parts, std::vector<std::string>(std::begin(names::kIconPartNames), std::end(names::kIconPartNames)));
}

TEST_F(FightPrefabs, TheComboPopupIsFoundActiveWithItsShowAndHideClipsAndItsDigitsBelowIt)
{
    ASSERT_TRUE(s_loaded) << "the Data folder " << TAVIX_DATA_FOLDER << " could not be dumped";
    const std::string file = FightFile();
    std::optional<ObjectRef> display, digits;
    for (const ObjectRef& gameObject : s_data->GameObjectsOfFile(file)) {
        if (s_data->NameOf(gameObject) == names::kComboDisplayObjectName)
            display = gameObject;
        if (s_data->NameOf(gameObject) == names::ComboDigitsObjectName)
            digits = gameObject;
    }
    ASSERT_TRUE(display && digits);
    // Found by name at the hit receiver's start, which hides it: so it starts active.
    EXPECT_TRUE(Fields(*display).value("m_IsActive", false));
    EXPECT_TRUE(Script(*display, "ComboPopup"));
    EXPECT_EQ(ClipNames(*display), (std::set<std::string>{names::ComboShowAnimation, names::ComboHideAnimation}));
    // Found by name as the pop-up first shows: below it, active.
    const std::vector<ObjectRef> children = s_data->ChildrenOf(*display);
    EXPECT_NE(std::find(children.begin(), children.end(), *digits), children.end());
    EXPECT_TRUE(Fields(*digits).value("m_IsActive", false));
    EXPECT_TRUE(Script(*digits, "DigitDisplay"));
}

TEST_F(FightPrefabs, EveryPooledEffectShowsASpriteWhileItsOneClipPlaysOnce)
{
    ASSERT_TRUE(s_loaded) << "the Data folder " << TAVIX_DATA_FOLDER << " could not be dumped";
    size_t effects = 0;
    for (const auto& [name, prefab] : Pools()) {
        if (!Script(prefab, "SpriteEffect"))
            continue;
        SCOPED_TRACE(name);
        ++effects;
        ExpectAnEffectShowingASpriteWhileItsOneClipPlaysOnce(prefab);
    }
    // Puff, hit, second, strike, explosion, stun, clear, collect, return and kill.
    EXPECT_EQ(effects, 10u);
}

TEST_F(FightPrefabs, TheMarkersClockWritesWithAToolkitFontOfTheResources)
{
    ASSERT_TRUE(s_loaded) << "the Data folder " << TAVIX_DATA_FOLDER << " could not be dumped";
    const std::string file = FightFile();
    const std::optional<ObjectRef> controller = SceneScript(names::kBossObjectName, "FightController");
    ASSERT_TRUE(controller);
    const std::optional<ObjectRef> marker = s_data->Resolve(file, Fields(*controller)["markerPrefab"]);
    ASSERT_TRUE(IsGameObject(marker));
    EXPECT_TRUE(Script(*marker, "FightClockLabel"));
    std::optional<ObjectRef> text;
    for (const ObjectRef& child : s_data->ChildrenOf(*marker))
        if (s_data->NameOf(child) == names::kClockTextName)
            text = Script(child, "sp2dTextMesh");
    ASSERT_TRUE(text);
    const std::optional<ObjectRef> font = s_data->Resolve(text->file, Fields(*text)["settings"]["font"]);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->file, "resources.assets");
    EXPECT_EQ(ScriptClass(*font), "sp2dFontData");
    // A glyph for every character of a clock's "m:ss", by code in the font's table.
    const nlohmann::json& glyphs = Fields(*font)["glyphs"];
    ASSERT_GT(glyphs.size(), static_cast<size_t>(':'));
    for (const char c : std::string("0123456789:"))
        EXPECT_GT(glyphs[static_cast<size_t>(c)].value("advance", 0.0), 0.0) << c;
}

TEST_F(FightPrefabs, TheShotProjectileIsAProjectileTheBossRemoves)
{
    ASSERT_TRUE(s_loaded) << "the Data folder " << TAVIX_DATA_FOLDER << " could not be dumped";
    const std::string path = std::string(names::AbilityPrefabFolder) + names::ShotProjectilePrefab;
    const std::optional<ObjectRef> shot = Resource(path.c_str());
    ASSERT_TRUE(IsGameObject(shot)) << path;
    EXPECT_TRUE(Script(*shot, "ShotProjectile"));
    EXPECT_EQ(Fields(*shot).value("m_Tag", 0), TagNumber(names::kProjectileTag));
    EXPECT_NE(s_data->NameOf(*shot).find(names::kHitNameRemove), std::string::npos);
    EXPECT_EQ(TriggersWithoutKinematicBody(*shot), std::vector<std::string>{});
}

TEST_F(FightPrefabs, TheShotProjectileLeavesAnEffectOfItsOwnFileWhereItClearsAUnit)
{
    ASSERT_TRUE(s_loaded) << "the Data folder " << TAVIX_DATA_FOLDER << " could not be dumped";
    const std::string path = std::string(names::AbilityPrefabFolder) + names::ShotProjectilePrefab;
    const std::optional<ObjectRef> shot = Resource(path.c_str());
    ASSERT_TRUE(IsGameObject(shot)) << path;
    const std::optional<ObjectRef> behaviour = Script(*shot, "ShotProjectile");
    ASSERT_TRUE(behaviour);
    // A clearing spawns the effect unconditionally: without one every shot that meets a unit raises.
    const std::optional<ObjectRef> effect = s_data->Resolve(shot->file, Fields(*behaviour)["hitEffectPrefab"]);
    ASSERT_TRUE(IsGameObject(effect));
    EXPECT_EQ(effect->file, shot->file);
    EXPECT_NE(*effect, *shot);
    // Not a child of the shot (it would fly and show with it) and not one of the scene's pools (a resource cannot
    // name them): its copies are destroyed when their clip ends.
    const std::vector<ObjectRef> children = s_data->ChildrenOf(*shot);
    EXPECT_EQ(std::find(children.begin(), children.end(), *effect), children.end());
    EXPECT_EQ(PoolsByName().count(s_data->NameOf(*effect)), 0u);
    ExpectAnEffectShowingASpriteWhileItsOneClipPlaysOnce(*effect);
}

TEST_F(FightPrefabs, TheThreeControlPrefabsCarryMovementControlsOfKindsZeroOneAndTwo)
{
    ASSERT_TRUE(s_loaded) << "the Data folder " << TAVIX_DATA_FOLDER << " could not be dumped";
    // The kinds by class: 0 the direction pad, 1 the floating joystick, 2 the fixed joystick.
    const std::map<std::string, int> kinds = {{"DirectionPad", 0}, {"FloatingJoystick", 1}, {"FixedJoystick", 2}};
    const char* prefabs[] = {names::ControlPrefab0, names::ControlPrefab1, names::ControlPrefab2};
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(prefabs[kind]);
        const std::optional<ObjectRef> control = Resource(prefabs[kind]);
        ASSERT_TRUE(IsGameObject(control));
        std::vector<int> found;
        for (const std::string& cls : ScriptClasses(*control))
            if (kinds.count(cls))
                found.push_back(kinds.at(cls));
        EXPECT_EQ(found, std::vector<int>{kind});
    }
    // The pad's buttons, which the pad's rays hit.
    const std::optional<ObjectRef> pad = Resource(names::ControlPrefab0);
    ASSERT_TRUE(pad);
    for (const ObjectRef& button : s_data->ChildrenOf(*pad))
        EXPECT_EQ(s_data->ComponentsOf(button, "BoxCollider").size(), 1u) << s_data->NameOf(button);
    std::set<std::string> wanted(std::begin(names::kDirectionNames), std::end(names::kDirectionNames));
    EXPECT_EQ(ChildNames(*pad), wanted);
}

} // namespace

// The boss's extra object starts its fall where its prefab stands (at most 60 higher): above the highest height it
// lands at (190 to 219), on the design screen's width; at the prefab's old place (the origin) it "landed" on its
// first frame at the stage's foot.
TEST_F(FightPrefabs, TheExtraObjectStartsItsFallAboveItsLandingHeights)
{
    ASSERT_TRUE(s_loaded) << "the Data folder " << TAVIX_DATA_FOLDER << " could not be dumped";
    const std::optional<ObjectRef> controller = SceneScript(names::kBossObjectName, "FightController");
    ASSERT_TRUE(controller);
    const std::optional<ObjectRef> extra = s_data->Resolve(controller->file, Fields(*controller)["extraPrefab"]);
    ASSERT_TRUE(IsGameObject(extra));
    EXPECT_TRUE(Script(*extra, "ExtraObject"));
    const std::vector<ObjectRef> transforms = s_data->ComponentsOf(*extra, "Transform");
    ASSERT_EQ(transforms.size(), 1u);
    const nlohmann::json& at = Fields(transforms[0])["m_LocalPosition"];
    EXPECT_GT(at["y"].get<double>(), 219.0);
    EXPECT_GT(at["x"].get<double>(), 0.0);
    EXPECT_LT(at["x"].get<double>(), 480.0);
}
