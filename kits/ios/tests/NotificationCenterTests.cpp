// Tests of the notification centre's matching and its order under changes made while posting.
#include "kits/ios/NotificationCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ioskit::Notification;
using ioskit::NotificationCenter;

// A null sender matches every sender and an empty name matches every name. The post from senderA
// therefore reaches three observers, the one from senderB skips "fromA", and "pong" hears neither.
TEST(NotificationCenter, DeliversByNameAndSenderInRegistrationOrder)
{
    NotificationCenter center;
    std::vector<std::string> seen;
    int senderA = 0;
    int senderB = 0;
    // Dereferences the result of Find, so each "ping" posted here must carry an "n" entry.
    center.AddObserver("ping", nullptr, [&](const Notification& n) { seen.push_back("any:" + n.userInfo.Find("n")->StringValue()); });
    center.AddObserver("ping", &senderA, [&](const Notification&) { seen.push_back("fromA"); });
    center.AddObserver("", nullptr, [&](const Notification& n) { seen.push_back("all:" + n.name); });
    center.AddObserver("pong", nullptr, [&](const Notification&) { seen.push_back("pong"); });

    center.Post("ping", &senderA, ioskit::Value::Dictionary({{"n", ioskit::Value("1")}}));
    center.Post("ping", &senderB, ioskit::Value::Dictionary({{"n", ioskit::Value("2")}}));
    EXPECT_EQ(seen, (std::vector<std::string>{"any:1", "fromA", "all:ping", "any:2", "all:ping"}));
}

TEST(NotificationCenter, ObserversChangedDuringAPostTakeEffectSafely)
{
    NotificationCenter center;
    std::vector<std::string> seen;
    // Declared ahead of the first observer because that lambda captures it by reference. It gets
    // its value before the first post, which is when the lambda reads it.
    ioskit::ObserverHandle second;
    const ioskit::ObserverHandle first = center.AddObserver("n", nullptr, [&](const Notification&) {
        seen.push_back("first");
        center.RemoveObserver(second);
        center.AddObserver("n", nullptr, [&](const Notification&) { seen.push_back("added"); });
    });
    second = center.AddObserver("n", nullptr, [&](const Notification&) { seen.push_back("second"); });

    center.Post("n");
    // Removal takes effect within the running post, so "second" is skipped. An observer added
    // during a post waits for the next one, so "added" is missing here.
    EXPECT_EQ(seen, (std::vector<std::string>{"first"}));
    center.RemoveObserver(first);
    center.Post("n");
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "added"}));
    // Both original observers are gone, which leaves the one added during the first post.
    EXPECT_EQ(center.ObserverCount(), 1u);
}
