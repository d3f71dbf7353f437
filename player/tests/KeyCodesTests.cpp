// Tests of the key-code table: which codes have names, the names themselves, and the lookups both ways.
#include "player/KeyCodes.h"

#include <gtest/gtest.h>

#include <set>

TEST(KeyCodes, NamesAndCodesMatchBothWays)
{
    struct KeyCase
    {
        int32_t code;
        const char* name;
    };
    // Many rows sit at the ends of a run of codes, so a shifted run shows up. Joystick buttons
    // come in blocks of 20: joystick 11 button 19 is 350 + 10 * 20 + 19 = 569, the last code.
    const KeyCase cases[] = {
        {8, "backspace"},        {9, "tab"},           {12, "clear"},          {13, "return"},
        {19, "pause"},           {27, "escape"},       {32, "space"},          {33, "!"},
        {34, "\""},              {36, "$"},            {38, "&"},              {39, "'"},
        {47, "/"},               {48, "0"},            {57, "9"},              {58, ":"},
        {64, "@"},               {91, "["},            {92, "\\"},             {93, "]"},
        {96, "`"},               {97, "a"},            {122, "z"},             {127, "delete"},
        {160, "world 0"},        {255, "world 95"},    {256, "[0]"},           {265, "[9]"},
        {266, "[.]"},            {270, "[+]"},         {271, "enter"},         {272, "equals"},
        {273, "up"},             {276, "left"},        {281, "page down"},     {282, "f1"},
        {296, "f15"},            {300, "numlock"},     {306, "left ctrl"},     {310, "left cmd"},
        {313, "alt gr"},         {322, "undo"},        {323, "mouse 0"},       {329, "mouse 6"},
        {330, "joystick button 0"}, {349, "joystick button 19"}, {350, "joystick 1 button 0"},
        {369, "joystick 1 button 19"}, {569, "joystick 11 button 19"},
    };
    for (const KeyCase& c : cases)
    {
        // The two expectations are the same lines for every row, so the trace tells which key
        // failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeyCodeToName(c.code), c.name);
        EXPECT_EQ(KeyNameToCode(c.name), c.code);
    }
}

TEST(KeyCodes, FourHundredSeventyEightOfTheFiveHundredSeventyCodesHaveUniqueNames)
{
    std::set<std::string> names;
    int32_t named = 0;
    for (int32_t code = 0; code < kKeyCodeCount; ++code)
    {
        const std::string& name = KeyCodeToName(code);
        if (name.empty())
            continue;
        ++named;
        names.insert(name);
        // A name maps back to a single code, so two codes sharing a name would fail here for one
        // of them.
        EXPECT_EQ(KeyNameToCode(name), code) << name;
    }
    EXPECT_EQ(named, 478);
    EXPECT_EQ(names.size(), 478u);

    // Samples from the gaps between named codes: 297 and 299, for instance, lie between f15 (296)
    // and numlock (300).
    const int32_t unnamed[] = {0, 1, 7, 10, 11, 14, 18, 20, 26, 28, 31, 37, 65, 90, 123, 126, 128, 159, 297, 299};
    for (int32_t code : unnamed)
        EXPECT_EQ(KeyCodeToName(code), "") << code;
}

TEST(KeyCodes, UnknownNamesAndCodesReadAsNothing)
{
    // Matching is exact in case and spacing, and 0 means no match. Joystick 12 button 0 would be
    // 350 + 11 * 20 = 570, one past the last code.
    for (const char* name : {"", "Space", "SPACE", "space ", "mouse 7", "joystick 12 button 0", "%", "A", "f16"})
        EXPECT_EQ(KeyNameToCode(name), 0) << name;
    for (int32_t code : {-1, 570, 100000})
        EXPECT_EQ(KeyCodeToName(code), "") << code;
}

TEST(KeyCodes, TablesRebuildAfterBeingFreed)
{
    FreeKeyNameTables();
    // No build call comes after the free, so the lookup itself has to bring the tables back.
    EXPECT_EQ(KeyNameToCode("space"), 32);
    FreeKeyNameTables();
    BuildKeyNameTables();
    BuildKeyNameTables();
    EXPECT_EQ(KeyCodeToName(32), "space");
}
