// PelkObjectStore: the SDK's local object store: the entities of its object model as hand-written SQLite tables
// (one per entity, a schema version, WAL journaling, every statement prepared with bound values), a context whose
// objects live in memory until saved, and the store operations of the work queue.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;

namespace pelk
{
// An attribute's value: none, a signed 64-bit integer or a text.
using PelkAttributeValue = std::variant<std::monostate, int64_t, std::string>;

enum class PelkAttributeType
{
    Integer64,
    Text,
};

struct PelkAttributeDescription
{
    const char* name;
    PelkAttributeType type;
};

// A to-many relation: the destination entity's rows carry the owner's row key in the foreign-key column.
struct PelkRelationDescription
{
    const char* name;
    const char* destinationEntity;
    const char* foreignKey;
};

struct PelkEntityDescription
{
    const char* name;
    std::span<const PelkAttributeDescription> attributes;
    std::span<const PelkRelationDescription> relations;

    // -1 when the entity has no such attribute.
    int attributeIndex(std::string_view attribute) const;
};

class PelkManagedObjectModel
{
public:
    // The version the store's schema is at once this model opened it ("PRAGMA user_version").
    static constexpr int kSchemaVersion = 1;

    std::span<const PelkEntityDescription> entities() const;
    // Null for a name the model does not hold.
    const PelkEntityDescription* entity(std::string_view name) const;
};

// Conditions joined by "and", each an attribute equal to a value. The attribute names are checked against the
// entity; the values become bound parameters, never statement text.
struct PelkPredicate
{
    struct Condition
    {
        std::string attribute;
        PelkAttributeValue value;
    };
    std::vector<Condition> conditions;

    static PelkPredicate equals(std::string attribute, PelkAttributeValue value);
};

// One object of an entity. Only the work queue touches it, as it does the context.
class PelkManagedObject
{
public:
    explicit PelkManagedObject(const PelkEntityDescription& entity);

    const PelkEntityDescription& entity() const { return *m_Entity; }
    // None for an attribute the entity does not have.
    PelkAttributeValue value(std::string_view attribute) const;
    std::optional<int64_t> integerValue(std::string_view attribute) const;
    std::optional<std::string> textValue(std::string_view attribute) const;
    // Ignored for an attribute the entity does not have or a value of the other type.
    void setValue(std::string_view attribute, PelkAttributeValue value);
    // Not yet in the store.
    bool isInserted() const { return rowKey == 0; }
    bool hasChanges() const { return changed; }
    // Deleted from the context: no fetch finds it, and the next save removes its row.
    bool isDeleted() const { return deleted; }

private:
    friend class PelkManagedObjectContext;
    bool matches(const PelkPredicate& predicate) const;

    const PelkEntityDescription* m_Entity;
    std::vector<PelkAttributeValue> values;  // in the entity's attribute order
    int64_t rowKey = 0;                      // the table's primary key; 0 until the first save
    bool changed = true;
    bool deleted = false;
};

using PelkObjectRef = std::shared_ptr<PelkManagedObject>;

// The SQLite store behind the model; without a store every fetch and save fails.
class PelkPersistentStoreCoordinator
{
public:
    explicit PelkPersistentStoreCoordinator(const PelkManagedObjectModel& model);
    ~PelkPersistentStoreCoordinator();
    PelkPersistentStoreCoordinator(const PelkPersistentStoreCoordinator&) = delete;
    PelkPersistentStoreCoordinator& operator=(const PelkPersistentStoreCoordinator&) = delete;

    // Opens or creates the store at the path in WAL mode and brings its tables to the model (missing tables and
    // columns are added). False with the error and its details when the file is no store of this model; the file
    // is then left as it was.
    bool addSQLiteStore(const std::string& path, std::string& outError, std::string& outDetails);
    bool hasStore() const { return database != nullptr; }
    const PelkManagedObjectModel& model() const { return *m_Model; }
    sqlite3* connection() const { return database; }

private:
    const PelkManagedObjectModel* m_Model;
    sqlite3* database = nullptr;
};

// The objects fetched or inserted, by identity: a stored row is one object however often it is fetched.
class PelkManagedObjectContext
{
public:
    explicit PelkManagedObjectContext(PelkPersistentStoreCoordinator& coordinator);

    // Null for an entity the model does not hold.
    PelkObjectRef insertNewObject(std::string_view entity);
    // The objects of the entity that match, the store's and the unsaved ones, in the order they were stored, the
    // unsaved after; none with the error when the store cannot answer.
    std::optional<std::vector<PelkObjectRef>> executeFetch(std::string_view entity, const PelkPredicate* predicate,
                                                           std::string& outError);
    bool hasChanges() const;
    // The object leaves the context's fetches at once and its row the store at the next save.
    void deleteObject(const PelkObjectRef& object);
    // Writes every changed object (and removes every deleted one) in one transaction; on failure none of them is
    // written and all stay changed.
    bool save(std::string& outError);

private:
    PelkObjectRef registered(const PelkEntityDescription& entity, int64_t rowKey);

    PelkPersistentStoreCoordinator* m_Coordinator;
    mutable std::recursive_mutex mutex;        // a call off the work queue warns, but still must not race it
    std::vector<PelkObjectRef> objects;        // every object the context knows, in the order it met them
    // The stored ones by entity and row key, so a row fetched again is the same object.
    std::map<std::pair<const PelkEntityDescription*, int64_t>, PelkObjectRef> storedObjects;
};

namespace PelkUtils
{
// The three store objects, made on first use. The context warns off the work queue, with the call stack, and
// still answers.
const PelkManagedObjectModel& managedObjectModel();
PelkPersistentStoreCoordinator& persistentStoreCoordinator();
PelkManagedObjectContext& managedObjectContext();
bool saveManagedObjects();
PelkObjectRef createObject(const std::string& entity);
void deleteObject(const PelkObjectRef& object);
std::optional<std::vector<PelkObjectRef>> fetchObjects(const std::string& entity,
                                                       const std::optional<PelkPredicate>& predicate);
// The last object whose "id" is the id; a new one with that id when there is none; none when the fetch failed.
PelkObjectRef fetchObject(const std::string& entity, int64_t id);
// False with its warning when no file is at the path; else whether the host kept the mark.
bool addSkipBackupAttributeToItemAtURL(const std::string& path);
// The store file in the application's documents folder.
std::string objectStorePath();
// Closes the store and forgets the context, as a new process starts without them.
void resetObjectStoreForTesting();
}
}
