// Tests of occlusion data through tavix-data: a scene settings object's "occlusion" member bakes the described
// cells, objects and portals into data the kit reads back with their user IDs, the reference arrays name the
// described renderer and portal, the dump rebuilds the same bytes, and faulty members stop the build.
#include "tools/tests/DataToolDump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kits/occlusion/OcclusionKit.h"
#include "serialize/JSONValue.h"

namespace
{
// A renderer (path ID 13) in cell 1 and a portal (path ID 22) joining cells 0 and 1; the occlusion member is
// spliced in.
std::string Level(const std::string& occlusionClass, const std::string& occlusion)
{
    // The settings object is the seventh in the list, so messages name it objects[6] and the dump
    // is read at index 6. Adding or moving an object here shifts both. The occlusion text goes in
    // unquoted, beside "class" and not under "fields", so it must be a complete JSON value.
    return R"({"objects": [
        {"id": "go", "class": "GameObject", "pathID": 10, "fields": {"m_Name": "Box", "m_IsActive": true,
         "m_Component": [{"first": 4, "second": "@t"}, {"first": 23, "second": "@r"}]}},
        {"id": "t", "class": "Transform", "pathID": 11, "fields": {"m_GameObject": "@go"}},
        {"id": "r", "class": "MeshRenderer", "pathID": 13, "fields": {"m_GameObject": "@go"}},
        {"id": "door", "class": "GameObject", "pathID": 20, "fields": {"m_Name": "Door", "m_IsActive": true,
         "m_Component": [{"first": 4, "second": "@dt"}, {"first": 41, "second": "@p"}]}},
        {"id": "dt", "class": "Transform", "pathID": 21, "fields": {"m_GameObject": "@door"}},
        {"id": "p", "class": "OcclusionPortal", "pathID": 22, "fields": {"m_GameObject": "@door", "m_Open": false}},
        {"class": ")" + occlusionClass + R"(", "pathID": 30, "occlusion": )" + occlusion + "}]}";
}

// The two boxes touch at x = 4: cell 0 covers x from 0 to 4 and cell 1 from 4 to 9. The text is a
// bare member without braces, so it is only valid inside an object.
const char* const kCells = R"("cells": [{"min": {"x": 0, "y": 0, "z": 0}, "max": {"x": 4, "y": 2, "z": 4}},
                                        {"min": {"x": 4, "y": 0, "z": 0}, "max": {"x": 9, "y": 2, "z": 4}}])";
// The box spans x from 5 to 6, inside cell 1's range of 4 to 9, so the cell index agrees with the
// position.
const char* const kObject =
    R"({"renderer": "@r", "cell": 1, "min": {"x": 5, "y": 0, "z": 1}, "max": {"x": 6, "y": 1, "z": 2}})";
// The box runs from x = 3.9 to 4.1 and so straddles the face at x = 4 that the two cells share.
const char* const kPortal =
    R"({"portal": "@p", "cells": [0, 1], "min": {"x": 3.9, "y": 0, "z": 1}, "max": {"x": 4.1, "y": 2, "z": 3}})";

// Each argument is the text of one JSON object and becomes the single element of its array, so a
// faulty case can swap one and keep the other valid.
std::string Occlusion(const std::string& object, const std::string& portal)
{
    // The first piece must be a std::string, since two plain character pointers can't be joined
    // with +.
    return std::string("{") + kCells + ", \"objects\": [" + object + "], \"portals\": [" + portal + "]}";
}
} // namespace

