// SpriteNames: the fixed texts of the sprite toolkit: asset platforms and its settings resource, default clip and
// button sprites, its error and warning texts, the tile maps' and the touch UI's literals.
#pragma once

#include "game/names/NameEntry.h"

namespace game::names {

// Rows go in the lists below, one a line, each line ending in a backslash; comments inside a list are /* */ only.
// [Collections, sprites, fonts, text, animation, the camera and the legacy button]
#define SPRITE_NAMES_CORE(TEXT, SAME)                                                                                  \
    /* sp2dToolkitSettings: the asset platforms, smallest textures first, and the settings resource */                 \
    TEXT(FirstPlatformName, "1x", Key, kNoPlace)                                                                       \
    TEXT(SecondPlatformName, "2x", Key, kNoPlace)                                                                      \
    TEXT(ThirdPlatformName, "4x", Key, kNoPlace)                                                                       \
    TEXT(ToolkitSettingsResourceName, "Sprites2D/sp2dToolkitSettings", Resource, kNoPlace)                             \
    /* sp2dSpriteCollectionData */                                                                                     \
    TEXT(NoMaterialError,                                                                                              \
         "sp2dSpriteCollectionData: the collection has no material; its material indices stay unresolved.",            \
         Log, kNoPlace)                                                                                                \
    /* sp2dBaseSprite */                                                                                               \
    TEXT(MissingSpriteNameError,                                                                                       \
         "sp2dBaseSprite: the collection has no sprite of that name; the sprite is unchanged.", Log, kNoPlace)         \
    TEXT(OldCollectionPixelPerfectError,                                                                               \
         "sp2dBaseSprite: the collection's data is too old for a pixel-perfect fit; rebuild the collection.",          \
         Log, kNoPlace)                                                                                                \
    TEXT(NoCameraPixelPerfectError,                                                                                    \
         "sp2dBaseSprite: there is no camera for a pixel-perfect fit; the size is taken as 1.", Log, kNoPlace)         \
    TEXT(ColliderRequestError,                                                                                         \
         "sp2dBaseSprite: the sprite's collider cannot be made beside the collider the object already carries.",       \
         Log, kNoPlace)                                                                                                \
    /* sp2dCollectionBuilder: the collections it makes at run time */                                                  \
    TEXT(SingleSpriteName, "sprite", Text, kNoPlace)                                                                   \
    TEXT(BuiltCollectionObjectName, "sp2dRuntimeCollection", Text, kNoPlace)                                           \
    TEXT(BuiltCollectionShaderName, "Sprites/Default", Text, kNoPlace)                                                 \
    /* The premultiplied twin of the shader above (vertex colour times texture, its own blend); the data */            \
    /* tool's premultiplied collections draw with it */                                                                \
    TEXT(PremultipliedCollectionShaderName, "Sprites/Premultiplied", Text, kNoPlace)                                   \
    /* sp2dSpriteAnimation */                                                                                          \
    TEXT(DefaultClipName, "Clip", Text, kNoPlace)                                                                      \
    TEXT(FirstFrameOnlyCopyError,                                                                                      \
         "sp2dSpriteAnimation: a first-frame-only clip keeps its first frame alone: ", Log, kNoPlace)                  \
    /* sp2dSpriteAnimator: one suffix closes every message that names a clip or a frame */                             \
    TEXT(NoAnimationLibraryError, "sp2dSpriteAnimator: the animator has no animation library.", Log, kNoPlace)         \
    TEXT(ClipNotFoundPrefix, "sp2dSpriteAnimator: there is no clip \"", Log, kNoPlace)                                 \
    TEXT(ClipCannotStartPrefix, "sp2dSpriteAnimator: cannot start the clip \"", Log, kNoPlace)                         \
    TEXT(FrameErrorPrefix, "sp2dSpriteAnimator: there is no frame \"", Log, kNoPlace)                                  \
    TEXT(AnimatorErrorSuffix, "\" in the animation library.", Log, kNoPlace)                                           \
    TEXT(NoAnimatedSpriteError,                                                                                        \
         "sp2dSpriteAnimator: the object has no sprite to animate; the animator is disabled.", Log, kNoPlace)          \
    TEXT(NullClipError, "sp2dSpriteAnimator: there is no clip to start; playback stops.", Log, kNoPlace)               \
    TEXT(UnknownPlayModeError,                                                                                         \
         "sp2dSpriteAnimator: the clip's play mode is unknown; its frame is counted as a repeating clip's.",           \
         Log, kNoPlace)                                                                                                \
    /* sp2dFontData and sp2dTextMesh */                                                                                \
    TEXT(FontMaterialMissingError,                                                                                     \
         "sp2dFontData: the shared collection does not list the font's material; the text has no material.",           \
         Log, kNoPlace)                                                                                                \
    TEXT(OldFontPixelPerfectWarning,                                                                                   \
         "sp2dTextMesh: the font's data is too old for a pixel-perfect fit; rebuild the font.", Log, kNoPlace)         \
    /* sp2dCamera */                                                                                                   \
    TEXT(NonOrthographicCameraError,                                                                                   \
         "sp2dCamera: the toolkit camera must be orthographic; it is made orthographic.", Log, kNoPlace)               \
    /* sp2dSlicedSprite: the upgrade's error around the object's name */                                               \
    TEXT(SlicedUpgradeErrorPrefix, "sp2dSlicedSprite: cannot tell the anchor of ", Log, kNoPlace)                      \
    TEXT(SlicedUpgradeErrorSuffix, "; the middle centre anchor is used.", Log, kNoPlace)                               \
    /* sp2dButton: the default sprites of its pressed and released states */                                           \
    TEXT(DefaultDownSpriteName, "button_down", Text, kNoPlace)                                                         \
    TEXT(DefaultUpSpriteName, "button_up", Text, kNoPlace)                                                             \
    /* sp2dSpriteFromTexture */                                                                                        \
    TEXT(TextureSpriteName, "texture", Text, kNoPlace)                                                                 \
    TEXT(TextureCollectionPrefix, "sp2dSpriteFromTexture ", Text, kNoPlace)                                            \
    TEXT(PlainSpriteAddedInfo,                                                                                         \
         "sp2dSpriteFromTexture: the object has no sprite; a plain sprite is added.", Log, kNoPlace)                   \
    /* sp2dSpriteSource labels and the collection's upgrade of its sources */                                          \
    TEXT(NoTextureLabel, "(no texture)", Text, kNoPlace)                                                               \
    TEXT(IncompleteLinkLabel, "(incomplete link)", Text, kNoPlace)                                                     \
    TEXT(NoThirdLinkSuffix, " (no third link)", Text, kNoPlace)                                                        \
    TEXT(SourceUpgradeLogPrefix, "sp2dSpriteCollection: upgrading the sprite sources of ", Log, kNoPlace)              \
    TEXT(SourceUpgradeLogInfix, " from version ", Log, kNoPlace)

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

// A new sprite record's triangle list: the plain quad's two triangles over bottom-left 0, bottom-right 1,
// top-left 2 and top-right 3, wound as every toolkit quad is.
inline constexpr int kNewRecordTriangles[6] = {0, 3, 1, 2, 3, 0};

} // namespace game::names
