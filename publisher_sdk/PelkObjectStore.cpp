// PelkObjectStore: the object model's tables in SQLite, the context's objects, and the store operations.
#include "publisher_sdk/PelkObjectStore.h"

#include "publisher_sdk/PelkLog.h"
#include "publisher_sdk/PelkTexts.h"
#include "publisher_sdk/PelkThreads.h"

#include "kits/ios/FileSystem.h"
#include "kits/ios/Folders.h"
#include "kits/ios/PlatformLog.h"
#include "kits/ios/UncaughtException.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace pelk
{
namespace
{
// The row key column of every table; the attributes' names never take it.
constexpr char kRowKeyColumn[] = "Z_PK";

// The order of an attribute list is a contract inside the process: attribute i is values[i] of an
// object, column i + 1 of a fetch and parameter i + 1 of an insert or update. Columns are
// addressed by name in SQL, so a new attribute may go anywhere in the list; an existing store gets
// it through ALTER TABLE.
constexpr PelkAttributeDescription kUserAttributes[] = {
    {kIdAttribute, PelkAttributeType::Integer64},
    {kUsernameAttribute, PelkAttributeType::Text},
    {kGameAuthTokenAttribute, PelkAttributeType::Text},
};
// Their destination entities join the model with the statistics and the badges.
constexpr PelkRelationDescription kUserRelations[] = {
    {"statisticRecords", kStatisticRecordEntity, kUserForeignKey},
    {"progressTrackers", kProgressTrackerEntity, kUserForeignKey},
    {"badges", kUserBadgeEntity, kUserForeignKey},
};
constexpr PelkAttributeDescription kStatisticAttributes[] = {
    {kIdAttribute, PelkAttributeType::Integer64},
    {kStatisticNameAttribute, PelkAttributeType::Text},
    {kStatisticDescAttribute, PelkAttributeType::Text},
    {kStatTypeAttribute, PelkAttributeType::Text},
    {kDisplayInTableAttribute, PelkAttributeType::Integer64},
    {kDisplayNameAttribute, PelkAttributeType::Text},
};
// The owner is the record's user id; sent_at is whole seconds since 1970 UTC.
constexpr PelkAttributeDescription kStatisticRecordAttributes[] = {
    {kRecordUserIdAttribute, PelkAttributeType::Integer64},
    {kRecordStatisticIdAttribute, PelkAttributeType::Integer64},
    {kRecordStatisticNameAttribute, PelkAttributeType::Text},
    {kRecordValueAttribute, PelkAttributeType::Integer64},
    {kRecordServerValueAttribute, PelkAttributeType::Integer64},
    {kRecordPendingValueAttribute, PelkAttributeType::Integer64},
    {kRecordSentAtAttribute, PelkAttributeType::Integer64},
    {kRecordAddValueAttribute, PelkAttributeType::Integer64},
    {kRecordMaxValueAttribute, PelkAttributeType::Integer64},
    {kRecordMinValueAttribute, PelkAttributeType::Integer64},
    {kRecordReplaceValueAttribute, PelkAttributeType::Integer64},
};
// The badge entities join by their ids: a badge's tasks carry its id, a statistic's tasks the statistic's, a
// user's trackers and earned badges the user's.
constexpr PelkAttributeDescription kBadgeAttributes[] = {
    {kIdAttribute, PelkAttributeType::Integer64},
    {kStatisticDescAttribute, PelkAttributeType::Text},
    {kBadgeLevelAttribute, PelkAttributeType::Text},
    {kStatisticNameAttribute, PelkAttributeType::Text},
    {kBadgeUsersCountAttribute, PelkAttributeType::Integer64},
    {kBadgeImageUrlAttribute, PelkAttributeType::Text},
    {kBadgeCreatedAtAttribute, PelkAttributeType::Integer64},
};
constexpr PelkAttributeDescription kAccomplishmentTaskAttributes[] = {
    {kIdAttribute, PelkAttributeType::Integer64},
    {kBadgeIdAttribute, PelkAttributeType::Integer64},
    {kStatisticDescAttribute, PelkAttributeType::Text},
    {kStatisticNameAttribute, PelkAttributeType::Text},
    {kTaskOperatorAttribute, PelkAttributeType::Text},
    {kTaskQuotaAttribute, PelkAttributeType::Integer64},
    {kRecordStatisticIdAttribute, PelkAttributeType::Integer64},
};
// Without the id attribute this entity gets no index from BringSchemaToModel, and fetchObject,
// which looks up by that attribute, answers null for it. Rows are found by a predicate on the
// attributes listed here.
constexpr PelkAttributeDescription kProgressTrackerAttributes[] = {
    {kRecordUserIdAttribute, PelkAttributeType::Integer64},
    {kTrackerTaskIdAttribute, PelkAttributeType::Integer64},
    {kRecordValueAttribute, PelkAttributeType::Integer64},
};
// A pair of ids with no id of its own, so it too is looked up by predicate and not through
// fetchObject. The table has no unique constraint: inserting the same pair twice stores two rows.
constexpr PelkAttributeDescription kUserBadgeAttributes[] = {
    {kRecordUserIdAttribute, PelkAttributeType::Integer64},
    {kBadgeIdAttribute, PelkAttributeType::Integer64},
};
// The one table that defines the model. Its entries have static lifetime and fixed addresses,
// which is why objects keep a pointer to their entry and the context compares entities by address.
// BringSchemaToModel walks the names and attributes; it does not read the relations.
const PelkEntityDescription kModelEntities[] = {
    {kUserEntity, kUserAttributes, kUserRelations},
    {kStatisticEntity, kStatisticAttributes, {}},
    {kStatisticRecordEntity, kStatisticRecordAttributes, {}},
    {kBadgeEntity, kBadgeAttributes, {}},
    {kAccomplishmentTaskEntity, kAccomplishmentTaskAttributes, {}},
    {kProgressTrackerEntity, kProgressTrackerAttributes, {}},
    {kUserBadgeEntity, kUserBadgeAttributes, {}},
};

// A name of the model (never outside text) quoted as an SQL identifier.
std::string SqlIdentifier(const char* name)
{
    // An embedded quote is doubled as SQL requires: the name a"b becomes "a""b".
    std::string quoted = "\"";
    for (const char* c = name; *c != '\0'; ++c)
        quoted += *c == '"' ? std::string("\"\"") : std::string(1, *c);
    return quoted + "\"";
}

std::string SqliteError(sqlite3* database, int code)
{
    // The connection's own message is more detailed but describes its latest failed call, so it
    // has to be read before another call on that connection. Without a connection the general text
    // for the code is used.
    return std::string("SQLite error ") + std::to_string(code) + ": " +
           (database != nullptr ? sqlite3_errmsg(database) : sqlite3_errstr(code));
}

// One prepared statement, finalised on every path.
class SqlStatement
{
public:
    // A failed prepare leaves m_Statement null and the error in m_Code. bind and step then do
    // nothing, so a caller can run the whole sequence and test ok() once at the end.
    SqlStatement(sqlite3* database, const std::string& sql) : m_Database(database)
    {
        m_Code = sqlite3_prepare_v2(database, sql.c_str(), static_cast<int>(sql.size()), &m_Statement, nullptr);
    }
    ~SqlStatement() { sqlite3_finalize(m_Statement); }
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    // SQLite has three codes for success here: OK after a prepare or bind, ROW when a step found a
    // row, DONE when it reached the end.
    bool ok() const { return m_Code == SQLITE_OK || m_Code == SQLITE_ROW || m_Code == SQLITE_DONE; }
    std::string error() const { return SqliteError(m_Database, m_Code); }

    // Indexes start at 1, as in SQLite. The first failing bind stays in m_Code and stops the later
    // ones, so its error is the one reported.
    void bind(int index, const PelkAttributeValue& value)
    {
        if (!ok())
            return;
        // SQLITE_TRANSIENT makes SQLite copy the text, so the value need not outlive the call.
        // What is neither a number nor text is bound as NULL.
        if (const int64_t* number = std::get_if<int64_t>(&value))
            m_Code = sqlite3_bind_int64(m_Statement, index, *number);
        else if (const std::string* text = std::get_if<std::string>(&value))
            m_Code = sqlite3_bind_text(m_Statement, index, text->data(), static_cast<int>(text->size()),
                                       SQLITE_TRANSIENT);
        else
            m_Code = sqlite3_bind_null(m_Statement, index);
    }

    // True while a row is there; false at the end or on an error (ok() tells).
    bool step()
    {
        if (!ok())
            return false;
        m_Code = sqlite3_step(m_Statement);
        return m_Code == SQLITE_ROW;
    }

    // Columns count from 0, unlike the parameters of bind. A NULL reads as 0 here, so this suits
    // columns that cannot be NULL, such as the row key.
    int64_t integer(int column) const { return sqlite3_column_int64(m_Statement, column); }

    PelkAttributeValue value(int column, PelkAttributeType type) const
    {
        // NULL is tested first because the typed readers would hide it: the integer reader gives 0
        // and the text reader a null pointer, from which no string can be built.
        const int kind = sqlite3_column_type(m_Statement, column);
        if (kind == SQLITE_NULL)
            return std::monostate{};
        if (type == PelkAttributeType::Integer64)
            return static_cast<int64_t>(sqlite3_column_int64(m_Statement, column));
        // The text is asked for before its length, since that call may convert the column to UTF-8
        // and the byte count must be that of the converted form. Using the count also keeps text
        // with embedded zero bytes whole.
        const unsigned char* text = sqlite3_column_text(m_Statement, column);
        const int bytes = sqlite3_column_bytes(m_Statement, column);
        return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes));
    }

private:
    sqlite3* m_Database;
    sqlite3_stmt* m_Statement = nullptr;
    int m_Code = SQLITE_OK;
};

