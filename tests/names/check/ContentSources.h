// ContentSources: what the content check holds the Data folder to: the names table (the compiled registry or a table
// file of rows) and the flow's scene order.
#pragma once

#include "game/names/NameEntry.h"

#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <vector>

namespace content_check {

struct TableRow {
    std::string constant;
    std::string text;
    game::names::NameKind kind = game::names::NameKind::Text;
    std::string place;      // the place's constant; for a Method the class's full name; "" for none
    std::string placeText;  // the place's text ("" for none)
};

struct NamesTable {
    std::vector<TableRow> rows;     // declaration order
    std::vector<std::string> flow;  // the flow's scene texts in order, the boot scene first, each once
};

// Reads a JSON file; false with "FILE:LINE:COLUMN: not valid JSON: WHAT" (or "FILE: cannot be read") in outError.
bool ReadJsonFile(const std::string& path, nlohmann::json& outDocument, std::string& outError);
// The line and column (both from 1) of the byte at offset in text, as a JSON parser reports a fault there.
void LineAndColumnAt(const std::string& text, size_t offset, size_t& outLine, size_t& outColumn);

// The compiled registry: every table's rows, and the flow: the menus' header's Scene rows in declaration order (the
// boot scene first), then the Scene rows of the other headers in the registry's table order; a scene text once.
NamesTable CompiledNamesTable();

// A table file: {"flow": [scene constants...], "rows": [{"constant", "text", "kind", "place"}...]}. A row giving only
// "constant" takes text, kind and place from the compiled registry; "flow" left out is the table's Scene rows in
// order. Every problem is one line of outErrors naming the file and the row.
bool LoadNamesTable(const std::string& path, NamesTable& outTable, std::vector<std::string>& outErrors);

// The table's own rules: the registry's rules of texts and places, every bound place a row of the table, every
// scene a place names in the flow. Lines name the file (source) and the row's constant.
void CheckNamesTable(const NamesTable& table, const std::string& source, std::vector<std::string>& outErrors);

// The resource path a bound row asks the resource map for: its text, under its folder's text when it names one (a
// sound or music track placed in a folder constant).
std::string ResourcePathOf(const TableRow& row);

// Kinds the resource map must hold under their path.
bool IsResourceKind(game::names::NameKind kind);

} // namespace content_check
