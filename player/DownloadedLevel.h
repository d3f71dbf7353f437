// DownloadedLevel: a download file fetched at start-up, its contained files registered with the persistent manager
// under their directory names, and a level inside it loaded as a streamed scene.
#pragma once

#include <cstdint>
#include <string>

struct DownloadedLevelOptions
{
    std::string url;            // empty: nothing is downloaded
    int32_t cacheVersion = -1;  // below 0: kept in memory; else a cached request of that version
    uint32_t crc = 0;           // 0: no check
    std::string levelName;      // empty: the files are registered, no level is loaded
    int64_t quitAfterFrames = -1;  // below 0: the run goes on after the download ended; else frames until it ends
};

// Main thread, once per frame after the global managers are loaded: the first call starts the request; later calls
// look at it without waiting. When it is done the files are registered and the level loads; a failure logs the
// request's error text and the game goes on.
void UpdateDownloadedLevel(const DownloadedLevelOptions& options);

// Main thread. Whether the download has ended: its failure was logged, or its files were opened and the level it
// loads, when it names one, has finished loading (a level whose load could not start counts as ended).
bool DownloadedLevelEnded();
