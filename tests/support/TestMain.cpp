// TestMain: the entry point of every test binary.
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Engine tests leave worker, loading and collector threads running; a forked child of a threaded process may
    // inherit a lock held by one of them, so death tests re-run the binary instead of only forking.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
