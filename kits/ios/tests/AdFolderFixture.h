// AdFolderFixture: writes an ads folder for tests: solid-colour PNG creatives and a schedule, read by the shared ad
// server.
#pragma once

#include "kits/ios/AdServer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace ioskit_test
{
// An RGB PNG of one colour, written by libpng.
inline void WriteSolidPng(const std::string& path, uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(size_t(width) * height * 3);
    for (size_t i = 0; i < pixels.size(); i += 3)
    {
        pixels[i] = r;
        pixels[i + 1] = g;
        pixels[i + 2] = b;
    }
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr));
}

// Writes the schedule into the folder and points the shared server at it.
inline void ConfigureAdFolder(const std::string& folder, const std::string& schedule)
{
    std::ofstream(folder + "/" + ioskit::kAdScheduleFileName, std::ios::binary | std::ios::trunc) << schedule;
    std::string error;
    ASSERT_TRUE(ioskit::AdServer::Shared().Configure(folder, error)) << error;
}
}
