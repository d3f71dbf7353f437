// BuiltDataTest: a test suite over the game's built Data folder, dumped once by tavix-data for the suite.
#pragma once

#include "tests/names/check/ContentData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class BuiltDataTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_data = new content_check::ContentData();
        std::vector<std::string> errors;
        s_loaded = s_data->Load(TAVIX_DATA_FOLDER, TAVIX_DATA_TOOL, errors) && errors.empty();
    }
    static void TearDownTestSuite()
    {
        delete s_data;
        s_data = nullptr;
    }

    inline static content_check::ContentData* s_data = nullptr;
    inline static bool s_loaded = false;
};
