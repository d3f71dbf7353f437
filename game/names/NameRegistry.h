// NameRegistry: every table of the names registry, for the checks that read them all.
#pragma once

#include "game/names/FightNames.h"
#include "game/names/MenuNames.h"
#include "game/names/NameEntry.h"
#include "game/names/SdkNames.h"
#include "game/names/ServiceNames.h"
#include "game/names/SpriteNames.h"

#include <array>

namespace game::names {

struct NameTable {
    const char* header;  // the header's file name
    std::span<const NameEntry> entries;
};

inline constexpr std::array<NameTable, 5> kNameTables = {{
    {"SdkNames.h", kSdkNameTable},
    {"SpriteNames.h", kSpriteNameTable},
    {"ServiceNames.h", kServiceNameTable},
    {"MenuNames.h", kMenuNameTable},
    {"FightNames.h", kFightNameTable},
}};

// The kind's name as the tables and the checks print it ("Object", "ChildPath"…).
constexpr const char* NameKindText(NameKind kind)
{
    constexpr const char* kTexts[kNameKindCount] = {
        "Scene", "Object", "ChildPath", "Tag", "Prefab", "Resource", "TextDocument", "DocumentMember",
        "LegacyClip", "SpriteClip", "SpriteCollection", "Sprite", "ToolkitFont", "Sound", "Music", "Method",
        "Key", "Event", "Path", "Field", "Statistic", "Analytics", "Setting", "Address", "Log", "Dialog",
        "Member", "Text"};
    return kTexts[static_cast<size_t>(kind)];
}

// Bound kinds are the ones the consistency check looks for in the built content.
constexpr bool IsContentBound(NameKind kind)
{
    return kind <= NameKind::Music;
}

} // namespace game::names
