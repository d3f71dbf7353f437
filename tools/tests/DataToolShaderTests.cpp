// Tests of "tavix-data shader": the parse tree and error list as JSON, the tokens of "--tokens" (every keyword,
// value and mode change), the error list and the refusals.
#include "tools/tests/DataToolRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A row pairs a shader text with the exact listing the tool must print for it. The mode column
// matters as much as the token kind, because the same word lexes differently from mode to mode:
// One is TOK_BLEND_FACTOR 1 in Initial but TOK_ONE in TextureBlock, and Pass is TOK_PASS in
// Initial, TOK_STENCIL_PASS in StencilBlock and a plain identifier in FogBlock.
struct TokenListing
{
    const char* name;
    // A literal stops at its first zero byte when it becomes a std::string, so a text with an
    // embedded zero would need an explicit length. A hex escape such as \x80 also swallows the hex
    // digits right behind it, so the character after it must not be one.
    std::string text;
    std::string expected; // kind, value, mode after, line; then the error list
    // Becomes 1 when the error list holds an error. Warnings alone leave it at 0, so rows without
    // errors can omit it.
    int exitStatus = 0;
};

const std::vector<TokenListing>& Listings()
{
    // Some values follow a pattern. A colour mask adds R 8, G 4, B 2 and A 1, so rg gives 12 and
    // BA gives 3. Attr channels are 13 plus their number, so Attr15 is 28, while TexCoord is 4 and
    // TexCoord0 is 5. Several words share one value: Color and Color0, 2D and Rect, On and True.
    // ConstantColor and ConstantAlpha fold to the factor of One, their OneMinus forms to that of
    // Zero. Keywords match without regard to case, as BIND, range and 3d show.
    static const std::vector<TokenListing> listings = {
        {"every keyword active in Initial",
         "Properties\nrange\nBIND\nBindChannels\nTags\nLOD\nNormal\nShader\nSubShader\nCategory\nFallback\n"
         "Dependency\nCustomEditor\nOn True\nOff False\nSeparateSpecular\nOffset\nName\nZWrite\nZTest Always\n"
         "AlphaTest Never\nFog }\nStencil }\nColorMask RGBA\nAlphaToMask\nCull Front Back\nMaterial\n"
         "Ambient Diffuse Specular Emission Shininess\nBlend\n"
         "Zero One DstColor SrcColor OneMinusDstColor SrcAlpha\n"
         "OneMinusSrcColor DstAlpha OneMinusDstAlpha SrcAlphaSaturate OneMinusSrcAlpha\n"
         "ConstantColor ConstantAlpha OneMinusConstantColor OneMinusConstantAlpha\nBlendOp\nAdd Sub RevSub Min Max\n"
         "LogicalClear LogicalSet LogicalCopy LogicalCopyInverted LogicalNoop LogicalInvert\n"
         "LogicalAnd LogicalNand LogicalOr LogicalNor LogicalXor LogicalEquiv\n"
         "LogicalAndReverse LogicalAndInverted LogicalOrReverse LogicalOrInverted\nColorMaterial Emission\n"
         "Color\nLighting\nPass\nGrabPass\nUsePass\nProgram\nSubProgram\nGpuProgramID\n",
         "TOK_PROPERTIES - Initial 1\n"
         "TOK_RANGE - Initial 2\n"
         "TOK_BIND - ChannelValue 3\n"
         "TOK_BINDCHANNELS - ChannelValue 4\n"
         "TOK_TAGS - ChannelValue 5\n"
         "TOK_LOD - ChannelValue 6\n"
         "TOK_CHANNEL 3 Initial 7\n"
         "TOK_SHADER - Initial 8\n"
         "TOK_SUBSHADER - Initial 9\n"
         "TOK_CATEGORY - Initial 10\n"
         "TOK_FALLBACK - Initial 11\n"
         "TOK_DEPENDENCY - Initial 12\n"
         "TOK_CUSTOMEDITOR - Initial 13\n"
         "TOK_ON - Initial 14\n"
         "TOK_ON - Initial 14\n"
         "TOK_OFF - Initial 15\n"
         "TOK_OFF - Initial 15\n"
         "TOK_SEPARATESPECULAR - Initial 16\n"
         "TOK_OFFSET - Initial 17\n"
         "TOK_NAME - Initial 18\n"
         "TOK_ZWRITE - Initial 19\n"
         "TOK_ZTEST - CompareValue 20\n"
         "TOK_COMPARE_FUNC 8 Initial 20\n"
         "TOK_ALPHATEST - CompareValue 21\n"
         "TOK_COMPARE_FUNC 1 Initial 21\n"
         "TOK_FOG - FogBlock 22\n"
         "'}' - Initial 22\n"
         "TOK_STENCIL - StencilBlock 23\n"
         "'}' - Initial 23\n"
         "TOK_COLORMASK - ColorMaskValue 24\n"
         "TOK_COLOR_MASK 15 Initial 24\n"
         "TOK_ALPHATOMASK - Initial 25\n"
         "TOK_CULL - Initial 26\n"
         "TOK_CULL_MODE 1 Initial 26\n"
         "TOK_CULL_MODE 2 Initial 26\n"
         "TOK_MATERIAL - Initial 27\n"
         "TOK_AMBIENT - Initial 28\n"
         "TOK_DIFFUSE - Initial 28\n"
         "TOK_SPECULAR - Initial 28\n"
         "TOK_EMISSION - Initial 28\n"
         "TOK_SHININESS - Initial 28\n"
         "TOK_BLEND - Initial 29\n"
         "TOK_BLEND_FACTOR 0 Initial 30\n"
         "TOK_BLEND_FACTOR 1 Initial 30\n"
         "TOK_BLEND_FACTOR 2 Initial 30\n"
         "TOK_BLEND_FACTOR 3 Initial 30\n"
         "TOK_BLEND_FACTOR 4 Initial 30\n"
         "TOK_BLEND_FACTOR 5 Initial 30\n"
         "TOK_BLEND_FACTOR 6 Initial 31\n"
         "TOK_BLEND_FACTOR 7 Initial 31\n"
         "TOK_BLEND_FACTOR 8 Initial 31\n"
         "TOK_BLEND_FACTOR 9 Initial 31\n"
         "TOK_BLEND_FACTOR 10 Initial 31\n"
         "TOK_BLEND_FACTOR 1 Initial 32\n"
         "TOK_BLEND_FACTOR 1 Initial 32\n"
         "TOK_BLEND_FACTOR 0 Initial 32\n"
         "TOK_BLEND_FACTOR 0 Initial 32\n"
         "TOK_BLENDOP - Initial 33\n"
         "TOK_BLEND_OP 0 Initial 34\n"
         "TOK_BLEND_OP 1 Initial 34\n"
         "TOK_BLEND_OP 2 Initial 34\n"
         "TOK_BLEND_OP 3 Initial 34\n"
         "TOK_BLEND_OP 4 Initial 34\n"
         "TOK_BLEND_OP 5 Initial 35\n"
         "TOK_BLEND_OP 6 Initial 35\n"
         "TOK_BLEND_OP 7 Initial 35\n"
         "TOK_BLEND_OP 8 Initial 35\n"
         "TOK_BLEND_OP 9 Initial 35\n"
         "TOK_BLEND_OP 10 Initial 35\n"
         "TOK_BLEND_OP 11 Initial 36\n"
         "TOK_BLEND_OP 12 Initial 36\n"
         "TOK_BLEND_OP 13 Initial 36\n"
         "TOK_BLEND_OP 14 Initial 36\n"
         "TOK_BLEND_OP 15 Initial 36\n"
         "TOK_BLEND_OP 16 Initial 36\n"
         "TOK_BLEND_OP 17 Initial 37\n"
         "TOK_BLEND_OP 18 Initial 37\n"
         "TOK_BLEND_OP 19 Initial 37\n"
         "TOK_BLEND_OP 20 Initial 37\n"
         "TOK_COLORMATERIAL - ColorMaterialValue 38\n"
         "TOK_COLOR_MATERIAL_MODE 1 Initial 38\n"
         "TOK_COLOR - Initial 39\n"
         "TOK_LIGHTING - Initial 40\n"
         "TOK_PASS - Initial 41\n"
         "TOK_GRABPASS - Initial 42\n"
         "TOK_USEPASS - Initial 43\n"
         "TOK_PROGRAM - Initial 44\n"
         "TOK_SUBPROGRAM - Initial 45\n"
         "TOK_GPUPROGRAMID - Initial 46\n"
         "END - Initial 47\n"},

        {"mode changes of group A keywords from the value modes",
         "ZTest Blend\nZTest BlendOp\nAlphaTest Pass\nColorMask GrabPass\nBind UsePass\nZTest Program\n"
         "ZTest SubProgram\nZTest Fog }\nColorMask Stencil }\nBind ColorMask 0\nColorMask ZTest Less\n"
         "ZTest AlphaTest Greater\nZTest Bind Vertex\nZTest ColorMaterial AmbientAndDiffuse\n"
         "SetTexture TexGen Cull Blend SphereMap\n2D SetTexture Bind }\n",
         "TOK_ZTEST - CompareValue 1\n"
         "TOK_BLEND - Initial 1\n"
         "TOK_ZTEST - CompareValue 2\n"
         "TOK_BLENDOP - Initial 2\n"
         "TOK_ALPHATEST - CompareValue 3\n"
         "TOK_PASS - Initial 3\n"
         "TOK_COLORMASK - ColorMaskValue 4\n"
         "TOK_GRABPASS - Initial 4\n"
         "TOK_BIND - ChannelValue 5\n"
         "TOK_USEPASS - Initial 5\n"
         "TOK_ZTEST - CompareValue 6\n"
         "TOK_PROGRAM - Initial 6\n"
         "TOK_ZTEST - CompareValue 7\n"
         "TOK_SUBPROGRAM - Initial 7\n"
         "TOK_ZTEST - CompareValue 8\n"
         "TOK_FOG - FogBlock 8\n"
         "'}' - Initial 8\n"
         "TOK_COLORMASK - ColorMaskValue 9\n"
         "TOK_STENCIL - StencilBlock 9\n"
         "'}' - Initial 9\n"
         "TOK_BIND - ChannelValue 10\n"
         "TOK_COLORMASK - ColorMaskValue 10\n"
         "TOK_COLOR_MASK 0 Initial 10\n"
         "TOK_COLORMASK - ColorMaskValue 11\n"
         "TOK_ZTEST - CompareValue 11\n"
         "TOK_COMPARE_FUNC 2 Initial 11\n"
         "TOK_ZTEST - CompareValue 12\n"
         "TOK_ALPHATEST - CompareValue 12\n"
         "TOK_COMPARE_FUNC 5 Initial 12\n"
         "TOK_ZTEST - CompareValue 13\n"
         "TOK_BIND - ChannelValue 13\n"
         "TOK_CHANNEL 1 Initial 13\n"
         "TOK_ZTEST - CompareValue 14\n"
         "TOK_COLORMATERIAL - ColorMaterialValue 14\n"
         "TOK_COLOR_MATERIAL_MODE 2 Initial 14\n"
         "TOK_SETTEXTURE - TextureBlock 15\n"
         "TOK_TEXGEN - TexGenValue 15\n"
         "TOK_CULL - TexGenValue 15\n"
         "TOK_BLEND - Initial 15\n"
         "TOK_IDENTIFIER \"SphereMap\" Initial 15\n"
         "TOK_TEXTURE_DIM 2 TextureBlock 16\n"
         "TOK_SETTEXTURE - TextureBlock 16\n"
         "TOK_BIND - TextureBlock 16\n"
         "'}' - Initial 16\n"
         "END - Initial 17\n"},

        {"group B keywords in Initial and in a texture block",
         "SetTexture }\n2D 3d CUBE Rect Any }\nFloat Int Vector Matrix MatrixHalf Keywords\n"
         "ConstBuffer BindCB SetBuffer\nVectorInt ScalarInt VectorBool ScalarBool\n"
         "VectorHalf ScalarHalf VectorShort ScalarShort\nCube Float VectorShort }\n",
         "TOK_SETTEXTURE - TextureBlock 1\n"
         "'}' - Initial 1\n"
         "TOK_TEXTURE_DIM 2 TextureBlock 2\n"
         "TOK_TEXTURE_DIM 3 TextureBlock 2\n"
         "TOK_TEXTURE_DIM 4 TextureBlock 2\n"
         "TOK_TEXTURE_DIM 2 TextureBlock 2\n"
         "TOK_TEXTURE_DIM 5 TextureBlock 2\n"
         "'}' - Initial 2\n"
         "TOK_FLOAT - Initial 3\n"
         "TOK_FLOAT - Initial 3\n"
         "TOK_VECTOR - Initial 3\n"
         "TOK_MATRIX - Initial 3\n"
         "TOK_MATRIX_HALF - Initial 3\n"
         "TOK_KEYWORDS - Initial 3\n"
         "TOK_CONSTBUFFER - Initial 4\n"
         "TOK_BINDCB - Initial 4\n"
         "TOK_SETBUFFER - Initial 4\n"
         "TOK_VECTOR_INT - Initial 5\n"
         "TOK_SCALAR_INT - Initial 5\n"
         "TOK_VECTOR_BOOL - Initial 5\n"
         "TOK_SCALAR_BOOL - Initial 5\n"
         "TOK_VECTOR_HALF - Initial 6\n"
         "TOK_SCALAR_HALF - Initial 6\n"
         "TOK_VECTOR_SHORT - Initial 6\n"
         "TOK_SCALAR_SHORT - Initial 6\n"
         "TOK_TEXTURE_DIM 4 TextureBlock 7\n"
         "TOK_FLOAT - TextureBlock 7\n"
         "TOK_VECTOR_SHORT - TextureBlock 7\n"
         "'}' - Initial 7\n"
         "END - Initial 8\n"},

        {"texture stage words",
         "SetTexture [_MainTex] {\n  Bind ConstantColor Combine\n  Previous Texture Constant Primary\n"
         "  Previous Alpha Texture Alpha Constant Alpha Primary Alpha\n"
         "  One Double Quad Lerp Dot3 Dot3RGBA LightmapMode\n"
         "  TexGen SphereMap TexGen ObjectLinear TexGen EyeLinear\n  TexGen CubeReflect TexGen CubeNormal\n"
         "  Color Blend Zero\n}\nOne\n",
         "TOK_SETTEXTURE - TextureBlock 1\n"
         "TOK_BRACKET_NAME \"_MainTex\" TextureBlock 1\n"
         "'{' - TextureBlock 1\n"
         "TOK_BIND - TextureBlock 2\n"
         "TOK_CONSTANTCOLOR - TextureBlock 2\n"
         "TOK_COMBINE - TextureBlock 2\n"
         "TOK_COMBINE_SOURCE 0 TextureBlock 3\n"
         "TOK_COMBINE_SOURCE 1 TextureBlock 3\n"
         "TOK_COMBINE_SOURCE 2 TextureBlock 3\n"
         "TOK_COMBINE_SOURCE 3 TextureBlock 3\n"
         "TOK_COMBINE_SOURCE 4 TextureBlock 4\n"
         "TOK_COMBINE_SOURCE 5 TextureBlock 4\n"
         "TOK_COMBINE_SOURCE 6 TextureBlock 4\n"
         "TOK_COMBINE_SOURCE 7 TextureBlock 4\n"
         "TOK_ONE - TextureBlock 5\n"
         "TOK_DOUBLE - TextureBlock 5\n"
         "TOK_QUAD - TextureBlock 5\n"
         "TOK_LERP - TextureBlock 5\n"
         "TOK_DOT3 - TextureBlock 5\n"
         "TOK_DOT3RGBA - TextureBlock 5\n"
         "TOK_LIGHTMAPMODE - TextureBlock 5\n"
         "TOK_TEXGEN - TexGenValue 6\n"
         "TOK_TEXGEN_MODE 1 TextureBlock 6\n"
         "TOK_TEXGEN - TexGenValue 6\n"
         "TOK_TEXGEN_MODE 2 TextureBlock 6\n"
         "TOK_TEXGEN - TexGenValue 6\n"
         "TOK_TEXGEN_MODE 3 TextureBlock 6\n"
         "TOK_TEXGEN - TexGenValue 7\n"
         "TOK_TEXGEN_MODE 4 TextureBlock 7\n"
         "TOK_TEXGEN - TexGenValue 7\n"
         "TOK_TEXGEN_MODE 5 TextureBlock 7\n"
         "TOK_IDENTIFIER \"Color\" TextureBlock 8\n"
         "TOK_IDENTIFIER \"Blend\" TextureBlock 8\n"
         "TOK_IDENTIFIER \"Zero\" TextureBlock 8\n"
         "'}' - Initial 9\n"
         "TOK_BLEND_FACTOR 1 Initial 10\n"
         "END - Initial 11\n"},

        {"vertex channels",
         "Bind \"v\", Vertex Bind Color Bind Color0 Bind Normal Bind TexCoord\n"
         "Bind TexCoord0 Bind TexCoord1 Bind TexCoord2 Bind TexCoord3 Bind TexCoord4 Bind TexCoord5 Bind TexCoord6 "
         "Bind TexCoord7\n"
         "Bind Attr0 Bind Attr1 Bind Attr2 Bind Attr3 Bind Attr4 Bind Attr5 Bind Attr6 Bind Attr7\n"
         "Bind Attr8 Bind Attr9 Bind Attr10 Bind Attr11 Bind Attr12 Bind Attr13 Bind Attr14 Bind Attr15\n",
         "TOK_BIND - ChannelValue 1\n"
         "TOK_STRING \"v\" ChannelValue 1\n"
         "',' - ChannelValue 1\n"
         "TOK_CHANNEL 1 Initial 1\n"
         "TOK_BIND - ChannelValue 1\n"
         "TOK_CHANNEL 2 Initial 1\n"
         "TOK_BIND - ChannelValue 1\n"
         "TOK_CHANNEL 2 Initial 1\n"
         "TOK_BIND - ChannelValue 1\n"
         "TOK_CHANNEL 3 Initial 1\n"
         "TOK_BIND - ChannelValue 1\n"
         "TOK_CHANNEL 4 Initial 1\n"
         "TOK_BIND - ChannelValue 2\n"
         "TOK_CHANNEL 5 Initial 2\n"
         "TOK_BIND - ChannelValue 2\n"
         "TOK_CHANNEL 6 Initial 2\n"
         "TOK_BIND - ChannelValue 2\n"
         "TOK_CHANNEL 7 Initial 2\n"
         "TOK_BIND - ChannelValue 2\n"
         "TOK_CHANNEL 8 Initial 2\n"
         "TOK_BIND - ChannelValue 2\n"
         "TOK_CHANNEL 9 Initial 2\n"
         "TOK_BIND - ChannelValue 2\n"
         "TOK_CHANNEL 10 Initial 2\n"
         "TOK_BIND - ChannelValue 2\n"
         "TOK_CHANNEL 11 Initial 2\n"
         "TOK_BIND - ChannelValue 2\n"
         "TOK_CHANNEL 12 Initial 2\n"
         "TOK_BIND - ChannelValue 3\n"
         "TOK_CHANNEL 13 Initial 3\n"
         "TOK_BIND - ChannelValue 3\n"
         "TOK_CHANNEL 14 Initial 3\n"
         "TOK_BIND - ChannelValue 3\n"
         "TOK_CHANNEL 15 Initial 3\n"
         "TOK_BIND - ChannelValue 3\n"
         "TOK_CHANNEL 16 Initial 3\n"
         "TOK_BIND - ChannelValue 3\n"
         "TOK_CHANNEL 17 Initial 3\n"
         "TOK_BIND - ChannelValue 3\n"
         "TOK_CHANNEL 18 Initial 3\n"
         "TOK_BIND - ChannelValue 3\n"
         "TOK_CHANNEL 19 Initial 3\n"
         "TOK_BIND - ChannelValue 3\n"
         "TOK_CHANNEL 20 Initial 3\n"
         "TOK_BIND - ChannelValue 4\n"
         "TOK_CHANNEL 21 Initial 4\n"
         "TOK_BIND - ChannelValue 4\n"
         "TOK_CHANNEL 22 Initial 4\n"
         "TOK_BIND - ChannelValue 4\n"
         "TOK_CHANNEL 23 Initial 4\n"
         "TOK_BIND - ChannelValue 4\n"
         "TOK_CHANNEL 24 Initial 4\n"
         "TOK_BIND - ChannelValue 4\n"
         "TOK_CHANNEL 25 Initial 4\n"
         "TOK_BIND - ChannelValue 4\n"
         "TOK_CHANNEL 26 Initial 4\n"
         "TOK_BIND - ChannelValue 4\n"
         "TOK_CHANNEL 27 Initial 4\n"
         "TOK_BIND - ChannelValue 4\n"
         "TOK_CHANNEL 28 Initial 4\n"
         "END - Initial 5\n"},

        {"compare functions and colour masks",
         "ZTest Never ZTest Less ZTest Equal ZTest LEqual\nZTest Greater ZTest NotEqual ZTest GEqual ZTest Always\n"
         "ColorMask RGB ColorMask A ColorMask 0 ColorMask rg ColorMask BA\n",
         "TOK_ZTEST - CompareValue 1\n"
         "TOK_COMPARE_FUNC 1 Initial 1\n"
         "TOK_ZTEST - CompareValue 1\n"
         "TOK_COMPARE_FUNC 2 Initial 1\n"
         "TOK_ZTEST - CompareValue 1\n"
         "TOK_COMPARE_FUNC 3 Initial 1\n"
         "TOK_ZTEST - CompareValue 1\n"
         "TOK_COMPARE_FUNC 4 Initial 1\n"
         "TOK_ZTEST - CompareValue 2\n"
         "TOK_COMPARE_FUNC 5 Initial 2\n"
         "TOK_ZTEST - CompareValue 2\n"
         "TOK_COMPARE_FUNC 6 Initial 2\n"
         "TOK_ZTEST - CompareValue 2\n"
         "TOK_COMPARE_FUNC 7 Initial 2\n"
         "TOK_ZTEST - CompareValue 2\n"
         "TOK_COMPARE_FUNC 8 Initial 2\n"
         "TOK_COLORMASK - ColorMaskValue 3\n"
         "TOK_COLOR_MASK 14 Initial 3\n"
         "TOK_COLORMASK - ColorMaskValue 3\n"
         "TOK_COLOR_MASK 1 Initial 3\n"
         "TOK_COLORMASK - ColorMaskValue 3\n"
         "TOK_COLOR_MASK 0 Initial 3\n"
         "TOK_COLORMASK - ColorMaskValue 3\n"
         "TOK_COLOR_MASK 12 Initial 3\n"
         "TOK_COLORMASK - ColorMaskValue 3\n"
         "TOK_COLOR_MASK 3 Initial 3\n"
         "END - Initial 4\n"},

        {"fog block",
         "Fog {\n  Mode Off Mode Linear Mode Exp Mode Exp2 Mode Global\n  Color (0.5, 1, 0, 1)\n"
         "  Density 0.25 Range 10, 20.5\n  Pass ZTest\n}\n",
         "TOK_FOG - FogBlock 1\n"
         "'{' - FogBlock 1\n"
         "TOK_MODE - FogBlock 2\n"
         "TOK_FOG_MODE 0 FogBlock 2\n"
         "TOK_MODE - FogBlock 2\n"
         "TOK_FOG_MODE 1 FogBlock 2\n"
         "TOK_MODE - FogBlock 2\n"
         "TOK_FOG_MODE 2 FogBlock 2\n"
         "TOK_MODE - FogBlock 2\n"
         "TOK_FOG_MODE 3 FogBlock 2\n"
         "TOK_MODE - FogBlock 2\n"
         "TOK_FOG_MODE -1 FogBlock 2\n"
         "TOK_COLOR - FogBlock 3\n"
         "'(' - FogBlock 3\n"
         "TOK_NUMBER 0.5 FogBlock 3\n"
         "',' - FogBlock 3\n"
         "TOK_NUMBER 1 FogBlock 3\n"
         "',' - FogBlock 3\n"
         "TOK_NUMBER 0 FogBlock 3\n"
         "',' - FogBlock 3\n"
         "TOK_NUMBER 1 FogBlock 3\n"
         "')' - FogBlock 3\n"
         "TOK_DENSITY - FogBlock 4\n"
         "TOK_NUMBER 0.25 FogBlock 4\n"
         "TOK_RANGE - FogBlock 4\n"
         "TOK_NUMBER 10 FogBlock 4\n"
         "',' - FogBlock 4\n"
         "TOK_NUMBER 20.5 FogBlock 4\n"
         "TOK_IDENTIFIER \"Pass\" FogBlock 5\n"
         "TOK_IDENTIFIER \"ZTest\" FogBlock 5\n"
         "'}' - Initial 6\n"
         "END - Initial 7\n"},

        {"stencil block",
         "Stencil {\n  Ref 1 ReadMask 255 WriteMask 127\n  Comp Never CompFront Less CompBack Equal\n"
         "  Comp LEqual Comp Greater Comp NotEqual Comp GEqual Comp Always\n"
         "  Pass Keep Fail Zero ZFail Replace\n  PassFront IncrSat FailFront DecrSat ZFailFront Invert\n"
         "  PassBack IncrWrap FailBack DecrWrap ZFailBack Keep\n}\n",
         "TOK_STENCIL - StencilBlock 1\n"
         "'{' - StencilBlock 1\n"
         "TOK_REF - StencilBlock 2\n"
         "TOK_NUMBER 1 StencilBlock 2\n"
         "TOK_READMASK - StencilBlock 2\n"
         "TOK_NUMBER 255 StencilBlock 2\n"
         "TOK_WRITEMASK - StencilBlock 2\n"
         "TOK_NUMBER 127 StencilBlock 2\n"
         "TOK_COMP - StencilBlock 3\n"
         "TOK_COMPARE_FUNC 1 StencilBlock 3\n"
         "TOK_COMP_FRONT - StencilBlock 3\n"
         "TOK_COMPARE_FUNC 2 StencilBlock 3\n"
         "TOK_COMP_BACK - StencilBlock 3\n"
         "TOK_COMPARE_FUNC 3 StencilBlock 3\n"
         "TOK_COMP - StencilBlock 4\n"
         "TOK_COMPARE_FUNC 4 StencilBlock 4\n"
         "TOK_COMP - StencilBlock 4\n"
         "TOK_COMPARE_FUNC 5 StencilBlock 4\n"
         "TOK_COMP - StencilBlock 4\n"
         "TOK_COMPARE_FUNC 6 StencilBlock 4\n"
         "TOK_COMP - StencilBlock 4\n"
         "TOK_COMPARE_FUNC 7 StencilBlock 4\n"
         "TOK_COMP - StencilBlock 4\n"
         "TOK_COMPARE_FUNC 8 StencilBlock 4\n"
         "TOK_STENCIL_PASS - StencilBlock 5\n"
         "TOK_STENCIL_OP 0 StencilBlock 5\n"
         "TOK_STENCIL_FAIL - StencilBlock 5\n"
         "TOK_STENCIL_OP 1 StencilBlock 5\n"
         "TOK_STENCIL_ZFAIL - StencilBlock 5\n"
         "TOK_STENCIL_OP 2 StencilBlock 5\n"
         "TOK_PASS_FRONT - StencilBlock 6\n"
         "TOK_STENCIL_OP 3 StencilBlock 6\n"
         "TOK_FAIL_FRONT - StencilBlock 6\n"
         "TOK_STENCIL_OP 4 StencilBlock 6\n"
         "TOK_ZFAIL_FRONT - StencilBlock 6\n"
         "TOK_STENCIL_OP 5 StencilBlock 6\n"
         "TOK_PASS_BACK - StencilBlock 7\n"
         "TOK_STENCIL_OP 6 StencilBlock 7\n"
         "TOK_FAIL_BACK - StencilBlock 7\n"
         "TOK_STENCIL_OP 7 StencilBlock 7\n"
         "TOK_ZFAIL_BACK - StencilBlock 7\n"
         "TOK_STENCIL_OP 0 StencilBlock 7\n"
         "'}' - Initial 8\n"
         "END - Initial 9\n"},

        {"colour material skips everything else uncounted", "ColorMaterial\n\n Blend AmbientAndDiffuse\nx",
         "TOK_COLORMATERIAL - ColorMaterialValue 1\n"
         "TOK_COLOR_MATERIAL_MODE 2 Initial 1\n"
         "TOK_IDENTIFIER \"x\" Initial 2\n"
         "END - Initial 2\n"},

        {"values, and a high byte ends the input",
         "\"line1\nline2\ttab\\\" [Toggle(FOO)] -.5 1.2.3 1e5 x_1 #pragma \x80 more",
         "TOK_STRING \"line1\\nline2\\ttab\\\\\" Initial 2\n"
         "TOK_BRACKET_NAME \"Toggle(FOO)\" Initial 2\n"
         "TOK_NUMBER -0.5 Initial 2\n"
         "TOK_NUMBER 1.2 Initial 2\n"
         "TOK_NUMBER 0.3 Initial 2\n"
         "TOK_NUMBER 1 Initial 2\n"
         "TOK_IDENTIFIER \"e5\" Initial 2\n"
         "TOK_IDENTIFIER \"x_1\" Initial 2\n"
         "TOK_IDENTIFIER \"#pragma\" Initial 2\n"
         "char(-128) - Initial 2\n"},

        {"directives and lexical errors in list order", "x\n#warning  be careful\n#error stop\r\n/* open",
         "TOK_IDENTIFIER \"x\" Initial 1\n"
         "END - Initial 3\n"
         "error 2 stop\n"
         "error 3 Parse error: Block comment not closed (EOF in comment)\n"
         "warning 2 be careful\n",
         1},

        {"warnings alone succeed", "#warning only this\nShader",
         "TOK_SHADER - Initial 1\n"
         "END - Initial 1\n"
         "warning 1 only this\n"},

        {"byte-order mark skipped", "\xEF\xBB\xBFShader",
         "TOK_SHADER - Initial 1\n"
         "END - Initial 1\n"},
    };
    // The static table is built on the first call and lives until the program ends, so the
    // returned reference stays valid for the caller's loop.
    return listings;
}