// Follows one level through build and dump, then checks the result from two sides: the baked bytes
// as the kit loads them, and the reference arrays as the dump lists them.
TEST(DataToolOcclusion, DescribedLevelBakesIntoTheSceneSettings)
{
    const std::string description = TempPath("occlusion.json");
    const std::string built = TempPath("occlusion.assets");
    WriteWholeFile(description, Level("SceneSettings", Occlusion(kObject, kPortal)));
    const ToolRun build = RunTool("build " + description + " " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    // A successful build must also be silent, so a mere warning on the error stream fails the
    // test.
    EXPECT_EQ(build.err, "");

    JSONValue document;
    DumpBuiltFile(built, document, "occlusion-rebuilt");
    // Stops here if the dump helper failed fatally, before the lookups below dereference their
    // results.
    ASSERT_FALSE(HasFatalFailure());
    const JSONValue& settings = (*document.Find("objects"))[6];
    ASSERT_EQ(settings.Find("class")->GetText(), "SceneSettings");
    const JSONValue& fields = *settings.Find("fields");
    EXPECT_EQ(MemberNames(fields),
              (std::vector<std::string>{"m_PVSData", "m_PVSObjectsArray", "m_PVSPortalsArray"}));
    // The dump gives the data as an array of integers, one per byte, which are packed back into a
    // buffer for the kit.
    std::vector<uint8_t> bytes;
    const JSONValue& data = *fields.Find("m_PVSData");
    for (size_t i = 0; i < data.Size(); ++i)
    {
        int64_t value = -1;
        ASSERT_TRUE(data[i].GetInteger(value));
        bytes.push_back(static_cast<uint8_t>(value));
    }
    // 24 header bytes, two cells of 24, one object of 32, one gate of 36.
    ASSERT_EQ(bytes.size(), 24u + 48u + 32u + 36u);
    namespace to = tavix::occlusion;
    // The loaded data is released by hand below. After the null check only EXPECT is used, which
    // doesn't return early, so the release is always reached.
    to::OcclusionData* loaded = to::LoadOcclusionData(bytes.data(), bytes.size());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(to::GetClusterCount(loaded), 2);
    EXPECT_EQ(to::GetObjectCount(loaded), 1);
    // User IDs run through the objects first and then the portals, so the renderer has 0.
    // Subtracting the object count from a gate's ID gives its place in the portal array: 1 - 1 =
    // 0.
    EXPECT_EQ(to::GetObjectUserID(loaded, 0), 0);
    EXPECT_EQ(to::GetGateCount(loaded), 1);
    EXPECT_EQ(to::GetGateUserID(loaded, 0), 1);   // one object before the first portal
    to::FreeOcclusionData(loaded);

    // Gives the path ID of a dumped reference; a missing number fails the test and leaves no path
    // ID used here equal to the starting -1.
    const auto pathID = [](const JSONValue& reference) {
        int64_t id = -1;
        EXPECT_TRUE(reference.Find("pathID")->GetInteger(id));
        return id;
    };
    // The size is asserted first because element 0 is read on the next line.
    ASSERT_EQ(fields.Find("m_PVSObjectsArray")->Size(), 1u);
    EXPECT_EQ(pathID((*fields.Find("m_PVSObjectsArray"))[0]), 13);
    ASSERT_EQ(fields.Find("m_PVSPortalsArray")->Size(), 1u);
    EXPECT_EQ(pathID((*fields.Find("m_PVSPortalsArray"))[0]), 22);
}

// Runs the build on one faulty description after another and expects both a failing exit status
// and the message that names the fault.
TEST(DataToolOcclusion, FaultyMembersStopTheBuild)
{
    struct Case
    {
        const char* name;
        std::string text;
        // Matched as a part of the error output, so text around it doesn't matter, but the object
        // path and quotes within it do.
        const char* error;
    };
    const std::string noCells = R"({"objects": []})";
    // Most cases spoil one detail of the valid level. Cell 2 is just past the end, as two cells
    // allow only 0 and 1. "@t" and "@r" do name objects of the level, so those cases test the
    // class of the target, not a missing name. For the box with min above max only x is reversed
    // (7 against 6), so one axis must be enough.
    const Case cases[] = {
        {"on another class", Level("RenderSettings", Occlusion(kObject, kPortal)),
         "\"occlusion\" belongs on a SceneSettings"},
        {"without cells", Level("SceneSettings", noCells), "\"occlusion\" must be an object with a \"cells\" array"},
        {"object cell past the cells",
         Level("SceneSettings",
               Occlusion(R"({"renderer": "@r", "cell": 2, "min": {"x": 5, "y": 0, "z": 1}, "max": {"x": 6, "y": 1, "z": 2}})",
                         kPortal)),
         "objects[6].occlusion.objects[0]: a cell must be an index below 2"},
        {"renderer naming a transform",
         Level("SceneSettings",
               Occlusion(R"({"renderer": "@t", "cell": 1, "min": {"x": 5, "y": 0, "z": 1}, "max": {"x": 6, "y": 1, "z": 2}})",
                         kPortal)),
         "objects[6].occlusion.objects[0].renderer: must name a Renderer of this description"},
        {"portal naming a renderer",
         Level("SceneSettings",
               Occlusion(kObject, R"({"portal": "@r", "cells": [0, 1], "min": {"x": 3.9, "y": 0, "z": 1}, "max": {"x": 4.1, "y": 2, "z": 3}})")),
         "objects[6].occlusion.portals[0].portal: must name an OcclusionPortal of this description"},
        {"portal with one cell",
         Level("SceneSettings",
               Occlusion(kObject, R"({"portal": "@p", "cells": [0], "min": {"x": 3.9, "y": 0, "z": 1}, "max": {"x": 4.1, "y": 2, "z": 3}})")),
         "objects[6].occlusion.portals[0]: \"cells\" must be the two cells the portal joins"},
        {"min above max",
         Level("SceneSettings",
               Occlusion(R"({"renderer": "@r", "cell": 1, "min": {"x": 7, "y": 0, "z": 1}, "max": {"x": 6, "y": 1, "z": 2}})",
                         kPortal)),
         "objects[6].occlusion.objects[0]: \"min\" lies above \"max\""},
        {"corner without z",
         Level("SceneSettings",
               Occlusion(R"({"renderer": "@r", "cell": 1, "min": {"x": 5, "y": 0}, "max": {"x": 6, "y": 1, "z": 2}})",
                         kPortal)),
         "objects[6].occlusion.objects[0]: \"min\" must be {\"x\": number, \"y\": number, \"z\": number}"},
    };
    for (const Case& c : cases)
    {
        // The cases share these two paths, which works because they run in turn and each writes
        // its description before building.
        const std::string description = TempPath("occlusion-bad.json");
        const std::string built = TempPath("occlusion-bad.assets");
        WriteWholeFile(description, c.text);
        const ToolRun build = RunTool("build " + description + " " + built);
        // EXPECT lets the remaining cases run after a failure, and the case name tells which one
        // failed.
        EXPECT_NE(build.exitStatus, 0) << c.name;
        EXPECT_NE(build.err.find(c.error), std::string::npos) << c.name << ": " << build.err;
    }
}
