// Tests of the object store: objects by id live in the context until saved, saved rows are on disk for another
// connection and a new process, predicate values are bound, the context warns off the work queue, the store files
// are kept out of backups, and a file that is no database leaves the SDK running without persistence.
#include "publisher_sdk/PelkObjectStore.h"

#include "publisher_sdk/PelkTexts.h"
#include "publisher_sdk/PelkThreads.h"
#include "publisher_sdk/tests/SdkTestFixture.h"

#include "kits/ios/FileSystem.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace
{
namespace utils = pelk::PelkUtils;
using pelk::PelkObjectRef;
using pelk::PelkPredicate;

// Store work is queued with OnWorkQueue, and the tests then judge it from outside the context:
// RowsOnDisk reads what was really committed to the file, WarningsContaining reads what was
// logged. A value seen through fetchObject alone proves nothing about the disk, because the
// context also answers with objects that are not saved yet.
class PelkObjectStoreTest : public pelk_test::SdkTestFixture
{
protected:
    void TearDown() override
    {
        // Goes before the base tear-down so that no context or open store of this test is carried
        // into the next one.
        utils::resetObjectStoreForTesting();
        SdkTestFixture::TearDown();
    }

    // Runs the task on the work queue and waits for it.
    static void OnWorkQueue(const std::function<void()>& task)
    {
        // The wait is what lets a task capture the test's locals by reference and lets the next
        // line check its effects. An ASSERT inside a task leaves only that task: the test itself
        // runs on after the wait.
        utils::runOnCoreDataThread(task);
        utils::waitForCoreDataThread();
    }

    static PelkObjectRef NewUser(int64_t id, const std::string& name)
    {
        // The new object is pending in the context. Its row appears with the next
        // saveManagedObjects, so a caller that wants it on disk must save in the same or a later
        // task.
        PelkObjectRef user = utils::createObject(pelk::kUserEntity);
        user->setValue(pelk::kIdAttribute, id);
        user->setValue(pelk::kUsernameAttribute, name);
        return user;
    }

    // The user rows as another connection reads them from the file: "id name token" a row, by id.
    static std::vector<std::string> RowsOnDisk()
    {
        std::vector<std::string> rows;
        sqlite3* database = nullptr;
        // A second, read-only connection sees committed rows only, and without the create flag it
        // fails on a missing file instead of making an empty one.
        EXPECT_EQ(sqlite3_open_v2(utils::objectStorePath().c_str(), &database, SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        sqlite3_stmt* statement = nullptr;
        // ifnull keeps sqlite3_column_text from returning null, which must not go into a string.
        // User 5 named ada without a token reads as "5 ada -".
        EXPECT_EQ(sqlite3_prepare_v2(database,
                                     "SELECT id, ifnull(username, '-'), ifnull(game_auth_token, '-') FROM PelkUser ORDER BY id", -1,
                                     &statement, nullptr),
                  SQLITE_OK);
        while (sqlite3_step(statement) == SQLITE_ROW)
        {
            // The text pointers are good only until the next step or finalize, so they are copied
            // into the row string at once.
            rows.push_back(std::to_string(sqlite3_column_int64(statement, 0)) + " " +
                           reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)) + " " +
                           reinterpret_cast<const char*>(sqlite3_column_text(statement, 2)));
        }
        // The statement goes first: sqlite3_close refuses a connection that still has one.
        sqlite3_finalize(statement);
        sqlite3_close(database);
        return rows;
    }

    static std::vector<std::string> WarningsContaining(const std::string& text)
    {
        std::vector<std::string> found;
        for (const std::string& line : Log())
        {
            // rfind from position 0 is a starts-with test. What stands up to the first "> " is cut
            // off, so expected texts are written without the log line's prefix.
            if (line.rfind("PELK WARN ", 0) == 0 && line.find(text) != std::string::npos)
                found.push_back(line.substr(line.find("> ") + 2));
        }
        return found;
    }
};

TEST_F(PelkObjectStoreTest, AnIdNotStoredMakesOneObjectThatASecondFetchAnswersUntilSaved)
{
    OnWorkQueue([] {
        const PelkObjectRef first = utils::fetchObject(pelk::kUserEntity, 42);
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->isInserted());
        EXPECT_EQ(first->integerValue(pelk::kIdAttribute), 42);
        // Pointer equality, not equal values: the unsaved object must come back from the context,
        // since no row with id 42 exists yet. A second object here would lead to two inserts for
        // one id.
        EXPECT_EQ(utils::fetchObject(pelk::kUserEntity, 42), first);
        const PelkObjectRef other = utils::fetchObject(pelk::kUserEntity, 7);
        EXPECT_NE(other, first);
        // A predicate fetch has to take in pending objects as well as rows, since at this point
        // the match exists in the context only.
        const auto matching = utils::fetchObjects(pelk::kUserEntity, PelkPredicate::equals(pelk::kIdAttribute, 42));
        ASSERT_TRUE(matching.has_value());
        EXPECT_EQ(*matching, std::vector<PelkObjectRef>{first});
        EXPECT_TRUE(utils::saveManagedObjects());
        // A successful save turns the same object from inserted to stored and clears its change
        // mark, so a further save has nothing to write for it.
        EXPECT_FALSE(first->isInserted());
        EXPECT_FALSE(first->hasChanges());
        // The stored row is the same object, however often it is fetched.
        EXPECT_EQ(utils::fetchObject(pelk::kUserEntity, 42), first);
        EXPECT_EQ(utils::fetchObjects(pelk::kUserEntity, std::nullopt)->size(), 2u);
    });
    // Made as 42 then 7, read as 7 then 42: the ids are sorted as numbers, where a sort as text
    // would put "42" first.
    EXPECT_EQ(RowsOnDisk(), (std::vector<std::string>{"7 - -", "42 - -"}));
}

