// PelkAnalyticsManager: purchase analytics: attempts, transactions and failures from the game's purchase reports,
// the player's purchase count and dollar total, and the payment queue's failed transactions, recorded while an
// attempt is open so that a later failure report carries the store's reason.
#include "publisher_sdk/PelkAnalyticsManager.h"

#include "publisher_sdk/PelkAnalyticsTexts.h"
#include "publisher_sdk/PelkAnalyticsUtils.h"
#include "publisher_sdk/PelkDevice.h"
#include "publisher_sdk/PelkLog.h"
#include "publisher_sdk/PelkMessagingWrapper.h"
#include "publisher_sdk/PelkThreads.h"
#include "publisher_sdk/PelkUserDefaults.h"

#include "kits/ios/FileSystem.h"
#include "kits/ios/Value.h"

#include <algorithm>
#include <filesystem>

namespace pelk
{
using PelkUtils::Json;
using namespace analytics;
using ioskit::PaymentTransaction;
using ioskit::PaymentTransactionState;

namespace
{
// What startPurchase or a queue callback writes is read back by a later finish report, so these
// methods must share one store.
PelkUserDefaults& PurchaseStore()
{
    return PelkUserDefaults::analyticsDefaults();
}

// An absent key becomes a JSON null, not an empty string: finishPurchase tests for that null to
// see that nothing was recorded, and events carry it as an explicit null field.
Json StoredText(const char* key)
{
    const std::optional<std::string> text = PurchaseStore().stringForKey(key);
    return text ? Json(*text) : Json(nullptr);
}

Json TextOrNull(const std::optional<std::string>& text)
{
    return text ? Json(*text) : Json(nullptr);
}

// The pointer belongs to the value passed in, so use it before that value changes or goes away. A
// null or other non-string value prints as (null).
const char* TextOf(const Json& value)
{
    return value.is_string() ? value.get_ref<const std::string&>().c_str() : "(null)";
}

bool HasFields(const Json& fields)
{
    return fields.is_object() && !fields.empty();
}

// The events one report adds: one per unit, none for a quantity below 1, at most the limit.
int64_t EventCount(int64_t quantity, const std::string& productId)
{
    // Keeps the caller's loop bound at 0 or more: -2 and 0 give 0, while 3 passes through as 3.
    if (quantity <= 0)
        return 0;
    if (quantity > PelkAnalyticsManager::kMaxEventsPerPurchase)
    {
        PELK_WARN(kQuantityLimitLog, static_cast<long long>(quantity), productId.c_str(),
                  static_cast<long long>(PelkAnalyticsManager::kMaxEventsPerPurchase),
                  static_cast<long long>(PelkAnalyticsManager::kMaxEventsPerPurchase));
        return PelkAnalyticsManager::kMaxEventsPerPurchase;
    }
    return quantity;
}

// The application's store receipt, read no further than the limit; none without a file or above the limit.
std::optional<std::string> StoreReceipt()
{
    const std::string path = ioskit::StoreKit::Shared().AppStoreReceiptPath();
    if (path.empty())
        return std::nullopt;
    std::string contents;
    if (ioskit::ReadWholeFile(path, contents, PelkAnalyticsManager::kMaxStoreReceiptBytes))
        return contents;
    // Finds out why the read failed. The error_code overload reports a missing file through error
    // instead of throwing, so that case stays silent and an oversized file gets the warning.
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size > PelkAnalyticsManager::kMaxStoreReceiptBytes)
        PELK_WARN(kReceiptTooLargeLog, PelkAnalyticsManager::kMaxStoreReceiptBytes);
    return std::nullopt;
}
}

// Opens an attempt: a fresh UUID under iap_id marks it as open until clearIapTrackers removes it,
// and recordFailedTransactions stores failures just while it is there. The id links the attempt's
// events to the transaction or failure that closes it.
void PelkAnalyticsManager::startPurchase(const std::string& productId, int32_t quantity, const Json& gameFields)
{
    PELK_DEBUG(kStartingPurchaseLog, productId.c_str(), quantity);
    if (!analyticsReady() || autoAnalyticsDisabled())
        return;
    const double price = PelkAnalyticsUtils::saleAmountForSKU(productId);
    // An id still stored means the previous attempt was not closed. That is reported but does not
    // stop the new one, whose id replaces the old.
    if (PurchaseStore().stringForKey(kIapId))
        PELK_WARN("%s", kStartBeforeFinishLog);
    const std::string attempt = PelkUtils::generateUUID();
    // Must come before addIAPEvent, which takes the id from the store and not from a parameter; in
    // the other order the attempt's events would carry the previous id or null.
    PurchaseStore().setObject(ioskit::Value(attempt), kIapId);
    PurchaseStore().synchronize();
    PELK_DEBUG(kStartStepLog, attempt.c_str());
    addIAPEvent(productId, std::nullopt, price, gameFields, quantity, kIapAttempts, std::nullopt);
}