// Runs the tool once per row and compares its whole output, so a missing token, an extra one or a
// wrong mode fails the row. The checks are EXPECTs, so one bad row does not hide the results of
// the rows after it.
TEST(DataToolShader, TokenListingsMatchTheTables)
{
    // The rows share one file, and each write replaces the text of the row before it, so the write
    // must come before the run.
    const std::string path = TempPath("shader.txt");
    for (const TokenListing& listing : Listings())
    {
        // The output alone does not tell which row failed, so the row's name is attached to the
        // failures in this scope.
        SCOPED_TRACE(listing.name);
        WriteWholeFile(path, listing.text);
        const ToolRun run = RunTool("shader --tokens " + path);
        EXPECT_EQ(run.exitStatus, listing.exitStatus);
        // The expected lines are the lexer's own count, which can fall behind the physical line.
        // Newlines skipped while ColorMaterial waits for its mode are not counted, so the x on the
        // fourth line of that row is listed on 2. The newline that ends a #warning is not counted
        // either, so the Shader below it is listed on 1. The error list puts errors before
        // warnings, whatever their order in the text.
        EXPECT_EQ(run.out, listing.expected);
        // Lexical errors are part of the listing on standard output, so standard error stays empty
        // even for the row that exits with 1.
        EXPECT_EQ(run.err, "");
    }
}

