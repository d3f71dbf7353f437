// FontTestSupport: the engine's classes for font tests (fonts, textures, materials, text meshes) with the font
// engine started, and the platform's font settings a test gives.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "object/Object.h"

class Font;

class FontTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A new font with its reset defaults; under the given instance ID, else a new one.
    Font& MakeFont(InstanceID instanceID = 0);
    template <class T>
    T& Make(int32_t classID, InstanceID instanceID = 0)
    {
        Object* object = Object::CreateFromClassID(classID, instanceID, kMemBaseObject, kCreateObjectDefault);
        object->Reset();
        return *static_cast<T*>(object);
    }

    // The device's font folders and fallback family names the font engine sees; the index is built anew.
    static void SetDeviceFonts(std::vector<std::string> folders, std::vector<std::string> fallbackNames = {});
    static std::vector<std::string> gFolders;
    static std::vector<std::string> gFallbackNames;
};

// The bytes of a file (empty when it cannot be read).
std::vector<char> ReadFileBytes(const std::string& path);
// A fresh folder under the test temporary folder, removed by the caller.
std::string MakeTemporaryFolder(const char* name);
