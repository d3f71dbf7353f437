// BackendFaults: the scripted faults of --faults, one rule a line: "PATH WHICH KIND [ARGUMENT]", where PATH is a
// request's path as served ("/api/account/sign_in"), WHICH is "all", "first N" or "after N" (counting that
// path's requests from 1) and KIND one of: error TEXT, status N, garbage, cut, hold, slow MS, close, ended (the
// publisher's answer for a session that has ended), data JSON (a success answering the JSON value as its data).
// Blank lines and lines starting with '#' are skipped; the first rule that matches a request applies.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::backend {

enum class FaultKind { Error, Status, Garbage, Cut, Hold, Slow, Close, Ended, Data };

struct FaultRule {
    std::string path;
    enum class Which { All, First, After } which = Which::All;
    int64_t count = 0;
    FaultKind kind = FaultKind::Error;
    std::string text;     // error, or data (the JSON text)
    int64_t number = 0;   // status (100 to 599) or slow (milliseconds, at most a minute)
    std::string source;   // the rule as written, for the log
};

// Reads the rules; false with the line number and what is wrong with it.
bool ReadFaults(std::string_view text, std::vector<FaultRule>& outRules, std::string& outError);

// Counts each path's requests and finds the rule for the next one.
class FaultBook {
public:
    explicit FaultBook(std::vector<FaultRule> rules) : m_Rules(std::move(rules)) {}
    // Counts one request of the path; the rule that applies to it, if any.
    const FaultRule* Next(const std::string& path);

private:
    std::vector<FaultRule> m_Rules;
    std::map<std::string, int64_t> m_Counts;
};

} // namespace tavix::backend
