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
#define FIGHT_NAMES_CORE(TEXT, SAME)                                                                                  \
    /* The fight's toolkit assets: the collection of its sprites and the library of its sprite clips */               \
    TEXT(kFightSpriteCollection, "Sprites/FightAtlas", SpriteCollection, kNoPlace)                                    \
    TEXT(kFightClipLibrary, "Sprites/FightAnimations", Resource, kNoPlace)                                            \
    /* FightController: the boss's objects found at start, its remarks and the messages it logs */                    \
    TEXT(kBossMoverObjectName, "BossMover", Object, FightSceneName)                                                   \
    TEXT(kSecondBodyObjectName, "BossSecondBody", Object, FightSceneName)                                             \
    TEXT(kBossAreaObjectName, "BossArea", Object, FightSceneName)                                                     \
    TEXT(kFlashAObjectName, "FlashA", Object, FightSceneName)                                                         \
    TEXT(kFlashBObjectName, "FlashB", Object, FightSceneName)                                                         \
    TEXT(kBlockObjectName, "BossBlock", Object, FightSceneName)                                                       \
    TEXT(kStageSelectorObjectName, "Stage", Object, FightSceneName)                                                   \
    TEXT(kRemarkA, "Is that all you have?", Dialog, kNoPlace)                                                         \
    TEXT(kRemarkB, "Too slow!", Dialog, kNoPlace)                                                                     \
    TEXT(kRemarkC, "You will not last long.", Dialog, kNoPlace)                                                       \
    TEXT(kMsgStateChangeRefused, "FightController: the state is locked; the change is refused.", Log, kNoPlace)       \
    /* FightController: the renderers of the four damage stages (4, 4, 4 and 6 names; the lists are joined below      \
       the list) */                                                                                                   \
    TEXT(kDamage1ObjectName1, "DamageA1", Object, FightSceneName)                                                     \
    TEXT(kDamage1ObjectName2, "DamageA2", Object, FightSceneName)                                                     \
    TEXT(kDamage1ObjectName3, "DamageA3", Object, FightSceneName)                                                     \
    TEXT(kDamage1ObjectName4, "DamageA4", Object, FightSceneName)                                                     \
    TEXT(kDamage2ObjectName1, "DamageB1", Object, FightSceneName)                                                     \
    TEXT(kDamage2ObjectName2, "DamageB2", Object, FightSceneName)                                                     \
    TEXT(kDamage2ObjectName3, "DamageB3", Object, FightSceneName)                                                     \
    TEXT(kDamage2ObjectName4, "DamageB4", Object, FightSceneName)                                                     \
    TEXT(kDamage3ObjectName1, "DamageC1", Object, FightSceneName)                                                     \
    TEXT(kDamage3ObjectName2, "DamageC2", Object, FightSceneName)                                                     \
    TEXT(kDamage3ObjectName3, "DamageC3", Object, FightSceneName)                                                     \
    TEXT(kDamage3ObjectName4, "DamageC4", Object, FightSceneName)                                                     \
    TEXT(kDamage4ObjectName1, "DamageD1", Object, FightSceneName)                                                     \
    TEXT(kDamage4ObjectName2, "DamageD2", Object, FightSceneName)                                                     \
    TEXT(kDamage4ObjectName3, "DamageD3", Object, FightSceneName)                                                     \
    TEXT(kDamage4ObjectName4, "DamageD4", Object, FightSceneName)                                                     \
    TEXT(kDamage4ObjectName5, "DamageD5", Object, FightSceneName)                                                     \
    TEXT(kDamage4ObjectName6, "DamageD6", Object, FightSceneName)                                                     \
    /* FightController: the frost overlays (13), the stun effects (6), and the names it never tints besides the       \
       units' children */                                                                                             \
    TEXT(kFrostOverlayName1, "Frost01", Object, FightSceneName)                                                       \
    TEXT(kFrostOverlayName2, "Frost02", Object, FightSceneName)                                                       \
    TEXT(kFrostOverlayName3, "Frost03", Object, FightSceneName)                                                       \
    TEXT(kFrostOverlayName4, "Frost04", Object, FightSceneName)                                                       \
    TEXT(kFrostOverlayName5, "Frost05", Object, FightSceneName)                                                       \
    TEXT(kFrostOverlayName6, "Frost06", Object, FightSceneName)                                                       \
    TEXT(kFrostOverlayName7, "Frost07", Object, FightSceneName)                                                       \
    TEXT(kFrostOverlayName8, "Frost08", Object, FightSceneName)                                                       \
    TEXT(kFrostOverlayName9, "Frost09", Object, FightSceneName)                                                       \
    TEXT(kFrostOverlayName10, "Frost10", Object, FightSceneName)                                                      \
    TEXT(kFrostOverlayName11, "Frost11", Object, FightSceneName)                                                      \
    TEXT(kFrostOverlayName12, "Frost12", Object, FightSceneName)                                                      \
    TEXT(kFrostOverlayName13, "Frost13", Object, FightSceneName)                                                      \
    TEXT(kStunEffectObjectName1, "StunStar1", Object, FightSceneName)                                                 \
    TEXT(kStunEffectObjectName2, "StunStar2", Object, FightSceneName)                                                 \
    TEXT(kStunEffectObjectName3, "StunStar3", Object, FightSceneName)                                                 \
    TEXT(kStunEffectObjectName4, "StunStar4", Object, FightSceneName)                                                 \
    TEXT(kStunEffectObjectName5, "StunStar5", Object, FightSceneName)                                                 \
    TEXT(kStunEffectObjectName6, "StunStar6", Object, FightSceneName)                                                 \
    TEXT(kExcludedTintName, "BossEyes", Object, FightSceneName)                                                       \
    /* FightController: the boss's legacy clips */                                                                    \
    TEXT(kAnimIdle, "Idle", LegacyClip, kBossObjectName)                                                              \
    TEXT(kAnimAttackA, "AttackA", LegacyClip, kBossObjectName)                                                        \
    TEXT(kAnimAttackAQuick, "AttackAQuick", LegacyClip, kBossObjectName)                                              \
    TEXT(kAnimAttackB, "AttackB", LegacyClip, kBossObjectName)                                                        \
    TEXT(kAnimAttackBQuick, "AttackBQuick", LegacyClip, kBossObjectName)                                              \
    TEXT(kAnimAttackBoth, "AttackBoth", LegacyClip, kBossObjectName)                                                  \
    TEXT(kAnimAttackBothQuick, "AttackBothQuick", LegacyClip, kBossObjectName)                                        \
    TEXT(kAnimAttackPending, "AttackDrop", LegacyClip, kBossObjectName)                                               \
    TEXT(kAnimBombAttack, "AttackBomb", LegacyClip, kBossObjectName)                                                  \
    TEXT(kAnimThrowStart, "ThrowStart", LegacyClip, kBossObjectName)                                                  \
    TEXT(kAnimThrow, "Throw", LegacyClip, kBossObjectName)                                                            \
    TEXT(kAnimThrowCancel, "ThrowCancel", LegacyClip, kBossObjectName)                                                \
    TEXT(kAnimEngage, "Engage", LegacyClip, kBossObjectName)                                                          \
    TEXT(kAnimWindUp, "WindUp", LegacyClip, kBossObjectName)                                                          \
    TEXT(kAnimGroupPause, "GroupPause", LegacyClip, kBossObjectName)                                                  \
    TEXT(kAnimPhaseStart, "PhaseStart", LegacyClip, kBossObjectName)                                                  \
    TEXT(kAnimPhaseEnd, "PhaseEnd", LegacyClip, kBossObjectName)                                                      \
    TEXT(kAnimFrozen, "Frozen", LegacyClip, kBossObjectName)                                                          \
    TEXT(kAnimStunned, "Stunned", LegacyClip, kBossObjectName)                                                        \
    TEXT(kAnimSecondRun, "SecondRun", LegacyClip, kBossObjectName)                                                    \
    TEXT(kAnimStrike, "Strike", LegacyClip, kBossObjectName)                                                          \
    TEXT(kAnimStrikeEnd, "StrikeEnd", LegacyClip, kBossObjectName)                                                    \
    TEXT(kAnimStrikeBlend, "StrikeBlend", LegacyClip, kBossObjectName)                                                \
    TEXT(kExtraHitBossClip, "HitByExtra", LegacyClip, kBossObjectName)                                                \
    /* The boss's second body: its legacy clips of the pursuit strike */                                              \
    TEXT(kAnimStrikeSecond, "StrikeSecond", LegacyClip, kSecondBodyObjectName)                                        \
    TEXT(kAnimStrikeSecondLarge, "StrikeSecondLarge", LegacyClip, kSecondBodyObjectName)                              \
    /* FightController: the tint's and the freeze's own timed calls */                                                \
    TEXT(kRestoreTintMethodName, "RestoreTint", Method, "TavixGame.FightController")                                  \
    TEXT(kUnfreezeMethodName, "Unfreeze", Method, "TavixGame.FightController")                                        \
    TEXT(kBlinkFrozenTintMethodName, "BlinkFrozenTint", Method, "TavixGame.FightController")                          \
    /* FightController: the operations it calls by name after a delay (one of the stun timers is the recovery) and    \
       the animation events of the boss's clips */                                                                    \
    TEXT(kTimerStunEnd, "Recover", Method, "TavixGame.FightController")                                               \
    TEXT(kTimerStunEndSoon, "ClearTint", Method, "TavixGame.FightController")                                         \
    SAME(kTimerKnockDownEnd, kTimerStunEnd, Method, "TavixGame.FightController")                                      \
    TEXT(kWindUpMethodName, "PlayWindUp", Method, "TavixGame.FightController")                                        \
    TEXT(kEmitPuffMethodName, "EmitPuff", Method, "TavixGame.FightController")                                        \
    TEXT(kCueMethodName, "OnCue", Method, "TavixGame.FightController")                                                \
    TEXT(kSecondRunDoneMethodName, "ReleaseBusy", Method, "TavixGame.FightController")                                \
    TEXT(kFirePendingEvent, "FirePending", Method, "TavixGame.FightController")                                       \
    TEXT(kReleaseUnitsEvent, "ReleaseUnits", Method, "TavixGame.FightController")                                     \
    TEXT(kReleaseUnitsAgainEvent, "ReleaseUnitsAgain", Method, "TavixGame.FightController")                           \
    TEXT(kThrowObjectEvent, "ThrowObject", Method, "TavixGame.FightController")                                       \
    TEXT(kShowFlashAEvent, "ShowFlashA", Method, "TavixGame.FightController")                                         \
    TEXT(kShowFlashBEvent, "ShowFlashB", Method, "TavixGame.FightController")                                         \
    TEXT(kShowBothFlashesEvent, "ShowBothFlashes", Method, "TavixGame.FightController")                               \
    TEXT(kOnEngageEvent, "OnEngage", Method, "TavixGame.FightController")                                             \
    SAME(kReleaseBusyEvent, kSecondRunDoneMethodName, Method, "TavixGame.FightController")                            \
    TEXT(kRelayCueEvent, "RelayCue", Method, "TavixGame.FightController")                                             \
    TEXT(kOnNextActionEvent, "OnNextAction", Method, "TavixGame.FightController")                                     \
    TEXT(kFinishExtraObjectEvent, "FinishExtraObject", Method, "TavixGame.FightController")                           \
    TEXT(kEnterStepPauseEvent, "EnterStepPause", Method, "TavixGame.FightController")                                 \
    TEXT(kSendChildrenAwayEvent, "SendChildrenAway", Method, "TavixGame.FightController")                             \
    TEXT(kBringChildrenBackEvent, "BringChildrenBack", Method, "TavixGame.FightController")                           \
    /* The attack launcher: the sound of the throw, the log of an unknown kind, the thrown object and the objects     \
       the moves aim at */                                                                                            \
    TEXT(kSoundStrike, "boss_strike", Sound, SoundFolder)                                                             \
    TEXT(kMsgUnknownAttack, "FightController: the attack kind is unknown; nothing is launched.", Log, kNoPlace)       \
    TEXT(kThrownObjectName, "ThrownObject", Text, kNoPlace)                                                           \
    TEXT(kSecondRunTargetObjectName, "SecondRunTarget", Object, FightSceneName)                                       \
    TEXT(kStrikeTargetObjectName, "BossStrike", Object, FightSceneName)                                               \
    /* The attack launcher: a pool that gives no unit (followed by the pool's name), a marker copy of no object */    \
    TEXT(kMsgUnitPoolEmpty, "FightController: the pool gives no object; nothing is placed; pool: ", Log, kNoPlace)    \
    TEXT(kMsgMarkerNotObject, "FightController: the marker's copy is no game object.", Log, kNoPlace)                 \
    /* BossSoundCues: its sounds (the second loop is the thrown object's) and the operations the boss's animation     \
       events call */                                                                                                 \
    TEXT(kBossCue1, "boss_cue_1", Sound, SoundFolder)                                                                 \
    TEXT(kBossCue2, "boss_cue_2", Sound, SoundFolder)                                                                 \
    TEXT(kBossCue3, "boss_cue_3", Sound, SoundFolder)                                                                 \
    TEXT(kBossCue4, "boss_cue_4", Sound, SoundFolder)                                                                 \
    TEXT(kBossCue5, "boss_cue_5", Sound, SoundFolder)                                                                 \
    TEXT(kBossLoopA, "boss_loop_a", Sound, SoundFolder)                                                               \
    TEXT(kBossLoopC, "boss_loop_c", Sound, SoundFolder)                                                               \
    TEXT(kPlayCue1Event, "PlayCue1", Method, "TavixGame.BossSoundCues")                                               \
    TEXT(kPlayCue2Event, "PlayCue2", Method, "TavixGame.BossSoundCues")                                               \
    TEXT(kPlayCue3Event, "PlayCue3", Method, "TavixGame.BossSoundCues")                                               \
    TEXT(kPlayCue4Event, "PlayCue4", Method, "TavixGame.BossSoundCues")                                               \
    TEXT(kPlayCue5Event, "PlayCue5", Method, "TavixGame.BossSoundCues")                                               \
    TEXT(kStartLoopAEvent, "StartLoopA", Method, "TavixGame.BossSoundCues")                                           \
    TEXT(kStopLoopAEvent, "StopLoopA", Method, "TavixGame.BossSoundCues")                                             \
    TEXT(kStartLoopBEvent, "StartLoopB", Method, "TavixGame.BossSoundCues")                                           \
    TEXT(kStopLoopBEvent, "StopLoopB", Method, "TavixGame.BossSoundCues")                                             \
    TEXT(kStartLoopCEvent, "StartLoopC", Method, "TavixGame.BossSoundCues")                                           \
    TEXT(kStopLoopCEvent, "StopLoopC", Method, "TavixGame.BossSoundCues")                                             \
    /* ComboChallenge: the icon's nine parts (joined below the list) and clips, the row's anchor, the hit sounds      \
       ("<prefix><1 to 5><suffix>"), the row's clips and sounds */                                                    \
    TEXT(kIconPartName1, "IconBomb", Text, kNoPlace)                                                                  \
    TEXT(kIconPartName2, "IconWalker", Text, kNoPlace)                                                                \
    TEXT(kIconPartName3, "IconDrop", Text, kNoPlace)                                                                  \
    TEXT(kIconPartName4, "IconCharger", Text, kNoPlace)                                                               \
    TEXT(kIconPartName5, "IconHopper", Text, kNoPlace)                                                                \
    TEXT(kIconPartName6, "IconSeeker", Text, kNoPlace)                                                                \
    TEXT(kIconPartName7, "IconBobber", Text, kNoPlace)                                                                \
    TEXT(kIconPartName8, "IconHit", Text, kNoPlace)                                                                   \
    TEXT(kIconPartName9, "IconMiss", Text, kNoPlace)                                                                  \
    TEXT(kAnimIconHit, "MarkHit", Text, kNoPlace)                                                                     \
    TEXT(kAnimIconMiss, "MarkMiss", Text, kNoPlace)                                                                   \
    TEXT(kComboAnchorObjectName, "ComboAnchor", Object, FightSceneName)                                               \
    TEXT(kComboHitSoundPrefix, "combo_", Text, kNoPlace)                                                              \
    TEXT(kComboHitSoundSuffix, "_hit", Text, kNoPlace)                                                                \
    TEXT(kAnimComboSuccess, "ComboSuccess", Text, kNoPlace)                                                           \
    TEXT(kAnimComboFail, "ComboFail", Text, kNoPlace)                                                                 \
    TEXT(kSoundComboSuccess, "combo_success", Sound, SoundFolder)                                                     \
    TEXT(kSoundComboFail, "combo_fail", Sound, SoundFolder)                                                           \
    /* ComboChallenge: the row's delayed close and the icons' delayed removal, reached by name */                     \
    TEXT(kComboCloseMethod, "Close", Method, "TavixGame.ComboChallenge")                                              \
    TEXT(kComboDestroyIconsMethod, "DestroyIcons", Method, "TavixGame.ComboChallenge")                                \
    /* ProfileFightSetup: what an opponent's profile from the backend may hold that the fight leaves out */           \
    TEXT(kMsgProfileEntryLeftOut,                                                                                     \
         "ProfileFightSetup: a profile entry past the boss's attack levels or patterns is left out: ", Log, kNoPlace) \
    TEXT(kMsgProfileUnknownAbility,                                                                                   \
         "ProfileFightSetup: the ability name gives no attack kind; it adds no steps: ", Log, kNoPlace)               \
    /* PickupSpawner: the log of an unknown category */                                                               \
    TEXT(kMsgUnknownPickupCategory,                                                                                   \
         "PickupSpawner: the pickup category is unknown; no pickup is made.", Log, kNoPlace)                          \
    /* PickupItem: the sprites of kinds 0 to 7, 9 and 10 and the landing clips (kinds 0 and 9, then 1 to 7 and        \
       10), the lists joined below the list; the label's clip prefixes (followed by the stage dressing's name),       \
       the sounds, the player's trigger and the set piece's word */                                                   \
    TEXT(kPickupSpriteName0, "pickup_coin", Sprite, kFightSpriteCollection)                                           \
    TEXT(kPickupSpriteName1, "pickup_coins", Sprite, kFightSpriteCollection)                                          \
    TEXT(kPickupSpriteName2, "pickup_heal", Sprite, kFightSpriteCollection)                                           \
    TEXT(kPickupSpriteName3, "pickup_multiplier", Sprite, kFightSpriteCollection)                                     \
    TEXT(kPickupSpriteName4, "pickup_shield", Sprite, kFightSpriteCollection)                                         \
    TEXT(kPickupSpriteName5, "pickup_clear", Sprite, kFightSpriteCollection)                                          \
    TEXT(kPickupSpriteName6, "pickup_power", Sprite, kFightSpriteCollection)                                          \
    TEXT(kPickupSpriteName7, "pickup_freeze", Sprite, kFightSpriteCollection)                                         \
    TEXT(kPickupSpriteName9, "pickup_crate", Sprite, kFightSpriteCollection)                                          \
    TEXT(kPickupSpriteName10, "pickup_gem", Sprite, kFightSpriteCollection)                                           \
    TEXT(kPickupLandClip0, "LandCoin", SpriteClip, kFightClipLibrary)                                                 \
    TEXT(kPickupLandClip1, "LandCoins", SpriteClip, kFightClipLibrary)                                                \
    TEXT(kPickupLandClip2, "LandHeal", SpriteClip, kFightClipLibrary)                                                 \
    TEXT(kPickupLandClip3, "LandMultiplier", SpriteClip, kFightClipLibrary)                                           \
    TEXT(kPickupLandClip4, "LandShield", SpriteClip, kFightClipLibrary)                                               \
    TEXT(kPickupLandClip5, "LandClear", SpriteClip, kFightClipLibrary)                                                \
    TEXT(kPickupLandClip6, "LandPower", SpriteClip, kFightClipLibrary)                                                \
    TEXT(kPickupLandClip7, "LandFreeze", SpriteClip, kFightClipLibrary)                                               \
    TEXT(kPickupLandClip10, "LandGem", SpriteClip, kFightClipLibrary)                                                 \
    TEXT(kLabelPrefixCoin, "LabelCoin", Text, kNoPlace)                                                               \
    TEXT(kLabelPrefixHeal, "LabelHeal", Text, kNoPlace)                                                               \
    TEXT(kLabelPrefixPower, "LabelPower", Text, kNoPlace)                                                             \
    TEXT(kLabelPrefixOther, "LabelBonus", Text, kNoPlace)                                                             \
    TEXT(kSoundCoin, "pickup_coin", Sound, SoundFolder)                                                               \
    TEXT(kSoundHeal, "pickup_heal", Sound, SoundFolder)                                                               \
    TEXT(kSoundPower, "pickup_power", Sound, SoundFolder)                                                             \
    TEXT(kSoundLabel, "pickup_label", Sound, SoundFolder)                                                             \
    TEXT(kPlayerTriggerName, "PlayerTrigger", ChildPath, kPlayerObjectName)                                           \
    TEXT(kSetPieceTag, "SetPiece", Tag, FightSceneName)                                                               \
    /* BossPhaseSequencer: the phase scripts, the marker of a step without a parameter, and the developer's start     \
       pattern preferences */                                                                                         \
    TEXT(kPhaseScriptDoc, "phase_script", TextDocument, kConfigFolder)                                                \
    TEXT(kPhaseScriptVersusDoc, "phase_script_versus", TextDocument, kConfigFolder)                                   \
    TEXT(kNoPhaseParam, "-", Text, kNoPlace)                                                                          \
    TEXT(kPrefUseStartPattern, "debug.use_start_pattern", Key, kNoPlace)                                              \
    TEXT(kPrefStartPattern, "debug.start_pattern", Key, kNoPlace)                                                     \
    TEXT(kMsgPhaseScriptRefused, "BossPhaseSequencer: the phase script is refused, the fight goes on without it: ",   \
         Log, kNoPlace)                                                                                               \
    TEXT(kMsgStartPatternOutside, "the start pattern is outside the patterns loaded; start, patterns: ", Log,         \
         kNoPlace)                                                                                                    \
    TEXT(kMsgTooFewPatterns, "the script has fewer patterns than its mode steps through; patterns, needed: ",         \
         Log, kNoPlace)                                                                                               \
    TEXT(kMsgEmptyPattern, "a pattern has no steps; pattern: ", Log, kNoPlace)                                        \
    TEXT(kMsgPhaseScriptEnded, "BossPhaseSequencer: the phase script has ended; no step follows.", Log, kNoPlace)     \
    /* The boss phases: their names in the phase script, and the name of a phase kind that never sets one */          \
    TEXT(kPhaseNameAttack, "attack", DocumentMember, kPhaseScriptDoc)                                                 \
    TEXT(kPhaseNamePursuit, "pursuit", DocumentMember, kPhaseScriptDoc)                                               \
    TEXT(kPhaseNameWave, "wave", DocumentMember, kPhaseScriptDoc)                                                     \
    TEXT(kPhaseNameSetPiece, "set_piece", DocumentMember, kPhaseScriptDoc)                                            \
    TEXT(kPhaseNameDefault, "unnamed_phase", Text, kNoPlace)                                                          \
    /* BossAttackPhase: its documents, the level attributes it reads by name, the comment node it skips, the word     \
       of the kinds that cue a close strike, and the log of a pick without a group */                                 \
    TEXT(kAttackScriptDoc, "attack_script", TextDocument, kConfigFolder)                                              \
    TEXT(kAttackScriptVersusDoc, "attack_script_versus", TextDocument, kConfigFolder)                                 \
    TEXT(kAttackScriptTutorialDoc, "attack_script_tutorial", TextDocument, kConfigFolder)                             \
    TEXT(kAttrAttackFlag, "attack", DocumentMember, kAttackScriptDoc)                                                 \
    TEXT(kAttrLevelId, "id", DocumentMember, kAttackScriptDoc)                                                        \
    TEXT(kAttrStepPause, "step_pause", DocumentMember, kAttackScriptDoc)                                              \
    TEXT(kAttrGroupPause, "group_pause", DocumentMember, kAttackScriptDoc)                                            \
    TEXT(kAttrEnergy, "energy", DocumentMember, kAttackScriptDoc)                                                     \
    TEXT(kAttrClockSeconds, "clock", DocumentMember, kAttackScriptDoc)                                                \
    TEXT(kAttrGroupEndMark, "group_end_hits", DocumentMember, kAttackScriptDoc)                                       \
    TEXT(kAttrValue, "value", DocumentMember, kAttackScriptDoc)                                                       \
    TEXT(kCommentNodeName, "#comment", Text, kNoPlace)                                                                \
    TEXT(kCueKindMarker, "Charger", Text, kNoPlace)                                                                   \
    TEXT(kNoAttackGroupMessage,                                                                                       \
         "BossAttackPhase: no attack group fits the pattern; the phase keeps its last group.", Log, kNoPlace)         \
    /* BossAttackPhase: a refused attack document (followed by its name and the reason), a group left out */          \
    TEXT(kMsgAttackScriptRefused, "BossAttackPhase: the attack document is refused; no group is loaded: ", Log,       \
         kNoPlace)                                                                                                    \
    TEXT(kMsgEmptyAttackGroup, "BossAttackPhase: a group has no steps and is left out; group: ", Log, kNoPlace)       \
    /* BossPursuitPhase: its document and the level attributes it reads by name */                                    \
    TEXT(kPursuitScriptDoc, "pursuit_script", TextDocument, kConfigFolder)                                            \
    TEXT(kAttrHitValue, "hit_value", DocumentMember, kPursuitScriptDoc)                                               \
    TEXT(kAttrExtraValue, "extra_value", DocumentMember, kPursuitScriptDoc)                                           \
    /* BossPursuitPhase: a refused pursuit document (followed by its name and the reason) */                          \
    TEXT(kMsgPursuitScriptRefused, "BossPursuitPhase: the pursuit document is refused; no level is loaded: ", Log,     \
         kNoPlace)                                                                                                    \
    /* BossWavePhase and the set piece: their documents, the prefab folders their groups name, the barrier */         \
    TEXT(kWaveScriptDoc, "wave_script", TextDocument, kConfigFolder)                                                  \
    TEXT(kWavePrefabPath, "Waves/", Text, kNoPlace)                                                                   \
    TEXT(kWaveBarrierObjectName, "WaveBarrier", Object, FightSceneName)                                               \
    TEXT(kSetPieceScriptDoc, "set_piece_script", TextDocument, kConfigFolder)                                         \
    TEXT(kSetPiecePrefabPath, "SetPieces/", Text, kNoPlace)                                                           \
    /* SetPiecePhase: a refused set-piece document (followed by its name and the reason) and a level whose piece is   \
       no game object (followed by the pattern index), each logged when it is met */                                  \
    TEXT(kMsgSetPieceScriptRefused, "SetPiecePhase: the set-piece document is refused; no level is loaded: ", Log,    \
         kNoPlace)                                                                                                    \
    TEXT(kMsgSetPieceNoPiece, "SetPiecePhase: the level's piece is no game object; nothing is placed; pattern: ",     \
         Log, kNoPlace)                                                                                               \
    /* The wave templates and set pieces the two documents name, each under its folder above */                       \
    TEXT(kWaveTemplateLine, "Waves/WalkerLine", Prefab, kNoPlace)                                                     \
    TEXT(kWaveTemplateRain, "Waves/DropRain", Prefab, kNoPlace)                                                       \
    TEXT(kWaveTemplateSquad, "Waves/MixedSquad", Prefab, kNoPlace)                                                    \
    TEXT(kWaveTemplateRing, "Waves/HopperRing", Prefab, kNoPlace)                                                     \
    TEXT(kSetPieceCrates, "SetPieces/CrateStack", Prefab, kNoPlace)                                                   \
    TEXT(kSetPieceBarrels, "SetPieces/BarrelRow", Prefab, kNoPlace)                                                   \
    /* MinionWavePhase: a refused wave document (followed by its name and the reason), a pick without a group for     \
       the pattern (followed by the pattern index), a group without its template (followed by the group's index) and  \
       a template child or grandchild naming no pool (followed by its name); each once a step */                      \
    TEXT(kMsgWaveScriptRefused, "MinionWavePhase: the wave document is refused; no level or group is loaded: ", Log,  \
         kNoPlace)                                                                                                    \
    TEXT(kMsgWaveNoGroup, "MinionWavePhase: no wave group fits the pattern; nothing is spawned: ", Log, kNoPlace)     \
    TEXT(kMsgWaveNoTemplate, "MinionWavePhase: the wave group's template is no game object; nothing is spawned: ",    \
         Log, kNoPlace)                                                                                               \
    TEXT(kMsgWaveNoPool, "MinionWavePhase: a wave template's child names no pool and is skipped: ", Log, kNoPlace)    \
    /* The pursuit's end: a clip of its own, whose end event runs the second body off; the run's completion then      \
       releases the ended pursuit */                                                                                  \
    TEXT(kAnimPursuitEnd, "PursuitEnd", LegacyClip, kBossObjectName)                                                  \
    TEXT(kRunSecondBodyEvent, "RunSecondBody", Method, "TavixGame.FightController")                                   \
    /* BossHitReceiver: the combo display, the name words of what hits the boss (the player's attack box by its       \
       exact name, the ability boxes by the power's word, neither carrying the large hit's word), the power's word,   \
       the returned units' tag and the hit sounds */                                                                  \
    TEXT(kComboDisplayObjectName, "ComboDisplay", Object, FightSceneName)                                             \
    TEXT(kHitNameA, "Returner", Text, kNoPlace)                                                                       \
    TEXT(kHitNameB, "Large", Text, kNoPlace)                                                                          \
    TEXT(kHitNameExempt, "AttackHitBox", Object, FightSceneName)                                                      \
    TEXT(kHitNameStun, "AbilityHitBox", Object, FightSceneName)                                                       \
    TEXT(kHitNameRemove, "Shot", Text, kNoPlace)                                                                      \
    TEXT(kPowerNamePart, "Ability", Text, kNoPlace)                                                                   \
    TEXT(kProjectileTag, "Projectile", Tag, FightSceneName)                                                           \
    TEXT(kSoundHitPower, "boss_hit_power", Sound, SoundFolder)                                                        \
    TEXT(kSoundHitA, "boss_hit_a", Sound, SoundFolder)                                                                \
    TEXT(kSoundHitB, "boss_hit_b", Sound, SoundFolder)                                                                \
    /* The boss's trigger, below the boss, on which its hit receiver hears the hits */                                \
    TEXT(kBossHitBoxObjectName, "BossHitBox", ChildPath, kBossObjectName)                                             \
    /* ProfileFightSetup: the abilities of a profile's entries (the throw and the two drops), the suffixes that       \
       make a walking triple's kinds of a base, the empty slot's base and the three renamed abilities */              \
    TEXT(kAbilityThrow, "ability_throw", DocumentMember, kConfigItems)                                                \
    TEXT(kAbilityKindSix, "ability_drop", DocumentMember, kConfigItems)                                               \
    TEXT(kAbilityKindSeven, "ability_crush", DocumentMember, kConfigItems)                                            \
    TEXT(kKindSuffix1, "One", Text, kNoPlace)                                                                         \
    TEXT(kKindSuffix2, "Two", Text, kNoPlace)                                                                         \
    TEXT(kKindSuffix3, "Both", Text, kNoPlace)                                                                        \
    TEXT(kAbilityAliasTarget, "Walker", Text, kNoPlace)                                                               \
    TEXT(kAbilityRenameA, "ability_runner", DocumentMember, kConfigItems)                                             \
    TEXT(kAbilityRenameATarget, "Runner", Text, kNoPlace)                                                             \
    TEXT(kAbilityRenameB, "ability_hopper", DocumentMember, kConfigItems)                                             \
    TEXT(kAbilityRenameBTarget, "Hopper", Text, kNoPlace)                                                             \
    TEXT(kAbilityRenameC, "ability_seeker", DocumentMember, kConfigItems)                                             \
    TEXT(kAbilityRenameCTarget, "Seeker", Text, kNoPlace)                                                             \
    /* PeriodicSpawner: its pool, the ground traps' (also the first word of a trap's themed clips and of its name) */ \
    TEXT(kPeriodicPoolName, "GroundTrap", Text, kNoPlace)                                                             \
    /* BossUnit: the children it finds by name, its tiers' clip suffixes and the badge's and body's clip texts        \
       ("<suffix><badge>", "<body><suffix>"), and the line a bomb logs when it goes back to its pool */               \
    TEXT(kMarkerChildName, "ComboMarker", Text, kNoPlace)                                                             \
    TEXT(kTierBadgeChildName, "TierBadge", Text, kNoPlace)                                                            \
    TEXT(kTierBodyChildName, "TierBody", Text, kNoPlace)                                                              \
    TEXT(kTierSuffix0, "Plain", Text, kNoPlace)                                                                       \
    TEXT(kTierSuffix1, "Bronze", Text, kNoPlace)                                                                      \
    TEXT(kTierSuffix2, "Silver", Text, kNoPlace)                                                                      \
    TEXT(kTierSuffix3, "Gold", Text, kNoPlace)                                                                        \
    TEXT(kTierBadgeClip, "Badge", Text, kNoPlace)                                                                     \
    TEXT(kTierBodyClip, "Body", Text, kNoPlace)                                                                       \
    TEXT(kBombDespawnLog, "BossUnit: a bomb went back to its pool.", Log, kNoPlace)                                   \
    /* UnitStatTable: the stat names, attributes of the phase documents' unit tables (the count is the backend's      \
       count key) */                                                                                                  \
    TEXT(kStatDamage, "damage", DocumentMember, kAttackScriptDoc)                                                     \
    TEXT(kStatSpeed, "speed", DocumentMember, kAttackScriptDoc)                                                       \
    TEXT(kStatDelay, "delay", DocumentMember, kAttackScriptDoc)                                                       \
    TEXT(kStatDuration, "duration", DocumentMember, kAttackScriptDoc)                                                 \
    TEXT(kStatDropDelay, "drop_delay", DocumentMember, kAttackScriptDoc)                                              \
    TEXT(kStatReturnDamage, "return_damage", DocumentMember, kAttackScriptDoc)                                        \
    TEXT(kStatReturnSpeed, "return_speed", DocumentMember, kAttackScriptDoc)                                          \
    TEXT(kStatVerticalSpeed, "vertical_speed", DocumentMember, kAttackScriptDoc)                                      \
    TEXT(kStatBobPeriod, "bob_period", DocumentMember, kAttackScriptDoc)                                              \
    TEXT(kStatBobAmplitude, "bob_amplitude", DocumentMember, kAttackScriptDoc)                                        \
    /* AttackKind in value order: the walking triples are a base and the three kind suffixes; the names are also      \
       the unit tables' element names */                                                                              \
    TEXT(AttackKindWalkerOne, "WalkerOne", Member, kNoPlace)                                                          \
    TEXT(AttackKindWalkerTwo, "WalkerTwo", Member, kNoPlace)                                                          \
    TEXT(AttackKindWalkerBoth, "WalkerBoth", Member, kNoPlace)                                                        \
    TEXT(AttackKindRunnerOne, "RunnerOne", Member, kNoPlace)                                                          \
    TEXT(AttackKindRunnerTwo, "RunnerTwo", Member, kNoPlace)                                                          \
    TEXT(AttackKindRunnerBoth, "RunnerBoth", Member, kNoPlace)                                                        \
    TEXT(AttackKindDropStay, "DropStay", Member, kNoPlace)                                                            \
    TEXT(AttackKindDropFall, "DropFall", Member, kNoPlace)                                                            \
    TEXT(AttackKindBomb, "Bomb", Member, kNoPlace)                                                                    \
    TEXT(AttackKindThrow, "Throw", Member, kNoPlace)                                                                  \
    TEXT(AttackKindTrap, "Trap", Member, kNoPlace)                                                                    \
    TEXT(AttackKindHopperOne, "HopperOne", Member, kNoPlace)                                                          \
    TEXT(AttackKindHopperTwo, "HopperTwo", Member, kNoPlace)                                                          \
    TEXT(AttackKindHopperBoth, "HopperBoth", Member, kNoPlace)                                                        \
    TEXT(AttackKindSeekerOne, "SeekerOne", Member, kNoPlace)                                                          \
    TEXT(AttackKindSeekerTwo, "SeekerTwo", Member, kNoPlace)                                                          \
    TEXT(AttackKindSeekerBoth, "SeekerBoth", Member, kNoPlace)                                                        \
    TEXT(AttackKindBobberOne, "BobberOne", Member, kNoPlace)                                                          \
    TEXT(AttackKindBobberTwo, "BobberTwo", Member, kNoPlace)                                                          \
    TEXT(AttackKindBobberBoth, "BobberBoth", Member, kNoPlace)                                                        \
    TEXT(AttackKindChargerOne, "ChargerOne", Member, kNoPlace)                                                        \
    TEXT(AttackKindChargerTwo, "ChargerTwo", Member, kNoPlace)                                                        \
    TEXT(AttackKindChargerBoth, "ChargerBoth", Member, kNoPlace)                                                      \
    /* AttackMove in value order: six heights, staying, wandering, above and below the player, following, and the     \
       random move */                                                                                                 \
    TEXT(AttackMoveHeight30, "Height30", Member, kNoPlace)                                                            \
    TEXT(AttackMoveHeight40, "Height40", Member, kNoPlace)                                                            \
    TEXT(AttackMoveHeight50, "Height50", Member, kNoPlace)                                                            \
    TEXT(AttackMoveHeight60, "Height60", Member, kNoPlace)                                                            \
    TEXT(AttackMoveHeight70, "Height70", Member, kNoPlace)                                                            \
    TEXT(AttackMoveHeight80, "Height80", Member, kNoPlace)                                                            \
    TEXT(AttackMoveStay, "Stay", Member, kNoPlace)                                                                    \
    TEXT(AttackMoveWander, "Wander", Member, kNoPlace)                                                                \
    TEXT(AttackMoveAbovePlayer, "AbovePlayer", Member, kNoPlace)                                                      \
    TEXT(AttackMoveBelowPlayer, "BelowPlayer", Member, kNoPlace)                                                      \
    TEXT(AttackMoveFollow, "Follow", Member, kNoPlace)                                                                \
    TEXT(AttackMoveRandom, "Random", Member, kNoPlace)                                                                \
    /* WalkingAttack: the walker's children and its walking clip */                                                   \
    TEXT(kWalkerSpriteChildName, "WalkerSprite", Text, kNoPlace)                                                      \
    TEXT(kWalkerShadowChildName, "WalkerShadow", Text, kNoPlace)                                                      \
    TEXT(kWalkerMoveClip, "Walk", SpriteClip, kFightClipLibrary)                                                      \
    /* ReturnableWalker: the clip and the sound of a walker the player sends back */                                  \
    TEXT(kWalkerReturnClip, "WalkerReturn", SpriteClip, kFightClipLibrary)                                            \
    TEXT(kWalkerReturnSound, "walker_return", Sound, SoundFolder)                                                     \
    /* DropAttack: its children, the variants' words (the second is also the falling clip), its landing, rest,        \
       struck and reset clips, the landing clip of the extra part's legacy animation, and the falling sound */        \
    TEXT(kDropSpriteChildName, "DropSprite", Text, kNoPlace)                                                          \
    TEXT(kDropExtraChildName, "DropExtra", Text, kNoPlace)                                                            \
    TEXT(kDropShadowChildName, "DropShadow", Text, kNoPlace)                                                          \
    TEXT(kDropWordA, "Heavy", Text, kNoPlace)                                                                         \
    TEXT(kDropWordB, "Fall", SpriteClip, kFightClipLibrary)                                                           \
    TEXT(kDropLandClip, "DropLand", SpriteClip, kFightClipLibrary)                                                    \
    TEXT(kDropRestClip, "DropRest", SpriteClip, kFightClipLibrary)                                                    \
    TEXT(kDropStruckClip, "DropStruck", SpriteClip, kFightClipLibrary)                                                \
    TEXT(kDropResetClipKindSix, "DropResetHeavy", SpriteClip, kFightClipLibrary)                                      \
    TEXT(kDropResetClipAttack, "DropReset", SpriteClip, kFightClipLibrary)                                            \
    TEXT(kDropExtraLandClip, "ExtraLand", Text, kNoPlace)                                                             \
    TEXT(kDropFallSound, "drop_fall", Sound, SoundFolder)                                                             \
    /* BouncingBomb: its children, the frames it shows while it bounces and spins and its settle clips (the           \
       marker's mirror the bomb's) */                                                                                 \
    TEXT(kMainSpriteChildName, "MainSprite", Text, kNoPlace)                                                          \
    TEXT(kShadowChildName, "Shadow", Text, kNoPlace)                                                                  \
    TEXT(kBombBounceFrame, "bomb_bounce", Sprite, kFightSpriteCollection)                                             \
    TEXT(kBombFastFrame, "bomb_spin_fast", Sprite, kFightSpriteCollection)                                            \
    TEXT(kBombSlowFrame, "bomb_spin_slow", Sprite, kFightSpriteCollection)                                            \
    TEXT(kBombSettleClip, "BombSettle", SpriteClip, kFightClipLibrary)                                                \
    TEXT(kBombMarkerBounceFrame, "bomb_marker_bounce", Sprite, kFightSpriteCollection)                                \
    TEXT(kBombMarkerFastFrame, "bomb_marker_fast", Sprite, kFightSpriteCollection)                                    \
    TEXT(kBombMarkerSlowFrame, "bomb_marker_slow", Sprite, kFightSpriteCollection)                                    \
    TEXT(kBombMarkerSettleClip, "BombMarkerSettle", SpriteClip, kFightClipLibrary)                                    \
    /* ThrownObject: its opening clip and sound, its four parts and the anchor it follows, the three parts' sprite    \
       prefixes and the tiers' suffixes, and the close event its clip calls */                                        \
    TEXT(kThrownOpenClip, "ThrownOpen", Text, kNoPlace)                                                               \
    TEXT(kThrownObjectSound, "thrown_object", Sound, SoundFolder)                                                     \
    TEXT(kThrownPartName1, "ThrownPartA", Text, kNoPlace)                                                             \
    TEXT(kThrownPartName2, "ThrownPartB", Text, kNoPlace)                                                             \
    TEXT(kThrownPartName3, "ThrownPartC", Text, kNoPlace)                                                             \
    TEXT(kThrownPartName4, "ThrownPartD", Text, kNoPlace)                                                             \
    TEXT(kThrownAnchorName, "ThrowAnchor", Object, FightSceneName)                                                    \
    TEXT(kThrownPartPrefix1, "thrown_a_", Text, kNoPlace)                                                             \
    TEXT(kThrownPartPrefix2, "thrown_b_", Text, kNoPlace)                                                             \
    TEXT(kThrownPartPrefix3, "thrown_c_", Text, kNoPlace)                                                             \
    TEXT(kThrownTierSuffix0, "plain", Text, kNoPlace)                                                                 \
    TEXT(kThrownTierSuffix1, "bronze", Text, kNoPlace)                                                                \
    TEXT(kThrownTierSuffix2, "silver", Text, kNoPlace)                                                                \
    TEXT(kThrownCloseEvent, "OnCloseEvent", Method, "TavixGame.ThrownObject")                                         \
    /* GroundTrap: its overlay child, its own clips and the suffixes of its themed clips                              \
       ("<pool><dressing><suffix>") */                                                                                \
    TEXT(kTrapOverlayChildName, "TrapOverlay", Text, kNoPlace)                                                        \
    TEXT(kTrapAppearClip, "TrapAppear", SpriteClip, kFightClipLibrary)                                                \
    TEXT(kTrapWithdrawClip, "TrapWithdraw", SpriteClip, kFightClipLibrary)                                            \
    TEXT(kTrapTriggerClip, "TrapTrigger", SpriteClip, kFightClipLibrary)                                              \
    TEXT(kTrapAppearSuffix, "Appear", Text, kNoPlace)                                                                 \
    TEXT(kTrapWithdrawSuffix, "Withdraw", Text, kNoPlace)                                                             \
    TEXT(kTrapTriggerSuffix, "Trigger", Text, kNoPlace)                                                               \
    /* The calls the drop attack, the bomb and the timed hit zone schedule by name */                                 \
    TEXT(kDropDetachMethod, "Detach", Method, "TavixGame.DropAttack")                                                 \
    TEXT(kDropRefreshMethod, "RefreshRestClip", Method, "TavixGame.DropAttack")                                       \
    TEXT(kBombDetachMethod, "Detach", Method, "TavixGame.BouncingBomb")                                               \
    TEXT(kZoneDisableMethod, "DisableCollider", Method, "TavixGame.TimedHitZone")                                     \
    /* VerticalFollower: FollowEndRule in value order (the follow elements' names) and FollowStyle (their second      \
       attribute's values) */                                                                                         \
    TEXT(FollowEndRuleNever, "Never", Member, kNoPlace)                                                               \
    TEXT(FollowEndRuleTimed, "Timed", Member, kNoPlace)                                                               \
    TEXT(FollowEndRuleNear, "Near", Member, kNoPlace)                                                                 \
    TEXT(FollowStyleSmooth, "Smooth", Member, kNoPlace)                                                               \
    TEXT(FollowStyleSteady, "Steady", Member, kNoPlace)                                                               \
    /* StageDressingSelector: the dressings (also the names of their renderers under the stage), the change effect    \
       and the extra object of the second dressing */                                                                 \
    TEXT(kDressingFirst, "meadow", Text, kNoPlace)                                                                    \
    TEXT(kDressingSecond, "harbour", Text, kNoPlace)                                                                  \
    TEXT(kDressingThird, "castle", Text, kNoPlace)                                                                    \
    TEXT(kDressingChangeEffectName, "DressingChange", Object, FightSceneName)                                         \
    TEXT(kDressingExtraName, "DressingExtra", Text, kNoPlace)                                                         \
    /* StageDressingSelector: the log of a dressing name that is none of the three (the name follows) */             \
    TEXT(kMsgUnknownDressing, "StageDressingSelector: no such dressing; the current one stays: ", Log, kNoPlace)     \
    /* The touch zones: the charge effect and the attack pad's parts; the direction words the player fighter          \
       compares */                                                                                                    \
    TEXT(kChargeEffectObjectName, "ChargeEffect", Object, FightSceneName)                                             \
    TEXT(kPadKnobObjectName, "PadKnob", Object, FightSceneName)                                                       \
    TEXT(kPadBaseObjectName, "PadBase", Object, FightSceneName)                                                       \
    TEXT(kMoveRight, "right", Text, kNoPlace)                                                                         \
    TEXT(kMoveLeft, "left", Text, kNoPlace)                                                                           \
    TEXT(kMoveSwitch, "switch", Text, kNoPlace)                                                                       \
    /* The touch zones: the operations the scene's wiring calls by name (a tap on the left half, the charge of the    \
       right) */                                                                                                      \
    TEXT(kLeftTapMessage, "OnTap", Method, "TavixGame.LeftTouchZone")                                                 \
    TEXT(kBeginChargeMessage, "BeginCharge", Method, "TavixGame.RightTouchZone")                                      \
    TEXT(kCancelChargeMessage, "CancelCharge", Method, "TavixGame.RightTouchZone")                                    \
    /* PlayerFighter: its objects, the hurt box below the player, its legacy and sprite clips, sounds, and the        \
       operations it schedules by name */                                                                             \
    TEXT(kFighterSpriteObjectName, "FighterSprite", ChildPath, kPlayerObjectName)                                     \
    TEXT(kFighterEffectObjectName, "FighterEffect", Object, FightSceneName)                                           \
    TEXT(kPowerGlowAObjectName, "PowerGlowA", Object, FightSceneName)                                                 \
    TEXT(kPowerGlowBObjectName, "PowerGlowB", Object, FightSceneName)                                                 \
    TEXT(kShieldAObjectName, "ShieldA", Object, FightSceneName)                                                       \
    TEXT(kShieldBObjectName, "ShieldB", Object, FightSceneName)                                                       \
    TEXT(kBarFillObjectName, "AbilityBarFill", Object, FightSceneName)                                                \
    TEXT(kBarFrameObjectName, "AbilityBarFrame", Object, FightSceneName)                                              \
    TEXT(kHurtBoxName, "HurtBox", ChildPath, kPlayerObjectName)                                                       \
    TEXT(kHurtBlinkClip, "HurtBlink", LegacyClip, kPlayerObjectName)                                                  \
    TEXT(kFighterEffectClip, "FighterEffect", LegacyClip, kFighterEffectObjectName)                                   \
    TEXT(kHurtClip, "FighterHurt", SpriteClip, kFightClipLibrary)                                                     \
    TEXT(kStunClip, "FighterStun", SpriteClip, kFightClipLibrary)                                                     \
    TEXT(kDeathClip, "FighterDeath", SpriteClip, kFightClipLibrary)                                                   \
    TEXT(kReviveClip, "FighterRevive", SpriteClip, kFightClipLibrary)                                                 \
    TEXT(kFighterSound, "fighter_shout", Sound, SoundFolder)                                                          \
    TEXT(kShieldDownSound, "shield_down", Sound, SoundFolder)                                                         \
    TEXT(kPowerEffectSound, "power_effect", Sound, SoundFolder)                                                       \
    TEXT(kStunSound, "fighter_stun", Sound, SoundFolder)                                                              \
    TEXT(kReviveSound, "fighter_revive", Sound, SoundFolder)                                                          \
    TEXT(kMoveDoneMethod, "OnMoveDone", Method, "TavixGame.PlayerFighter")                                            \
    TEXT(kFighterFollowUpMethod, "PlayEffectAnimation", Method, "TavixGame.PlayerFighter")                            \
    TEXT(kDeathFollowUpMethod, "PlayFighterSound", Method, "TavixGame.PlayerFighter")                                 \
    TEXT(kReviveFollowUpA, "EnableCanAct", Method, "TavixGame.PlayerFighter")                                         \
    TEXT(kReviveFollowUpB, "EnableHurtBox", Method, "TavixGame.PlayerFighter")                                        \
    /* FightHud: its counters, bars and animated objects, the stored record's player preference, the meter, the       \
       power buttons, the mode badge and what the modes hide, the caption */                                          \
    TEXT(kScoreCounterName, "ScoreCounter", Object, FightSceneName)                                                   \
    TEXT(kTallyCounterName, "TallyCounter", Object, FightSceneName)                                                   \
    TEXT(kChargesCounterName, "ChargesCounter", Object, FightSceneName)                                               \
    TEXT(kMultiplierCounterName, "MultiplierCounter", Object, FightSceneName)                                         \
    TEXT(kStageCounterName, "StageCounter", Object, FightSceneName)                                                   \
    TEXT(kPlayerBarName, "PlayerBar", Object, FightSceneName)                                                         \
    TEXT(kBossBarName, "BossBar", Object, FightSceneName)                                                             \
    TEXT(kAlertObjectName, "Alert", Object, FightSceneName)                                                           \
    TEXT(kFlashObjectName, "ScreenFlash", Object, FightSceneName)                                                     \
    TEXT(kMultiplierAnimName, "MultiplierPop", Object, FightSceneName)                                                \
    TEXT(kPrefRecord, "fight.record", Key, kNoPlace)                                                                  \
    TEXT(kMeterFillName, "PowerMeterFill", Object, FightSceneName)                                                    \
    TEXT(kPowerButtonA, "PowerButtonA", Object, FightSceneName)                                                       \
    TEXT(kPowerButtonB, "PowerButtonB", Object, FightSceneName)                                                       \
    TEXT(kPowerButtonC, "PowerButtonC", Object, FightSceneName)                                                       \
    /* PowerButton: the child shown in each of its five states */                                                     \
    TEXT(kPowerStateChild0, "State0", ChildPath, kPowerButtonA)                                                       \
    TEXT(kPowerStateChild1, "State1", ChildPath, kPowerButtonA)                                                       \
    TEXT(kPowerStateChild2, "State2", ChildPath, kPowerButtonA)                                                       \
    TEXT(kPowerStateChild3, "State3", ChildPath, kPowerButtonA)                                                       \
    TEXT(kPowerStateChild4, "State4", ChildPath, kPowerButtonA)                                                       \
    TEXT(kModeBadgeName, "ModeBadge", Object, FightSceneName)                                                         \
    TEXT(kHiddenInModeName, "NormalOnly", Object, FightSceneName)                                                     \
    TEXT(kHiddenInNormalName, "VersusOnly", Object, FightSceneName)                                                   \
    TEXT(kCaptionName, "Caption", Object, FightSceneName)                                                             \
    TEXT(kCaptionBackName, "CaptionBack", Object, FightSceneName)                                                     \
    /* FightHud: its sprites, clips and the stage sound, and the countdown's banner line */                           \
    TEXT(kModeBadgeSprite, "badge_versus", Sprite, kFightSpriteCollection)                                            \
    TEXT(kStageSpriteFinal, "stage_final", Sprite, kFightSpriteCollection)                                            \
    TEXT(kStageSpriteTwo, "stage_two", Sprite, kFightSpriteCollection)                                                \
    TEXT(kStageSpriteOther, "stage_next", Sprite, kFightSpriteCollection)                                             \
    TEXT(kPopupSpriteA, "popup_ready", Sprite, kFightSpriteCollection)                                                \
    TEXT(kPopupSpriteB, "popup_time_up", Sprite, kFightSpriteCollection)                                              \
    TEXT(kFlashClip, "Flash", LegacyClip, kFlashObjectName)                                                           \
    TEXT(kAlertClipA, "AlertA", LegacyClip, kAlertObjectName)                                                         \
    TEXT(kAlertClipB, "AlertB", LegacyClip, kAlertObjectName)                                                         \
    TEXT(kStageSound, "stage_change", Sound, SoundFolder)                                                             \
    TEXT(kCountdownMessage, "Hurry up!", Dialog, kNoPlace)                                                            \
    /* FightCountdown and FightClockLabel: their digits, warning and text objects, their clips, the ticks called      \
       by name, and the clock's texts ("<m>:<ss>") */                                                                 \
    TEXT(kCountdownDigitsName, "CountdownDigits", Text, kNoPlace)                                                     \
    TEXT(kCountdownWarningName, "CountdownWarning", Text, kNoPlace)                                                   \
    TEXT(kCountdownEndClip, "CountdownEnd", Text, kNoPlace)                                                           \
    TEXT(kTickMethod, "Tick", Method, "TavixGame.FightCountdown")                                                     \
    TEXT(kExtraTickMethod, "ExtraTick", Method, "TavixGame.FightCountdown")                                           \
    TEXT(kClockTextName, "ClockText", Text, kNoPlace)                                                                 \
    TEXT(kClockClipA, "ClockShow", Text, kNoPlace)                                                                    \
    TEXT(kClockClipB, "ClockHide", Text, kNoPlace)                                                                    \
    TEXT(kClockNoTime, "--:--", Dialog, kNoPlace)                                                                     \
    TEXT(kClockSeparator, ":", Dialog, kNoPlace)                                                                      \
    /* The movement controls: the pad's and the joystick's control names, the eight direction buttons (colliders      \
       the player's hit receiver ignores), the recentring words, the settings panel's labels and log */               \
    TEXT(kPadName, "DirectionPad", Object, FightSceneName)                                                            \
    TEXT(kJoystickName, "Joystick", Text, kNoPlace)                                                                   \
    TEXT(kDirUp, "Up", ChildPath, kPadName)                                                                           \
    TEXT(kDirRight, "Right", ChildPath, kPadName)                                                                     \
    TEXT(kDirDown, "Down", ChildPath, kPadName)                                                                       \
    TEXT(kDirLeft, "Left", ChildPath, kPadName)                                                                       \
    TEXT(kDirUpRight, "UpRight", ChildPath, kPadName)                                                                 \
    TEXT(kDirDownRight, "DownRight", ChildPath, kPadName)                                                             \
    TEXT(kDirUpLeft, "UpLeft", ChildPath, kPadName)                                                                   \
    TEXT(kDirDownLeft, "DownLeft", ChildPath, kPadName)                                                               \
    TEXT(kAxisX, "x", Text, kNoPlace)                                                                                 \
    TEXT(kAxisY, "y", Text, kNoPlace)                                                                                 \
    TEXT(kAxisBoth, "xy", Text, kNoPlace)                                                                             \
    TEXT(kKindLabel0, "Pad", Dialog, kNoPlace)                                                                        \
    TEXT(kKindLabel1, "Joystick", Dialog, kNoPlace)                                                                   \
    TEXT(kKindLabel2, "Swipe", Dialog, kNoPlace)                                                                      \
    TEXT(kOptionLabel0, "Off", Dialog, kNoPlace)                                                                      \
    TEXT(kOptionLabel1, "Fixed", Dialog, kNoPlace)                                                                    \
    TEXT(kOptionLabel2, "Floating", Dialog, kNoPlace)                                                                 \
    TEXT(kApplyLabel, "Apply", Dialog, kNoPlace)                                                                      \
    TEXT(kSettingsAppliedLog, "ControlSettingsPanel: the control settings were applied.", Log, kNoPlace)              \
    /* The contact zones: the ignored tag, the name words of the units (as their objects are named), the miss zone    \
       that counts, its clip, and the extra object's children, clip and the finish it calls by name */                \
    TEXT(kIgnoredHitTag, "IgnoreHits", Tag, FightSceneName)                                                           \
    TEXT(kWalkerName, "Walker", Text, kNoPlace)                                                                       \
    TEXT(kHitNameC, "Melee", Text, kNoPlace)                                                                          \
    TEXT(kHitNameWide, "Wide", Text, kNoPlace)                                                                        \
    TEXT(kPushNameA, "Shove", Text, kNoPlace)                                                                         \
    TEXT(kPushNameB, "Ram", Text, kNoPlace)                                                                           \
    TEXT(kStatNameA, "Spiker", Text, kNoPlace)                                                                        \
    TEXT(kCounterNameB, "Runner", Text, kNoPlace)                                                                     \
    TEXT(kLootUnitA, "Hopper", Text, kNoPlace)                                                                        \
    TEXT(kLootUnitExtraA, "Big", Text, kNoPlace)                                                                      \
    TEXT(kLootUnitExtraB, "Rich", Text, kNoPlace)                                                                     \
    TEXT(kLootUnitB, "Bobber", Text, kNoPlace)                                                                        \
    TEXT(kStatNameC, "Seeker", Text, kNoPlace)                                                                        \
    TEXT(kStatNameD, "Brute", Text, kNoPlace)                                                                         \
    TEXT(kDropAttackName, "Drop", Text, kNoPlace)                                                                     \
    TEXT(kPartName, "CratePart", Text, kNoPlace)                                                                      \
    TEXT(kMissZoneCountedName, "MissZoneCounted", Object, FightSceneName)                                             \
    TEXT(kMissZoneClip, "MissCount", Text, kNoPlace)                                                                  \
    TEXT(kExtraRestChild, "ExtraRest", Text, kNoPlace)                                                                \
    TEXT(kExtraLandChild, "ExtraLand", Text, kNoPlace)                                                                \
    TEXT(kExtraFallChild, "ExtraFall", Text, kNoPlace)                                                                \
    TEXT(kExtraLandClip, "ExtraLanding", SpriteClip, kFightClipLibrary)                                               \
    TEXT(kExtraAfterFinish, "DestroyAndRenew", Method, "TavixGame.ExtraObject")                                       \
    /* The fight's panels: the pause menu's event, items and optional parts, its analytics property, the words of     \
       its buttons; the continue offer's events and texts; the banner's text and the hide it calls by name; a         \
       sound on call */                                                                                               \
    TEXT(kPauseEvent, "fight.pause_changed", Event, kNoPlace)                                                         \
    TEXT(kPauseItemA, "PauseScore", Object, kPauseMenuPrefab)                                                         \
    TEXT(kPauseItemB, "PauseBest", Object, kPauseMenuPrefab)                                                          \
    TEXT(kPauseItemC, "PauseValue", Object, kPauseMenuPrefab)                                                         \
    TEXT(kPauseOptionalA, "PauseRetry", Object, kPauseMenuPrefab)                                                     \
    TEXT(kPauseOptionalB, "PauseShop", Object, kPauseMenuPrefab)                                                      \
    TEXT(kPropPauseInfo, "pause", Analytics, kNoPlace)                                                                \
    TEXT(kPropPauseInfoValue, "opened", Analytics, kNoPlace)                                                          \
    TEXT(kButtonWordA, "Resume", Text, kNoPlace)                                                                      \
    TEXT(kButtonWordB, "Quit", Text, kNoPlace)                                                                        \
    TEXT(kContinueTakenEvent, "fight.continue_taken", Event, kNoPlace)                                                \
    TEXT(kContinueEvent, "fight.continue_refresh", Event, kNoPlace)                                                   \
    TEXT(kCostTextName, "CostText", Object, kContinueOfferPrefab)                                                     \
    TEXT(kContinueTitleName, "TitleText", Object, kContinueOfferPrefab)                                               \
    TEXT(kBalanceTextName, "BalanceText", Object, kContinueOfferPrefab)                                               \
    TEXT(kContinueSound, "continue_taken", Sound, SoundFolder)                                                        \
    TEXT(kBannerTextName, "BannerText", Object, FightSceneName)                                                       \
    TEXT(kBannerHideMethod, "Hide", Method, "TavixGame.BossBanner")                                                   \
    TEXT(kCallSound, "call", Sound, SoundFolder)                                                                      \
    /* The four panels the game flow instantiates, each a prefab of the resources with its root object: the pause     \
       menu, the control popup, the continue offer and the overlay shown while the fight hands over */                \
    TEXT(kPauseMenuPrefab, "FightPanels/PauseMenu", Prefab, kNoPlace)                                                 \
    TEXT(kPauseMenuRootName, "PauseMenu", Object, kPauseMenuPrefab)                                                   \
    TEXT(kControlPopupPrefab, "FightPanels/ControlPopup", Prefab, kNoPlace)                                           \
    TEXT(kControlPopupRootName, "ControlPopup", Object, kControlPopupPrefab)                                          \
    TEXT(kContinueOfferPrefab, "FightPanels/ContinueOffer", Prefab, kNoPlace)                                         \
    TEXT(kContinueOfferRootName, "ContinueOffer", Object, kContinueOfferPrefab)                                       \
    TEXT(kExitOverlayPrefab, "FightPanels/ExitOverlay", Prefab, kNoPlace)                                             \
    TEXT(kExitOverlayRootName, "ExitOverlay", Object, kExitOverlayPrefab)


