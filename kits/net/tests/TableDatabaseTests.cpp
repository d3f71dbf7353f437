// The table database's wire forms: tables, queries, row updates and removals read back as written, in their
// order, and cut or oversized input refused without growing anything.
#include "kits/net/BitStream.h"
#include "kits/net/TableDatabase.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tavix::net;

namespace {

// Cells belong to columns by position, so each row has three. The row IDs run 7 then 3, so a
// reader that sorted the rows would be caught.
DataTable SampleTable() {
    DataTable table;
    table.columns = {{"Port", kTableNumeric}, {"Game name", kTableText}, {"IP address", kTableBinary}};
    TableRow first{7, std::vector<TableCell>(3)};
    // The fraction would be lost if the number passed through an integer on its way.
    first.cells[0].SetNumeric(25000.5);
    first.cells[1].SetText("Evening");
    const char ip[5] = {'1', '0', '\0', 'x', '\0'};
    // The length is passed explicitly because the bytes contain zeros: a string function would
    // stop after two of the five.
    first.cells[2].SetBinary(ip, 5);
    TableRow second{3, std::vector<TableCell>(3)};  // an empty numeric cell, then the rest
    second.cells[1].SetText("");
    second.cells[2].SetBinary("ab", 2);
    table.rows = {first, second};
    return table;
}

std::vector<uint8_t> Bytes(const BitStream& stream) {
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

}  // namespace

// The same stream is written and then read from its start, since writing does not move the read
// position.
TEST(TableDatabase, ATableReadsBackCellByCellInItsOrder) {
    BitStream stream;
    const DataTable written = SampleTable();
    WriteDataTable(stream, written);
    DataTable read;
    ASSERT_TRUE(ReadDataTable(stream, read));
    // The counts are fatal checks because the loops below index by them.
    ASSERT_EQ(read.columns.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(read.columns[i].name, written.columns[i].name);
        EXPECT_EQ(read.columns[i].type, written.columns[i].type);
    }
    ASSERT_EQ(read.rows.size(), 2u);
    EXPECT_EQ(read.rows[0].rowID, 7u);
    EXPECT_EQ(read.rows[1].rowID, 3u);
    for (size_t r = 0; r < 2; ++r)
        for (size_t c = 0; c < 3; ++c) EXPECT_TRUE(read.rows[r].cells[c] == written.rows[r].cells[c]) << r << c;
    // A cell that was never set and one set to an empty text must stay distinct on the wire, so
    // emptiness cannot be inferred from a length of 0.
    EXPECT_TRUE(read.rows[1].cells[0].isEmpty);
    EXPECT_FALSE(read.rows[1].cells[1].isEmpty) << "an empty text is a value";
    EXPECT_EQ(read.rows[0].cells[2].bytes.size(), 5u) << "raw bytes keep their zeros";
    // The reader consumed exactly the bits the writer produced.
    EXPECT_EQ(stream.GetNumberOfUnreadBits(), 0u);
}

TEST(TableDatabase, EveryCutTableIsRefused) {
    BitStream stream;
    WriteDataTable(stream, SampleTable());
    const std::vector<uint8_t> whole = Bytes(stream);
    // Runs over the proper prefixes, from no bytes to one short of the whole. The full length is
    // left out because it reads back correctly.
    for (size_t length = 0; length < whole.size(); ++length) {
        BitStream cut(whole.data(), length);
        DataTable table;
        EXPECT_FALSE(ReadDataTable(cut, table)) << length << " of " << whole.size() << " bytes";
    }
}

// The bytes are written by hand to build tables whose counts contradict their content. The order
// is a column count byte, a name and type byte for each column, a 32-bit row count, then for each
// row its 32-bit ID and its cells.
TEST(TableDatabase, CountsAndLengthsBeyondTheMessageAreRefused) {
    struct Case {
        const char* what;
        std::function<void(BitStream&)> write;
    };
    const std::vector<Case> cases = {
        {"a row count beyond the bytes left",
         [](BitStream& s) {
             // With no columns a row still needs its four-byte ID, so a million rows would need
             // 4,000,000 bytes where none follow.
             s.Write(static_cast<uint8_t>(0));
             s.Write(static_cast<uint32_t>(1000000));
         }},
        {"an unknown column type",
         [](BitStream& s) {
             s.Write(static_cast<uint8_t>(1));
             StringCompressor::Instance()->EncodeString("x", kTableNameCharacters, s);
             s.Write(static_cast<uint8_t>(3));
             // A row count of 0 completes the table, leaving the column type as the reason for
             // refusal.
             s.Write(static_cast<uint32_t>(0));
         }},
        {"a cell longer than the bytes left",
         [](BitStream& s) {
             s.Write(static_cast<uint8_t>(1));
             StringCompressor::Instance()->EncodeString("x", kTableNameCharacters, s);
             s.Write(static_cast<uint8_t>(kTableText));
             s.Write(static_cast<uint32_t>(1));
             s.Write(static_cast<uint32_t>(9));
             // The set bit announces a value, so a length and its bytes follow.
             s.WriteBit(true);
             // Forty bytes are claimed and five are supplied.
             s.Write(static_cast<uint32_t>(40));
             s.Write(reinterpret_cast<const uint8_t*>("short"), 5);
         }},
        {"a cell beyond the cell limit",
         [](BitStream& s) {
             s.Write(static_cast<uint8_t>(1));
             StringCompressor::Instance()->EncodeString("x", kTableNameCharacters, s);
             s.Write(static_cast<uint8_t>(kTableBinary));
             s.Write(static_cast<uint32_t>(1));
             s.Write(static_cast<uint32_t>(9));
             s.WriteBit(true);
             s.Write(kMaxTableCellBytes + 1);
             // The claimed bytes really are present, so the length check against the message
             // passes and the cell limit itself has to refuse the table.
             const std::vector<uint8_t> filler(kMaxTableCellBytes + 1, 'a');
             s.Write(filler.data(), static_cast<uint32_t>(filler.size()));
         }},
    };
    for (const Case& c : cases) {
        BitStream stream;
        c.write(stream);
        DataTable table;
        EXPECT_FALSE(ReadDataTable(stream, table)) << c.what;
        // A refused table must not leave partly read rows for the caller to use.
        EXPECT_TRUE(table.rows.empty()) << c.what;
    }
}

// The three requests share one stream without alignment between them. A reader that took one bit
// too many or too few would throw off the requests after it.
TEST(TableDatabase, RequestsReadBackAsWritten) {
    TableRowUpdate update;
    update.tableName = "Tavix Arena";
    update.password = "key";
    update.hasRowID = true;
    // Four different bytes make a swapped byte order visible.
    update.rowID = 0x01020304;
    update.cells = {{"NAT", kTableNumeric, {}}, {"Comment", kTableText, {}}};
    update.cells[0].cell.SetNumeric(1);
    update.cells[1].cell.SetText("hello");
    TableQuery query;
    query.tableName = "Other";
    query.columns = {"Port", "Comment"};
    query.rowIDs = {9, 2};
    // The password is empty here, which is sent as a single bit; the offset computed at the end of
    // this test depends on that.
    TableRowRemoval removal{"Tavix Arena", "", 77};

    BitStream stream;
    WriteTableRowUpdate(stream, update);
    WriteTableQuery(stream, query);
    WriteTableRowRemoval(stream, removal);

    TableRowUpdate readUpdate;
    TableQuery readQuery;
    TableRowRemoval readRemoval;
    // Nothing in the stream says which request comes next, so the reads must follow the order of
    // the writes.
    ASSERT_TRUE(ReadTableRowUpdate(stream, readUpdate));
    ASSERT_TRUE(ReadTableQuery(stream, readQuery));
    ASSERT_TRUE(ReadTableRowRemoval(stream, readRemoval));
    EXPECT_EQ(readUpdate.tableName, "Tavix Arena");
    EXPECT_EQ(readUpdate.password, "key");
    EXPECT_TRUE(readUpdate.hasRowID);
    EXPECT_EQ(readUpdate.rowID, 0x01020304u);
    ASSERT_EQ(readUpdate.cells.size(), 2u);
    EXPECT_EQ(readUpdate.cells[0].columnName, "NAT");
    EXPECT_EQ(readUpdate.cells[1].cell.bytes, "hello");
    EXPECT_EQ(readQuery.tableName, "Other");
    // The query never set a password, so this checks that absence reads back as empty.
    EXPECT_TRUE(readQuery.password.empty());
    EXPECT_EQ(readQuery.columns, (std::vector<std::string>{"Port", "Comment"}));
    EXPECT_EQ(readQuery.rowIDs, (std::vector<uint32_t>{9, 2}));
    EXPECT_EQ(readRemoval.rowID, 77u);
    EXPECT_LT(stream.GetNumberOfUnreadBits(), 8u) << "only the last byte's padding is left";

    // The row ID travels big-endian right after its bit.
    BitStream single;
    // A fresh stream puts the removal at bit 0, so the offset below can be counted from its own
    // fields.
    WriteTableRowRemoval(single, removal);
    const std::vector<uint8_t> bytes = Bytes(single);
    // Name "Tavix Arena" (2 + 11 bytes), the password bit, then 77 as 32 bits from bit 105.
    BitStream check(bytes.data(), bytes.size());
    // The name takes 13 bytes, or 104 bits, and the password bit is one more. The row ID therefore
    // starts in the middle of a byte and is read without aligning.
    check.SetReadOffset((2 + 11) * 8 + 1);
    uint32_t rowID = 0;
    ASSERT_TRUE(check.Read(rowID));
    EXPECT_EQ(rowID, 77u);
}
