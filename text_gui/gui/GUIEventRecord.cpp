// GUIEventRecord: copies own their command name.
#include "text_gui/gui/GUIEventRecord.h"

#include "core/MemoryManager.h"

#include <cstring>

namespace
{
// The result is a new kMemString block that the caller owns and must release through
// FreeCommandName. Null stays null, while an empty string still gets a one-byte block, so the two
// remain distinct.
char* DuplicateCommandName(const char* text)
{
    if (text == nullptr)
        return nullptr;
    // The terminator is counted so that memcpy carries it along: "Copy" takes 5 bytes.
    const size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(TAVIX_MALLOC(kMemString, size));
    std::memcpy(copy, text, size);
    return copy;
}

void FreeCommandName(char*& name)
{
    if (name != nullptr)
        TAVIX_FREE(kMemString, name);
    // Nulling the caller's pointer through the reference turns a repeated call into a no-op.
    name = nullptr;
}
}

GUIEventRecord::GUIEventRecord(const GUIEventRecord& other)
    : type(other.type), mousePosition(other.mousePosition), delta(other.delta), button(other.button),
      modifiers(other.modifiers), pressure(other.pressure), clickCount(other.clickCount),
      character(other.character), keyCode(other.keyCode), commandName(DuplicateCommandName(other.commandName))
{
}

GUIEventRecord& GUIEventRecord::operator=(const GUIEventRecord& other)
{
    if (this == &other)
        return *this;
    // Copied before the old name goes, so a record assigned its own name's owner stays valid.
    char* name = DuplicateCommandName(other.commandName);
    FreeCommandName(commandName);
    type = other.type;
    mousePosition = other.mousePosition;
    delta = other.delta;
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keyCode = other.keyCode;
    commandName = name;
    return *this;
}

GUIEventRecord::~GUIEventRecord()
{
    FreeCommandName(commandName);
}

void GUIEventRecord::SetCommandName(const char* text)
{
    // Duplicated before the old name is freed, because text may point into the current
    // commandName.
    char* name = DuplicateCommandName(text);
    FreeCommandName(commandName);
    commandName = name;
}

GUIEventRecord* NewGUIEventRecord()
{
    return TAVIX_NEW(GUIEventRecord, kMemDefault)();
}

// Null is accepted. The record must come from NewGUIEventRecord, whose allocation label this
// release matches; its destructor frees the command name.
void DeleteGUIEventRecord(GUIEventRecord* record)
{
    if (record != nullptr)
        TAVIX_DELETE(record, kMemDefault);
}
