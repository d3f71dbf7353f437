// NameRules: the registry's own rules for its texts, shared by its tests and the content check: what each kind may
// hold, which kind of place each bound kind names, and the rules across entries (one name per constant, equal texts
// only by declaration).
#pragma once

#include "game/names/NameRegistry.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace game::names {

namespace rules_detail {

inline bool HasSpace(std::string_view text)
{
    return text.find_first_of(" \t\r\n") != std::string_view::npos;
}

inline bool IsIdentifier(std::string_view text)
{
    if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_'))
        return false;
    for (char c : text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

// A resource path as the resource map keys it: relative, '/'-separated, no empty, "." or ".." part, no backslash.
inline bool IsResourcePath(std::string_view text)
{
    if (text.empty() || text.front() == '/' || text.back() == '/' || text.find('\\') != std::string_view::npos)
        return false;
    size_t start = 0;
    while (start <= text.size())
    {
        const size_t slash = std::min(text.find('/', start), text.size());
        const std::string_view part = text.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = slash + 1;
    }
    return true;
}

// An address default: https on a name under the reserved ".invalid" domain, so a default run reaches no host.
inline bool IsReservedHttpsAddress(std::string_view text)
{
    constexpr std::string_view kScheme = "https://";
    if (text.substr(0, kScheme.size()) != kScheme)
        return false;
    std::string_view host = text.substr(kScheme.size());
    host = host.substr(0, std::min(host.find_first_of("/:?#"), host.size()));
    constexpr std::string_view kReserved = ".invalid";
    return host.size() > kReserved.size() && host.substr(host.size() - kReserved.size()) == kReserved;
}

} // namespace rules_detail

// The kind of constant a bound kind's place must be; for Method a quoted class name; none for the rest.
enum class PlaceRule { None, SceneOrPrefab, Object, Collection, Document, ClipLibrary, ClassName };

constexpr PlaceRule PlaceRuleOf(NameKind kind)
{
    switch (kind)
    {
    case NameKind::Object:
    case NameKind::Tag: return PlaceRule::SceneOrPrefab;
    case NameKind::ChildPath:
    case NameKind::LegacyClip: return PlaceRule::Object;
    case NameKind::Sprite: return PlaceRule::Collection;
    case NameKind::DocumentMember: return PlaceRule::Document;
    case NameKind::SpriteClip: return PlaceRule::ClipLibrary;
    case NameKind::Method: return PlaceRule::ClassName;
    default: return PlaceRule::None;
    }
}

// The kinds whose place, when they name one, is the resource folder they sit in (a Text row such as the sounds'
// folder or the configuration store's), not a bound place: the content holds them at folder/text.
constexpr bool TakesFolderPlace(NameKind kind)
{
    return kind == NameKind::Sound || kind == NameKind::Music || kind == NameKind::TextDocument;
}

// Whether a place of the kind can hold what the rule asks for (a scene or prefab for an object, ...).
constexpr bool PlaceKindFits(PlaceRule rule, NameKind placeKind)
{
    return (rule == PlaceRule::SceneOrPrefab && (placeKind == NameKind::Scene || placeKind == NameKind::Prefab)) ||
           (rule == PlaceRule::Object && placeKind == NameKind::Object) ||
           (rule == PlaceRule::Collection && placeKind == NameKind::SpriteCollection) ||
           (rule == PlaceRule::Document && placeKind == NameKind::TextDocument) ||
           (rule == PlaceRule::ClipLibrary && (placeKind == NameKind::Resource || placeKind == NameKind::Prefab));
}

// Why the entry's text cannot be what its kind names; empty when it can.
inline std::string TextProblem(const NameEntry& entry)
{
    using namespace rules_detail;
    const std::string_view text = entry.text;
    if (text.empty())
        return "the text is empty";
    switch (entry.kind)
    {
    case NameKind::Scene:
    case NameKind::Object:
    case NameKind::Tag:
        if (text.find('/') != std::string_view::npos)
            return "a name cannot hold the path separator '/'";
        if (text.front() == ' ' || text.back() == ' ')
            return "a name cannot start or end with a blank";
        return {};
    case NameKind::ChildPath:
    case NameKind::Prefab:
    case NameKind::Resource:
    case NameKind::TextDocument:
    case NameKind::SpriteCollection:
    case NameKind::ToolkitFont:
    case NameKind::Sound:
    case NameKind::Music:
        return IsResourcePath(text) ? std::string() : "not a relative '/'-separated path of non-empty parts";
    case NameKind::Method:
        return IsIdentifier(text) ? std::string() : "a method name is an identifier";
    case NameKind::Key:
    case NameKind::Event:
    case NameKind::Field:
    case NameKind::Statistic:
    case NameKind::Setting:
    case NameKind::DocumentMember:
        return HasSpace(text) ? "a key cannot hold a blank" : std::string();
    case NameKind::Address:
        return IsReservedHttpsAddress(text) ? std::string() : "an address default is https on a \".invalid\" name";
    default:
        return {};
    }
}

struct NameProblem {
    std::string header;
    std::string constant;
    std::string what;
};

// Every rule across the tables: a constant's name is declared once; a text declared as another's is that text;
// two bound entries of one kind and one place share a text only when one is declared as the other; each bound
// entry's place is a constant of the kind its kind names (a method's, a quoted class name).
inline std::vector<NameProblem> CheckNameTables(std::span<const NameTable> tables)
{
    std::vector<NameProblem> problems;
    std::map<std::string, const NameEntry*> byConstant;
    std::map<std::string, std::string> headerOf;
    for (const NameTable& table : tables)
        for (const NameEntry& entry : table.entries)
        {
            if (!byConstant.emplace(entry.constant, &entry).second)
                problems.push_back({table.header, entry.constant, "declared a second time"});
            headerOf.emplace(entry.constant, table.header);
        }
    // Texts by their storage, so an equality is a shared array, not two equal literals.
    std::map<const char*, const NameEntry*> owners;
    for (const auto& [constant, entry] : byConstant)
        if (!entry->same)
            owners.emplace(entry->text, entry);
    std::map<std::tuple<NameKind, std::string, std::string>, const char*> boundTexts;
    for (const NameTable& table : tables)
        for (const NameEntry& entry : table.entries)
        {
            const std::string problem = TextProblem(entry);
            if (!problem.empty())
                problems.push_back({table.header, entry.constant, "\"" + std::string(entry.text) + "\": " + problem});
            if (entry.same && owners.count(entry.text) == 0)
                problems.push_back({table.header, entry.constant, "declared as the text of no constant"});
            if (IsContentBound(entry.kind))
            {
                const auto key = std::make_tuple(entry.kind, std::string(entry.placeText), std::string(entry.text));
                const auto [found, added] = boundTexts.emplace(key, entry.text);
                if (!added && found->second != entry.text)
                    problems.push_back({table.header, entry.constant,
                                        "shares \"" + std::string(entry.text) + "\" with another " +
                                            NameKindText(entry.kind) + " of " + entry.placeName +
                                            " without being declared as it"});
            }
            const PlaceRule rule = PlaceRuleOf(entry.kind);
            const std::string placeName = entry.placeName;
            if (rule == PlaceRule::None)
            {
                if (placeName != "kNoPlace" && IsContentBound(entry.kind) && !TakesFolderPlace(entry.kind))
                    problems.push_back({table.header, entry.constant, "a " + std::string(NameKindText(entry.kind)) +
                                                                          " has no place, yet names " + placeName});
                continue;
            }
            if (rule == PlaceRule::ClassName)
            {
                if (placeName.empty() || placeName.front() != '"' || std::string_view(entry.placeText).empty())
                    problems.push_back({table.header, entry.constant, "a method's place is its class's name in quotes"});
                continue;
            }
            const auto place = byConstant.find(placeName);
            if (place == byConstant.end())
            {
                problems.push_back({table.header, entry.constant, "its place " + placeName + " is no constant"});
                continue;
            }
            const NameKind placeKind = place->second->kind;
            if (!PlaceKindFits(rule, placeKind))
                problems.push_back({table.header, entry.constant,
                                    "its place " + placeName + " is a " + NameKindText(placeKind) +
                                        ", which cannot hold a " + NameKindText(entry.kind)});
        }
    return problems;
}

} // namespace game::names
