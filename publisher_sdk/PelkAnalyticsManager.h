// PelkAnalyticsManager: the SDK's analytics engine, one per process: the first run, sessions and visits, the
// upload cadence, retention, the server time skew, invalid states and filter types; the automatic properties; and
// the event pipeline that enriches every event and hands it to the back ends: the event-analytics client, the
// marketing-messages wrapper and the attribution wrapper.
//
// initialize, start and the processing of events run on the SDK's work queue; the timer lives on the main run loop.
#pragma once

#include "publisher_sdk/PelkEventTracker.h"
#include "publisher_sdk/PelkEventsClient.h"
#include "publisher_sdk/PelkJson.h"
#include "publisher_sdk/packages/AttributionPackage.h"
#include "publisher_sdk/packages/MessagingResources.h"

#include "kits/ios/RunLoop.h"
#include "kits/ios/StoreKit.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pelk
{
using CommonPropertiesBlock = std::function<PelkUtils::Json()>;
using PropertyProducer = std::function<PelkUtils::Json()>;

class PelkAttributionWrapper;
class PelkMessagingWrapper;

class PelkAnalyticsManager
{
public:
    static PelkAnalyticsManager& sharedManager();
    // The current local date's day within the era of the Gregorian calendar (0001-01-01 is day 1).
    static int64_t dayOfEra();
    static int64_t dayOfEraOf(double unixSeconds);
    static double commonPropertiesTimeout() { return 5.0; }
    // Orders texts as the platform's numeric search does: runs of digits by their value, other characters by code.
    static int compareNumeric(const std::string& a, const std::string& b);

    PelkAnalyticsManager();
    ~PelkAnalyticsManager();
    PelkAnalyticsManager(const PelkAnalyticsManager&) = delete;
    PelkAnalyticsManager& operator=(const PelkAnalyticsManager&) = delete;

    // Work queue.
    void initialize(const PelkUtils::Json& settings);
    void start();
    void initializeEvents(const PelkUtils::Json& settings);
    void trackForegroundVisit();
    void trackBackgroundVisit();
    void updateSessionLength();
    void handleAnalyticsTimer();
    void registerRetentionAndUpload(bool flush);
    void uploadEvents(bool flush);
    void updateServerTime(const std::optional<std::string>& time, const std::optional<std::string>& ip);
    void invalidStateEvent(const std::string& reason, const std::optional<std::string>& filter);
    void addFilterType(const std::string& name);
    uint64_t retentionDay() const;
    void convertFirstPlayTimeToGregorianIfNeeded();
    void attributionChanged(const std::optional<std::string>& network, const std::optional<std::string>& campaign,
                            bool haveAttribution);

    bool autoAnalyticsDisabled() const;
    bool autoAnalyticsExcludesServer() const;
    bool autoAnalyticsAllEnabled() const;
    bool analyticsReady() const;
    static bool isEventsEnabled();
    static bool isMessagingEnabled();
    static bool isAttributionEnabled();

    // Automatic properties.
    void initializePelkAutoProperties(const PelkUtils::Json& settings);
    void initStaticCommonFieldsCache();
    PelkUtils::Json getFieldValue(const std::string& name);
    PelkUtils::Json pelladromeProperties();
    std::string getAutoPropertiesJSON();
    int64_t getAutoLongLongProperty(const std::string& name);
    int32_t getAutoIntProperty(const std::string& name);
    double getAutoDoubleProperty(const std::string& name);
    bool getAutoBoolProperty(const std::string& name);
    std::optional<std::string> getAutoStringProperty(const std::string& name);
    std::optional<std::string> getAutoUTCProperty(const std::string& name);

    // The event pipeline.
    void addEvent(const PelkUtils::Json& fields, const std::string& collection);
    void addEvent(const std::string& collection, const std::optional<std::string>& eventJson,
                  const std::optional<std::string>& commonPropsJson);
    void addAutoEvent(const PelkUtils::Json& fields, const std::string& collection,
                      const std::optional<std::string>& receipt = std::nullopt);
    void addEventInternal(const PelkUtils::Json& fields, const std::string& collection,
                          const std::optional<std::string>& receipt);
    PelkUtils::Json commonProperties();
    // None (or an empty dictionary) clears them.
    void setCommonProperties(const std::optional<PelkUtils::Json>& properties);
    CommonPropertiesBlock commonPropertiesBlock();
    void setCommonPropertiesBlock(CommonPropertiesBlock block);
    void collectCommonProperties();
    void playerInfoEvent(const PelkUtils::Json& fields);
    bool refreshPlayerInfoFields(PelkUtils::Json& fields);
    static bool fieldValueEqualsValue(const PelkUtils::Json& a, const PelkUtils::Json& b);
    void notifyPanelOpened();
    void updatePanelClosesEvent(const std::optional<PelkUtils::Json>& payload);
    void sendPanelClosesEvent();

    // Purchases, reported from the game's thread through the facade. A quantity gives one event per unit, at most
    // kMaxEventsPerPurchase (a warning says so beyond it); a quantity below 1 gives none and spends nothing.
    static constexpr int64_t kMaxEventsPerPurchase = 100;
    // A store receipt above this size is not sent (its read stops there).
    static constexpr size_t kMaxStoreReceiptBytes = 1u << 20;
    void startPurchase(const std::string& productId, int32_t quantity, const PelkUtils::Json& gameFields);
    void finishPurchase(const std::string& result, const std::string& transactionId,
                        const PelkUtils::Json& gameFields);
    void finishPurchaseWithProductId(const std::string& result, const std::string& productId,
                                     const std::optional<std::string>& receipt, const PelkUtils::Json& gameFields);
    void trackPurchase(const std::string& productId, int32_t quantity, const PelkUtils::Json& gameFields);
    void iapTransaction(const std::string& productId, const std::optional<std::string>& transactionId,
                        int64_t quantity, const PelkUtils::Json& gameFields, bool fireWhenEmpty,
                        const std::optional<std::string>& receipt);
    void addIAPEvent(const std::string& productId, const std::optional<std::string>& transactionId, double price,
                     const PelkUtils::Json& gameFields, int64_t quantity, const std::string& collection,
                     const std::optional<std::string>& receipt);
    void iapFail(const PelkUtils::Json& reason, const PelkUtils::Json& transactionId,
                 const PelkUtils::Json& gameFields);
    std::string iapFailReason(const ioskit::PaymentTransaction& transaction) const;
    std::optional<ioskit::PaymentTransaction> findTransaction(const std::optional<std::string>& transactionId) const;
    void clearIapTrackers();
    // The default payment queue's observer (main queue), registered by start.
    void paymentQueueUpdatedTransactions(const std::vector<ioskit::PaymentTransaction>& transactions);
    void paymentQueueRemovedTransactions(const std::vector<ioskit::PaymentTransaction>& transactions);
    void paymentQueueUpdatedDownloads() {}

    // The facade's marketing operations; the resource reads answer the default while the marketing back end is off
    // or has no such resource.
    void gameUserUpdate(const PelkUtils::Json& fields);
    void setMessagingButtonCallback(std::function<void(const std::string&)> callback);
    std::optional<std::string> getResourceAsString(const std::string& resource, const std::string& attribute,
                                                   const std::optional<std::string>& defaultValue);
    bool getResourceAsBool(const std::string& resource, const std::string& attribute, bool defaultValue);
    float getResourceAsFloat(const std::string& resource, const std::string& attribute, float defaultValue);
    int32_t getResourceAsInt(const std::string& resource, const std::string& attribute, int32_t defaultValue);

    bool initialized() const { return m_Initialized.load(); }
    bool started() const { return (m_Started.load() & 1u) != 0; }
    bool deferred() const { return m_Deferred; }
    bool firstRun() const { return m_FirstRun; }
    const PelkUtils::Json& apiSettings() const { return m_ApiSettings; }
    EventsBackend* eventsClient() const { return m_EventsClient.get(); }
    const std::vector<std::string>& filterProperties() const { return m_FilterProperties; }
    const std::vector<std::string>& pelladromeCommonProperties() const { return m_PelladromeCommonProperties; }
    const std::vector<std::string>& autoEvents() const { return m_AutoEvents; }
    const PelkUtils::Json& staticPelladromeCommonProperties() const { return m_StaticProperties; }
    bool eventsEnabled() const { return m_EventsEnabled; }
    bool messagingEnabled() const { return m_MessagingEnabled.load(); }
    bool attributionEnabled() const { return m_AttributionEnabled; }
    const std::optional<std::string>& autoAnalyticsMode() const { return m_AutoAnalyticsMode; }
    PelkEventTracker& panelClosesEvent() { return m_PanelClosesEvent; }
    PelkMessagingWrapper& messagingWrapper() { return *m_MessagingWrapper; }
    PelkAttributionWrapper& attributionWrapper() { return *m_AttributionWrapper; }

    // The cookie manager's site visitor id: the seam the portal cookies plug into; none until they do.
    void setSiteVisitorIdSource(std::function<std::optional<std::string>()> source);

    // Tests: the back end that start would make, and a fresh manager (with the marketing wrapper's class state and
    // the attribution package as before their first start) for the next case.
    void setEventsClientForTesting(std::shared_ptr<EventsBackend> client);
    static void resetForTesting();

private:
    // The attribution package's delegate: its changes reach attributionChanged.
    struct AttributionListener final : packages::AttributionDelegate
    {
        explicit AttributionListener(PelkAnalyticsManager& manager) : manager(manager) {}
        void attributionChanged(const packages::PackageJson& attribution) override;
        PelkAnalyticsManager& manager;
    };

    // The payment queue's observer: forwards to the manager while it lives (the queue holds it weakly).
    struct PaymentQueueObserver final : ioskit::PaymentTransactionObserver
    {
        explicit PaymentQueueObserver(PelkAnalyticsManager& manager) : manager(manager) {}
        void UpdatedTransactions(const std::vector<ioskit::PaymentTransaction>& transactions) override
        {
            manager.paymentQueueUpdatedTransactions(transactions);
        }
        void RemovedTransactions(const std::vector<ioskit::PaymentTransaction>& transactions) override
        {
            manager.paymentQueueRemovedTransactions(transactions);
        }
        void UpdatedDownloads() override { manager.paymentQueueUpdatedDownloads(); }
        PelkAnalyticsManager& manager;
    };

    void recordFailedTransactions(const std::vector<ioskit::PaymentTransaction>& transactions);
    void buildPropertyLogicBlocks();
    double now() const;
    // The marketing back end's resource, or none with the warning line that says why.
    std::optional<packages::MessagingResource> messagingResource(const std::string& resource);

    // Fields in the order the engine declares them.
    std::atomic<bool> m_Initialized{false};
    std::atomic<uint32_t> m_Started{0};
    bool m_EventAdded = false;
    std::optional<double> m_ToForegroundTime;
    std::optional<double> m_LastSessionLengthTimestamp;
    std::optional<std::string> m_AutoAnalyticsMode;
    std::atomic<bool> m_IsFromBackground{false};
    std::map<std::string, PropertyProducer> m_PropertyLogicBlocks;
    std::shared_ptr<EventsBackend> m_EventsClient;
    std::vector<std::string> m_PelladromeCommonProperties;
    PelkUtils::Json m_StaticProperties = PelkUtils::Json::object();
    std::vector<std::string> m_FilterProperties;
    std::optional<ioskit::TimerHandle> m_UpdateTimer;  // main thread only
    std::unique_ptr<PelkMessagingWrapper> m_MessagingWrapper;
    std::unique_ptr<PelkAttributionWrapper> m_AttributionWrapper;
    bool m_EventsEnabled = true;
    // Written by start on the work queue, read by the game's resource reads on the main thread.
    std::atomic<bool> m_MessagingEnabled{true};
    bool m_AttributionEnabled = true;
    PelkUtils::Json m_ApiSettings = PelkUtils::Json::object();
    bool m_FirstRun = false;
    std::vector<std::string> m_AutoEvents;
    // None is the shared empty dictionary: the game gave no common properties.
    std::optional<PelkUtils::Json> m_CommonProperties;
    CommonPropertiesBlock m_CommonPropertiesBlock;
    PelkEventTracker m_PanelClosesEvent;
    bool m_Deferred = false;
    std::atomic<bool> m_DidGetCommonPropsTimeout{false};

    AttributionListener m_AttributionListener{*this};
    std::shared_ptr<EventsBackend> m_TestEventsClient;
    std::function<std::optional<std::string>()> m_SiteVisitorIdSource;
    std::shared_ptr<PaymentQueueObserver> m_PaymentQueueObserver = std::make_shared<PaymentQueueObserver>(*this);
    std::once_flag m_ProducersOnce;
    // The game's thread reads the mode, the filter, the property lists and the common properties.
    mutable std::recursive_mutex m_Lock;
};
}
