// PelkEventsClient: the events' SQLite store (bound parameters only) and the batch upload.
#include "publisher_sdk/PelkEventsClient.h"

#include "publisher_sdk/PelkLog.h"
#include "publisher_sdk/PelkSettings.h"
#include "publisher_sdk/PelkTexts.h"

#include "kits/ios/Folders.h"
#include "kits/ios/URLConnection.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>

namespace pelk
{
namespace
{
// Keeps events as rows of a SQLite table and sends them as one JSON batch, deleting them only
// after the server accepts it. An upload reads the rows, notes the highest id, posts the batch and
// then removes the rows up to that id; after a failure the same rows go out again next time. One
// mutex guards the use of the database but is not held during the request, so events can be added
// meanwhile. If the store cannot be opened the handle stays null: adding then throws and reading
// finds nothing.
constexpr char kDatabaseFileName[] = "PelkEvents.sqlite";
// AUTOINCREMENT does not reuse the ids of deleted rows, so a later event has a higher id than
// those already sent.
constexpr char kSchema[] = "CREATE TABLE IF NOT EXISTS events (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "collection TEXT NOT NULL, event TEXT NOT NULL)";
constexpr char kStoreException[] = "EventsStoreException";
constexpr char kInvalidEventException[] = "InvalidEventException";

// A statement that finalises itself.
struct Statement
{
    sqlite3_stmt* handle = nullptr;
    Statement(sqlite3* db, const char* sql)
    {
        // A null database or a failed prepare leaves the handle null, which callers test through
        // the bool conversion.
        if (db != nullptr)
            sqlite3_prepare_v2(db, sql, -1, &handle, nullptr);
    }
    // Finalising null does nothing. Callers declare the lock before the statement, so this runs
    // while the mutex is still held.
    ~Statement() { sqlite3_finalize(handle); }
    explicit operator bool() const { return handle != nullptr; }
};

bool Unreserved(unsigned char c)
{
    return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~';
}

std::string PercentEncoded(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Goes byte by byte, unsigned so that the shift gives a valid index from 128 up too. "a b/c"
    // becomes "a%20b%2Fc", so a slash in the text adds no path segment.
    for (const unsigned char c : text)
    {
        if (Unreserved(c))
            out.push_back(static_cast<char>(c));
        else
        {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}
}

bool uploadAnswerAccepted(long status, const std::vector<uint8_t>& body)
{
    if (status != 200 || body.size() > PelkEventsClient::kMaxAnswerBytes)
        return false;
    // The last argument turns exceptions off: malformed JSON gives a discarded value, which fails
    // the object test.
    const PelkUtils::Json answer = PelkUtils::Json::parse(body.begin(), body.end(), nullptr, false);
    if (!answer.is_object())
        return false;
    const auto success = answer.find("success");
    // The type is tested first because get<bool> throws on other types; a "success" of 1 or "true"
    // is not accepted.
    return success != answer.end() && success->is_boolean() && success->get<bool>();
}

PelkEventsClient::PelkEventsClient(std::string projectId, std::string writeKey, std::string databasePath,
                                   std::string uploadAddress)
    : m_ProjectId(std::move(projectId)), m_WriteKey(std::move(writeKey)), m_Path(std::move(databasePath)),
      m_UploadAddress(std::move(uploadAddress))
{
    if (!Open())
    {
        // A file that is no database keeps nothing we can send: it is kept aside for a look and a fresh one made.
        Close();
        // The error code keeps a failed rename from throwing out of the constructor.
        std::error_code error;
        std::filesystem::rename(m_Path, m_Path + ".unreadable", error);
        PELK_WARN("The event store %s is no database; it was moved aside and a fresh one made", m_Path.c_str());
        if (!Open())
            Close();
    }
}

PelkEventsClient::~PelkEventsClient()
{
    Close();
}

std::string PelkEventsClient::defaultDatabasePath()
{
    return libraryFilePath(kDatabaseFileName);
}

// After a false the handle may still be set, as SQLite usually gives one even when opening fails,
// so the caller must Close before another try.
bool PelkEventsClient::Open()
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(m_Path).parent_path(), error);
    if (sqlite3_open_v2(m_Path.c_str(), &m_Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK)
        return false;
    // Waits up to 2 seconds for a lock held by another connection before a statement reports busy.
    sqlite3_busy_timeout(m_Db, 2000);
    // Opening alone does not read the file's content, so this first statement is what finds out a
    // file that is no database.
    if (sqlite3_exec(m_Db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    // Each event is its own transaction; the log journal keeps that cheap while offline events pile up.
    sqlite3_exec(m_Db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    // With the write-ahead log, NORMAL does not sync at each commit: a power cut can lose the
    // latest events but does not corrupt the file.
    sqlite3_exec(m_Db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    return true;
}

void PelkEventsClient::Close()
{
    if (m_Db != nullptr)
        sqlite3_close_v2(m_Db);
    // Null makes a second Close harmless, as when the destructor follows a failed constructor try.
    m_Db = nullptr;
}

void PelkEventsClient::addEvent(const PelkUtils::Json& event, const std::string& collection)
{
    if (collection.empty() || !event.is_object())
        throw EventsClientException(kInvalidEventException, "an event is a dictionary in a named collection");
    // Written out before the lock is taken, so the mutex is held for the store work only.
    const std::optional<std::string> text = PelkUtils::toJSONString(event);
    if (!text)
        throw EventsClientException(kInvalidEventException, "the event cannot be written as JSON");
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Db == nullptr)
        throw EventsClientException(kStoreException, "the event store is not open");
    {
        // In a block of its own, so the count is finalised before the insert is prepared. If
        // counting fails, the insert is still tried.
        Statement count(m_Db, "SELECT COUNT(*) FROM events");
        if (count && sqlite3_step(count.handle) == SQLITE_ROW &&
            static_cast<size_t>(sqlite3_column_int64(count.handle, 0)) >= kMaxStoredEvents)
        {
            PELK_WARN("The event store holds %zu events; the %s event is not kept", kMaxStoredEvents,
                      collection.c_str());
            // A full store drops the event without an exception, so the caller is not told; an
            // accepted upload makes room again.
            return;
        }
    }
    Statement insert(m_Db, "INSERT INTO events (collection, event) VALUES (?1, ?2)");
    if (!insert)
        throw EventsClientException(kStoreException, sqlite3_errmsg(m_Db));
    // Parameters count from 1, while result columns count from 0. SQLITE_TRANSIENT has SQLite take
    // its own copy of the text.
    sqlite3_bind_text(insert.handle, 1, collection.data(), static_cast<int>(collection.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert.handle, 2, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
    if (sqlite3_step(insert.handle) != SQLITE_DONE)
        throw EventsClientException(kStoreException, sqlite3_errmsg(m_Db));
    if (m_Logging)
        PELK_DEBUG("event-analytics: added an event to %s", collection.c_str());
}

PelkUtils::Json PelkEventsClient::pendingBatch(int64_t* lastRow)
{
    PelkUtils::Json batch = PelkUtils::Json::object();
    int64_t last = 0;
    std::lock_guard<std::mutex> lock(m_Mutex);
    Statement select(m_Db, "SELECT id, collection, event FROM events ORDER BY id");
    while (select && sqlite3_step(select.handle) == SQLITE_ROW)
    {
        // Noted before the row is checked, so the id also covers rows skipped below, and they are
        // deleted with the rest after an accepted upload.
        last = sqlite3_column_int64(select.handle, 0);
        const auto* collection = reinterpret_cast<const char*>(sqlite3_column_text(select.handle, 1));
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select.handle, 2));
        if (collection == nullptr || text == nullptr)
            continue;
        PelkUtils::Json event = PelkUtils::Json::parse(text, nullptr, false);
        if (!event.is_object())
            continue;
        // The first event of a collection creates its member as null, which then becomes an array.
        // Rows for "a", "b", "a" give two events under "a" and one under "b".
        PelkUtils::Json& list = batch[collection];
        if (!list.is_array())
            list = PelkUtils::Json::array();
        list.push_back(std::move(event));
    }
    if (lastRow != nullptr)
        *lastRow = last;
    return batch;
}

size_t PelkEventsClient::storedCount()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Statement count(m_Db, "SELECT COUNT(*) FROM events");
    if (count && sqlite3_step(count.handle) == SQLITE_ROW)
        return static_cast<size_t>(sqlite3_column_int64(count.handle, 0));
    return 0;
}

std::string PelkEventsClient::uploadURL() const
{
    return m_UploadAddress + "/" + PercentEncoded(m_ProjectId);
}

void PelkEventsClient::uploadWithCompletion(const std::function<void(bool uploaded)>& completion)
{
    int64_t lastRow = 0;
    const PelkUtils::Json batch = pendingBatch(&lastRow);
    // With nothing to send no request is made, and the completion hears success.
    if (batch.empty())
    {
        if (completion)
            completion(true);
        return;
    }
    ioskit::URLRequest request;
    request.httpMethod = "POST";
    request.url = uploadURL();
    request.timeoutIntervalSeconds = m_UploadTimeout;
    request.SetValueForHTTPHeaderField("application/json", "Content-Type");
    request.SetValueForHTTPHeaderField(m_WriteKey, kEventsWriteKeyHeader);
    const std::string body = batch.dump();
    request.httpBody.assign(body.begin(), body.end());
    ioskit::URLResponse response;
    std::vector<uint8_t> answer;
    // Blocks the calling thread until the answer or a failure, with the mutex free.
    const bool answered = ioskit::URLConnection::SendSynchronousRequest(request, response, answer);
    const bool accepted = answered && uploadAnswerAccepted(response.statusCode, answer);
    if (accepted)
    {
        // Only the rows that went out: events added while the upload ran wait for the next one.
        std::lock_guard<std::mutex> lock(m_Mutex);
        Statement remove(m_Db, "DELETE FROM events WHERE id <= ?1");
        if (remove)
        {
            // If the batch ended at row 8 and row 9 came in during the request, rows up to 8 go
            // and 9 stays.
            sqlite3_bind_int64(remove.handle, 1, lastRow);
            sqlite3_step(remove.handle);
        }
    }
    else
        PELK_DEBUG("event-analytics upload failed (status %d); the events are kept", answered ? response.statusCode : 0);
    // The lock's block has ended by now, so the completion can call back into the client without a
    // deadlock.
    if (completion)
        completion(accepted);
}
}
