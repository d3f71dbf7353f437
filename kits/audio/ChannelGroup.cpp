// ChannelGroup: the mix tree's nodes: parent links, volumes and release.
#include "kits/audio/ChannelGroup.h"
#include "kits/audio/SystemState.h"

#include <cmath>
#include <cstdio>

namespace audiokit
{
// Groups are tied together by parent links alone, so moving one is a single write: there is no
// child list to take it out of. Channels in the moved group go with it, as their voices point at
// the group itself.
Result ChannelGroup::addGroup(ChannelGroup* group)
{
    GroupState* self = StateOf(this);
    GroupState* child = StateOf(group);
    if (!group)
        return kErrInvalidParam;
    std::lock_guard<std::mutex> lock(self->system->mutex);
    if (!self->system->OwnsGroup(child) || child == self->system->master)
        return kErrInvalidParam;
    // Walks from this group up to the root, starting at the group itself. With B under A,
    // B.addGroup(A) visits B, then A, and is refused; without this, a walk up the parents would
    // never end.
    for (const GroupState* g = self; g; g = g->parent)
        if (g == child)
            return kErrInvalidParam; // would make a loop
    child->parent = self;
    return kOk;
}

Result ChannelGroup::setVolume(float volume)
{
    GroupState* self = StateOf(this);
    if (!std::isfinite(volume) || volume < 0.0f)
        return kErrInvalidParam;
    std::lock_guard<std::mutex> lock(self->system->mutex);
    self->volume = volume;
    return kOk;
}

Result ChannelGroup::getVolume(float* volume)
{
    GroupState* self = StateOf(this);
    if (!volume)
        return kErrInvalidParam;
    std::lock_guard<std::mutex> lock(self->system->mutex);
    *volume = self->volume;
    return kOk;
}

Result ChannelGroup::getName(char* name, int nameLength)
{
    GroupState* self = StateOf(this);
    if (!name || nameLength <= 0)
        return kErrInvalidParam;
    std::lock_guard<std::mutex> lock(self->system->mutex);
    // Always terminates the name and cuts it to fit: "music" with a length of 4 gives "mus".
    std::snprintf(name, size_t(nameLength), "%s", self->name);
    return kOk;
}

Result ChannelGroup::release()
{
    GroupState* self = StateOf(this);
    // The system is read out first, so the lock and the checks go through it and not through a
    // group that is being released.
    SystemState* system = self->system;
    std::lock_guard<std::mutex> lock(system->mutex);
    if (self == system->master || !system->OwnsGroup(self))
        return kErrInvalidParam;
    system->ReleaseGroupLocked(self);
    return kOk;
}
}
