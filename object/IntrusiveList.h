// IntrusiveList: circular doubly linked lists with sentinel heads over any node with next and previous links.
#pragma once

// A node is unlinked while its next and previous are null; an empty head points at itself.
template <class Node>
void InitListHead(Node& head)
{
    head.next = &head;
    head.previous = &head;
}

template <class Node>
void UnlinkListNode(Node& node)
{
    if (node.next == nullptr)
        return;
    node.previous->next = node.next;
    node.next->previous = node.previous;
    node.next = nullptr;
    node.previous = nullptr;
}

// Every node forgets its list; the head becomes empty.
template <class Node>
void DetachAllListNodes(Node& head)
{
    Node* node = head.next;
    while (node != &head)
    {
        Node* next = node->next;
        node->next = nullptr;
        node->previous = nullptr;
        node = next;
    }
    InitListHead(head);
}

// Links an unlinked node at the tail.
template <class Node>
void AppendListNode(Node& head, Node& node)
{
    node.previous = head.previous;
    node.next = &head;
    head.previous->next = &node;
    head.previous = &node;
}

// Moves every node of one list onto an empty head; from becomes empty.
template <class Node>
void MoveListNodes(Node& from, Node& to)
{
    if (from.next == &from)
        return;
    to.next = from.next;
    to.previous = from.previous;
    to.next->previous = &to;
    to.previous->next = &to;
    InitListHead(from);
}
