// TweenTexts: every fixed text of the tween engine in one place: argument keys, kind and method selectors, the
// member names started by name and the log messages. Keys are lower case, since normalising lower-cases every key
// before the engine looks one up; the texts the engine relies on being equal are defined as one another.
#pragma once

#include "game/names/JoinedText.h"

#include <cstddef>

namespace game::TweenText {

// [Keys: common]
inline constexpr char ArgTweenId[] = "tweenid";
inline constexpr char ArgTarget[] = "target";
inline constexpr char ArgKind[] = "kind";
inline constexpr char ArgMethod[] = "method";
inline constexpr char ArgTweenName[] = "tweenname";
inline constexpr char ArgDuration[] = "duration";
inline constexpr char ArgStartDelay[] = "startdelay";
inline constexpr char ArgColorProperty[] = "colorproperty";
inline constexpr char ArgLoopKind[] = "loopkind";
inline constexpr char ArgEase[] = "ease";
inline constexpr char ArgSpace[] = "space";
inline constexpr char ArgUseLocal[] = "uselocal";
inline constexpr char ArgUseRealTime[] = "userealtime";
inline constexpr char ArgSpeed[] = "speed";
inline constexpr char ArgIsChildCopy[] = "childcopy";

// [Keys: callbacks] A callback key followed by ArgTarget names its receiver, followed by ArgParamsSuffix its argument.
inline constexpr char ArgOnStart[] = "onstart";
inline constexpr char ArgOnUpdate[] = "onupdate";
inline constexpr char ArgOnComplete[] = "oncomplete";
inline constexpr char ArgParamsSuffix[] = "value";
inline constexpr names::JoinedText kOnStartTarget(ArgOnStart, ArgTarget);
inline constexpr names::JoinedText kOnUpdateTarget(ArgOnUpdate, ArgTarget);
inline constexpr names::JoinedText kOnCompleteTarget(ArgOnComplete, ArgTarget);
inline constexpr names::JoinedText kOnStartParams(ArgOnStart, ArgParamsSuffix);
inline constexpr names::JoinedText kOnUpdateParams(ArgOnUpdate, ArgParamsSuffix);
inline constexpr names::JoinedText kOnCompleteParams(ArgOnComplete, ArgParamsSuffix);
inline constexpr const char* ArgOnUpdateParams = kOnUpdateParams.text;

// [Keys: kinds]
inline constexpr char ArgFrom[] = "from";
inline constexpr char ArgTo[] = "to";
inline constexpr char ArgColor[] = "color";
inline constexpr char ArgScale[] = "scale";
inline constexpr char ArgPosition[] = "position";
inline constexpr char ArgRotation[] = "rotation";
inline constexpr char ArgPathPoints[] = "pathpoints";
inline constexpr char ArgLookTarget[] = "looktarget";

// [Keys: transform tweens] The texts of ArgX, ArgY and ArgZ are also the three values ArgLookAxis accepts.
inline constexpr char ArgAmount[] = "amount";
inline constexpr char ArgX[] = "x";
inline constexpr char ArgY[] = "y";
inline constexpr char ArgZ[] = "z";
inline constexpr char ArgFaceMotion[] = "facemotion";
inline constexpr char ArgUpVector[] = "upvector";
inline constexpr char ArgLookAxis[] = "lookaxis";
inline constexpr char ArgLookTime[] = "looktime";
inline constexpr char ArgMoveToPath[] = "movetopath";
inline constexpr char ArgLookAhead[] = "lookahead";

// [Keys: colours]
inline constexpr char ArgColorR[] = "r";
inline constexpr char ArgColorG[] = "g";
inline constexpr char ArgColorB[] = "b";
inline constexpr char ArgColorA[] = "a";
inline constexpr char ArgAlpha[] = "alpha";
inline constexpr char ArgIncludeChildren[] = "includechildren";

// [Keys: audio]
inline constexpr char ArgAudioSource[] = "audiosource";
inline constexpr char ArgVolume[] = "volume";
inline constexpr char ArgPitch[] = "pitch";
inline constexpr char ArgAudioClip[] = "audioclip";

// [Kind selectors] stored under ArgKind
inline constexpr char KindValue[] = "value";
inline constexpr const char* KindColor = ArgColor;
inline constexpr char KindAudio[] = "audio";
inline constexpr char KindMove[] = "move";
inline constexpr const char* KindScale = ArgScale;
inline constexpr char KindRotate[] = "rotate";
inline constexpr char KindLook[] = "look";
inline constexpr char KindShake[] = "shake";
inline constexpr char KindPunch[] = "punch";
inline constexpr char KindClipShot[] = "clipshot";

// [Method selectors] stored under ArgMethod
inline constexpr const char* MethodTo = ArgTo;
inline constexpr char MethodBy[] = "by";
inline constexpr char MethodAdd[] = "add";
inline constexpr char MethodFloat[] = "float";
inline constexpr char MethodVector2[] = "vector2";
inline constexpr char MethodVector3[] = "vector3";
inline constexpr char MethodRect[] = "rect";
inline constexpr const char* MethodColor = ArgColor;
inline constexpr const char* MethodPosition = ArgPosition;
inline constexpr const char* MethodScale = ArgScale;
inline constexpr const char* MethodRotation = ArgRotation;

// [Member names] started, stopped and added by name
inline constexpr char WaitStartDelayName[] = "WaitStartDelay";
inline constexpr char RestartAfterDelayName[] = "RestartAfterDelay";
inline constexpr char TweenEngineClassName[] = "TweenEngine";
// The camera fade overlay's object, and the engine class its GUI texture is added by.
inline constexpr char FadeObjectName[] = "TweenCameraFade";
inline constexpr char GuiTextureTypeName[] = "GUITexture";

// [Messages]
inline constexpr char MsgOddArgumentCount[] =
    "TweenEngine: the argument list needs key and value pairs; an odd number of items makes no table.";
inline constexpr char MsgBadColorProperty[] =
    "TweenEngine: the colour property is not a ColorPropertyName member; the default property is used.";
inline constexpr char MsgBadLoopKind[] = "TweenEngine: the loop kind is not a LoopKind member; the tween runs once.";
inline constexpr char MsgBadEase[] = "TweenEngine: the easing is not an EaseKind member; the default easing is used.";
inline constexpr char MsgBadSpace[] = "TweenEngine: the space is not a Space member; the object's own axes are used.";
inline constexpr char MsgCallbackNotText[] =
    "TweenEngine: a callback must be given as the name of a method; the tween is destroyed.";
inline constexpr char MsgValueKeysMissing[] =
    "TweenEngine: a value tween needs an update callback, a from value and a to value.";
inline constexpr char MsgValueTypeUnsupported[] =
    "TweenEngine: a value tween runs a Single, Vector2, Vector3, Color or Rect; the from value is none of them.";
inline constexpr char MsgNoLookTarget[] = "TweenEngine: a look tween needs a look target; the tween is removed.";
inline constexpr char MsgPathTooShort[] =
    "TweenEngine: a path move needs at least two points; the tween is removed.";
inline constexpr char MsgFollowNoLookTarget[] = "TweenEngine: turning to look needs a look target; nothing turns.";
inline constexpr char MsgNoAudioSource[] =
    "TweenEngine: an audio tween needs an audio source on the object or in the arguments; the tween is removed.";
inline constexpr char MsgSoundFromNoSource[] =
    "TweenEngine: a sound from-tween needs an audio source on the object or in the arguments; nothing is launched.";
inline constexpr char MsgNoCameraFade[] =
    "TweenEngine: a camera fade needs the fade overlay; create it first. Nothing is faded.";
inline constexpr char MsgUpdateNoAudioSource[] =
    "TweenEngine: following a volume and pitch needs an audio source on the object or in the arguments; nothing "
    "changes.";

} // namespace game::TweenText

namespace ravlex {
struct String;
}

namespace game {
// The script text of one of the constants above, made once and kept (the frame's steps look keys up every frame).
ravlex::String* TweenKey(const char* constant);
} // namespace game
