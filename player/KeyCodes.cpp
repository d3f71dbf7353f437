// KeyCodes: the 570 key codes of the input manager and the two tables between codes and key names.
#include "player/KeyCodes.h"

#include <map>

#include "core/FormatString.h"

namespace
{
struct KeyNameTables
{
    std::map<int32_t, std::string> namesByCode;
    std::map<std::string, int32_t> codesByName;
};

KeyNameTables* gKeyNameTables = nullptr;
const std::string kKeyCodeNoName;

struct FixedKeyName
{
    int32_t code;
    const char* name;
};

// Codes outside the generated runs below.
constexpr FixedKeyName kFixedKeyNames[] = {
    {8, "backspace"},      {9, "tab"},           {12, "clear"},        {13, "return"},        {19, "pause"},
    {27, "escape"},        {32, "space"},        {127, "delete"},      {266, "[.]"},          {267, "[/]"},
    {268, "[*]"},          {269, "[-]"},         {270, "[+]"},         {271, "enter"},        {272, "equals"},
    {273, "up"},           {274, "down"},        {275, "right"},       {276, "left"},         {277, "insert"},
    {278, "home"},         {279, "end"},         {280, "page up"},     {281, "page down"},    {300, "numlock"},
    {301, "caps lock"},    {302, "scroll lock"}, {303, "right shift"}, {304, "left shift"},   {305, "right ctrl"},
    {306, "left ctrl"},    {307, "right alt"},   {308, "left alt"},    {309, "right cmd"},    {310, "left cmd"},
    {311, "left super"},   {312, "right super"}, {313, "alt gr"},      {314, "compose"},      {315, "help"},
    {316, "print screen"}, {317, "sys req"},     {318, "break"},       {319, "menu"},         {320, "power"},
    {321, "euro"},         {322, "undo"},
};

// Printable characters named by themselves: 33-64 except 37 ('%'), 91-96 and the lower-case letters.
bool KeyCodeIsOwnCharacter(int32_t code)
{
    return (code >= 33 && code <= 64 && code != 37) || (code >= 91 && code <= 96) || (code >= 97 && code <= 122);
}

void KeyCodeFillNames(std::map<int32_t, std::string>& names)
{
    for (const FixedKeyName& key : kFixedKeyNames)
        names[key.code] = key.name;
    for (int32_t code = 33; code <= 122; ++code)
        if (KeyCodeIsOwnCharacter(code))
            names[code] = std::string(1, static_cast<char>(code));
    for (int32_t i = 0; i < 96; ++i)
        names[160 + i] = FormatString("world %d", i);
    for (int32_t i = 0; i < 10; ++i)
        names[256 + i] = FormatString("[%d]", i);
    for (int32_t i = 0; i < 15; ++i)
        names[282 + i] = FormatString("f%d", i + 1);
    for (int32_t i = 0; i < 7; ++i)
        names[kMouseButtonKeyCode + i] = FormatString("mouse %d", i);
    for (int32_t button = 0; button < kJoystickButtonsPerGroup; ++button)
        names[kJoystickButtonKeyCode + button] = FormatString("joystick button %d", button);
    for (int32_t joystick = 1; joystick < 12; ++joystick)
        for (int32_t button = 0; button < kJoystickButtonsPerGroup; ++button)
            names[kJoystickButtonKeyCode + kJoystickButtonsPerGroup * joystick + button] =
                FormatString("joystick %d button %d", joystick, button);
}

const KeyNameTables& KeyCodeTables()
{
    if (gKeyNameTables == nullptr)
        BuildKeyNameTables();
    return *gKeyNameTables;
}
} // namespace

void BuildKeyNameTables()
{
    if (gKeyNameTables != nullptr)
        return;
    gKeyNameTables = new KeyNameTables();
    KeyCodeFillNames(gKeyNameTables->namesByCode);
    // Ascending code order: were a name ever given twice, the lower code would keep it.
    for (const auto& [code, name] : gKeyNameTables->namesByCode)
        gKeyNameTables->codesByName.try_emplace(name, code);
}

void FreeKeyNameTables()
{
    delete gKeyNameTables;
    gKeyNameTables = nullptr;
}

int32_t KeyNameToCode(const std::string& name)
{
    const auto& codes = KeyCodeTables().codesByName;
    auto it = codes.find(name);
    return it != codes.end() ? it->second : 0;
}

const std::string& KeyCodeToName(int32_t code)
{
    const auto& names = KeyCodeTables().namesByCode;
    auto it = names.find(code);
    return it != names.end() ? it->second : kKeyCodeNoName;
}
