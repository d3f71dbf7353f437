// DSP: the unit handles, unit creation, group chains and units played as a channel's sound.
#include "kits/audio/DSP.h"
#include "kits/audio/Spatial.h"
#include "kits/audio/SystemState.h"

#include <cmath>

namespace audiokit
{
// setParameter relies on this for the index as well as the value, since it writes straight into
// params once this has answered true.
bool ParameterInRange(int type, int index, float value);

namespace
{
// Runs apply under the unit's system lock; a call from the mixer thread (a custom unit's callback) already holds it.
template <class Apply>
Result WithUnit(DSP* dsp, Apply&& apply)
{
    DspUnit* unit = StateOf(dsp);
    if (!unit || !unit->system)
        return kErrInvalidHandle;
    // The system pointer is copied out because the lock must outlive the unit: DSP::release
    // deletes the unit inside apply, and the mutex is unlocked after that.
    SystemState* system = unit->system;
    std::unique_lock<std::mutex> lock(system->mutex, std::defer_lock);
    if (!IsMixingOnThisThread(system))
        lock.lock();
    // Membership is tested under the lock, so a unit that is no longer in the system's list does
    // not reach apply.
    if (!system->OwnsUnit(unit))
        return kErrInvalidHandle;
    return apply(*system, *unit);
}

// Puts the unit at the head of the system's list, which OwnsUnit searches. The caller holds the
// lock and passes a unit that is not in the list yet; its previous link is not written here and
// must be null, as DSP::release takes that to mean the head.
void LinkUnit(SystemState* system, DspUnit* unit)
{
    unit->next = system->units;
    if (system->units)
        system->units->previous = unit;
    system->units = unit;
}

// Off its chain, and off the channel that plays it (which stops).
void DetachUnit(SystemState& system, DspUnit& unit)
{
    // A unit has one place at a time, in a chain or on a channel. addDSP, playDSP, remove and
    // release all come through here first, so the old place never keeps pointing at it.
    UnlinkFromGroup(unit);
    // The voice's own dsp pointer is compared too, because the slot may have gone to another play
    // since; the index alone could stop an unrelated channel.
    if (unit.playedBy >= 0 && unit.playedBy < system.voiceCount && system.voices[unit.playedBy].dsp == &unit)
        system.StopVoice(system.voices[unit.playedBy]);
    unit.playedBy = -1;
}
}

void UnlinkFromGroup(DspUnit& unit)
{
    if (!unit.group)
        return;
    // Walks the links and not the units, so the head needs no special case: taking B out of A, B,
    // C rewrites A's chainNext to C, and taking out A rewrites the group's chain pointer.
    for (DspUnit** link = &unit.group->chain; *link; link = &(*link)->chainNext)
        if (*link == &unit)
        {
            *link = unit.chainNext;
            break;
        }
    // chainNext must be cleared as well: addDSP appends the unit without touching that link, so an
    // old value would drag the rest of the former chain along.
    unit.group = nullptr;
    unit.chainNext = nullptr;
}

// Compares addresses only and never reads through the argument, so it can be asked about a pointer
// that may not be a unit of this system. The caller holds the lock.
bool SystemState::OwnsUnit(const DspUnit* unit) const
{
    for (const DspUnit* u = units; u; u = u->next)
        if (u == unit)
            return true;
    return false;
}

Result System::createDSPByType(int type, DSP** dsp)
{
    SystemState* s = StateOf(this);
    if (!dsp)
        return kErrInvalidParam;
    *dsp = nullptr;
    std::lock_guard<std::mutex> lock(s->mutex);
    if (!s->initialized)
        return kErrUninitialized;
    // Types outside this list are refused before anything is allocated.
    const int known[] = {kDspTypeLowPass, kDspTypeHighPass, kDspTypeEcho, kDspTypeDistortion, kDspTypeChorus,
                         kDspTypeReverb};
    bool offered = false;
    for (int k : known)
        offered = offered || k == type;
    if (!offered)
        return kErrInvalidParam;
    DspUnit* unit = NewBuiltInUnit(s, type);
    if (!unit)
        return kErrMemory;
    // Linked only once creation has succeeded. A new unit is in no chain and on no channel, so it
    // is not heard until addDSP or playDSP places it.
    LinkUnit(s, unit);
    *dsp = unit;
    return kOk;
}

Result System::createDSP(const DSPDescription* description, DSP** dsp)
{
    SystemState* s = StateOf(this);
    if (!dsp)
        return kErrInvalidParam;
    *dsp = nullptr;
    // A channel count of 0 is accepted, as is kMaxSoundChannels itself. The description is checked
    // before the lock because that needs no system state.
    if (!description || description->channels < 0 || description->channels > kMaxSoundChannels)
        return kErrInvalidParam;
    std::lock_guard<std::mutex> lock(s->mutex);
    if (!s->initialized)
        return kErrUninitialized;
    DspUnit* unit = NewCustomUnit(s, *description);
    if (!unit)
        return kErrMemory;
    LinkUnit(s, unit);
    *dsp = unit;
    return kOk;
}

Result System::playDSP(int channelIndex, DSP* dsp, bool paused, Channel* channel)
{
    SystemState* s = StateOf(this);
    if (!dsp || !channel)
        return kErrInvalidParam;
    *channel = Channel();
    DspUnit* unit = StateOf(dsp);
    std::lock_guard<std::mutex> lock(s->mutex);
    if (!s->initialized)
        return kErrUninitialized;
    if (!s->OwnsUnit(unit))
        return kErrInvalidParam;
    Result picked = kOk;
    // The voice is picked before the unit is detached, so when no voice can be had the unit stays
    // where it was and goes on playing there.
    const int index = s->PickVoice(channelIndex, kDefaultPriority, &picked);
    if (index < 0)
        return picked;
    // This may stop the very voice just picked, if the unit was playing on it. The StopVoice that
    // follows ends whatever else held the slot, and only then are the new fields written, so the
    // stop cannot undo them.
    DetachUnit(*s, *unit);
    Voice& voice = s->voices[index];
    s->StopVoice(voice);
    voice.active = true;
    voice.dsp = unit;
    voice.group = s->master;
    // A unit has no sound to take a rate from, so the voice starts at the system's sample rate.
    voice.frequency = float(s->sampleRate);
    voice.mode = kModeLoopOff | kMode2D;
    voice.paused = paused;
    // Counts up with each play, so a larger number means a later start.
    voice.playOrder = ++s->playCounter;
    // The link is kept on both sides: the voice names the unit and the unit names the voice's
    // index. DetachUnit needs both to agree before it stops the voice.
    unit->playedBy = index;
    *channel = s->HandleOf(index);
    return kOk;
}

Result ChannelGroup::addDSP(DSP* dsp)
{
    GroupState* self = StateOf(this);
    if (!dsp)
        return kErrInvalidParam;
    DspUnit* unit = StateOf(dsp);
    SystemState* s = self->system;
    std::lock_guard<std::mutex> lock(s->mutex);
    if (!s->OwnsGroup(self) || !s->OwnsUnit(unit))
        return kErrInvalidParam;
    // Detaching comes before the search for the chain's end. For a unit already in this chain the
    // end may be its own link, and appending there would tie it to itself; done this way, adding
    // it again moves it to the end.
    DetachUnit(*s, *unit);
    DspUnit** link = &self->chain;
    while (*link)
        link = &(*link)->chainNext;
    *link = unit;
    unit->group = self;
    return kOk;
}

Result ChannelGroup::getNumDSPs(int* count)
{
    GroupState* self = StateOf(this);
    if (!count)
        return kErrInvalidParam;
    std::lock_guard<std::mutex> lock(self->system->mutex);
    *count = 0;
    for (DspUnit* unit = self->chain; unit; unit = unit->chainNext)
        ++*count;
    return kOk;
}

Result ChannelGroup::getDSP(int index, DSP** dsp)
{
    GroupState* self = StateOf(this);
    if (!dsp)
        return kErrInvalidParam;
    *dsp = nullptr;
    std::lock_guard<std::mutex> lock(self->system->mutex);
    DspUnit* unit = self->chain;
    // Stops at the end of the chain: with two units, index 2 steps twice, reaches null and is
    // refused. A negative index never enters the loop and would give the first unit, hence its own
    // check below.
    for (int i = 0; unit && i < index; ++i)
        unit = unit->chainNext;
    if (index < 0 || !unit)
        return kErrInvalidParam;
    *dsp = unit;
    return kOk;
}

Result DSP::remove()
{
    return WithUnit(this, [](SystemState& s, DspUnit& u) {
        DetachUnit(s, u);
        return kOk;
    });
}

Result DSP::setActive(bool active)
{
    return WithUnit(this, [&](SystemState&, DspUnit& u) {
        u.active = active;
        return kOk;
    });
}

Result DSP::getActive(bool* active)
{
    if (!active)
        return kErrInvalidParam;
    // The getters of a unit write their output only on success, so unlike those of Channel they
    // leave it as it was when the handle is refused.
    return WithUnit(this, [&](SystemState&, DspUnit& u) {
        *active = u.active;
        return kOk;
    });
}

Result DSP::setBypass(bool bypass)
{
    return WithUnit(this, [&](SystemState&, DspUnit& u) {
        u.bypass = bypass;
        return kOk;
    });
}

Result DSP::getBypass(bool* bypass)
{
    if (!bypass)
        return kErrInvalidParam;
    return WithUnit(this, [&](SystemState&, DspUnit& u) {
        *bypass = u.bypass;
        return kOk;
    });
}

Result DSP::setParameter(int index, float value)
{
    return WithUnit(this, [&](SystemState&, DspUnit& u) {
        // The range depends on the unit's type. A value out of range is refused, not clamped, and
        // the old one stays.
        if (!ParameterInRange(u.type, index, value))
            return kErrInvalidParam;
        u.params[index] = value;
        return kOk;
    });
}

Result DSP::getParameter(int index, float* value)
{
    if (!value)
        return kErrInvalidParam;
    return WithUnit(this, [&](SystemState&, DspUnit& u) {
        if (index < 0 || index >= u.paramCount)
            return kErrInvalidParam;
        *value = u.params[index];
        return kOk;
    });
}

Result DSP::getNumParameters(int* count)
{
    if (!count)
        return kErrInvalidParam;
    return WithUnit(this, [&](SystemState&, DspUnit& u) {
        *count = u.paramCount;
        return kOk;
    });
}

Result DSP::getType(int* type)
{
    if (!type)
        return kErrInvalidParam;
    return WithUnit(this, [&](SystemState&, DspUnit& u) {
        *type = u.type;
        return kOk;
    });
}

Result DSP::getUserData(void** userData)
{
    if (!userData)
        return kErrInvalidParam;
    // Fixed at creation, so a read callback may ask without the lock.
    *userData = StateOf(this)->description.userData;
    return kOk;
}

Result DSP::release()
{
    // The unit leaves its chain or channel first, then the system's list, and is deleted last,
    // when neither can lead the mixer to it.
    return WithUnit(this, [](SystemState& s, DspUnit& u) {
        DetachUnit(s, u);
        // No previous unit means this one is the head, so the list's start moves on to the next.
        if (u.previous)
            u.previous->next = u.next;
        else
            s.units = u.next;
        if (u.next)
            u.next->previous = u.previous;
        DeleteUnit(&u);
        return kOk;
    });
}
}