// Runs a statement without parameters or rows; empty on success, else the error.
std::string SqlExecute(sqlite3* database, const std::string& sql)
{
    // One step is enough for a statement without rows. If the prepare failed, step returns at once
    // and ok() reports that first error.
    SqlStatement statement(database, sql);
    statement.step();
    return statement.ok() ? std::string() : statement.error();
}

const char* SqlColumnType(PelkAttributeType type)
{
    return type == PelkAttributeType::Integer64 ? "INTEGER" : "TEXT";
}

// The tables of the model, made or completed: the inferred mapping of a store of an older model only adds.
std::string BringSchemaToModel(sqlite3* database, const PelkManagedObjectModel& model)
{
    // A new database file reports version 0, so it passes the check below and goes through the
    // same steps as a store of an older model.
    int version = 0;
    {
        SqlStatement statement(database, "PRAGMA user_version");
        if (statement.step())
            version = static_cast<int>(statement.integer(0));
        if (!statement.ok())
            return statement.error();
    }
    // Refused before the first change, so a store with a higher version keeps its schema
    // untouched.
    if (version > PelkManagedObjectModel::kSchemaVersion)
        return "the store was made by a newer object model (schema version " + std::to_string(version) + ")";
    for (const PelkEntityDescription& entity : model.entities())
    {
        // IF NOT EXISTS makes this harmless for a table already there, whatever columns it has;
        // missing ones are added further down. AUTOINCREMENT keeps the key of a deleted row from
        // being given to a later one.
        std::string sql = "CREATE TABLE IF NOT EXISTS " + SqlIdentifier(entity.name) + " (" + kRowKeyColumn +
                          " INTEGER PRIMARY KEY AUTOINCREMENT";
        for (const PelkAttributeDescription& attribute : entity.attributes)
            sql += std::string(", ") + SqlIdentifier(attribute.name) + " " + SqlColumnType(attribute.type);
        sql += ")";
        if (std::string error = SqlExecute(database, sql); !error.empty())
            return error;
        std::vector<std::string> columns;
        SqlStatement info(database, "SELECT name FROM pragma_table_info(?)");
        info.bind(1, std::string(entity.name));
        while (info.step())
            columns.push_back(std::get<std::string>(info.value(0, PelkAttributeType::Text)));
        if (!info.ok())
            return info.error();
        // For a table just created each attribute is found and nothing is altered. In an older
        // table, rows already stored hold NULL in an added column. Columns the model does not know
        // stay as they are.
        for (const PelkAttributeDescription& attribute : entity.attributes)
        {
            if (std::find(columns.begin(), columns.end(), attribute.name) != columns.end())
                continue;
            const std::string error = SqlExecute(database, "ALTER TABLE " + SqlIdentifier(entity.name) + " ADD COLUMN " +
                                                            SqlIdentifier(attribute.name) + " " +
                                                            SqlColumnType(attribute.type));
            if (!error.empty())
                return error;
        }
        // Objects are looked up by number.
        if (entity.attributeIndex(kIdAttribute) < 0)
            continue;
        // The index is named after its entity because index names share one namespace in the
        // database. It is not unique, so two rows may carry the same id; fetchObject then takes
        // the last.
        const std::string index = std::string(entity.name) + "_" + kIdAttribute;
        if (std::string error = SqlExecute(database, "CREATE INDEX IF NOT EXISTS " + SqlIdentifier(index.c_str()) + " ON " +
                                                      SqlIdentifier(entity.name) + " (" + SqlIdentifier(kIdAttribute) + ")");
            !error.empty())
            return error;
    }
    if (version != PelkManagedObjectModel::kSchemaVersion)
        return SqlExecute(database, "PRAGMA user_version = " + std::to_string(PelkManagedObjectModel::kSchemaVersion));
    return std::string();
}

