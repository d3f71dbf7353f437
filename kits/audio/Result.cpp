// Result: the texts of the audio kit's result codes.
#include "kits/audio/Result.h"

namespace audiokit
{
// Maps a result code to a fixed English text. The argument is a plain int, so a number outside the
// enum can be passed too. The texts are string literals: they last as long as the program and must
// not be freed or changed.
const char* ErrorString(int result)
{
    switch (result)
    {
    case kOk: return "No errors.";
    case kErrAlreadyInitialized: return "The audio system is already set up; this call must come before it starts.";
    case kErrUninitialized: return "The audio system has not been initialized.";
    case kErrChannelAlloc: return "No channel is free, and every playing one is at least as important as the new sound.";
    case kErrFileNotFound: return "The sound file could not be found.";
    case kErrFileBad: return "The sound file could not be opened or read.";
    case kErrMemory: return "Not enough memory for the sound.";
    case kErrOutputInit: return "The audio output could not be opened.";
    case kErrDecoderInit: return "A sound decoder could not be set up.";
    case kErrFileCouldNotSeek: return "The sound data cannot seek to the requested place.";
    case kErrFileEof: return "The end of the sound data was reached.";
    case kErrFormat: return "The sound data is in an unsupported or corrupt format.";
    case kErrInvalidHandle: return "The channel is gone: it finished, was stopped, or was taken by another sound.";
    case kErrInvalidParam: return "An argument is null or out of range.";
    case kErrNotReady: return "The sound data is not ready yet.";
    // Catches numbers outside the enum, so the answer is never null. A code added to Result gets
    // this text until it has a case here.
    default: return "Unknown error.";
    }
}
}
