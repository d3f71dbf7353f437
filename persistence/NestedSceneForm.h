// NestedSceneForm: a description's game objects written with their components and children inside them,
// expanded to the plain form the description reader builds (NestedSceneDump puts a dump into that form).
//
// {"objects": [...], "gameObjects": [{"id": "hero", "name": "Hero", "fields": {...},
//   "components": [{"class": "Transform", "fields": {...}}, ...], "children": [{...}, ...]}], "externals": [...]}
// A component is written as a plain object of a component class, without m_GameObject; a child's transform
// without m_Father, and the transform of a game object with children without m_Children. Anywhere in such a
// description a string "@/Hero/Arm" references the game object of that hierarchy path (names from the roots),
// and "@/Hero/Arm:Transform" its one component of that class. docs/content.md describes the form.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class JSONValue;

class NestedSceneForm
{
public:
    // Replaces the document's "gameObjects" with the plain objects they stand for, appended to "objects" in the
    // order of the hierarchy (each game object, its components, then its children), and every path reference with
    // a reference by id. A document without "gameObjects" is left as it is. False with the first fault and the
    // member it is in ("gameObjects[0].children[1].components[0].fields: m_Father: ...").
    bool Expand(JSONValue& document, std::string& outError);
    // The text with every "objects[N]" that names an expanded object put as the nested member it came from, so a
    // fault the plain reader finds later names what the description's author wrote.
    std::string Locate(const std::string& text) const;

private:
    size_t m_PlainObjectCount = 0;
    std::vector<std::string> m_Places;  // nested member of each expanded object, in order
};
