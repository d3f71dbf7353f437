// Tests of object names: shared constant names, counted private copies and named objects.
#include "object/NamedObject.h"

#include <gtest/gtest.h>

#include <memory>

#include "object/tests/ClassTableFixture.h"

// Checks how object names are stored. A name equal to a built-in constant points at shared
// characters with a reference count of 0, while other text gets a counted private block that
// copies share until the 16-bit count is full. Later tests go through NamedObject's SetName and
// GetName, and then look at how the class is registered as an abstract base in the class table.
TEST(ObjectNameString, ConstantNamesAreSharedAndOthersArePrivate)
{
    struct Case
    {
        const char* text;
        bool isPrivate;
    };
    // The match is on the whole text and its case: "textmesh" and "TextMesh " with a trailing
    // space both miss the constant "TextMesh" and become private.
    const Case cases[] = {{"", false}, {"TextMesh", false}, {"textmesh", true}, {"Hero", true}, {"TextMesh ", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ObjectNameString name;
        name.Assign(c.text, 40);
        EXPECT_EQ(name.IsPrivate(), c.isPrivate);
        EXPECT_STREQ(name.GetCharacters(), c.text);
        EXPECT_EQ(name.GetReferenceCount(), c.isPrivate ? 1u : 0u);
    }
    ObjectNameString a;
    ObjectNameString b;
    a.Assign("TextMesh", 40);
    b.Assign("TextMesh", 41);
    // This compares pointers, not text: the labels 40 and 41 differ, yet both names point at the
    // same characters.
    EXPECT_EQ(a.GetCharacters(), b.GetCharacters());
}

TEST(ObjectNameString, CopiesShareOneBlockUntilTheLastRelease)
{
    ObjectNameString first;
    first.Assign("Hero", 40);
    {
        ObjectNameString second;
        second.Copy(first);
        EXPECT_EQ(second.GetCharacters(), first.GetCharacters());
        EXPECT_EQ(first.GetReferenceCount(), 2u);
    }
    EXPECT_EQ(first.GetReferenceCount(), 1u);
    EXPECT_STREQ(first.GetCharacters(), "Hero");
    // Init puts the name back to the empty constant, so GetCharacters gives "" afterwards and not
    // null.
    first.Init();
    EXPECT_FALSE(first.IsPrivate());
    EXPECT_STREQ(first.GetCharacters(), "");
}

TEST(ObjectNameString, CountAtItsLimitIsNotWrappedButCopied)
{
    ObjectNameString original;
    original.Assign("Crowd", 40);
    const char* shared = original.GetCharacters();
    // The original holds one reference and the loop adds 0xFFFE more, which makes exactly 0xFFFF.
    // The last element, index 0xFFFE, is held back for the copy that no longer fits.
    auto copies = std::make_unique<ObjectNameString[]>(0xFFFF);
    for (int i = 0; i < 0xFFFE; ++i)
        copies[i].Copy(original);
    EXPECT_EQ(original.GetReferenceCount(), 0xFFFFu);
    // One more share would wrap the 16-bit count to 0; this word gets its own block instead.
    copies[0xFFFE].Copy(original);
    EXPECT_NE(copies[0xFFFE].GetCharacters(), shared);
    EXPECT_STREQ(copies[0xFFFE].GetCharacters(), "Crowd");
    EXPECT_EQ(copies[0xFFFE].GetReferenceCount(), 1u);
    EXPECT_EQ(original.GetReferenceCount(), 0xFFFFu);
    // Destroying the array drops the 0xFFFE shares of the original's block, 65535 - 65534 = 1,
    // while the last element releases only its own block.
    copies.reset();
    EXPECT_EQ(original.GetReferenceCount(), 1u);
    EXPECT_STREQ(original.GetCharacters(), "Crowd");
}

class NamedTestAsset : public NamedObject
{
public:
    using NamedObject::NamedObject;
    int32_t GetClassID() const override { return ClassIDs::Mesh; }
    const ObjectNameString& Name() const { return m_Name; }
};

TEST_F(ClassTableTest, NamedObjectKeepsItsNameUnderItsOwnLabel)
{
    std::unique_ptr<NamedTestAsset> asset(new NamedTestAsset(21, kCreateObjectDefault));
    EXPECT_STREQ(asset->GetName(), "");
    asset->SetName("Rock");
    const char* stored = asset->GetName();
    // Setting an equal name leaves the stored characters in place, so a pointer taken from GetName
    // before the call still matches.
    asset->SetName("Rock");
    EXPECT_EQ(asset->GetName(), stored);
    EXPECT_EQ(asset->Name().GetReferenceCount(), 1u);
    asset->SetName("TextMesh");
    EXPECT_FALSE(asset->Name().IsPrivate());

    const ClassRegistryEntry* entry = ClassRegistry::FindClass(ClassIDs::NamedObject);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isAbstract);
    EXPECT_EQ(entry->base->classID, ClassIDs::EditorExtension);
}

TEST(ClassRegistration, ObjectSystemClassesRegisterThroughTheCoreStep)
{
    // This test does not use the fixture, so it builds the class table itself: callbacks are
    // registered before InitializeClasses runs, and the clean-up at the end goes in reverse.
    InitializeObjectSystem();
    RegisterAllClassCallbacks();
    InitializeClasses();
    ASSERT_NE(ClassRegistry::FindClass(ClassIDs::NamedObject), nullptr);
    EXPECT_TRUE(IsDerivedFrom(ClassIDs::NamedObject, ClassIDs::EditorExtension));
    EXPECT_TRUE(IsDerivedFrom(ClassIDs::EditorExtension, ClassIDs::Object));
    EXPECT_TRUE(ClassRegistry::FindClass(ClassIDs::Object)->isAbstract);
    Object* extension = Object::CreateFromClassID(ClassIDs::EditorExtension, 0, 40, kCreateObjectDefault);
    ASSERT_NE(extension, nullptr);
    EXPECT_EQ(extension->GetCachedClassID(), ClassIDs::EditorExtension);
    // NamedObject is abstract, so creation gives null, while its base EditorExtension can be
    // created.
    EXPECT_EQ(Object::CreateFromClassID(ClassIDs::NamedObject, 0, 40, kCreateObjectDefault), nullptr);
    DeleteObjectNow(extension);
    CleanupClasses();
    CleanupObjectSystem();
}