// The model, coordinator and context shared by the whole process, each made on first request. The
// coordinator points to the model and the context to the coordinator, so they are made in that
// order and released in the reverse one. The mutex guards making and releasing them; work inside
// the context is guarded by the context's own mutex.
struct StoreObjects
{
    std::mutex mutex;
    std::unique_ptr<PelkManagedObjectModel> model;
    std::unique_ptr<PelkPersistentStoreCoordinator> coordinator;
    std::unique_ptr<PelkManagedObjectContext> context;
};

StoreObjects& ObjectStoreObjects()
{
    // Lives for the whole process, as the work queue's tasks may use it while statics are destroyed.
    static StoreObjects* objects = new StoreObjects();
    return *objects;
}

// Store start: the SQLite store in the documents folder, its three files then kept out of backups.
void StartStore(PelkPersistentStoreCoordinator& coordinator)
{
    const std::string path = PelkUtils::objectStorePath();
    std::string error;
    std::string details;
    // A failed start is logged and not passed on. The coordinator stays in place without a
    // connection, so later fetches, and saves that have changes, fail with kNoStoreError; the
    // start is not tried again while this coordinator exists.
    if (!coordinator.addSQLiteStore(path, error, details))
    {
        PELK_WARN(kUnresolvedStoreErrorLog, error.c_str(), details.c_str());
        return;
    }
    // These calls come after the open because a path with no file is refused, and the two side
    // files exist only once the database has been used in write-ahead mode.
    PelkUtils::addSkipBackupAttributeToItemAtURL(path);
    PelkUtils::addSkipBackupAttributeToItemAtURL(path + kObjectStoreWalSuffix);
    PelkUtils::addSkipBackupAttributeToItemAtURL(path + kObjectStoreShmSuffix);
}
}

