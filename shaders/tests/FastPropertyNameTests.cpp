/*
 * Checks how property texts become integer indices and how those indices are turned back into
 * text. Built-in texts map to fixed indices tagged in the top two bits, and other texts take the
 * next number from a counter. The registry behind this is shared by the whole process, so the
 * tests compare ordinary indices with one another, and exact numbers are checked only in a fresh
 * process. Cleaning the registry forgets the texts of earlier tests but does not rewind the
 * counter, so each test interns the names it needs itself.
 */
#include "shaders/FastPropertyName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct BuiltinNameCase
{
    const char* text;
    uint32_t index;
    // Differs from the text when several spellings share one index, since an index can give back
    // only one of them.
    const char* readBack;
};

// The three tags are 0xC0000000, 0x80000000 and 0x40000000, with the position in the low bits. A
// shadow matrix without a number is the same as number 0, at 0x80000005, and number 3 is three
// further on, at 0x80000008.
const BuiltinNameCase kBuiltinNames[] = {
    {"white", 0xC0000000u, "white"},
    {"bump", 0xC0000007u, "bump"},
    {"tavix_RandomRotation16", 0xC000000Du, "tavix_RandomRotation16"},
    {"tavix_MatrixV", 0x80000000u, "tavix_MatrixV"},
    {"_LightMatrix0", 0x8000000Eu, "_LightMatrix0"},
    {"tavix_World2Shadow", 0x80000005u, "_World2Shadow"},
    {"tavix_World2Shadow0", 0x80000005u, "_World2Shadow"},
    {"tavix_World2Shadow3", 0x80000008u, "_World2Shadow3"},
    {"tavix_LightColor0", 0x40000000u, "tavix_LightColor0"},
    {"glstate_light0_diffuse", 0x40000000u, "tavix_LightColor0"},
    {"glstate_light2_position", 0x4000000Au, "tavix_LightPosition2"},
    {"white_TexelSize", 0x40000055u, "white_TexelSize"},
    {"_glesFogParams", 0x40000075u, "_glesFogParams"},
};

// Runs in a process of its own (the death-test child re-runs the binary), where nothing was interned before.
int CheckFreshProcessNumbering()
{
    FastPropertyName first;
    first.Init("_MainTex");
    // Interned between two ordinary names to show that it uses up no number: the next ordinary
    // name still gets 1.
    FastPropertyName builtin;
    builtin.Init("white");
    FastPropertyName second;
    second.Init("_Color");
    FastPropertyName repeated;
    repeated.Init("_MainTex");
    FastPropertyName third;
    third.Init("");
    if (first.index != 0 || second.index != 1 || repeated.index != 0 || third.index != 2 ||
        builtin.index != static_cast<int32_t>(0xC0000000u))
    {
        std::fprintf(stderr, "numbering %d %d %d %d %x\n", first.index, second.index, repeated.index, third.index,
                     static_cast<unsigned>(builtin.index));
        return 1;
    }
    // Three ordinary texts were interned, so 2 is the last index in use and 3 is the first without
    // a text.
    if (std::strcmp(FastPropertyName(0).GetName(), "_MainTex") != 0 ||
        std::strcmp(FastPropertyName(2).GetName(), "") != 0 ||
        std::strcmp(FastPropertyName(3).GetName(), "<noninit>") != 0)
    {
        std::fprintf(stderr, "read back\n");
        return 1;
    }
    return 0;
}

TEST(FastPropertyName, OrdinaryNamesCountFromZeroInAFreshProcess)
{
    // The child's exit code carries the verdict. The exact numbers depend on the child starting
    // the binary again; a merely forked child would inherit whatever names the parent had already
    // interned.
    EXPECT_EXIT(std::exit(CheckFreshProcessNumbering()), testing::ExitedWithCode(0), "");
}

TEST(FastPropertyName, BuiltinNamesGetTaggedIndicesAndReadBackCanonically)
{
    // Takes a number just before the built-in names, to be compared with the one taken just after
    // them.
    FastPropertyName before;
    before.Init("_BuiltinCounterBefore");
    for (const BuiltinNameCase& c : kBuiltinNames)
    {
        SCOPED_TRACE(c.text);
        FastPropertyName name;
        name.Init(c.text);
        // Compared unsigned because the tags 0xC0000000 and 0x80000000 make the signed index
        // negative.
        EXPECT_EQ(static_cast<uint32_t>(name.index), c.index);
        EXPECT_TRUE(name.IsBuiltin());
        EXPECT_STREQ(name.GetName(), c.readBack);
    }
    // None of them advanced the ordinary counter.
    FastPropertyName after;
    after.Init("_BuiltinCounterAfter");
    EXPECT_EQ(after.index, before.index + 1);
}

TEST(FastPropertyName, TextsDifferingInCaseFromBuiltinsAreOrdinary)
{
    // Two of these differ from each other only in the case of one letter. A registry that ignored
    // case would read the second back in the spelling of the first.
    for (const char* text : {"White", "BUMP", "Tavix_MatrixV", "tavix_scale", "glstate_matrix_mvp", "tavix_Scale"})
    {
        SCOPED_TRACE(text);
        FastPropertyName name;
        name.Init(text);
        EXPECT_FALSE(name.IsBuiltin());
        EXPECT_GE(name.index, 0);
        EXPECT_STREQ(name.GetName(), text);
    }
}

