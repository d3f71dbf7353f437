// ScreenshotCapture: the pending request, the read-back of the frame and the PNG writer thread.
#include "gfx/ScreenshotCapture.h"

#include "core/ImageBlitter.h"
#include "core/Log.h"
#include "core/TextureFormat.h"
#include "core/Thread.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// C strings from malloc, freed once taken.
char* s_ScreenshotPath = nullptr;
int32_t s_ScreenshotSuperSize = 0;
Thread s_ScreenshotWriter;

struct ScreenshotJob
{
    std::string path;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba; // bottom row first, as read back
};

bool ScreenshotWritePNG(const ScreenshotJob& job)
{
    FILE* file = std::fopen(job.path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool written = false;
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0)
    {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(job.width), static_cast<png_uint_32>(job.height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // RGB24: alpha dropped; the file's first row is the frame's top row.
        std::vector<uint8_t> row(static_cast<size_t>(job.width) * 3);
        BlitImage rowImage;
        rowImage.Init(job.width, 1, job.width * 3, GetPixelFormatDesc(kTexFormatRGB24), row.data());
        const PixelFormatDesc rgba = GetPixelFormatDesc(kTexFormatRGBA32);
        for (int32_t y = job.height - 1; y >= 0; --y)
        {
            BlitImage frameRow;
            frameRow.Init(job.width, 1, job.width * 4, rgba,
                          const_cast<uint8_t*>(job.rgba.data()) + static_cast<size_t>(y) * job.width * 4);
            BlitImages(rowImage, frameRow, kBlitCopy);
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    return std::fclose(file) == 0 && written;
}

void* ScreenshotWriterMain(void* userData)
{
    ScreenshotJob* job = static_cast<ScreenshotJob*>(userData);
    if (!ScreenshotWritePNG(*job))
        ErrorString("Failed to store screen shot");
    delete job;
    return nullptr;
}
} // namespace

void RequestScreenshot(const char* path, int32_t superSize)
{
    std::free(s_ScreenshotPath);
    s_ScreenshotPath = path != nullptr ? strdup(path) : nullptr;
    s_ScreenshotSuperSize = superSize;
}

bool IsScreenshotPending()
{
    return s_ScreenshotPath != nullptr;
}

void CapturePendingScreenshot()
{
    if (s_ScreenshotPath == nullptr)
        return;
    // Super-sampling re-renders the cameras with shifted projections; without them the frame is taken at
    // screen size.
    ScreenshotJob* job = nullptr;
    GfxDevice* device = GetMainGfxDeviceNoCheck();
    RenderSurfaceBase* target = device != nullptr ? device->GetActiveColorSurface(0) : nullptr;
    if (target != nullptr && target->width > 0 && target->height > 0)
    {
        job = new ScreenshotJob{s_ScreenshotPath, target->width, target->height, {}};
        job->rgba.resize(static_cast<size_t>(job->width) * job->height * 4);
        if (!device->ReadbackPixels(GfxRectInt{0, 0, job->width, job->height}, job->rgba.data()))
        {
            delete job;
            job = nullptr;
        }
    }
    if (job != nullptr)
    {
        s_ScreenshotWriter.WaitForExit(true);
        s_ScreenshotWriter.Run(&ScreenshotWriterMain, job);
    }
    else
    {
        ErrorString("Failed to capture screen shot");
    }
    std::free(s_ScreenshotPath);
    s_ScreenshotPath = nullptr;
    s_ScreenshotSuperSize = 0;
}

void WaitForScreenshotWriter()
{
    s_ScreenshotWriter.WaitForExit(true);
}
