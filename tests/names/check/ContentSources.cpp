// ContentSources: the names table and the flow's order, read from the registry or from a table file.
#include "tests/names/check/ContentSources.h"

#include "game/names/NameRegistry.h"
#include "game/names/NameRules.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace content_check {

namespace {

using game::names::NameKind;

// A SAX handler that builds the document as the library's own does and keeps where the text went wrong, so a
// fault is reported with its line and column without the parser throwing.
class PositionedParser {
public:
    using json = nlohmann::json;
    // The builder writes straight into the caller's document, which must therefore outlive this
    // object. The false turns off the builder's own throwing on a fault.
    explicit PositionedParser(json& document) : m_Dom(document, false) {}

    // Each event is handed to m_Dom and its answer goes back to the parser, which stops at the
    // first false.
    bool null() { return m_Dom.null(); }
    bool boolean(bool value) { return m_Dom.boolean(value); }
    bool number_integer(json::number_integer_t value) { return m_Dom.number_integer(value); }
    bool number_unsigned(json::number_unsigned_t value) { return m_Dom.number_unsigned(value); }
    bool number_float(json::number_float_t value, const json::string_t& text)
    {
        return m_Dom.number_float(value, text);
    }
    bool string(json::string_t& value) { return m_Dom.string(value); }
    bool binary(json::binary_t& value) { return m_Dom.binary(value); }
    bool start_object(std::size_t count) { return m_Dom.start_object(count); }
    bool key(json::string_t& value) { return m_Dom.key(value); }
    bool end_object() { return m_Dom.end_object(); }
    bool start_array(std::size_t count) { return m_Dom.start_array(count); }
    bool end_array() { return m_Dom.end_array(); }
    // Keeps the fault instead of handing it to m_Dom, and returns false to end the parse. The
    // message is copied because the exception is only lent for the length of this call. Whatever
    // was built before the fault stays in the document, so callers must look at failed before
    // using it.
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& fault)
    {
        failed = true;
        bytesRead = position;
        what = fault.what();
        return false;
    }

    bool failed = false;
    size_t bytesRead = 0;  // the parser's count of bytes read, the faulty one included
    std::string what;

private:
    nlohmann::detail::json_sax_dom_parser<json> m_Dom;
};

// The parser's own words after its position ("syntax error while parsing value - invalid literal; ...").
std::string ParserWords(const std::string& what)
{
    const size_t column = what.find("column");
    const size_t colon = what.find(": ", column == std::string::npos ? 0 : column);
    return colon == std::string::npos ? what : what.substr(colon + 2);
}

// Tries each kind's registry text in turn, so the match is exact, letter case included. It relies
// on the kinds being numbered from 0 without gaps up to kNameKindCount. outKind is left as it was
// when nothing matches.
bool KindFromText(const std::string& text, NameKind& outKind)
{
    for (size_t index = 0; index < game::names::kNameKindCount; ++index)
        if (text == game::names::NameKindText(static_cast<NameKind>(index)))
        {
            outKind = static_cast<NameKind>(index);
            return true;
        }
    return false;
}

// Turns a registry entry into the form a table file's row has, so that CheckNamesTable can treat
// both sources alike.
TableRow RowOf(const game::names::NameEntry& entry)
{
    TableRow row;
    row.constant = entry.constant;
    row.text = entry.text;
    row.kind = entry.kind;
    row.placeText = entry.placeText;
    // Held as a std::string so that the test against "kNoPlace" compares characters and not
    // pointers.
    const std::string placeName = entry.placeName;
    // A Method's place is a class, which has no constant, so the class name serves as both place
    // and placeText. For the other kinds "kNoPlace" becomes the empty place that the checks test
    // for.
    if (entry.kind == NameKind::Method)
        row.place = entry.placeText;
    else if (placeName != "kNoPlace")
        row.place = placeName;
    return row;
}

// Returns a pointer into the registry's own tables, not a copy; the first entry in table order
// wins. Null means that no entry has this constant.
const game::names::NameEntry* FindCompiledEntry(const std::string& constant)
{
    for (const game::names::NameTable& table : game::names::kNameTables)
        for (const game::names::NameEntry& entry : table.entries)
            if (constant == entry.constant)
                return &entry;
    return nullptr;
}

