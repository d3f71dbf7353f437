// MarkupNode: the path walk over the parser's tree.
#include "game/services/MarkupNode.h"

#include "game/sprites/ScriptClassCast.h"

#include "kits/ravlex/Exception.h"

namespace game {

// Stores markup children in lists and finds values by walking a path through nested maps and
// lists. GetObject does the walk, and the three typed getters filter its result, giving null when
// the kind differs. Push and Pop let the same list type serve as a stack whose top is the last
// element.
int32_t MarkupNodeList::Push(MarkupNode* node)
{
    Add(node);
    return Count();
}

MarkupNode* MarkupNodeList::Pop()
{
    // The element is read before it is removed; on an empty list the index is -1 and this read
    // raises.
    ravlex::Object* last = get_Item(Count() - 1);
    RemoveAt(Count() - 1);
    return static_cast<MarkupNode*>(ravlex::IsInstance(last, ravlex::ClassOf<MarkupNode>()));
}

ravlex::Object* MarkupNode::GetObject(ravlex::String* path)
{
    const std::u16string_view text = ravlex::NullCheck(path)->View();
    ravlex::Object* current = this;
    // Tracks whether the next segment is a name or an index, and so whether current is a node or a
    // list. For a>0>b, a finds a list, 0 its first node and b the value in that node.
    bool nameExpected = true;
    size_t start = 0;
    while (true)
    {
        const size_t end = std::min(text.find(u'>', start), text.size());
        ravlex::String* segment = ravlex::StringNewUtf16(text.substr(start, end - start));
        if (nameExpected)
        {
            ravlex::Object* value = nullptr;
            static_cast<MarkupNode*>(current)->TryGetValue(segment, value);
            // Anything but a list ends the walk here, even with segments left, so the rest of the
            // path is not looked at.
            if (AsClass<MarkupNodeList>(value) == nullptr)
                return value;
            current = value;
        }
        else
        {
            const int32_t index = ravlex::Int32Parse(segment);
            ravlex::Object* element = static_cast<MarkupNodeList*>(current)->get_Item(index);
            // Lists a caller filled may hold other objects; only a node can be walked into.
            if (AsClass<MarkupNode>(element) == nullptr)
                ravlex::Raise<ravlex::InvalidCastException>("Specified cast is not valid.");
            current = element;
        }
        nameExpected = !nameExpected;
        // A path that ends on a name gives the whole list, and one that ends on an index gives the
        // node.
        if (end == text.size())
            return current;
        start = end + 1;
    }
}

MarkupNodeList* MarkupNode::GetNodeList(ravlex::String* path)
{
    return AsClass<MarkupNodeList>(GetObject(path));
}

MarkupNode* MarkupNode::GetNode(ravlex::String* path)
{
    return AsClass<MarkupNode>(GetObject(path));
}

ravlex::String* MarkupNode::GetValue(ravlex::String* path)
{
    return AsClass<ravlex::String>(GetObject(path));
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::MarkupNodeList, "Assembly-CSharp.dll", "TavixGame", "MarkupNodeList")
{
    b.Parent<ravlex::List<ravlex::Object*>>();
    RAVLEX_METHODS(Push, Pop);
}

RAVLEX_DEFINE_CLASS(game::MarkupNode, "Assembly-CSharp.dll", "TavixGame", "MarkupNode")
{
    b.Parent<ravlex::Dictionary<ravlex::String*, ravlex::Object*>>();
    RAVLEX_METHODS(GetObject, GetNodeList, GetNode, GetValue);
}