// The result serves as the position in an object's values too. Names are compared exactly, and -1
// means the entity has no such attribute, so callers must test it before using it as an index.
int PelkEntityDescription::attributeIndex(std::string_view attribute) const
{
    for (size_t i = 0; i < attributes.size(); ++i)
    {
        if (attribute == attributes[i].name)
            return static_cast<int>(i);
    }
    return -1;
}

std::span<const PelkEntityDescription> PelkManagedObjectModel::entities() const
{
    return kModelEntities;
}

// Returns the address of the static entry, so the pointer stays valid for the process and equal
// pointers mean the same entity. An unknown name gives null.
const PelkEntityDescription* PelkManagedObjectModel::entity(std::string_view name) const
{
    for (const PelkEntityDescription& entity : kModelEntities)
    {
        if (name == entity.name)
            return &entity;
    }
    return nullptr;
}

PelkPredicate PelkPredicate::equals(std::string attribute, PelkAttributeValue value)
{
    // Conditions added to the result later are joined by AND. An empty value in a condition asks
    // for attributes that are null.
    PelkPredicate predicate;
    predicate.conditions.push_back({std::move(attribute), std::move(value)});
    return predicate;
}

PelkManagedObject::PelkManagedObject(const PelkEntityDescription& entity)
    : m_Entity(&entity), values(entity.attributes.size())
{
}

PelkAttributeValue PelkManagedObject::value(std::string_view attribute) const
{
    // An unknown attribute reads the same as one that holds no value, so a misspelt name shows up
    // as missing data and not as an error.
    const int index = m_Entity->attributeIndex(attribute);
    return index < 0 ? PelkAttributeValue() : values[static_cast<size_t>(index)];
}

std::optional<int64_t> PelkManagedObject::integerValue(std::string_view attribute) const
{
    const PelkAttributeValue held = value(attribute);
    // There is no conversion between types: a text attribute gives nullopt here even if its text
    // is made of digits.
    if (const int64_t* number = std::get_if<int64_t>(&held))
        return *number;
    return std::nullopt;
}

std::optional<std::string> PelkManagedObject::textValue(std::string_view attribute) const
{
    // The value is a local copy, so moving the text out of it leaves the object's own value
    // untouched.
    PelkAttributeValue held = value(attribute);
    if (std::string* text = std::get_if<std::string>(&held))
        return std::move(*text);
    return std::nullopt;
}

// An unknown attribute or a value of the wrong type is ignored without a report. For an integer
// attribute holding 5, setting the text "7" changes nothing, setting 5 again leaves the object
// unmarked, and setting 7 or an empty value marks it for the next save.
void PelkManagedObject::setValue(std::string_view attribute, PelkAttributeValue value)
{
    const int index = m_Entity->attributeIndex(attribute);
    if (index < 0)
        return;
    const PelkAttributeType type = m_Entity->attributes[static_cast<size_t>(index)].type;
    const bool fits = std::holds_alternative<std::monostate>(value) ||
                      (type == PelkAttributeType::Integer64 ? std::holds_alternative<int64_t>(value)
                                                             : std::holds_alternative<std::string>(value));
    if (!fits)
        return;
    PelkAttributeValue& held = values[static_cast<size_t>(index)];
    // Skipping equal values keeps save from rewriting rows that did not change.
    if (held == value)
        return;
    held = std::move(value);
    changed = true;
}

// The in-memory counterpart of the WHERE clause built in executeFetch, and the two must agree. A
// predicate without conditions matches everything, and an empty condition value matches an empty
// attribute, as IS NULL does.
bool PelkManagedObject::matches(const PelkPredicate& predicate) const
{
    for (const PelkPredicate::Condition& condition : predicate.conditions)
    {
        const int index = m_Entity->attributeIndex(condition.attribute);
        if (index < 0 || values[static_cast<size_t>(index)] != condition.value)
            return false;
    }
    return true;
}

