// ObjectUserList: an intrusive ring with a sentinel head; the walk survives users unlinking users.
#include "object/ObjectUserList.h"

namespace
{
void LinkBefore(ObjectUserNode& node, ObjectUserNode& position)
{
    node.next = &position;
    node.previous = position.previous;
    position.previous->next = &node;
    position.previous = &node;
}

void MakeEmptyHead(ObjectUserNode& head)
{
    head.next = &head;
    head.previous = &head;
}
} // namespace

void ObjectUserNode::Unlink()
{
    if (next == nullptr)
        return;
    previous->next = next;
    next->previous = previous;
    next = nullptr;
    previous = nullptr;
}

ObjectUserList::ObjectUserList()
{
    MakeEmptyHead(head);
}

ObjectUserList::~ObjectUserList()
{
    UnlinkAll();
    head.next = nullptr;
    head.previous = nullptr;
}

void ObjectUserList::Add(ObjectUserNode& node)
{
    node.Unlink();
    LinkBefore(node, head);
}

int32_t ObjectUserList::Count() const
{
    int32_t count = 0;
    for (const ObjectUserNode* node = head.next; node != &head; node = node->next)
        ++count;
    return count;
}

void ObjectUserList::Notify(int32_t kind)
{
    if (kind != kObjectUserDestroyed && kind != kObjectUserChanged)
        return;
    // The users still to call wait on a ring of their own, so a call that unlinks or destroys any of them simply
    // takes it off that ring; each node goes back to this list before its user is called.
    ObjectUserNode pending;
    MakeEmptyHead(pending);
    if (!IsEmpty())
    {
        pending.next = head.next;
        pending.previous = head.previous;
        head.next->previous = &pending;
        head.previous->next = &pending;
        MakeEmptyHead(head);
    }
    while (pending.next != &pending)
    {
        ObjectUserNode& node = *pending.next;
        node.Unlink();
        LinkBefore(node, head);
        ObjectUser* user = node.owner;
        if (user == nullptr)
            continue;
        if (kind == kObjectUserDestroyed)
            user->OnAssetDeleted();
        else
            user->OnAssetChanged();
    }
    pending.next = nullptr;
    pending.previous = nullptr;
}

void ObjectUserList::UnlinkAll()
{
    ObjectUserNode* node = head.next;
    while (node != &head)
    {
        ObjectUserNode* next = node->next;
        node->next = nullptr;
        node->previous = nullptr;
        node = next;
    }
    MakeEmptyHead(head);
}