// Keeps the two kinds of refusal apart: a file that cannot be read exits with 1 and names the
// path, a malformed command line exits with 2 and prints the usage. Neither may leave anything on
// standard output, where a caller would take it for a listing or a tree.
TEST(DataToolShader, RefusesBadArgumentsAndMissingFiles)
{
    const ToolRun noFile = RunTool("shader --tokens " + TempPath("no-such-shader.txt"));
    EXPECT_EQ(noFile.exitStatus, 1);
    EXPECT_EQ(noFile.err, "tavix-data: cannot read '" + TempPath("no-such-shader.txt") + "'\n");
    EXPECT_EQ(noFile.out, "");

    // One usage line covers both forms of the command, so a change to the arguments of either form
    // has to be made here as well.
    const std::string usage =
        "tavix-data: usage: tavix-data shader FILE [--renderer N] | tavix-data shader --tokens FILE\n";
    // In turn: no file, no file behind --tokens, two files, --renderer without its number, a
    // number with trailing characters, and a renderer without a file. The file "a" is not created
    // here, so an exit status of 2 rather than 1 also shows that the arguments are checked before
    // a file is opened.
    for (const char* arguments : {"shader", "shader --tokens", "shader a b", "shader a --renderer",
                                  "shader a --renderer 8x", "shader --renderer 8"})
    {
        SCOPED_TRACE(arguments);
        const ToolRun run = RunTool(arguments);
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.err, usage);
        EXPECT_EQ(run.out, "");
    }

    // A well-formed command in the tree form, with --renderer behind the file. It must get past
    // the argument check and fail on reading, with the same message as the --tokens form.
    const ToolRun noTreeFile = RunTool("shader " + TempPath("no-such-shader.txt") + " --renderer 8");
    EXPECT_EQ(noTreeFile.exitStatus, 1);
    EXPECT_EQ(noTreeFile.err, "tavix-data: cannot read '" + TempPath("no-such-shader.txt") + "'\n");
}
} // namespace

