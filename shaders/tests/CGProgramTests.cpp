// Tests of CGProgram: its registration under the text asset, and its stored form, which is the text asset's.
#include "shaders/CGProgram.h"

#include "object/tests/StoredFormSupport.h"
#include "shaders/tests/ShaderAssetFixture.h"

namespace
{
using CGProgramTest = ShaderAssetTest;

// Checks how CGProgram is registered, and that its binary form, its type tree and its JSON
// description carry just the name, script and path name it shares with the text asset. Each test
// creates its own objects through the fixture and passes them to the stored-form helpers, which
// turn bytes or JSON into fields and fields back into bytes. The class's own script name and
// script class name stay outside all of these forms.
TEST_F(CGProgramTest, RegisteredAsClass109UnderTextAsset)
{
    const ClassRegistryEntry* entry = ClassRegistry::FindClass(109);
    // An ASSERT ends the test here when the class is missing, because the checks below dereference
    // the entry.
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->name, "CGProgram");
    EXPECT_FALSE(entry->isAbstract);
    EXPECT_NE(entry->factory, nullptr);
    EXPECT_EQ(ClassRegistry::FindClassIDByName("CGProgram"), 109);
    // TextAsset is the direct parent, while NamedObject is an ancestor further up, so the two
    // IsDerivedFrom checks cover one step and more than one.
    EXPECT_EQ(ClassRegistry::GetSuperClassID(109), ClassIDs::TextAsset);
    EXPECT_TRUE(IsDerivedFrom(109, ClassIDs::TextAsset));
    EXPECT_TRUE(IsDerivedFrom(109, ClassIDs::NamedObject));

    auto* program = Create<CGProgram>();
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->GetClassID(), 109);
    EXPECT_EQ(program->GetScriptName(), "");
}

TEST_F(CGProgramTest, ReadsAndWritesExactlyTheTextAssetFields)
{
    // Written by hand: m_Name, m_Script ("abcde" pads with three bytes), m_PathName.
    const std::vector<uint8_t> stored = StoredBytes()
                                            .Int(4).Byte('B').Byte('l').Byte('u').Byte('r')
                                            .Int(5).Byte('a').Byte('b').Byte('c').Byte('d').Byte('e').Byte(0).Byte(0).Byte(0)
                                            .Int(13)
                                            .Byte('A').Byte('s').Byte('s').Byte('e').Byte('t').Byte('s').Byte('/')
                                            .Byte('b').Byte('l').Byte('u').Byte('r').Byte('.').Byte('c')
                                            .Byte(0).Byte(0).Byte(0)
                                            .bytes;
    // The fields take 8, 12 and 20 bytes with their lengths and padding, 40 in all. A reader that
    // skipped the three padding bytes after the last string would end at 37 and fail the size
    // check.
    auto* program = Create<CGProgram>();
    EXPECT_EQ(ReadStoredForm(*program, stored), stored.size());
    EXPECT_STREQ(program->GetName(), "Blur");
    EXPECT_EQ(program->GetScriptText(), "abcde");
    EXPECT_EQ(program->GetPathName(), "Assets/blur.c");
    // The class's own strings are not stored, so nothing fills them.
    EXPECT_EQ(program->GetScriptName(), "");
    EXPECT_EQ(program->GetScriptClassName(), "");
    // Equality with the input also proves that the padding is written back as zeros and that
    // neither of the class's own strings adds bytes.
    EXPECT_EQ(WriteStoredForm(*program), stored);
}

TEST_F(CGProgramTest, TypeTreeNamesTheTypeTextAsset)
{
    auto* program = Create<CGProgram>();
    // The dump is compared as one string, so a field that is added, renamed, moved or given other
    // flags fails here. The root's type reads TextAsset although the object is a CGProgram.
    EXPECT_EQ(DumpStoredTypeTree(*program), "Base TextAsset -1 0x8000\n"
                                            "  m_Name string -1 0x8000\n"
                                            "    Array Array -1 0x4001 array\n"
                                            "      size int 4 0x1\n"
                                            "      data char 1 0x1\n"
                                            "  m_Script string -1 0xc000\n"
                                            "    Array Array -1 0x4001 array\n"
                                            "      size int 4 0x1\n"
                                            "      data char 1 0x1\n"
                                            "  m_PathName string -1 0xc000\n"
                                            "    Array Array -1 0x4001 array\n"
                                            "      size int 4 0x1\n"
                                            "      data char 1 0x1\n");
}

TEST_F(CGProgramTest, DescriptionFillsTheStoredFieldsOnly)
{
    auto* program = Create<CGProgram>();
    EXPECT_EQ(ReadDescription(*program, R"({"m_Name": "Glow", "m_Script": "kernel", "m_PathName": "a/b"})"), "");
    EXPECT_STREQ(program->GetName(), "Glow");
    EXPECT_EQ(program->GetScriptText(), "kernel");
    EXPECT_EQ(program->GetPathName(), "a/b");
    EXPECT_EQ(program->GetScriptName(), "");
    // A field of the class's own is no stored field.
    auto* other = Create<CGProgram>();
    // Setting m_ScriptName must give a different result from the accepted description above, so
    // such a key cannot pass unnoticed.
    EXPECT_NE(ReadDescription(*other, R"({"m_ScriptName": "x"})"), "");
}
} // namespace
