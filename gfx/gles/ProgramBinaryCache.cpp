// ProgramBinaryCache: the cache folder, the file names and the load and store steps.
#include "gfx/gles/ProgramBinaryCache.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstring>
#include <set>
#include <vector>

#include "core/FileUtilities.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "core/MurmurHash.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/gles/GLESExtensionFunctions.h"
#include "kits/eagl/GLES2Functions.h"

namespace
{
constexpr int64_t kFormatBytes = 4;
// Far above any linked program; a larger file is not a binary of ours and is not read into memory.
constexpr int64_t kMaxCacheFileBytes = 64ll * 1024 * 1024;

std::string& CacheFolder()
{
    static std::string folder;
    return folder;
}

// Each text enters with its length first, so no split of one text pair into another gives the same input.
uint64_t DigestOfPair(const std::string& vertexText, const std::string& fragmentText, uint64_t seed)
{
    const uint64_t lengths[2] = {vertexText.size(), fragmentText.size()};
    uint64_t hash = MurmurHash64A(lengths, sizeof(lengths), seed);
    hash = MurmurHash64A(vertexText.data(), static_cast<int32_t>(vertexText.size()), hash);
    return MurmurHash64A(fragmentText.data(), static_cast<int32_t>(fragmentText.size()), hash ^ seed);
}

// A folder where a binary's file belongs can neither be read nor replaced: said once for each such path, and
// the program is compiled every time.
bool IsFolderInTheWay(const std::string& path)
{
    if (!IsDirectory(path))
        return false;
    static std::set<std::string> reported;
    if (reported.insert(path).second)
        LogString(FormatString("Program binary cache: \"%s\" is a folder, not a program binary; the program is "
                               "compiled and not kept.",
                               path.c_str())
                      .c_str());
    return true;
}

// GL errors a refused binary leaves are the load's own: none may reach the next GL call's check.
void DrainGLErrors()
{
    for (int32_t i = 0; i < 16 && eagl::gl2.GetError() != GL_NO_ERROR; ++i)
    {
    }
}

void ReportRefusedFile(const std::string& path, const char* reason)
{
    LogString(FormatString("Program binary cache: ignoring \"%s\" (%s); the program is compiled and the file "
                           "replaced.",
                           path.c_str(), reason)
                  .c_str());
}
} // namespace

bool InitProgramBinaryCache(const GraphicsCaps& caps)
{
    CacheFolder().clear();
    const GLESExtensionFunctions& gl = ActiveGLESExtensions();
    if (caps.rendererName.find("Immersion") != std::string::npos || caps.isVivante || gl.GetProgramBinary == nullptr ||
        gl.ProgramBinary == nullptr)
        return false;
    GLint formatCount = 0;
    eagl::gl2.GetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS_OES, &formatCount);
    if (formatCount <= 0)
        return false;
    // Without a caches folder there is nowhere to keep binaries: the cache stays off rather than writing
    // beside the root.
    const std::string caches = GetCachesFolderPath();
    if (caches.empty())
        return false;
    const std::string folder = caches + "/TavixShaderCache/";
    if (!IsDirectory(folder) && !CreateDirectory(folder) && !IsDirectory(folder))
        return false;
    CacheFolder() = folder;
    return true;
}

const std::string& GetProgramBinaryCacheFolder()
{
    return CacheFolder();
}

void ShutdownProgramBinaryCache()
{
    CacheFolder().clear();
}

std::string ProgramBinaryCacheFilePath(const std::string& vertexText, const std::string& fragmentText)
{
    return FormatString("%s%016llx%016llx.bin", CacheFolder().c_str(),
                        static_cast<unsigned long long>(DigestOfPair(vertexText, fragmentText, 0x5441564958ull)),
                        static_cast<unsigned long long>(DigestOfPair(vertexText, fragmentText, 0x50524f47ull)));
}

bool HasProgramBinary(const std::string& vertexText, const std::string& fragmentText)
{
    if (CacheFolder().empty())
        return false;
    const std::string path = ProgramBinaryCacheFilePath(vertexText, fragmentText);
    return !IsFolderInTheWay(path) && IsRegularFile(path);
}

bool LoadProgramBinary(uint32_t program, const std::string& vertexText, const std::string& fragmentText)
{
    if (CacheFolder().empty())
        return false;
    const std::string path = ProgramBinaryCacheFilePath(vertexText, fragmentText);
    if (IsFolderInTheWay(path) || !IsRegularFile(path))
        return false;
    const int64_t fileBytes = GetFileLength(path);
    if (fileBytes <= kFormatBytes)
    {
        ReportRefusedFile(path, "shorter than a binary");
        return false;
    }
    if (fileBytes > kMaxCacheFileBytes)
    {
        ReportRefusedFile(path, "larger than any program binary");
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(fileBytes));
    if (!ReadFileIntoBuffer(path, bytes.data(), static_cast<int32_t>(fileBytes)))
        return false;
    uint32_t format = 0;
    memcpy(&format, bytes.data(), kFormatBytes);
    ActiveGLESExtensions().ProgramBinary(program, format, bytes.data() + kFormatBytes,
                                         static_cast<GLint>(fileBytes - kFormatBytes));
    DrainGLErrors();
    GLint linked = GL_FALSE;
    eagl::gl2.GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE)
    {
        ReportRefusedFile(path, "the driver does not load it");
        return false;
    }
    return true;
}

void StoreProgramBinary(uint32_t program, const std::string& vertexText, const std::string& fragmentText)
{
    if (CacheFolder().empty())
        return;
    const std::string path = ProgramBinaryCacheFilePath(vertexText, fragmentText);
    if (IsFolderInTheWay(path))
        return;
    GLint binaryBytes = 0;
    eagl::gl2.GetProgramiv(program, GL_PROGRAM_BINARY_LENGTH_OES, &binaryBytes);
    if (binaryBytes <= 0 || binaryBytes > kMaxCacheFileBytes - kFormatBytes)
        return;
    std::vector<uint8_t> bytes(static_cast<size_t>(binaryBytes) + kFormatBytes);
    GLenum format = 0;
    GLsizei written = 0;
    ActiveGLESExtensions().GetProgramBinary(program, binaryBytes, &written, &format, bytes.data() + kFormatBytes);
    if (written != binaryBytes)
        return;
    const uint32_t format32 = format;
    memcpy(bytes.data(), &format32, kFormatBytes);
    WriteBufferToFile(bytes.data(), static_cast<int32_t>(bytes.size()), path);
}
