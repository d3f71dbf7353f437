// Completion: waits for one completion of a kit request and notes the thread it arrived on.
#pragma once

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
    std::tuple<A...> Wait() { return promise.get_future().get(); }
};
} // namespace gamekit_test