// Keeps a scene at the place where it first came up: adding A, B, A leaves A, B. The linear search
// keeps the order, which a set of strings would lose.
void AddFlowScene(std::vector<std::string>& flow, const std::string& text)
{
    for (const std::string& scene : flow)
        if (scene == text)
            return;
    flow.push_back(text);
}

// A member that is absent and one that is not a string both give null, so callers need one test
// only. The pointer leads into object and is good only while that document lives unchanged.
const nlohmann::json* TextMember(const nlohmann::json& object, const char* name)
{
    const auto found = object.find(name);
    return found != object.end() && found->is_string() ? &*found : nullptr;
}

// ReadJsonFile with its fault added to the lines.
bool ReadJsonInto(const std::string& path, nlohmann::json& outDocument, std::vector<std::string>& outErrors)
{
    std::string error;
    if (ReadJsonFile(path, outDocument, error))
        return true;
    outErrors.push_back(error);
    return false;
}

} // namespace

void LineAndColumnAt(const std::string& text, size_t offset, size_t& outLine, size_t& outColumn)
{
    outLine = 1;
    outColumn = 1;
    for (size_t index = 0; index < offset && index < text.size(); ++index)
    {
        if (text[index] == '\n')
        {
            ++outLine;
            outColumn = 1;
        }
        else
            ++outColumn;
    }
}

bool ReadJsonFile(const std::string& path, nlohmann::json& outDocument, std::string& outError)
{
    // Binary mode keeps line endings untranslated, so the parser's byte count fits the bytes of
    // the file on every platform.
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
    {
        outError = path + ": cannot be read";
        return false;
    }
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    const std::string text = bytes.str();
    PositionedParser parser(outDocument);
    // The result is not needed, since parse_error has set failed by then. Text left over after the
    // first JSON value is a fault too, as sax_parse is strict by default.
    nlohmann::json::sax_parse(text, &parser);
    if (!parser.failed)
        return true;
    size_t line = 0;
    size_t column = 0;
    // bytesRead includes the faulty byte, so that byte's offset is one less: a count of 5 means
    // offset 4. Zero is kept apart because subtracting from an unsigned 0 would wrap to a huge
    // offset.
    LineAndColumnAt(text, parser.bytesRead == 0 ? 0 : parser.bytesRead - 1, line, column);
    outError = path + ":" + std::to_string(line) + ":" + std::to_string(column) +
               ": not valid JSON: " + ParserWords(parser.what);
    return false;
}

NamesTable CompiledNamesTable()
{
    NamesTable table;
    for (const game::names::NameTable& names : game::names::kNameTables)
        for (const game::names::NameEntry& entry : names.entries)
            table.rows.push_back(RowOf(entry));
    // The menu scenes go in first to lead the flow. The second pass goes over every table, and
    // AddFlowScene drops the scene texts that are already there.
    for (const game::names::NameEntry& entry : game::names::kMenuNameTable)
        if (entry.kind == NameKind::Scene)
            AddFlowScene(table.flow, entry.text);
    for (const game::names::NameTable& names : game::names::kNameTables)
        for (const game::names::NameEntry& entry : names.entries)
            if (entry.kind == NameKind::Scene)
                AddFlowScene(table.flow, entry.text);
    return table;
}

