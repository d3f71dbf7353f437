// Result: the audio kit's result codes and their texts.
#pragma once

namespace audiokit
{
// Every kit call answers one of these. The numbers are part of the kit's surface: callers test for 20, 22, 25, 36,
// 37 and 54 by value.
enum Result : int
{
    kOk = 0,
    kErrAlreadyInitialized = 1, // the call must come before System::init (or before System_Create for memory)
    kErrUninitialized = 2,      // System::init has not run, or System::close has
    kErrChannelAlloc = 3,       // every channel is busy with a sound at least as important as the new one
    kErrFileNotFound = 4,
    kErrFileBad = 5,            // the file could not be opened or read
    kErrMemory = 6,             // an allocation callback answered null, or a sound is too long to decode whole
    kErrOutputInit = 7,         // the output device could not be opened
    kErrDecoderInit = 8,        // a decoder library could not be set up
    kErrFileCouldNotSeek = 20,
    kErrFileEof = 22,
    kErrFormat = 25,            // unsupported or corrupt sound data, or a sound type the kit does not offer
    kErrInvalidHandle = 36,     // the channel finished, was stopped or was taken by another play
    kErrInvalidParam = 37,
    kErrNotReady = 54,          // the bytes are not there yet; ask again later
};

// The text of a result code: "No errors." for 0, "Unknown error." for a code the kit does not give.
const char* ErrorString(int result);
}
