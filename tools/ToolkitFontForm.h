// ToolkitFontForm: the "toolkitFont" member of a description read into a request: the face file, the size, the
// character set, the sheet's and material's ids and the optional gradient.
#pragma once

#include "serialize/JSONValue.h"
#include "tools/ToolkitFontSheet.h"

#include <cstdint>
#include <string>

struct ToolkitFontForm
{
    std::string where;               // "objects[3]: \"toolkitFont\"", for messages
    std::string name;                // the sheet texture's and the material's names
    std::string sheetID, materialID; // the ids of the objects the form adds
    JSONValue shader;                // the material's m_Shader, a reference as written
    std::string facePath;            // inside the description's folder
    // Exactly one of these gives the set: the text itself, a UTF-8 text file, or the "characters" member of a
    // font source file (NAME.font.json) the content generator writes.
    std::string characterText;
    std::string characterFile;
    std::string fontSourceFile;
    std::string gradientImage;       // empty: no gradient
    std::string gradientID;
    int32_t gradientCount = 1;
    ToolkitFontRequest request;      // all but the characters, which come once the files are read
};

// The member's shape and ranges only; no file is read. False naming the member at fault.
bool ReadToolkitFontForm(const JSONValue& member, const std::string& where, ToolkitFontForm& outForm,
                         std::string& outError);
// The set from UTF-8 text: control characters dropped, ascending and unique. False for text that is not UTF-8 or
// holds more than kToolkitMaxCharacters characters.
bool ReadToolkitFontCharacters(std::string_view text, ToolkitFontRequest& inOutRequest, std::string& outError);
