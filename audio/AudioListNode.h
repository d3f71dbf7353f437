// AudioListNode: the link an audio object carries for each of the audio manager's lists, so joining and leaving
// never allocates. The lists are circular with a sentinel head (object/IntrusiveList.h).
#pragma once

template <class Owner>
struct AudioListNode
{
    AudioListNode* previous = nullptr;   // both null while the node is in no list
    AudioListNode* next = nullptr;
    Owner* owner = nullptr;              // null in sentinel heads

    explicit AudioListNode(Owner* nodeOwner = nullptr) : owner(nodeOwner) {}
    bool IsInList() const { return next != nullptr; }
};
