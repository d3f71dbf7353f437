// NestedSceneDump: a dump put into the nested scene form wherever that form stores the same bytes.
#include "persistence/NestedSceneDump.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

#include "object/ClassIDs.h"
#include "object/ClassRegistry.h"
#include "persistence/AssetFileDump.h"
#include "serialize/JSONValue.h"

namespace
{
// Generations a dump nests: each takes two levels of JSON, and the dump must read back within the parser's depth
// with room for the fields of its deepest game object. Deeper ones start again at the top, by their m_Father.
constexpr int kNestedDumpMaxGenerations = 100;

bool NestedDumpIsA(int32_t classID, int32_t baseClassID)
{
    return classID > 0 && classID < kClassIDBound && IsDerivedFrom(classID, baseClassID);
}

JSONValue NestedWithout(const JSONValue& object, std::initializer_list<const char*> keys)
{
    JSONValue rest = JSONValue::MakeObject();
    for (size_t m = 0; m < object.Size(); ++m)
    {
        bool dropped = false;
        for (const char* key : keys)
            dropped = dropped || object.KeyAt(m) == key;
        if (!dropped)
            rest.Set(object.KeyAt(m), object[m]);
    }
    return rest;
}

struct DumpedGameObject
{
    size_t object = 0;               // index among the dump's objects
    std::vector<size_t> components;  // in order
    int64_t transform = -1;          // object index of its transform, or -1
    int64_t parent = -1;             // index among the held game objects when it nests under it
};

class SceneNester
{
public:
    explicit SceneNester(const JSONValue& objects);
    JSONValue Nest(JSONValue& outPlainObjects);

private:
    const JSONValue* FieldsOf(size_t object) const;
    int64_t LocalObject(const JSONValue* reference) const;
    // The transform's stored children as the dump left them to the file order, listed.
    JSONValue StoredChildren(size_t transform) const;
    void HoldGameObject(size_t object);
    // seen: one flag per object, all clear, and left clear.
    bool ChildrenNest(const DumpedGameObject& gameObject, std::vector<char>& seen) const;
    JSONValue Emit(size_t held, int generation, std::vector<size_t>& outRoots);
    // A transform's fields as the nested form or a plain object keeps them: its stored children given whenever
    // the order of the description would not give them.
    JSONValue TransformFields(size_t transform, bool childrenNested, bool fatherNested) const;

