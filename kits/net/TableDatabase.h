// The table database's wire forms: cells, tables and the three requests a client sends (query 75, row update 76,
// row removal 77), written and read here for both the client plug-in and a server.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavix::net {

class BitStream;

enum TableColumnType : uint8_t { kTableNumeric = 0, kTableText = 1, kTableBinary = 2 };

constexpr uint8_t ID_DATABASE_QUERY_REQUEST = 75;
constexpr uint8_t ID_DATABASE_UPDATE_ROW = 76;
constexpr uint8_t ID_DATABASE_REMOVE_ROW = 77;
constexpr uint8_t ID_DATABASE_QUERY_REPLY = 78;
constexpr uint8_t ID_DATABASE_UNKNOWN_TABLE = 79;
constexpr uint8_t ID_DATABASE_INCORRECT_PASSWORD = 80;

constexpr uint32_t kTableNameCharacters = 32;     // table, column and password texts, terminator counted
constexpr uint32_t kMaxTableCellBytes = 1u << 16;  // a longer text or byte cell is refused on reading
constexpr uint32_t kMaxTableColumns = 255;
constexpr uint32_t kMaxTableRows = 1u << 16;

// Cell form: a bit (set: a value follows); numeric: a double; text and bytes: uint32 length, then the bytes.
struct TableCell {
    bool isEmpty = true;
    double numeric = 0.0;
    std::string bytes;  // the text or the raw bytes

    void SetNumeric(double value);
    void SetText(const std::string& text);
    void SetBinary(const void* data, uint32_t length);
    bool operator==(const TableCell& other) const {
        return isEmpty == other.isEmpty && numeric == other.numeric && bytes == other.bytes;
    }
};

struct TableColumn {
    std::string name;
    uint8_t type = kTableNumeric;
};

struct TableRow {
    uint32_t rowID = 0;
    std::vector<TableCell> cells;  // one per column
};

// Table form: uint8 column count, each column's name (string compressor) and type byte; uint32 row count, each
// row's uint32 identifier and one cell per column in the column's type.
struct DataTable {
    std::vector<TableColumn> columns;
    std::vector<TableRow> rows;
};

// A cell of a row update: its column's name and type with the value.
struct UpdateCell {
    std::string columnName;
    uint8_t columnType = kTableNumeric;
    TableCell cell;
};

void WriteTableCell(BitStream& stream, uint8_t columnType, const TableCell& cell);
// False on a short stream, an unknown type or a length beyond kMaxTableCellBytes or the bytes left.
bool ReadTableCell(BitStream& stream, uint8_t columnType, TableCell& outCell);
void WriteDataTable(BitStream& stream, const DataTable& table);
bool ReadDataTable(BitStream& stream, DataTable& outTable);

// The requests, as a server reads them after the identifier byte and the client's prefix bytes.
struct TableQuery {
    std::string tableName;
    std::string password;
    std::vector<std::string> columns;  // none: every column
    std::vector<uint32_t> rowIDs;      // none: every row
};
struct TableRowUpdate {
    std::string tableName;
    std::string password;
    uint8_t updateMode = 1;
    bool hasRowID = false;
    uint32_t rowID = 0;
    std::vector<UpdateCell> cells;
};
struct TableRowRemoval {
    std::string tableName;
    std::string password;
    uint32_t rowID = 0;
};

// Query: table name; bit (set: a password follows); uint8 column count and names; uint8 filter count (always 0
// here: filters are not part of this form); uint32 row-ID count and the IDs.
void WriteTableQuery(BitStream& stream, const TableQuery& query);
bool ReadTableQuery(BitStream& stream, TableQuery& outQuery);
// Row update: table name; password bit; update mode byte; has-row-ID bit, then the uint32 ID; uint8 cell count;
// each cell's column name, type byte and cell.
void WriteTableRowUpdate(BitStream& stream, const TableRowUpdate& update);
bool ReadTableRowUpdate(BitStream& stream, TableRowUpdate& outUpdate);
// Row removal: table name; password bit; the uint32 row ID.
void WriteTableRowRemoval(BitStream& stream, const TableRowRemoval& removal);
bool ReadTableRowRemoval(BitStream& stream, TableRowRemoval& outRemoval);

}  // namespace tavix::net
