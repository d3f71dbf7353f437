// StringReader: a text read line by line.
#include "kits/ravlex/StringReader.h"

#include "kits/ravlex/Exception.h"

namespace ravlex {

// Splits a text into lines, one per call. Construct stores the text and sets the position to its
// start; each ReadLine copies out the units from there to the next line end and moves the position
// past that end.
void StringReader::Construct(String* text)
{
    if (text == nullptr)
        Raise<ArgumentNullException>("Value cannot be null.\nParameter name: s");
    m_text = text;
    m_position = 0;
}

String* StringReader::ReadLine()
{
    const int32_t length = NullCheck(m_text)->Length();
    if (m_position >= length)
        return nullptr;
    const char16_t* chars = m_text->Chars();
    const int32_t start = m_position;
    int32_t end = start;
    while (end < length && chars[end] != u'\n' && chars[end] != u'\r')
        ++end;
    // With no line end left, the position stays at length, so the next call returns null.
    m_position = end;
    if (end < length)
    {
        // A "\r\n" pair is one line end.
        m_position = end + 1;
        // For "a\r\nb" the first call leaves the position at 3.
        if (chars[end] == u'\r' && m_position < length && chars[m_position] == u'\n')
            ++m_position;
    }
    return StringNewUtf16(chars + start, end - start);
}

} // namespace ravlex

using ravlex::kCorlibAssembly;

RAVLEX_DEFINE_CLASS(ravlex::StringReader, kCorlibAssembly, "System.IO", "StringReader")
{
    using ravlex::StringReader;
    b.Field("m_text", &StringReader::m_text, ravlex::FieldAttributes::Private);
    b.Field("m_position", &StringReader::m_position, ravlex::FieldAttributes::Private);
    b.Method("ReadLine", &StringReader::ReadLine);
}
