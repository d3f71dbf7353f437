// DocumentReading: what the fight's document readers share: an element's attribute by position or name, a child that
// must be there, the follow elements of a level and the prefab a document names.
#pragma once

#include "kits/ravlex/List.h"

#include <cstdint>

namespace ravlex {
struct String;
struct XmlNode;
} // namespace ravlex

namespace TavixEngine {
struct GameObject;
} // namespace TavixEngine

namespace game {

struct FollowConfig;

// The value of attribute position; IndexOutOfRangeException past the last, NullReferenceException on a node that is
// no element.
ravlex::String* AttributeAt(ravlex::XmlNode* node, int32_t position);
// The value of the named attribute, "" when absent (so a number or boolean read from it fails to parse).
ravlex::String* AttributeNamed(ravlex::XmlNode* node, const char* name);
// Child position of the node; NullReferenceException when the node has fewer children.
ravlex::XmlNode* RequiredChild(ravlex::XmlNode* node, int32_t position);
// Every child of the list node as a follow element.
ravlex::List<FollowConfig>* ReadFollowList(ravlex::XmlNode* list);
// The resource at the folder followed by the name when it is a game object; null when it is missing or of another
// type.
TavixEngine::GameObject* LoadGameObjectAt(const char* folder, ravlex::String* name);

// Each record's prefab: the game object under the folder named by the name at the record's position.
template <class Record>
void LoadPrefabsByName(ravlex::List<Record>* records, ravlex::List<ravlex::String*>* prefabNames, const char* folder)
{
    for (int32_t i = 0; i < records->Count(); ++i) {
        Record record = records->get_Item(i);
        record.prefab = LoadGameObjectAt(folder, prefabNames->get_Item(i));
        records->set_Item(i, record);
    }
}

} // namespace game