// Closes an attempt from the game's result code and the queue's view of the transaction. The two
// must agree: SUCCESS needs a Purchased transaction and FAIL a Failed one, otherwise a warning is
// logged and no event is added. RECEIPT_FAIL is accepted even when the transaction is no longer in
// the queue.
void PelkAnalyticsManager::finishPurchase(const std::string& result, const std::string& transactionId,
                                          const Json& gameFields)
{
    PELK_DEBUG(kFinishStepLog, result.c_str());
    if (result == kPurchaseFail && transactionId.empty())
    {
        // These were left by recordFailedTransactions when the queue reported the failure, so they
        // still serve after the transaction has left the queue.
        Json reason = StoredText(kFailReason);
        Json failedId = StoredText(kReceiptId);
        PELK_DEBUG(kFailWithoutIdLog, TextOf(failedId), TextOf(reason));
        bool failedWithoutId = false;
        // The live queue is the fallback, read when neither value was recorded; a reason stored
        // without an id is enough to skip it.
        if (reason.is_null() && failedId.is_null())
        {
            // There is no break, so with several failed transactions the last in queue order
            // supplies both the reason and the id, which keeps them a pair.
            for (const PaymentTransaction& transaction : ioskit::StoreKit::Shared().Transactions())
                if (transaction.state == PaymentTransactionState::Failed)
                {
                    reason = iapFailReason(transaction);
                    failedId = TextOrNull(transaction.identifier);
                    failedWithoutId = !transaction.identifier;
                }
            PELK_DEBUG(kCheckedQueueLog, TextOf(failedId), TextOf(reason));
        }
        if (failedWithoutId)
        {
            PELK_WARN("%s", kNoFailedTransactionLog);
            return;
        }
        iapFail(reason, failedId, gameFields);
        return;
    }
    const std::optional<PaymentTransaction> transaction = findTransaction(transactionId);
    if (!transaction && result != kPurchaseReceiptFail)
    {
        PELK_WARN(kNotInQueueLog, transactionId.c_str());
        return;
    }
    // This check and the next come before the result code is looked at, so a restored or still
    // purchasing transaction adds no event whatever the game reports.
    if (transaction && transaction->state == PaymentTransactionState::Restored)
    {
        PELK_WARN(kRestoredLog, transactionId.c_str());
        return;
    }
    if (transaction && transaction->state == PaymentTransactionState::Purchasing)
    {
        PELK_WARN(kStillPurchasingLog, transactionId.c_str());
        return;
    }
    // From here the transaction can be empty just for RECEIPT_FAIL, because the check above
    // returned for the other codes. That is why the SUCCESS and FAIL branches dereference it
    // without a test and the RECEIPT_FAIL branch does not.
    if (result == kPurchaseSuccess)
    {
        if (transaction->state == PaymentTransactionState::Purchased)
            iapTransaction(transaction->productIdentifier, transactionId, transaction->quantity, gameFields, true,
                           std::nullopt);
        else
            PELK_WARN(kSuccessUnpurchasedLog, transactionId.c_str(), static_cast<long>(transaction->state));
    }
    else if (result == kPurchaseFail)
    {
        // The reason is worked out from the named transaction itself, not taken from the stored
        // fail_reason, which may belong to another failure.
        if (transaction->state == PaymentTransactionState::Failed)
            iapFail(Json(iapFailReason(*transaction)), Json(transactionId), gameFields);
        else
            PELK_WARN(kFailNotFailedLog, transactionId.c_str(), static_cast<long>(transaction->state));
    }
    else if (result == kPurchaseReceiptFail)
        iapFail(transaction ? TextOrNull(transaction->receiptFailureReason) : Json(nullptr), Json(transactionId),
                gameFields);
    else
        PELK_WARN(kUnknownResultLog, result.c_str(), transactionId.c_str());
}

// Takes the game's word without consulting the payment queue: a success counts as one unit with no
// transaction id, and a failure has null reason and id unless the game's fields supply them.
void PelkAnalyticsManager::finishPurchaseWithProductId(const std::string& result, const std::string& productId,
                                                       const std::optional<std::string>& receipt,
                                                       const Json& gameFields)
{
    PELK_DEBUG(kFinishRawStepLog, result.c_str());
    if (result == kPurchaseFail || result == kPurchaseReceiptFail)
        iapFail(Json(nullptr), Json(nullptr), gameFields);
    else if (result == kPurchaseSuccess)
        iapTransaction(productId, std::nullopt, 1, gameFields, true, receipt);
    else
        // Reached from the scripts' plain entry points: a wrong code is the game's mistake, not the process's end.
        PELK_WARN(kUnknownRawResultLog, result.c_str(), productId.c_str());
}

