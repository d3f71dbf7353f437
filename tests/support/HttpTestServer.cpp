// HttpTestServer: the python test server of tests/support started on 127.0.0.1 for one test.
#include "tests/support/HttpTestServer.h"

#include "kits/ios/RunLoop.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

// Runs a python3 child process as a local HTTP or HTTPS server, reads its port from the first line
// it prints and stops it in the destructor. Failures are kept as error texts instead of being
// thrown, so callers check for one before they use Url. For HTTPS a temporary folder comes first,
// then the certificates made in it, then the server. Two further helpers find an unused port and
// turn the main run loop until a condition holds or the time is up.
extern char** environ;

namespace
{
// Runs a program with its arguments, its output dropped; true when it exits with 0.
bool RunQuietly(const std::vector<std::string>& arguments)
{
    // The pointers refer to the strings in arguments, which stay unchanged until the program has
    // been started; the list has to end with a null.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, and there is no child to wait for in that
    // case.
    if (failed != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    // A program ended by a signal has no exit status, so it counts as failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
}

TemporaryFolder::TemporaryFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tavix-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, hence the writable string. On failure the path
    // stays empty and the destructor removes nothing.
    if (mkdtemp(pattern.data()) != nullptr)
        m_Path = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    if (!m_Path.empty())
    {
        // The overload with an error code reports a failed removal without throwing, which a
        // destructor must not do.
        std::error_code ignored;
        std::filesystem::remove_all(m_Path, ignored);
    }
}

HttpTestServer::HttpTestServer(const HttpTestServerOptions& options)
{
    std::vector<std::string> arguments = {"python3", TAVIX_SOURCE_DIR "/tests/support/http_test_server.py"};
    if (!options.filesFolder.empty())
        arguments.insert(arguments.end(), {"--files", options.filesFolder});
    if (!options.certificateFile.empty())
    {
        arguments.insert(arguments.end(), {"--cert", options.certificateFile, "--key", options.keyFile});
        m_Tls = true;
    }
    // Built once the arguments are complete, since inserting more could move the strings and leave
    // these pointers dangling.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int output[2];
    if (pipe(output) != 0)
    {
        m_Error = "no pipe";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    const int failed = posix_spawnp(&m_Pid, "python3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child has its own copy. If this one stayed open, a server that died early would never
    // give end of file, and the loop below would wait out its 20 seconds.
    close(output[1]);
    if (failed != 0)
    {
        // Keeps the destructor from signalling or waiting for a process that was never started.
        m_Pid = -1;
        close(output[0]);
        m_Error = "python3 did not start";
        return;
    }
    // The first line is "PORT <n>"; the server prints it once it listens.
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline)
    {
        pollfd fd{output[0], POLLIN, 0};
        // Waits at most 100 ms at a time, so the deadline is checked even while the server prints
        // nothing.
        if (poll(&fd, 1, 100) <= 0)
            continue;
        char buffer[64];
        const ssize_t count = read(output[0], buffer, sizeof(buffer));
        // End of file means the server closed its output before completing the line; the port
        // check below then reports it.
        if (count <= 0)
            break;
        line.append(buffer, static_cast<size_t>(count));
    }
    close(output[0]);
    // atoi stops at the line's end, so "PORT 8123" followed by a newline gives 8123. Text without
    // digits gives 0, which is reported as an error.
    if (line.compare(0, 5, "PORT ") == 0)
        m_Port = std::atoi(line.c_str() + 5);
    if (m_Port <= 0)
        m_Error = "the test server printed no port: '" + line + "'";
}

HttpTestServer::~HttpTestServer()
{
    if (m_Pid > 0)
    {
        kill(m_Pid, SIGTERM);
        int status = 0;
        // Returns once the server has ended and collects its exit status, so no zombie process
        // remains.
        waitpid(m_Pid, &status, 0);
    }
}

std::string HttpTestServer::Url(const std::string& path) const
{
    return std::string(m_Tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_Port) + path;
}

TestCertificates MakeTestCertificates(const std::string& folder)
{
    TestCertificates files;
    files.caFile = folder + "/ca.pem";
    files.certificateFile = folder + "/server.pem";
    files.keyFile = folder + "/server.key";
    const std::string caKey = folder + "/ca.key";
    const std::string request = folder + "/server.csr";
    const std::string extensions = folder + "/server.ext";
    // If this file cannot be written, the signing command below fails for lack of it, and the
    // error is reported there.
    if (FILE* file = std::fopen(extensions.c_str(), "w"))
    {
        std::fputs("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n", file);
        std::fclose(file);
    }
    // The order matters: signing needs the authority's certificate and key from the first command
    // and the request from the second. The chain stops at the first failure.
    const bool made =
        RunQuietly({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", caKey, "-out",
                    files.caFile, "-days", "2", "-subj", "/CN=Tavix Test CA"}) &&
        RunQuietly({"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", files.keyFile, "-out", request,
                    "-subj", "/CN=127.0.0.1"}) &&
        RunQuietly({"openssl", "x509", "-req", "-in", request, "-CA", files.caFile, "-CAkey", caKey,
                    "-CAcreateserial", "-out", files.certificateFile, "-days", "2", "-extfile", extensions});
    if (!made)
        files.error = "the openssl command could not make the test certificates";
    return files;
}

// The folder has to be declared before the certificates in the class, because members are
// initialized in declaration order and the certificates are written into it.
HttpsTestServer::HttpsTestServer(HttpTestServerOptions options)
    : m_Certificates(MakeTestCertificates(m_Folder.Path()))
{
    // m_Server stays null in this case, so the certificate error has to be checked before the
    // server is used.
    if (!m_Certificates.error.empty())
        return;
    options.certificateFile = m_Certificates.certificateFile;
    options.keyFile = m_Certificates.keyFile;
    m_Server = std::make_unique<HttpTestServer>(options);
}

int UnusedLocalPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one, which getsockname then reads back. The socket
    // never listens and is closed again, so the number is unused just until another program takes
    // it.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

bool RunMainLoopUntil(const std::function<bool()>& condition, double seconds)
{
    ioskit::RunLoop& loop = ioskit::RunLoop::Main();
    // A repeating timer wakes the loop, so the deadline is seen while nothing arrives.
    const ioskit::TimerHandle wake = loop.AddTimer(0.02, true, [] {});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested first, so one that already holds runs no turn.
    while (!condition() && std::chrono::steady_clock::now() < deadline)
        loop.RunTurns(1);
    loop.InvalidateTimer(wake);
    // Asked once more, so a condition met in the last turn counts even if the deadline has passed.
    // It must therefore tolerate being called repeatedly.
    return condition();
}
