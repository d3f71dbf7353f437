// Tests of the shared URL cache: the platform's default capacities, the memory its responses take and removal, the
// caching rules' plan for a request, and connections answered, revalidated and bypassed against the test server.
#include "kits/ios/URLCache.h"

#include "kits/ios/Clock.h"

#include <gtest/gtest.h>

namespace
{
using Action = ioskit::URLCachePlan::Action;

TEST(URLCacheTest, UsageFollowsTheKeptResponsesAndRemovalEmptiesIt)
{
    ioskit::URLCache cache;
    EXPECT_EQ(cache.MemoryCapacity(), 512000u);
    EXPECT_EQ(cache.DiskCapacity(), ioskit::URLCache::kDefaultDiskCapacity);
    cache.StoreCachedResponse("https://a.test/x", std::vector<uint8_t>(100, 0));
    cache.StoreCachedResponse("https://a.test/y", std::vector<uint8_t>(40, 0));
    EXPECT_EQ(cache.CurrentMemoryUsage(), 140u);
    // A replaced response counts once, with its new size.
    cache.StoreCachedResponse("https://a.test/x", std::vector<uint8_t>(7, 0));
    EXPECT_EQ(cache.CurrentMemoryUsage(), 47u);
    // Larger than the memory capacity: not kept.
    cache.SetMemoryCapacity(50);
    cache.StoreCachedResponse("https://a.test/z", std::vector<uint8_t>(51, 0));
    EXPECT_FALSE(cache.HasCachedResponse("https://a.test/z"));
    EXPECT_TRUE(cache.HasCachedResponse("https://a.test/y"));
    cache.RemoveAllCachedResponses();
    EXPECT_EQ(cache.CurrentMemoryUsage(), 0u);
    EXPECT_FALSE(cache.HasCachedResponse("https://a.test/y"));
    EXPECT_EQ(cache.MemoryCapacity(), 50u);
    cache.SetDiskCapacity(9);
    cache.Reset();
    EXPECT_EQ(cache.MemoryCapacity(), 512000u);
    EXPECT_EQ(cache.DiskCapacity(), ioskit::URLCache::kDefaultDiskCapacity);
}

ioskit::URLResponse Response(const std::string& url, int32_t status, ioskit::HeaderFields fields)
{
    ioskit::URLResponse response;
    response.url = url;
    response.isHTTP = true;
    response.statusCode = status;
    response.allHeaderFields = std::move(fields);
    return response;
}

TEST(URLCacheTest, ThePlanFollowsLifetimeAgeValidatorsVaryAndTheRequestsOwnRules)
{
    struct Case
    {
        const char* name;
        ioskit::HeaderFields responseFields;
        int32_t status;
        ioskit::HeaderFields requestFields;  // of the later request; the first one carries "X-Mode: a"
        double laterSeconds;                 // since the response
        Action action;
        ioskit::HeaderFields conditional;
        ioskit::URLRequestCachePolicy policy = ioskit::URLRequestCachePolicy::UseProtocolCachePolicy;
        const char* method = "GET";
    };
    const std::string date = "Sun, 06 Nov 1994 08:49:37 GMT";
    const Case cases[] = {
        {"young enough", {{"Cache-Control", "max-age=60"}}, 200, {}, 59, Action::UseCached, {}},
        {"as old as its lifetime, no validator", {{"Cache-Control", "max-age=60"}}, 200, {}, 60, Action::Load, {}},
        {"the server's Age counts", {{"Cache-Control", "public, max-age=60"}, {"Age", "50"}}, 200, {}, 10,
         Action::Load, {}},
        {"the server's Age, still young", {{"Cache-Control", "max-age=60"}, {"Age", "50"}}, 200, {}, 9,
         Action::UseCached, {}},
        {"stale with an ETag", {{"Cache-Control", "max-age=60"}, {"ETag", "\"e1\""}}, 200, {}, 61, Action::Revalidate,
         {{"If-None-Match", "\"e1\""}}},
        {"Expires against Date", {{"Date", date}, {"Expires", "Sun, 06 Nov 1994 08:50:07 GMT"}}, 200, {}, 29,
         Action::UseCached, {}},
        {"Expires reached",
         {{"Date", date}, {"Expires", "Sun, 06 Nov 1994 08:50:07 GMT"}, {"Last-Modified", date}}, 200, {}, 30,
         Action::Revalidate, {{"If-Modified-Since", date}}},
        {"max-age wins over Expires", {{"Date", date}, {"Expires", "Sun, 06 Nov 1994 08:50:07 GMT"},
                                       {"Cache-Control", "max-age=100"}}, 200, {}, 90, Action::UseCached, {}},
        {"an unreadable Expires is past", {{"Expires", "0"}, {"ETag", "w"}}, 200, {}, 0, Action::Revalidate,
         {{"If-None-Match", "w"}}},
        {"no-cache always asks", {{"Cache-Control", "no-cache, max-age=600"}, {"ETag", "n"}}, 200, {}, 0,
         Action::Revalidate, {{"If-None-Match", "n"}}},
        {"the request's max-age=0 revalidates",
         {{"Cache-Control", "max-age=600"}, {"ETag", "z"}, {"Last-Modified", date}}, 200,
         {{"Cache-Control", "max-age=0"}}, 0, Action::Revalidate,
         {{"If-None-Match", "z"}, {"If-Modified-Since", date}}},
        {"the request's max-age=0 without validators", {{"Cache-Control", "max-age=600"}}, 200,
         {{"Cache-Control", "max-age=0"}}, 0, Action::Load, {}},
        {"the request accepts 10 s", {{"Cache-Control", "max-age=600"}}, 200, {{"Cache-Control", "max-age=10"}}, 10,
         Action::UseCached, {}},
        {"the request accepts 10 s, older", {{"Cache-Control", "max-age=600"}}, 200, {{"Cache-Control", "max-age=10"}},
         11, Action::Load, {}},
        {"Pragma: no-cache", {{"Cache-Control", "max-age=600"}, {"ETag", "p"}}, 200, {{"Pragma", "no-cache"}}, 0,
         Action::Revalidate, {{"If-None-Match", "p"}}},
        {"reload ignoring the cache", {{"Cache-Control", "max-age=600"}}, 200, {}, 0, Action::Load, {},
         ioskit::URLRequestCachePolicy::ReloadIgnoringLocalCacheData},
        {"a POST", {{"Cache-Control", "max-age=600"}}, 200, {}, 0, Action::Load, {},
         ioskit::URLRequestCachePolicy::UseProtocolCachePolicy, "POST"},
        {"Vary matches", {{"Cache-Control", "max-age=600"}, {"Vary", "X-Mode"}}, 200, {{"X-Mode", "a"}}, 0,
         Action::UseCached, {}},
        {"Vary differs", {{"Cache-Control", "max-age=600"}, {"Vary", "X-Mode"}}, 200, {{"X-Mode", "b"}}, 0,
         Action::Load, {}},
        {"Vary: * is never kept", {{"Cache-Control", "max-age=600"}, {"Vary", "*"}}, 200, {{"X-Mode", "a"}}, 0,
         Action::Load, {}},
        {"no-store is never kept", {{"Cache-Control", "max-age=600, no-store"}}, 200, {}, 0, Action::Load, {}},
        {"neither lifetime nor validator", {{"Content-Type", "text/html"}}, 200, {}, 0, Action::Load, {}},
        {"a 404 is not kept", {{"Cache-Control", "max-age=600"}}, 404, {}, 0, Action::Load, {}},
    };
    const std::string url = "https://a.test/page?x=1";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ioskit::UseVirtualTime(1000.0);
        ioskit::URLCache& cache = ioskit::URLCache::Shared();
        cache.Reset();
        ioskit::URLRequest first;
        first.url = url + "#/a";
        first.headerFields = {{"X-Mode", "a"}};
        cache.StoreResponse(first, Response(url, c.status, c.responseFields), {'b', 'o', 'd', 'y'});
        ioskit::SetVirtualSeconds(1000.0 + c.laterSeconds);
        ioskit::URLRequest later;
        later.url = url + "#/other";
        later.headerFields = c.requestFields;
        later.cachePolicy = c.policy;
        later.httpMethod = c.method;
        const ioskit::URLCachePlan plan = cache.PlanFor(later);
        EXPECT_EQ(plan.action, c.action);
        EXPECT_EQ(plan.conditionalFields, c.conditional);
        EXPECT_EQ(plan.storeResponse, std::string(c.method) == "GET");
        if (c.action == Action::UseCached)
        {
            ASSERT_TRUE(plan.cached.has_value());
            EXPECT_EQ(plan.cached->data, (std::vector<uint8_t>{'b', 'o', 'd', 'y'}));
            EXPECT_EQ(plan.cached->response.url, url);
        }
    }
    ioskit::URLCache::Shared().Reset();
    ioskit::UseRealTime();
}

