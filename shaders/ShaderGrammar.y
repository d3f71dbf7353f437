/* ShaderGrammar: the shader language's token kinds and grammar; bison makes the parser and the kinds' header. */

%define api.prefix {shaderyy}
/* Token names for tools and messages; the parser's own "syntax error" text stays the plain one. */
%token-table

%code requires {
#include <cstdint>
}

%code {
#include "shaders/ShaderLexer.h"
}

%code provides {
/* The scanner hands the parser one token at a time; shaderyylval holds its value. */
int shaderyylex();
void shaderyyerror(const char* message);
/* The declared name of a named token kind ("TOK_SHADER"); null for a single character or an unknown kind. */
const char* ShaderTokenKindName(int kind);
}

/* One 64-bit slot per token: the value of a valued keyword, a number, or a text in the parse's token-text
   allocator. */
%union {
    int32_t intValue;
    float number;
    char* text;
}

/* Group A keywords. */
%token TOK_PROPERTIES TOK_RANGE TOK_BIND TOK_BINDCHANNELS TOK_TAGS TOK_LOD TOK_SHADER TOK_SUBSHADER TOK_CATEGORY
%token TOK_FALLBACK TOK_DEPENDENCY TOK_CUSTOMEDITOR TOK_ON TOK_OFF TOK_SEPARATESPECULAR TOK_OFFSET TOK_NAME
%token TOK_ZWRITE TOK_ZTEST TOK_ALPHATEST TOK_FOG TOK_STENCIL TOK_COLORMASK TOK_ALPHATOMASK TOK_CULL
%token <intValue> TOK_CULL_MODE
%token TOK_MATERIAL TOK_AMBIENT TOK_DIFFUSE TOK_SPECULAR TOK_EMISSION TOK_SHININESS
%token TOK_BLEND TOK_BLENDOP
%token <intValue> TOK_BLEND_FACTOR TOK_BLEND_OP
%token TOK_COLORMATERIAL TOK_COLOR TOK_LIGHTING TOK_PASS TOK_GRABPASS TOK_USEPASS TOK_PROGRAM TOK_SUBPROGRAM
%token TOK_GPUPROGRAMID

/* Group B keywords. */
%token TOK_SETTEXTURE
%token <intValue> TOK_TEXTURE_DIM
%token TOK_FLOAT TOK_VECTOR TOK_MATRIX TOK_MATRIX_HALF TOK_KEYWORDS TOK_CONSTBUFFER TOK_BINDCB TOK_SETBUFFER
%token TOK_VECTOR_INT TOK_SCALAR_INT TOK_VECTOR_BOOL TOK_SCALAR_BOOL TOK_VECTOR_HALF TOK_SCALAR_HALF
%token TOK_VECTOR_SHORT TOK_SCALAR_SHORT

/* Keywords of one mode. */
%token TOK_CONSTANTCOLOR TOK_COMBINE
%token <intValue> TOK_COMBINE_SOURCE
%token TOK_ONE TOK_DOUBLE TOK_QUAD TOK_LERP TOK_DOT3 TOK_DOT3RGBA TOK_LIGHTMAPMODE TOK_TEXGEN
%token <intValue> TOK_TEXGEN_MODE TOK_CHANNEL TOK_COMPARE_FUNC TOK_COLOR_MASK
%token TOK_MODE TOK_DENSITY
%token <intValue> TOK_FOG_MODE
%token TOK_REF TOK_READMASK TOK_WRITEMASK TOK_COMP TOK_COMP_FRONT TOK_COMP_BACK
%token TOK_STENCIL_PASS TOK_STENCIL_FAIL TOK_STENCIL_ZFAIL TOK_PASS_FRONT TOK_FAIL_FRONT TOK_ZFAIL_FRONT
%token TOK_PASS_BACK TOK_FAIL_BACK TOK_ZFAIL_BACK
%token <intValue> TOK_STENCIL_OP TOK_COLOR_MATERIAL_MODE

/* Values. */
%token <text> TOK_BRACKET_NAME TOK_IDENTIFIER TOK_STRING
%token <number> TOK_NUMBER

%start shader

%%

/* The shader's productions grow from here; so far a text holds no declarations. */
shader:
    %empty
    ;

%%

int shaderyylex()
{
    return NextToken();
}

void shaderyyerror(const char* message)
{
    ReportParseError(message);
}

const char* ShaderTokenKindName(int kind)
{
    /* Kinds below the first named one are single characters and the end of input. */
    if (kind < SHADERYYerror || kind > YYMAXUTOK)
        return nullptr;
    const int symbol = YYTRANSLATE(kind);
    if (symbol <= YYSYMBOL_YYUNDEF)
        return nullptr;
    return yytname[symbol];
}