namespace
{
// Pairs a shader with the JSON file that holds its expected output. The same shader could appear
// in several rows with different arguments, each with an expected file of its own.
struct GoldenTree
{
    const char* shader;   // under tests/data/shaders
    // Appended directly to the shader's path, so a non-empty value must start with a space. An
    // empty one leaves the choice of renderer to the tool.
    const char* arguments;
    const char* expected; // the JSON the tool prints
    // A status of 1 does not mean that the output is missing: the Programs row exits with 1 and
    // its JSON is still compared in full.
    int exitStatus;
};
} // namespace

// Whole texts against their trees as reviewed JSON: the error list first, then the tree.
TEST(DataToolShader, PrintsTheParseTreeAndTheErrorListAsJSON)
{
    // The macro has to expand to a string literal naming the test data folder. The trailing slash
    // lets the file names of the rows be appended as they are.
    const std::string data = std::string(TAVIX_TOOLS_TEST_DATA) + "/shaders/";
    const GoldenTree goldens[] = {
        {"FixedFunction.shader", "", "FixedFunction.json", 0},
        {"Programs.shader", " --renderer 8", "Programs.gles2.json", 1},
    };
    for (const GoldenTree& golden : goldens)
    {
        SCOPED_TRACE(golden.shader);
        const ToolRun run = RunTool("shader " + data + golden.shader + golden.arguments);
        EXPECT_EQ(run.exitStatus, golden.exitStatus);
        EXPECT_EQ(run.err, "");
        // Compared as text and not as parsed JSON, so a change in key order, indentation or number
        // formatting fails too and needs the expected files to be brought up to date.
        EXPECT_EQ(run.out, ReadWholeFile(data + golden.expected));
    }
}

