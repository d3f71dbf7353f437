// BuiltinShaderParams: the shader properties the device supplies itself, their name lookups and the value block.
//
// Five name lists; a name's built-in index is its place in its list. Interned property names carry a tag in the
// top two bits (vector, matrix, texture); state matrices and the scale vector are bound through a program's
// parameter-set slots instead.
#pragma once

#include <cstdint>

constexpr int32_t kBuiltinVectorParamCount = 118;
constexpr int32_t kBuiltinMatrixParamCount = 15;
constexpr int32_t kBuiltinTextureParamCount = 14;
constexpr int32_t kBuiltinStateMatrixCount = 15;

// Tags of an interned built-in name; any interned value at or above the vector tag is a built-in.
constexpr uint32_t kBuiltinVectorTag = 0x40000000u;
constexpr uint32_t kBuiltinMatrixTag = 0x80000000u;
constexpr uint32_t kBuiltinTextureTag = 0xC0000000u;

// Vector indices the device writes itself (the rest of the list is filled by the render code).
enum BuiltinVectorParam : int32_t
{
    kBuiltinVectorLightColor0 = 0,       // to 7
    kBuiltinVectorLightPosition0 = 8,    // to 15
    kBuiltinVectorSpotDirection0 = 16,   // to 23
    kBuiltinVectorLightAtten0 = 24,      // to 31
    kBuiltinVectorProjectionParams = 36, // "_ProjectionParams"
};

enum BuiltinMatrixParam : int32_t
{
    kBuiltinMatrixV = 0,          // "tavix_MatrixV"
    kBuiltinMatrixProjection = 1, // "glstate_matrix_projection"
    kBuiltinMatrixVP = 2,
    kBuiltinMatrixWorld2Shadow = 5,
};

// Where a program takes a state matrix or the scale vector; -1 registers are unbound.
struct BuiltinMatrixSlot
{
    int32_t registerIndex = -1;
    int16_t rows = 0;
    int16_t columns = 0;
    int32_t constantBuffer = -1;
};
struct BuiltinVectorSlot
{
    int32_t registerIndex = -1;
    int16_t dimension = 0;
    int32_t constantBuffer = -1;
};
// The built-in binding table of one program stage: the 15 state matrices and "tavix_Scale".
struct BuiltinBindings
{
    // The only built-in is the model-view-projection matrix as a uniform of its own (not in a block): what most
    // programs take, and what the draw commit needs one product for. Kept by the two setters below. First, in
    // the cache line of that matrix's slot, which the commit reads with it.
    bool onlyPlainMVP = false;
    BuiltinMatrixSlot matrices[kBuiltinStateMatrixCount];
    BuiltinVectorSlot scale;
};

// The current values every device holds: all zero but the x of the eight light positions.
struct BuiltinShaderParamValues
{
    BuiltinShaderParamValues();

    float* Vector(int32_t index) { return vectors[index]; }
    const float* Vector(int32_t index) const { return vectors[index]; }
    float* Matrix(int32_t index) { return matrices[index]; }           // column-major
    const float* Matrix(int32_t index) const { return matrices[index]; }
    void SetVector(int32_t index, float x, float y, float z, float w)
    {
        float* v = vectors[index];
        v[0] = x;
        v[1] = y;
        v[2] = z;
        v[3] = w;
    }

    float vectors[kBuiltinVectorParamCount][4];
    float matrices[kBuiltinMatrixParamCount][16];
    // The built-in textures are texture slots, a concept of the shader run-time above this layer: it holds one
    // slot per name of the texture list (shaders/ShaderRunTime.h).
    float scale[4];                       // "tavix_Scale"
};

// The five lookup tables are built once, by the first property-name interning or lookup.
void BuildBuiltinParamTables();
void FreeBuiltinParamTables();

// Case-sensitive; on success the list index is stored.
bool FindBuiltinVectorParam(const char* name, int32_t& outIndex);
bool FindBuiltinMatrixParam(const char* name, int32_t& outIndex);
bool FindBuiltinTextureParam(const char* name, int32_t& outIndex);
bool FindBuiltinStateMatrix(const char* name, int32_t& outIndex);
bool FindBuiltinScaleParam(const char* name, int32_t& outIndex);
// The tagged interned value of a built-in vector, matrix or texture name (searched in that order); false for
// any other name, which the interning gives an ordinary index.
bool FindBuiltinParamTag(const char* name, uint32_t& outTagged);

// The list names; null for an index out of range.
const char* GetBuiltinVectorParamName(int32_t index);
const char* GetBuiltinMatrixParamName(int32_t index);
const char* GetBuiltinTextureParamName(int32_t index);
const char* GetBuiltinStateMatrixName(int32_t index);

// Fill the slot of a state matrix or of "tavix_Scale" when the name is one; false (slots unchanged) otherwise.
bool SetStateMatrixSlot(BuiltinBindings& slots, const char* name, int32_t registerIndex, int32_t rows,
                        int32_t columns, int32_t constantBuffer);
bool SetScaleSlot(BuiltinBindings& slots, const char* name, int32_t registerIndex, int32_t dimension,
                  int32_t constantBuffer);
