// URLOpener: posix_spawnp with an argument vector, the child reaped by a detached thread so none is left behind.
#include "kits/ios/URLOpener.h"

#include "kits/ios/PlatformLog.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

// Starts an external opener program on a URL and returns without waiting for it to finish.
// OpenURLWithSystem first has IsOpenableURL check the text, then takes a copy of the configured
// program name, spawns the child with this process's environment and leaves its pid to a
// background thread. The program name is shared by all threads, so it is read and replaced under
// s_OpenerMutex.
extern char** environ;

namespace ioskit
{
namespace
{
std::mutex s_OpenerMutex;
std::string s_OpenerProgram = "xdg-open";

bool IsSchemeCharacter(unsigned char c)
{
    return std::isalnum(c) != 0 || c == '+' || c == '-' || c == '.';
}
}

bool IsOpenableURL(const std::string& text)
{
    const size_t colon = text.find(':');
    // Both sides of the colon must hold something: "tel:" fails because 3 + 1 >= 4, while "tel:1"
    // passes with 4 < 5.
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size())
        return false;
    if (std::isalpha(static_cast<unsigned char>(text[0])) == 0)
        return false;
    for (size_t i = 1; i < colon; ++i)
        if (!IsSchemeCharacter(static_cast<unsigned char>(text[i])))
            return false;
    for (const char c : text)
    {
        const unsigned char u = static_cast<unsigned char>(c);
        // The comparison is made on the unsigned byte, so UTF-8 bytes from 0x80 up pass; as
        // negative signed chars they would fail the 0x20 test.
        if (u <= 0x20 || u == 0x7f)
            return false;
    }
    return true;
}

bool OpenURLWithSystem(const std::string& url)
{
    if (!IsOpenableURL(url))
    {
        PlatformLog("OpenURL: not a URL, nothing opened: \"%s\"", url.c_str());
        return false;
    }
    const std::string program = GetURLOpenerProgram();
    char* const arguments[] = {const_cast<char*>(program.c_str()), const_cast<char*>(url.c_str()), nullptr};
    pid_t child = 0;
    const int failure = posix_spawnp(&child, program.c_str(), nullptr, nullptr, arguments, environ);
    // posix_spawnp returns the error number instead of setting errno, so the result itself goes to
    // strerror.
    if (failure != 0)
    {
        PlatformLog("OpenURL: cannot start %s: %s", program.c_str(), std::strerror(failure));
        return false;
    }
    std::thread([child] {
        int status = 0;
        // A signal can interrupt the wait; without the retry the ended child would remain a
        // zombie.
        while (waitpid(child, &status, 0) < 0 && errno == EINTR)
        {
        }
    }).detach();
    return true;
}

void SetURLOpenerProgram(const std::string& program)
{
    std::lock_guard<std::mutex> lock(s_OpenerMutex);
    s_OpenerProgram = program;
}

std::string GetURLOpenerProgram()
{
    std::lock_guard<std::mutex> lock(s_OpenerMutex);
    return s_OpenerProgram;
}
}
