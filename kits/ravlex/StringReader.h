// StringReader: a text read line by line, lines ending at "\n", "\r" or "\r\n".
#pragma once

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace ravlex {

struct StringReader : Object {
    String* m_text = nullptr;
    int32_t m_position = 0;   // code units read so far

    // Raises ArgumentNullException for a null text.
    void Construct(String* text);
    // The next line without its end, or null once the text is used up: a text ending in a line end has no
    // empty last line, and an empty text has no line at all.
    String* ReadLine();
};

} // namespace ravlex

RAVLEX_DECLARE_CLASS(ravlex::StringReader)
