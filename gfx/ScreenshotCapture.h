// ScreenshotCapture: a requested screenshot taken from the finished frame and written as PNG on a writer thread.
#pragma once

#include <cstdint>

// The request: a file name and a super-size factor. A new request replaces a pending one.
void RequestScreenshot(const char* path, int32_t superSize);
bool IsScreenshotPending();
// With a request pending: reads the current target through the main device and hands the image to the writer;
// "Failed to capture screen shot" when it cannot be read. The request is cleared either way.
void CapturePendingScreenshot();
// Waits until the writer has finished (engine shutdown, tests).
void WaitForScreenshotWriter();
