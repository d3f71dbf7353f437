// DataToolRun: runs the built tavix-data program with its output captured, and the files the tests hand it.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/ScratchPaths.h"

struct ToolRun
{
    int exitStatus = -1;
    std::string out;
    std::string err;
};

inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream stream(path, std::ios::binary);
    stream << bytes;
}

inline std::string TempPath(const std::string& name)
{
    const std::string path = testing::TempDir() + "tavix_data_" + std::to_string(::getpid()) + "_" + name;
    // The tool writes the pixels of an assets file into a resource file beside it.
    RemoveAtExit(path + ".resS");
    return RemoveAtExit(path);
}

inline ToolRun RunTool(const std::string& arguments)
{
    const std::string out = TempPath("stdout");
    const std::string err = TempPath("stderr");
    const std::string command = std::string(TAVIX_DATA_TOOL) + " " + arguments + " >" + out + " 2>" + err;
    const int status = std::system(command.c_str());
    ToolRun run;
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadWholeFile(out);
    run.err = ReadWholeFile(err);
    return run;
}

// A description the build refuses, and its message after "tavix-data: <path>: ".
struct BuildRefusal
{
    const char* name;
    const char* description;
    const char* message;
};

// Each exits 1 with its message and writes nothing; fileName names the scratch files.
inline void ExpectBuildRefusals(const std::vector<BuildRefusal>& cases, const std::string& fileName)
{
    const std::string description = TempPath(fileName + ".json");
    const std::string output = TempPath(fileName + ".assets");
    for (const BuildRefusal& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::remove(output.c_str());
        WriteWholeFile(description, c.description);
        const ToolRun run = RunTool("build " + description + " " + output);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.err, "tavix-data: " + description + ": " + c.message + "\n");
        EXPECT_FALSE(std::ifstream(output).good());
    }
}