PelkPersistentStoreCoordinator::PelkPersistentStoreCoordinator(const PelkManagedObjectModel& model)
    : m_Model(&model)
{
}

PelkPersistentStoreCoordinator::~PelkPersistentStoreCoordinator()
{
    // This call accepts null, so a coordinator whose store did not open is destroyed the same way.
    sqlite3_close_v2(database);
}

bool PelkPersistentStoreCoordinator::addSQLiteStore(const std::string& path, std::string& outError,
                                                    std::string& outDetails)
{
    outDetails = "{path = " + path + "}";
    ioskit::CreateFolders(ioskit::ParentFolder(path));
    // All the set-up works on this local handle. The member is replaced at the end, so a failure
    // on the way leaves a connection opened earlier in use.
    sqlite3* opened = nullptr;
    const int code = sqlite3_open_v2(path.c_str(), &opened, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code != SQLITE_OK)
    {
        // A failed open can still hand back a handle. Its message must be read before the handle
        // is closed, and it has to be closed or it leaks.
        outError = SqliteError(opened, code);
        sqlite3_close_v2(opened);
        return false;
    }
    // Later error codes then carry the precise cause, such as which kind of read or write failed.
    sqlite3_extended_result_codes(opened, 1);
    // A file that is no database fails this first read, before anything is written to it.
    std::string error;
    {
        SqlStatement mode(opened, "PRAGMA journal_mode=WAL");
        mode.step();
        if (!mode.ok())
            error = mode.error();
    }
    // With the write-ahead log a commit need not wait for the disk: the file stays whole after a crash of the app or
    // the device, and a game's burst of submits (each one saved) is not held to one disk flush per submit.
    if (error.empty())
        error = SqlExecute(opened, "PRAGMA synchronous=NORMAL");
    // SQLite keeps this setting per connection and not in the file, so it has to be set at every
    // open.
    if (error.empty())
        error = SqlExecute(opened, "PRAGMA foreign_keys=ON");
    if (error.empty())
        error = BringSchemaToModel(opened, *m_Model);
    if (!error.empty())
    {
        // The one exit for all set-up steps: after the first error the remaining steps were
        // skipped, so the text is that of the step that failed.
        outError = error;
        sqlite3_close_v2(opened);
        return false;
    }
    // The earlier connection, if there was one, is closed once the new one is fully set up.
    sqlite3_close_v2(database);
    database = opened;
    return true;
}

PelkManagedObjectContext::PelkManagedObjectContext(PelkPersistentStoreCoordinator& coordinator)
    : m_Coordinator(&coordinator)
{
}

// The object lives in memory until save gives it a row. An unknown entity gives null.
PelkObjectRef PelkManagedObjectContext::insertNewObject(std::string_view entity)
{
    const PelkEntityDescription* description = m_Coordinator->model().entity(entity);
    if (description == nullptr)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(mutex);
    auto object = std::make_shared<PelkManagedObject>(*description);
    objects.push_back(object);
    return object;
}

// Keeps one object per stored row. The entity is part of the key because row keys count separately
// in each table: row 1 of the users and row 1 of the badges are different objects. The caller must
// hold the mutex.
PelkObjectRef PelkManagedObjectContext::registered(const PelkEntityDescription& entity, int64_t rowKey)
{
    const auto found = storedObjects.find({&entity, rowKey});
    return found != storedObjects.end() ? found->second : nullptr;
}

