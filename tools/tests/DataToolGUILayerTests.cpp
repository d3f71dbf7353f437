// Tests of GUI layers and GUI textures through tavix-data: a camera's game object carries a layer, an element a GUI
// texture; the dump lists the stored fields in order with the class defaults and builds the same bytes again.
#include "tools/tests/DataToolDump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serialize/JSONValue.h"

// A camera's GameObject carries two GUILayers: one leaves m_Enabled out, the other sets it to
// false. Reading both back shows in one run that the omitted field gets its default and that a
// stored false survives. The path IDs are fixed in the description so that the checks after the
// dump can name them.
TEST(DataToolGUILayer, LayersOnCamerasBuildAndTheDumpRebuildsTheSameBytes)
{
    const std::string description = TempPath("gui-layer.json");
    const std::string built = TempPath("gui-layer.assets");
    // "@name" refers to the object whose "id" is that name, so "@cam" comes back from the dump as
    // path ID 1. The number beside each component is its class ID, and the two layers share 92.
    WriteWholeFile(description, R"({"objects": [
        {"id": "cam", "class": "GameObject", "pathID": 1, "fields": {"m_Name": "Camera", "m_IsActive": true,
         "m_Component": [{"first": 4, "second": "@t"}, {"first": 20, "second": "@c"}, {"first": 92, "second": "@on"},
                         {"first": 92, "second": "@off"}]}},
        {"id": "t", "class": "Transform", "pathID": 2, "fields": {"m_GameObject": "@cam"}},
        {"id": "c", "class": "Camera", "pathID": 3, "fields": {"m_GameObject": "@cam"}},
        {"id": "on", "class": "GUILayer", "pathID": 4, "fields": {"m_GameObject": "@cam"}},
        {"id": "off", "class": "GUILayer", "pathID": 5, "fields": {"m_GameObject": "@cam", "m_Enabled": false}}]})");
    // The error stream has to be empty as well as the exit status zero, so a build that succeeds
    // but prints a complaint still fails the test.
    const ToolRun build = RunTool("build " + description + " " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    EXPECT_EQ(build.err, "");

    JSONValue document;
    DumpBuiltFile(built, document, "gui-layer-rebuilt");
    // A fatal assertion inside a helper ends only that helper. Without this check the test would
    // go on to read a document that may never have been filled.
    ASSERT_FALSE(HasFatalFailure());
    const JSONValue& objects = *document.Find("objects");
    ASSERT_EQ(objects.Size(), 5u);
    // Holds one entry per GUILayer, in dump order. The comparison after the loop therefore checks
    // the number of layers and their order as well as the values.
    std::vector<bool> enabled;
    for (size_t i = 0; i < objects.Size(); ++i)
    {
        if (objects[i].Find("class")->GetText() != "GUILayer")
            continue;
        double classID = 0.0;
        ASSERT_TRUE(objects[i].Find("classID")->GetDouble(classID));
        EXPECT_EQ(classID, 92.0);
        const JSONValue& fields = *objects[i].Find("fields");
        // The names are compared as an ordered list, so a swapped, extra or missing field fails.
        // The first layer never mentioned m_Enabled, yet the dump must list it.
        EXPECT_EQ(MemberNames(fields), (std::vector<std::string>{"m_GameObject", "m_Enabled"}));
        double gameObject = 0.0;
        ASSERT_TRUE(fields.Find("m_GameObject")->Find("pathID")->GetDouble(gameObject));
        EXPECT_EQ(gameObject, 1.0);
        enabled.push_back(fields.Find("m_Enabled")->GetBool());
    }
    // Objects dump in path ID order: the default layer is enabled.
    EXPECT_EQ(enabled, (std::vector<bool>{true, false}));
}

