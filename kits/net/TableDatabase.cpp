// TableDatabase: reading and writing the table database's cells, tables and requests.
#include "kits/net/TableDatabase.h"

#include "kits/net/BitStream.h"

namespace tavix::net {

namespace {

// Serialises table cells, whole tables and client requests to a BitStream and reads them back.
// Each writer has a reader that must take the same fields in the same order and under the same
// conditions, because the stream carries no field tags. Names and passwords share one string
// coding, and cells share one form whose layout depends on a column type the reader must already
// know. The table, cell and request readers reset their output first and return false at the first
// bad field, so after a failure the output may be partly filled.
void WriteName(BitStream& stream, const std::string& text) {
    StringCompressor::Instance()->EncodeString(text, kTableNameCharacters, stream);
}

bool ReadName(BitStream& stream, std::string& outText) {
    return StringCompressor::Instance()->DecodeString(outText, kTableNameCharacters, stream);
}

void WritePassword(BitStream& stream, const std::string& password) {
    // An empty password and no password are the same on the wire: a single clear bit.
    stream.WriteBit(!password.empty());
    if (!password.empty()) WriteName(stream, password);
}

bool ReadPassword(BitStream& stream, std::string& outPassword) {
    bool present = false;
    if (!stream.ReadBit(present)) return false;
    // Cleared before the early success, so a message without a password yields an empty string and
    // not the caller's earlier text.
    outPassword.clear();
    return !present || ReadName(stream, outPassword);
}

}  // namespace

// Each setter resets the field it does not use, because equality compares both; a leftover number
// would make two equal texts differ.
void TableCell::SetNumeric(double value) {
    isEmpty = false;
    numeric = value;
    bytes.clear();
}

void TableCell::SetText(const std::string& text) {
    isEmpty = false;
    numeric = 0.0;
    bytes = text;
}

void TableCell::SetBinary(const void* data, uint32_t length) {
    isEmpty = false;
    numeric = 0.0;
    bytes.assign(static_cast<const char*>(data), length);
}

// The type itself is not written here; the caller sends it beforehand. A text cell "abc" becomes a
// set bit, the length 3 and three bytes, while an empty cell is one clear bit whatever its type.
void WriteTableCell(BitStream& stream, uint8_t columnType, const TableCell& cell) {
    stream.WriteBit(!cell.isEmpty);
    if (cell.isEmpty) return;
    if (columnType == kTableNumeric) {
        stream.Write(cell.numeric);
        return;
    }
    stream.Write(static_cast<uint32_t>(cell.bytes.size()));
    stream.Write(reinterpret_cast<const uint8_t*>(cell.bytes.data()), static_cast<uint32_t>(cell.bytes.size()));
}

bool ReadTableCell(BitStream& stream, uint8_t columnType, TableCell& outCell) {
    outCell = TableCell();
    bool present = false;
    // The type is checked before the presence bit, so an unknown type is refused even for an empty
    // cell.
    if (columnType > kTableBinary || !stream.ReadBit(present)) return false;
    if (!present) return true;
    outCell.isEmpty = false;
    if (columnType == kTableNumeric) return stream.Read(outCell.numeric);
    uint32_t length = 0;
    // Both bounds are tested before the resize, so a forged length cannot force a large
    // allocation. With 12 bytes left, a length of 13 is refused.
    if (!stream.Read(length) || length > kMaxTableCellBytes || length > stream.GetNumberOfUnreadBits() / 8)
        return false;
    outCell.bytes.resize(length);
    return stream.Read(reinterpret_cast<uint8_t*>(outCell.bytes.data()), length);
}

void WriteDataTable(BitStream& stream, const DataTable& table) {
    stream.Write(static_cast<uint8_t>(table.columns.size()));
    for (const TableColumn& column : table.columns) {
        WriteName(stream, column.name);
        stream.Write(column.type);
    }
    stream.Write(static_cast<uint32_t>(table.rows.size()));
    for (const TableRow& row : table.rows) {
        stream.Write(row.rowID);
        // The column list decides how many cells go out, since the reader expects exactly that
        // many. In a three-column table, a row holding two cells gets an empty third, and cells
        // past the last column are not sent.
        for (size_t i = 0; i < table.columns.size(); ++i)
            WriteTableCell(stream, table.columns[i].type, i < row.cells.size() ? row.cells[i] : TableCell());
    }
}

bool ReadDataTable(BitStream& stream, DataTable& outTable) {
    outTable = DataTable();
    uint8_t columnCount = 0;
    if (!stream.Read(columnCount)) return false;
    for (uint32_t i = 0; i < columnCount; ++i) {
        TableColumn column;
        if (!ReadName(stream, column.name) || !stream.Read(column.type) || column.type > kTableBinary) return false;
        outTable.columns.push_back(std::move(column));
    }
    // With 100 bytes left, 800 bits / 32 allows at most 25 rows.
    uint32_t rowCount = 0;
    // Each row costs at least its identifier: a count beyond the bytes left is refused before anything grows.
    if (!stream.Read(rowCount) || rowCount > kMaxTableRows || rowCount > stream.GetNumberOfUnreadBits() / 32)
        return false;
    for (uint32_t r = 0; r < rowCount; ++r) {
        TableRow row;
        if (!stream.Read(row.rowID)) return false;
        // Gives every row one cell per column, so cells can be indexed by column position.
        row.cells.resize(outTable.columns.size());
        for (size_t c = 0; c < outTable.columns.size(); ++c)
            if (!ReadTableCell(stream, outTable.columns[c].type, row.cells[c])) return false;
        outTable.rows.push_back(std::move(row));
    }
    return true;
}

void WriteTableQuery(BitStream& stream, const TableQuery& query) {
    WriteName(stream, query.tableName);
    WritePassword(stream, query.password);
    stream.Write(static_cast<uint8_t>(query.columns.size()));
    for (const std::string& column : query.columns) WriteName(stream, column);
    // The filter count is written even though it is zero: the reader expects this byte between the
    // column names and the row-ID count.
    stream.Write(static_cast<uint8_t>(0));
    stream.Write(static_cast<uint32_t>(query.rowIDs.size()));
    for (uint32_t rowID : query.rowIDs) stream.Write(rowID);
}

bool ReadTableQuery(BitStream& stream, TableQuery& outQuery) {
    outQuery = TableQuery();
    uint8_t columnCount = 0, filterCount = 0;
    uint32_t rowIDCount = 0;
    if (!ReadName(stream, outQuery.tableName) || !ReadPassword(stream, outQuery.password) ||
        !stream.Read(columnCount))
        return false;
    for (uint32_t i = 0; i < columnCount; ++i) {
        std::string column;
        if (!ReadName(stream, column)) return false;
        outQuery.columns.push_back(std::move(column));
    }
    // A non-zero filter count is refused because nothing here can parse filters, and the row IDs
    // behind them could not be found.
    if (!stream.Read(filterCount) || filterCount != 0 || !stream.Read(rowIDCount) ||
        rowIDCount > stream.GetNumberOfUnreadBits() / 32)
        return false;
    outQuery.rowIDs.resize(rowIDCount);
    // The results need no test: the count check above proved that 32 bits remain for each ID.
    for (uint32_t& rowID : outQuery.rowIDs) stream.Read(rowID);
    return true;
}

void WriteTableRowUpdate(BitStream& stream, const TableRowUpdate& update) {
    WriteName(stream, update.tableName);
    WritePassword(stream, update.password);
    stream.Write(update.updateMode);
    stream.WriteBit(update.hasRowID);
    // The ID is present only after a set bit; the reader branches on the same bit, otherwise every
    // later field would shift.
    if (update.hasRowID) stream.Write(update.rowID);
    stream.Write(static_cast<uint8_t>(update.cells.size()));
    for (const UpdateCell& cell : update.cells) {
        WriteName(stream, cell.columnName);
        // An update has no column list, so each cell carries its own type, and it must precede the
        // value for the reader to decode it.
        stream.Write(cell.columnType);
        WriteTableCell(stream, cell.columnType, cell.cell);
    }
}

bool ReadTableRowUpdate(BitStream& stream, TableRowUpdate& outUpdate) {
    outUpdate = TableRowUpdate();
    uint8_t cellCount = 0;
    if (!ReadName(stream, outUpdate.tableName) || !ReadPassword(stream, outUpdate.password) ||
        !stream.Read(outUpdate.updateMode) || !stream.ReadBit(outUpdate.hasRowID))
        return false;
    if (outUpdate.hasRowID && !stream.Read(outUpdate.rowID)) return false;
    if (!stream.Read(cellCount)) return false;
    for (uint32_t i = 0; i < cellCount; ++i) {
        UpdateCell cell;
        if (!ReadName(stream, cell.columnName) || !stream.Read(cell.columnType) ||
            !ReadTableCell(stream, cell.columnType, cell.cell))
            return false;
        outUpdate.cells.push_back(std::move(cell));
    }
    return true;
}

void WriteTableRowRemoval(BitStream& stream, const TableRowRemoval& removal) {
    WriteName(stream, removal.tableName);
    WritePassword(stream, removal.password);
    stream.Write(removal.rowID);
}

bool ReadTableRowRemoval(BitStream& stream, TableRowRemoval& outRemoval) {
    outRemoval = TableRowRemoval();
    // The && chain runs left to right, which keeps the reads in wire order and stops at the first
    // failure. The row ID follows unconditionally, unlike in an update.
    return ReadName(stream, outRemoval.tableName) && ReadPassword(stream, outRemoval.password) &&
           stream.Read(outRemoval.rowID);
}

}  // namespace tavix::net