void PelkAnalyticsManager::trackPurchase(const std::string& productId, int32_t quantity, const Json& gameFields)
{
    PELK_WARN("%s", kTrackDeprecatedLog);
    iapTransaction(productId, std::nullopt, quantity, gameFields, false, std::nullopt);
}

// Updates the stored totals, then adds the events. With fireWhenEmpty false, as trackPurchase
// passes it, a report without game fields stops before any total changes.
void PelkAnalyticsManager::iapTransaction(const std::string& productId,
                                          const std::optional<std::string>& transactionId, int64_t quantity,
                                          const Json& gameFields, bool fireWhenEmpty,
                                          const std::optional<std::string>& receipt)
{
    PELK_DEBUG(kTrackingPurchaseLog, productId.c_str(), static_cast<int>(quantity));
    if (!fireWhenEmpty && !HasFields(gameFields))
    {
        PELK_WARN("%s", kNoGameFieldsLog);
        return;
    }
    if (!analyticsReady() || autoAnalyticsDisabled())
        return;
    const double price = PelkAnalyticsUtils::saleAmountForSKU(productId);
    if (autoAnalyticsAllEnabled())
    {
        const std::optional<ioskit::Value> stored = PurchaseStore().objectForKey(kTotalSpentInUsd);
        // A missing or non-numeric total counts as 0. For example, 10.0 stored with 3 units at 2.0
        // becomes 16.0, and a quantity of -1 leaves it at 10.0.
        const double total = stored && stored->IsNumber() ? stored->DoubleValue() : 0.0;
        // A quantity below 1 spends nothing.
        const double spent = static_cast<double>(std::max<int64_t>(quantity, 0)) * price;
        PurchaseStore().setObject(ioskit::Value::Double(total + spent), kTotalSpentInUsd);
        PurchaseStore().synchronize();
    }
    // Counts reports, not units: a purchase of 3 units raises this by 1, though addIAPEvent adds
    // one event for each unit up to the limit.
    PurchaseStore().incrementIntegerForKey(kNumPurchases);
    PurchaseStore().synchronize();
    addIAPEvent(productId, transactionId, price, gameFields, quantity, kIapTransactions, receipt);
}

// Shared by attempts and transactions. Stored values, the transaction and the receipt are gathered
// at once; the events wait for the product request, which supplies the local price and currency.
void PelkAnalyticsManager::addIAPEvent(const std::string& productId, const std::optional<std::string>& transactionId,
                                       double price, const Json& gameFields, int64_t quantity,
                                       const std::string& collection, const std::optional<std::string>& receipt)
{
    Json fields = Json::object();
    fields["usd_cost"] = price;
    fields["product_id"] = productId;
    // Read before clearIapTrackers runs below, or a transaction's events would lose the id of
    // their attempt.
    fields[kIapId] = StoredText(kIapId);
    fields[kReceiptId] = TextOrNull(transactionId);
    const bool isTransaction = collection == kIapTransactions;
    if (isTransaction)
        clearIapTrackers();
    // Copied now, since the game may finish the transaction, and so take it out of the queue,
    // before the product answer arrives.
    std::optional<PaymentTransaction> transaction = transactionId ? findTransaction(transactionId) : std::nullopt;
    const std::optional<std::string> storeReceipt = isTransaction ? StoreReceipt() : std::nullopt;
    const int64_t count = EventCount(quantity, productId);
    const Json game = gameFields.is_object() ? gameFields : Json::object();
    // Captures by copy because the reference parameters may be gone when the answer comes. Calling
    // a member without going through manager would capture this as well and tie the callback to
    // the manager that asked.
    ioskit::StoreKit::Shared().RequestProduct(productId, [=](std::optional<ioskit::StoreProduct> product) {
        // The answer is handled on the work queue, where the events it adds are processed, the clock held until then.
        PelkUtils::runOnCoreDataThreadHoldingClock([=] {
            // The shared manager of the moment: the one that asked may be gone by the answer.
            PelkAnalyticsManager& manager = PelkAnalyticsManager::sharedManager();
            Json event = fields;
            if (product)
            {
                event["local_currency_cost"] = product->price;
                event["local_currency_type"] = product->currencyCode;
            }
            else
            {
                PELK_WARN(kProductNotFoundLog, productId.c_str());
                event["local_currency_cost"] = nullptr;
                event["local_currency_type"] = nullptr;
            }
            // Merged last, so a game field with the same name replaces the value set here,
            // product_id and usd_cost included.
            for (const auto& [name, value] : game.items())
                event[name] = value;
            for (int64_t unit = 0; unit < count; ++unit)
                manager.addAutoEvent(event, collection, storeReceipt);
            if (!isTransaction)
                return;
            // Runs once for the whole report, not for each unit, and needs a found product for its
            // price and currency.
            if (manager.messagingEnabled() && product)
            {
                if (transaction)
                    manager.messagingWrapper().iapEvent(transaction, *product, event);
                else
                    manager.messagingWrapper().iapEventWithRawParameters(productId, product->price,
                                                                         product->currencyCode, receipt, event);
            }
            PELK_DEBUG(kCompletedLog, collection.c_str());
        });
    });
}

