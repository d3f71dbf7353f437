// CacheHome: a throwaway Library folder for one test, installed as the download cache's platform folder, with the
// no-backup marks recorded; and small file helpers for building cache folders by hand.
#pragma once

#include "network/download/CachingManager.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace cachehome
{
// The platform hooks below are free functions with no object to consult, so the current home's
// folder and marks sit in process-wide state. Each access takes the mutex, which lets a hook be
// called on whatever thread the cache is using. One home at a time is assumed: a second would
// overwrite the first one's folder.
struct HomeState
{
    std::mutex mutex;
    std::string library;
    std::vector<std::string> noBackupMarks;
};

inline HomeState& State()
{
    // A static local of an inline function is one object for the whole program, built on first use
    // even if threads race for it.
    static HomeState state;
    return state;
}

inline std::string LibraryFolder()
{
    // The answer is a copy made under the lock. It is empty before the first home and after a home
    // has gone.
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().library;
}

inline void RecordNoBackup(const char* path)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    State().noBackupMarks.push_back(path);
}

inline void WriteText(const std::string& path, const std::string& text)
{
    // Parents are made first, so a test can write a deep path in one call. An existing file is
    // replaced.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string ReadText(const std::string& path)
{
    // A missing file reads as empty text, so use Exists to tell it from an empty one.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

// Names directly inside a folder, sorted; empty when it does not exist.
inline std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    // With the error code, opening a missing folder gives an empty iteration instead of an
    // exception.
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(folder, error))
        names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A Library folder of its own under the system's temporary folder, made the cache's root for the test's life.
class TemporaryCacheHome
{
public:
    TemporaryCacheHome()
    {
        const char* base = std::getenv("TMPDIR");
        // mkdtemp overwrites the six X's in place, so it needs this writable string. An empty
        // TMPDIR counts as unset.
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tavix-cache-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr)
            m_Path = pattern;
        {
            // The state is filled before the hooks are installed, so the first hook call already
            // sees this folder. The old marks go too, or they would leak into this test.
            std::lock_guard<std::mutex> lock(State().mutex);
            State().library = m_Path + "/Library";
            State().noBackupMarks.clear();
        }
        std::filesystem::create_directories(m_Path + "/Library");
        CachingPlatformHooks hooks;
        hooks.libraryFolder = &LibraryFolder;
        hooks.setNoBackupAttribute = &RecordNoBackup;
        SetCachingPlatformHooks(hooks);
    }

    ~TemporaryCacheHome()
    {
        // The order matters: the manager is reset while its hooks still answer and its folder
        // still exists; then the hooks, the state and the tree go.
        GetCachingManager().Reset();
        SetCachingPlatformHooks({});
        {
            std::lock_guard<std::mutex> lock(State().mutex);
            State().library.clear();
        }
        std::error_code error;
        // Gives the owner access to the top folder again in case a test took it away. The error
        // codes keep this destructor from throwing.
        std::filesystem::permissions(m_Path, std::filesystem::perms::owner_all, error);
        std::filesystem::remove_all(m_Path, error);
    }

    TemporaryCacheHome(const TemporaryCacheHome&) = delete;
    TemporaryCacheHome& operator=(const TemporaryCacheHome&) = delete;

    std::string Root() const { return m_Path + "/Library/TavixCache"; }
    std::string Shared() const { return Root() + "/Shared"; }
    std::string Temp() const { return Root() + "/Temp"; }

    std::vector<std::string> NoBackupMarks() const
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        return State().noBackupMarks;
    }

private:
    std::string m_Path;
};

// A child process that holds an exclusive advisory lock on a file until the holder goes.
class LockHeldElsewhere
{
public:
    // An flock lock belongs to an open file description, so the child opens the file itself after
    // the fork. The parent blocks until the child reports, so Held is settled when the constructor
    // returns. The file is created if missing, but its folder must exist.
    explicit LockHeldElsewhere(const std::string& path)
    {
        int ready[2];
        int release[2];
        if (pipe(ready) != 0 || pipe(release) != 0)
            return;
        m_Child = fork();
        if (m_Child == 0)
        {
            close(ready[0]);
            // The child must drop its own copy of the write end; otherwise its read below would
            // never see the end of the pipe and the destructor would wait forever.
            close(release[1]);
            const int descriptor = open(path.c_str(), O_RDWR | O_CREAT, 0644);
            // Without LOCK_NB a file locked by someone else would block the child, and with it the
            // parent.
            const char answer = descriptor >= 0 && flock(descriptor, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
            if (write(ready[1], &answer, 1) != 1)
                _exit(1);
            char ignored = 0;
            // Nothing is ever written here. The read returns 0 once the parent closes its end, or
            // dies.
            while (read(release[0], &ignored, 1) > 0)
            {
            }
            // _exit skips the exit handlers and buffered output inherited from the test process;
            // the lock goes with the descriptor.
            _exit(0);
        }
        // With this end closed, a child that dies before answering gives a read of 0 bytes, and so
        // Held is false.
        close(ready[1]);
        close(release[0]);
        m_Release = release[1];
        char answer = 'n';
        m_Held = read(ready[0], &answer, 1) == 1 && answer == 'y';
        close(ready[0]);
    }

    ~LockHeldElsewhere()
    {
        // Closing releases the child and the wait reaps it, so the lock is gone when the
        // destructor returns.
        if (m_Release >= 0)
            close(m_Release);
        if (m_Child > 0)
            waitpid(m_Child, nullptr, 0);
    }

    LockHeldElsewhere(const LockHeldElsewhere&) = delete;
    LockHeldElsewhere& operator=(const LockHeldElsewhere&) = delete;
    bool Held() const { return m_Held; }

private:
    pid_t m_Child = -1;
    int m_Release = -1;
    bool m_Held = false;
};
}