// [Level progress, missions, the frame tables and the abilities]
#define FIGHT_NAMES_PROGRESS(TEXT, SAME)                                                                               \
    /* The frame tables' player sprite is the fighter's sprite */                                                      \
    SAME(PlayerSpriteObjectName, kFighterSpriteObjectName, ChildPath, kPlayerObjectName)                               \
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
    TEXT(MissionsConfigName, "missions", TextDocument, kConfigFolder)                                                  \
    TEXT(LevelIdAttr, "id", DocumentMember, MissionsConfigName)                                                        \
    TEXT(MissionTargetAttr, "target", DocumentMember, MissionsConfigName)                                              \
    TEXT(MissionTextAttr, "text", DocumentMember, MissionsConfigName)                                                  \
    TEXT(MissionRunFlagAttr, "per_run", DocumentMember, MissionsConfigName)                                            \
    SAME(XmlCommentNodeName, kCommentNodeName, Text, kNoPlace)                                                         \
    TEXT(EmptyMissionText, "Every level is complete", Dialog, kNoPlace)                                                \
    /* A stored tally table whose values list is shorter than its kinds, followed by the table's key */                \
    TEXT(StatTableShortLog, "LevelProgress: fewer values than kinds in ", Log, kNoPlace)                               \
    /* A stored stats table that does not read (its values kept), followed by the table's key and the reason */       \
    TEXT(StatTableRefusedLog, "LevelProgress: a stored table does not read, its values are kept: ", Log, kNoPlace)    \
    /* A missions document that does not read (then every level is the final one), and a report of a kind past the   \
       tallies, followed by the reason or the kind */                                                                  \
    TEXT(MissionsRefusedLog, "LevelProgress: the missions document does not read, no level has missions: ", Log,     \
         kNoPlace)                                                                                                     \
    TEXT(UnknownStatKindLog, "LevelProgress: no tally counts kind ", Log, kNoPlace)                                    \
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
    /* PlayerMover: the lines of a stored control type without a control and of a control prefab that is missing       \
       or no game object */                                                                                            \
    TEXT(kMsgUnknownControlType, "PlayerMover: no control for the control type ", Log, kNoPlace)                       \
    TEXT(kMsgControlPrefabMissing, "PlayerMover: the control prefab is missing or no game object: ", Log, kNoPlace)    \
    /* ComboPopup: its digits, its show and hide clips and its delayed hide by name */                                 \
    TEXT(ComboDigitsObjectName, "ComboDigits", Object, FightSceneName)                                                 \
    TEXT(ComboShowAnimation, "ComboShow", Text, kNoPlace)                                                              \
    TEXT(ComboHideAnimation, "ComboHide", Text, kNoPlace)                                                              \
    TEXT(ComboHideMethod, "Deactivate", Method, "TavixGame.ComboPopup")                                                \
    /* InfoPopup's delayed destroy by name */                                                                          \
    TEXT(InfoPopupDestroyMethod, "DestroySelf", Method, "TavixGame.InfoPopup")                                         \
    /* FightTutorial: its three delayed calls by name and the overlay clip's pause event */                            \
    TEXT(kTutorialShowStepMethod, "ShowStep", Method, "TavixGame.FightTutorial")                                       \
    TEXT(kTutorialEnableLeftMethod, "EnableLeftZone", Method, "TavixGame.FightTutorial")                               \
    TEXT(kTutorialFinishMethod, "Finish", Method, "TavixGame.FightTutorial")                                           \
    TEXT(kPauseTutorialOverlayEvent, "PauseTutorialOverlay", Method, "TavixGame.OverlayAnimationEvents")