// Adds the failure event. Values that are not strings become null, and the game's fields come last
// and can replace even the reason and the ids.
void PelkAnalyticsManager::iapFail(const Json& reason, const Json& transactionId, const Json& gameFields)
{
    Json fields = Json::object();
    fields[kFailReason] = reason.is_string() ? reason : Json(nullptr);
    fields[kReceiptId] = transactionId.is_string() ? transactionId : Json(nullptr);
    fields[kIapId] = StoredText(kIapId);
    if (gameFields.is_object())
        for (const auto& [name, value] : gameFields.items())
            fields[name] = value;
    addAutoEvent(fields, kIapFails);
    // Must follow the read of iap_id above; it closes the attempt, so later queue callbacks record
    // nothing until the next startPurchase.
    clearIapTrackers();
    PELK_DEBUG(kFailCompletedLog, kIapFails, TextOf(fields[kFailReason]));
}

// Blames the connection when the error is missing or has code 0 and the device is offline. An
// error with code 2 goes to errorCode even when offline.
std::string PelkAnalyticsManager::iapFailReason(const PaymentTransaction& transaction) const
{
    if ((!transaction.error || transaction.error->code == 0) && !PelkUtils::connected())
        return kNoConnection;
    return PelkAnalyticsUtils::errorCode(transaction.error);
}

std::optional<PaymentTransaction> PelkAnalyticsManager::findTransaction(
    const std::optional<std::string>& transactionId) const
{
    if (!transactionId)
        return std::nullopt;
    PELK_DEBUG(kFindingTransactionLog, transactionId->c_str());
    // The identifier is optional; one without a value does not equal any text, so such
    // transactions are passed over.
    for (PaymentTransaction& transaction : ioskit::StoreKit::Shared().Transactions())
        if (transaction.identifier == *transactionId)
            return std::move(transaction);
    return std::nullopt;
}

// The three keys go together, so a reason or transaction id from one attempt cannot be reported
// with the next.
void PelkAnalyticsManager::clearIapTrackers()
{
    PurchaseStore().removeObjectForKey(kIapId);
    PurchaseStore().removeObjectForKey(kFailReason);
    PurchaseStore().removeObjectForKey(kReceiptId);
    PurchaseStore().synchronize();
}

void PelkAnalyticsManager::recordFailedTransactions(const std::vector<PaymentTransaction>& transactions)
{
    // Without an open attempt a failure is ignored; stored, it could be taken for the result of a
    // later purchase.
    if (!PurchaseStore().stringForKey(kIapId))
        return;
    bool recorded = false;
    for (const PaymentTransaction& transaction : transactions)
        if (transaction.state == PaymentTransactionState::Failed)
        {
            PELK_DEBUG("%s", kFoundFailedLog);
            PurchaseStore().setObject(ioskit::Value(iapFailReason(transaction)), kFailReason);
            // Removing the key when there is no identifier keeps an earlier failure's id from
            // being paired with the reason just stored. The last failed transaction in the list
            // wins.
            if (transaction.identifier)
                PurchaseStore().setObject(ioskit::Value(*transaction.identifier), kReceiptId);
            else
                PurchaseStore().removeObjectForKey(kReceiptId);
            recorded = true;
        }
    if (recorded)
        PurchaseStore().synchronize();
}

void PelkAnalyticsManager::paymentQueueUpdatedTransactions(const std::vector<PaymentTransaction>& transactions)
{
    recordFailedTransactions(transactions);
}

// Removal is recorded too, so the reason is kept when the game finishes a failed transaction
// before it calls finishPurchase.
void PelkAnalyticsManager::paymentQueueRemovedTransactions(const std::vector<PaymentTransaction>& transactions)
{
    recordFailedTransactions(transactions);
}
}