// The object has nothing but a class and a path ID, so the class is the only thing left to object
// to. The test wants a failing exit status and the class name in the message, and leaves the exact
// wording open.
TEST(DataToolGUILayer, TheElementBaseCannotBeDescribed)
{
    const std::string description = TempPath("gui-element.json");
    WriteWholeFile(description, R"({"objects": [{"class": "GUIElement", "pathID": 1}]})");
    const ToolRun build = RunTool("build " + description + " " + TempPath("gui-element.assets"));
    EXPECT_NE(build.exitStatus, 0);
    EXPECT_NE(build.err.find("GUIElement"), std::string::npos) << build.err;
}

// Some fields are set and others left out on purpose: the left and top borders are given while
// right, bottom and the colour are not. The dump has to show the given values beside the defaults
// of the rest.
TEST(DataToolGUILayer, GUITextureStoresItsFieldsInOrderWithTheResetDefaults)
{
    const std::string description = TempPath("gui-texture.json");
    const std::string built = TempPath("gui-texture.assets");
    // The texture is a single pixel whose four data bytes match m_CompleteImageSize of 4. It is
    // there so that m_Texture has a real object to refer to.
    WriteWholeFile(description, R"({"objects": [
        {"id": "image", "class": "Texture2D", "pathID": 1, "fields": {"m_Name": "Frame", "m_Width": 1, "m_Height": 1,
         "m_CompleteImageSize": 4, "m_TextureFormat": 4, "m_ImageCount": 1, "m_TextureDimension": 2,
         "image data": {"bytes": [10, 20, 30, 255]}}},
        {"id": "go", "class": "GameObject", "pathID": 2, "fields": {"m_Name": "Panel", "m_IsActive": true,
         "m_Component": [{"first": 4, "second": "@t"}, {"first": 131, "second": "@panel"}]}},
        {"id": "t", "class": "Transform", "pathID": 3, "fields": {"m_GameObject": "@go"}},
        {"id": "panel", "class": "GUITexture", "pathID": 4, "fields": {"m_GameObject": "@go", "m_Texture": "@image",
         "m_PixelInset": {"x": -8, "y": -4, "width": 16, "height": 8}, "m_LeftBorder": 3, "m_TopBorder": 2}}]})");
    const ToolRun build = RunTool("build " + description + " " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    EXPECT_EQ(build.err, "");

    JSONValue document;
    DumpBuiltFile(built, document, "gui-texture-rebuilt");
    ASSERT_FALSE(HasFatalFailure());
    const JSONValue& objects = *document.Find("objects");
    // The object is searched for by class, so its place in the dump does not matter. The pointer
    // stays null when there is no GUITexture, and the assertion after the loop stops the test
    // before it is dereferenced.
    const JSONValue* fields = nullptr;
    for (size_t i = 0; i < objects.Size(); ++i)
        if (objects[i].Find("class")->GetText() == "GUITexture")
            fields = objects[i].Find("fields");
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(MemberNames(*fields),
              (std::vector<std::string>{"m_GameObject", "m_Enabled", "m_Texture", "m_Color", "m_PixelInset",
                                        "m_LeftBorder", "m_RightBorder", "m_TopBorder", "m_BottomBorder"}));
    // GoogleTest's ASSERT macros need a void function, so this helper uses EXPECT and carries on
    // after a failed read. The starting -1 is not a value expected below, which keeps an unread
    // number from passing as a right one.
    const auto number = [&](const JSONValue& value) {
        double out = -1.0;
        EXPECT_TRUE(value.GetDouble(out));
        return out;
    };
    EXPECT_EQ(number(*fields->Find("m_Texture")->Find("pathID")), 1.0);
    // The description has no m_Color, so all four channels, alpha included, must be the default.
    // 0.5 is exact in binary, so plain equality works.
    for (const char* channel : {"r", "g", "b", "a"})
        EXPECT_EQ(number(*fields->Find("m_Color")->Find(channel)), 0.5) << channel;
    EXPECT_EQ(number(*fields->Find("m_PixelInset")->Find("x")), -8.0);
    EXPECT_EQ(number(*fields->Find("m_PixelInset")->Find("height")), 8.0);
    // The two given borders differ, 3 and 2, and the other two must be 0. A mix-up between left,
    // right, top and bottom would change at least one of these four results.
    EXPECT_EQ(number(*fields->Find("m_LeftBorder")), 3.0);
    EXPECT_EQ(number(*fields->Find("m_RightBorder")), 0.0);
    EXPECT_EQ(number(*fields->Find("m_TopBorder")), 2.0);
    EXPECT_EQ(number(*fields->Find("m_BottomBorder")), 0.0);
}

