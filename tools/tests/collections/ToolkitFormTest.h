// ToolkitFormTest: what the tests of the sprite toolkit's forms share: a scratch Data folder whose metadata holds the
// toolkit's classes, and the dumped members they read back.
#pragma once

#include "tools/tests/DataToolRun.h"

#include "serialize/JSONValue.h"

#include "kits/ravlex/MetadataFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

// The folder with the metadata of this program's classes and a mainData naming the script assemblies.
inline void PrepareToolkitDataFolder(const std::string& folder)
{
    std::filesystem::create_directories(folder);
    std::string error;
    ASSERT_TRUE(ravlex::WriteMetadataFile(folder + "/Managed/Metadata/global-metadata.dat", error)) << error;
    WriteWholeFile(folder + "/mainData.json",
                   R"({"objects": [{"class": "MonoManager",
                       "fields": {"m_AssemblyNames": ["TavixEngine.dll", "Assembly-CSharp.dll"]}}]})");
    ASSERT_EQ(RunTool("build " + folder + "/mainData.json " + folder + "/mainData").exitStatus, 0);
}

// The file's dump as JSON; a failed dump fails the test.
inline JSONValue DumpAssetFile(const std::string& path)
{
    const ToolRun dump = RunTool("dump " + path);
    EXPECT_EQ(dump.exitStatus, 0) << dump.err;
    JSONValue document;
    std::string error;
    EXPECT_TRUE(ParseJSON(dump.out, document, error)) << error;
    return document;
}

inline float FloatMember(const JSONValue& value, const char* key)
{
    float out = NAN;
    const JSONValue* member = value.Find(key);
    EXPECT_TRUE(member != nullptr && member->GetFloat(out)) << key;
    return out;
}

inline int64_t IntegerMember(const JSONValue& value, const char* key)
{
    int64_t out = -1;
    const JSONValue* member = value.Find(key);
    EXPECT_TRUE(member != nullptr && member->GetInteger(out)) << key;
    return out;
}
