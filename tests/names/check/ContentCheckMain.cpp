// ContentCheckMain: tavix-content-check, the names registry held against a built Data folder.
#include "tests/names/check/ContentCheck.h"
#include "tests/names/check/RuntimeClasses.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char kUsage[] =
    "usage: tavix-content-check --data DATA --tool TAVIX_DATA [--table TABLE.json]\n"
    "Checks that the Data folder DATA holds every scene, object, child path, clip, sprite, resource, document\n"
    "member and tag the names registry binds to it, the flow's scenes in BuildSettings in the flow's order, and\n"
    "every method the registry calls by name among its class's methods; what is not built is a fault. TABLE\n"
    "replaces the compiled registry. Prints one line per fault and exits 1; exits 0 when the content holds every\n"
    "row.\n";

} // namespace

int main(int argc, char** argv)
{
    content_check::CheckInputs inputs;
    // The program's own name is left out, so the options start at index 0 and each step of the
    // loop takes an option together with the value after it.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    for (size_t index = 0; index < arguments.size(); ++index)
    {
        const std::string& option = arguments[index];
        std::string* value = option == "--data"      ? &inputs.dataFolder
                             : option == "--tool"    ? &inputs.toolPath
                             : option == "--table"   ? &inputs.tablePath
                                                     : nullptr;
        // An unknown option and a known one with nothing after it both end in the usage text and
        // exit code 2. With "--data D --tool", value points at toolPath but index 2 is the last,
        // so the run stops there. An option given twice keeps its later value.
        if (value == nullptr || index + 1 == arguments.size())
        {
            fputs(kUsage, stderr);
            return 2;
        }
        *value = arguments[++index];
    }
    // An empty table path is allowed here, as it selects the compiled registry; the other two
    // paths have no default.
    if (inputs.dataFolder.empty() || inputs.toolPath.empty())
    {
        fputs(kUsage, stderr);
        return 2;
    }
    const content_check::RuntimeClasses classes;
    if (!classes.Started())
    {
        fputs("tavix-content-check: the script runtime did not start\n", stderr);
        return 2;
    }
    const content_check::CheckReport report = content_check::RunContentCheck(inputs, classes);
    for (const std::string& line : report.lines)
        printf("%s\n", line.c_str());
    // Lines hold faults as well as bad input, so exit code 1 covers both; code 2 is kept for wrong
    // arguments and a runtime that did not start.
    if (!report.lines.empty())
    {
        printf("content check: %zu fault(s)\n", report.lines.size());
        return 1;
    }
    printf("content check: %zu rows looked for and found; %zu below a place reported missing\n", report.lookedFor,
           report.unreached);
    return 0;
}
