// FuzzReplay: runs a fuzz target over every file of the folders or files given, and over a few fixed inputs.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Calls the fuzz target's entry point once for each fixed input, then once for each regular file
// named by the arguments or found below a named folder, and prints how many inputs ran.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace
{
int ReplayFile(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes as they are stored. An empty file gives size 0, possibly with a
    // null pointer.
    std::ifstream stream(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    // The result is ignored; a failing target shows itself by ending the process.
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return 1;
}
}

int main(int argc, char** argv)
{
    // Inputs every parser must survive, whatever its seeds.
    const std::vector<std::string> fixed = {std::string(), std::string(1, '\0'), std::string(64, '\xff'),
                                            std::string("0123456789abcdef"), std::string(4096, 'A')};
    for (const std::string& input : fixed)
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());

    int count = static_cast<int>(fixed.size());
    for (int i = 1; i < argc; ++i)
    {
        const std::filesystem::path path(argv[i]);
        std::error_code error;
        // With an error code, a path that does not exist gives false instead of throwing, and so
        // adds nothing to the count.
        if (std::filesystem::is_directory(path, error))
        {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
                if (entry.is_regular_file())
                    count += ReplayFile(entry.path());
        }
        else if (std::filesystem::is_regular_file(path, error))
            count += ReplayFile(path);
    }
    std::printf("replayed %d inputs\n", count);
    return 0;
}