bool LoadNamesTable(const std::string& path, NamesTable& outTable, std::vector<std::string>& outErrors)
{
    nlohmann::json document;
    if (!ReadJsonInto(path, document, outErrors))
        return false;
    // outErrors may already hold lines from earlier work, so success is judged by whether the list
    // grew during this call, not by whether it is empty.
    const size_t errorsBefore = outErrors.size();
    const auto rows = document.is_object() ? document.find("rows") : document.end();
    if (!document.is_object() || rows == document.end() || !rows->is_array())
    {
        outErrors.push_back(path + ": a table is an object whose \"rows\" is a list of rows");
        return false;
    }
    // Cleared only after the file has proved to have the right shape, so an unreadable or
    // misshapen file leaves the caller's table as it was. Faults found from here on return false
    // with the good rows kept in outTable.
    outTable = NamesTable();
    for (size_t index = 0; index < rows->size(); ++index)
    {
        const nlohmann::json& item = (*rows)[index];
        // Rows are counted from 1 in messages. A faulty row is reported and passed over, so one
        // run lists the faults of all rows.
        const std::string where = path + ": row " + std::to_string(index + 1);
        const nlohmann::json* constant = item.is_object() ? TextMember(item, "constant") : nullptr;
        if (constant == nullptr)
        {
            outErrors.push_back(where + ": a row is an object with a \"constant\" text");
            continue;
        }
        TableRow row;
        row.constant = constant->get<std::string>();
        const std::string named = where + " (" + row.constant + ")";
        const nlohmann::json* text = TextMember(item, "text");
        const nlohmann::json* kind = TextMember(item, "kind");
        const nlohmann::json* place = TextMember(item, "place");
        // The size test keeps the short form strict. A row such as {"constant": "kA", "text": 5}
        // has no usable text but two members, so it is reported below instead of being filled from
        // the registry unnoticed.
        if (text == nullptr && kind == nullptr && place == nullptr && item.size() == 1)
        {
            const game::names::NameEntry* entry = FindCompiledEntry(row.constant);
            if (entry == nullptr)
            {
                outErrors.push_back(named + ": gives only its constant, which is no constant of the registry");
                continue;
            }
            outTable.rows.push_back(RowOf(*entry));
            continue;
        }
        if (text == nullptr || kind == nullptr)
        {
            outErrors.push_back(named + ": a row gives \"text\" and \"kind\" (and \"place\"), or only its constant");
            continue;
        }
        row.text = text->get<std::string>();
        if (!KindFromText(kind->get<std::string>(), row.kind))
        {
            outErrors.push_back(named + ": \"" + kind->get<std::string>() + "\" is no kind of the registry");
            continue;
        }
        row.place = place != nullptr ? place->get<std::string>() : std::string();
        outTable.rows.push_back(row);
    }
    // Places are given by constant: their texts come from the rows of the table.
    std::map<std::string, const TableRow*> byConstant;
    // The map points into outTable.rows, so no row may be added or removed from here to the end of
    // the function. emplace keeps the first row of a repeated constant; CheckNamesTable reports
    // the repeats.
    for (const TableRow& row : outTable.rows)
        byConstant.emplace(row.constant, &row);
    // Runs after all rows are read, so a row may name a place that stands further down. A row
    // filled from the registry takes the table's text for its place when the table has that place,
    // and otherwise keeps the registry's text.
    for (TableRow& row : outTable.rows)
    {
        if (row.kind == NameKind::Method)
            row.placeText = row.place;
        else if (const auto found = byConstant.find(row.place); found != byConstant.end())
            row.placeText = found->second->text;
    }
    const auto flow = document.find("flow");
    if (flow == document.end())
    {
        for (const TableRow& row : outTable.rows)
            if (row.kind == NameKind::Scene)
                AddFlowScene(outTable.flow, row.text);
    }
    else if (!flow->is_array())
        outErrors.push_back(path + ": \"flow\" is a list of the table's scene constants");
    else
        for (const nlohmann::json& item : *flow)
        {
            // The file lists constants while the flow holds scene texts, so each item is looked up
            // first. An item that is not a string counts as not found and is shown as JSON in the
            // message.
            const auto found = item.is_string() ? byConstant.find(item.get<std::string>()) : byConstant.end();
            if (found == byConstant.end() || found->second->kind != NameKind::Scene)
            {
                outErrors.push_back(path + ": the flow's " +
                                    (item.is_string() ? item.get<std::string>() : item.dump()) +
                                    " is no Scene row of the table");
                continue;
            }
            AddFlowScene(outTable.flow, found->second->text);
        }
    return outErrors.size() == errorsBefore;
}

