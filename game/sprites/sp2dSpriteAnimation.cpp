// sp2dSpriteAnimation: the clip library, its clips and their frames.
#include "game/sprites/sp2dSpriteAnimation.h"

#include "game/names/SpriteNames.h"
#include "game/sprites/sp2dSpriteCollectionData.h"

#include "scripting/script/Debug.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

namespace game {

sp2dFrameRecord::sp2dFrameRecord()
{
    // A new frame starts with a string object, so the text is non-null from the beginning;
    // ClearEvent brings back the same event state.
    eventText = ravlex::StringNew("");
}

// Shares the sprite collection by pointer. With withEvent false, this frame's own event fields
// keep their earlier values.
void sp2dFrameRecord::CopyFrameFrom(sp2dFrameRecord* source, bool withEvent)
{
    ravlex::NullCheck(source);
    frameCollection = source->frameCollection;
    frameSpriteIndex = source->frameSpriteIndex;
    if (withEvent)
        CopyEventFrom(source);
}

void sp2dFrameRecord::CopyEventFrom(sp2dFrameRecord* source)
{
    ravlex::NullCheck(source);
    raisesEvent = source->raisesEvent;
    eventText = source->eventText;
    eventInteger = source->eventInteger;
    eventNumber = source->eventNumber;
}

void sp2dFrameRecord::ClearEvent()
{
    raisesEvent = false;
    eventInteger = 0;
    eventNumber = 0;
    eventText = ravlex::StringNew("");
}

sp2dClipRecord::sp2dClipRecord()
{
    // A new clip has a name but a null frameList, so IsEmptyClip still reports it as empty until
    // frames are set.
    clipName = ravlex::StringNew(names::DefaultClipName);
}

sp2dClipRecord* sp2dClipRecord::NewCopyOf(sp2dClipRecord* source)
{
    auto* clip = ravlex::New<sp2dClipRecord>();
    clip->CopyClipFrom(source);
    return clip;
}

// Frames become new objects, so changing a copied frame leaves the source's frame alone, while the
// strings and sprite collections stay shared between the two clips.
void sp2dClipRecord::CopyClipFrom(sp2dClipRecord* source)
{
    ravlex::NullCheck(source);
    clipName = source->clipName;
    if (source->frameList == nullptr)
    {
        // Null stays null instead of turning into a zero-length array, so the copy matches its
        // source.
        frameList = nullptr;
    }
    else
    {
        const int32_t count = source->frameList->Length();
        frameList = ravlex::NewArray<sp2dFrameRecord*>(count);
        for (int32_t i = 0; i < count; ++i)
        {
            sp2dFrameRecord* from = source->frameList->Elements()[i];
            // A null slot is passed over without closing the gap, so later frames keep the index
            // that loopFromFrame and the frame events count by.
            if (from == nullptr)
                continue;
            auto* copy = ravlex::New<sp2dFrameRecord>();
            copy->CopyFrameFrom(from, true);
            frameList->Elements()[i] = copy;
        }
    }
    framesPerSecond = source->framesPerSecond;
    loopFromFrame = source->loopFromFrame;
    playMode = source->playMode;
    // This test needs playMode and the frames already copied. A five-frame source gives a
    // one-frame copy holding the new frame 0; the source keeps its five frames, and the error
    // names the clip.
    if (playMode == static_cast<int32_t>(ClipPlayMode::FirstFrameOnly) && frameList != nullptr &&
        frameList->Length() > 1)
    {
        sp2dFrameRecord* first = frameList->Elements()[0];
        frameList = ravlex::NewArray<sp2dFrameRecord*>(1);
        frameList->Elements()[0] = first;
        TavixEngine::Debug::LogAsError(
            ravlex::StringConcat(ravlex::StringNew(names::FirstFrameOnlyCopyError), clipName));
    }
}

void sp2dClipRecord::ResetClip()
{
    clipName = ravlex::StringNew("");
    // A zero-length list, where the constructor leaves null. Either one makes IsEmptyClip true, so
    // ClipById returns null for this clip.
    frameList = ravlex::NewArray<sp2dFrameRecord*>(0);
    framesPerSecond = 30;
    loopFromFrame = 0;
    playMode = 0;
}

bool sp2dClipRecord::IsEmptyClip()
{
    // A null name is not a free slot: reading it is the script's null-reference error.
    return ravlex::NullCheck(clipName)->Length() == 0 || frameList == nullptr || frameList->Length() == 0;
}

sp2dFrameRecord* sp2dClipRecord::FrameAt(int32_t index)
{
    return (*ravlex::NullCheck(frameList))[index];
}

// A matching clip is returned even when it has no frames; ClipById would give null for the same
// clip.
sp2dClipRecord* sp2dSpriteAnimation::FindClipByName(ravlex::String* name)
{
    const int32_t index = ClipIndexByName(name);
    return index < 0 ? nullptr : clipList->Elements()[index];
}

sp2dClipRecord* sp2dSpriteAnimation::ClipById(int32_t id)
{
    // An id outside 0 .. length-1 gives null, so callers need no range check of their own; a
    // missing list still raises.
    if (id < 0 || id >= ravlex::NullCheck(clipList)->Length())
        return nullptr;
    sp2dClipRecord* clip = clipList->Elements()[id];
    // A null slot raises, while a clip without frames reads as no clip at all.
    return ravlex::NullCheck(clip)->IsEmptyClip() ? nullptr : clip;
}

int32_t sp2dSpriteAnimation::ClipIndexByName(ravlex::String* name)
{
    const int32_t count = ravlex::NullCheck(clipList)->Length();
    // The first match wins: with clips A, B, B a search for B gives 1. A null slot reached before
    // the match raises.
    for (int32_t i = 0; i < count; ++i)
        if (ravlex::StringEquals(ravlex::NullCheck(clipList->Elements()[i])->clipName, name))
            return i;
    return -1;
}

int32_t sp2dSpriteAnimation::ClipIndexOf(sp2dClipRecord* clip)
{
    const int32_t count = ravlex::NullCheck(clipList)->Length();
    // Compares by identity, so a clip made by NewCopyOf gives -1 even though its contents are
    // equal. Null slots are harmless here.
    for (int32_t i = 0; i < count; ++i)
        if (clipList->Elements()[i] == clip)
            return i;
    return -1;
}

sp2dClipRecord* sp2dSpriteAnimation::FirstPlayableClip()
{
    const int32_t count = ravlex::NullCheck(clipList)->Length();
    for (int32_t i = 0; i < count; ++i)
    {
        sp2dClipRecord* clip = ravlex::NullCheck(clipList->Elements()[i]);
        if (clip->IsEmptyClip())
            continue;
        sp2dFrameRecord* first = ravlex::NullCheck(clip->frameList->Elements()[0]);
        // Frame 0 alone decides: its collection must be alive and its sprite index must not be -1.
        // Later frames are not looked at.
        if (TavixEngine::Alive(first->frameCollection) && first->frameSpriteIndex != -1)
            return clip;
    }
    return nullptr;
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::ClipPlayMode, "Assembly-CSharp.dll", "Game", "ClipPlayMode")
{
    // playMode holds these numbers as a plain int32_t, so renumbering a mode changes how a clip
    // that already holds a number plays.
    b.Value("Repeat", game::ClipPlayMode::Repeat);
    b.Value("RepeatTail", game::ClipPlayMode::RepeatTail);
    b.Value("PlayOnce", game::ClipPlayMode::PlayOnce);
    b.Value("BackAndForth", game::ClipPlayMode::BackAndForth);
    b.Value("RandomStill", game::ClipPlayMode::RandomStill);
    b.Value("RandomStartRepeat", game::ClipPlayMode::RandomStartRepeat);
    b.Value("FirstFrameOnly", game::ClipPlayMode::FirstFrameOnly);
}

RAVLEX_DEFINE_CLASS(game::sp2dFrameRecord, "Assembly-CSharp.dll", "Game", "sp2dFrameRecord")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Serializable);
    RAVLEX_FIELDS(frameCollection, frameSpriteIndex, raisesEvent, eventText, eventInteger, eventNumber);
    RAVLEX_METHODS(CopyEventFrom, ClearEvent);
}

RAVLEX_DEFINE_CLASS(game::sp2dClipRecord, "Assembly-CSharp.dll", "Game", "sp2dClipRecord")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Serializable);
    RAVLEX_FIELDS(clipName, frameList, framesPerSecond, loopFromFrame, playMode);
    RAVLEX_METHODS(CopyClipFrom, ResetClip, IsEmptyClip, FrameAt);
}

RAVLEX_DEFINE_CLASS(game::sp2dSpriteAnimation, "Assembly-CSharp.dll", "Game", "sp2dSpriteAnimation")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(clipList);
    RAVLEX_METHODS(FindClipByName, ClipById, ClipIndexByName, ClipIndexOf, FirstPlayableClip);
}
