// TavixException: the exception the engine raises into scripts for misuse of its API.
#pragma once

#include "kits/ravlex/Exception.h"

namespace TavixEngine {

struct TavixException : ravlex::Exception {};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::TavixException)
