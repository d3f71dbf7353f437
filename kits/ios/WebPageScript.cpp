// WebPageScript: the page-script block's lines as steps.
#include "kits/ios/WebPageScript.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace ioskit
{
namespace
{
// Page bytes are searched for the first page-script block, and the text between its tags becomes a
// list of steps plus the lines that failed to parse. ReadWebPageScript finds both tags, cuts the
// block at newlines, trims each line and hands it to ReadStep, which splits it around its
// navigation word and checks the URL and delay. The helpers work on views into the caller's bytes,
// and text is copied only when a step or bad line is kept. Tags match without regard to letter
// case but otherwise exactly, so an extra blank or attribute means no block.
constexpr std::string_view kBlockOpen = "<script type=\"text/x-tavix-page\">";
constexpr std::string_view kBlockClose = "</script>";

char PageLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

size_t FindPageNoCase(std::string_view text, std::string_view needle, size_t from)
{
    if (needle.size() > text.size())
        return std::string_view::npos;
    for (size_t i = from; i + needle.size() <= text.size(); ++i)
    {
        size_t k = 0;
        while (k < needle.size() && PageLower(text[i + k]) == PageLower(needle[k]))
            ++k;
        if (k == needle.size())
            return i;
    }
    return std::string_view::npos;
}

std::string_view TrimPageLine(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// A URL of a step: no blanks or control characters.
bool IsStepURL(std::string_view url)
{
    if (url.empty())
        return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f)
            return false;
    return true;
}

// Only digits and points reach strtod, which keeps out signs, exponents, hex and "inf". The end
// check then rejects what strtod reads only in part: "1.2.3" stops after "1.2". A delay equal to
// the maximum still passes.
bool ReadSeconds(std::string_view text, double& outSeconds)
{
    if (text.empty() || text.size() > 32)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.'))
            return false;
    // strtod needs a terminated string, and a view into the page has no terminator of its own.
    const std::string copy(text);
    char* end = nullptr;
    const double seconds = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || !std::isfinite(seconds) || seconds > kMaxWebPageStepSeconds)
        return false;
    outSeconds = seconds;
    return true;
}

bool ReadStep(std::string_view line, WebPageStep& outStep)
{
    constexpr std::string_view kNavigate = " navigate ";
    // The last separator counts, so a step's text may contain the word itself: "on a navigate b
    // navigate /x" waits for "a navigate b" and goes to "/x".
    const size_t navigate = line.rfind(kNavigate);
    if (navigate == std::string_view::npos)
        return false;
    const std::string_view url = line.substr(navigate + kNavigate.size());
    if (!IsStepURL(url))
        return false;
    const std::string_view head = line.substr(0, navigate);
    if (head.substr(0, 6) == "after ")
    {
        outStep.kind = WebPageStep::Kind::After;
        if (!ReadSeconds(head.substr(6), outStep.seconds))
            return false;
    }
    else if (head.substr(0, 3) == "on ")
    {
        outStep.kind = WebPageStep::Kind::On;
        outStep.text = std::string(head.substr(3));
        // "on  navigate /x", with two blanks, leaves the head "on " and an empty text. It is
        // refused because an empty text would be found in every script.
        if (outStep.text.empty())
            return false;
    }
    else
    {
        return false;
    }
    outStep.url = std::string(url);
    return true;
}
}

WebPageScript ReadWebPageScript(const uint8_t* bytes, size_t size)
{
    WebPageScript script;
    if (bytes == nullptr || size == 0)
        return script;
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    const size_t open = FindPageNoCase(text, kBlockOpen, 0);
    if (open == std::string_view::npos)
        return script;
    const size_t begin = open + kBlockOpen.size();
    const size_t close = FindPageNoCase(text, kBlockClose, begin);
    if (close == std::string_view::npos)
        return script;
    std::string_view block = text.substr(begin, close - begin);
    while (!block.empty())
    {
        const size_t end = block.find('\n');
        const std::string_view line = TrimPageLine(block.substr(0, end));
        block = end == std::string_view::npos ? std::string_view() : block.substr(end + 1);
        if (line.empty())
            continue;
        WebPageStep step;
        // Once the step limit is reached, ReadStep is no longer called and even well-formed lines
        // go to the bad count. The count rises for each such line, while only the first ones are
        // stored.
        if (script.steps.size() < kMaxWebPageSteps && ReadStep(line, step))
            script.steps.push_back(std::move(step));
        else if (++script.badLineCount <= kMaxWebPageBadLines)
            script.badLines.emplace_back(line.substr(0, kMaxWebPageBadLineBytes));
    }
    return script;
}
}
