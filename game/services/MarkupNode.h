// MarkupNode: a node of the markup parser's tree, a map holding its text, its element name, its attributes and a
// list per child element name; MarkupNodeList: the children of one name, and the parser's stack of open nodes.
#pragma once

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Dictionary.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace game {

struct MarkupNode;

struct MarkupNodeList : ravlex::List<ravlex::Object*> {

    // Appends the node and answers the new count.
    int32_t Push(MarkupNode* node);
    // Removes and answers the last element; an empty list raises the list's index error.
    MarkupNode* Pop();
};

struct MarkupNode : ravlex::Dictionary<ravlex::String*, ravlex::Object*> {

    // The path alternates names and decimal indexes, split at '>': a name gives the list of that name (or ends the
    // walk with the value found there, null when missing), an index gives that list's node. A non-number index
    // raises FormatException, one out of range the list's index error.
    ravlex::Object* GetObject(ravlex::String* path);
    // The object of the path when it is of that kind, else null.
    MarkupNodeList* GetNodeList(ravlex::String* path);
    MarkupNode* GetNode(ravlex::String* path);
    ravlex::String* GetValue(ravlex::String* path);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::MarkupNodeList)
RAVLEX_DECLARE_CLASS(game::MarkupNode)
