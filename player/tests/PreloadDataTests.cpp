// Tests of the level asset list's class record and stored form.
#include "player/PreloadData.h"

#include <gtest/gtest.h>

#include "core/InitCleanupRegistrar.h"
#include "object/ClassRegistry.h"
#include "object/tests/StoredFormSupport.h"

namespace
{
class PreloadDataTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RunRegisteredInitializers();
        InitializeObjectSystem();
        SetCoreClassCallbacks(ClassIDs::PreloadData, {&PreloadData::RegisterClass, nullptr, nullptr, nullptr});
        RegisterAllClassCallbacks();
        InitializeClasses();
    }
    void TearDown() override
    {
        SetCoreClassCallbacks(ClassIDs::PreloadData, {});
        CleanupClasses();
        CleanupObjectSystem();
        RunRegisteredCleanups();
    }
};
} // namespace

TEST_F(PreloadDataTest, RegistersAsANamedAssetAndStoresItsListAsAVectorOfReferences)
{
    const ClassRegistryEntry* entry = ClassRegistry::FindClass(150);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->name, "PreloadData");
    EXPECT_EQ(ClassRegistry::GetSuperClassID(150), 130);
    EXPECT_FALSE(entry->isAbstract);

    Object* object = Object::CreateFromClassID(150, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetClassID(), 150);
    EXPECT_TRUE(object->SkipReferenceScan());
    EXPECT_EQ(DumpStoredTypeTree(*object), "Base PreloadData -1 0x8000\n"
                                           "  m_Name string -1 0x8000\n"
                                           "    Array Array -1 0x4001 array\n"
                                           "      size int 4 0x1\n"
                                           "      data char 1 0x1\n"
                                           "  m_Assets vector -1 0x0\n"
                                           "    Array Array -1 0x0 array\n"
                                           "      size int 4 0x0\n"
                                           "      data PPtr<Object> 8 0x0\n"
                                           "        m_FileID int 4 0x1\n"
                                           "        m_PathID int 4 0x1\n");
    DeleteObjectNow(object);
}