#define FIGHT_NAMES(TEXT, SAME) FIGHT_NAMES_CORE(TEXT, SAME) FIGHT_NAMES_PROGRESS(TEXT, SAME)
// The same rows are expanded twice, here into the constants and on the next line into the table,
// so a row added to a list reaches both. Order matters for SAME rows, whose second argument is
// another constant instead of a literal: each one stands after the row it names, and
// XmlCommentNodeName takes kCommentNodeName from the core list, so the core list must come first.
// A row's place may come later, as kPauseMenuPrefab does for kPauseItemA, so the defining macros
// must not use the place argument.
FIGHT_NAMES(GAME_NAMES_DEFINE_TEXT, GAME_NAMES_DEFINE_SAME)
GAME_NAMES_TABLE(kFightNameTable, FIGHT_NAMES)

// The fight's lists of names, in the order their users index them.
inline constexpr const char* kDamage1ObjectNames[] = {kDamage1ObjectName1, kDamage1ObjectName2, kDamage1ObjectName3,
                                                      kDamage1ObjectName4};
// The index is one less than the number in the constant's name: entry 0 is kDamage2ObjectName1,
// "DamageB1", and entry 3 is "DamageB4". The array's length comes from this initialiser alone, so
// a fifth row added to the list above would define a constant and still be absent here until it is
// written in by hand.
inline constexpr const char* kDamage2ObjectNames[] = {kDamage2ObjectName1, kDamage2ObjectName2, kDamage2ObjectName3,
                                                      kDamage2ObjectName4};
