// ScratchPaths: files and folders a test process makes under the temporary folder are removed when the process ends.
// Every test runs in a process of its own, so names made from the process ID would otherwise pile up there, run after
// run. A path is removed only by the process that listed it: a child forked for a death test inherits the list but
// leaves its parent's paths alone.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <set>
#include <string>

namespace scratch_paths_detail
{
struct Listed
{
    std::mutex lock;
    std::set<std::string> paths;
    pid_t owner = ::getpid();
    ~Listed()
    {
        if (::getpid() != owner)
            return;
        for (const std::string& path : paths)
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
};

inline Listed& Paths()
{
    static Listed listed;
    return listed;
}
} // namespace scratch_paths_detail

// Lists `path` for removal at exit; answers it.
inline const std::string& RemoveAtExit(const std::string& path)
{
    scratch_paths_detail::Listed& listed = scratch_paths_detail::Paths();
    std::lock_guard<std::mutex> hold(listed.lock);
    listed.paths.insert(path);
    return path;
}
