// TavixException: the exception the engine raises into scripts for misuse of its API.
#pragma once

#include "kits/ravlex/Exception.h"

namespace TavixEngine {

struct TavixException : ravlex::Exception {
    // The result code of every engine exception built by the first three constructors.
    static constexpr int32_t kResultCode = static_cast<int32_t>(0x80004003);

    explicit TavixException(ravlex::VtableStamp stamp) noexcept : ravlex::Exception(stamp) {}
    TavixException(); // the default message
    explicit TavixException(ravlex::String* message);
    TavixException(ravlex::String* message, ravlex::Exception* innerException);
    // Keeps the result code stored in the data.
    TavixException(ravlex::SerializationInfo* info, ravlex::StreamingContext context);
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::TavixException)