// Fixed-function passes are judged by the OpenGL ES devices' rule: the stages' coordinate attributes must fit
// below the device's limit (11 attributes on the 3.0 device, 16 on the 2.0 devices), so the built-in unlit
// shader runs, as in the player, and a pass of more stages than fit is refused with the player's warning.
TEST(DataToolShader, FixedFunctionPassesAreJudgedByTheDevicesCombinerRule)
{
    // The shader is the real built-in one and not a copy, reached by going three folders up from
    // the test data. Moving either folder breaks this path.
    const std::string builtin = std::string(TAVIX_TOOLS_TEST_DATA) + "/../../../builtin/shaders/FixedFunction-Unlit.shader";
    const ToolRun unlit = RunTool("shader " + builtin);
    EXPECT_EQ(unlit.exitStatus, 0);
    EXPECT_EQ(unlit.err, "");
    // The searches include the JSON quotes, so they match whole string entries and not longer ones
    // that merely contain the words. The full output is streamed into the failure message because
    // a failed search shows little by itself.
    EXPECT_NE(unlit.out.find("\"shader 'Tavix/Fixed Function Unlit'\""), std::string::npos) << unlit.out;
    EXPECT_NE(unlit.out.find("\"active subshader 0\""), std::string::npos) << unlit.out;
    EXPECT_EQ(unlit.out.find("Unsupported"), std::string::npos) << unlit.out;

    // Builds a shader with one pass that repeats the same SetTexture line. The stages use the same
    // texture on purpose: what the test varies is their number, so 8 and 7 differ by a single line
    // and nothing else.
    const auto stagesText = [](int stages) {
        std::string text = "Shader \"Tests/Stages\" {\nProperties { _MainTex (\"Base\", 2D) = \"white\" {} }\n"
                           "SubShader {\nPass {\n";
        for (int i = 0; i < stages; ++i)
            text += "SetTexture [_MainTex] { Combine texture * previous }\n";
        return text + "}\n}\n}\n";
    };
    // The cases stand on both sides of each limit. Without --renderer the limit of 11 applies: 7
    // stages run and 8 do not. With renderer 8 the limit is 16: 12 run and 13 do not. Both pairs
    // leave four attributes beside the stages, as 7 + 4 = 11 and 12 + 4 = 16. A change to the
    // limits or to those four moves the numbers here.
    const struct
    {
        int stages;
        const char* arguments;
        // Whether the subshader becomes active. It is also the opposite of the warning being
        // printed, so one flag drives both checks below.
        bool runs;
    } cases[] = {
        {7, "", true}, {8, "", false}, {12, " --renderer 8", true}, {13, " --renderer 8", false},
    };
    const std::string path = TempPath("stages.shader");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.stages) + c.arguments);
        WriteWholeFile(path, stagesText(c.stages));
        const ToolRun run = RunTool("shader " + path + c.arguments);
        // A refused pass is reported as a warning inside the output, not as a failure of the tool,
        // so the status is 0 on both sides of the limit.
        EXPECT_EQ(run.exitStatus, 0);
        const bool refused =
            run.out.find("WARNING: Shader Unsupported: 'Tests/Stages' - Invalid texture combiner") != std::string::npos;
        // Checked in both directions: the warning has to appear when the stages do not fit and
        // must be absent when they do.
        EXPECT_EQ(refused, !c.runs) << run.out;
        // The warning alone would not show that the pass was really dropped, so the active
        // subshader must be listed exactly in the cases that run.
        EXPECT_EQ(run.out.find("\"active subshader 0\"") != std::string::npos, c.runs) << run.out;
    }
}

