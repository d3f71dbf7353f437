// Fuzz target: what tavix-backend reads from outside, over the same bytes: a form body and a query string with
// their escapes, the cookie header and the API cookie in it, the seed document (records and the publisher's part
// checked against their tables), the fault file and an analytics upload's body; each reader sees every seed of the
// corpus.
#include "tools/backend/BackendFaults.h"
#include "tools/backend/BackendForm.h"
#include "tools/backend/BackendSeed.h"
#include "tools/backend/PublisherCalls.h"

#include "publisher_sdk/PelkTexts.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace tavix::backend;

// One publisher over an in-memory database, made once: the uploads of every input go to it.
struct Publisher {
    Seed seed;
    std::unique_ptr<BackendStore> store;
    std::unique_ptr<PublisherCalls> calls;

    Publisher()
    {
        const std::string text =
            R"({"starting_balance":1,"application_version":1,"content_version":1,"rivals":1,"content":{},)"
            R"("report":{"win_result":"w","win_points":1,"loss_points":0,"win_balance":1,"loss_balance":0},)"
            R"("grants":[],"roster":[{"points":0,"account":{"session":null,"text_a":"R","number_a":0,)"
            R"("number_b":0,"balance":0,"profile":{"level1":0,"level2":0,"level3":0,"level4":0,"value5":0,)"
            R"("value6":0,"value7":0,"value8":0,"entries":[],"timed_items":[]},"text_c":"p"}}],)"
            R"("publisher":{"game_id":1,"ip":"127.0.0.1","panel_title":"t","panel_fingerprint":"f",)"
            R"("config":{"events":true,"messaging":true,"persistent_webview":true,"attribution":true,)"
            R"("adtrack":true,"panel_reload_delay_minutes":1},"users":[],"sessions":[],"statistics":[],)"
            R"("badges":[],"bridge_messages":[],"resources":[]}})";
        std::string error;
        if (!ReadSeed(text, seed, error))
            __builtin_trap();
        store = BackendStore::Open(":memory:", error);
        if (!store)
            __builtin_trap();
        calls = std::make_unique<PublisherCalls>(*store, seed, BackendClock{0});
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<FormField> fields;
    std::string error;
    ParseForm(text, fields, error);
    for (const FormField& field : fields)
        if (field.name.empty())
            __builtin_trap();  // a field without a name is refused, never kept
    const std::vector<CookiePair> cookies = ParseCookies(text);
    for (const CookiePair& cookie : cookies)
        if (cookie.name.empty())
            __builtin_trap();
    if (ParseCookieNames(text).size() != cookies.size())
        __builtin_trap();
    const std::string state = ApiCookieState(cookies, 1);
    if (state != "absent" && state != "well formed" && state != "malformed")
        __builtin_trap();
    Seed seed;
    if (ReadSeed(text, seed, error) && seed.roster.empty())
        __builtin_trap();  // a seed without an opponent is refused
    std::vector<FaultRule> rules;
    if (ReadFaults(text, rules, error))
        for (const FaultRule& rule : rules)
            if (rule.path.empty() || rule.path.front() != '/')
                __builtin_trap();

    static Publisher publisher;
    const std::string key = "k";
    const std::vector<FormField> none;
    const std::vector<CookiePair> noCookies;
    const std::string upload = PathOfAddress(pelk::kEventsUploadAddress);
    const PublisherRequest request{"POST", upload, none, none, text, noCookies, &key};
    const std::optional<PublisherAnswer> answer = publisher.calls->Answer(request);
    if (!answer || (answer->status != 200 && answer->status != 400))
        __builtin_trap();
    return 0;
}
