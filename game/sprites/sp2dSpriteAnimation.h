// sp2dSpriteAnimation: a library of named clips; a clip is frames shown at a rate under a play mode, a frame one
// sprite of a collection that may raise an event.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace ravlex {
struct String;
}

namespace game {

struct sp2dSpriteCollectionData;

// How a clip walks its frames (the animator's Advance).
enum class ClipPlayMode : int32_t {
    Repeat = 0,            // 0 .. n-1, forever
    RepeatTail = 1,        // 0 .. n-1 once, then loopFromFrame .. n-1 forever
    PlayOnce = 2,          // 0 .. n-1, the last frame stays and the clip finishes
    BackAndForth = 3,      // 0 .. n-1 .. 1, forever
    RandomStill = 4,       // one random frame, stopped at once
    RandomStartRepeat = 5, // a random first frame, then as Repeat
    FirstFrameOnly = 6,    // frame 0, stopped at once
};

struct sp2dFrameRecord : ravlex::Object {
    sp2dFrameRecord();
    RAVLEX_STAMP_CONSTRUCTOR(sp2dFrameRecord, ravlex::Object)

    sp2dSpriteCollectionData* frameCollection = nullptr;
    int32_t frameSpriteIndex = 0;
    bool raisesEvent = false;
    ravlex::String* eventText = nullptr;
    int32_t eventInteger = 0;
    float eventNumber = 0;

    void CopyFrameFrom(sp2dFrameRecord* source, bool withEvent);
    void CopyFrameFrom(sp2dFrameRecord* source) { CopyFrameFrom(source, true); }
    void CopyEventFrom(sp2dFrameRecord* source);
    void ClearEvent();
};

struct sp2dClipRecord : ravlex::Object {
    sp2dClipRecord();
    RAVLEX_STAMP_CONSTRUCTOR(sp2dClipRecord, ravlex::Object)
    // A new clip of the defaults, then the source copied in.
    static sp2dClipRecord* NewCopyOf(sp2dClipRecord* source);

    ravlex::String* clipName = nullptr; // empty: a free slot
    ravlex::ArrayOf<sp2dFrameRecord*>* frameList = nullptr;
    float framesPerSecond = 30;
    int32_t loopFromFrame = 0;          // first frame of the repeated tail
    int32_t playMode = 0;               // a ClipPlayMode

    void CopyClipFrom(sp2dClipRecord* source);
    void ResetClip();
    bool IsEmptyClip();
    // Never inlined: an index past the frames raises here, and the trace names this method, as a script's does.
    [[gnu::noinline]] sp2dFrameRecord* FrameAt(int32_t index);
    // Frames in the list; 0 without one.
    int32_t FrameCount() { return frameList != nullptr ? frameList->Length() : 0; }
};

struct sp2dSpriteAnimation : TavixEngine::MonoBehaviour {
    sp2dSpriteAnimation() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dSpriteAnimation, TavixEngine::MonoBehaviour)

    ravlex::ArrayOf<sp2dClipRecord*>* clipList = nullptr; // a clip's id is its place here

    sp2dClipRecord* FindClipByName(ravlex::String* name);
    sp2dClipRecord* ClipById(int32_t id);
    int32_t ClipIndexByName(ravlex::String* name);
    int32_t ClipIndexOf(sp2dClipRecord* clip);
    sp2dClipRecord* FirstPlayableClip();
    int32_t ClipCount() { return clipList != nullptr ? clipList->Length() : 0; }
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::ClipPlayMode)
RAVLEX_DECLARE_CLASS(game::sp2dFrameRecord)
RAVLEX_DECLARE_CLASS(game::sp2dClipRecord)
RAVLEX_DECLARE_CLASS(game::sp2dSpriteAnimation)