TEST(FastPropertyName, RepeatsShareAnIndexAndUnknownIndicesReadNoninit)
{
    FastPropertyName a;
    a.Init("_RepeatA");
    FastPropertyName b;
    b.Init("_RepeatB");
    FastPropertyName again;
    again.Init("_RepeatA");
    EXPECT_EQ(again, a);
    // Nothing else is interned between the two, so they get neighbouring numbers, whatever the
    // counter stood at.
    EXPECT_EQ(b.index, a.index + 1);

    EXPECT_STREQ(FastPropertyName().GetName(), "<noninit>");
    EXPECT_EQ(FastPropertyName().index, -1);
    // Just below the lowest tag, 0x40000000, so it counts as an ordinary index, far above those
    // handed out.
    EXPECT_STREQ(FastPropertyName(0x3FFFFFF0).GetName(), "<noninit>");
    EXPECT_STREQ(FastPropertyName(b.index + 1000).GetName(), "<noninit>");
    // Tagged indices beyond their tables have no text either.
    EXPECT_STREQ(FastPropertyName(static_cast<int32_t>(0xC0000000u + 14)).GetName(), "<noninit>");
    // The highest positions in the table of names above are 13 under 0xC0000000 and 14 under
    // 0x80000000, so 14 and 15 are the first ones past them.
    EXPECT_STREQ(FastPropertyName(static_cast<int32_t>(0x80000000u + 15)).GetName(), "<noninit>");
}

TEST(FastPropertyName, NameHashIsTheMaskedCrc32)
{
    struct HashCase
    {
        const char* text;
        uint32_t hash;
    };
    // The hash drops the top four bits of the CRC-32: 0x352441C2 becomes 0x052441C2. The leading
    // digits 3 and C together cover all four of those bits.
    const HashCase cases[] = {
        {"abc", 0x052441C2u},       // CRC-32 0x352441C2
        {"", 0u},
        {"123456789", 0x0BF43926u}, // CRC-32 0xCBF43926
        {"a", 0x08B7BE43u},         // CRC-32 0xE8B7BE43
    };
    for (const HashCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FastPropertyName::NameHash(c.text), c.hash);
    }
}

TEST(FastPropertyName, FindByNameHashFindsRegisteredNamesOnly)
{
    FastPropertyName name;
    name.Init("_HashedProperty");
    EXPECT_EQ(FastPropertyName::FindByNameHash(FastPropertyName::NameHash("_HashedProperty")), name.index);
    FastPropertyName builtin;
    builtin.Init("bump");
    EXPECT_EQ(FastPropertyName::FindByNameHash(FastPropertyName::NameHash("bump")), builtin.index);
    // A hash that matches nothing gives -1, the same index a default-constructed name holds.
    EXPECT_EQ(FastPropertyName::FindByNameHash(FastPropertyName::NameHash("_NeverRegisteredAnywhere")), -1);

    // The hash lookup goes through the registry, so cleaning it makes even a name found a moment
    // ago unknown.
    FastPropertyName::CleanupRegistry();
    EXPECT_EQ(FastPropertyName::FindByNameHash(FastPropertyName::NameHash("_HashedProperty")), -1);
}

TEST(FastPropertyName, CleanupForgetsTextsButNeverReusesAnIndex)
{
    FastPropertyName last;
    last.Init("_BeforeCleanupLast");
    FastPropertyName white;
    white.Init("white");

    FastPropertyName::CleanupRegistry();
    EXPECT_STREQ(last.GetName(), "<noninit>");

    FastPropertyName color;
    color.Init("_Color");
    // The counter goes on from where it was, so an index kept from before the cleanup cannot come
    // to mean another text. Interning "white" in between took no number.
    EXPECT_EQ(color.index, last.index + 1);
    FastPropertyName whiteAgain;
    whiteAgain.Init("white");
    // Built-in indices are fixed, so they stay valid across a cleanup.
    EXPECT_EQ(whiteAgain, white);
    EXPECT_STREQ(color.GetName(), "_Color");
}

TEST(FastPropertyName, InterningFromTwoThreadsGivesOneIndexPerText)
{
    // Half the texts are shared by both threads, half are each thread's own, as the loading thread interns a
    // material's names while the main thread interns its own.
    constexpr int kCount = 2000;
    // Even positions give both threads the same text, and odd ones put the thread's number into
    // it.
    auto textOf = [](int thread, int i) {
        return i % 2 == 0 ? "_Shared" + std::to_string(i) : "_Thread" + std::to_string(thread) + "_" + std::to_string(i);
    };
    std::vector<int32_t> results[2];
    std::vector<std::thread> threads;
    // The thread number is captured by value because the loop goes on changing it. Each thread
    // appends only to its own result vector, so the registry is the only thing they contend for.
    for (int thread = 0; thread < 2; ++thread)
        threads.emplace_back([thread, &results, &textOf] {
            for (int i = 0; i < kCount; ++i)
            {
                FastPropertyName name;
                name.Init(textOf(thread, i).c_str());
                results[thread].push_back(name.index);
            }
        });
    for (std::thread& thread : threads)
        thread.join();

    std::vector<int32_t> seen;
    for (int i = 0; i < kCount; ++i)
    {
        if (i % 2 == 0)
            EXPECT_EQ(results[0][i], results[1][i]) << i;
        else
            EXPECT_NE(results[0][i], results[1][i]) << i;
        for (int thread = 0; thread < 2; ++thread)
        {
            // The strings passed to Init were temporaries that are long gone, so this reads text
            // the registry has kept for itself.
            EXPECT_STREQ(FastPropertyName(results[thread][i]).GetName(), textOf(thread, i).c_str());
            // A shared text is counted once, from thread 0, while the odd ones count for both
            // threads: 2000 + 1000 = 3000 distinct indices.
            if (thread == 0 || i % 2 != 0)
                seen.push_back(results[thread][i]);
        }
    }
    std::sort(seen.begin(), seen.end());
    // Sorting brings equal indices together, so finding no equal neighbours means that no index
    // was given to two texts.
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
    EXPECT_EQ(seen.size(), static_cast<size_t>(kCount + kCount / 2));
}
} // namespace
