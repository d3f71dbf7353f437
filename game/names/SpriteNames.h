// SpriteNames: the fixed texts of the sprite toolkit: asset platforms and its settings resource, default clip and
// button sprites, its error and warning texts, the tile maps' and the touch UI's literals.
#pragma once

#include "game/names/NameEntry.h"

namespace game::names {

// Rows go in the lists below, one a line, each line ending in a backslash; comments inside a list are /* */ only.
// [Collections, sprites, fonts, text, animation, the camera and the legacy button]
#define SPRITE_NAMES_CORE(TEXT, SAME)

// [Sprites made at run time, tile maps and the touch UI]
#define SPRITE_NAMES_UI(TEXT, SAME)                                                                                    \
    /* Where the add-component menu lists the batcher, the tiled sprite and the tile map */                          \
    TEXT(StaticSpriteBatcherMenuPath, "Sprites 2D/Sprite/sp2dStaticSpriteBatcher", Text, kNoPlace)                 \
    TEXT(TiledSpriteMenuPath, "Sprites 2D/Sprite/sp2dTiledSprite", Text, kNoPlace)                                 \
    TEXT(TileMapMenuPath, "Sprites 2D/TileMap/TileMap", Text, kNoPlace)                                            \
    /* Tile map definitions: the default layer and the draw-order error */                                          \
    TEXT(DefaultLayerName, "MainLayer", Text, kNoPlace)                                                            \
    TEXT(UnknownDrawOrderMessage, "TileMap: the draw order is not one of 0 to 3; tiles are laid out in order 0.",  \
         Log, kNoPlace)                                                                                            \
    /* Tile map builds: the names of the objects a build makes (block "Block<row>_<column>", prefab copy           \
       "<prefab>_<count>") and the wake-time rebuild error around the map's name */                                 \
    TEXT(RenderDataSuffix, "RenderData", Text, kNoPlace)                                                           \
    TEXT(BlockNamePrefix, "Block", Text, kNoPlace)                                                                 \
    TEXT(NameSeparator, "_", Text, kNoPlace)                                                                       \
    TEXT(AwakeRebuildMessage1, "TileMap: ", Log, kNoPlace)                                                         \
    TEXT(AwakeRebuildMessage2,                                                                                     \
         " rebuilds itself at wake in a player; build it before shipping, a rebuild at wake costs load time.",    \
         Log, kNoPlace)                                                                                            \
    /* Toolkit assets loaded by key (the holder at the prefix followed by the key), sprites added by name */        \
    TEXT(ResourcePathPrefix, "ToolkitAssets/", Text, kNoPlace)                                                     \
    TEXT(MissingSpriteFormat, "sp2dBaseSprite: the collection {1} has no sprite named {0}; no sprite is added.",   \
         Log, kNoPlace)                                                                                            \
    /* The UI manager: the engine input axis of the scroll wheel, its camera warning, a pointer sample as text */   \
    TEXT(WheelAxisName, "Mouse ScrollWheel", Text, kNoPlace)                                                       \
    TEXT(MissingCameraWarning,                                                                                     \
         "sp2dUIManager: no pick camera is assigned; touches press no item until the scene assigns one.", Log,     \
         kNoPlace)                                                                                                 \
    TEXT(PointerSampleSeparator, ", ", Text, kNoPlace)                                                             \
    /* UI items and their sounds: the missing-manager error and the audio manager made when a scene has none */    \
    TEXT(MissingManagerError, "sp2dUIItem: the scene has no sp2dUIManager; this item receives no input.", Log,     \
         kNoPlace)                                                                                                 \
    TEXT(AudioManagerObjectName, "UIAudioManager", Text, kNoPlace)                                                 \
    /* The drop-down menu's entry clones */                                                                         \
    TEXT(DropDownEntryName, "DropDownEntry", Text, kNoPlace)                                                       \
    /* The text input: the default password mask, the typed delete character and the two characters it skips */    \
    TEXT(PasswordMaskLiteral, "*", Text, kNoPlace)                                                                 \
    TEXT(DeleteKeyLiteral, "\b", Text, kNoPlace)                                                                   \
    TEXT(SkippedKeyLiteralA, "\n", Text, kNoPlace)                                                                 \
    TEXT(SkippedKeyLiteralB, "\r", Text, kNoPlace)

#define SPRITE_NAMES(TEXT, SAME) SPRITE_NAMES_CORE(TEXT, SAME) SPRITE_NAMES_UI(TEXT, SAME)
SPRITE_NAMES(GAME_NAMES_DEFINE_TEXT, GAME_NAMES_DEFINE_SAME)
GAME_NAMES_TABLE(kSpriteNameTable, SPRITE_NAMES)

} // namespace game::names
