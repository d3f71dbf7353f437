// Tests of the store stand-in: the store file's forms and refusals, the payment queue's update of a new observer on
// the main queue, and the product lookup answering on its own thread after the latency, the clock standing.
#include "kits/ios/StoreKit.h"

#include "kits/ios/Clock.h"
#include "kits/ios/RunLoop.h"

#include "kits/ios/tests/HostFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <thread>

using ioskit::PaymentTransaction;
using ioskit::PaymentTransactionState;
using ioskit::StoreConfiguration;
using ioskit::StoreKit;

namespace
{
class StoreKitTest : public ioskit_test::HostFixture
{
protected:
    void TearDown() override
    {
        StoreKit::Shared().Reset();
        HostFixture::TearDown();
    }
};

class Recorder final : public ioskit::PaymentTransactionObserver
{
public:
    void UpdatedTransactions(const std::vector<PaymentTransaction>& transactions) override
    {
        updated.push_back(transactions);
        onMain = onMain && ioskit::IsOnMainQueue();
    }
    void RemovedTransactions(const std::vector<PaymentTransaction>&) override {}
    void UpdatedDownloads() override {}
    std::vector<std::vector<PaymentTransaction>> updated;
    bool onMain = true;
};

const char kStore[] = R"({
  "products": [{"identifier": "com.game.t5_gems", "price": 5.49, "currency": "EUR"},
               {"identifier": "com.game.t12", "price": 12.5, "currency": "GBP"}],
  "transactions": [{"identifier": "tx-1", "product": "com.game.t5_gems", "quantity": 2, "state": "purchased"},
                   {"identifier": "tx-2", "product": "com.game.t12", "state": "failed", "error_code": 2},
                   {"product": "com.game.t12", "state": 3, "receipt_failure_reason": "bad_signature"}],
  "receipt": "receipt.bin",
  "lookup_latency": 0.05
})";
}

TEST_F(StoreKitTest, TheStoreDocumentsForms)
{
    StoreConfiguration store;
    ASSERT_EQ(StoreKit::ParseStoreDocument(kStore, "/home/app", store), "");
    ASSERT_EQ(store.products.size(), 2u);
    EXPECT_EQ(store.products[1].identifier, "com.game.t12");
    EXPECT_DOUBLE_EQ(store.products[1].price, 12.5);
    EXPECT_EQ(store.products[1].currencyCode, "GBP");
    ASSERT_EQ(store.transactions.size(), 3u);
    EXPECT_EQ(store.transactions[0].identifier, "tx-1");
    EXPECT_EQ(store.transactions[0].quantity, 2);
    EXPECT_EQ(store.transactions[0].state, PaymentTransactionState::Purchased);
    EXPECT_FALSE(store.transactions[0].error);
    EXPECT_EQ(store.transactions[1].quantity, 1);
    ASSERT_TRUE(store.transactions[1].error);
    EXPECT_EQ(store.transactions[1].error->domain, ioskit::kStoreKitErrorDomain);
    EXPECT_EQ(store.transactions[1].error->code, 2);
    EXPECT_FALSE(store.transactions[2].identifier);
    EXPECT_EQ(store.transactions[2].state, PaymentTransactionState::Restored);
    EXPECT_EQ(store.transactions[2].receiptFailureReason, "bad_signature");
    EXPECT_EQ(store.receiptPath, "/home/app/receipt.bin");
    EXPECT_DOUBLE_EQ(store.lookupLatencySeconds, 0.05);

    const char* const refused[] = {
        "garbage{", "[1]", R"({"products": {}})",
        R"({"products": [{"identifier": "a", "price": "1", "currency": "USD"}]})",
        R"({"transactions": [{"identifier": "a", "product": "p", "state": "lost"}]})",
        R"({"transactions": [{"identifier": "a", "product": "p", "state": 1, "quantity": -1}]})",
        R"({"transactions": [{"identifier": 5, "product": "p", "state": 1}]})",
        R"({"transactions": [{"product": "p", "state": 2, "error_code": "x"}]})",
        R"({"receipt": ""})", R"({"lookup_latency": -1})", R"({"lookup_latency": 1e9})",
    };
    for (const char* text : refused)
    {
        StoreConfiguration untouched;
        untouched.receiptPath = "kept";
        EXPECT_NE(StoreKit::ParseStoreDocument(text, ".", untouched), "") << text;
        EXPECT_EQ(untouched.receiptPath, "kept") << text;
    }
}

