// ObjectTestEnvironment: runs the registered start-up and exit functions around the object tests.
#include <gtest/gtest.h>

#include "core/InitCleanupRegistrar.h"

namespace
{
class ObjectTestEnvironment : public testing::Environment
{
public:
    void SetUp() override { RunRegisteredInitializers(); }
    void TearDown() override { RunRegisteredCleanups(); }
};

testing::Environment* const gObjectTestEnvironment = testing::AddGlobalTestEnvironment(new ObjectTestEnvironment);
} // namespace
