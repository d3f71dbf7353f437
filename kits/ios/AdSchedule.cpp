// AdSchedule: a line parser with a bound on every value it keeps.
#include "kits/ios/AdSchedule.h"

#include <charconv>
#include <cmath>

namespace ioskit
{
namespace
{
// Gives a view into the same characters, not a copy. Trimming '\r' lets files with CRLF line ends
// parse, and a line of blanks comes back empty, which ParseAdSchedule skips.
std::string_view Trim(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool ParseSeconds(std::string_view text, double min, double max, double& out)
{
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars accepts "nan" and "inf", and a NaN slips past both range comparisons, so isfinite
    // has to reject it. The test on end refuses trailing text: "5s" stops at the 's' and fails.
    // Both bounds are themselves allowed, and out is untouched on failure.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value < min || value > max)
        return false;
    out = value;
    return true;
}

bool ParseYesNo(std::string_view text, bool& out)
{
    if (text != "yes" && text != "no")
        return false;
    out = text == "yes";
    return true;
}

// A name that stays inside the folder.
bool IsPlainFileName(std::string_view name)
{
    // The ban on a leading dot also covers "." and "..". A zero byte would end the path early
    // wherever it is passed on as a C string. The empty test has to come before front().
    return !name.empty() && name.size() <= 255 && name.front() != '.' && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

int32_t CreativeKind(std::string_view key)
{
    if (key == "banner")
        return static_cast<int32_t>(AdKind::Banner);
    if (key == "medium-rectangle")
        return static_cast<int32_t>(AdKind::MediumRectangle);
    if (key == "interstitial")
        return static_cast<int32_t>(AdKind::Interstitial);
    return -1;
}
} // namespace

bool ParseAdSchedule(std::string_view text, AdSchedule& out, std::string& outError)
{
    // Settings that the text does not name keep their defaults, and creatives of an earlier parse
    // do not pile up.
    out = AdSchedule{};
    if (text.size() > kAdScheduleMaxBytes)
    {
        outError = "the schedule is longer than " + std::to_string(kAdScheduleMaxBytes) + " bytes";
        return false;
    }
    int32_t lineNumber = 0;
    while (!text.empty())
    {
        const size_t newline = text.find('\n');
        const std::string_view line = Trim(text.substr(0, newline));
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        ++lineNumber;
        if (line.empty() || line.front() == '#')
            continue;
        const size_t space = line.find_first_of(" \t");
        const std::string_view key = line.substr(0, space);
        // Only the first blank splits the line, so "banner my ad.png" names the file "my ad.png".
        // A key alone gives an empty value, which every value check below rejects.
        const std::string_view value = space == std::string_view::npos ? std::string_view() : Trim(line.substr(space));
        // Stays false for an unknown key, so a misspelt setting fails the parse. A repeated
        // setting overwrites the earlier one, while creative lines add up until the 65th of a kind
        // fails.
        bool ok = false;
        if (key == "latency")
            ok = ParseSeconds(value, kAdMinLatencySeconds, kAdMaxLatencySeconds, out.latencySeconds);
        else if (key == "refresh")
            ok = ParseSeconds(value, kAdMinRefreshSeconds, kAdMaxRefreshSeconds, out.refreshSeconds);
        else if (key == "lifetime")
            ok = ParseSeconds(value, 0.0, kAdMaxLifetimeSeconds, out.lifetimeSeconds);
        else if (key == "fill")
            ok = ParseYesNo(value, out.fill);
        else if (key == "leaves-application")
            ok = ParseYesNo(value, out.actionLeavesApplication);
        else if (const int32_t kind = CreativeKind(key); kind >= 0)
        {
            std::vector<std::string>& list = out.creatives[kind];
            ok = IsPlainFileName(value) && list.size() < kAdScheduleMaxCreatives;
            if (ok)
                list.emplace_back(value);
        }
        if (!ok)
        {
            outError = "line " + std::to_string(lineNumber) + ": \"" + std::string(line.substr(0, 80)) + "\"";
            return false;
        }
    }
    return true;
}
}
