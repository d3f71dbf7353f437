// FFmpegSupport: opening containers.
#include "kits/media/FFmpegSupport.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

namespace mediakit
{
std::string AVErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

int OpenContainer(const std::string& path, AVFormatContext** outContext)
{
    *outContext = nullptr;
    // Damaged input is answered through the kit's errors; the libraries' own console chatter is not wanted.
    av_log_set_level(AV_LOG_QUIET);
    AVFormatContext* context = nullptr;
    // Only plain files: the protocol list keeps a crafted name from reaching any other reader of the library.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    int result = avformat_open_input(&context, path.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (result < 0)
        return result;
    result = avformat_find_stream_info(context, nullptr);
    if (result < 0)
    {
        avformat_close_input(&context);
        return result;
    }
    *outContext = context;
    return 0;
}
}
