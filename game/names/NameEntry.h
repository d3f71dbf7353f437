// NameEntry: how the game's names registry declares its texts. Each constant is declared once, in a list of its
// header, with its kind and the place the content must hold it; the same list makes the constants and the table the
// checks read, so the two cannot drift.
//
// A header's list is a macro taking two row macros, one row a line (each line of the macro but the last ends in a
// backslash, and comments inside it are /* */ only):
//     #define FIGHT_NAMES(TEXT, SAME)  (then, a row a line:)
//         TEXT(kPlayerObjectName, "Player", Object, FightSceneName)
//         SAME(PlayerSpriteObjectName, kFighterSpriteObjectName, ChildPath, kPlayerObjectName)
//     FIGHT_NAMES(GAME_NAMES_DEFINE_TEXT, GAME_NAMES_DEFINE_SAME)
//     GAME_NAMES_TABLE(kFightNameTable, FIGHT_NAMES)
// TEXT gives a constant its text; SAME makes a constant the very text of another (an equality the descriptions
// state). The place is another constant (the scene of an object, the object of a child path or clip, the
// collection of a sprite, the document of a member), a text literal (the script class of a method), or kNoPlace.
#pragma once

#include <cstddef>
#include <iterator>
#include <span>

namespace game::names {

enum class NameKind : int {
    // Bound to the content: the consistency check finds each in the built Data folder.
    Scene,             // a scene of the flow, in the build settings; place: kNoPlace
    Object,            // a game object by name; place: its scene or prefab
    ChildPath,         // a path of child names below an object; place: that object
    Tag,               // a tag an object carries; place: its scene or prefab
    Prefab,            // a prefab's resource path; place: kNoPlace
    Resource,          // any other resource path (a material, a texture, a font asset); place: kNoPlace
    TextDocument,      // a configuration text asset's resource path; place: kNoPlace, or its folder constant
    DocumentMember,    // an element, attribute or key name of a document; place: the document
    LegacyClip,        // a clip of an Animation component; place: the object carrying it
    SpriteClip,        // a toolkit sprite clip; place: its clip library resource
    SpriteCollection,  // a toolkit sprite collection's resource path; place: kNoPlace
    Sprite,            // a sprite of a collection; place: the collection
    ToolkitFont,       // a toolkit font's resource path; place: kNoPlace
    Sound,             // a sound's resource path or name; place: kNoPlace, or its folder constant
    Music,             // a music track's resource path or name; place: kNoPlace, or its folder constant
    // Called by name: the check finds the method in the runtime's metadata.
    Method,            // an operation called by name (a delayed call, an animation event, a message); place: the
                       // script class's full name as a text literal
    // Free texts: held only to the registry's own rules.
    Key,               // a preference, session or dictionary key
    Event,             // an event or notification name
    Path,              // a backend or service path
    Field,             // a record's field or a reply's key in a wire format
    Statistic,         // a statistic's name
    Analytics,         // an analytics event, property or value name
    Setting,           // the name of a setting (an address or a credential comes from it, never a literal)
    Address,           // an address default: https on a reserved name
    Log,               // a log line or its format
    Dialog,            // a text shown in a dialog or on screen
    Member,            // an enumeration member's name as the data stores it
    Text,              // any other fixed text
};

struct NameEntry {
    const char* constant;   // the constant's name in the code
    const char* text;       // its text
    NameKind kind;
    const char* placeText;  // the place's text (the scene's name, the object's name, the class's name); "" for none
    const char* placeName;  // how the place was given: a constant's name, a quoted literal, or "kNoPlace"
    bool same;              // declared as another constant's text
};

inline constexpr char kNoPlace[] = "";

// The registry's number of kinds, for tables indexed by kind.
inline constexpr size_t kNameKindCount = static_cast<size_t>(NameKind::Text) + 1;

} // namespace game::names

#define GAME_NAMES_DEFINE_TEXT(name, text, kind, place) inline constexpr char name[] = text;
#define GAME_NAMES_DEFINE_SAME(name, other, kind, place) inline constexpr const auto& name = other;
#define GAME_NAMES_ROW_TEXT(name, text, kind, place) \
    ::game::names::NameEntry{#name, name, ::game::names::NameKind::kind, place, #place, false},
#define GAME_NAMES_ROW_SAME(name, other, kind, place) \
    ::game::names::NameEntry{#name, name, ::game::names::NameKind::kind, place, #place, true},
// The table of a header's list, in declaration order, as a span; a list may still be empty (its storage ends in an
// unused null row, so it is never an array of size 0).
#define GAME_NAMES_TABLE(table, list)                                                               \
    inline constexpr ::game::names::NameEntry table##Rows[] = {                                     \
        list(GAME_NAMES_ROW_TEXT, GAME_NAMES_ROW_SAME)::game::names::NameEntry{}};                  \
    inline constexpr std::span<const ::game::names::NameEntry> table(table##Rows, std::size(table##Rows) - 1);