// The stage shows in the letter of the text and not in a digit: the 3 of the constants' names
// stands for the C of "DamageC1" to "DamageC4". Swapping two entries still compiles, because each
// is a plain const char*, and would only change which object an index names.
inline constexpr const char* kDamage3ObjectNames[] = {kDamage3ObjectName1, kDamage3ObjectName2, kDamage3ObjectName3,
                                                      kDamage3ObjectName4};
// This stage has six entries where the three before it have four, so a loop bound shared by the
// stages does not fit: a bound of 4 would leave out "DamageD5" and "DamageD6", and a bound of 6
// would read past the end of the other arrays. Taking the bound from each array's own size keeps
// both cases right.
inline constexpr const char* kDamage4ObjectNames[] = {kDamage4ObjectName1, kDamage4ObjectName2, kDamage4ObjectName3,
                                                      kDamage4ObjectName4, kDamage4ObjectName5, kDamage4ObjectName6};
// Thirteen entries, at indices 0 to 12: index 0 gives "Frost01", index 8 gives "Frost09" and index
// 12 gives "Frost13". The texts pad the number to two digits while the constants' names do not, so
// a text built by appending a bare number, such as "Frost1", would match none of them; the names
// are therefore to be taken from this array.
inline constexpr const char* kFrostOverlayNames[] = {
    kFrostOverlayName1, kFrostOverlayName2,  kFrostOverlayName3,  kFrostOverlayName4,  kFrostOverlayName5,
    kFrostOverlayName6, kFrostOverlayName7,  kFrostOverlayName8,  kFrostOverlayName9,  kFrostOverlayName10,
    kFrostOverlayName11, kFrostOverlayName12, kFrostOverlayName13};