TEST_F(StoreKitTest, AFileOfTenThousandTransactionsIsReadAndAMissingOrHugeOneRefused)
{
    const std::string path = ::testing::TempDir() + "/store_many.json";
    {
        std::ofstream file(path);
        file << R"({"transactions": [)";
        for (int i = 0; i < 10000; ++i)
            file << (i ? "," : "") << R"({"identifier": "tx-)" << i << R"(", "product": "p", "state": "failed"})";
        file << "]}";
    }
    EXPECT_EQ(StoreKit::Shared().LoadStoreFile(path), "");
    ASSERT_EQ(StoreKit::Shared().Transactions().size(), 10000u);
    EXPECT_EQ(StoreKit::Shared().Transactions().back().identifier, "tx-9999");
    EXPECT_EQ(StoreKit::Shared().AppStoreReceiptPath(), "");
    {
        std::ofstream file(path);
        file << R"({"products": [], "x": ")" << std::string(StoreKit::kMaxStoreFileBytes, 'x') << R"("})";
    }
    EXPECT_NE(StoreKit::Shared().LoadStoreFile(path), "");
    EXPECT_NE(StoreKit::Shared().LoadStoreFile(path + ".missing"), "");
    // A refused file leaves the store as it was.
    EXPECT_EQ(StoreKit::Shared().Transactions().size(), 10000u);
    std::remove(path.c_str());
}

TEST_F(StoreKitTest, ANewObserverHearsOfTheQueueOnTheMainQueueAndTheLookupAnswersOnItsOwnThread)
{
    StoreConfiguration store;
    ASSERT_EQ(StoreKit::ParseStoreDocument(kStore, ".", store), "");
    StoreKit::Shared().Configure(store);
    auto recorder = std::make_shared<Recorder>();
    std::thread([&] { StoreKit::Shared().AddTransactionObserver(recorder); }).join();
    EXPECT_TRUE(recorder->updated.empty());
    ioskit::RunLoop::Main().RunTurns(3);
    ASSERT_EQ(recorder->updated.size(), 1u);
    EXPECT_EQ(recorder->updated[0].size(), 3u);
    EXPECT_TRUE(recorder->onMain);

    // A gone observer is told nothing.
    auto gone = std::make_shared<Recorder>();
    StoreKit::Shared().AddTransactionObserver(gone);
    std::weak_ptr<Recorder> weak = gone;
    gone.reset();
    ioskit::RunLoop::Main().RunTurns(3);
    EXPECT_TRUE(weak.expired());

    std::atomic<int> answers{0};
    std::optional<ioskit::StoreProduct> found;
    std::optional<ioskit::StoreProduct> missing = ioskit::StoreProduct{};
    std::thread::id foundOn;
    StoreKit::Shared().RequestProduct("com.game.t5_gems", [&](std::optional<ioskit::StoreProduct> product) {
        found = product;
        foundOn = std::this_thread::get_id();
        ++answers;
    });
    StoreKit::Shared().RequestProduct("com.game.none", [&](std::optional<ioskit::StoreProduct> product) {
        missing = product;
        ++answers;
    });
    // The clock stands while the lookups are in flight: they answer at the same moment.
    const double asked = ioskit::RunLoop::Main().Now();
    ioskit::RunLoop::Main().RunUntil(asked + 0.001);
    EXPECT_EQ(answers.load(), 2);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->currencyCode, "EUR");
    EXPECT_DOUBLE_EQ(found->price, 5.49);
    EXPECT_NE(foundOn, std::this_thread::get_id());
    EXPECT_FALSE(missing);
}
