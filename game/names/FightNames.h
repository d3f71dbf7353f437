// FightNames: the fixed texts of the fight: object, child and tag names, legacy and sprite clips and the animation
// events that call methods, sounds, pools and prefabs, the XML documents with their element and attribute names,
// the member names of the fight's enumerations, the direction words, level progress, mission and ability texts.
#pragma once

#include "game/names/MenuNames.h"
#include "game/names/NameEntry.h"
#include "game/names/ServiceNames.h"

namespace game::names {

// Rows go in the lists below, one a line, each line ending in a backslash; comments inside a list are /* */ only.
// [The boss, the player, units, hits, movement, pickups and the fight's phases]
#define FIGHT_NAMES_CORE(TEXT, SAME)

// [Level progress, missions, the frame tables and the abilities]
#define FIGHT_NAMES_PROGRESS(TEXT, SAME)                                                                               \
    /* LevelProgress: the player preferences of its level and tallies (a table's kinds and values go under its key     \
       followed by the two suffixes, each list joined with ';' after the strip text is removed), the missions'         \
       done flags under the prefix and index (the text of true as the script runtime writes a boolean), the            \
       missions document with its level and mission attributes, the XML reader's name of a comment node, and the       \
       final level's placeholder mission */                                                                            \
    TEXT(StatsInitializedKey, "stats_initialized", Key, kNoPlace)                                                      \
    TEXT(LifetimeStatsKey, "stats_lifetime", Key, kNoPlace)                                                            \
    TEXT(LevelStatsKey, "stats_level", Key, kNoPlace)                                                                  \
    TEXT(BestRunStatsKey, "stats_best_run", Key, kNoPlace)                                                             \
    TEXT(StatKindsSuffix, "_kinds", Key, kNoPlace)                                                                     \
    TEXT(StatValuesSuffix, "_values", Key, kNoPlace)                                                                   \
    TEXT(StatListStripText, " ", Text, kNoPlace)                                                                       \
    TEXT(MissionDoneKeyPrefix, "mission_done_", Key, kNoPlace)                                                         \
    TEXT(MissionDoneText, "True", Text, kNoPlace)                                                                      \
    TEXT(MissionsConfigName, "missions", TextDocument, kNoPlace)                                                       \
    TEXT(LevelIdAttr, "id", DocumentMember, MissionsConfigName)                                                        \
    TEXT(MissionTargetAttr, "target", DocumentMember, MissionsConfigName)                                              \
    TEXT(MissionTextAttr, "text", DocumentMember, MissionsConfigName)                                                  \
    TEXT(MissionRunFlagAttr, "per_run", DocumentMember, MissionsConfigName)                                            \
    TEXT(XmlCommentNodeName, "#comment", Text, kNoPlace)                                                               \
    TEXT(EmptyMissionText, "Every level is complete", Dialog, kNoPlace)                                                \
    /* Mission events for analytics: the three statuses and the properties of a completed mission (its session         \
       property is the menus') */                                                                                      \
    TEXT(MissionAssignedStatus, "assigned", Analytics, kNoPlace)                                                       \
    TEXT(MissionProgressStatus, "progress", Analytics, kNoPlace)                                                       \
    TEXT(MissionCompletedStatus, "completed", Analytics, kNoPlace)                                                     \
    TEXT(MissionIdProp, "mission_id", Analytics, kNoPlace)                                                             \
    TEXT(MissionStatusProp, "mission_status", Analytics, kNoPlace)                                                     \
    TEXT(MissionProgressProp, "mission_progress", Analytics, kNoPlace)                                                 \
    TEXT(MissionTextProp, "mission_text", Analytics, kNoPlace)                                                         \
    /* StatKind's 34 member names in value order, as the missions document's elements and the stored tables name       \
       them */                                                                                                         \
    TEXT(StatKindName0, "Stat0", Member, kNoPlace)                                                                     \
    TEXT(StatKindName1, "Stat1", Member, kNoPlace)                                                                     \
    TEXT(StatKindName2, "Stat2", Member, kNoPlace)                                                                     \
    TEXT(StatKindName3, "Stat3", Member, kNoPlace)                                                                     \
    TEXT(StatKindName4, "Stat4", Member, kNoPlace)                                                                     \
    TEXT(StatKindName5, "Stat5", Member, kNoPlace)                                                                     \
    TEXT(StatKindName6, "Stat6", Member, kNoPlace)                                                                     \
    TEXT(StatKindName7, "Stat7", Member, kNoPlace)                                                                     \
    TEXT(StatKindName8, "Stat8", Member, kNoPlace)                                                                     \
    TEXT(StatKindName9, "Stat9", Member, kNoPlace)                                                                     \
    TEXT(StatKindName10, "Stat10", Member, kNoPlace)                                                                   \
    TEXT(StatKindName11, "Stat11", Member, kNoPlace)                                                                   \
    TEXT(StatKindName12, "Stat12", Member, kNoPlace)                                                                   \
    TEXT(StatKindName13, "Stat13", Member, kNoPlace)                                                                   \
    TEXT(StatKindName14, "Stat14", Member, kNoPlace)                                                                   \
    TEXT(StatKindName15, "Stat15", Member, kNoPlace)                                                                   \
    TEXT(StatKindName16, "Stat16", Member, kNoPlace)                                                                   \
    TEXT(StatKindName17, "Stat17", Member, kNoPlace)                                                                   \
    TEXT(StatKindName18, "Stat18", Member, kNoPlace)                                                                   \
    TEXT(StatKindName19, "Stat19", Member, kNoPlace)                                                                   \
    TEXT(StatKindName20, "Stat20", Member, kNoPlace)                                                                   \
    TEXT(StatKindName21, "Stat21", Member, kNoPlace)                                                                   \
    TEXT(StatKindName22, "Stat22", Member, kNoPlace)                                                                   \
    TEXT(StatKindName23, "Stat23", Member, kNoPlace)                                                                   \
    TEXT(StatKindName24, "Stat24", Member, kNoPlace)                                                                   \
    TEXT(StatKindName25, "Stat25", Member, kNoPlace)                                                                   \
    TEXT(StatKindName26, "Stat26", Member, kNoPlace)                                                                   \
    TEXT(StatKindName27, "Stat27", Member, kNoPlace)                                                                   \
    TEXT(StatKindName28, "Stat28", Member, kNoPlace)                                                                   \
    TEXT(StatKindName29, "Stat29", Member, kNoPlace)                                                                   \
    TEXT(StatKindName30, "Stat30", Member, kNoPlace)                                                                   \
    TEXT(StatKindName31, "Stat31", Member, kNoPlace)                                                                   \
    TEXT(StatKindName32, "Stat32", Member, kNoPlace)                                                                   \
    TEXT(StatKindName33, "Stat33", Member, kNoPlace)                                                                   \
    /* The abilities: their start and effect sprites, the prefab folder and the shot's projectile below it, the        \
       named repeat step, each kind's start, hold and effect clips, and their sounds */                                \
    TEXT(AbilityStartSpriteName, "AbilityStart", Object, FightSceneName)                                               \
    TEXT(AbilityEffectSpriteName, "AbilityEffect", Object, FightSceneName)                                             \
    TEXT(AbilityPrefabFolder, "Abilities/", Text, kNoPlace)                                                            \
    TEXT(ShotProjectilePrefab, "ShotProjectile", Text, kNoPlace)                                                       \
    TEXT(AbilityRepeatMethod, "RepeatStep", Method, "TavixGame.AbilityManager")                                        \
    TEXT(AbilityClipLibrary, "Sprites/AbilityAnimations", Resource, kNoPlace)                                          \
    TEXT(ShotAbilityStartClip, "ShotStart", SpriteClip, AbilityClipLibrary)                                            \
    TEXT(ShotAbilityHoldClip, "ShotHold", SpriteClip, AbilityClipLibrary)                                              \
    TEXT(ShotAbilityEffectClip, "ShotEffect", SpriteClip, AbilityClipLibrary)                                          \
    TEXT(TimedAbilityStartClip, "TimedStart", SpriteClip, AbilityClipLibrary)                                          \
    TEXT(TimedAbilityHoldClip, "TimedHold", SpriteClip, AbilityClipLibrary)                                            \
    TEXT(TimedAbilityEffectClip, "TimedEffect", SpriteClip, AbilityClipLibrary)                                        \
    TEXT(StrikeAbilityStartClip, "StrikeStart", SpriteClip, AbilityClipLibrary)                                        \
    TEXT(StrikeAbilityHoldClip, "StrikeHold", SpriteClip, AbilityClipLibrary)                                          \
    TEXT(StrikeAbilityEffectClip, "StrikeEffect", SpriteClip, AbilityClipLibrary)                                      \
    TEXT(AbilityDeniedSound, "AbilityDenied", Sound, SoundFolder)                                                      \
    TEXT(AbilityReadySound, "AbilityReady", Sound, SoundFolder)                                                        \
    TEXT(TimedAbilityLoopSound, "AbilityLoop", Sound, SoundFolder)                                                     \
    TEXT(ShotAbilitySound, "AbilityShot", Sound, SoundFolder)                                                          \
    /* The player's attacks and walking: the player sprite's clip library with the three attack clips (tap, upward     \
       and downward swipe) and the idle and walking clips, the frame tables' document and its live flag, the mark      \
       of enemy objects that are not reported, and the attack sounds */                                                \
    TEXT(PlayerClipLibrary, "Sprites/PlayerAnimations", Resource, kNoPlace)                                            \
    TEXT(AttackClip0, "AttackTap", SpriteClip, PlayerClipLibrary)                                                      \
    TEXT(AttackClip1, "AttackUp", SpriteClip, PlayerClipLibrary)                                                       \
    TEXT(AttackClip2, "AttackDown", SpriteClip, PlayerClipLibrary)                                                     \
    TEXT(IdleClip, "Idle", SpriteClip, PlayerClipLibrary)                                                              \
    TEXT(WalkForwardClip, "WalkForward", SpriteClip, PlayerClipLibrary)                                                \
    TEXT(WalkBackClip, "WalkBack", SpriteClip, PlayerClipLibrary)                                                      \
    TEXT(AttackFramesResource, "Fight/AttackFrames", TextDocument, kNoPlace)                                           \
    TEXT(TrueFlagText, "true", Text, kNoPlace)                                                                         \
    TEXT(NoReportNameMark, "NoReport", Text, kNoPlace)                                                                 \
    TEXT(AttackSound2, "AttackSwing", Sound, SoundFolder)                                                              \
    TEXT(AbilityAttackSound, "AbilityAttack", Sound, SoundFolder)                                                      \
    /* PlayerMover: the player's gear object, the footstep sounds loaded as resources, the movement controls of        \
       the three control schemes, and its move-style line */                                                           \
    TEXT(GearObjectName, "PlayerGear", Object, FightSceneName)                                                         \
    TEXT(StepSoundA, "Sounds/StepA", Sound, kNoPlace)                                                                  \
    TEXT(StepSoundB, "Sounds/StepB", Sound, kNoPlace)                                                                  \
    TEXT(ControlPrefab0, "Controls/MoveButtons", Prefab, kNoPlace)                                                     \
    TEXT(ControlPrefab1, "Controls/MoveJoystick", Prefab, kNoPlace)                                                    \
    TEXT(ControlPrefab2, "Controls/MovePad", Prefab, kNoPlace)                                                         \
    TEXT(MoveStyleLogPrefix, "PlayerMover: move style ", Log, kNoPlace)                                                \
    /* ComboPopup: its digits, its show and hide clips and its delayed hide by name */                                 \
    TEXT(ComboDigitsObjectName, "ComboDigits", Object, FightSceneName)                                                 \
    TEXT(ComboShowAnimation, "ComboShow", Text, kNoPlace)                                                              \
    TEXT(ComboHideAnimation, "ComboHide", Text, kNoPlace)                                                              \
    TEXT(ComboHideMethod, "Deactivate", Method, "TavixGame.ComboPopup")                                                \
    /* InfoPopup's delayed destroy by name */                                                                          \
    TEXT(InfoPopupDestroyMethod, "DestroySelf", Method, "TavixGame.InfoPopup")

#define FIGHT_NAMES(TEXT, SAME) FIGHT_NAMES_CORE(TEXT, SAME) FIGHT_NAMES_PROGRESS(TEXT, SAME)
FIGHT_NAMES(GAME_NAMES_DEFINE_TEXT, GAME_NAMES_DEFINE_SAME)
GAME_NAMES_TABLE(kFightNameTable, FIGHT_NAMES)

} // namespace game::names
