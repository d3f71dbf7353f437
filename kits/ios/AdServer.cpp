// AdServer: the schedule read once per folder; each creative is read and checked when a request answers.
#include "kits/ios/AdServer.h"

#include "kits/ios/FileSystem.h"
#include "kits/ios/Image.h"
#include "kits/ios/PixelBuffer.h"

#include <sys/stat.h>

#include <cstring>

namespace ioskit
{
const char* const kADErrorDomain = "ADErrorDomain";
const char* const kAdScheduleFileName = "schedule.txt";

namespace
{
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// The bytes go through uint8_t because char may be signed, and a byte such as 0x89 would then
// spread its sign over the higher bits. The bytes 00 00 01 40 give 320. The caller makes sure that
// offset + 3 lies inside the string.
uint32_t ReadBigEndian32(const std::string& bytes, size_t offset)
{
    return (uint32_t(uint8_t(bytes[offset])) << 24) | (uint32_t(uint8_t(bytes[offset + 1])) << 16) |
           (uint32_t(uint8_t(bytes[offset + 2])) << 8) | uint32_t(uint8_t(bytes[offset + 3]));
}

bool IsDirectory(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The platform's buffers are BGRA; the image is RGBA.
std::shared_ptr<CVPixelBuffer> BufferFromImage(const Image& image)
{
    CVPixelBufferAttributes attributes;
    attributes.width = static_cast<uint32_t>(image.PixelWidth());
    attributes.height = static_cast<uint32_t>(image.PixelHeight());
    std::shared_ptr<CVPixelBuffer> buffer;
    if (CVPixelBufferCreate(attributes.width, attributes.height, kCVPixelFormatType_32BGRA, attributes, &buffer) !=
        kCVReturnSuccess)
        return nullptr;
    std::vector<uint8_t> bgra = image.Pixels();
    // Swapping the first and third byte of a pixel turns 10 20 30 FF into 30 20 10 FF. The bound
    // is written as i + 3 < size because size - 3 would wrap around for an empty vector.
    for (size_t i = 0; i + 3 < bgra.size(); i += 4)
        std::swap(bgra[i], bgra[i + 2]);
    return buffer->ReplaceBytes(bgra) ? buffer : nullptr;
}
} // namespace

Error MakeAdError(int64_t code, std::string description)
{
    Error error;
    error.domain = kADErrorDomain;
    error.code = code;
    error.localizedDescription = std::move(description);
    return error;
}

AdServer& AdServer::Shared()
{
    // Never deleted, so the pointer captured by the timers of Request stays valid until the
    // process ends.
    static AdServer* server = new AdServer();
    return *server;
}

bool AdServer::Configure(const std::string& folder, std::string& outError)
{
    // Resetting first means that each early return below leaves the default schedule, without
    // creatives and with the counters at zero.
    Reset();
    m_Folder = folder;
    if (!IsDirectory(folder))
        return true;
    const std::string path = folder + "/" + kAdScheduleFileName;
    std::string text;
    if (!ReadWholeFile(path, text, kAdScheduleMaxBytes + 1))
        return true;  // no schedule: the defaults, and nothing to show
    // Parsed into a local because ParseAdSchedule leaves the lines before a bad one in its output.
    // m_Schedule gets a whole schedule or stays at the defaults.
    AdSchedule schedule;
    if (!ParseAdSchedule(text, schedule, outError))
    {
        outError = path + ": " + outError;
        return false;
    }
    m_Schedule = std::move(schedule);
    return true;
}

void AdServer::Reset()
{
    m_Folder.clear();
    m_Schedule = AdSchedule{};
    for (size_t& next : m_NextCreative)
        next = 0;
}

TimerHandle AdServer::Request(AdKind kind, Answer answer)
{
    // The creative is taken when the request is made, so the order of requests fixes who gets which.
    const int32_t index = static_cast<int32_t>(kind);
    std::optional<std::string> name;
    const std::vector<std::string>& creatives = m_Schedule.creatives[index];
    // With fill off or no creatives, the name stays unset and the counter does not move. With
    // three creatives, four requests in a row take the indexes 0, 1, 2 and 0.
    if (m_Schedule.fill && !creatives.empty())
        name = creatives[m_NextCreative[index]++ % creatives.size()];
    // The name is copied into the timer's closure, and the file itself is read only when the timer
    // fires. A request without a creative waits for the same latency before its error arrives.
    return RunLoop::Main().PerformAfterDelay(m_Schedule.latencySeconds, [this, name, answer = std::move(answer)] {
        AdAnswer result = name.has_value()
                              ? LoadCreative(*name)
                              : AdAnswer{nullptr, std::string(),
                                         MakeAdError(kADErrorInventoryUnavailable, "Ad inventory unavailable")};
        answer(result);
    });
}

void AdServer::Cancel(TimerHandle request)
{
    RunLoop::Main().InvalidateTimer(request);
}

AdAnswer AdServer::LoadCreative(const std::string& name) const
{
    AdAnswer result;
    result.creativeName = name;
    const std::string path = m_Folder + "/" + name;
    // Hands back a copy of result with the error filled in. The creative is still null at every
    // call, and the name stays set so that the receiver can tell which file failed.
    const auto fail = [&](const std::string& why) {
        result.error = MakeAdError(kADErrorServerFailure, "The creative \"" + name + "\" " + why);
        return result;
    };
    std::string bytes;
    if (!ReadWholeFile(path, bytes, kAdCreativeMaxFileBytes))
        return fail("cannot be read or is larger than " + std::to_string(kAdCreativeMaxFileBytes) + " bytes");
    if (bytes.size() < sizeof(kPngSignature) || std::memcmp(bytes.data(), kPngSignature, sizeof(kPngSignature)) != 0)
        return fail("is not a PNG");
    // The header chunk's width and height follow the signature, the chunk's length and its type.
    if (bytes.size() < 24 || bytes.compare(12, 4, "IHDR") != 0)
        return fail("is cut short before its header");
    // The signature takes bytes 0 to 7, the chunk's length 8 to 11 and its type 12 to 15, so the
    // width starts at 16 and the height at 20. The minimum of 24 bytes checked above covers the
    // last byte read here.
    const uint32_t width = ReadBigEndian32(bytes, 16), height = ReadBigEndian32(bytes, 20);
    // Checked on the header before the image is loaded, so a small file cannot ask for a huge
    // picture. The comparison is unsigned: a side of 0x80000000 counts as too large, not as
    // negative.
    if (width == 0 || height == 0 || width > uint32_t(kMaxImageSide) || height > uint32_t(kMaxImageSide))
        return fail("claims " + std::to_string(width) + "x" + std::to_string(height) + " pixels, outside 1 to " +
                    std::to_string(kMaxImageSide) + " on a side");
    std::shared_ptr<Image> image = Image::ContentsOfFile(path);
    if (image == nullptr)
        return fail("is cut short or damaged");
    result.creative = BufferFromImage(*image);
    if (result.creative == nullptr)
        return fail("cannot be held in a pixel buffer");
    return result;
}
}