TEST(URLCacheTest, RoomIsMadeLeastRecentlyUsedFirstAndA304RefreshesTheKeptResponse)
{
    ioskit::UseVirtualTime(0.0);
    ioskit::URLCache cache;
    cache.SetMemoryCapacity(10);
    const auto store = [&](const std::string& url, size_t bytes) {
        ioskit::URLRequest request;
        request.url = url;
        cache.StoreResponse(request, Response(url, 200, {{"Cache-Control", "max-age=5"}, {"ETag", "t"}}),
                            std::vector<uint8_t>(bytes, 1));
    };
    const auto plan = [&](const std::string& url) {
        ioskit::URLRequest request;
        request.url = url;
        return cache.PlanFor(request).action;
    };
    store("http://a.test/1", 4);
    store("http://a.test/2", 4);
    EXPECT_EQ(plan("http://a.test/1"), Action::UseCached);  // now the most recently used
    store("http://a.test/3", 4);
    EXPECT_TRUE(cache.HasCachedResponse("http://a.test/1"));
    EXPECT_FALSE(cache.HasCachedResponse("http://a.test/2"));
    EXPECT_TRUE(cache.HasCachedResponse("http://a.test/3"));
    EXPECT_EQ(cache.CurrentMemoryUsage(), 8u);
    cache.SetMemoryCapacity(5);
    EXPECT_EQ(cache.CurrentMemoryUsage(), 4u);
    EXPECT_FALSE(cache.HasCachedResponse("http://a.test/1"));

    // The 304's fields replace the kept ones, the body's length stays, and the age starts again.
    ioskit::SetVirtualSeconds(9.0);
    ioskit::URLRequest request;
    request.url = "http://a.test/3";
    EXPECT_EQ(cache.PlanFor(request).action, Action::Revalidate);
    const std::optional<ioskit::CachedURLResponse> refreshed = cache.RefreshedResponse(
        request,
        Response(request.url, 304, {{"Cache-Control", "max-age=20"}, {"Content-Length", "0"}, {"X-New", "1"}}));
    ASSERT_TRUE(refreshed.has_value());
    EXPECT_EQ(refreshed->response.statusCode, 200);
    EXPECT_EQ(refreshed->response.allHeaderFields,
              (ioskit::HeaderFields{{"Cache-Control", "max-age=20"}, {"ETag", "t"}, {"X-New", "1"}}));
    EXPECT_EQ(refreshed->data.size(), 4u);
    ioskit::SetVirtualSeconds(28.0);
    EXPECT_EQ(cache.PlanFor(request).action, Action::UseCached);
    request.url = "http://a.test/gone";
    EXPECT_FALSE(cache.RefreshedResponse(request, Response(request.url, 304, {})).has_value());
    ioskit::UseRealTime();
}
}
