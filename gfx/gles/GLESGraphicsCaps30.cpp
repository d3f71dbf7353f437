// GLESGraphicsCaps30: the OpenGL ES 3.0 fill of the capabilities record.
#include "gfx/gles/GLESGraphicsCaps.h"

#include "gfx/GraphicsCaps.h"
#include "gfx/gles/GLESExtensionFunctions.h"
#include "gfx/gles/GLESVendorDetection.h"
#include "gfx/gles/ProgramBinaryCache.h"
#include "kits/eagl/GLES2Functions.h"

#include <GLES2/gl2ext.h>
#include <GLES3/gl3.h>

#include <algorithm>

namespace
{
// Fills the capabilities record for an ES 3.0 context, where much that ES 2.0 must ask for is core
// and is simply set true. Extension queries remain for compressed formats, float render targets
// and anisotropy, and no trial framebuffer is drawn to. The entry point table and vendor detection
// come first, since later choices read their results. The table is static because its address
// stays in use as the active one.
GLESExtensionFunctions s_GLES30Extensions;

bool AnyExtension(std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [](const char* name) { return QueryGLESExtension(name); });
}
} // namespace

// Expects the ES 3.0 context to be current. Some fields are only adjusted or read here, so they
// must hold their value from detection or from the caller beforehand.
void InitGLES30Caps(GraphicsCaps& caps)
{
    ForgetGLExtensionList();
    // 1. Entry points, identification, limits, vendor and debug switches.
    LoadGLES30ExtensionFunctions(s_GLES30Extensions);
    caps.hasMultisampleBuffers = true;
    caps.maxSamplesQuery = GL_MAX_SAMPLES;
    DetectGLESRendererAndLimits(caps);
    // Lowers the value already in the record, so it has to follow the limits.
    caps.maxVertexAttribs = std::min(caps.maxVertexAttribs, kGLES30MaxVertexAttribs);
    // The core token; it is not interchangeable with the OES one used on ES 2.0.
    caps.halfFloatType = GL_HALF_FLOAT;
    // Program binaries are core in 3.0, so no extension is asked for and the cache's own start
    // decides.
    caps.hasProgramBinaryCache = InitProgramBinaryCache(caps);
    caps.useUniformBlocksForBuiltins = true;
    caps.hasHighpFragment = true;

    // 2. Limits.
    caps.shaderLevel = 30;
    caps.maxLights = 4;
    caps.hasAnisotropicFilter = QueryGLESExtension("GL_EXT_texture_filter_anisotropic");
    caps.maxAnisotropy = 1;
    // The limit's token belongs to the extension, so it is queried only when that is listed.
    if (caps.hasAnisotropicFilter)
        eagl::gl2.GetIntegerv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &caps.maxAnisotropy);
    GLint units = 32;
    eagl::gl2.GetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    // A driver reporting 96 units gives 32, so the three fields below stay within 1 to 32.
    units = std::clamp(units, 1, 32);
    caps.maxTextureUnits = caps.maxTexCoords = caps.maxCombinerUnits = units;
    // No lower bound: a driver reporting none gives none.
    GLint colorAttachments = 0;
    eagl::gl2.GetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &colorAttachments);
    // Only the upper side is held: 8 attachments give 4.
    caps.maxRenderTargets = std::min(colorAttachments, 4);
    eagl::gl2.GetIntegerv(GL_MAX_TEXTURE_SIZE, &caps.maxTextureSize);
    eagl::gl2.GetIntegerv(GL_MAX_CUBE_MAP_TEXTURE_SIZE, &caps.maxCubeMapSize);
    eagl::gl2.GetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &caps.maxRenderBufferSize);

    // 3. Feature flags and formats.
    caps.hasMipLevelBias = true;
    caps.hasTextureMaxLevel = true;
    caps.hasColorBlendFactors = true;
    caps.hasSeparateAlphaBlend = true;
    caps.hasBlendSubtract = true;
    caps.hasBlendMinMax = true;
    caps.hasBlendLogicOps = false;
    caps.hasRuntimeDXTCompression = false;
    caps.renderTextureMipSwitch = false;
    caps.has3DTextures = true;
    caps.npotTextureSupport = 2;
    caps.npotRenderTextureSupport = 2;
    caps.hasSRGBTextures = false;
    caps.hasRenderToTexture = true;
    caps.hasRenderToCubemap = true;
    caps.hasPackedDepthStencil = true;
    caps.hasDepthStencilTexture = true;
    caps.hasDepthTexture = true;
    caps.hasCameraDepthTexture = true;
    caps.hasShadowSamplers = true;
    caps.shadowPathSwitch = false;
    caps.hasTwoSidedStencil = true;
    caps.lightmapPathSwitch = false;
    caps.hasHalfFloatVertices = true;
    caps.vertexFormatSwitch = false;
    caps.shadowPrecisionSwitch = false;

    bool* const formats = caps.textureFormatSupported;
    formats[2] = false;
    formats[10] = AnyExtension({"GL_EXT_texture_compression_s3tc", "GL_EXT_texture_compression_dxt1"});
    formats[11] = AnyExtension({"GL_EXT_texture_compression_s3tc", "GL_CHROMIUM_texture_compression_dxt3",
                                "GL_ANGLE_texture_compression_dxt3"});
    formats[12] = AnyExtension({"GL_EXT_texture_compression_s3tc", "GL_CHROMIUM_texture_compression_dxt5",
                                "GL_ANGLE_texture_compression_dxt5"});
    formats[14] = AnyExtension({"GL_APPLE_texture_format_BGRA8888", "GL_EXT_texture_format_BGRA8888",
                                "GL_IMG_texture_format_BGRA8888"});
    const bool pvrtc = QueryGLESExtension("GL_IMG_texture_compression_pvrtc");
    for (int32_t format = 30; format <= 33; ++format)
        formats[format] = pvrtc;
    // This slot needs an extension on ES 2.0. ES 3.0 requires ETC2, whose decoders also read ETC1
    // data, so nothing is asked.
    formats[34] = true;
    formats[35] = formats[36] = AnyExtension({"GL_AMD_compressed_ATC_texture", "GL_ATI_texture_compression_atitc"});
    // Slots 41 to 47 need no extension here, whereas 48 to 59 below all hang on the one ASTC name.
    for (int32_t format = 41; format <= 47; ++format)
        formats[format] = true;
    const bool astc = QueryGLESExtension("GL_KHR_texture_compression_astc_ldr");
    for (int32_t format = 48; format <= 59; ++format)
        formats[format] = astc;

    const bool colorBufferFloat = QueryGLESExtension("GL_EXT_color_buffer_float");
    const bool colorBufferHalf = QueryGLESExtension("GL_EXT_color_buffer_half_float");
    bool* const renderable = caps.renderTextureFormatSupported;
    // Set without a render test, unlike slots 4, 5 and 6 in the ES 2.0 fill.
    for (int32_t format : {0, 1, 3, 4, 5, 6, 7, 8, 16, 17, 18, 19})
        renderable[format] = true;
    // Either extension is enough for the half-float slots, while 11, 12 and 14 need the full float
    // one. A driver with only the half-float name therefore gets 2, 13 and 15 but not 11, 12 or
    // 14.
    renderable[2] = renderable[13] = renderable[15] = colorBufferFloat || colorBufferHalf;
    // Only ever raised here: without the extension slot 9 keeps its earlier value instead of being
    // cleared.
    if (colorBufferFloat)
        renderable[9] = true;
    renderable[10] = false;
    renderable[11] = renderable[12] = renderable[14] = colorBufferFloat;

    // 4. Buffers and skinning.
    caps.useBufferMapping = caps.isAdreno ? caps.bufferUploadSwitch : true;
    caps.hasGPUSkinning = true;
    // Skinning itself stays on for Adreno; only the uniform buffer way of doing it is off.
    caps.useUniformBufferSkinning = !caps.isAdreno;
    // Found anywhere in the renderer name, so text before or after it does not matter.
    caps.isEmulator = caps.rendererName.find("Mali OpenGL ES Emulator") != std::string::npos;
    caps.dynamicBufferSwitchES3 = false;
    eagl::gl2.GetIntegerv(GL_MAX_UNIFORM_BLOCK_SIZE, &caps.maxUniformBlockSize);
    eagl::gl2.GetIntegerv(GL_MAX_VERTEX_UNIFORM_COMPONENTS, &caps.maxVertexUniformComponents);
}
