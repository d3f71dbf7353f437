// SerializeTestEnvironment: runs the registered start-up and exit functions around a test binary of the
// serialization layers (the object tests have their own).
#include <gtest/gtest.h>

#include "core/InitCleanupRegistrar.h"

namespace
{
class SerializeTestEnvironment : public testing::Environment
{
public:
    void SetUp() override { RunRegisteredInitializers(); }
    void TearDown() override { RunRegisteredCleanups(); }
};

testing::Environment* const gSerializeTestEnvironment =
    testing::AddGlobalTestEnvironment(new SerializeTestEnvironment);
} // namespace
