// Tests of the built-in shader parameters: list sizes, lookups with their aliases and tags, slots, initial block.
#include "gfx/BuiltinShaderParams.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

TEST(BuiltinShaderParams, ListsHaveTheirSizesAndEndsInPlace)
{
    // The counts are written as plain numbers and not taken from the header's constants, so adding
    // or removing a name fails here and makes the change visible.
    const struct
    {
        const char* (*nameOf)(int32_t);
        int32_t count;
        const char* first;
        const char* last;
    } cases[] = {
        {&GetBuiltinVectorParamName, 118, "tavix_LightColor0", "_glesFogParams"},
        {&GetBuiltinMatrixParamName, 15, "tavix_MatrixV", "_LightMatrix0"},
        {&GetBuiltinTextureParamName, 14, "white", "tavix_RandomRotation16"},
        {&GetBuiltinStateMatrixName, 15, "glstate_matrix_mvp", "_glesNormalMatrix"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        EXPECT_STREQ(c.nameOf(0), c.first);
        EXPECT_STREQ(c.nameOf(c.count - 1), c.last);
        // An index just past the end, or a negative one, gives null, so callers may probe with an
        // index they haven't checked.
        EXPECT_EQ(c.nameOf(c.count), nullptr);
        EXPECT_EQ(c.nameOf(-1), nullptr);
    }
    // Entries from the middle catch a name swapped or inserted inside a list, which the ends and
    // the size alone could miss.
    EXPECT_STREQ(GetBuiltinVectorParamName(36), "_ProjectionParams");
    EXPECT_STREQ(GetBuiltinMatrixParamName(5), "_World2Shadow");
}

TEST(BuiltinShaderParams, EveryListNameFindsItsOwnIndex)
{
    const struct
    {
        const char* (*nameOf)(int32_t);
        bool (*find)(const char*, int32_t&);
        int32_t count;
    } lists[] = {
        {&GetBuiltinVectorParamName, &FindBuiltinVectorParam, kBuiltinVectorParamCount},
        {&GetBuiltinMatrixParamName, &FindBuiltinMatrixParam, kBuiltinMatrixParamCount},
        {&GetBuiltinTextureParamName, &FindBuiltinTextureParam, kBuiltinTextureParamCount},
        {&GetBuiltinStateMatrixName, &FindBuiltinStateMatrix, kBuiltinStateMatrixCount},
    };
    for (const auto& list : lists)
    {
        for (int32_t i = 0; i < list.count; ++i)
        {
            SCOPED_TRACE(list.nameOf(i));
            // No entry has index -1, so a lookup that reports success without writing the index is
            // caught. The round trip also shows that no name occurs twice in a list, since the
            // second one would come back with the first one's index.
            int32_t index = -1;
            EXPECT_TRUE(list.find(list.nameOf(i), index));
            EXPECT_EQ(index, i);
        }
    }
}

TEST(BuiltinShaderParams, LookupsGiveIndicesTagsAndOnlyTheirOwnNames)
{
    // The values index the finds array below, so both must keep the same order.
    enum Lookup
    {
        kVector,
        kMatrix,
        kTexture,
        kStateMatrix,
        kScale,
    };
    bool (*const finds[])(const char*, int32_t&) = {&FindBuiltinVectorParam, &FindBuiltinMatrixParam,
                                                    &FindBuiltinTextureParam, &FindBuiltinStateMatrix,
                                                    &FindBuiltinScaleParam};
    // Numbered names count on from the first of their group: light position 2 is 8 + 2 = 10, and
    // shadow matrix 3 is 5 + 3 = 8. The shadow matrix without a number is the same entry as number
    // 0.
    const struct
    {
        const char* name;
        int32_t foundBy;     // -1: by none
        int32_t index;
        bool tagged;
        // The top two bits give the list and the rest the index: 0x40000000 for vectors,
        // 0x80000000 for matrices and 0xC0000000 for textures, so matrix 5 is 0x80000005. State
        // matrices and the scale have no tag.
        uint32_t tag;
    } cases[] = {
        {"glstate_light2_position", kVector, 10, true, 0x4000000Au},
        {"tavix_LightPosition2", kVector, 10, true, 0x4000000Au},
        {"glstate_light0_diffuse", kVector, 0, true, 0x40000000u},
        {"glstate_light3_spotDirection", kVector, 19, true, 0x40000013u},
        {"glstate_light1_attenuation", kVector, 25, true, 0x40000019u},
        {"_ProjectionParams", kVector, 36, true, 0x40000024u},
        {"tavix_World2Shadow", kMatrix, 5, true, 0x80000005u},
        {"_World2Shadow", kMatrix, 5, true, 0x80000005u},
        {"tavix_World2Shadow0", kMatrix, 5, true, 0x80000005u},
        {"tavix_World2Shadow3", kMatrix, 8, true, 0x80000008u},
        {"glstate_matrix_projection", kMatrix, 1, true, 0x80000001u},
        {"grey", kTexture, 4, true, 0xC0000004u},
        {"tavix_RandomRotation16", kTexture, 13, true, 0xC000000Du},
        {"glstate_matrix_mvp", kStateMatrix, 0, false, 0},
        {"_glesNormalMatrix", kStateMatrix, 14, false, 0},
        {"tavix_Scale", kScale, 0, false, 0},
        {"tavix_lightposition2", -1, 0, false, 0},   // case matters
        {"_MainTex", -1, 0, false, 0},
        {"", -1, 0, false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int32_t lookup = kVector; lookup <= kScale; ++lookup)
        {
            // A failed lookup must leave the caller's index alone, and -7 is a value that no
            // lookup would write.
            int32_t index = -7;
            const bool found = finds[lookup](c.name, index);
            // All five lookups are tried with each name, so a name that belongs to one list must
            // be refused by the other four. With foundBy at -1 none of them may match.
            EXPECT_EQ(found, lookup == c.foundBy) << "lookup " << lookup;
            EXPECT_EQ(index, found ? c.index : -7);
        }
        uint32_t tagged = 0;
        EXPECT_EQ(FindBuiltinParamTag(c.name, tagged), c.tagged);
        EXPECT_EQ(tagged, c.tag);
    }
}

TEST(BuiltinShaderParams, TablesRebuildAfterBeingFreed)
{
    // The lookup that follows is made without a build call, so it has to rebuild the tables by
    // itself.
    FreeBuiltinParamTables();
    int32_t index = 0;
    EXPECT_TRUE(FindBuiltinMatrixParam("_LightMatrix0", index));
    EXPECT_EQ(index, 14);
    BuildBuiltinParamTables();
    BuildBuiltinParamTables(); // a second build keeps the first
    EXPECT_TRUE(FindBuiltinTextureParam("white", index));
    EXPECT_EQ(index, 0);
}

TEST(BuiltinShaderParams, SlotsAreFilledOnlyForTheirNames)
{
    BuiltinBindings slots;
    // After the name come the register, rows, columns and constant buffer. This name is state
    // matrix 3, the one slot that the loop below expects to be filled.
    EXPECT_TRUE(SetStateMatrixSlot(slots, "_World2Object", 7, 4, 3, 2));
    EXPECT_FALSE(SetStateMatrixSlot(slots, "tavix_Scale", 1, 1, 1, 1));
    EXPECT_FALSE(SetStateMatrixSlot(slots, "tavix_MatrixV", 1, 4, 4, 0)); // a tagged matrix, not a state matrix
    // A constant buffer of -1 is accepted and stored as it is, the same value that an unused slot
    // has.
    EXPECT_TRUE(SetScaleSlot(slots, "tavix_Scale", 9, 4, -1));
    EXPECT_FALSE(SetScaleSlot(slots, "_World2Object", 1, 1, 1));
    // The refused calls passed 1 for most values, so finding -1 and 0 in the other slots shows
    // that a refusal writes nothing.
    for (int32_t i = 0; i < kBuiltinStateMatrixCount; ++i)
    {
        SCOPED_TRACE(i);
        const BuiltinMatrixSlot& slot = slots.matrices[i];
        EXPECT_EQ(slot.registerIndex, i == 3 ? 7 : -1);
        EXPECT_EQ(slot.rows, i == 3 ? 4 : 0);
        EXPECT_EQ(slot.columns, i == 3 ? 3 : 0);
        EXPECT_EQ(slot.constantBuffer, i == 3 ? 2 : -1);
    }
    EXPECT_EQ(slots.scale.registerIndex, 9);
    EXPECT_EQ(slots.scale.dimension, 4);
    EXPECT_EQ(slots.scale.constantBuffer, -1);
}

TEST(BuiltinShaderParams, BlockIsZeroButTheLightPositionsX)
{
    // The values under test are those of a newly constructed block, before anything has been set.
    const BuiltinShaderParamValues block;
    for (int32_t v = 0; v < kBuiltinVectorParamCount; ++v)
    {
        for (int32_t c = 0; c < 4; ++c)
        {
            // Vectors 8 to 15 are the eight light positions, so light 2 has its 1 at vector 10,
            // component 0.
            const bool lightX = v >= 8 && v <= 15 && c == 0;
            EXPECT_EQ(block.Vector(v)[c], lightX ? 1.0f : 0.0f) << GetBuiltinVectorParamName(v) << " " << c;
        }
    }
    for (int32_t m = 0; m < kBuiltinMatrixParamCount; ++m)
        for (int32_t e = 0; e < 16; ++e)
            EXPECT_EQ(block.Matrix(m)[e], 0.0f) << GetBuiltinMatrixParamName(m) << " " << e;
    for (float s : block.scale)
        EXPECT_EQ(s, 0.0f);
}
