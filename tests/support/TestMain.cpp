// TestMain: the entry point of every test binary.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace
{
// "--tavix_all_skipped_exit_code=N": a run whose every test skipped (none failed, none passed) exits with N, so
// CTest, which runs a whole suite as one test, can tell a suite that could not run here from one that passed.
int TakeAllSkippedExitCode(int& argc, char** argv)
{
    static const char kFlag[] = "--tavix_all_skipped_exit_code=";
    int code = 0;
    int kept = 1;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strncmp(argv[i], kFlag, sizeof(kFlag) - 1) == 0)
            code = std::atoi(argv[i] + sizeof(kFlag) - 1);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    return code;
}
} // namespace

int main(int argc, char** argv)
{
    // Engine tests leave worker, loading and collector threads running; a forked child of a threaded process may
    // inherit a lock held by one of them, so death tests re-run the binary instead of only forking.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int allSkippedExitCode = TakeAllSkippedExitCode(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    const testing::UnitTest& run = *testing::UnitTest::GetInstance();
    if (result == 0 && allSkippedExitCode != 0 && run.successful_test_count() == 0 && run.skipped_test_count() > 0)
        return allSkippedExitCode;
    return result;
}
