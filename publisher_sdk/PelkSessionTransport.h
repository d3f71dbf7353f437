// PelkSessionTransport: how the active user's session checks travel until the SDK's HTTP request queue carries
// them: one request at a time, in submission order, on a queue that is created suspended and resumed once when the
// SDK is ready, each answer judged as the queue's standard completion judges it.
#pragma once

#include "publisher_sdk/PelkActiveUser.h"

namespace ioskit
{
struct URLRequest;
}

namespace pelk::PelkSessionTransport
{
// Any thread. Queued; sent after start(). The failure handler hears a missing answer, a status other than 200 and
// a body that is no JSON dictionary; a "success" false with the error "session" invalidates the active user and
// calls neither handler.
void submit(const ioskit::URLRequest& request, SessionSuccess onSuccess, SessionFailure onFailure);
// Resumes the queue; later calls do nothing.
void start();
// Waits for what was sent and forgets the queue's state, as a new process starts suspended.
void resetForTesting();
}
