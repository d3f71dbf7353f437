// BackendProcess: tavix-backend run as the tests' child process: started on a port it chooses and stopped by its
// process id, or run to its end for a refused start; and a small form client over cpp-httplib.
#pragma once

#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace backend_test {

inline std::string ReadFileText(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs the program with the arguments, its standard output and error into outputPath; the child's id.
inline pid_t Spawn(const std::vector<std::string>& arguments, const std::filesystem::path& outputPath)
{
    const pid_t child = fork();
    if (child == 0)
    {
        const int output = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(output, 1);
        dup2(output, 2);
        std::vector<char*> argv;
        std::string program = TAVIX_BACKEND_PROGRAM;
        argv.push_back(program.data());
        std::vector<std::string> copies = arguments;
        for (std::string& argument : copies)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    return child;
}

// Runs a start that must end by itself; its exit status and output.
inline std::pair<int, std::string> RunToEnd(const std::vector<std::string>& arguments,
                                            const std::filesystem::path& outputPath)
{
    std::filesystem::remove(outputPath);
    const pid_t child = Spawn(arguments, outputPath);
    int status = 0;
    waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFileText(outputPath)};
}

class RunningBackend {
public:
    // Starts on port 0 with the arguments and waits at most 10 s for the listening line.
    RunningBackend(std::vector<std::string> arguments, std::filesystem::path outputPath)
        : m_OutputPath(std::move(outputPath))
    {
        std::filesystem::remove(m_OutputPath);
        arguments.insert(arguments.begin(), {"--port", "0"});
        m_Pid = Spawn(arguments, m_OutputPath);
        const std::string marker = "tavix-backend: listening on http://127.0.0.1:";
        for (int tries = 0; tries < 1000 && m_Port == 0; ++tries)
        {
            const std::string output = ReadFileText(m_OutputPath);
            const size_t at = output.find(marker);
            if (at != std::string::npos && output.find('\n', at) != std::string::npos)
                m_Port = std::stoi(output.substr(at + marker.size()));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_NE(m_Port, 0) << ReadFileText(m_OutputPath);
    }
    ~RunningBackend()
    {
        if (m_Pid > 0)
            Stop();
    }
    // SIGTERM by the process id; the exit status (0 expected).
    int Stop()
    {
        kill(m_Pid, SIGTERM);
        int status = 0;
        waitpid(m_Pid, &status, 0);
        m_Pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // SIGTERM as Stop, waiting at most the seconds: a server still running then is killed and -2 returned.
    int StopWithin(double seconds)
    {
        kill(m_Pid, SIGTERM);
        int status = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (waitpid(m_Pid, &status, WNOHANG) == 0)
        {
            if (std::chrono::steady_clock::now() >= end)
            {
                kill(m_Pid, SIGKILL);
                waitpid(m_Pid, &status, 0);
                m_Pid = -1;
                return -2;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_Pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    int Port() const { return m_Port; }
    std::string Output() const { return ReadFileText(m_OutputPath); }

private:
    std::filesystem::path m_OutputPath;
    pid_t m_Pid = -1;
    int m_Port = 0;
};

using Fields = std::vector<std::pair<std::string, std::string>>;

// Every byte but letters and digits escaped, so the stand-in's decoding is what the tests read back.
inline std::string EncodeForm(const Fields& fields)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string body;
    for (const auto& [name, value] : fields)
    {
        if (!body.empty())
            body.push_back('&');
        for (const std::string* part : {&name, &value})
        {
            for (const unsigned char c : *part)
            {
                if (std::isalnum(c))
                    body.push_back(static_cast<char>(c));
                else
                {
                    body.push_back('%');
                    body.push_back(kDigits[c >> 4]);
                    body.push_back(kDigits[c & 15]);
                }
            }
            if (part == &name)
                body.push_back('=');
        }
    }
    return body;
}

struct Answer {
    bool answered = false;  // false: no answer (the connection closed, or the client gave up)
    int status = 0;
    std::string body;
};

inline Answer Post(int port, const std::string& path, const std::string& body, double timeoutSeconds = 10)
{
    httplib::Client client("127.0.0.1", port);
    const auto whole = static_cast<time_t>(timeoutSeconds);
    client.set_read_timeout(whole, static_cast<time_t>((timeoutSeconds - whole) * 1e6));
    const httplib::Result result = client.Post(path.c_str(), body, "application/x-www-form-urlencoded");
    if (!result)
        return {};
    return {true, result->status, result->body};
}

inline Answer PostForm(int port, const std::string& path, const Fields& fields, double timeoutSeconds = 10)
{
    return Post(port, path, EncodeForm(fields), timeoutSeconds);
}

inline Answer Get(int port, const std::string& path, bool head = false)
{
    httplib::Client client("127.0.0.1", port);
    const httplib::Result result = head ? client.Head(path.c_str()) : client.Get(path.c_str());
    if (!result)
        return {};
    return {true, result->status, result->body};
}

} // namespace backend_test
