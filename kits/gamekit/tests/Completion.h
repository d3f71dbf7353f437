// Completion: waits for one completion of a kit request and notes the thread it arrived on.
#pragma once

#include "kits/ios/RunLoop.h"

#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <tuple>

namespace gamekit_test
{
template <class... A>
struct Completion
{
    std::promise<std::tuple<A...>> promise;
    std::thread::id thread;
    std::function<void(A...)> Callback()
    {
        return [this](A... values) {
            thread = std::this_thread::get_id();
            promise.set_value(std::make_tuple(values...));
        };
    }
    // The test's thread is the main thread: on virtual time a request's latency passes on its run loop, so the
    // wait runs the loop's turns until the completion has come.
    std::tuple<A...> Wait()
    {
        std::future<std::tuple<A...>> result = promise.get_future();
        while (result.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
            ioskit::RunLoop::Main().RunTurns(1);
        return result.get();
    }
};
} // namespace gamekit_test
