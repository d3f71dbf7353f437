// DocumentReading: the shared steps of the fight's document readers.
#include "game/fight/DocumentReading.h"

#include "game/fight/VerticalFollower.h"

#include "scripting/script/GameObject.h"
#include "scripting/script/Resources.h"

#include "kits/ravlex/Boxing.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/Xml.h"

namespace game {

// Null-checking accessors for a parsed document, plus two steps built on them: turning a list
// node's children into follow records in document order, and turning a name into a loaded prefab.
// The accessors raise at the first missing node, while the prefab lookup answers null.
ravlex::String* AttributeAt(ravlex::XmlNode* node, int32_t position)
{
    return ravlex::NullCheck(ravlex::NullCheck(node)->Attributes())->get_Item(position)->Value();
}

ravlex::String* AttributeNamed(ravlex::XmlNode* node, const char* name)
{
    return ravlex::NullCheck(node)->GetAttribute(ravlex::StringNew(name));
}

ravlex::XmlNode* RequiredChild(ravlex::XmlNode* node, int32_t position)
{
    return ravlex::NullCheck(ravlex::NullCheck(node)->ChildNodes()->Item(position));
}

ravlex::List<FollowConfig>* ReadFollowList(ravlex::XmlNode* list)
{
    ravlex::XmlNodeList* children = list->ChildNodes();
    auto* follows = ravlex::New<ravlex::List<FollowConfig>>(children->Count());
    for (int32_t i = 0; i < children->Count(); ++i)
        follows->Add(VerticalFollower::ReadConfig(children->Item(i)));
    return follows;
}

TavixEngine::GameObject* LoadGameObjectAt(const char* folder, ravlex::String* name)
{
    // Folder and name are joined with no separator, so the folder must end with its own slash:
    // "units/" and "drop" give "units/drop".
    TavixEngine::Object* resource =
        TavixEngine::Resources::LoadAnyType(ravlex::StringConcat(ravlex::StringNew(folder), name));
    if (!TavixEngine::Alive(resource))
        return nullptr;
    // The type test yields null for a resource of another type, so the cast never relabels one.
    return static_cast<TavixEngine::GameObject*>(
        ravlex::IsInstance(resource, ravlex::ClassOf<TavixEngine::GameObject>()));
}

} // namespace game
