// WebPageScript: the steps a stand-in page performs, read from its <script type="text/x-tavix-page"> block. There
// is no script engine here; a page that must talk to its host lists, one a line, the navigations it makes:
//   after SECONDS navigate URL   performed SECONDS after the page finished loading
//   on TEXT navigate URL         performed whenever a script the host evaluates in the page contains TEXT
// Blank lines are skipped; any other line is kept aside as a bad one. The bytes come from outside: bounded reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ioskit
{
struct WebPageStep
{
    enum class Kind : uint8_t
    {
        After,
        On,
    };
    Kind kind = Kind::After;
    double seconds = 0.0;  // After
    std::string text;      // On
    std::string url;
};

struct WebPageScript
{
    std::vector<WebPageStep> steps;
    // The first kMaxWebPageBadLines lines that are no step (each cut to kMaxWebPageBadLineBytes), in page order,
    // and how many there were in all.
    std::vector<std::string> badLines;
    size_t badLineCount = 0;
};

// At most this many steps are kept; the lines past them count as bad ones.
constexpr size_t kMaxWebPageSteps = 10000;
// A step's delay is at most a day.
constexpr double kMaxWebPageStepSeconds = 86400.0;
constexpr size_t kMaxWebPageBadLines = 100;
// A bad line is kept with at most this many bytes.
constexpr size_t kMaxWebPageBadLineBytes = 200;

// The steps of the first page-script block; none when the page has no block or the block is not closed.
WebPageScript ReadWebPageScript(const uint8_t* bytes, size_t size);
}