TEST(DataToolShader, ATextThatDoesNotParsePrintsItsErrorsAndNoTree)
{
    const std::string path = TempPath("broken.shader");
    WriteWholeFile(path, "Shader \"Broken\" {\nSubShader {\nPass {\nSetTexture [_A] { }\nZWrite Off\n}\n}\n}\n");
    const ToolRun run = RunTool("shader " + path);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "");
    // The whole output is fixed, which pins three things: the syntax error is listed once, with no
    // follow-up errors from the lines after it; "shader" and "runtime" stay present as null
    // instead of being left out; and the error list comes first.
    EXPECT_EQ(run.out, "{\n"
                       "  \"errors\": [\n"
                       "    {\n"
                       "      \"message\": \"Parse error: syntax error\",\n"
                       "      \"line\": 5,\n"
                       "      \"kind\": \"error\"\n"
                       "    }\n"
                       "  ],\n"
                       "  \"shader\": null,\n"
                       "  \"runtime\": null\n"
                       "}\n");
}

// The run-time shader built from the tree on a recording device of the renderer code.
TEST(DataToolShader, PrintsTheRunTimeShader)
{
    // Shared by the passes below, so that they differ in their tags and state and not in their
    // program. The \n are real newlines inside the shader's string token.
    const std::string program = "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\nvoid main() {}\n\" } }";
    const std::string path = TempPath("runtime.shader");
    // The text sets up the entries expected below. The fallback names the shader itself, which
    // earns a warning. The first pass has a name, a known light mode and a property; the second
    // has no name and a light mode that does not exist.
    WriteWholeFile(path, "Shader \"RT\" {\nProperties { _Color (\"c\", Color) = (1,1,1,1) }\n"
                         "SubShader { Tags { \"Queue\" = \"Geometry+1\" } LOD 200\n"
                         "Pass { Name \"BASE\" Tags { \"LightMode\" = \"ForwardBase\" } Color [_Color] " +
                             program +
                             " }\n"
                             "Pass { Tags { \"LightMode\" = \"Foo\" } " +
                             program + " }\n}\nFallback \"RT\"\n}\n");
    const ToolRun run = RunTool("shader " + path + " --renderer 8");
    // The self-referring fallback and the unknown light mode are reported but do not fail the run.
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    // The numbers follow from the text. Geometry is queue 2000, so Geometry+1 gives 2001. The
    // render path mask 0x4 has bit 2 set, which agrees with the third entry of "-1 -1 0 -1" naming
    // subshader 0. _Color takes 16 bytes, four floats of 4 bytes, and the second pass uses no
    // property and takes 0. Its light mode Foo is reported as invalid and the pass ends up as
    // ALWAYS.
    const char* const expected[] = {
        "\"warning 0 can't fallback to the same shader name 'RT'\"",
        "\"Invalid lightMode: Foo\"",
        "\"queue 2001\"",
        "\"render paths -1 -1 0 -1\"",
        "\"subshader 0: lod 200 queue 2001 render paths 0x4 passes 2 drawn 2 channels 0x1 shadow caster -1 "
        "collector -1 casts shadows 1\"",
        "\"  pass 0 'BASE': normal light mode FORWARDBASE properties _Color (16 bytes)\"",
        "\"  pass 1 '': normal light mode ALWAYS properties (0 bytes)\"",
    };
    // The entries are searched one by one, so their order and whatever stands between them are not
    // tested. A failure prints the entry that was not found and then the output.
    for (const char* line : expected)
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;

    // Every subshader unsupported: no run-time shader, the build's warning listed.
    WriteWholeFile(path, "Shader \"FF\" { SubShader { Pass { Blend SrcAlpha OneMinusSrcAlpha, One One " + program +
                             " } } }\n");
    // The program is the one that ran above, so what stops this pass is its state: a blend line
    // with a second pair of factors behind the comma. It is the only pass of the only subshader,
    // so nothing is left to run.
    const ToolRun unsupported = RunTool("shader " + path + " --renderer 8");
    EXPECT_EQ(unsupported.exitStatus, 0);
    // The warning belongs to the shader as a whole and not to a place in the text, and it carries
    // -1 where the others have a line.
    EXPECT_NE(unsupported.out.find("\"warning -1 No subshaders can run on this graphics card\""), std::string::npos)
        << unsupported.out;
    // The reason for the pass must be listed too. The pass has no name, hence the empty quotes.
    EXPECT_NE(unsupported.out.find("Pass '' shader state not supported"), std::string::npos) << unsupported.out;
}
