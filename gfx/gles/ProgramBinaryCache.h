// ProgramBinaryCache: linked GLSL programs kept as driver binaries in the application's cache folder, loaded
// on later runs instead of compiling.
//
// One file per (vertex text, fragment text) pair, named by a digest of both texts:
//   bytes 0-3   binary format the driver returned with the binary (native byte order)
//   bytes 4-    the program binary, n bytes; the file is exactly n + 4 bytes
#pragma once

#include <cstdint>
#include <string>

struct GraphicsCaps;

// Whether this driver and machine can keep binaries; prepares the folder under the caches folder. Off when the
// renderer or vendor is known to break it, an entry point is missing, the driver offers no binary format, or
// there is no caches folder to keep them in.
bool InitProgramBinaryCache(const GraphicsCaps& caps);
// The folder with its trailing slash; empty while the cache is off.
const std::string& GetProgramBinaryCacheFolder();
// Forgets the folder (device teardown, tests).
void ShutdownProgramBinaryCache();

// The file that holds the binary of the text pair.
std::string ProgramBinaryCacheFilePath(const std::string& vertexText, const std::string& fragmentText);

// Loads the stored binary of the text pair into the program; true when the program then links. A file that
// is too short, too large or rejected by the driver is reported and left for StoreProgramBinary to replace.
bool LoadProgramBinary(uint32_t program, const std::string& vertexText, const std::string& fragmentText);
// Keeps the linked program's binary for the text pair, replacing the file whole.
void StoreProgramBinary(uint32_t program, const std::string& vertexText, const std::string& fragmentText);
// The file a stored binary exists in, with its size: for callers that bind attributes before loading.
bool HasProgramBinary(const std::string& vertexText, const std::string& fragmentText);