// Merges two sources: rows the database finds, and objects with unsaved changes, tested in memory.
// An empty list means nothing matched; nullopt means the fetch failed and outError says why.
std::optional<std::vector<PelkObjectRef>> PelkManagedObjectContext::executeFetch(std::string_view entity,
                                                                                 const PelkPredicate* predicate,
                                                                                 std::string& outError)
{
    const PelkEntityDescription* description = m_Coordinator->model().entity(entity);
    if (description == nullptr)
    {
        outError = kUnknownEntityError;
        return std::nullopt;
    }
    if (predicate != nullptr)
    {
        // Names are checked up front because the SQL below uses the index without testing it, and
        // -1 would read outside the attribute list.
        for (const PelkPredicate::Condition& condition : predicate->conditions)
        {
            if (description->attributeIndex(condition.attribute) < 0)
            {
                outError = std::string(kUnknownAttributeError) + " (" + condition.attribute + ")";
                return std::nullopt;
            }
        }
    }
    std::lock_guard<std::recursive_mutex> lock(mutex);
    sqlite3* database = m_Coordinator->connection();
    if (database == nullptr)
    {
        outError = kNoStoreError;
        return std::nullopt;
    }
    // Only names of the model go into the statement; every value is a bound parameter.
    std::string sql = std::string("SELECT ") + kRowKeyColumn;
    for (const PelkAttributeDescription& attribute : description->attributes)
        sql += ", " + SqlIdentifier(attribute.name);
    sql += " FROM " + SqlIdentifier(description->name);
    // Holds pointers into the caller's predicate, in the order of the question marks. Null
    // conditions take no mark: with a null first condition and a number second, the text is WHERE
    // "a" IS NULL AND "b" = ? and the number is parameter 1.
    std::vector<const PelkAttributeValue*> bound;
    if (predicate != nullptr && !predicate->conditions.empty())
    {
        const char* joiner = " WHERE ";
        for (const PelkPredicate::Condition& condition : predicate->conditions)
        {
            const int index = description->attributeIndex(condition.attribute);
            sql += joiner + SqlIdentifier(description->attributes[static_cast<size_t>(index)].name);
            // In SQL a comparison with NULL by the equals sign is not true even for a NULL column,
            // hence the separate form.
            if (std::holds_alternative<std::monostate>(condition.value))
            {
                sql += " IS NULL";
            }
            else
            {
                sql += " = ?";
                bound.push_back(&condition.value);
            }
            joiner = " AND ";
        }
    }
    // Rows come back in the order they were first stored, which makes the result repeatable.
    sql += std::string(" ORDER BY ") + kRowKeyColumn;
    SqlStatement statement(database, sql);
    for (size_t i = 0; i < bound.size(); ++i)
        statement.bind(static_cast<int>(i + 1), *bound[i]);
    std::vector<PelkObjectRef> stored;
    while (statement.step())
    {
        // Column 0 is the row key, so attribute i is read from column i + 1.
        const int64_t rowKey = statement.integer(0);
        // A row already known yields its existing object and the values just read are ignored.
        // Callers therefore share one object per row, and a fetch does not overwrite unsaved
        // edits.
        PelkObjectRef object = registered(*description, rowKey);
        if (object == nullptr)
        {
            object = std::make_shared<PelkManagedObject>(*description);
            // The values are written directly and not through setValue, as they equal the row and
            // must not mark the object for saving.
            for (size_t i = 0; i < description->attributes.size(); ++i)
                object->values[i] = statement.value(static_cast<int>(i + 1), description->attributes[i].type);
            object->rowKey = rowKey;
            object->changed = false;
            objects.push_back(object);
            storedObjects[{description, rowKey}] = object;
        }
        // A changed object answers by what it holds now, below.
        if (!object->changed)
            stored.push_back(std::move(object));
    }
    // The loop also ends on an error, so this check tells a complete result from one cut short.
    if (!statement.ok())
    {
        outError = statement.error();
        return std::nullopt;
    }
    const PelkPredicate everything;
    const PelkPredicate& test = predicate != nullptr ? *predicate : everything;
    std::vector<PelkObjectRef> unsaved;
    // Finds the objects whose unsaved state decides. If a row stores 1 and its object now holds 2,
    // a fetch for 1 gets the row from SQLite but leaves it out above, and a fetch for 2 misses it
    // in SQLite but adds it here. Objects waiting for deletion are left out of both.
    for (const PelkObjectRef& object : objects)
    {
        if (&object->entity() != description || !object->changed || object->deleted || !object->matches(test))
            continue;
        (object->isInserted() ? unsaved : stored).push_back(object);
    }
    // Changed objects were appended after the unchanged ones, so the row order is restored here.
    // Objects without a row follow at the end in order of insertion.
    std::stable_sort(stored.begin(), stored.end(),
                     [](const PelkObjectRef& a, const PelkObjectRef& b) { return a->rowKey < b->rowKey; });
    stored.insert(stored.end(), unsaved.begin(), unsaved.end());
    return stored;
}

// Objects waiting for deletion count too, as deleteObject marks them changed.
bool PelkManagedObjectContext::hasChanges() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return std::any_of(objects.begin(), objects.end(), [](const PelkObjectRef& object) { return object->changed; });
}

void PelkManagedObjectContext::deleteObject(const PelkObjectRef& object)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (object == nullptr)
        return;
    // The row itself is removed by the next save, which picks objects by the changed flag, so both
    // flags are needed. Until then fetches already leave the object out.
    object->deleted = true;
    object->changed = true;
    // One never stored has no row to remove.
    if (object->isInserted())
        std::erase(objects, object);
}

