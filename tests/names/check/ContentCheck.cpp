// ContentCheck: each bound row looked for in the dumped Data folder, each Method row in the runtime's classes.
#include "tests/names/check/ContentCheck.h"

#include "game/names/NameRegistry.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>

namespace content_check {

namespace {

using game::names::NameKind;

// The cast to unsigned char matters: tolower has no defined result for a negative char, which a
// byte above 127 can be. Lookups in m_Resources pass through here because the stored paths are
// lower case.
std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// HoldsWord takes these characters as the inside of a word; anything else, such as a quote, a
// hyphen or a blank, ends one.
bool IsWordCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// "kPlayerObjectName "Player" (Object)": how every line about a row begins.
std::string RowHead(const TableRow& row)
{
    return row.constant + " " + Quoted(row.text) + " (" + game::names::NameKindText(row.kind) + ")";
}

// The result is both sorted and free of repeats. VariantNames depends on the order, not just the
// report lines.
std::vector<std::string> SortedUnique(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    // std::unique drops only equal neighbours, so the sort has to come first.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// The resource map keeps its paths in lower case.
std::string LowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Empty parts are kept: "A/B" gives "A" and "B", "A/" gives "A" and an empty part, and an empty
// path gives one empty part, so the result is never empty.
std::vector<std::string> SplitPath(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size())
    {
        // The clamp to the size ends the loop: at the last part find gives npos, and npos + 1
        // would wrap round to 0 and start the path again. Clamped, start becomes size + 1 and the
        // condition fails.
        const size_t slash = std::min(path.find('/', start), path.size());
        parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// Takes null and gives null for an object without a "fields" object, so a lookup's result can be
// passed in directly and tested once. The pointer leads into the object given and lives no longer
// than it.
const nlohmann::json* FieldsOf(const nlohmann::json* object)
{
    if (object == nullptr || !object->contains("fields") || !(*object)["fields"].is_object())
        return nullptr;
    return &(*object)["fields"];
}

// An empty string stands for a null object as well as for one with no class text; CheckResources
// reads it as an entry that points at nothing.
std::string ObjectClass(const nlohmann::json* object)
{
    if (object == nullptr || !object->contains("class") || !(*object)["class"].is_string())
        return std::string();
    return (*object)["class"].get<std::string>();
}

// Where the sprite toolkit stores the names of a collection's sprites and of a library's clips: a list field of its
// script component (the resource map's entry is that component, or a game object carrying it), one record per item,
// an empty name marking a free slot.
struct StoredNames {
    const char* scriptClass;
    const char* listField;
    const char* nameField;
    // The word a report line uses for one record, as in "not a sprite of".
    const char* item;
};
constexpr StoredNames kCollectionSprites{"sp2dSpriteCollectionData", "spriteRecords", "name", "sprite"};
constexpr StoredNames kLibraryClips{"sp2dSpriteAnimation", "clipList", "clipName", "clip"};

// Where a scene's or prefab's objects are, as a line names it.
struct Container {
    // For a scene these are the objects of its level file, for a prefab those GameObjectsBelow
    // gives for its root.
    std::vector<ObjectRef> objects;
    std::string what;  // `scene "Menu"`, `prefab "Widgets/Card"`
};

// One run of the check over one table. Run fills the level and resource lookups first, then each
// pass adds its lines and counts to m_Report. The table, the data and the class query are held by
// reference and must outlive the checker; the lines and counts are never reset, so one checker
// serves one run.
class Checker {
public:
    Checker(const NamesTable& table, const ContentData& data, const ClassQuery& classes)
        : m_Table(table), m_Data(data), m_Classes(classes)
    {
        // A constant that occurs twice keeps its first row. The map points into table.rows, so the
        // rows must not be moved or changed while the checker is in use.
        for (const TableRow& row : table.rows)
            m_ByConstant.emplace(row.constant, &row);
    }

    // Without the level list or the resource map no row can be judged, so the run ends with a
    // single line instead of one fault for each row.
    CheckReport Run()
    {
        const std::optional<std::vector<std::string>> levels = m_Data.SceneNames();
        const auto resources = m_Data.ResourceMap();
        if (!levels || !resources)
        {
            m_Report.lines.push_back("mainData: the Data folder has no mainData with BuildSettings and a "
                                     "ResourceManager to check the scenes and resources against");
            return m_Report;
        }
        // The three lookups must be complete before the first pass: LevelOf and ResourceTarget
        // read them, and an empty one would make every scene or resource look missing.
        m_Levels = *levels;
        for (size_t index = 0; index < m_Levels.size(); ++index)
            m_SceneLevels.emplace(m_Levels[index], index);
        // Paths go in as they are stored. Only the path asked for is lowered, in ResourceTarget,
        // so a stored path with a capital letter would not be found.
        for (const auto& [path, target] : *resources)
            m_Resources.emplace(path, target);
        CheckScenes();
        CheckResources();
        CheckClasses();
        for (const TableRow& row : m_Table.rows)
            CheckPlacedRow(row);
        return m_Report;
    }

private:
    void Fault(const std::string& line) { m_Report.lines.push_back(line); }

    // A row's place is the constant of another row, and places chain: a clip leads to its object
    // row, and that one to a scene or prefab. Null means that no row has that constant.
    const TableRow* PlaceRow(const TableRow& row) const
    {
        const auto found = m_ByConstant.find(row.place);
        return found != m_ByConstant.end() ? found->second : nullptr;
    }

    std::string LevelsHeld() const { return "the levels hold: " + JoinNames(m_Levels); }

    // The flow lists scenes by their text and not by their constant, so m_ByConstant cannot serve
    // here; the first scene row with the text is taken.
    const TableRow* SceneRow(const std::string& text) const
    {
        for (const TableRow& row : m_Table.rows)
            if (row.kind == NameKind::Scene && row.text == text)
                return &row;
        return nullptr;
    }

    std::optional<size_t> LevelOf(const std::string& scene) const
    {
        const auto found = m_SceneLevels.find(scene);
        return found != m_SceneLevels.end() ? std::optional<size_t>(found->second) : std::nullopt;
    }

    // Holds the flow against the build's level order by comparing each scene found with the one
    // found before it. With levels Boot, Menu, Game and a flow of Boot, Game, Menu, Game is at
    // level 2 and Menu at 1, so Menu is reported as standing before Game.
    void CheckScenes()
    {
        const TableRow* previous = nullptr;
        size_t previousLevel = 0;
        for (size_t position = 0; position < m_Table.flow.size(); ++position)
        {
            const TableRow* row = SceneRow(m_Table.flow[position]);
            // A flow entry that has no scene row is passed over here without being counted.
            if (row == nullptr)
                continue;
            const std::optional<size_t> level = LevelOf(row->text);
            // Counted before the level is tested, so a missing scene is also one that was looked
            // for.
            ++m_Report.lookedFor;
            if (!level)
            {
                Fault(RowHead(*row) + ": not in BuildSettings levels; " + LevelsHeld());
                // The previous scene stays as it was, so the next one found is compared with the
                // last scene that has a level.
                continue;
            }
            const std::string file = ContentData::LevelFileName(*level);
            if (m_Data.File(file) == nullptr)
                Fault(RowHead(*row) + ": level " + std::to_string(*level) +
                      " of BuildSettings, yet the Data folder has "
                      "no file " +
                      Quoted(file));
            // The position is that in the flow, not among the scenes found: when the first entry
            // has no row or no level, no later scene is held to level 0 in its place.
            if (position == 0 && *level != 0)
                Fault(RowHead(*row) + ": level " + std::to_string(*level) + " of BuildSettings, yet the boot scene is "
                      "level 0; " + LevelsHeld());
            // Only a lower level is a fault; an equal one passes, as when the flow names the same
            // scene twice in a row.
            if (previous != nullptr && *level < previousLevel)
                Fault(RowHead(*row) + ": level " + std::to_string(*level) + " of BuildSettings, before " +
                      previous->constant + " " + Quoted(previous->text) + " (level " + std::to_string(previousLevel) +
                      "), which the flow's order puts first; " + LevelsHeld());
            // Moves on even after a fault, so a misplaced scene becomes the measure for the next
            // one.
            previous = row;
            previousLevel = *level;
        }
    }

    // The pointer leads into m_Resources and stays valid because the map is not changed once Run
    // has filled it. Null means the path is not in the map.
    const ObjectRef* ResourceTarget(const TableRow& row) const
    {
        const auto found = m_Resources.find(Lower(ResourcePathOf(row)));
        return found != m_Resources.end() ? &found->second : nullptr;
    }

    // What the resource map holds in the folder of path: the stored paths under its first part.
    std::string ResourcesNear(const std::string& path) const
    {
        // "Widgets/Card" gives the folder "widgets/". For a path without a slash, find gives npos,
        // npos + 1 wraps to 0 and the folder is empty, so all the stored paths are listed.
        const std::string folder = Lower(path.substr(0, path.find('/') + 1));
        std::vector<std::string> near;
        for (const auto& [stored, target] : m_Resources)
            if (folder.empty() || stored.compare(0, folder.size(), folder) == 0)
                near.push_back(stored);
        if (folder.empty() || folder.back() != '/')
            return "the resource map holds: " + JoinNames(near);
        return "the resource map holds under " + Quoted(folder) + ": " + JoinNames(near);
    }

    // Looks for each path once and then tests the class of what it points at. Rows placed on a
    // resource that is missing are counted as unreached later, so the fault is told here and not
    // again for each of them.
    void CheckResources()
    {
        std::set<std::string> checked;
        for (const TableRow& row : m_Table.rows)
        {
            if (!IsResourceKind(row.kind))
                continue;
            const std::string path = ResourcePathOf(row);
            // The first row with a path stands for it: later rows with the same path are neither
            // counted nor tested, and the first row's kind decides the class wanted.
            if (!checked.insert(path).second)
                continue;
            const std::string head = RowHead(row) + (path != row.text ? " at " + Quoted(path) : std::string());
            const ObjectRef* target = ResourceTarget(row);
            ++m_Report.lookedFor;
            if (target == nullptr)
            {
                Fault(head + ": not in the resource map (ResourceManager m_Container); " + ResourcesNear(path));
                continue;
            }
            const std::string held = ObjectClass(m_Data.Object(*target));
            // For resource kinds other than these two, null means that an object of whatever class
            // will do.
            const char* wanted = row.kind == NameKind::Prefab ? "GameObject"
                                 : row.kind == NameKind::TextDocument ? "TextAsset"
                                                                      : nullptr;
            // An empty class is tested first: it means the entry has no usable object behind it,
            // which is a different fault from an object of the wrong class.
            if (held.empty())
                Fault(head + ": the resource map's " + Quoted(Lower(path)) + " points at no object of the Data folder");
            else if (wanted != nullptr && held != wanted)
                Fault(head + ": the resource map's " + Quoted(Lower(path)) + " holds a " + held + ", not a " + wanted);
        }
    }

    void CheckClasses()
    {
        std::set<std::string> seen;
        for (const TableRow& row : m_Table.rows)
        {
            if (row.kind != NameKind::Method)
                continue;
            // For a Method row the place text is the class name itself, so no other row is looked
            // up.
            const std::string& className = row.placeText;
            const bool registered = m_Classes.HasClass(className);
            ++m_Report.lookedFor;
            // The insert comes first so that the class is noted on its first row. Ten rows of one
            // unregistered class give ten counts but a single line.
            if (seen.insert(className).second && !registered)
                Fault(RowHead(row) + ": its class " + Quoted(className) + " is not registered");
            if (!registered)
                continue;
            // The test uses CallableMethods, while the line lists what DeclaredCallableMethods
            // gives, so the two lists need not agree.
            const std::vector<std::string> methods = m_Classes.CallableMethods(className);
            if (std::find(methods.begin(), methods.end(), row.text) == methods.end())
                Fault(RowHead(row) + ": no method of that name taking no argument or one in class " +
                      Quoted(className) + "; the class declares: " +
                      JoinNames(m_Classes.DeclaredCallableMethods(className)));
        }
    }

    // The game objects of a scene or prefab row; nullopt when it is not built (its own line reports it missing).
    std::optional<Container> Locate(const TableRow* place) const
    {
        // Null is accepted so that callers can pass PlaceRow's result without a test of their own.
        if (place == nullptr)
            return std::nullopt;
        if (place->kind == NameKind::Scene)
        {
            const std::optional<size_t> level = LevelOf(place->text);
            // A level in BuildSettings is not enough; its file must be in the Data folder too,
            // since the objects are read from it.
            if (!level || m_Data.File(ContentData::LevelFileName(*level)) == nullptr)
                return std::nullopt;
            return Container{m_Data.GameObjectsOfFile(ContentData::LevelFileName(*level)),
                             "scene " + Quoted(place->text)};
        }
        if (place->kind == NameKind::Prefab)
        {
            const ObjectRef* root = ResourceTarget(*place);
            // An entry that is not a GameObject has no tree to search and is treated as not built;
            // CheckResources reports the wrong class.
            if (root == nullptr || ObjectClass(m_Data.Object(*root)) != "GameObject")
                return std::nullopt;
            return Container{m_Data.GameObjectsBelow(*root), "prefab " + Quoted(place->text)};
        }
        return std::nullopt;
    }

    // Gives every object of the name, not just the first, since names may repeat within a scene.
    // The comparison is exact, including case.
    std::vector<ObjectRef> Named(const std::vector<ObjectRef>& objects, const std::string& name) const
    {
        std::vector<ObjectRef> found;
        for (const ObjectRef& object : objects)
            if (m_Data.NameOf(object) == name)
                found.push_back(object);
        return found;
    }

    std::vector<std::string> NamesOf(const std::vector<ObjectRef>& objects) const
    {
        std::vector<std::string> names;
        for (const ObjectRef& object : objects)
            names.push_back(m_Data.NameOf(object));
        return SortedUnique(names);
    }

    // The objects a row placed on an object row (a child path, a clip) sits on, with their scene or prefab; the row
    // counts as looked for. Nullopt, counted as unreached, when the scene or prefab is not built, or when the object
    // is missing: the object's own line names that, and what is placed on it is not looked for.
    std::optional<std::pair<std::vector<ObjectRef>, Container>> PlacedObjects(const TableRow& row)
    {
        // Two steps up: from the row to its object row, and from there to the scene or prefab that
        // holds the object.
        const TableRow* objectRow = PlaceRow(row);
        std::optional<Container> container = objectRow != nullptr ? Locate(PlaceRow(*objectRow)) : std::nullopt;
        std::vector<ObjectRef> objects =
            container ? Named(container->objects, objectRow->text) : std::vector<ObjectRef>();
        // One test covers both cases, because the list is also empty when there is no container.
        if (objects.empty())
        {
            ++m_Report.unreached;
            return std::nullopt;
        }
        ++m_Report.lookedFor;
        // Objects were found, so the container must be set and can be dereferenced. The list holds
        // its own copies, so moving the container does not disturb it.
        return std::make_pair(std::move(objects), std::move(*container));
    }

    // Handles the kinds whose rows are judged by what their place holds. Scene, resource and
    // Method rows have passes of their own and fall through to the default.
    void CheckPlacedRow(const TableRow& row)
    {
        switch (row.kind)
        {
        case NameKind::Object: CheckObject(row); break;
        case NameKind::ChildPath: CheckChildPath(row); break;
        case NameKind::LegacyClip: CheckLegacyClip(row); break;
        case NameKind::DocumentMember: CheckDocumentMember(row); break;
        case NameKind::Tag: CheckTag(row); break;
        case NameKind::Sprite: CheckToolkitName(row, kCollectionSprites); break;
        case NameKind::SpriteClip: CheckToolkitName(row, kLibraryClips); break;
        default: break;
        }
    }

    void CheckObject(const TableRow& row)
    {
        const std::optional<Container> container = Locate(PlaceRow(row));
        if (!container)
        {
            ++m_Report.unreached;
            return;
        }
        ++m_Report.lookedFor;
        if (!Named(container->objects, row.text).empty())
            return;
        // PlaceRow cannot be null here: Locate gives nothing for a null place, and that case has
        // already returned.
        const bool prefab = PlaceRow(row)->kind == NameKind::Prefab;
        Fault(RowHead(row) + ": not a game object " + (prefab ? "under the root of " : "of ") + container->what + "; " +
              (prefab ? "the prefab" : "the scene") + " holds: " + JoinNames(NamesOf(container->objects)));
    }

    // Follows the path one part at a time through all objects of the name at once, so it passes
    // when at least one branch has every part. For "Panel/Title" on "Menu", the children of every
    // Menu are searched for Panel, then the children of every Panel for Title.
    void CheckChildPath(const TableRow& row)
    {
        const auto located = PlacedObjects(row);
        if (!located)
            return;
        const TableRow* objectRow = PlaceRow(row);
        std::vector<ObjectRef> current = located->first;
        std::string reached = objectRow->text;
        for (const std::string& part : SplitPath(row.text))
        {
            std::vector<ObjectRef> children;
            for (const ObjectRef& object : current)
                for (const ObjectRef& child : m_Data.ChildrenOf(object))
                    children.push_back(child);
            std::vector<ObjectRef> next = Named(children, part);
            if (next.empty())
            {
                // The path reached so far grows only after a part is found, so the line names the
                // last object that exists: a missing Title is reported as no child below
                // "Menu/Panel".
                Fault(RowHead(row) + ": no child " + Quoted(part) + " below " + Quoted(reached) + " (object " +
                      Quoted(objectRow->text) + " of " + located->second.what + "); " + Quoted(reached) +
                      " holds: " + JoinNames(NamesOf(children)));
                return;
            }
            current = std::move(next);
            reached += "/" + part;
        }
    }

    // Pools the clips of every Animation on every object of the name; the row passes when one of
    // them has its clip.
    void CheckLegacyClip(const TableRow& row)
    {
        const auto located = PlacedObjects(row);
        if (!located)
            return;
        const TableRow* objectRow = PlaceRow(row);
        const std::string where = "object " + Quoted(objectRow->text) + " of " + located->second.what;
        std::vector<std::string> clips;
        bool hasAnimation = false;
        for (const ObjectRef& object : located->first)
            for (const ObjectRef& animation : m_Data.ComponentsOf(object, "Animation"))
            {
                // Set before the list is read, so an Animation with no readable clip list is
                // reported as holding nothing, and not as a missing Animation.
                hasAnimation = true;
                const nlohmann::json* fields = FieldsOf(m_Data.Object(animation));
                if (fields == nullptr || !fields->contains("m_Animations") || !(*fields)["m_Animations"].is_array())
                    continue;
                // A reference is resolved from the file its component lies in, so the Animation's
                // file goes with it. One that does not resolve adds no name.
                for (const nlohmann::json& reference : (*fields)["m_Animations"])
                    if (const std::optional<ObjectRef> clip = m_Data.Resolve(animation.file, reference))
                        clips.push_back(m_Data.NameOf(*clip));
            }
        if (!hasAnimation)
        {
            Fault(RowHead(row) + ": " + where + " has no Animation");
            return;
        }
        if (std::find(clips.begin(), clips.end(), row.text) == clips.end())
            Fault(RowHead(row) + ": not a clip of the Animation of " + where + "; it holds: " +
                  JoinNames(SortedUnique(clips)));
    }

    void CheckDocumentMember(const TableRow& row)
    {
        const TableRow* document = PlaceRow(row);
        const ObjectRef* target = document != nullptr ? ResourceTarget(*document) : nullptr;
        const nlohmann::json* fields = target != nullptr ? FieldsOf(m_Data.Object(*target)) : nullptr;
        // The order of the tests matters: fields is non-null only when target is, so the target
        // may be dereferenced after the first test.
        if (fields == nullptr || ObjectClass(m_Data.Object(*target)) != "TextAsset" || !fields->contains("m_Script") ||
            !(*fields)["m_Script"].is_string())
        {
            ++m_Report.unreached;
            return;
        }
        ++m_Report.lookedFor;
        const std::string text = (*fields)["m_Script"].get<std::string>();
        // A whole word is asked for, because a plain search for "id" would also succeed inside
        // "width".
        if (!HoldsWord(text, row.text))
            Fault(RowHead(row) + ": not a word of the text of document " + document->constant + " " +
                  Quoted(document->text) + " (TextAsset " + Quoted(m_Data.NameOf(*target)) + ", " +
                  std::to_string(text.size()) + " bytes)");
    }

    // The names the toolkit's component of the stored form keeps at the resource; nullopt when none is there.
    std::optional<std::vector<std::string>> ToolkitNames(const ObjectRef& target, const StoredNames& stored) const
    {
        // The resource is either the script component itself or an object whose components are
        // searched for it.
        std::vector<ObjectRef> candidates;
        if (ObjectClass(m_Data.Object(target)) == "MonoBehaviour")
            candidates.push_back(target);
        else
            candidates = m_Data.ComponentsOf(target, "MonoBehaviour");
        for (const ObjectRef& component : candidates)
        {
            const nlohmann::json* fields = FieldsOf(m_Data.Object(component));
            // Every script component has the class MonoBehaviour, so the kind is told by the class
            // name of the script it refers to.
            const std::optional<ObjectRef> script = fields != nullptr && fields->contains("m_Script")
                                                        ? m_Data.Resolve(component.file, (*fields)["m_Script"])
                                                        : std::nullopt;
            const nlohmann::json* scriptFields = script ? FieldsOf(m_Data.Object(*script)) : nullptr;
            if (scriptFields == nullptr || scriptFields->value("m_ClassName", "") != stored.scriptClass)
                continue;
            // A stub's names come from its variants, so its own list is not read. The first
            // component with the right script decides; later ones are not looked at.
            if (fields->value("hasPlatformVariants", false))
                return VariantNames(*fields, stored);
            return SortedUnique(ListedNames(*fields, stored));
        }
        return std::nullopt;
    }

    // Keeps the order and the repeats of the list, so callers sort the result. A missing list
    // gives no names, the same as an empty one.
    static std::vector<std::string> ListedNames(const nlohmann::json& fields, const StoredNames& stored)
    {
        std::vector<std::string> names;
        if (fields.contains(stored.listField) && fields[stored.listField].is_array())
            for (const nlohmann::json& record : fields[stored.listField])
                if (record.is_object() && record.contains(stored.nameField) && record[stored.nameField].is_string() &&
                    !record[stored.nameField].get<std::string>().empty())
                    names.push_back(record[stored.nameField].get<std::string>());
        return names;
    }

    // The resource name the toolkit settings' index gives a key; empty when the index lacks it.
    std::string IndexedResourceName(const std::string& key) const
    {
        // Gives the first entry with the key. Missing settings, a missing index and an entry
        // without a resource name all end in an empty string.
        const auto settings = m_Resources.find(LowerCase(game::names::ToolkitSettingsResourceName));
        const nlohmann::json* fields = settings != m_Resources.end() ? FieldsOf(m_Data.Object(settings->second))
                                                                     : nullptr;
        if (fields != nullptr && fields->contains("resourceIndex") && (*fields)["resourceIndex"].is_array())
            for (const nlohmann::json& entry : (*fields)["resourceIndex"])
                if (entry.is_object() && entry.value("assetKey", "") == key)
                    return entry.value("resourceName", "");
        return std::string();
    }

    // A stub's names: those every one of its platform variants holds, each variant reached as the run time loads
    // it (its key's entry in the toolkit settings' index, the holder of the entry's resource name under the
    // toolkit's prefix, and the holder's object), so a sprite one platform lacks, or a variant that cannot be
    // loaded, leaves the name out.
    std::vector<std::string> VariantNames(const nlohmann::json& stub, const StoredNames& stored) const
    {
        // Unset means that no variant has been read yet, which differs from an empty set. Variants
        // holding a, b, c and b, c, d leave b and c; with an empty set as the start, nothing would
        // ever be left.
        std::optional<std::vector<std::string>> common;
        const nlohmann::json keys = stub.value("platformAssetKeys", nlohmann::json::array());
        for (const nlohmann::json& key : keys)
        {
            std::vector<std::string> names;
            const std::string resource = key.is_string() ? IndexedResourceName(key.get<std::string>()) : std::string();
            // The empty name is stopped here; otherwise the bare prefix would be looked up as if
            // it were a resource.
            const auto holder = resource.empty()
                                    ? m_Resources.end()
                                    : m_Resources.find(LowerCase(game::names::ResourcePathPrefix + resource));
            const nlohmann::json* holderFields = holder != m_Resources.end() ? FieldsOf(m_Data.Object(holder->second))
                                                                             : nullptr;
            const std::optional<ObjectRef> variant =
                holderFields != nullptr && holderFields->contains("heldObject")
                    ? m_Data.Resolve(holder->second.file, (*holderFields)["heldObject"])
                    : std::nullopt;
            // When a step before this failed, names stays empty, and that empties the common set
            // for good.
            if (const nlohmann::json* fields = variant ? FieldsOf(m_Data.Object(*variant)) : nullptr)
                names = SortedUnique(ListedNames(*fields, stored));
            if (common)
            {
                std::vector<std::string> both;
                // Needs both lists sorted by the same order. ListedNames' result was sorted above,
                // and the intersection is sorted again, ready for the next variant.
                std::set_intersection(common->begin(), common->end(), names.begin(), names.end(),
                                      std::back_inserter(both));
                names = both;
            }
            common = names;
        }
        return common.value_or(std::vector<std::string>{});
    }

    void CheckToolkitName(const TableRow& row, const StoredNames& stored)
    {
        const TableRow* holder = PlaceRow(row);
        const ObjectRef* target = holder != nullptr ? ResourceTarget(*holder) : nullptr;
        // The missing resource has its line from CheckResources, so its sprites and clips are only
        // counted as unreached.
        if (target == nullptr)
        {
            ++m_Report.unreached;
            return;
        }
        ++m_Report.lookedFor;
        const std::string holderText = holder->constant + " " + Quoted(holder->text);
        const std::optional<std::vector<std::string>> names = ToolkitNames(*target, stored);
        // No list means that no component of the wanted script was found. An empty list is a
        // component without names and goes on to the search below.
        if (!names)
        {
            // Once for the resource, however many rows it holds.
            if (m_ReportedHolders.insert(holder->constant).second)
                Fault(RowHead(row) + ": " + holderText + " in the resource map holds no " + stored.scriptClass);
            return;
        }
        if (std::find(names->begin(), names->end(), row.text) == names->end())
            Fault(RowHead(row) + ": not a " + stored.item + " of " + holderText + " (its " + stored.scriptClass +
                  "'s " + stored.listField + "); it holds: " + JoinNames(*names));
    }

    void CheckTag(const TableRow& row)
    {
        // The place decides only whether the tag is looked for; the tag itself is sought in the
        // one list of mainData and not among the place's objects.
        if (!Locate(PlaceRow(row)))
        {
            ++m_Report.unreached;
            return;
        }
        ++m_Report.lookedFor;
        std::vector<std::string> tags;
        // With no readable TagManager the list stays empty, and the row is reported with "it
        // holds: nothing".
        const nlohmann::json* fields = FieldsOf(m_Data.MainDataObject("TagManager"));
        if (fields != nullptr && fields->contains("tags") && (*fields)["tags"].is_array())
            for (const nlohmann::json& tag : (*fields)["tags"])
                if (tag.is_string() && !tag.get<std::string>().empty())
                    tags.push_back(tag.get<std::string>());
        if (std::find(tags.begin(), tags.end(), row.text) == tags.end())
            Fault(RowHead(row) + ": not a tag of the TagManager; it holds: " + JoinNames(SortedUnique(tags)));
    }

    const NamesTable& m_Table;
    const ContentData& m_Data;
    const ClassQuery& m_Classes;
    CheckReport m_Report;
    std::map<std::string, const TableRow*> m_ByConstant;
    std::vector<std::string> m_Levels;
    std::map<std::string, size_t> m_SceneLevels;   // scene name -> its first level
    std::map<std::string, ObjectRef> m_Resources;  // stored path -> object
    std::set<std::string> m_ReportedHolders;        // collections and libraries reported as holding no component
};

} // namespace

// Looks for an occurrence with no word character on either side. In "width id" the word "id" is
// first found at 1, after a "w", and rejected; the next is at 6, after a blank and at the end of
// the text, and counts.
bool HoldsWord(const std::string& text, const std::string& word)
{
    // find reports an empty word at every position, so it is refused before the search.
    if (word.empty())
        return false;
    // Steps on by one character and not by the word's length, so overlapping occurrences are
    // tried: in "xa-a-a" the word "a-a" fails at 1 but holds at 3.
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
    {
        const bool startClear = at == 0 || !IsWordCharacter(text[at - 1]);
        const size_t end = at + word.size();
        const bool endClear = end >= text.size() || !IsWordCharacter(text[end]);
        if (startClear && endClear)
            return true;
    }
    return false;
}

// The word for an empty list completes the report lines, which then read "it holds: nothing".
std::string JoinNames(const std::vector<std::string>& names)
{
    if (names.empty())
        return "nothing";
    std::string joined = names.front();
    for (size_t index = 1; index < names.size(); ++index)
        joined += ", " + names[index];
    return joined;
}

CheckReport CheckContent(const NamesTable& table, const ContentData& data, const ClassQuery& classes)
{
    return Checker(table, data, classes).Run();
}

// Works in stages, each of which must succeed before the next: get and check the table, load the
// Data folder, compare the two. A failure comes back as lines in the report, with the later stages
// not run.
CheckReport RunContentCheck(const CheckInputs& inputs, const ClassQuery& classes)
{
    CheckReport report;
    NamesTable table;
    // An empty table path selects the registry compiled into the program instead of a file.
    if (inputs.tablePath.empty())
    {
        table = CompiledNamesTable();
        CheckNamesTable(table, "the compiled registry", report.lines);
    }
    else if (LoadNamesTable(inputs.tablePath, table, report.lines))
        CheckNamesTable(table, inputs.tablePath, report.lines);
    // A single line about the table ends the run, because the content check would look for rows
    // that are themselves in doubt.
    if (!report.lines.empty())
        return report;
    ContentData data;
    if (!data.Load(inputs.dataFolder, inputs.toolPath, report.lines))
        return report;
    // The result is CheckContent's own report; the local one serves only the stages before it.
    return CheckContent(table, data, classes);
}

} // namespace content_check
