// Transcript: the calls made on a recording device, one line each, in the order they were made.
#include "kits/metal/Transcript.h"

namespace mtlkit
{

void Transcript::Append(std::string line)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Lines.push_back(std::move(line));
}

std::vector<std::string> Transcript::Lines() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Lines;
}

std::vector<std::string> Transcript::LinesContaining(std::string_view text) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<std::string> found;
    for (const std::string& line : m_Lines)
    {
        if (line.find(text) != std::string::npos)
            found.push_back(line);
    }
    return found;
}

void Transcript::Clear()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Lines.clear();
}

} // namespace mtlkit
