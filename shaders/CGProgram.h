// CGProgram: a text asset of shader program source; the player only loads it and never looks inside.
#pragma once

#include <string>

#include "scripting/TextAsset.h"

class CGProgram : public TextAsset
{
    using Super = TextAsset;

public:
    static constexpr int32_t kClassID = ClassIDs::CGProgram;

    CGProgram(MemoryLabel label, ObjectCreationMode mode);
    ~CGProgram() override;

    int32_t GetClassID() const override { return ClassIDs::CGProgram; }
    // The script-name string: nothing in the player sets it, so it is always empty here.
    const std::string& GetScriptClassName() const override { return scriptName; }
    const std::string& GetScriptName() const { return scriptName; }

    // Stored exactly as a text asset, and its type tree names the type "TextAsset"; the two strings below are
    // not stored. Reading, writing and remapping are the text asset's own.
    void SerializeTypeTree(TypeTreeBuilder& builder) override;

    static void RegisterClass();

private:
    std::string sourceText;  // not read by any operation
    std::string scriptName;
};
