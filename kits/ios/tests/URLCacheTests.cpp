// Tests of the shared URL cache: the platform's default capacities, the memory its responses take, and removal.
#include "kits/ios/URLCache.h"

#include <gtest/gtest.h>

namespace
{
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
}