// Writes all pending changes in one transaction. Flags, row keys and the lookup map are touched
// only after the commit, so a failed save leaves the objects as they were and a later call tries
// the same changes again.
bool PelkManagedObjectContext::save(std::string& outError)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // A separate list, so that objects can be erased from the context at the end without
    // disturbing the loop.
    std::vector<PelkObjectRef> changed;
    for (const PelkObjectRef& object : objects)
    {
        if (object->changed)
            changed.push_back(object);
    }
    // With nothing to write the result is success even when no store is open.
    if (changed.empty())
        return true;
    sqlite3* database = m_Coordinator->connection();
    if (database == nullptr)
    {
        outError = kNoStoreError;
        return false;
    }
    // IMMEDIATE takes the write lock at the start, so a conflict with another writer shows here,
    // before any row has been written.
    outError = SqlExecute(database, "BEGIN IMMEDIATE");
    if (!outError.empty())
        return false;
    // New row keys wait here until the commit. Set earlier, they would make an object look stored
    // after a rollback, and the next save would update a row that does not exist.
    std::vector<std::pair<PelkObjectRef, int64_t>> newKeys;
    for (const PelkObjectRef& object : changed)
    {
        const PelkEntityDescription& entity = object->entity();
        std::string sql;
        if (object->deleted)
        {
            SqlStatement statement(database, "DELETE FROM " + SqlIdentifier(entity.name) + " WHERE " + kRowKeyColumn + " = ?");
            statement.bind(1, object->rowKey);
            statement.step();
            if (!statement.ok())
            {
                // The message is read before the rollback, because that is another call on the
                // same connection and would replace it.
                outError = statement.error();
                SqlExecute(database, "ROLLBACK");
                return false;
            }
            continue;
        }
        if (object->isInserted())
        {
            // The two lists grow together, one mark per column: an entity with attributes a and b
            // gives ("a", "b") VALUES (?, ?). The row key is left out so that SQLite assigns it.
            std::string names;
            std::string marks;
            for (const PelkAttributeDescription& attribute : entity.attributes)
            {
                names += (names.empty() ? "" : ", ") + SqlIdentifier(attribute.name);
                marks += marks.empty() ? "?" : ", ?";
            }
            sql = "INSERT INTO " + SqlIdentifier(entity.name) + " (" + names + ") VALUES (" + marks + ")";
        }
        else
        {
            // An update writes all attributes, as the object records that it changed but not which
            // value did.
            std::string sets;
            for (const PelkAttributeDescription& attribute : entity.attributes)
                sets += (sets.empty() ? "" : ", ") + SqlIdentifier(attribute.name) + " = ?";
            sql = "UPDATE " + SqlIdentifier(entity.name) + " SET " + sets + " WHERE " + kRowKeyColumn + " = ?";
        }
        SqlStatement statement(database, sql);
        // The values take parameters 1 to n and the row key of an update takes n + 1. For the user
        // entity with its three attributes the key is parameter 4.
        for (size_t i = 0; i < object->values.size(); ++i)
            statement.bind(static_cast<int>(i + 1), object->values[i]);
        if (!object->isInserted())
            statement.bind(static_cast<int>(object->values.size() + 1), object->rowKey);
        statement.step();
        if (!statement.ok())
        {
            outError = statement.error();
            SqlExecute(database, "ROLLBACK");
            return false;
        }
        // Read straight after the insert, since the connection remembers just the latest key and
        // the next insert replaces it.
        if (object->isInserted())
            newKeys.emplace_back(object, sqlite3_last_insert_rowid(database));
    }
    outError = SqlExecute(database, "COMMIT");
    // A commit can fail and leave the transaction open. The rollback ends it, as the next save
    // could not begin another one inside it.
    if (!outError.empty())
    {
        SqlExecute(database, "ROLLBACK");
        return false;
    }
    // From here the new objects count as stored, and a later fetch of their rows returns these
    // same objects and not second copies.
    for (const auto& [object, rowKey] : newKeys)
    {
        object->rowKey = rowKey;
        storedObjects[{&object->entity(), rowKey}] = object;
    }
    for (const PelkObjectRef& object : changed)
    {
        object->changed = false;
        if (object->deleted)
        {
            // Deleted objects leave both the map and the list. A caller that still holds one keeps
            // a valid object, but the context no longer saves it.
            storedObjects.erase({&object->entity(), object->rowKey});
            std::erase(objects, object);
        }
    }
    return true;
}

