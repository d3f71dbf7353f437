// MenuNames: the fixed texts of the menus and the scene flow: the flow's scene names, the UI camera, widget prefabs
// and child paths, sprite names and prefixes, clips and animation events, analytics keys and values, dialog and log
// texts, reward kinds and the account-name texts. Below the services' and the fight's headers, since their objects
// live in these scenes.
#pragma once

#include "game/names/NameEntry.h"
#include "game/names/SdkNames.h"
#include "game/names/SpriteNames.h"

// The selection panel's root and the engine's clone suffix are joined into the name its clone is found by, so the
// two cannot drift apart.
#define GAME_NAMES_SELECTION_PANEL_ROOT "SelectionPanel"
#define GAME_NAMES_CLONE_SUFFIX "(Clone)"

namespace game::names {

// Rows go in the list below, one a line, each line ending in a backslash; comments inside the list are /* */ only.
#define MENU_NAMES(TEXT, SAME)                                                                                         \
    /* The flow's scenes, in the flow's order: the boot scene, the account start-up, name entry and its additive       \
       connection error, the menu, the loadout (also where the result screens go next) and the lobby (where the        \
       rank screens go next), the fight, the result screens, the menu's screens and the additive overlays */           \
    TEXT(BootSceneName, "Boot", Scene, kNoPlace)                                                                       \
    TEXT(AccountSceneName, "Account", Scene, kNoPlace)                                                                 \
    TEXT(NameEntrySceneName, "NameEntry", Scene, kNoPlace)                                                             \
    TEXT(ConnectionErrorSceneName, "ConnectionError", Scene, kNoPlace)                                                 \
    TEXT(MenuSceneName, "Menu", Scene, kNoPlace)                                                                       \
    TEXT(ScoreResultsNextScene, "Loadout", Scene, kNoPlace)                                                            \
    TEXT(RankResultsNextScene, "Lobby", Scene, kNoPlace)                                                               \
    TEXT(FightSceneName, "Fight", Scene, kNoPlace)                                                                     \
    /* The score results scene: the game flow's finish call is its next screen by its own name */                      \
    TEXT(ResultsSceneName, "FinishFight", Scene, kNoPlace)                                                             \
    /* The reward results scene, also that screen's analytics value and the clip its own animation plays on            \
       resuming */                                                                                                     \
    TEXT(VictoryName, "Victory", Scene, kNoPlace)                                                                      \
    TEXT(RankResultsSceneName, "RankResults", Scene, kNoPlace)                                                         \
    TEXT(ContinueSceneName, "LevelResults", Scene, kNoPlace)                                                           \
    /* The menu's screens: the upgrade screen, the settings (reported under its scene name), the level summary         \
       (reported under its scene name too) and the wallet, loaded over the screen below */                             \
    TEXT(MenuLinkSceneB, "Upgrade", Scene, kNoPlace)                                                                   \
    TEXT(LinkSceneName, "Settings", Scene, kNoPlace)                                                                   \
    /* The settings' pause form as a scene of its own, which the settings' scene link loader loads and whose           \
       analytics action its name is */                                                                                 \
    TEXT(SettingsPauseAction, "SettingsPause", Scene, kNoPlace)                                                        \
    TEXT(LevelSummaryValue, "LevelSummary", Scene, kNoPlace)                                                           \
    TEXT(WalletScreenName, "Wallet", Scene, kNoPlace)                                                                  \
    /* Overlays loaded over the menu and the reward results: the pending result record and the prize pick (its         \
       scene name is also its analytics value) */                                                                      \
    TEXT(StatusSceneName, "ResultRecord", Scene, kNoPlace)                                                             \
    TEXT(ResultsOverlaySceneName, "PrizePick", Scene, kNoPlace)                                                        \
    /* Further links between the flow's scenes: the menu's second link and the score results' third button lead to     \
       the lobby, the settings' link to the level summary */                                                           \
    SAME(MenuLinkSceneA, RankResultsNextScene, Scene, kNoPlace)                                                        \
    SAME(ScoreResultsAltScene, RankResultsNextScene, Scene, kNoPlace)                                                  \
    SAME(SettingsLinkSceneName, LevelSummaryValue, Scene, kNoPlace)                                                    \
    /* The menu's, lobby's, loadout's, name entry's, upgrade's and score results' controllers sit on the object of     \
       this name in their scenes; the services show the menu's notification badge by message to it; the account        \
       start-up's controller and the name entry's text input */                                                        \
    TEXT(UiCameraName, "UiCamera", Object, MenuSceneName)                                                              \
    TEXT(ShowNotificationBadgeMessage, "ShowNotificationBadge", Method, "TavixGame.MenuScreen")                        \
    TEXT(AccountSetupObjectName, "AccountSetup", Object, AccountSceneName)                                             \
    TEXT(NameInputObjectName, "NameInput", Object, NameEntrySceneName)                                                 \
    /* The relay scene's delayed load of the stored next scene, called by name */                                      \
    TEXT(RelayLoadMethodName, "LoadNext", Method, "TavixGame.SceneRelay")                                              \
    /* Widget prefabs the screens instantiate, each with its root object, under which the widget finds its             \
       children; the engine names a clone after its source followed by the clone suffix, which is how the              \
       selection panel's clone is found */                                                                             \
    TEXT(HeaderWidgetPrefabPath, "Widgets/HeaderWidget", Prefab, kNoPlace)                                             \
    TEXT(HeaderWidgetRootName, "HeaderWidget", Object, HeaderWidgetPrefabPath)                                         \
    TEXT(UpgradeCardPrefabPath, "Widgets/UpgradeCard", Prefab, kNoPlace)                                               \
    TEXT(UpgradeCardRootName, "UpgradeCard", Object, UpgradeCardPrefabPath)                                            \
    TEXT(UpgradePipPrefabPath, "Widgets/UpgradePip", Prefab, kNoPlace)                                                 \
    TEXT(UpgradePipRootName, "UpgradePip", Object, UpgradePipPrefabPath)                                               \
    TEXT(GearCardPrefabPath, "Widgets/GearCard", Prefab, kNoPlace)                                                     \
    TEXT(GearCardRootName, "GearCard", Object, GearCardPrefabPath)                                                     \
    TEXT(GearTilePrefabPath, "Widgets/GearTile", Prefab, kNoPlace)                                                     \
    TEXT(GearTileRootName, "GearTile", Object, GearTilePrefabPath)                                                     \
    TEXT(BoostTilePrefabPath, "Widgets/BoostTile", Prefab, kNoPlace)                                                   \
    TEXT(BoostTileRootName, "BoostTile", Object, BoostTilePrefabPath)                                                  \
    TEXT(StatRowPrefabPath, "Widgets/StatRow", Prefab, kNoPlace)                                                       \
    TEXT(StatRowRootName, "StatRow", Object, StatRowPrefabPath)                                                        \
    TEXT(RosterSlotIconPrefabPath, "Widgets/RosterSlotIcon", Prefab, kNoPlace)                                         \
    TEXT(RosterSlotIconRootName, "RosterSlotIcon", Object, RosterSlotIconPrefabPath)                                   \
    TEXT(ShopItemButtonPrefabPath, "Widgets/ShopItemButton", Prefab, kNoPlace)                                         \
    TEXT(ShopItemButtonRootName, "ShopItemButton", Object, ShopItemButtonPrefabPath)                                   \
    TEXT(SlotValueCardPrefabPath, "Widgets/SlotValueCard", Prefab, kNoPlace)                                           \
    TEXT(SlotValueCardRootName, "SlotValueCard", Object, SlotValueCardPrefabPath)                                      \
    TEXT(MissionRowPrefabPath, "Widgets/MissionRow", Prefab, kNoPlace)                                                 \
    TEXT(MissionRowRootName, "MissionRow", Object, MissionRowPrefabPath)                                               \
    TEXT(RewardIconPrefabPath, "Widgets/RewardIcon", Prefab, kNoPlace)                                                 \
    TEXT(RewardIconRootName, "RewardIcon", Object, RewardIconPrefabPath)                                               \
    TEXT(SelectionPanelPrefabPath, "Widgets/SelectionPanel", Prefab, kNoPlace)                                         \
    TEXT(SelectionPanelRootName, GAME_NAMES_SELECTION_PANEL_ROOT, Object, SelectionPanelPrefabPath)                    \
    TEXT(CloneSuffix, GAME_NAMES_CLONE_SUFFIX, Text, kNoPlace)                                                         \
    TEXT(SelectionPanelObjectName, GAME_NAMES_SELECTION_PANEL_ROOT GAME_NAMES_CLONE_SUFFIX, Text, kNoPlace)            \
    /* The game's message box, instantiated from the resources by whoever needs a fresh one, and the busy overlay      \
       the loading-overlay manager keeps */                                                                            \
    TEXT(MessagePopupResource, "Widgets/ConfirmDialog", Prefab, kNoPlace)                                              \
    TEXT(LoadingOverlayResource, "Widgets/LoadingOverlay", Prefab, kNoPlace)                                           \
    /* The info popup the screens instantiate and show one of its twelve pages of, with its two buttons */             \
    TEXT(InfoPopupPrefabPath, "Widgets/InfoPopup", Prefab, kNoPlace)                                                   \
    TEXT(InfoPopupRootName, "InfoPopup", Object, InfoPopupPrefabPath)                                                  \
    TEXT(InfoPopupCloseButtonName, "CloseButton", Object, InfoPopupPrefabPath)                                         \
    TEXT(InfoPopupProfileButtonName, "ProfileButton", Object, InfoPopupPrefabPath)                                     \
    /* Sounds every screen plays: a button's click, a purchase or claim, and the two effect sounds of the prize        \
       pick, which the player's attack plays too */                                                                    \
    /* The sound player's folder as the menus' rows name it (the services' SoundFolder is declared after this list) */ \
    TEXT(MenuSoundFolder, "Sounds", Text, kNoPlace)                                                                    \
    TEXT(ClickSoundName, "Click", Sound, MenuSoundFolder)                                                              \
    TEXT(PurchaseSoundName, "Purchase", Sound, MenuSoundFolder)                                                        \
    TEXT(EffectSoundName1, "EffectA", Sound, kNoPlace)                                                                 \
    TEXT(EffectSoundName2, "EffectB", Sound, kNoPlace)                                                                 \
    /* The sound player's music folder, as the menus' music rows name it */                                         \
    TEXT(MenuMusicFolder, "Music", Text, kNoPlace)                                                                     \
    TEXT(ResultsMusicName, "MenuTheme", Music, MenuMusicFolder)                                                        \
    /* Screen and tab navigation (analytics event type 4): the action and value keys, and the loadout records' and     \
       events' shared keys */                                                                                          \
    TEXT(AnalyticsActionKey, "action", Analytics, kNoPlace)                                                            \
    TEXT(AnalyticsValueKey, "value", Analytics, kNoPlace)                                                              \
    TEXT(AnalyticsItemsKey, "items", Analytics, kNoPlace)                                                              \
    TEXT(AnalyticsSlotKey, "slot", Analytics, kNoPlace)                                                                \
    TEXT(AnalyticsMatchIdKey, "match_id", Analytics, kNoPlace)                                                         \
    /* Counters of the analytics common properties that the menus raise: fights started, online fights started,        \
       results with more points, and the two result totals raised together (the common set's counters one, two,        \
       four, five and six) */                                                                                          \
    TEXT(MatchCounterKey, "counter_1", Analytics, kNoPlace)                                                            \
    TEXT(OnlineMatchCounterKey, "counter_2", Analytics, kNoPlace)                                                      \
    TEXT(PointsUpCounterName, "counter_4", Analytics, kNoPlace)                                                        \
    TEXT(ResultTotalAKey, "counter_5", Analytics, kNoPlace)                                                            \
    TEXT(ResultTotalBKey, "counter_6", Analytics, kNoPlace)                                                            \
    /* The experience header that several screens show: level, bar, points of the level and the level's stat, and      \
       the text at the top level */                                                                                    \
    TEXT(LevelTextName, "LevelText", Object, RankResultsNextScene)                                                     \
    TEXT(XpBarName, "XpBar", Object, RankResultsNextScene)                                                             \
    TEXT(XpTextName, "XpText", Object, RankResultsNextScene)                                                           \
    TEXT(LevelStatTextName, "LevelStatText", Object, RankResultsNextScene)                                             \
    TEXT(MaxLevelText, "MAX", Dialog, kNoPlace)                                                                        \
    TEXT(AmountPrefixText, "+", Text, kNoPlace)                                                                        \
    /* Texts shared by the menus: the player's name preference, the first play's time (the neutral text until the      \
       first play), the neutral item of the loadout records and test kinds, the boost and gear kinds of the items      \
       document, and the texts that name the three prize boxes and three achievements (the first also the gear and     \
       boost records' count, the second the toolkit's second platform, which halves the screen width of an offer       \
       list) */                                                                                                        \
    TEXT(PlayerNameKey, "player_name", Key, kNoPlace)                                                                  \
    TEXT(FirstPlayTimeKey, "first_play_time", Key, kNoPlace)                                                           \
    TEXT(NeutralItemText, "neutral", Text, kNoPlace)                                                                   \
    TEXT(UpgradeCardMode, "gear", Text, kNoPlace)                                                                      \
    TEXT(BoostKind, "unlock", Text, kNoPlace)                                                                          \
    TEXT(UpgradeAchievementId, "1x", Text, kNoPlace)                                                                   \
    SAME(SlotTwoText, SecondPlatformName, Text, kNoPlace)                                                              \
    TEXT(SlotThreeText, "3x", Text, kNoPlace)                                                                          \
    /* Log lines of the screens' fixed prefixes, each followed by its value where it ends in a blank */                \
    TEXT(TutorialStepLogPrefix, "FightTutorial: showing step ", Log, kNoPlace)                                         \
    TEXT(AutoAccountFlagLogPrefix, "AccountStartup: automatic account allowed: ", Log, kNoPlace)                       \
    TEXT(AttemptsLogPrefix, "AccountStartup: random names left: ", Log, kNoPlace)                                      \
    TEXT(RandomNameLogPrefix, "AccountStartup: trying the name ", Log, kNoPlace)                                       \
    TEXT(AccountCreatedLog, "AccountStartup: the account is created.", Log, kNoPlace)                                  \
    TEXT(NameTakenLog, "AccountStartup: the name is taken; drawing another.", Log, kNoPlace)                           \
    TEXT(AccountFailedLog, "AccountStartup: the account could not be created.", Log, kNoPlace)                         \
    TEXT(PremiumSyncFailedLogPrefix, "AccountStartup: the premium balance was not synchronised: ", Log, kNoPlace)      \
    TEXT(ResultRecordFailedLog, "MenuScreen: the result record request failed.", Log, kNoPlace)                        \
    TEXT(RankSyncFailedLog,                                                                                            \
         "MenuScreen: the premium balance was not synchronised; the rank screen stays closed.", Log, kNoPlace)         \
    TEXT(MenuStartedLog, "MenuScreen: the menu is ready.", Log, kNoPlace)                                              \
    TEXT(NotificationBadgeLogPrefix, "MenuScreen: notification count ", Log, kNoPlace)                                 \
    /* AccountStartup and the name entry screens: the remote flag allowing an automatic account, the random names'     \
       characters and prefix (nine characters in all), the kind of a new account, the stored id of no account, the     \
       login's default fields, the characters a typed name refuses, and the backend's error text and dialog of a       \
       taken name */                                                                                                   \
    TEXT(AutoAccountFlagName, "auto_account", Key, kNoPlace)                                                           \
    TEXT(AccountCodeAlphabet, "abcdefghijklmnopqrstuvwxyz0123456789", Text, kNoPlace)                                  \
    TEXT(AccountCodePrefix, "tvx", Text, kNoPlace)                                                                     \
    TEXT(NewAccountKind, "player", Text, kNoPlace)                                                                     \
    TEXT(EmptyText, "unset", Text, kNoPlace)                                                                           \
    TEXT(LoginDefaultText, "default", Text, kNoPlace)                                                                  \
    TEXT(NameFilterPattern, "[^A-Za-z0-9_]", Text, kNoPlace)                                                           \
    TEXT(NameTakenError, "name_taken", Text, kNoPlace)                                                                 \
    TEXT(NameTakenTitle, "Name taken", Dialog, kNoPlace)                                                               \
    TEXT(NameTakenText, "That name is already taken. Please choose another one.", Dialog, kNoPlace)                    \
    /* The player's page on the profile service: a setting whose default is an address that resolves nowhere */        \
    TEXT(ProfileUrlPrefix, "menus.profile_url_prefix", Setting, kNoPlace)                                              \
    TEXT(ProfileUrlPrefixDefault, "https://profiles.tavix.invalid/players/", Address, kNoPlace)                        \
    TEXT(ProfileLinkLogText, "InfoPopup: opening the player's profile page.", Log, kNoPlace)                           \
    /* The loading overlay's resource when it is missing or no game object; the path follows */                        \
    TEXT(LoadingOverlayMissingLogPrefix, "LoadingOverlay: no game object to show at ", Log, kNoPlace)                  \
    /* Engine preferences the level progress keeps and the menus read: the player's level number and the progress      \
       marker */                                                                                                       \
    TEXT(LevelNumberKey, "level_number", Key, kNoPlace)                                                                \
    TEXT(ProgressMarkerKey, "progress_marker", Key, kNoPlace)                                                          \
    /* The analytics session's identifier as a property, shared by the mission events and the loadout's fight          \
       start */                                                                                                        \
    TEXT(MissionSessionProp, "session_id", Analytics, kNoPlace)                                                        \
    /* The menu screen: its session keys, objects, intro clip, notification sprites and analytics value */             \
    TEXT(StatusCheckTimeKey, "status_check_time", Key, kNoPlace)                                                       \
    TEXT(StatusReplyKey, "status_reply", Key, kNoPlace)                                                                \
    TEXT(NoticeGroupName, "NoticeGroup", Object, MenuSceneName)                                                        \
    TEXT(NoticeCountTextName, "NoticeCount", Object, MenuSceneName)                                                    \
    TEXT(FirstRunShownName, "FirstRunShown", Object, MenuSceneName)                                                    \
    TEXT(FirstRunHiddenNameA, "FirstRunHiddenA", Object, MenuSceneName)                                                \
    TEXT(FirstRunHiddenNameB, "FirstRunHiddenB", Object, MenuSceneName)                                                \
    TEXT(FirstRunHiddenNameC, "FirstRunHiddenC", Object, MenuSceneName)                                                \
    TEXT(FirstRunHiddenNameD, "FirstRunHiddenD", Object, MenuSceneName)                                                \
    TEXT(MenuHiddenObjectName, "MenuHidden", Object, MenuSceneName)                                                    \
    TEXT(BadgeSpriteObjectName, "NotificationBadge", Object, MenuSceneName)                                            \
    TEXT(MenuIntroAnimName, "MenuIntro", LegacyClip, UiCameraName)                                                     \
    TEXT(BadgeSpritePrefix, "badge_", Text, kNoPlace)                                                                  \
    TEXT(MenuOpenedValue, "menu", Analytics, kNoPlace)                                                                 \
    /* Publisher statistics the menu and the score results submit */                                                   \
    TEXT(ScoreStatName, "score", Statistic, kNoPlace)                                                                  \
    TEXT(ProfileLevelStatName, "profile_level", Statistic, kNoPlace)                                                   \
    TEXT(XpLevelStatName, "xp_level", Statistic, kNoPlace)                                                             \
    TEXT(LevelNumberStatName, "mission_level", Statistic, kNoPlace)                                                    \
    /* The profile panel: its hint flag, texts, badge count child, analytics values and failure lines */               \
    TEXT(ProfileHintShownKey, "profile_hint_shown", Key, kNoPlace)                                                     \
    TEXT(PlayerNameTextName, "PlayerNameText", Object, MenuSceneName)                                                  \
    TEXT(ProfilePointsTextName, "ProfilePointsText", Object, MenuSceneName)                                            \
    TEXT(ProfileValueBTextName, "ProfileValueBText", Object, MenuSceneName)                                            \
    TEXT(ProfileValue5TextName, "ProfileValue5Text", Object, MenuSceneName)                                            \
    TEXT(ProfileValue6TextName, "ProfileValue6Text", Object, MenuSceneName)                                            \
    TEXT(BadgeCountTextChild, "Count", Text, kNoPlace)                                                                 \
    TEXT(ProfilePanelValue, "profile", Analytics, kNoPlace)                                                            \
    TEXT(ProfileHelpValue, "profile_help", Analytics, kNoPlace)                                                        \
    TEXT(ProfileHelpDetail, "first_visit", Analytics, kNoPlace)                                                        \
    TEXT(MatchRequestFailedLog,                                                                                        \
         "ProfilePanel: the premium balance was not synchronised; no match is asked for.", Log, kNoPlace)              \
    TEXT(MatchReplyFailedLog, "ProfilePanel: no match was found.", Log, kNoPlace)                                      \
    /* Dialog texts of failed backend calls and purchases */                                                           \
    TEXT(ErrorTitleText, "Something went wrong", Dialog, kNoPlace)                                                     \
    TEXT(RetryPromptText, "The result could not be sent. Try again?", Dialog, kNoPlace)                                \
    TEXT(LobbySaveFailedText, "Your changes could not be saved. Try again?", Dialog, kNoPlace)                         \
    TEXT(PurchaseDoneTitle, "Purchase complete", Dialog, kNoPlace)                                                     \
    TEXT(OfferBoughtText, "Your purchase has been added.", Dialog, kNoPlace)                                           \
    /* Events the menus raise and answer on the event hub */                                                           \
    TEXT(PurchaseMadeEvent, "shop.purchase_made", Event, kNoPlace)                                                     \
    TEXT(RosterSelectEvent, "lobby.roster_selected", Event, kNoPlace)                                                  \
    TEXT(ShowSelectionEvent, "lobby.show_selection", Event, kNoPlace)                                                  \
    TEXT(StatSelectEvent, "lobby.stat_selected", Event, kNoPlace)                                                      \
    TEXT(ShopItemSelectEvent, "lobby.shop_item_selected", Event, kNoPlace)                                             \
    TEXT(ItemUpgradedEvent, "lobby.item_upgraded", Event, kNoPlace)                                                    \
    TEXT(SlotValueChosenEvent, "lobby.slot_value_chosen", Event, kNoPlace)                                             \
    TEXT(GearCardSelectedEvent, "upgrade.gear_card_selected", Event, kNoPlace)                                         \
    TEXT(GearCardSelectRequestEvent, "upgrade.gear_card_select_request", Event, kNoPlace)                              \
    TEXT(GearSelectedEvent, "loadout.gear_selected", Event, kNoPlace)                                                  \
    TEXT(BoostSelectedEvent, "loadout.boost_selected", Event, kNoPlace)                                                \
    TEXT(BuyBoostEvent, "loadout.buy_boost", Event, kNoPlace)                                                          \
    TEXT(DisableButtonsEvent, "loadout.disable_buttons", Event, kNoPlace)                                              \
    TEXT(EnableButtonsEvent, "loadout.enable_buttons", Event, kNoPlace)                                                \
    TEXT(RewardPopupClosedEvent, "results.reward_popup_closed", Event, kNoPlace)                                       \
    TEXT(PanelClosedEvent, "settings.panel_closed", Event, kNoPlace)                                                   \
    /* Members of the items document the menus read besides the catalogue's: an item's and an entry's name, its        \
       label, its offer count and the experience range of a player level */                                            \
    TEXT(ItemNameField, "name", Key, kNoPlace)                                                                         \
    TEXT(ItemEntryNameField, "entry_name", Key, kNoPlace)                                                              \
    TEXT(ItemLockedTextField, "label", Key, kNoPlace)                                                                  \
    TEXT(OfferCountField, "count", Key, kNoPlace)                                                                      \
    TEXT(LevelXpStartField, "xp_start", Key, kNoPlace)                                                                 \
    TEXT(LevelXpEndField, "xp_end", Key, kNoPlace)                                                                     \
    /* The lobby: its points pool, tabs and their looks, analytics labels, points texts and bars, consumable shop      \
       children and its repeated refresh, and its log lines */                                                         \
    TEXT(PointsPoolObjectName, "PointsPool", Object, RankResultsNextScene)                                             \
    TEXT(LobbyTabAName, "LobbyTabA", Object, RankResultsNextScene)                                                     \
    TEXT(LobbyTabBName, "LobbyTabB", Object, RankResultsNextScene)                                                     \
    TEXT(LobbyTabCName, "LobbyTabC", Object, RankResultsNextScene)                                                     \
    TEXT(LobbyTabDName, "LobbyTabD", Object, RankResultsNextScene)                                                     \
    TEXT(LobbyTabLook1, "LobbyTabLook1", Object, RankResultsNextScene)                                                 \
    TEXT(LobbyTabLook2, "LobbyTabLook2", Object, RankResultsNextScene)                                                 \
    TEXT(LobbyTabLook3, "LobbyTabLook3", Object, RankResultsNextScene)                                                 \
    TEXT(LobbyTabLook4, "LobbyTabLook4", Object, RankResultsNextScene)                                                 \
    TEXT(LobbyTabLook5, "LobbyTabLook5", Object, RankResultsNextScene)                                                 \
    TEXT(LobbyTabLook6, "LobbyTabLook6", Object, RankResultsNextScene)                                                 \
    TEXT(LobbyTabLook7, "LobbyTabLook7", Object, RankResultsNextScene)                                                 \
    TEXT(LobbyTabLook8, "LobbyTabLook8", Object, RankResultsNextScene)                                                 \
    TEXT(LobbyTabAction, "lobby_tab", Analytics, kNoPlace)                                                             \
    TEXT(LobbyTabALabel, "tab_a", Analytics, kNoPlace)                                                                 \
    TEXT(LobbyTabBLabel, "tab_b", Analytics, kNoPlace)                                                                 \
    TEXT(LobbyTabCLabel, "tab_c", Analytics, kNoPlace)                                                                 \
    TEXT(LobbyTabDLabel, "tab_d", Analytics, kNoPlace)                                                                 \
    TEXT(SelectionPanelLabel, "selection_panel", Analytics, kNoPlace)                                                  \
    TEXT(ProfileValueTextName, "ProfileValueText", Object, RankResultsNextScene)                                       \
    TEXT(PointsTextName1, "PointsText1", Object, RankResultsNextScene)                                                 \
    TEXT(PointsTextName2, "PointsText2", Object, RankResultsNextScene)                                                 \
    TEXT(PointsBarName1, "PointsBar1", Object, RankResultsNextScene)                                                   \
    TEXT(PointsBarName2, "PointsBar2", Object, RankResultsNextScene)                                                   \
    TEXT(LobbyShopObjectName, "ConsumableShop", Object, RankResultsNextScene)                                          \
    TEXT(ShopHighlight1Name, "Highlight1", ChildPath, LobbyShopObjectName)                                             \
    TEXT(ShopHighlight2Name, "Highlight2", ChildPath, LobbyShopObjectName)                                             \
    TEXT(ShopHighlight3Name, "Highlight3", ChildPath, LobbyShopObjectName)                                             \
    TEXT(SelectionMarkerName, "SelectionMarker", ChildPath, LobbyShopObjectName)                                       \
    TEXT(ItemTitleTextName, "ItemTitle", ChildPath, LobbyShopObjectName)                                               \
    TEXT(ShopPriceTextName, "ShopPrice", ChildPath, LobbyShopObjectName)                                               \
    TEXT(ShopBuyLookName, "BuyLook", ChildPath, LobbyShopObjectName)                                                   \
    TEXT(ShopCannotBuyLookName, "CannotBuyLook", ChildPath, LobbyShopObjectName)                                       \
    TEXT(ShopRefreshMethodName, "RefreshShopAffordability", Method, "TavixGame.LobbyScreen")                           \
    TEXT(LobbyProfileFailedLog, "LobbyScreen: the profile did not load; back to the menu.", Log, kNoPlace)             \
    TEXT(LobbySaveLog, "LobbyScreen: saving the profile.", Log, kNoPlace)                                              \
    TEXT(LobbySaveFailedLog, "LobbyScreen: the profile was not saved.", Log, kNoPlace)                                 \
    /* Analytics records of the loadout: their kind, item, price and count keys, the slot kinds, the join of a         \
       named value and its level, and the id's join of account and time */                                             \
    TEXT(RecordKindProp, "kind", Analytics, kNoPlace)                                                                  \
    TEXT(RecordItemProp, "item", Analytics, kNoPlace)                                                                  \
    TEXT(RecordPriceProp, "price", Analytics, kNoPlace)                                                                \
    TEXT(RecordCountProp, "count", Analytics, kNoPlace)                                                                \
    TEXT(LoadoutKindSlotA, "slot_a", Analytics, kNoPlace)                                                              \
    TEXT(LoadoutKindSlotB, "slot_b", Analytics, kNoPlace)                                                              \
    TEXT(LoadoutKindSlotC, "slot_c", Analytics, kNoPlace)                                                              \
    TEXT(LoadoutKindNamed, "named", Analytics, kNoPlace)                                                               \
    TEXT(JoinText, ":", Text, kNoPlace)                                                                                \
    TEXT(IdJoinText, "_", Text, kNoPlace)                                                                              \
    /* The wallet: its counters, the offer pages' analytics values and the failed synchronisation */                   \
    TEXT(SoftCounterName, "SoftCounter", Object, WalletScreenName)                                                     \
    TEXT(PremiumCounterName, "PremiumCounter", Object, WalletScreenName)                                               \
    TEXT(WalletSoftPageValue, "soft_offers", Analytics, kNoPlace)                                                      \
    TEXT(WalletPremiumPageValue, "premium_offers", Analytics, kNoPlace)                                                \
    TEXT(WalletSyncFailedLog, "WalletScreen: the premium balance was not synchronised.", Log, kNoPlace)                \
    /* The offer list and cards: the soft offers' type text and the offer left out, the known offers and their         \
       icons, the million suffix, the card's press and release messages and its press line */                          \
    TEXT(SoftOfferTypeText, "soft_offer", Text, kNoPlace)                                                              \
    TEXT(ExcludedItemName, "starter_offer", Key, kNoPlace)                                                             \
    TEXT(OfferName1, "offer_1", Key, kNoPlace)                                                                         \
    TEXT(OfferName2, "offer_2", Key, kNoPlace)                                                                         \
    TEXT(OfferName3, "offer_3", Key, kNoPlace)                                                                         \
    TEXT(OfferName4, "offer_4", Key, kNoPlace)                                                                         \
    TEXT(OfferName5, "offer_5", Key, kNoPlace)                                                                         \
    TEXT(OfferName6, "offer_6", Key, kNoPlace)                                                                         \
    TEXT(OfferName7, "offer_7", Key, kNoPlace)                                                                         \
    TEXT(OfferName8, "offer_8", Key, kNoPlace)                                                                         \
    TEXT(OfferName9, "offer_9", Key, kNoPlace)                                                                         \
    TEXT(OfferName10, "offer_10", Key, kNoPlace)                                                                       \
    TEXT(MillionSuffix, "M", Dialog, kNoPlace)                                                                         \
    TEXT(OfferPressMethodName, "OnPress", Method, "TavixGame.OfferCard")                                               \
    TEXT(OfferReleaseMethodName, "OnRelease", Method, "TavixGame.OfferCard")                                           \
    TEXT(OfferPressLog, "OfferCard: pressed.", Log, kNoPlace)                                                          \
    /* The offer entries' own members in the items document: the offer type and the display text */                    \
    TEXT(OfferTypeField, "offer_type", Key, kNoPlace)                                                                  \
    /* The platform store's stand-in: a game setting, on unless set to 0, that the menu's start-up hands to the        \
       session store as the store-ready flag the header's wallet button asks for */                                    \
    TEXT(StoreStandInSetting, "menus.store_stand_in", Setting, kNoPlace)                                               \
    /* The offer card's prefab and its root, and the offer icons' collection: the empty name first, then the ten       \
       offers' sprites */                                                                                              \
    TEXT(OfferCardPrefabPath, "Widgets/OfferCard", Prefab, kNoPlace)                                                   \
    TEXT(OfferCardRootName, "OfferCard", Object, OfferCardPrefabPath)                                                  \
    TEXT(OfferCardButtonName, "CardButton", Object, OfferCardPrefabPath)                                               \
    TEXT(OfferIconCollection, "Sprites/OfferIcons", SpriteCollection, kNoPlace)                                        \
    /* The upgrade screen: its tabs and their looks, analytics values, detail panel and its children, card parent,     \
       points text, the consumable panel and its children */                                                           \
    TEXT(UpgradeTabA, "UpgradeTabA", Object, MenuLinkSceneB)                                                           \
    TEXT(UpgradeTabB, "UpgradeTabB", Object, MenuLinkSceneB)                                                           \
    TEXT(TabAOffName, "UpgradeTabAOff", Object, MenuLinkSceneB)                                                        \
    TEXT(TabAOnName, "UpgradeTabAOn", Object, MenuLinkSceneB)                                                          \
    TEXT(TabBOffName, "UpgradeTabBOff", Object, MenuLinkSceneB)                                                        \
    TEXT(TabBOnName, "UpgradeTabBOn", Object, MenuLinkSceneB)                                                          \
    TEXT(UpgradeTabAValue, "tab_upgrades", Analytics, kNoPlace)                                                        \
    TEXT(UpgradeTabBValue, "tab_gear", Analytics, kNoPlace)                                                            \
    TEXT(UpgradeScreenValue, "upgrade", Analytics, kNoPlace)                                                           \
    TEXT(UpgradeDetailPanelName, "DetailPanel", Object, MenuLinkSceneB)                                                \
    TEXT(GearAHighlightName, "GearAHighlight", ChildPath, UpgradeDetailPanelName)                                      \
    TEXT(GearBHighlightName, "GearBHighlight", ChildPath, UpgradeDetailPanelName)                                      \
    TEXT(GearCHighlightName, "GearCHighlight", ChildPath, UpgradeDetailPanelName)                                      \
    TEXT(MaxLevelMarkName, "MaxLevelMark", ChildPath, UpgradeDetailPanelName)                                          \
    TEXT(PriceTextName, "PriceText", ChildPath, UpgradeDetailPanelName)                                                \
    TEXT(PriceIconName, "PriceIcon", ChildPath, UpgradeDetailPanelName)                                                \
    TEXT(BuyButtonName, "BuyButton", ChildPath, UpgradeDetailPanelName)                                                \
    TEXT(BuyButtonLockedName, "BuyButtonLocked", ChildPath, UpgradeDetailPanelName)                                    \
    TEXT(LevelPipPrefix, "Pip", Text, kNoPlace)                                                                        \
    TEXT(LockedPriceText, "---", Dialog, kNoPlace)                                                                     \
    TEXT(UpgradeCardParentName, "UpgradeCards", Object, MenuLinkSceneB)                                                \
    TEXT(AccountPointsTextName, "AccountPointsText", Object, MenuLinkSceneB)                                           \
    TEXT(ConsumablePanelName, "ConsumablePanel", Object, MenuLinkSceneB)                                               \
    TEXT(CountTextChild, "Count", ChildPath, ConsumablePanelName)                                                      \
    TEXT(NoneOwnedChild, "NoneOwned", ChildPath, ConsumablePanelName)                                                  \
    TEXT(SomeOwnedChild, "SomeOwned", ChildPath, ConsumablePanelName)                                                  \
    TEXT(BuyButtonChild, "BuyButton", ChildPath, ConsumablePanelName)                                                  \
    TEXT(PriceGroupChild, "PriceGroup", ChildPath, ConsumablePanelName)                                                \
    TEXT(PriceTextChild, "PriceGroup/Price", ChildPath, ConsumablePanelName)                                           \
    TEXT(FullPriceText, "FULL", Dialog, kNoPlace)                                                                      \
    /* The debug panel: its engine preferences and its captions, each followed by its value */                         \
    TEXT(DebugRawLevelKey, "debug_level", Key, kNoPlace)                                                               \
    TEXT(DebugRawCounterKey, "debug_counter", Key, kNoPlace)                                                           \
    TEXT(DebugVersionACaption, "App ", Dialog, kNoPlace)                                                               \
    TEXT(DebugVersionBCaption, "Content ", Dialog, kNoPlace)                                                           \
    TEXT(DebugRawLevelCaption, "Level ", Dialog, kNoPlace)                                                             \
    TEXT(DebugRawCounterCaption, "Counter ", Dialog, kNoPlace)                                                         \
    TEXT(DebugSetLevelCaption, "XP ", Dialog, kNoPlace)                                                                \
    TEXT(DebugStatBCaption, "Stat B ", Dialog, kNoPlace)                                                               \
    TEXT(DebugSetStatBCaption, "B ", Dialog, kNoPlace)                                                                 \
    TEXT(DebugStatCCaption, "Stat C ", Dialog, kNoPlace)                                                               \
    TEXT(DebugSetStatCCaption, "C ", Dialog, kNoPlace)                                                                 \
    TEXT(DebugMenuCaption, "Menu", Dialog, kNoPlace)                                                                   \
    /* The score results: its objects, level-up sound, analytics keys and value, and the new-record count and          \
       rating-prompt flag it keeps */                                                                                  \
    TEXT(ResultsScoreTextName, "ScoreText", Object, ResultsSceneName)                                                  \
    TEXT(NewBestMarkName, "NewBestMark", Object, ResultsSceneName)                                                     \
    TEXT(ResultsLevelTextName, "ResultsLevelText", Object, ResultsSceneName)                                           \
    TEXT(XpGainedTextName, "XpGainedText", Object, ResultsSceneName)                                                   \
    TEXT(ResultsLevelPrefix, "LV ", Dialog, kNoPlace)                                                                  \
    TEXT(LevelUpSoundName, "LevelUp", Sound, kNoPlace)                                                                 \
    TEXT(XpGainedProp, "xp_gained", Analytics, kNoPlace)                                                               \
    TEXT(ScoreProp, "score", Analytics, kNoPlace)                                                                      \
    TEXT(ScoreResultsValue, "score_results", Analytics, kNoPlace)                                                      \
    TEXT(NewBestCountKey, "new_best_count", Key, kNoPlace)                                                             \
    TEXT(RatePromptEnabledKey, "rate_prompt_enabled", Key, kNoPlace)                                                   \
    /* The reward results: its objects, click sound, the fight report's properties, the rematch failure line, and      \
       the reward icons' parent, reveal clips and numbered reveal sounds (prefix, number, suffix) */                   \
    TEXT(ResultsControllerObjectName, "ResultsController", Object, VictoryName)                                        \
    TEXT(ResultTextName, "ResultText", Object, VictoryName)                                                            \
    TEXT(RewardBadgeName, "RewardBadge", Object, VictoryName)                                                          \
    TEXT(ResultsButtonsRootName, "ResultsButtons", Object, VictoryName)                                                \
    TEXT(RewardSlotParentName, "RewardSlots", Object, VictoryName)                                                     \
    TEXT(ResultsClickSoundName, "ResultsClick", Sound, kNoPlace)                                                       \
    TEXT(PointsGainProp, "points_gained", Analytics, kNoPlace)                                                         \
    TEXT(PremiumGainProp, "premium_gained", Analytics, kNoPlace)                                                       \
    TEXT(SoftGainProp, "soft_gained", Analytics, kNoPlace)                                                             \
    TEXT(RewardZeroPropA, "reward_zero_a", Analytics, kNoPlace)                                                        \
    TEXT(RewardZeroPropB, "reward_zero_b", Analytics, kNoPlace)                                                        \
    TEXT(RewardZeroPropC, "reward_zero_c", Analytics, kNoPlace)                                                        \
    TEXT(RewardZeroPropD, "reward_zero_d", Analytics, kNoPlace)                                                        \
    TEXT(RewardZeroPropE, "reward_zero_e", Analytics, kNoPlace)                                                        \
    TEXT(RewardZeroPropF, "reward_zero_f", Analytics, kNoPlace)                                                        \
    TEXT(RewardZeroPropG, "reward_zero_g", Analytics, kNoPlace)                                                        \
    TEXT(MatchFailedLog, "RewardResultsScreen: no rematch was found.", Log, kNoPlace)                                  \
    TEXT(RewardRevealAnimName, "RewardReveal", Text, kNoPlace)                                                         \
    TEXT(RewardRevealAnimBName, "RewardRevealB", Text, kNoPlace)                                                       \
    TEXT(RevealSoundPrefix, "Reveal", Text, kNoPlace)                                                                  \
    TEXT(RevealSoundSuffix, "Sound", Text, kNoPlace)                                                                   \
    /* The rank results' marks */                                                                                      \
    TEXT(RankUpMarkName, "RankUpMark", Object, RankResultsSceneName)                                                   \
    TEXT(RankKeptMarkName, "RankKeptMark", Object, RankResultsSceneName)                                               \
    TEXT(RankHintName, "RankHint", Object, RankResultsSceneName)                                                       \
    /* The reward icon's animated child, and the fight's reward kinds as the result submission names them (the         \
       carrier's step results: not played, completed, out of time, defeated, completed without a hit) */               \
    TEXT(RewardIconAnimChildName, "Pop", ChildPath, RewardIconRootName)                                                \
    TEXT(RewardKindNone, "None", Member, kNoPlace)                                                                     \
    TEXT(RewardKindCleared, "Cleared", Member, kNoPlace)                                                               \
    TEXT(RewardKindTimeUp, "TimeUp", Member, kNoPlace)                                                                 \
    TEXT(RewardKindDefeated, "Defeated", Member, kNoPlace)                                                             \
    TEXT(RewardKindFlawless, "Flawless", Member, kNoPlace)                                                             \
    /* The prize pick: the box objects' names (prefix, box, suffix and part), its clips, the prize shown before        \
       one is set */                                                                                                   \
    TEXT(SlotNamePrefix, "Box", Text, kNoPlace)                                                                        \
    TEXT(SlotNameSuffix, "_", Text, kNoPlace)                                                                          \
    TEXT(ClosedLookSuffix, "Closed", Text, kNoPlace)                                                                   \
    TEXT(SlotAnimationSuffix, "Lid", Text, kNoPlace)                                                                   \
    TEXT(OpenedLookSuffix, "Opened", Text, kNoPlace)                                                                   \
    TEXT(PrizeTextSuffix, "PrizeText", Text, kNoPlace)                                                                 \
    TEXT(PrizeKind0Suffix, "Premium", Text, kNoPlace)                                                                  \
    TEXT(PrizeKind1Suffix, "Coins", Text, kNoPlace)                                                                    \
    TEXT(PrizeKind2Suffix, "Charges", Text, kNoPlace)                                                                  \
    TEXT(PrizeIntroAnimationName, "PrizeIntro", Text, kNoPlace)                                                        \
    TEXT(PickAnimation1, "PickBox1", Text, kNoPlace)                                                                   \
    TEXT(PickAnimation2, "PickBox2", Text, kNoPlace)                                                                   \
    TEXT(PickAnimation3, "PickBox3", Text, kNoPlace)                                                                   \
    TEXT(RevealAnimationName, "Reveal", Text, kNoPlace)                                                                \
    TEXT(DefaultPrizeText, "?", Dialog, kNoPlace)                                                                      \
    /* The level results: its rewards panel, stat gain, sounds and level event keys */                                 \
    TEXT(RewardsPanelName, "RewardsPanel", Object, ContinueSceneName)                                                  \
    TEXT(StatGainTextName, "StatGainText", Object, ContinueSceneName)                                                  \
    TEXT(StatGainPrefix, "Gain +", Dialog, kNoPlace)                                                                   \
    TEXT(PanelToggleSoundName, "PanelToggle", Sound, kNoPlace)                                                         \
    TEXT(ResultsExtraSoundName, "ResultsExtra", Sound, kNoPlace)                                                       \
    TEXT(ResultsOpenSoundName, "ResultsOpen", Sound, kNoPlace)                                                         \
    TEXT(LevelEventLevelKey, "level", Analytics, kNoPlace)                                                             \
    TEXT(LevelEventSourceKey, "from_profile", Analytics, kNoPlace)                                                     \
    /* Slot values: the nine names of the slot-value table and of the profile's named values, their titles, the        \
       names of their reward items, the text of no value at this level and the prefix of its unlock level */           \
    TEXT(SlotValueName1, "slot_value_1", Key, kNoPlace)                                                                \
    TEXT(SlotValueName2, "slot_value_2", Key, kNoPlace)                                                                \
    TEXT(SlotValueName3, "slot_value_3", Key, kNoPlace)                                                                \
    TEXT(SlotValueName4, "slot_value_4", Key, kNoPlace)                                                                \
    TEXT(SlotValueName5, "slot_value_5", Key, kNoPlace)                                                                \
    TEXT(SlotValueName6, "slot_value_6", Key, kNoPlace)                                                                \
    TEXT(SlotValueName7, "slot_value_7", Key, kNoPlace)                                                                \
    TEXT(SlotValueName8, "slot_value_8", Key, kNoPlace)                                                                \
    TEXT(SlotValueName9, "slot_value_9", Key, kNoPlace)                                                                \
    TEXT(SlotValueTitle1, "Slot value 1", Dialog, kNoPlace)                                                            \
    TEXT(SlotValueTitle2, "Slot value 2", Dialog, kNoPlace)                                                            \
    TEXT(SlotValueTitle3, "Slot value 3", Dialog, kNoPlace)                                                            \
    TEXT(SlotValueTitle4, "Slot value 4", Dialog, kNoPlace)                                                            \
    TEXT(SlotValueTitle5, "Slot value 5", Dialog, kNoPlace)                                                            \
    TEXT(SlotValueTitle6, "Slot value 6", Dialog, kNoPlace)                                                            \
    TEXT(SlotValueTitle7, "Slot value 7", Dialog, kNoPlace)                                                            \
    TEXT(SlotValueTitle8, "Slot value 8", Dialog, kNoPlace)                                                            \
    TEXT(SlotValueTitle9, "Slot value 9", Dialog, kNoPlace)                                                            \
    TEXT(SlotRewardName1, "slot_reward_1", Key, kNoPlace)                                                              \
    TEXT(SlotRewardName2, "slot_reward_2", Key, kNoPlace)                                                              \
    TEXT(SlotRewardName3, "slot_reward_3", Key, kNoPlace)                                                              \
    TEXT(SlotRewardName4, "slot_reward_4", Key, kNoPlace)                                                              \
    TEXT(SlotRewardName5, "slot_reward_5", Key, kNoPlace)                                                              \
    TEXT(SlotRewardName6, "slot_reward_6", Key, kNoPlace)                                                              \
    TEXT(SlotRewardName7, "slot_reward_7", Key, kNoPlace)                                                              \
    TEXT(SlotRewardName8, "slot_reward_8", Key, kNoPlace)                                                              \
    TEXT(SlotRewardName9, "slot_reward_9", Key, kNoPlace)                                                              \
    TEXT(NoSlotValueName, "no_slot_value", Text, kNoPlace)                                                             \
    TEXT(UnlockLevelPrefix, "Unlocks at level ", Dialog, kNoPlace)                                                     \
    /* The reward popup's sound */                                                                                     \
    TEXT(RewardPopupSoundName, "RewardPopup", Sound, kNoPlace)                                                         \
    /* The level results screen: its delayed operations called by name, its profile failure's log line and the      \
       names of its scene's parts the e2e runs and the scene's generator share */                                     \
    TEXT(TogglePanelMethodName, "TogglePanel", Method, "TavixGame.LevelResultsScreen")                                 \
    TEXT(ShowCurrentRewardMethodName, "ShowCurrentReward", Method, "TavixGame.LevelResultsScreen")                     \
    TEXT(ResultsProfileFailedLog, "LevelResultsScreen: no profile, status ", Log, kNoPlace)                            \
    TEXT(LevelUpPanelName, "LevelUpPanel", Object, ContinueSceneName)                                                  \
    TEXT(AccountLevelPanelName, "AccountLevelPanel", Object, ContinueSceneName)                                        \
    TEXT(ResultsBarName, "ResultsBar", Object, ContinueSceneName)                                                      \
    TEXT(ResultsBarTextName, "ResultsBarText", Object, ContinueSceneName)                                              \
    TEXT(ResultsContinueName, "ResultsContinue", Object, ContinueSceneName)                                            \
    TEXT(RewardPopupName, "RewardPopup", Object, ContinueSceneName)                                                    \
    TEXT(RewardIconName, "RewardIcon", Object, ContinueSceneName)                                                      \
    TEXT(RewardTitleName, "RewardTitle", Object, ContinueSceneName)                                                    \
    TEXT(RewardDescriptionName, "RewardDescription", Object, ContinueSceneName)                                        \
    TEXT(RewardCloseName, "RewardClose", Object, ContinueSceneName)                                                    \
    /* The loadout: its preferences and session key, objects, opponent texts, shop badges, the match intro popup's     \
       texts, the boost row's texts, its analytics values and its grant lines */                                       \
    TEXT(LoadoutHintShownKey, "loadout_hint_shown", Key, kNoPlace)                                                     \
    TEXT(LoadoutVisitsKey, "loadout_visits", Key, kNoPlace)                                                            \
    TEXT(SelectedGearKey, "selected_gear", Key, kNoPlace)                                                              \
    TEXT(GrantCountKey, "grant_count", Key, kNoPlace)                                                                  \
    TEXT(GrantCheckTimeKey, "grant_check_time", Key, kNoPlace)                                                         \
    TEXT(MatchIntroSkipKey, "match_intro_skip", Key, kNoPlace)                                                         \
    TEXT(HeaderWidgetObjectName, "LoadoutHeader", Text, kNoPlace)                                                      \
    TEXT(FrameSpriteName, "Frame", Object, ScoreResultsNextScene)                                                      \
    TEXT(ScoreTextName, "ScoreText", Object, ScoreResultsNextScene)                                                    \
    TEXT(OfflineHiddenObjectA, "OfflineHidden", Object, ScoreResultsNextScene)                                         \
    TEXT(MatchIntroObjectName, "MatchIntro", Object, ScoreResultsNextScene)                                            \
    TEXT(MatchLayoutObjectName, "MatchLayout", Object, ScoreResultsNextScene)                                          \
    TEXT(GearRowName, "GearRow", Object, ScoreResultsNextScene)                                                        \
    TEXT(BoostRowName, "BoostRow", Object, ScoreResultsNextScene)                                                      \
    TEXT(OpponentLevel3TextName, "OpponentLevel3Text", Object, ScoreResultsNextScene)                                  \
    TEXT(OpponentLevel2TextName, "OpponentLevel2Text", Object, ScoreResultsNextScene)                                  \
    TEXT(OpponentLevel1TextName, "OpponentLevel1Text", Object, ScoreResultsNextScene)                                  \
    TEXT(OpponentValue5TextName, "OpponentValue5Text", Object, ScoreResultsNextScene)                                  \
    TEXT(OpponentNameTextName, "OpponentNameText", Object, ScoreResultsNextScene)                                      \
    TEXT(ShopBadge1OnName, "ShopBadge1On", Object, ScoreResultsNextScene)                                              \
    TEXT(ShopBadge1OffName, "ShopBadge1Off", Object, ScoreResultsNextScene)                                            \
    TEXT(ShopBadge2OnName, "ShopBadge2On", Object, ScoreResultsNextScene)                                              \
    TEXT(ShopBadge2OffName, "ShopBadge2Off", Object, ScoreResultsNextScene)                                            \
    TEXT(ShopBadge3OnName, "ShopBadge3On", Object, ScoreResultsNextScene)                                              \
    TEXT(ShopBadge3OffName, "ShopBadge3Off", Object, ScoreResultsNextScene)                                            \
    TEXT(PlayerLevelTextName, "PlayerLevelText", Object, ScoreResultsNextScene)                                        \
    TEXT(BoostPriceTextName, "BoostPriceText", Object, ScoreResultsNextScene)                                          \
    TEXT(BoostOwnedMarkName, "BoostOwnedMark", Object, ScoreResultsNextScene)                                          \
    TEXT(BoostBuyButtonName, "BoostBuyButton", Object, ScoreResultsNextScene)                                          \
    TEXT(BoostInfoTextName, "BoostInfoText", Object, ScoreResultsNextScene)                                            \
    TEXT(LoadoutScreenValue, "loadout", Analytics, kNoPlace)                                                           \
    TEXT(LoadoutShownProp, "loadout_shown", Analytics, kNoPlace)                                                       \
    TEXT(GrantReceivedLog, "LoadoutScreen: grants received: ", Log, kNoPlace)                                          \
    TEXT(GrantFailedLog, "LoadoutScreen: the grant request failed: ", Log, kNoPlace)                                   \
    /* The loadout's match intro popup: its close button's message */                                                  \
    TEXT(MatchIntroCloseMessage, "Close", Method, "TavixGame.MatchIntroPopup")                                         \
    /* The settings screen: its info text and the placeholder it fills, the pause form's analytics value, its          \
       optional object and compact anchor, and the reset line */                                                       \
    TEXT(InfoTextName, "InfoText", Object, LinkSceneName)                                                              \
    TEXT(InfoPlaceholderText, "{version}", Text, kNoPlace)                                                             \
    TEXT(InfoValueText, "1.0", Text, kNoPlace)                                                                         \
    TEXT(SettingsPauseValue, "pause", Analytics, kNoPlace)                                                             \
    TEXT(SettingsOptionalObjectName, "SettingsOptional", Object, LinkSceneName)                                        \
    TEXT(SettingsCompactAnchorName, "CompactAnchor", Object, LinkSceneName)                                            \
    TEXT(ProgressResetLog, "SettingsScreen: the progress is reset.", Log, kNoPlace)                                    \
    /* The countdown label's units (number, unit, number, unit) and the four siblings it hides */                      \
    TEXT(DaysSuffix, "d ", Dialog, kNoPlace)                                                                           \
    TEXT(HoursAfterDaysSuffix, "h", Dialog, kNoPlace)                                                                  \
    TEXT(HoursSuffix, "h ", Dialog, kNoPlace)                                                                          \
    TEXT(MinutesAfterHoursSuffix, "m", Dialog, kNoPlace)                                                               \
    TEXT(MinutesSuffix, "m ", Dialog, kNoPlace)                                                                        \
    TEXT(SecondsSuffix, "s", Dialog, kNoPlace)                                                                         \
    TEXT(ExpiryHiddenA, "ExpiryHiddenA", Text, kNoPlace)                                                               \
    TEXT(ExpiryHiddenB, "ExpiryHiddenB", Text, kNoPlace)                                                               \
    TEXT(ExpiryHiddenC, "ExpiryHiddenC", Text, kNoPlace)                                                               \
    TEXT(ExpiryHiddenD, "ExpiryHiddenD", Text, kNoPlace)                                                               \
    /* The level summary's level progress and its two texts (children of the summary's own object), and the            \
       connection retry's lines */                                                                                     \
    TEXT(LevelProgressObjectName, "LevelProgress", Object, LevelSummaryValue)                                          \
    TEXT(LevelNumberTextChild, "LevelNumber", Text, kNoPlace)                                                          \
    TEXT(LevelCountTextChild, "LevelCount", Text, kNoPlace)                                                            \
    TEXT(AccountSceneLog, "ConnectionRetryScreen: retrying the account start-up.", Log, kNoPlace)                      \
    TEXT(OtherSceneLog, "ConnectionRetryScreen: sending the typed name again.", Log, kNoPlace)                         \
    /* The developer screens: the match test's player id, button and count separator, the combination test's kinds     \
       and labels, the balance table's headers and ratio format, the counted pause's suffix and the id test's line */  \
    TEXT(TestPlayerIdText, "test-player", Text, kNoPlace)                                                              \
    TEXT(MatchTestButtonText, "Find matches", Dialog, kNoPlace)                                                        \
    TEXT(MatchTestCountSeparator, " / ", Dialog, kNoPlace)                                                             \
    TEXT(IconKindA, "kind_a", Text, kNoPlace)                                                                          \
    TEXT(IconKindB, "kind_b", Text, kNoPlace)                                                                          \
    TEXT(IconKindC1, "kind_c1", Text, kNoPlace)                                                                        \
    TEXT(IconKindC2, "kind_c2", Text, kNoPlace)                                                                        \
    TEXT(IconKindD, "kind_d", Text, kNoPlace)                                                                          \
    TEXT(IconKindE, "kind_e", Text, kNoPlace)                                                                          \
    TEXT(IconKindF, "kind_f", Text, kNoPlace)                                                                          \
    TEXT(ComboLabelFirst, "raw ", Dialog, kNoPlace)                                                                    \
    TEXT(ComboLabelSecond, ", mapped ", Dialog, kNoPlace)                                                              \
    TEXT(ComboLabelDiff, ", difference ", Dialog, kNoPlace)                                                            \
    TEXT(ComboVerdictAbove, ": above", Dialog, kNoPlace)                                                               \
    TEXT(ComboVerdictBelow, ": below", Dialog, kNoPlace)                                                               \
    TEXT(ComboSecondPrefix, "mapped ", Dialog, kNoPlace)                                                               \
    TEXT(BalanceHeaderFirst, "stat", Dialog, kNoPlace)                                                                 \
    TEXT(BalanceHeaderFifth, "level", Dialog, kNoPlace)                                                                \
    TEXT(BalanceHeaderSixth, "upgrade", Dialog, kNoPlace)                                                              \
    TEXT(BalanceHeaderSeventh, "factor", Dialog, kNoPlace)                                                             \
    TEXT(BalanceHeaderEighth, "note", Dialog, kNoPlace)                                                                \
    TEXT(BalanceRatioFormat, "F2", Text, kNoPlace)                                                                     \
    /* The combination test's join of a kind and its mapped kind on one button */                                      \
    TEXT(SeparatorText, " > ", Dialog, kNoPlace)                                                                       \
    TEXT(MatchTestNoTransportLog, "MatchTestScreen: the scene has no transport and none is installed.", Log,       \
         kNoPlace)                                                                                                     \
    TEXT(CountSuffixText, " pauses", Dialog, kNoPlace)                                                                 \
    TEXT(DuplicateIdLog, "IdUniquenessTest: an identifier was drawn twice.", Log, kNoPlace)                            \
    /* The header widget: its two amounts, found by name, its buy button, and the session flag of a ready store */     \
    TEXT(HeaderFirstAmountName, "FirstAmount", Object, HeaderWidgetPrefabPath)                                         \
    TEXT(HeaderSecondAmountName, "SecondAmount", Object, HeaderWidgetPrefabPath)                                       \
    TEXT(HeaderBuyButtonChild, "BuyButton", ChildPath, HeaderWidgetRootName)                                           \
    TEXT(StoreReadyFlagKey, "store_ready", Key, kNoPlace)                                                              \
    /* The stat row's children and the three level values of the third slot item that choose its icon (the third       \
       also selects the player's gliding move style) */                                                                \
    TEXT(ItemAIconChild, "IconA", ChildPath, StatRowRootName)                                                          \
    TEXT(ItemBIconChild, "IconB", ChildPath, StatRowRootName)                                                          \
    TEXT(VariantOneIconChild, "IconVariant1", ChildPath, StatRowRootName)                                              \
    TEXT(VariantTwoIconChild, "IconVariant2", ChildPath, StatRowRootName)                                              \
    TEXT(VariantThreeIconChild, "IconVariant3", ChildPath, StatRowRootName)                                            \
    TEXT(CurrentPriceTextChild, "CurrentPrice", ChildPath, StatRowRootName)                                            \
    TEXT(PreviousPriceTextChild, "PreviousPrice", ChildPath, StatRowRootName)                                          \
    TEXT(NextPriceTextChild, "NextPrice", ChildPath, StatRowRootName)                                                  \
    TEXT(DownButtonChild, "Down", ChildPath, StatRowRootName)                                                          \
    TEXT(ItemCDownButtonChild, "DownC", ChildPath, StatRowRootName)                                                    \
    TEXT(UpButtonChild, "Up", ChildPath, StatRowRootName)                                                              \
    TEXT(ItemCUpButtonChild, "UpC", ChildPath, StatRowRootName)                                                        \
    TEXT(NoPreviousMarkChild, "NoPrevious", ChildPath, StatRowRootName)                                                \
    TEXT(CannotAffordMarkChild, "CannotAfford", ChildPath, StatRowRootName)                                            \
    TEXT(ItemCCannotAffordMarkChild, "CannotAffordC", ChildPath, StatRowRootName)                                      \
    TEXT(MaxLevelMarkChild, "MaxLevel", ChildPath, StatRowRootName)                                                    \
    TEXT(VariantOneValue, "walk", Text, kNoPlace)                                                                      \
    TEXT(VariantTwoValue, "dash", Text, kNoPlace)                                                                      \
    TEXT(VariantThreeValue, "glide", Text, kNoPlace)                                                                   \
    /* The roster slot icon's sprite child */                                                                          \
    TEXT(SlotIconSpriteChild, "Icon", ChildPath, RosterSlotIconRootName)                                               \
    /* The shop item button's children (the highlight and icon children are the gear card's too), its repeated         \
       tick and the time's separator */                                                                                \
    TEXT(TimerTextChild, "Timer", ChildPath, ShopItemButtonRootName)                                                   \
    TEXT(HighlightChild, "Highlight", ChildPath, ShopItemButtonRootName)                                               \
    TEXT(ShopIconSpriteChild, "Icon", ChildPath, ShopItemButtonRootName)                                               \
    TEXT(LongTimeMarkChild, "LongTime", ChildPath, ShopItemButtonRootName)                                             \
    TEXT(ShortTimeMarkChild, "ShortTime", ChildPath, ShopItemButtonRootName)                                           \
    TEXT(EndingMarkChild, "Ending", ChildPath, ShopItemButtonRootName)                                                 \
    TEXT(TimerTickMethodName, "UpdateTimer", Method, "TavixGame.ShopItemButton")                                       \
    TEXT(TimeSeparatorText, ":", Text, kNoPlace)                                                                       \
    /* The slot value card's icon child, and the selection panel's scroll area and entry marks */                      \
    TEXT(CardIconChild, "Icon", ChildPath, SlotValueCardRootName)                                                      \
    TEXT(ScrollAreaObjectName, "SelectionScroll", Object, SelectionPanelPrefabPath)                                    \
    TEXT(EntryMarkChild1, "EntryMark1", ChildPath, SelectionPanelRootName)                                             \
    TEXT(EntryMarkChild2, "EntryMark2", ChildPath, SelectionPanelRootName)                                             \
    TEXT(EntryMarkChild3, "EntryMark3", ChildPath, SelectionPanelRootName)                                             \
    /* The mission screen: the row's children, the screen's own level texts, the level-up called by name, and the      \
       texts after a mission's text */                                                                                 \
    TEXT(MissionCheckChild, "Check", ChildPath, MissionRowRootName)                                                    \
    TEXT(MissionNumberChild1, "Number1", ChildPath, MissionRowRootName)                                                \
    TEXT(MissionNumberChild2, "Number2", ChildPath, MissionRowRootName)                                                \
    TEXT(MissionNumberChild3, "Number3", ChildPath, MissionRowRootName)                                                \
    TEXT(MissionLevelTextChild, "MissionLevel", Text, kNoPlace)                                                        \
    TEXT(MissionLevelLabelChild, "MissionLevelLabel", Text, kNoPlace)                                                  \
    TEXT(ShowLevelUpMethodName, "ShowLevelUp", Method, "TavixGame.MissionScreen")                                      \
    TEXT(MissionLeftPrefix, " (", Dialog, kNoPlace)                                                                    \
    TEXT(MissionLeftSuffix, " to go)", Dialog, kNoPlace)                                                               \
    TEXT(MissionBestPrefix, " (best ", Dialog, kNoPlace)                                                               \
    TEXT(MissionBestSuffix, ")", Dialog, kNoPlace)                                                                     \
    /* The gear tile's children, shared by the gear card, the boost tile and the upgrade card */                       \
    TEXT(LockMarkName, "Lock", ChildPath, GearTileRootName)                                                            \
    TEXT(CardFrameName, "Frame", ChildPath, GearTileRootName)                                                          \
    TEXT(SelectedFrameName, "SelectedFrame", ChildPath, GearTileRootName)                                              \
    TEXT(CardIconName, "CardIcon", ChildPath, GearTileRootName)                                                        \
    TEXT(CardIconBName, "CardIconB", ChildPath, GearTileRootName)                                                      \
    TEXT(HiddenChildName, "Hidden", ChildPath, GearTileRootName)                                                       \
    TEXT(ModeBLockedName, "LockedB", ChildPath, GearTileRootName)                                                      \
    TEXT(FrameAltName, "FrameAlt", ChildPath, GearTileRootName)                                                        \
    TEXT(IconGroupName, "IconGroup", ChildPath, GearTileRootName)                                                      \
    /* The gear card's own children */                                                                                 \
    TEXT(SelectGlowName, "SelectGlow", ChildPath, GearCardRootName)                                                    \
    TEXT(CardBackName, "Back", ChildPath, GearCardRootName)                                                            \
    TEXT(CheckMarkName, "Check", ChildPath, GearCardRootName)                                                          \
    /* The boost tile's own children */                                                                                \
    TEXT(TileIconName, "TileIcon", ChildPath, BoostTileRootName)                                                       \
    TEXT(TileUnavailableName, "Unavailable", ChildPath, BoostTileRootName)                                             \
    TEXT(TileIconBName, "TileIconB", ChildPath, BoostTileRootName)                                                     \
    /* The upgrade card's children, its pip's two looks, the text at the level cap and the effect called by name */    \
    TEXT(CardTitleName, "Title", ChildPath, UpgradeCardRootName)                                                       \
    TEXT(CardPriceIconName, "PriceIcon", ChildPath, UpgradeCardRootName)                                               \
    TEXT(CardPriceTextName, "PriceText", ChildPath, UpgradeCardRootName)                                               \
    TEXT(CardBuyButtonName, "BuyButton", ChildPath, UpgradeCardRootName)                                               \
    TEXT(CardMaxMarkName, "MaxMark", ChildPath, UpgradeCardRootName)                                                   \
    TEXT(CardAltViewAName, "AltViewA", ChildPath, UpgradeCardRootName)                                                 \
    TEXT(CardAltViewBName, "AltViewB", ChildPath, UpgradeCardRootName)                                                 \
    TEXT(PipFilledName, "Filled", ChildPath, UpgradePipRootName)                                                       \
    TEXT(PipOpenName, "Open", ChildPath, UpgradePipRootName)                                                           \
    TEXT(CardCapText, "CAP", Dialog, kNoPlace)                                                                         \
    TEXT(PlayEffectMethodName, "PlayEffect", Method, "TavixGame.UpgradeCard")                                          \
    /* The ranking panels (their ladder document's names are in the services' header, beside the other documents):     \
       the own tier's marker, the ranking reply's keys, the analytics values and the failure lines; the tier rows'     \
       position texts */                                                                                               \
    TEXT(OwnTierMarkerName, "OwnTierMarker", Object, MenuSceneName)                                                    \
    TEXT(RankingPositionKey, "position", Field, kNoPlace)                                                              \
    TEXT(RankingEntriesKey, "entries", Field, kNoPlace)                                                                \
    TEXT(EntryNameKey, "name", Field, kNoPlace)                                                                        \
    TEXT(EntryValueAKey, "value_a", Field, kNoPlace)                                                                   \
    TEXT(EntryValueBKey, "value_b", Field, kNoPlace)                                                                   \
    TEXT(EntryValueCKey, "value_c", Field, kNoPlace)                                                                   \
    TEXT(EntryChangeKey, "change", Field, kNoPlace)                                                                    \
    TEXT(EntryTargetIdKey, "target_id", Field, kNoPlace)                                                               \
    TEXT(EntryFlagKey, "flag", Field, kNoPlace)                                                                        \
    TEXT(EntryItemKindsKey, "item_kinds", Field, kNoPlace)                                                             \
    TEXT(StandingsViewedValue, "standings", Analytics, kNoPlace)                                                       \
    TEXT(RivalsViewedValue, "rivals", Analytics, kNoPlace)                                                             \
    TEXT(StandingsLoadFailedLog, "RankingPanel: the standings did not load.", Log, kNoPlace)                           \
    TEXT(RivalsLoadFailedLog, "RankingPanel: the rivals did not load.", Log, kNoPlace)                                 \
    TEXT(LadderMissingLog, "RankingPanel: the ladder document is missing; no tiers are shown.", Log, kNoPlace)         \
    TEXT(PositionPrefixText, "#", Dialog, kNoPlace)                                                                    \
    TEXT(NoPositionText, "-", Dialog, kNoPlace)                                                                        \
    /* The profile panel's expiry indicator: the timed entry of the profile it shows */                                \
    TEXT(ExpiryEntryName, "boost_a", Key, kNoPlace)                                                                    \
    /* The drag scroller's axes, layout and alignments, and its drag line's labels */                                  \
    TEXT(HorizontalAxisText, "horizontal", Text, kNoPlace)                                                             \
    TEXT(VerticalAxisText, "vertical", Text, kNoPlace)                                                                 \
    TEXT(StackLayoutText, "stack", Text, kNoPlace)                                                                     \
    TEXT(AlignCentreText, "centre", Text, kNoPlace)                                                                    \
    TEXT(AlignLeftText, "left", Text, kNoPlace)                                                                        \
    TEXT(AlignRightText, "right", Text, kNoPlace)                                                                      \
    TEXT(ScrollLogLabelA, "DragScroller: top ", Log, kNoPlace)                                                         \
    TEXT(ScrollLogLabelB, ", content bottom ", Log, kNoPlace)                                                          \
    TEXT(ScrollLogLabelC, ", view top ", Log, kNoPlace)                                                                \
    TEXT(ScrollLogLabelD, ", view bottom ", Log, kNoPlace)                                                             \
    /* The labelled bar row's label suffix */                                                                          \
    TEXT(BarLabelSuffix, ":", Dialog, kNoPlace)                                                                        \
    /* Sprites of the menus' icon collection: gear, boosts, the mode-B card icon, slot values, offers, the lobby       \
       shop's items and the notification badge's sprites (the prefix and a digit) */                                   \
    TEXT(MenuIconCollection, "Sprites/MenuIcons", SpriteCollection, kNoPlace)                                          \
    TEXT(GearASpriteName, "gear_a", Sprite, MenuIconCollection)                                                        \
    TEXT(GearBSpriteName, "gear_b", Sprite, MenuIconCollection)                                                        \
    TEXT(GearCSpriteName, "gear_c", Sprite, MenuIconCollection)                                                        \
    TEXT(ShopItemASprite, "boost_a", Sprite, MenuIconCollection)                                                       \
    TEXT(ShopItemBSprite, "boost_b", Sprite, MenuIconCollection)                                                       \
    TEXT(ShopItemCSprite, "boost_c", Sprite, MenuIconCollection)                                                       \
    TEXT(ShopItemDSprite, "boost_d", Sprite, MenuIconCollection)                                                       \
    TEXT(AbilityBoostSprite, "boost_ability", Sprite, MenuIconCollection)                                              \
    TEXT(ModeBIconSprite, "boost_card", Sprite, MenuIconCollection)                                                    \
    TEXT(SlotValueSprite1, "slot_value_1", Sprite, MenuIconCollection)                                                 \
    TEXT(SlotValueSprite2, "slot_value_2", Sprite, MenuIconCollection)                                                 \
    TEXT(SlotValueSprite3, "slot_value_3", Sprite, MenuIconCollection)                                                 \
    TEXT(SlotValueSprite4, "slot_value_4", Sprite, MenuIconCollection)                                                 \
    TEXT(SlotValueSprite5, "slot_value_5", Sprite, MenuIconCollection)                                                 \
    TEXT(SlotValueSprite6, "slot_value_6", Sprite, MenuIconCollection)                                                 \
    TEXT(SlotValueSprite7, "slot_value_7", Sprite, MenuIconCollection)                                                 \
    TEXT(SlotValueSprite8, "slot_value_8", Sprite, MenuIconCollection)                                                 \
    TEXT(SlotValueSprite9, "slot_value_9", Sprite, MenuIconCollection)                                                 \
    TEXT(OfferSprite1, "offer_1", Sprite, OfferIconCollection)                                                         \
    TEXT(OfferSprite2, "offer_2", Sprite, OfferIconCollection)                                                         \
    TEXT(OfferSprite3, "offer_3", Sprite, OfferIconCollection)                                                         \
    TEXT(OfferSprite4, "offer_4", Sprite, OfferIconCollection)                                                         \
    TEXT(OfferSprite5, "offer_5", Sprite, OfferIconCollection)                                                         \
    TEXT(OfferSprite6, "offer_6", Sprite, OfferIconCollection)                                                         \
    TEXT(OfferSprite7, "offer_7", Sprite, OfferIconCollection)                                                         \
    TEXT(OfferSprite8, "offer_8", Sprite, OfferIconCollection)                                                         \
    TEXT(OfferSprite9, "offer_9", Sprite, OfferIconCollection)                                                         \
    TEXT(OfferSprite10, "offer_10", Sprite, OfferIconCollection)                                                       \
    TEXT(ShopItemSprite1, "shop_item_1", Sprite, MenuIconCollection)                                                   \
    TEXT(ShopItemSprite2, "shop_item_2", Sprite, MenuIconCollection)                                                   \
    TEXT(ShopItemSprite3, "shop_item_3", Sprite, MenuIconCollection)                                                   \
    /* The result record overlay reaches the menu screen's record and badge by their operations' names */              \
    TEXT(GetResultRecordMethodName, "GetResultRecord", Method, "TavixGame.MenuScreen")                                 \
    TEXT(HideResultBadgeMethodName, "HideResultBadge", Method, "TavixGame.MenuScreen")                                 \
    /* The menu screen: the session's mode flag and the experience counter that grows at every menu start until the    \
       tutorial fight is done */                                                                                       \
    TEXT(SessionModeFlagKey, "session_mode", Key, kNoPlace)                                                            \
    TEXT(PlayerXpKey, "menu_xp", Key, kNoPlace)

MENU_NAMES(GAME_NAMES_DEFINE_TEXT, GAME_NAMES_DEFINE_SAME)
GAME_NAMES_TABLE(kMenuNameTable, MENU_NAMES)

} // namespace game::names