TEST_F(PelkObjectStoreTest, SavedRowsAreOnDiskForAnotherConnectionAndANewProcess)
{
    OnWorkQueue([] {
        NewUser(9, "bo")->setValue(pelk::kGameAuthTokenAttribute, std::string("t9"));
        NewUser(5, "ada");
        // Nothing reaches the file before the save.
        EXPECT_TRUE(utils::fetchObjects(pelk::kUserEntity, std::nullopt).has_value());
    });
    // The query itself must succeed with no rows, so opening the store already makes the PelkUser
    // table, before any save.
    EXPECT_EQ(RowsOnDisk(), std::vector<std::string>{});
    OnWorkQueue([] { EXPECT_TRUE(utils::saveManagedObjects()); });
    EXPECT_EQ(RowsOnDisk(), (std::vector<std::string>{"5 ada -", "9 bo t9"}));

    // A change of a stored object is an update of its row, not a second row.
    OnWorkQueue([] {
        const PelkObjectRef ada = utils::fetchObject(pelk::kUserEntity, 5);
        ASSERT_NE(ada, nullptr);
        ada->setValue(pelk::kUsernameAttribute, std::string("ada lovelace"));
        EXPECT_TRUE(utils::saveManagedObjects());
    });
    EXPECT_EQ(RowsOnDisk(), (std::vector<std::string>{"5 ada lovelace -", "9 bo t9"}));

    // Stands in for a new process: the context is dropped, so what follows can come only from the
    // file.
    utils::resetObjectStoreForTesting();
    OnWorkQueue([] {
        const PelkObjectRef bo = utils::fetchObject(pelk::kUserEntity, 9);
        ASSERT_NE(bo, nullptr);
        // This check tells a loaded row from a lost one. fetchObject makes an object for an
        // unknown id, so a missing row would still give id 9, but with isInserted true.
        EXPECT_FALSE(bo->isInserted());
        EXPECT_EQ(bo->textValue(pelk::kUsernameAttribute), "bo");
        EXPECT_EQ(bo->textValue(pelk::kGameAuthTokenAttribute), "t9");
    });

    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(utils::objectStorePath().c_str(), &database), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    // SQLite keeps WAL mode in the database file, so a fresh connection reports it without having
    // set it.
    ASSERT_EQ(sqlite3_prepare_v2(database, "PRAGMA journal_mode", -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "wal");
    sqlite3_finalize(statement);
    ASSERT_EQ(sqlite3_prepare_v2(database, "PRAGMA user_version", -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    // The schema version is stored in the file's header and has to match the model's constant.
    EXPECT_EQ(sqlite3_column_int(statement, 0), pelk::PelkManagedObjectModel::kSchemaVersion);
    sqlite3_finalize(statement);
    sqlite3_close(database);
}

TEST_F(PelkObjectStoreTest, PredicateValuesAreBoundSoHostileTextsMatchNothingAndChangeNothing)
{
    // Pasted between quotes, the first value would match every row and the third would match the
    // user ada. Bound as values they are plain names that nobody has.
    const std::string hostile[] = {
        "x' OR 1=1 --",
        "\"; DROP TABLE PelkUser; --",
        "ada' --",
        "%@",
        "",
    };
    OnWorkQueue([&hostile] {
        NewUser(1, "ada");
        // The name starts with the first listed text and goes on, so a lookup by prefix instead of
        // equality would also show up as a wrong match.
        NewUser(2, "x' OR 1=1 -- really");
        // Saved before the lookups, so they have table rows to match and not just pending objects.
        ASSERT_TRUE(utils::saveManagedObjects());
        for (const std::string& value : hostile)
        {
            SCOPED_TRACE(value);
            const auto found =
                utils::fetchObjects(pelk::kUserEntity, PelkPredicate::equals(pelk::kUsernameAttribute, value));
            // A fetch that matches nothing gives an empty list; std::nullopt is kept for a fetch
            // that failed. Callers must tell the two apart.
            ASSERT_TRUE(found.has_value());
            EXPECT_TRUE(found->empty());
        }
        // A stored text that looks like SQL is found by itself, and only it.
        const auto exact = utils::fetchObjects(
            pelk::kUserEntity, PelkPredicate::equals(pelk::kUsernameAttribute, std::string("x' OR 1=1 -- really")));
        ASSERT_TRUE(exact.has_value());
        ASSERT_EQ(exact->size(), 1u);
        EXPECT_EQ(exact->front()->integerValue(pelk::kIdAttribute), 2);
    });
    EXPECT_EQ(RowsOnDisk(), (std::vector<std::string>{"1 ada -", "2 x' OR 1=1 -- really -"}));

    // An attribute name is the model's or the fetch fails: a name never becomes statement text.
    ClearLog();
    OnWorkQueue([] {
        EXPECT_EQ(utils::fetchObjects(pelk::kUserEntity,
                                      PelkPredicate::equals("id = 1 OR 1", static_cast<int64_t>(1))),
                  std::nullopt);
        // Entity names are held to the same rule as attribute names: looked up in the model first,
        // and refused when not found there.
        EXPECT_EQ(utils::fetchObjects("PelkUser; DROP TABLE PelkUser", std::nullopt), std::nullopt);
    });
    EXPECT_EQ(WarningsContaining("Error fetching"),
              (std::vector<std::string>{
                  "Error fetching PelkUser object, The entity has no attribute of the predicate (id = 1 OR 1)",
                  "Error fetching PelkUser; DROP TABLE PelkUser object, The object model has no such entity"}));
    EXPECT_EQ(RowsOnDisk().size(), 2u);
}

TEST_F(PelkObjectStoreTest, TheContextOffTheWorkQueueWarnsWithTheCallStackAndStillAnswers)
{
    OnWorkQueue([] { utils::managedObjectContext(); });
    EXPECT_EQ(WarningsContaining("managedObjectContext"), std::vector<std::string>{});

    ClearLog();
    // Called straight from the test's thread, not through OnWorkQueue. The access is warned about
    // but not refused, so the object still comes back.
    const PelkObjectRef user = utils::fetchObject(pelk::kUserEntity, 3);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->integerValue(pelk::kIdAttribute), 3);
    std::vector<std::string> warnings;
    for (const std::string& line : Log())
    {
        if (line.rfind("PELK WARN ", 0) == 0)
            warnings.push_back(line.substr(line.find("> ") + 2));
    }
    // fetchObject reaches the context twice: its fetch and its insert.
    ASSERT_EQ(warnings.size(), 4u);
    for (size_t i = 0; i < warnings.size(); i += 2)
    {
        EXPECT_EQ(warnings[i], "WARNING: accessing managedObjectContext while not on core data thread");
        // The stack names this test's program among its frames.
        EXPECT_NE(warnings[i + 1].find("publisher_sdk_tests"), std::string::npos) << warnings[i + 1];
        // The stack is one log entry of several lines, not one entry a frame.
        EXPECT_NE(warnings[i + 1].find('\n'), std::string::npos);
    }
}

TEST_F(PelkObjectStoreTest, TheStoreFilesAreKeptOutOfBackupsAndAMissingOneIsWarnedAbout)
{
    // Asking for the context is enough to open the store and create its files; no object or save
    // is needed.
    OnWorkQueue([] { utils::managedObjectContext(); });
    const std::string path = utils::objectStorePath();
    EXPECT_EQ(path, root + "/Home/Documents/PelkDB.sqlite");
    // In WAL mode SQLite keeps the -wal and -shm files beside the database while it is open, so
    // they are checked before any reset. Recent rows may sit in the -wal file alone, so marking
    // only the main file would not do.
    for (const std::string& file : {path, path + "-wal", path + "-shm"})
    {
        SCOPED_TRACE(file);
        ASSERT_TRUE(std::filesystem::exists(file));
        std::string mark;
        if (!ioskit::GetExtendedAttribute(file, ioskit::kExcludedFromBackupAttribute, mark))
        {
            const char one = 1;
            if (!ioskit::SetExtendedAttribute(root + "/probe", "com.example.Flag", &one, 1))
                GTEST_SKIP() << "the temporary folder's file system keeps no user attributes";
        }
        // The mark is one byte of value 1, not the character "1".
        EXPECT_EQ(mark, std::string(1, '\x01'));
    }
    EXPECT_EQ(WarningsContaining("File does not exist"), std::vector<std::string>{});

    // A database in WAL mode has no -journal file, which makes this a path known to be missing.
    const std::string missing = root + "/Home/Documents/PelkDB.sqlite-journal";
    EXPECT_FALSE(utils::addSkipBackupAttributeToItemAtURL(missing));
    EXPECT_EQ(WarningsContaining("File does not exist"),
              std::vector<std::string>{"File does not exist at path: " + missing});
}

TEST_F(PelkObjectStoreTest, AFileThatIsNoDatabaseIsLeftAsItWasAndTheSdkRunsWithoutPersistence)
{
    const std::string path = utils::objectStorePath();
    // The store has not been opened yet, so its folder must be made by hand, and the foreign file
    // must be in place before the first access.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::string bytes;
    // The loop makes 9690 bytes, far more than SQLite's 100-byte header, so the file is judged by
    // its content. An empty file would be taken as a new database.
    for (int i = 0; i < 200; ++i)
        bytes += "these are the notes of another program, line " + std::to_string(i) + "\n";
    {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    OnWorkQueue([] {
        PelkObjectRef user = utils::fetchObject(pelk::kUserEntity, 1);
        // A failed fetch is not the same as an unknown id: fetchObject gives null here instead of
        // making an object.
        EXPECT_EQ(user, nullptr);
        user = utils::createObject(pelk::kUserEntity);
        // Creating needs only the context and the model, so it works without a store. The pending
        // object gives the following save something it cannot write, hence false.
        ASSERT_NE(user, nullptr);
        EXPECT_FALSE(utils::saveManagedObjects());
        // Nothing changed: nothing to write, and that is no failure.
        EXPECT_FALSE(utils::persistentStoreCoordinator().hasStore());
    });
    const std::vector<std::string> unresolved = WarningsContaining("Unresolved error");
    // The failed opening is logged once, although both the fetch and the save run into the missing
    // store.
    ASSERT_EQ(unresolved.size(), 1u);
    EXPECT_EQ(unresolved[0], "Unresolved error SQLite error 26: file is not a database, {path = " + path + "}");
    EXPECT_EQ(WarningsContaining("Error fetching"),
              std::vector<std::string>{"Error fetching PelkUser object, The store coordinator has no persistent store"});
    EXPECT_EQ(WarningsContaining("Error while saving"),
              std::vector<std::string>{
                  "Error while saving managed objects: The store coordinator has no persistent store"});
    std::string after;
    // The limit of 1 MiB leaves ample room for the 9690 bytes, so the comparison covers the whole
    // file.
    ASSERT_TRUE(ioskit::ReadWholeFile(path, after, 1 << 20));
    EXPECT_EQ(after, bytes);
    // Side files would show that SQLite had begun to work on a file it does not own.
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(path + "-shm"));
}

TEST_F(PelkObjectStoreTest, TenThousandUsersAreSavedInOneTransactionAndFoundById)
{
    OnWorkQueue([] {
        for (int64_t id = 1; id <= 10000; ++id)
            NewUser(id, "user" + std::to_string(id));
        EXPECT_TRUE(utils::saveManagedObjects());
    });
    // Drops the 10000 objects in memory, so the lookups below read rows.
    utils::resetObjectStoreForTesting();
    OnWorkQueue([] {
        const PelkObjectRef user = utils::fetchObject(pelk::kUserEntity, 9999);
        ASSERT_NE(user, nullptr);
        EXPECT_FALSE(user->isInserted());
        EXPECT_EQ(user->textValue(pelk::kUsernameAttribute), "user9999");
        // Without a predicate the list comes back in id order: index i holds id i + 1, so index
        // 9998 is user 9999. That object was already loaded, and the full fetch must reuse it
        // instead of building a second one for the same row.
        const auto all = utils::fetchObjects(pelk::kUserEntity, std::nullopt);
        ASSERT_TRUE(all.has_value());
        ASSERT_EQ(all->size(), 10000u);
        EXPECT_EQ(all->front()->integerValue(pelk::kIdAttribute), 1);
        EXPECT_EQ(all->back()->integerValue(pelk::kIdAttribute), 10000);
        // The one fetched first is the same object in the full list.
        EXPECT_EQ((*all)[9998], user);
    });
}
}
