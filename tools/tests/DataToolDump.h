// DataToolDump: a built file's dump parsed, checked to build the same bytes again, and the member names of a
// dumped object in their order.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serialize/JSONValue.h"
#include "tools/tests/DataToolRun.h"

// The dump of a built file, parsed; and the file built again from that dump, which must give the same bytes.
inline void DumpBuiltFile(const std::string& built, JSONValue& outDocument, const std::string& rebuiltName)
{
    const ToolRun dump = RunTool("dump " + built);
    ASSERT_EQ(dump.exitStatus, 0) << dump.err;
    std::string error;
    ASSERT_TRUE(ParseJSON(dump.out, outDocument, error)) << error;
    const std::string redescribed = TempPath(rebuiltName + ".json");
    const std::string rebuilt = TempPath(rebuiltName + ".assets");
    WriteWholeFile(redescribed, dump.out);
    const ToolRun rebuild = RunTool("build " + redescribed + " " + rebuilt);
    ASSERT_EQ(rebuild.exitStatus, 0) << rebuild.err;
    EXPECT_EQ(ReadWholeFile(rebuilt), ReadWholeFile(built));
}

inline std::vector<std::string> MemberNames(const JSONValue& object)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < object.Size(); ++i)
        names.push_back(object.KeyAt(i));
    return names;
}
