// PelkStatisticsAnswerFuzz: feeds arbitrary bytes to the statistics manager as a hostile or broken server could send
// them, the first byte choosing the reader: even, the answer to a submission (the body's JSON, when it is any, to the
// answer's handling for account 77); odd, the game manifest's answer (a status-200 result with the bytes as body).
// Before each input account 77 holds a dirty "score" record and the unknown "mystery". Whatever the bytes, the
// account keeps one record per name, and a manifest whose "statistics" list was read leaves no unknown record.
#include "publisher_sdk/fuzz/PelkFuzzHome.h"
#include "publisher_sdk/PelkJson.h"
#include "publisher_sdk/PelkObjectStore.h"
#include "publisher_sdk/PelkStatisticsManager.h"
#include "publisher_sdk/PelkTexts.h"
#include "publisher_sdk/PelkThreads.h"
#include "publisher_sdk/PelkUser.h"


#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>


namespace
{
using pelk::PelkUtils::Json;

constexpr double kNoonPacific = 20878.0 * 86400 + 20 * 3600;

void Prepare(pelk::PelkStatisticsManager& manager)
{
    if (!pelk::PelkUser::fetchUser(77))
    {
        std::optional<pelk::PelkUser> user = pelk::PelkUser::create();
        user->setId(77);
        user->setUsername("ada");
    }
    manager.update(Json::parse(R"([{"id": 12, "name": "score", "stat_type": "Max"},
                                   {"id": 13, "name": "coins", "stat_type": "Add"}])"));
    manager.submit(5, "score", 77, false, kNoonPacific);
    manager.submit(1, "mystery", 77, true, kNoonPacific);
}

// Whether the result is a manifest answer whose "statistics" list the manager reads.
bool ReadsStatistics(const pelk::PelkHttpResultRef& result)
{
    const std::optional<Json> answer = result->bodyAsJson();
    if (!answer || !answer->is_object())
        return false;
    const auto success = answer->find(pelk::kSuccessKey);
    const auto manifest = answer->find(pelk::kManifestKey);
    if (success == answer->end() || !success->is_boolean() || !success->get<bool>() || manifest == answer->end() ||
        !manifest->is_object())
        return false;
    const auto statistics = manifest->find(pelk::kManifestStatisticsKey);
    return statistics != manifest->end() && statistics->is_array();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool configured = [] {
        pelk_fuzz::UseScratchHome("/tmp/pelk-stats-fuzz-XXXXXX");
        return true;
    }();
    (void)configured;
    if (size == 0)
        return 0;
    const bool manifest = (data[0] & 1u) != 0;
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    pelk::PelkStatisticsManager& manager = pelk::PelkStatisticsManager::sharedManager();
    pelk::PelkUtils::runOnCoreDataThread([&manager] { Prepare(manager); });
    pelk::PelkUtils::waitForCoreDataThread();
    pelk::PelkHttpResultRef result;
    if (manifest)
    {
        std::optional<ioskit::URLResponse> response;
        response.emplace();
        response->isHTTP = true;
        response->statusCode = 200;
        result = std::make_shared<const pelk::PelkHttpResult>(response, std::vector<uint8_t>(body.begin(), body.end()),
                                                             std::nullopt);
        manager.handleManifestAnswer(result);
    }
    else
    {
        pelk::PelkUtils::runOnCoreDataThread(
            [&manager, &body] { manager.processServerResponse(pelk::PelkUtils::parseJSON(body), 77); });
    }
    pelk::PelkUtils::waitForCoreDataThread();
    pelk::PelkUtils::runOnCoreDataThread([&manager, &result] {
        std::map<std::string, int> names;
        for (const pelk::PelkObjectRef& record : manager.statisticRecords(77))
            if (++names[record->textValue(pelk::kRecordStatisticNameAttribute).value_or("")] > 1)
                std::abort();
        if (result != nullptr && ReadsStatistics(result) && !manager.unknownStatisticsRecords().empty())
            std::abort();
    });
    pelk::PelkUtils::waitForCoreDataThread();
    return 0;
}
