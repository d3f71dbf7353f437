// Transcript: the calls made on a recording device, one line each, in the order they were made.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace mtlkit
{

// Lines are appended by the threads that make the calls; readers get a copy.
class Transcript
{
public:
    void Append(std::string line);
    std::vector<std::string> Lines() const;
    // Lines that contain the text, in order.
    std::vector<std::string> LinesContaining(std::string_view text) const;
    void Clear();

private:
    mutable std::mutex m_Mutex;
    std::vector<std::string> m_Lines;
};

} // namespace mtlkit
