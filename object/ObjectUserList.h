// ObjectUserList: the users of a shared asset (a mesh, a sprite), told when it changes or is destroyed.
#pragma once

#include <cstdint>

// What a user does when told; a user is not always an engine object (intermediate renderers are not).
class ObjectUser
{
public:
    virtual ~ObjectUser() = default;
    // The asset is going away: forget every pointer to it. The list unlinks the node afterwards.
    virtual void OnAssetDeleted() = 0;
    virtual void OnAssetChanged() = 0;
};

// One user's membership; the user owns it. Unlinked while next and previous are null.
struct ObjectUserNode
{
    ObjectUserNode* previous = nullptr;
    ObjectUserNode* next = nullptr;
    ObjectUser* owner = nullptr;

    ObjectUserNode() = default;
    explicit ObjectUserNode(ObjectUser* user) : owner(user) {}
    ~ObjectUserNode() { Unlink(); }
    ObjectUserNode(const ObjectUserNode&) = delete;
    ObjectUserNode& operator=(const ObjectUserNode&) = delete;

    bool IsLinked() const { return next != nullptr; }
    void Unlink();
};

// Notification kinds.
enum ObjectUserNotification : int32_t
{
    kObjectUserDestroyed = 0,
    kObjectUserChanged = 1,
};

class ObjectUserList
{
public:
    ObjectUserList();
    // Every node forgets the list.
    ~ObjectUserList();
    ObjectUserList(const ObjectUserList&) = delete;
    ObjectUserList& operator=(const ObjectUserList&) = delete;

    // Appends the node (taken out of any list it was in).
    void Add(ObjectUserNode& node);
    bool IsEmpty() const { return head.next == &head; }
    int32_t Count() const;
    // Calls every user once: kind 1 OnAssetChanged, kind 0 OnAssetDeleted; other kinds do nothing. A user may
    // unlink itself or any other user (or be destroyed) inside its call; nodes added during the walk are not
    // called.
    void Notify(int32_t kind);
    // Every node's links cleared, the list left empty.
    void UnlinkAll();

private:
    ObjectUserNode head;
};