namespace PelkUtils
{
// The reference stays valid after the lock is released, since no code here replaces or releases
// the model once it is made.
const PelkManagedObjectModel& managedObjectModel()
{
    StoreObjects& store = ObjectStoreObjects();
    std::lock_guard<std::mutex> lock(store.mutex);
    if (!store.model)
        store.model = std::make_unique<PelkManagedObjectModel>();
    return *store.model;
}

PelkPersistentStoreCoordinator& persistentStoreCoordinator()
{
    // The model is fetched before the lock is taken: managedObjectModel locks the same mutex,
    // which is not recursive, so calling it below would deadlock.
    const PelkManagedObjectModel& model = managedObjectModel();
    StoreObjects& store = ObjectStoreObjects();
    std::lock_guard<std::mutex> lock(store.mutex);
    if (!store.coordinator)
    {
        store.coordinator = std::make_unique<PelkPersistentStoreCoordinator>(model);
        // The store opens under the lock, so another thread asking at the same time waits and then
        // gets a coordinator whose start has finished.
        StartStore(*store.coordinator);
    }
    return *store.coordinator;
}

PelkManagedObjectContext& managedObjectContext()
{
    // Use off the work queue is reported with the call stack but not refused; the caller gets the
    // context all the same. The warning is repeated at each such call, so the log shows where it
    // came from.
    if (!isOnCoreDataThread())
    {
        PELK_WARN("%s", kContextOffWorkQueueLog);
        std::string stack;
        for (const std::string& frame : ioskit::CallStackSymbols())
            stack += (stack.empty() ? "" : "\n") + frame;
        PELK_WARN(kCallStackLog, stack.c_str());
    }
    // Taken before the lock for the same reason as the model above. The first call here therefore
    // also opens the store.
    PelkPersistentStoreCoordinator& coordinator = persistentStoreCoordinator();
    StoreObjects& store = ObjectStoreObjects();
    std::lock_guard<std::mutex> lock(store.mutex);
    if (!store.context)
        store.context = std::make_unique<PelkManagedObjectContext>(coordinator);
    return *store.context;
}

// On false the changes stay pending in the context and go along with the next save.
bool saveManagedObjects()
{
    std::string error;
    if (managedObjectContext().save(error))
        return true;
    PELK_WARN(kSaveObjectsErrorLog, error.c_str());
    return false;
}

PelkObjectRef createObject(const std::string& entity)
{
    return managedObjectContext().insertNewObject(entity);
}

void deleteObject(const PelkObjectRef& object)
{
    managedObjectContext().deleteObject(object);
}

// Without a predicate all objects of the entity are returned, unsaved ones included. A failure is
// logged here, so callers just need to tell nullopt from an empty list.
std::optional<std::vector<PelkObjectRef>> fetchObjects(const std::string& entity,
                                                       const std::optional<PelkPredicate>& predicate)
{
    std::string error;
    std::optional<std::vector<PelkObjectRef>> found =
        managedObjectContext().executeFetch(entity, predicate ? &*predicate : nullptr, error);
    if (!found)
        PELK_WARN(kFetchObjectsErrorLog, entity.c_str(), error.c_str());
    return found;
}

// Finds the object with this id or makes one. For id 7 with no match, a new object holding 7 is
// returned; it is not stored until a save, yet a second call already finds it through its unsaved
// changes.
PelkObjectRef fetchObject(const std::string& entity, int64_t id)
{
    const std::optional<std::vector<PelkObjectRef>> found =
        fetchObjects(entity, PelkPredicate::equals(kIdAttribute, id));
    // A failed fetch does not prove the object is absent, so null is returned and no possible
    // duplicate is made.
    if (!found)
        return nullptr;
    // If several objects share the id, the last one wins: an unsaved one first, else the one with
    // the highest row key.
    if (!found->empty())
        return found->back();
    PelkObjectRef object = createObject(entity);
    if (object != nullptr)
        object->setValue(kIdAttribute, id);
    return object;
}

bool addSkipBackupAttributeToItemAtURL(const std::string& path)
{
    // With the error code argument the check does not throw; a path that cannot be examined counts
    // as missing.
    std::error_code error;
    if (!std::filesystem::exists(path, error))
    {
        PELK_WARN(kFileMissingLog, path.c_str());
        return false;
    }
    std::string reason;
    if (ioskit::SetExcludedFromBackup(path, &reason))
        return true;
    ioskit::PlatformLog(kBackupExclusionErrorLog, path.c_str(), reason.c_str());
    return false;
}

std::string objectStorePath()
{
    // If the system names no documents folder, the path is built from the home folder. The folder
    // need not exist yet, as addSQLiteStore creates the parent of the path.
    const std::vector<std::string> folders =
        ioskit::SearchPathForDirectories(ioskit::SearchPathDirectory::Documents, true);
    return (folders.empty() ? ioskit::HomeFolder() + "/Documents" : folders.front()) + "/" + kObjectStoreFileName;
}

void resetObjectStoreForTesting()
{
    StoreObjects& store = ObjectStoreObjects();
    std::lock_guard<std::mutex> lock(store.mutex);
    // The context goes first because it points to the coordinator, whose destructor closes the
    // database. Unsaved changes are dropped and references obtained earlier to either become
    // invalid. The model is kept, and the next request for the context opens the store again from
    // its file.
    store.context.reset();
    store.coordinator.reset();
}
}
}
