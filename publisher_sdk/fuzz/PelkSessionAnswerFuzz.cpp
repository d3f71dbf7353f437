// PelkSessionAnswerFuzz: feeds arbitrary bytes to the session check's answer handling, as a hostile or broken server
// could send them: the request queue's reading of the body (a JSON dictionary or a failure), then the active user's
// handling of the dictionary on the work queue, with the object store and the defaults of a scratch home, the
// account 77 active before each answer. Whatever the answer, the active user stays one user: its id is the guest's
// or a stored user's.
#include "publisher_sdk/PelkActiveUser.h"
#include "publisher_sdk/fuzz/PelkFuzzHome.h"
#include "publisher_sdk/PelkJson.h"
#include "publisher_sdk/PelkThreads.h"
#include "publisher_sdk/PelkUser.h"

#include "kits/ios/Dispatch.h"

#include <cstdint>
#include <cstdlib>
#include <string>


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool configured = [] {
        pelk_fuzz::UseScratchHome("/tmp/pelk-session-fuzz-XXXXXX");
        return true;
    }();
    (void)configured;
    const std::optional<pelk::PelkUtils::Json> answer =
        pelk::PelkUtils::parseJSON(std::string(reinterpret_cast<const char*>(data), size));
    if (!answer || !answer->is_object())
        return 0;
    pelk::PelkUtils::workQueue().Sync([&answer] {
        pelk::PelkActiveUser& user = pelk::PelkActiveUser::sharedActive();
        // Each answer meets an account, so the server's ending of its session is reached too.
        if (user.isGuest())
            user.setActiveUser(pelk::PelkUtils::Json{{"id", 77}, {"username", "ada"}}, std::string("tokA"));
        user.handleSessionResponse(200, *answer);
        const int64_t id = user.getId();
        if (id != 0 && !pelk::PelkUser::fetchUser(id))
            std::abort();
    });
    return 0;
}
