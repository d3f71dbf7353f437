// NestedSceneForm: a description's game objects written with their components and children inside them,
// expanded to the plain form the description reader builds.
#include "persistence/NestedSceneForm.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/FormatString.h"
#include "object/ClassIDs.h"
#include "object/ClassRegistry.h"
#include "persistence/AssetFileDescription.h"
#include "serialize/JSONValue.h"

namespace
{
// A path reference: "@/", the names from a root down, and ":Class" to name a component of the last one.
constexpr char kNestedPathPrefix[] = "@/";

// The range test comes first, so -1 (an unknown class name), 0 and numbers from kClassIDBound up
// answer false and are not passed to IsDerivedFrom.
bool NestedIsA(int32_t classID, int32_t baseClassID)
{
    return classID > 0 && classID < kClassIDBound && IsDerivedFrom(classID, baseClassID);
}

// A made id such as "/5" becomes "@/5", which has the same prefix as a path. What this returns for
// a made id must therefore not go through NestedRewritePaths, which would look for a root game
// object named "5".
JSONValue NestedReferenceByID(const std::string& id)
{
    return JSONValue::MakeString("@" + id);
}

// The description pointer refers into the document being expanded, so the record is usable only
// until Expand replaces that document.
struct NestedComponent
{
    const JSONValue* description = nullptr;  // in the document
    std::string place;                       // "gameObjects[0].components[1]"
    std::string id;                          // given, or made when the ids are assigned
    int32_t classID = -1;                    // -1 for a class the reader refuses by name
};

// Game objects refer to each other by index in one vector, not by pointer, because that vector
// grows while they are collected.
struct NestedGameObject
{
    const JSONValue* description = nullptr;  // in the document
    const JSONValue* fields = nullptr;       // its "fields", or null
    std::string place;                       // "gameObjects[0].children[2]"
    // Empty while the description gave none; Expand fills it before any path is resolved.
    std::string id;
    std::string name;  // what a path names it by; only a named one can be reached by path
    bool named = false;
    bool nameMember = false;  // named by "name" rather than fields.m_Name
    int64_t parent = -1;      // index among the game objects; -1 for a root
    std::vector<size_t> children;
    std::vector<NestedComponent> components;
    int64_t transform = -1;  // index among its components
};

// An id the description gives: made ids start with "/", so a given one may not.
bool NestedTakeID(const JSONValue& description, const std::string& place, std::string& outID, std::string& outError)
{
    const JSONValue* id = description.Find("id");
    // outID stays as it was, empty for a new record, and Expand takes empty to mean that an id
    // must be made.
    if (id == nullptr)
        return true;
    // An empty id is refused because it could not be told from no id at all; that test also has to
    // come before the look at the first character.
    if (!id->IsString() || id->GetText().empty() || id->GetText()[0] == '/')
    {
        outError = place + ": \"id\" must be a non-empty string that does not start with \"/\"";
        return false;
    }
    outID = id->GetText();
    return true;
}

// Checks each component and appends it to the node in document order, the order in which Expand
// later writes them to m_Component. It stops at the first error, with the component's place in the
// message.
bool NestedCollectComponents(const JSONValue& components, NestedGameObject& node, std::string& outError)
{
    if (!components.IsArray())
    {
        outError = node.place + ": \"components\" must be an array";
        return false;
    }
    for (size_t c = 0; c < components.Size(); ++c)
    {
        NestedComponent component;
        component.description = &components[c];
        component.place = node.place + FormatString(".components[%zu]", c);
        const JSONValue& description = components[c];
        if (!description.IsObject())
        {
            outError = component.place + ": expected an object";
            return false;
        }
        const JSONValue* className = description.Find("class");
        if (className == nullptr || !className->IsString())
        {
            outError = component.place + ": \"class\" must be a class name";
            return false;
        }
        component.classID = ClassRegistry::FindClassIDByName(className->GetText().c_str());
        // Only a known class that is not a component is refused here. An unknown name passes with
        // its id of zero or below, and its description goes on to the reader unchanged in its
        // class.
        if (component.classID > 0 && !NestedIsA(component.classID, ClassIDs::Component))
        {
            outError = component.place + ": class \"" + className->GetText() +
                       "\" is not a component; describe it in \"objects\" and reference it";
            return false;
        }
        if (!NestedTakeID(description, component.place, component.id, outError))
            return false;
        const JSONValue* fields = description.Find("fields");
        if (fields != nullptr && !fields->IsObject())
        {
            outError = component.place + ".fields: expected an object";
            return false;
        }
        // Expand writes m_GameObject itself, so a given one would be silently overwritten.
        if (fields != nullptr && fields->Find("m_GameObject") != nullptr)
        {
            outError = component.place + ".fields: m_GameObject: a component belongs to the game object it is "
                                         "nested in";
            return false;
        }
        if (NestedIsA(component.classID, ClassIDs::Transform))
        {
            if (node.transform >= 0)
            {
                outError = component.place + FormatString(": a game object has one transform, and components[%lld] "
                                                          "is one",
                                                          static_cast<long long>(node.transform));
                return false;
            }
            // Taken before the push below, so the size is the index this component is about to
            // get.
            node.transform = static_cast<int64_t>(node.components.size());
        }
        node.components.push_back(std::move(component));
    }
    return true;
}

// The transform component's fields, or null.
const JSONValue* NestedTransformFields(const NestedGameObject& node)
{
    if (node.transform < 0)
        return nullptr;
    // The result is null both without a transform and with a transform that has no "fields", so
    // callers test it before looking for a member. When not null it is an object, as
    // NestedCollectComponents checked.
    return node.components[static_cast<size_t>(node.transform)].description->Find("fields");
}

// The game object and, after it, its descendants in order; a game object before its children, so the expanded
// objects keep the order of the hierarchy.
bool NestedCollect(const JSONValue& description, const std::string& place, int64_t parent,
                   std::vector<NestedGameObject>& nodes, std::string& outError)
{
    if (!CheckDescriptionMembers(description, {"id", "pathID", "name", "fields", "components", "children"}, place,
                                 outError))
        return false;
    NestedGameObject node;
    node.description = &description;
    node.place = place;
    node.parent = parent;
    if (!NestedTakeID(description, place, node.id, outError))
        return false;
    node.fields = description.Find("fields");
    if (node.fields != nullptr && !node.fields->IsObject())
    {
        outError = place + ".fields: expected an object";
        return false;
    }
    const JSONValue* storedName = node.fields != nullptr ? node.fields->Find("m_Name") : nullptr;
    if (node.fields != nullptr && node.fields->Find("m_Component") != nullptr)
    {
        outError = place + ".fields: m_Component: a game object's components are its \"components\"";
        return false;
    }
    if (const JSONValue* name = description.Find("name"))
    {
        if (!name->IsString())
        {
            outError = place + ": \"name\" must be a string";
            return false;
        }
        // Expand sets m_Name from "name" after copying the fields, so with both given the stored
        // one would be lost.
        if (storedName != nullptr)
        {
            outError = place + ": \"name\" and fields.m_Name both name the game object; give one";
            return false;
        }
        node.name = name->GetText();
        node.named = true;
        node.nameMember = true;
    }
    else if (storedName != nullptr && storedName->IsString())
    {
        // A stored m_Name that is not a string leaves the game object unnamed: no path reaches it,
        // and the field stays in place for the reader to judge.
        node.name = storedName->GetText();
        node.named = true;
    }
    if (const JSONValue* components = description.Find("components"))
        if (!NestedCollectComponents(*components, node, outError))
            return false;
    const JSONValue* children = description.Find("children");
    if (children != nullptr && !children->IsArray())
    {
        outError = place + ": \"children\" must be an array";
        return false;
    }
    const bool hasChildren = children != nullptr && children->Size() > 0;
    // This points into the document, not into the node, so it stays good when the node is moved
    // into the vector below.
    const JSONValue* transformFields = NestedTransformFields(node);
    const std::string transformPlace =
        node.transform >= 0 ? node.components[static_cast<size_t>(node.transform)].place : std::string();
    // Later steps rely on this: Expand indexes the parent's components with parent.transform
    // without a test, which holds because every game object with children has passed here.
    if ((hasChildren || parent >= 0) && node.transform < 0)
    {
        outError = place + (parent >= 0 ? ": a child game object needs a Transform among its components"
                                        : ": a game object with children needs a Transform among its components");
        return false;
    }
    // Refused only for a nested child, whose m_Father Expand writes. A root may give one, for
    // example to hang under a transform described in "objects".
    if (parent >= 0 && transformFields != nullptr && transformFields->Find("m_Father") != nullptr)
    {
        outError = transformPlace + ".fields: m_Father: a child's father is the transform of the game object it is "
                                    "nested in";
        return false;
    }
    // Refused only when "children" has elements; a transform whose game object nests none may list
    // m_Children itself.
    if (hasChildren && transformFields != nullptr && transformFields->Find("m_Children") != nullptr)
    {
        outError = transformPlace + ".fields: m_Children: a transform's children are its game object's "
                                    "\"children\"";
        return false;
    }
    // The recursion below appends to the same vector and may move its storage, so this node is
    // reached through its index afterwards and not through a reference.
    const size_t index = nodes.size();
    nodes.push_back(std::move(node));
    for (size_t k = 0; children != nullptr && k < children->Size(); ++k)
    {
        // The call below pushes the child before the child's own descendants, so the present size
        // is the child's index. A root with children A and B, where A holds C, is stored as root
        // 0, A 1, C 2, B 3, and the root's list is 1, 3.
        nodes[index].children.push_back(nodes.size());
        if (!NestedCollect((*children)[k], place + FormatString(".children[%zu]", k), static_cast<int64_t>(index),
                           nodes, outError))
            return false;
    }
    return true;
}

// The id a path reference ("@/Hero/Arm", "@/Hero/Arm:Transform") stands for; false with why it names nothing.
bool NestedResolvePath(const std::vector<NestedGameObject>& nodes, const std::string& text, std::string& outID,
                       std::string& outError)
{
    // Requires the "@/" prefix, which NestedRewritePaths has checked. For "@/Hero/Arm:Transform"
    // messages show "/Hero/Arm:Transform", and the part taken apart below is "Hero/Arm:Transform".
    const std::string shown = "the path \"" + text.substr(1) + "\"";
    std::string rest = text.substr(2);
    std::string className;
    const size_t colon = rest.rfind(':');
    const size_t lastSlash = rest.rfind('/');
    // Only a colon after the last slash separates a class. In "A:B/Arm" the colon belongs to the
    // first name, so the path is "A:B" then "Arm"; in "Hero/Arm:Transform" it splits off
    // "Transform".
    if (colon != std::string::npos && (lastSlash == std::string::npos || colon > lastSlash))
    {
        className = rest.substr(colon + 1);
        rest.resize(colon);
    }
    std::vector<std::string> names;
    for (size_t start = 0;;)
    {
        const size_t slash = rest.find('/', start);
        names.push_back(rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        // Catches a bare "@/", a doubled slash and a slash at the end, since each leaves an empty
        // piece between separators.
        if (names.back().empty())
        {
            outError = shown + " has an empty name";
            return false;
        }
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    // -1 means the search is still among the roots; after the first name it is the index of the
    // game object reached so far.
    int64_t current = -1;
    std::string walked;
    for (const std::string& name : names)
    {
        std::vector<size_t> matches;
        const auto consider = [&](size_t i) {
            if (nodes[i].named && nodes[i].name == name)
                matches.push_back(i);
        };
        if (current >= 0)
            for (size_t child : nodes[static_cast<size_t>(current)].children)
                consider(child);
        // Does nothing once a game object has been reached, so for each name just one of the two
        // loops finds candidates.
        for (size_t i = 0; current < 0 && i < nodes.size(); ++i)
            if (nodes[i].parent < 0)
                consider(i);
        if (matches.empty())
        {
            outError = shown + " names nothing: " +
                       (current < 0 ? "no root game object is named \"" + name + "\""
                                    : "\"" + walked + "\" has no child named \"" + name + "\"");
            return false;
        }
        // Extended only after a match, so the message above names the parent that lacks the child,
        // while the one below includes the ambiguous name itself.
        walked += "/" + name;
        // Ambiguity is refused at each step, not only the last: with two roots named "Hero",
        // "@/Hero/Arm" fails even when only one of them has an "Arm".
        if (matches.size() > 1)
        {
            outError = shown + FormatString(" names %zu game objects at ", matches.size()) + "\"" + walked +
                       "\" (" + nodes[matches[0]].place + " and " + nodes[matches[1]].place +
                       "); reference the one meant by its id";
            return false;
        }
        current = static_cast<int64_t>(matches[0]);
    }
    const NestedGameObject& node = nodes[static_cast<size_t>(current)];
    if (className.empty())
    {
        // Never empty here, because Expand gives every game object and component its id before it
        // resolves paths.
        outID = node.id;
        return true;
    }
    const int32_t classID = ClassRegistry::FindClassIDByName(className.c_str());
    if (classID <= 0)
    {
        outError = shown + " names the unknown class \"" + className + "\"";
        return false;
    }
    std::vector<const NestedComponent*> matches;
    // A base class name also finds components of classes derived from it.
    for (const NestedComponent& component : node.components)
        if (component.classID == classID || NestedIsA(component.classID, classID))
            matches.push_back(&component);
    // Exactly one component must fit. On a game object with two components, ":Component" fits both
    // and is refused rather than settled by order.
    if (matches.size() != 1)
    {
        outError = shown + (matches.empty() ? " names nothing: \"" + walked + "\" has no " + className
                                            : FormatString(" names %zu components; reference the one meant by its "
                                                           "id",
                                                           matches.size()));
        return false;
    }
    outID = matches[0]->id;
    return true;
}

// Every path reference in the value made a reference by id; where and member say where the value is.
bool NestedRewritePaths(const std::vector<NestedGameObject>& nodes, JSONValue& value, const std::string& where,
                        const std::string& member, std::string& outError)
{
    if (value.IsString())
    {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. Other strings, references by id included, are left alone.
        if (value.GetText().rfind(kNestedPathPrefix, 0) != 0)
            return true;
        std::string id;
        if (!NestedResolvePath(nodes, value.GetText(), id, outError))
        {
            // outError holds the reason from NestedResolvePath and is wrapped in the position, as
            // in "gameObjects[0].fields: m_Target[2]: the path ...".
            outError = where + ": " + (member.empty() ? std::string() : member + ": ") + outError;
            return false;
        }
        value = NestedReferenceByID(id);
        return true;
    }
    for (size_t i = 0; i < value.Size(); ++i)
    {
        // Builds the member path for messages: under "a", array element 2 becomes "a[2]" and key
        // "b" becomes "a.b"; at the top a key stands alone, without a leading dot.
        const std::string inner = value.IsArray()
                                      ? member + FormatString("[%zu]", i)
                                      : (member.empty() ? value.KeyAt(i) : member + "." + value.KeyAt(i));
        if (!NestedRewritePaths(nodes, value[i], where, inner, outError))
            return false;
    }
    return true;
}
} // namespace

// Works in passes: collect and check the whole hierarchy, give out ids, rewrite paths while
// writing the plain objects, then replace the document. The document is assigned only at the end,
// so a failure leaves it unchanged. Without "gameObjects" it succeeds and changes nothing.
bool NestedSceneForm::Expand(JSONValue& document, std::string& outError)
{
    // Reset before any return, so Locate does not use the places of an earlier document.
    m_PlainObjectCount = 0;
    m_Places.clear();
    const JSONValue* gameObjects = document.IsObject() ? document.Find("gameObjects") : nullptr;
    if (gameObjects == nullptr)
        return true;
    if (!gameObjects->IsArray())
    {
        outError = "description: \"gameObjects\" must be an array";
        return false;
    }
    const JSONValue* plainObjects = document.Find("objects");
    if (plainObjects != nullptr && !plainObjects->IsArray())
    {
        outError = "description: \"objects\" must be an array";
        return false;
    }
    // A copy, because its path references are rewritten and the expanded objects are appended to
    // it while the document must stay intact.
    JSONValue objects = plainObjects != nullptr ? *plainObjects : JSONValue::MakeArray();
    m_PlainObjectCount = objects.Size();
    for (size_t i = 0; i < objects.Size(); ++i)
    {
        std::string ignored;
        // Only the check matters here: it keeps ids starting with "/" free for the made ones.
        // Elements that are not objects are passed on as they are.
        if (objects[i].IsObject() && !NestedTakeID(objects[i], FormatString("objects[%zu]", i), ignored, outError))
            return false;
    }

    std::vector<NestedGameObject> nodes;
    for (size_t r = 0; r < gameObjects->Size(); ++r)
        if (!NestedCollect((*gameObjects)[r], FormatString("gameObjects[%zu]", r), -1, nodes, outError))
            return false;

    // Ids for the objects without one, by their place among the objects, which no given id can take.
    size_t objectIndex = m_PlainObjectCount;
    // Counts in the same order as the loop that appends the objects, each game object followed by
    // its components, so a made id equals the final index and m_Places[i] belongs to
    // objects[m_PlainObjectCount + i]. With 2 plain objects and a first game object of 2
    // components, the ids are "/2", "/3" and "/4", and the next game object gets "/5". An object
    // with a given id still uses up its number. Changing one loop means changing the other.
    for (NestedGameObject& node : nodes)
    {
        if (node.id.empty())
            node.id = FormatString("/%zu", objectIndex);
        ++objectIndex;
        m_Places.push_back(node.place);
        for (NestedComponent& component : node.components)
        {
            if (component.id.empty())
                component.id = FormatString("/%zu", objectIndex);
            ++objectIndex;
            m_Places.push_back(component.place);
        }
    }

    // Paths are made ids in what the description gave, before the references the nesting stands for (by the made
    // ids, which look like paths) are added.
    const auto rewriteMembers = [&](JSONValue& object, const std::string& place) {
        for (size_t m = 0; m < object.Size(); ++m)
        {
            const std::string& key = object.KeyAt(m);
            // These four identify the object rather than refer to another one, so their text is
            // not read as a path.
            if (key != "id" && key != "class" && key != "classID" && key != "pathID" &&
                !NestedRewritePaths(nodes, object[m], place + "." + key, "", outError))
                return false;
        }
        return true;
    };
    // Plain objects may refer to nested ones by path too, so they are rewritten with the same
    // hierarchy.
    for (size_t i = 0; i < objects.Size(); ++i)
        if (objects[i].IsObject() && !rewriteMembers(objects[i], FormatString("objects[%zu]", i)))
            return false;
    for (const NestedGameObject& node : nodes)
    {
        JSONValue gameObject = JSONValue::MakeObject();
        gameObject.Set("id", JSONValue::MakeString(node.id));
        gameObject.Set("class", JSONValue::MakeString("GameObject"));
        if (const JSONValue* pathID = node.description->Find("pathID"))
            gameObject.Set("pathID", *pathID);
        JSONValue fields = node.fields != nullptr ? *node.fields : JSONValue::MakeObject();
        if (!NestedRewritePaths(nodes, fields, node.place + ".fields", "", outError))
            return false;
        // Set after the rewriting, so a "name" that happens to start with "@/" is stored as
        // written and not resolved.
        if (node.nameMember)
            fields.Set("m_Name", JSONValue::MakeString(node.name));
        if (!node.components.empty())
        {
            JSONValue list = JSONValue::MakeArray();
            for (const NestedComponent& component : node.components)
            {
                JSONValue element = JSONValue::MakeObject();
                element.Set("component", NestedReferenceByID(component.id));
                list.Append(std::move(element));
            }
            fields.Set("m_Component", std::move(list));
        }
        gameObject.Set("fields", std::move(fields));
        objects.Append(std::move(gameObject));
        for (size_t c = 0; c < node.components.size(); ++c)
        {
            const NestedComponent& component = node.components[c];
            JSONValue object = *component.description;
            if (!rewriteMembers(object, component.place))
                return false;
            object.Set("id", JSONValue::MakeString(component.id));
            const JSONValue* given = object.Find("fields");
            JSONValue componentFields = given != nullptr ? *given : JSONValue::MakeObject();
            componentFields.Set("m_GameObject", NestedReferenceByID(node.id));
            // Only the transform of a nested game object gets a father; a root's keeps what its
            // fields gave. No m_Children is written here: the order of the appended objects stands
            // for it, which NestedSceneDump counts on when it decides what can nest.
            if (node.parent >= 0 && static_cast<int64_t>(c) == node.transform)
            {
                const NestedGameObject& parent = nodes[static_cast<size_t>(node.parent)];
                componentFields.Set("m_Father",
                                    NestedReferenceByID(parent.components[static_cast<size_t>(parent.transform)].id));
            }
            object.Set("fields", std::move(componentFields));
            objects.Append(std::move(object));
        }
    }

    // Members keep their order. The combined list goes where "objects" stood, or where
    // "gameObjects" stood if there was no "objects".
    JSONValue expanded = JSONValue::MakeObject();
    for (size_t m = 0; m < document.Size(); ++m)
    {
        const std::string& key = document.KeyAt(m);
        if (key == "objects" || (key == "gameObjects" && plainObjects == nullptr))
            expanded.Set("objects", std::move(objects));  // once: a description has each key once
        else if (key != "gameObjects")
            expanded.Set(key, document[m]);
    }
    // Ends the life of everything that points into the old document, the collected nodes'
    // descriptions and fields included, so nothing may use them after this.
    document = std::move(expanded);
    return true;
}

// Turns positions in the expanded list back into places in the description. With 2 plain objects
// and a first game object of 2 components, "objects[4].fields" becomes
// "gameObjects[0].components[1].fields", while "objects[1]" and numbers past the end stay as they
// are. After an Expand that found no "gameObjects" the text comes back unchanged.
std::string NestedSceneForm::Locate(const std::string& text) const
{
    static const std::string kObjects = "objects[";
    std::string located;
    size_t at = 0;
    // The search respects case, so "gameObjects[" in a message is not taken for "objects[".
    for (size_t found = text.find(kObjects); found != std::string::npos; found = text.find(kObjects, at))
    {
        located.append(text, at, found - at);
        size_t end = found + kObjects.size();
        uint64_t index = 0;
        // At most 18 digits are read, which cannot overflow 64 bits. After a longer number the
        // next character is a digit and not "]", so the text is left as it is.
        while (end < text.size() && end - found - kObjects.size() < 18 && text[end] >= '0' && text[end] <= '9')
            index = index * 10 + static_cast<uint64_t>(text[end++] - '0');
        const bool numbered = end > found + kObjects.size() && end < text.size() && text[end] == ']';
        // The lower bound is tested before the subtraction, which is unsigned and would wrap for a
        // plain object's index.
        if (numbered && index >= m_PlainObjectCount && index - m_PlainObjectCount < m_Places.size())
        {
            located += m_Places[static_cast<size_t>(index - m_PlainObjectCount)];
            at = end + 1;
        }
        else
        {
            // Copies just the prefix and resumes behind it; the digits follow with the next
            // append, and the search always moves forward.
            located += kObjects;
            at = found + kObjects.size();
        }
    }
    located.append(text, at, std::string::npos);
    return located;
}