namespace audiokit
{
namespace
{
// The counterpart of WithUnit for reverbs: same deferred lock for calls from the mixer thread,
// same membership test under the lock.
template <class Apply>
Result WithReverb(Reverb* handle, Apply&& apply)
{
    ReverbState* reverb = StateOf(handle);
    if (!reverb || !reverb->system)
        return kErrInvalidHandle;
    SystemState* system = reverb->system;
    std::unique_lock<std::mutex> lock(system->mutex, std::defer_lock);
    if (!IsMixingOnThisThread(system))
        lock.lock();
    if (!system->OwnsReverb(reverb))
        return kErrInvalidHandle;
    return apply(*system, *reverb);
}

bool Finite(const Vector& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}

bool SystemState::OwnsReverb(const ReverbState* reverb) const
{
    for (const ReverbState* r = reverbs; r; r = r->next)
        if (r == reverb)
            return true;
    return false;
}

bool SystemState::AnyReverbActive() const
{
    for (const ReverbState* r = reverbs; r; r = r->next)
        if (r->active)
            return true;
    return false;
}

Result System::createReverb(Reverb** reverb)
{
    SystemState* s = StateOf(this);
    if (!reverb)
        return kErrInvalidParam;
    *reverb = nullptr;
    std::lock_guard<std::mutex> lock(s->mutex);
    if (!s->initialized)
        return kErrUninitialized;
    ReverbState* created = KitNew<ReverbState>(kMemoryNormal);
    if (!created)
        return kErrMemory;
    created->system = s;
    // This unit is not passed to LinkUnit, so OwnsUnit does not find it and the public DSP calls
    // cannot move or release it. It belongs to the reverb and is deleted with it.
    created->unit = NewBuiltInUnit(s, kDspTypeReverb);
    if (!created->unit)
    {
        // Nothing is linked yet, so freeing the state is all the undoing needed; the output stays
        // null.
        KitDelete(created, kMemoryNormal);
        return kErrMemory;
    }
    // Brings the new unit in line with the properties that getProperties would report, before the
    // reverb joins the list.
    ApplyReverbProperties(*created->unit, created->properties);
    created->next = s->reverbs;
    if (s->reverbs)
        s->reverbs->previous = created;
    s->reverbs = created;
    *reverb = created;
    return kOk;
}

Result Reverb::set3DAttributes(const Vector* position, float minDistance, float maxDistance)
{
    // A null position is allowed and keeps the old one, while both distances are set on each call.
    // All values are checked first, so a refused call changes nothing.
    if ((position && !Finite(*position)) || !std::isfinite(minDistance) || !std::isfinite(maxDistance) ||
        minDistance < 0.0f || maxDistance < minDistance)
        return kErrInvalidParam;
    return WithReverb(this, [&](SystemState&, ReverbState& r) {
        if (position)
            r.position = *position;
        r.minDistance = minDistance;
        r.maxDistance = maxDistance;
        return kOk;
    });
}

Result Reverb::get3DAttributes(Vector* position, float* minDistance, float* maxDistance)
{
    // Any of the outputs may be null and is then skipped.
    return WithReverb(this, [&](SystemState&, ReverbState& r) {
        if (position)
            *position = r.position;
        if (minDistance)
            *minDistance = r.minDistance;
        if (maxDistance)
            *maxDistance = r.maxDistance;
        return kOk;
    });
}

Result Reverb::setProperties(const ReverbProperties* properties)
{
    if (!properties)
        return kErrInvalidParam;
    return WithReverb(this, [&](SystemState&, ReverbState& r) {
        // The copy serves getProperties and the unit does the processing, so both are updated
        // under one lock and cannot drift apart.
        r.properties = *properties;
        ApplyReverbProperties(*r.unit, r.properties);
        return kOk;
    });
}

Result Reverb::getProperties(ReverbProperties* properties)
{
    if (!properties)
        return kErrInvalidParam;
    return WithReverb(this, [&](SystemState&, ReverbState& r) {
        *properties = r.properties;
        return kOk;
    });
}

Result Reverb::setActive(bool active)
{
    return WithReverb(this, [&](SystemState&, ReverbState& r) {
        r.active = active;
        return kOk;
    });
}

Result Reverb::getActive(bool* active)
{
    if (!active)
        return kErrInvalidParam;
    return WithReverb(this, [&](SystemState&, ReverbState& r) {
        *active = r.active;
        return kOk;
    });
}

Result Reverb::release()
{
    return WithReverb(this, [](SystemState& s, ReverbState& r) {
        if (r.previous)
            r.previous->next = r.next;
        else
            s.reverbs = r.next;
        if (r.next)
            r.next->previous = r.previous;
        // The unit is deleted before the state, because the state holds the only pointer used to
        // reach it. By now the reverb is off the list, so OwnsReverb no longer finds it.
        DeleteUnit(r.unit);
        KitDelete(&r, kMemoryNormal);
        return kOk;
    });
}
}