    const JSONValue& m_Objects;
    std::map<int64_t, size_t> m_ByPathID;
    std::vector<int64_t> m_ClassIDs;
    std::vector<int64_t> m_FatherOf;               // object index of a transform's father, or -1
    std::vector<size_t> m_NamedAsFather;           // how many other transforms name it their father
    std::vector<std::vector<int64_t>> m_Children;  // a transform's stored children (-1: not of this file)
    std::vector<char> m_ChildrenGiven;             // the dump lists them (else they follow the file order)
    std::vector<int64_t> m_HeldOf;                 // index among the held game objects of a game object or component
    std::vector<DumpedGameObject> m_Held;
    std::vector<char> m_ChildrenNest;  // of each held game object
    std::vector<char> m_Emitted;
};

SceneNester::SceneNester(const JSONValue& objects)
    : m_Objects(objects),
      m_ClassIDs(objects.Size(), 0),
      m_FatherOf(objects.Size(), -1),
      m_NamedAsFather(objects.Size(), 0),
      m_Children(objects.Size()),
      m_ChildrenGiven(objects.Size(), 0),
      m_HeldOf(objects.Size(), -1)
{
    for (size_t i = 0; i < objects.Size(); ++i)
    {
        int64_t pathID = 0;
        const JSONValue* path = objects[i].IsObject() ? objects[i].Find("pathID") : nullptr;
        const JSONValue* classID = objects[i].IsObject() ? objects[i].Find("classID") : nullptr;
        if (path != nullptr && path->GetInteger(pathID))
            m_ByPathID.emplace(pathID, i);
        if (classID != nullptr)
            classID->GetInteger(m_ClassIDs[i]);
    }
    for (size_t i = 0; i < objects.Size(); ++i)
    {
        const JSONValue* fields = FieldsOf(i);
        if (fields == nullptr || !NestedDumpIsA(static_cast<int32_t>(m_ClassIDs[i]), ClassIDs::Transform))
            continue;
        m_FatherOf[i] = LocalObject(fields->Find("m_Father"));
        if (m_FatherOf[i] >= 0 && static_cast<size_t>(m_FatherOf[i]) != i)
            ++m_NamedAsFather[static_cast<size_t>(m_FatherOf[i])];
    }
    for (size_t i = 0; i < objects.Size(); ++i)
    {
        const JSONValue* fields = FieldsOf(i);
        if (fields == nullptr || !NestedDumpIsA(static_cast<int32_t>(m_ClassIDs[i]), ClassIDs::Transform))
            continue;
        const JSONValue* given = fields->Find("m_Children");
        if (given == nullptr)
            continue;
        m_ChildrenGiven[i] = 1;
        if (!given->IsArray())
            m_Children[i].push_back(-1);
        for (size_t c = 0; given->IsArray() && c < given->Size(); ++c)
            m_Children[i].push_back(LocalObject(&(*given)[c]));
    }
    // A list the dump left out is the transforms naming it, in file order.
    for (size_t j = 0; j < objects.Size(); ++j)
    {
        const int64_t father = m_FatherOf[j];
        if (father >= 0 && static_cast<size_t>(father) != j && m_ChildrenGiven[static_cast<size_t>(father)] == 0)
            m_Children[static_cast<size_t>(father)].push_back(static_cast<int64_t>(j));
    }
    for (size_t i = 0; i < objects.Size(); ++i)
        if (m_ClassIDs[i] == ClassIDs::GameObject && FieldsOf(i) != nullptr)
            HoldGameObject(i);
    m_ChildrenNest.assign(m_Held.size(), 0);
    std::vector<char> seen(objects.Size(), 0);
    for (size_t g = 0; g < m_Held.size(); ++g)
    {
        m_ChildrenNest[g] = ChildrenNest(m_Held[g], seen) ? 1 : 0;
        if (m_ChildrenNest[g] == 0)
            continue;
        for (int64_t child : m_Children[static_cast<size_t>(m_Held[g].transform)])
            m_Held[static_cast<size_t>(m_HeldOf[static_cast<size_t>(child)])].parent = static_cast<int64_t>(g);
    }
    m_Emitted.assign(m_Held.size(), 0);
}

const JSONValue* SceneNester::FieldsOf(size_t object) const
{
    const JSONValue* fields = m_Objects[object].IsObject() ? m_Objects[object].Find("fields") : nullptr;
    return fields != nullptr && fields->IsObject() ? fields : nullptr;
}

int64_t SceneNester::LocalObject(const JSONValue* reference) const
{
    const int64_t pathID =
        reference != nullptr && reference->IsObject() && reference->Size() == 2 ? LocalReferencePathID(reference) : 0;
    auto found = pathID != 0 ? m_ByPathID.find(pathID) : m_ByPathID.end();
    return found != m_ByPathID.end() ? static_cast<int64_t>(found->second) : -1;
}

JSONValue SceneNester::StoredChildren(size_t transform) const
{
    JSONValue children = JSONValue::MakeArray();
    for (int64_t child : m_Children[transform])
    {
        JSONValue reference = JSONValue::MakeObject();
        reference.Set("file", JSONValue::MakeInteger(0));
        reference.Set("pathID", *m_Objects[static_cast<size_t>(child)].Find("pathID"));
        children.Append(std::move(reference));
    }
    return children;
}

// Held when the nested form says all it stores: each component named by reference alone (the dump's short form,
// so its stored class is its own), of this file, owned by this game object and listed once; one transform at most.
void SceneNester::HoldGameObject(size_t object)
{
    const JSONValue& fields = *FieldsOf(object);
    const JSONValue* name = fields.Find("m_Name");
    const JSONValue* components = fields.Find("m_Component");
    if ((name != nullptr && !name->IsString()) || (components != nullptr && !components->IsArray()))
        return;
    DumpedGameObject held;
    held.object = object;
    for (size_t c = 0; components != nullptr && c < components->Size(); ++c)
    {
        const JSONValue& element = (*components)[c];
        const JSONValue* reference = element.IsObject() && element.Size() == 1 ? element.Find("component") : nullptr;
        const int64_t component = LocalObject(reference);
        if (component < 0)
            return;
        const size_t index = static_cast<size_t>(component);
        const JSONValue* componentFields = FieldsOf(index);
        if (componentFields == nullptr || m_HeldOf[index] >= 0 ||
            !NestedDumpIsA(static_cast<int32_t>(m_ClassIDs[index]), ClassIDs::Component) ||
            LocalObject(componentFields->Find("m_GameObject")) != static_cast<int64_t>(object))
            return;
        for (size_t listed : held.components)
            if (listed == index)
                return;
        if (NestedDumpIsA(static_cast<int32_t>(m_ClassIDs[index]), ClassIDs::Transform))
        {
            if (held.transform >= 0)
                return;
            held.transform = component;
        }
        held.components.push_back(index);
    }
    m_HeldOf[object] = static_cast<int64_t>(m_Held.size());
    for (size_t component : held.components)
        m_HeldOf[component] = static_cast<int64_t>(m_Held.size());
    m_Held.push_back(std::move(held));
}

// Its children nest when its transform's stored list is exactly the transforms that name it their father, each the
// transform of a held game object: the nested order then gives the same list.
bool SceneNester::ChildrenNest(const DumpedGameObject& gameObject, std::vector<char>& seen) const
{
    if (gameObject.transform < 0)
        return false;
    const size_t transform = static_cast<size_t>(gameObject.transform);
    const std::vector<int64_t>& children = m_Children[transform];
    if (children.empty() || children.size() != m_NamedAsFather[transform])
        return false;
    bool nest = true;
    size_t marked = 0;
    for (; nest && marked < children.size(); ++marked)
    {
        const int64_t child = children[marked];
        if (child < 0 || static_cast<size_t>(child) == transform || seen[static_cast<size_t>(child)] != 0 ||
            m_FatherOf[static_cast<size_t>(child)] != static_cast<int64_t>(transform))
        {
            nest = false;
            break;
        }
        seen[static_cast<size_t>(child)] = 1;
        const int64_t held = m_HeldOf[static_cast<size_t>(child)];
        nest = held >= 0 && m_Held[static_cast<size_t>(held)].transform == child;
    }
    for (size_t k = 0; k < marked; ++k)
        seen[static_cast<size_t>(children[k])] = 0;
    return nest;
}

JSONValue SceneNester::TransformFields(size_t transform, bool childrenNested, bool fatherNested) const
{
    JSONValue fields = NestedWithout(*FieldsOf(transform), {"m_GameObject", "m_Children"});
    if (fatherNested)
        fields = NestedWithout(fields, {"m_Father"});
    if (childrenNested || (m_Children[transform].empty() && !m_ChildrenGiven[transform]))
        return fields;
    const JSONValue* given = FieldsOf(transform)->Find("m_Children");
    fields.Set("m_Children", given != nullptr ? *given : StoredChildren(transform));
    return fields;
}

JSONValue SceneNester::Emit(size_t held, int generation, std::vector<size_t>& outRoots)
{
    m_Emitted[held] = 1;
    const DumpedGameObject& gameObject = m_Held[held];
    const JSONValue& stored = *FieldsOf(gameObject.object);
    const bool fatherNested = generation > 0;
    const bool childrenNested = m_ChildrenNest[held] != 0 && generation < kNestedDumpMaxGenerations;
    JSONValue node = JSONValue::MakeObject();
    node.Set("pathID", *m_Objects[gameObject.object].Find("pathID"));
    if (const JSONValue* name = stored.Find("m_Name"))
        node.Set("name", *name);
    node.Set("fields", NestedWithout(stored, {"m_Name", "m_Component"}));
    JSONValue components = JSONValue::MakeArray();
    for (size_t component : gameObject.components)
    {
        JSONValue object = NestedWithout(m_Objects[component], {"fields"});
        if (static_cast<int64_t>(component) == gameObject.transform)
            object.Set("fields", TransformFields(component, childrenNested, fatherNested));
        else
            object.Set("fields", NestedWithout(*FieldsOf(component), {"m_GameObject"}));
        components.Append(std::move(object));
    }
    if (components.Size() > 0)
        node.Set("components", std::move(components));
    if (m_ChildrenNest[held] == 0)
        return node;
    JSONValue children = JSONValue::MakeArray();
    for (int64_t child : m_Children[static_cast<size_t>(gameObject.transform)])
    {
        const size_t childHeld = static_cast<size_t>(m_HeldOf[static_cast<size_t>(child)]);
        if (childrenNested)
            children.Append(Emit(childHeld, generation + 1, outRoots));
        else
            outRoots.push_back(childHeld);
    }
    if (children.Size() > 0)
        node.Set("children", std::move(children));
    return node;
}

JSONValue SceneNester::Nest(JSONValue& outPlainObjects)
{
    std::vector<size_t> roots;
    for (size_t g = 0; g < m_Held.size(); ++g)
        if (m_Held[g].parent < 0)
            roots.push_back(g);
    JSONValue nested = JSONValue::MakeArray();
    // Grows while it is walked: the children of the deepest generation start again at the top.
    for (size_t r = 0; r < roots.size(); ++r)
        nested.Append(Emit(roots[r], 0, roots));
    // Game objects whose fathers go round reach no root; they stay plain, as everything not held does.
    outPlainObjects = JSONValue::MakeArray();
    for (size_t i = 0; i < m_Objects.Size(); ++i)
    {
        if (m_HeldOf[i] >= 0 && m_Emitted[static_cast<size_t>(m_HeldOf[i])] != 0)
            continue;
        if (FieldsOf(i) == nullptr || !NestedDumpIsA(static_cast<int32_t>(m_ClassIDs[i]), ClassIDs::Transform))
        {
            outPlainObjects.Append(m_Objects[i]);
            continue;
        }
        // Children the dump left to the file order are listed: nested objects follow the plain ones.
        JSONValue object = m_Objects[i];
        if (!m_ChildrenGiven[i] && !m_Children[i].empty())
        {
            JSONValue fields = *FieldsOf(i);
            fields.Set("m_Children", StoredChildren(i));
            object.Set("fields", std::move(fields));
        }
        outPlainObjects.Append(std::move(object));
    }
    return nested;
}
} // namespace

JSONValue NestDumpedScene(const JSONValue& dump)
{
    const JSONValue* objects = dump.IsObject() ? dump.Find("objects") : nullptr;
    if (objects == nullptr || !objects->IsArray())
        return dump;
    SceneNester nester(*objects);
    JSONValue plainObjects;
    JSONValue gameObjects = nester.Nest(plainObjects);
    JSONValue nested = JSONValue::MakeObject();
    nested.Set("objects", std::move(plainObjects));
    nested.Set("gameObjects", std::move(gameObjects));
    for (size_t m = 0; m < dump.Size(); ++m)
        if (dump.KeyAt(m) != "objects")
            nested.Set(dump.KeyAt(m), dump[m]);
    return nested;
}
