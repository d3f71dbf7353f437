// ContentUpdater: keeps the downloadable content current. It asks the backend for the required application
// version and the content version (both in tenths), opens the application update screen when the stored
// application version is older, and otherwise downloads a newer content document into the persistent data folder,
// where the configuration store prefers it to the built-in one, and records its version.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Delegate.h"
#include "kits/ravlex/IEnumerator.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {
struct WWW;
}

namespace game {

struct BackendReply;
struct NumberPairData;

struct ContentUpdaterCallbackKind {};

struct ContentUpdater : TavixEngine::MonoBehaviour {
    ContentUpdater() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ContentUpdater, TavixEngine::MonoBehaviour)

    using FinishedCallback = ravlex::DelegateOf<void(), ContentUpdaterCallbackKind>;

    bool checkArmed = true;                  // a check may run; CheckOnce's run-once latch
    TavixEngine::WWW* request = nullptr;     // the running download
    NumberPairData* versionInfo = nullptr;   // the last reply: required application and content version, tenths
    bool idle = true;                        // no check waits for its reply
    FinishedCallback* onFinished = nullptr;  // called once by the Finish of the download a check started

    // The content folder made; the hourly check started now.
    void Start();
    // When armed and idle: the version call sent (the online manager made to exist first).
    void CheckForUpdate();
    // A check only after Rearm.
    void CheckOnce();
    void Rearm() { checkArmed = false; }
    static void OnVersionReply(ravlex::Object* target, int32_t status, BackendReply* reply);
    void StartDownload(ravlex::String* contentName, ravlex::String* fileName);
    void RetryDownload();
    void Finish();
    // False while idle (nothing stored): only a check waiting for its reply can have a download to finish.
    bool SetOnFinished(FinishedCallback* callback);
    static void OpenStorePage();

    // The downloaded text: checked, written beside the old document and renamed over it, its version stored; or
    // the retry dialog.
    void StoreDownload(ravlex::String* fileName);
    static void RetryFromDialog(ravlex::Object* target);
};

// The download's wait: state 0 before it yields the request, 1 while the engine waits for it, -1 when done.
struct ContentDownload : ravlex::Object, ravlex::IEnumerator {
    ContentDownload() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ContentDownload, ravlex::Object)

    ravlex::String* fileName = nullptr;
    ContentUpdater* owner = nullptr;
    int32_t state = 0;
    ravlex::Object* current = nullptr;

    bool MoveNext() override;
    ravlex::Object* get_Current() override { return current; }
    // Raises NotSupportedException.
    void Reset() override;
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::ContentUpdater)
RAVLEX_DECLARE_CLASS(game::ContentDownload)
