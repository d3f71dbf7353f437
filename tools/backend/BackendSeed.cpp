// BackendSeed: the seed document's members, each checked before use.
#include "tools/backend/BackendSeed.h"

#include <algorithm>

namespace tavix::backend {
namespace {

using game::names::BackendRecord;

bool ReadInteger(const Json& object, const char* key, const std::string& where, int64_t& out, std::string& outError)
{
    const auto member = object.find(key);
    if (member == object.end() || !member->is_number_integer())
    {
        outError = where + key + (member == object.end() ? " is missing" : " is no integer");
        return false;
    }
    out = member->get<int64_t>();
    return true;
}

bool ReadArray(const Json& object, const char* key, const Json*& out, std::string& outError)
{
    const auto member = object.find(key);
    if (member == object.end() || !member->is_array())
    {
        outError = std::string(key) + (member == object.end() ? " is missing" : " is no list");
        return false;
    }
    out = &*member;
    return true;
}

} // namespace

bool ReadSeed(std::string_view text, Seed& outSeed, std::string& outError)
{
    if (!JsonDepthWithin(text, kMaxJsonDepth))
    {
        outError = "nests deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return false;
    }
    Json document;
    try
    {
        document = Json::parse(text.begin(), text.end());
    }
    catch (const Json::parse_error& error)
    {
        // The parser's message names the line and column.
        outError = std::string("is no JSON: ") + error.what();
        return false;
    }
    if (!document.is_object())
    {
        outError = "is no JSON object";
        return false;
    }
    Seed seed;
    if (!ReadInteger(document, "starting_balance", "", seed.startingBalance, outError) ||
        !ReadInteger(document, "application_version", "", seed.applicationVersion, outError) ||
        !ReadInteger(document, "content_version", "", seed.contentVersion, outError) ||
        !ReadInteger(document, "rivals", "", seed.rivalCount, outError))
        return false;
    const auto content = document.find("content");
    if (content == document.end() || !content->is_object())
    {
        outError = content == document.end() ? "content is missing" : "content is no JSON object";
        return false;
    }
    seed.contentText = DumpJson(*content);

    const auto report = document.find("report");
    if (report == document.end() || !report->is_object())
    {
        outError = report == document.end() ? "report is missing" : "report is no JSON object";
        return false;
    }
    const auto winResult = report->find("win_result");
    if (winResult == report->end() || !winResult->is_string())
    {
        outError = "report.win_result is missing or no text";
        return false;
    }
    seed.report.winResult = winResult->get<std::string>();
    if (!ReadInteger(*report, "win_points", "report.", seed.report.winPoints, outError) ||
        !ReadInteger(*report, "loss_points", "report.", seed.report.lossPoints, outError) ||
        !ReadInteger(*report, "win_balance", "report.", seed.report.winBalance, outError) ||
        !ReadInteger(*report, "loss_balance", "report.", seed.report.lossBalance, outError))
        return false;

    const Json* grants = nullptr;
    if (!ReadArray(document, "grants", grants, outError))
        return false;
    for (size_t i = 0; i < grants->size(); ++i)
    {
        const std::string where = "grants[" + std::to_string(i) + "].";
        const Json& row = (*grants)[i];
        SeedGrant grant;
        if (!row.is_object())
        {
            outError = where.substr(0, where.size() - 1) + " is no JSON object";
            return false;
        }
        if (!ReadInteger(row, "rank", where, grant.rank, outError) ||
            !ReadInteger(row, "amount", where, grant.amount, outError))
            return false;
        seed.grants.push_back(grant);
    }

    const Json* roster = nullptr;
    if (!ReadArray(document, "roster", roster, outError))
        return false;
    if (roster->empty())
    {
        outError = "roster is empty: an entry needs an opponent";
        return false;
    }
    for (size_t i = 0; i < roster->size(); ++i)
    {
        const std::string where = "roster[" + std::to_string(i) + "].";
        const Json& row = (*roster)[i];
        SeedRosterEntry entry;
        if (!row.is_object())
        {
            outError = where.substr(0, where.size() - 1) + " is no JSON object";
            return false;
        }
        if (!ReadInteger(row, "points", where, entry.points, outError))
            return false;
        const auto account = row.find("account");
        std::string inner;
        if (account == row.end())
        {
            outError = where + "account is missing";
            return false;
        }
        if (!CheckRecord(*account, BackendRecord::UserAccountData, inner) ||
            (*account)[RecordKey(BackendRecord::UserAccountData, "profile")].is_null())
        {
            outError = where + "account" + (inner.empty() ? ".profile is null" : "." + inner);
            return false;
        }
        const Json& name = (*account)[RecordKey(BackendRecord::UserAccountData, "textA")];
        if (!name.is_string() || name.get<std::string>().empty())
        {
            outError = where + "account has no name";
            return false;
        }
        const bool taken = std::any_of(seed.roster.begin(), seed.roster.end(), [&name](const SeedRosterEntry& other) {
            return other.account[RecordKey(BackendRecord::UserAccountData, "textA")] == name;
        });
        if (taken)
        {
            outError = where + "account has the name of an earlier one";
            return false;
        }
        entry.account = *account;
        seed.roster.push_back(std::move(entry));
    }
    if (!ReadPublisherSeed(document, seed.publisher, outError))
        return false;
    outSeed = std::move(seed);
    return true;
}

} // namespace tavix::backend
