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

// The optional ranking line of a roster entry: each member optional, each of its kind.
bool ReadRankingLine(const Json& row, const std::string& where, SeedRankingLine& out, std::string& outError)
{
    const auto line = row.find("ranking");
    if (line == row.end())
        return true;
    const std::string at = where + "ranking.";
    if (!line->is_object())
    {
        outError = where + "ranking is no JSON object";
        return false;
    }
    if (line->contains("change") && !ReadInteger(*line, "change", at, out.change, outError))
        return false;
    if (line->contains("value_c") && !ReadInteger(*line, "value_c", at, out.valueC, outError))
        return false;
    if (const auto flag = line->find("flag"); flag != line->end())
    {
        if (!flag->is_boolean())
        {
            outError = at + "flag is no boolean";
            return false;
        }
        out.flag = flag->get<bool>();
    }
    if (const auto kinds = line->find("item_kinds"); kinds != line->end())
    {
        if (!kinds->is_array() ||
            !std::all_of(kinds->begin(), kinds->end(), [](const Json& kind) { return kind.is_string(); }))
        {
            outError = at + "item_kinds is no list of texts";
            return false;
        }
        for (const Json& kind : *kinds)
            out.itemKinds.push_back(kind.get<std::string>());
    }
    return true;
}

bool ReadTiers(const Json& document, Seed& seed, std::string& outError)
{
    const auto tiers = document.find("tiers");
    if (tiers == document.end())
        return true;
    if (!tiers->is_object())
    {
        outError = "tiers is no JSON object";
        return false;
    }
    return (!tiers->contains("standings") || ReadInteger(*tiers, "standings", "tiers.", seed.standingsTier, outError)) &&
           (!tiers->contains("rivals") || ReadInteger(*tiers, "rivals", "tiers.", seed.rivalsTier, outError));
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
    if (report->contains("win_level1") &&
        !ReadInteger(*report, "win_level1", "report.", seed.report.winLevel1, outError))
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
        if (!ReadRankingLine(row, where, entry.ranking, outError))
            return false;
        seed.roster.push_back(std::move(entry));
    }
    if (!ReadTiers(document, seed, outError))
        return false;
    if (!ReadPublisherSeed(document, seed.publisher, outError))
        return false;
    outSeed = std::move(seed);
    return true;
}

} // namespace tavix::backend