void CheckNamesTable(const NamesTable& table, const std::string& source, std::vector<std::string>& outErrors)
{
    using game::names::PlaceRule;
    std::map<std::string, const TableRow*> byConstant;
    // emplace refuses a constant it already holds, which is how repeats are found. The first row
    // stays in the map and answers the place lookups below.
    for (const TableRow& row : table.rows)
        if (!byConstant.emplace(row.constant, &row).second)
            outErrors.push_back(source + ": " + row.constant + ": declared a second time");
    const std::set<std::string> flow(table.flow.begin(), table.flow.end());
    for (const TableRow& row : table.rows)
    {
        const std::string where = source + ": " + row.constant + " \"" + row.text + "\" (" +
                                  game::names::NameKindText(row.kind) + ")";
        // The entry only borrows the row's characters through c_str(), so it must not be used
        // after this turn of the loop.
        const game::names::NameEntry entry{row.constant.c_str(), row.text.c_str(), row.kind, row.placeText.c_str(),
                                           row.place.c_str(), false};
        const std::string problem = game::names::TextProblem(entry);
        if (!problem.empty())
            outErrors.push_back(where + ": " + problem);
        // The text rule above holds for every row. The flow and place rules below concern only
        // kinds bound to content, and Method rows.
        if (!game::names::IsContentBound(row.kind) && row.kind != NameKind::Method)
            continue;
        if (row.kind == NameKind::Scene && flow.count(row.text) == 0)
            outErrors.push_back(where + ": a scene outside the flow");
        const PlaceRule rule = game::names::PlaceRuleOf(row.kind);
        // A class name is no constant of the table, so it is not looked up there; only its
        // presence is tested. Whether the class exists is a question for RuntimeClasses.
        if (rule == PlaceRule::ClassName)
        {
            if (row.place.empty())
                outErrors.push_back(where + ": a method's place is its class's full name");
            continue;
        }
        if (row.place.empty())
        {
            if (rule != PlaceRule::None)
                outErrors.push_back(where + ": names no place, yet its kind is bound to one");
            continue;
        }
        const auto place = byConstant.find(row.place);
        if (place == byConstant.end())
        {
            outErrors.push_back(where + ": its place " + row.place + " is no row of the table");
            continue;
        }
        const NameKind placeKind = place->second->kind;
        if (rule == PlaceRule::None)
        {
            // Only a sound, a music track or a document names a place of no bound kind: the folder it sits in.
            if (!game::names::TakesFolderPlace(row.kind))
                outErrors.push_back(where + ": a " + game::names::NameKindText(row.kind) + " has no place, yet names " +
                                    row.place);
            continue;
        }
        // The flow is asked about only when the place's kind fits, so a row gets at most one line
        // about its place here.
        if (!game::names::PlaceKindFits(rule, placeKind))
            outErrors.push_back(where + ": its place " + row.place + " is a " + game::names::NameKindText(placeKind) +
                                ", which cannot hold a " + game::names::NameKindText(row.kind));
        else if (placeKind == NameKind::Scene && flow.count(place->second->text) == 0)
            outErrors.push_back(where + ": its scene " + row.place + " \"" + place->second->text +
                                "\" is outside the flow");
    }
}

// A sound "Punch" whose placeText is "Audio/Hits" gives "Audio/Hits/Punch"; with no placeText it
// gives "Punch". Kinds that take no folder return their text alone, even when they have a place.
std::string ResourcePathOf(const TableRow& row)
{
    if (game::names::TakesFolderPlace(row.kind) && !row.placeText.empty())
        return row.placeText + "/" + row.text;
    return row.text;
}

bool IsResourceKind(NameKind kind)
{
    // A kind left out of this list counts as not held by the resource map, so a new kind that is
    // loaded by path must be added here.
    constexpr NameKind kResourceKinds[] = {NameKind::Prefab,           NameKind::Resource,    NameKind::TextDocument,
                                           NameKind::SpriteCollection, NameKind::ToolkitFont, NameKind::Sound,
                                           NameKind::Music};
    return std::find(std::begin(kResourceKinds), std::end(kResourceKinds), kind) != std::end(kResourceKinds);
}

} // namespace content_check