// Six entries, at indices 0 to 5, so index 5 gives "StunStar6". Unlike the frost overlays' texts,
// these carry an unpadded number. The two arrays differ in length, 13 against 6, and an index
// valid for the overlays from 6 upwards is outside this one.
inline constexpr const char* kStunEffectObjectNames[] = {kStunEffectObjectName1, kStunEffectObjectName2,
                                                         kStunEffectObjectName3, kStunEffectObjectName4,
                                                         kStunEffectObjectName5, kStunEffectObjectName6};
// The combo icon's parts in the order of its fields: kind 8, kinds 0-2, kind 6, 20-22, 11-13, 14-16, 17-19, the
// hit mark and the miss mark.
inline constexpr const char* kIconPartNames[] = {kIconPartName1, kIconPartName2, kIconPartName3,
                                                 kIconPartName4, kIconPartName5, kIconPartName6,
                                                 kIconPartName7, kIconPartName8, kIconPartName9};
// A pickup's sprite by kind (kind 8 shows none), and its landing clip: kinds 0 and 9 share the first, then kinds 1
// to 7 and 10.
inline constexpr const char* kPickupSpriteNames[] = {
    kPickupSpriteName0, kPickupSpriteName1, kPickupSpriteName2, kPickupSpriteName3, kPickupSpriteName4,
    kPickupSpriteName5, kPickupSpriteName6, kPickupSpriteName7, "",                 kPickupSpriteName9,
    kPickupSpriteName10};
// This array is not indexed by kind as the sprites' is: it has 9 entries against their 11, so a
// kind must be mapped first. Kinds 0 to 7 are their own index, kind 9 goes to index 0 and kind 10
// to index 8. Kind 10 gives "LandGem" that way; used unmapped, kinds 9 and 10 would read past the
// end, and kind 8, which has no landing clip of its own, would pick the "LandGem" entry. A clip
// inserted in the middle would shift the mapping of the later kinds.
inline constexpr const char* kPickupLandClips[] = {kPickupLandClip0, kPickupLandClip1, kPickupLandClip2,
                                                   kPickupLandClip3, kPickupLandClip4, kPickupLandClip5,
                                                   kPickupLandClip6, kPickupLandClip7, kPickupLandClip10};
// The eight direction buttons of the pad, in the order the pad places them.
inline constexpr const char* kDirectionNames[] = {kDirUp,      kDirRight,     kDirDown,   kDirLeft,
                                                  kDirUpRight, kDirDownRight, kDirUpLeft, kDirDownLeft};

} // namespace game::names