// Only the text, the anchor and the pixel offset are given, besides the GameObject. The remaining
// fields must appear in the dump anyway, and those with a checked value show the class defaults.
TEST(DataToolGUILayer, GUITextStoresItsFieldsInOrderWithTheClassDefaults)
{
    const std::string description = TempPath("gui-text.json");
    const std::string built = TempPath("gui-text.assets");
    WriteWholeFile(description, R"({"objects": [
        {"id": "go", "class": "GameObject", "pathID": 1, "fields": {"m_Name": "Label", "m_IsActive": true,
         "m_Component": [{"first": 4, "second": "@t"}, {"first": 132, "second": "@label"}]}},
        {"id": "t", "class": "Transform", "pathID": 2, "fields": {"m_GameObject": "@go"}},
        {"id": "label", "class": "GUIText", "pathID": 3, "fields": {"m_GameObject": "@go", "m_Text": "Score",
         "m_Anchor": 8, "m_PixelOffset": {"x": 10, "y": -5}}}]})");
    const ToolRun build = RunTool("build " + description + " " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    EXPECT_EQ(build.err, "");

    JSONValue document;
    DumpBuiltFile(built, document, "gui-text-rebuilt");
    ASSERT_FALSE(HasFatalFailure());
    const JSONValue& objects = *document.Find("objects");
    const JSONValue* fields = nullptr;
    for (size_t i = 0; i < objects.Size(); ++i)
        if (objects[i].Find("class")->GetText() == "GUIText")
            fields = objects[i].Find("fields");
    ASSERT_NE(fields, nullptr);
    // m_Font and m_Material are listed even though the description refers to no font or material:
    // an unset reference still takes its place in the stored order.
    EXPECT_EQ(MemberNames(*fields),
              (std::vector<std::string>{"m_GameObject", "m_Enabled", "m_Text", "m_Anchor", "m_Alignment",
                                        "m_PixelOffset", "m_LineSpacing", "m_TabSize", "m_Font", "m_Material",
                                        "m_FontSize", "m_FontStyle", "m_Color", "m_PixelCorrect", "m_RichText"}));
    const auto number = [&](const JSONValue& value) {
        double out = -1.0;
        EXPECT_TRUE(value.GetDouble(out));
        return out;
    };
    EXPECT_EQ(fields->Find("m_Text")->GetText(), "Score");
    EXPECT_EQ(number(*fields->Find("m_Anchor")), 8.0);
    EXPECT_EQ(number(*fields->Find("m_Alignment")), 0.0);
    EXPECT_EQ(number(*fields->Find("m_PixelOffset")->Find("y")), -5.0);
    EXPECT_EQ(number(*fields->Find("m_LineSpacing")), 1.0);
    EXPECT_EQ(number(*fields->Find("m_TabSize")), 4.0);
    // 4294967295 is 0xFFFFFFFF, all four colour bytes at 255. The colour here is one packed
    // number, unlike the GUITexture's separate r, g, b and a. A double holds every 32-bit integer
    // exactly, so the comparison loses nothing.
    EXPECT_EQ(number(*fields->Find("m_Color")->Find("rgba")), 4294967295.0);
    EXPECT_TRUE(fields->Find("m_PixelCorrect")->GetBool());
    EXPECT_TRUE(fields->Find("m_RichText")->GetBool());
}
