// GLESGraphicsCaps20: the OpenGL ES 2.0 fill of the capabilities record, from the extension string, the
// driver's limits and render tests into a scratch framebuffer.
#include "gfx/gles/GLESGraphicsCaps.h"

#include "gfx/GraphicsCaps.h"
#include "gfx/gles/GLESExtensionFunctions.h"
#include "gfx/gles/GLESVendorDetection.h"
#include "gfx/gles/ProgramBinaryCache.h"
#include "kits/eagl/GLES2Functions.h"

#include <GLES2/gl2ext.h>

#include <algorithm>

namespace
{
// Fills the capabilities record for an ES 2.0 context, where nearly every feature beyond the core
// has to be proved by an extension name, a found entry point or a trial framebuffer. The fill
// loads the extension table first, then takes vendor and limits, and from these derives the flags,
// so later steps read fields set by earlier ones. The trial framebuffer reports which colour
// formats can really be drawn to. The table is static because the active-table pointer keeps its
// address after the fill has returned.
GLESExtensionFunctions s_GLES20Extensions;

bool AnyExtension(std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [](const char* name) { return QueryGLESExtension(name); });
}

// An 8 x 8 texture of the format as colour attachment with a 16-bit depth renderbuffer; bound by the caller.
bool TestRenderableFormat(GLuint texture, GLenum internalFormat, GLenum format, GLenum type)
{
    eagl::gl2.BindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter expects a mip chain, and only level 0 is created here.
    eagl::gl2.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    eagl::gl2.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    eagl::gl2.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    eagl::gl2.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Each test redefines level 0 of the same texture without uploading pixels. ES 2.0 wants the
    // internal format equal to the format, so the callers pass the same token twice and the type
    // alone sets the precision.
    eagl::gl2.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), 8, 8, 0, format, type, nullptr);
    eagl::gl2.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const bool complete = eagl::gl2.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    eagl::gl2.BindTexture(GL_TEXTURE_2D, 0);
    return complete;
}

// One depth renderbuffer stays attached through all the tests and only the colour texture changes,
// so a result means that the format works together with 16-bit depth. A GL context must be
// current, and the half-float type must already be in the record.
void RunRenderTests(GraphicsCaps& caps)
{
    // The bindings are restored by name and not set to 0: with EAGL the screen itself is drawn
    // through a framebuffer object with a name of its own.
    GLint savedFramebuffer = 0;
    GLint savedRenderbuffer = 0;
    eagl::gl2.GetIntegerv(GL_FRAMEBUFFER_BINDING, &savedFramebuffer);
    eagl::gl2.GetIntegerv(GL_RENDERBUFFER_BINDING, &savedRenderbuffer);
    GLuint framebuffer = 0;
    GLuint depth = 0;
    GLuint texture = 0;
    eagl::gl2.GenFramebuffers(1, &framebuffer);
    eagl::gl2.GenRenderbuffers(1, &depth);
    eagl::gl2.GenTextures(1, &texture);
    eagl::gl2.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    eagl::gl2.BindRenderbuffer(GL_RENDERBUFFER, depth);
    eagl::gl2.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 8, 8);
    eagl::gl2.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);

    bool* const renderable = caps.renderTextureFormatSupported;
    renderable[4] = TestRenderableFormat(texture, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
    renderable[5] = TestRenderableFormat(texture, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
    renderable[6] = TestRenderableFormat(texture, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1);
    const bool textureRG = QueryGLESExtension("GL_EXT_texture_rg");
    // One extension allows creating float textures, the other drawing to them; both are needed.
    // Without them slots 11, 12 and 14 are not written and keep what the record held.
    if (QueryGLESExtension("GL_OES_texture_float") && QueryGLESExtension("GL_EXT_color_buffer_float"))
    {
        renderable[11] = TestRenderableFormat(texture, GL_RGBA, GL_RGBA, GL_FLOAT);
        if (textureRG)
        {
            renderable[14] = TestRenderableFormat(texture, GL_RED_EXT, GL_RED_EXT, GL_FLOAT);
            renderable[12] = TestRenderableFormat(texture, GL_RG_EXT, GL_RG_EXT, GL_FLOAT);
        }
    }
    if (QueryGLESExtension("GL_OES_texture_half_float") && QueryGLESExtension("GL_EXT_color_buffer_half_float"))
    {
        // This is the OES token, whose value differs from the half-float token of ES 3.0, so it is
        // taken from the record and not written out here.
        const GLenum half = static_cast<GLenum>(caps.halfFloatType);
        renderable[2] = TestRenderableFormat(texture, GL_RGBA, GL_RGBA, half);
        if (textureRG)
        {
            renderable[15] = TestRenderableFormat(texture, GL_RED_EXT, GL_RED_EXT, half);
            renderable[13] = TestRenderableFormat(texture, GL_RG_EXT, GL_RG_EXT, half);
        }
    }

    // Detaching acts on the bound framebuffer, so it has to come before the saved one is bound
    // again.
    eagl::gl2.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    eagl::gl2.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    eagl::gl2.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(savedFramebuffer));
    eagl::gl2.BindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(savedRenderbuffer));
    eagl::gl2.DeleteTextures(1, &texture);
    eagl::gl2.DeleteRenderbuffers(1, &depth);
    eagl::gl2.DeleteFramebuffers(1, &framebuffer);
}
} // namespace

// Expects the ES 2.0 context to be current and fills the record in numbered steps whose order
// matters: vendor flags feed the precision, depth and quirk choices, and the half-float type feeds
// the render tests. It also leaves the ES 2.0 table active.
void InitGLES20Caps(GraphicsCaps& caps)
{
    ForgetGLExtensionList();
    // 1. Entry points and multisampling; 2. identification, limits, vendor and debug switches.
    LoadGLES20ExtensionFunctions(s_GLES20Extensions);
    // Works on the loaded table; a load after this would wipe the entries found here.
    DetectGLES20Multisampling(s_GLES20Extensions, caps);
    DetectGLESRendererAndLimits(caps);

    // 3. Linked programs are kept between runs where the driver can hand their binaries back.
    caps.halfFloatType = GL_HALF_FLOAT_OES;
    // The cache is not initialised at all when the extension is missing.
    caps.hasProgramBinaryCache = QueryGLESExtension("GL_OES_get_program_binary") && InitProgramBinaryCache(caps);
    caps.useUniformBlocksForBuiltins = false;
    // Reads vendor flags, so the renderer detection must have run.
    caps.hasHighpFragment = caps.isTegra || caps.isAdreno;

    // 4. Limits.
    caps.shaderLevel = 30;
    caps.maxLights = 4;
    caps.hasAnisotropicFilter = QueryGLESExtension("GL_EXT_texture_filter_anisotropic");
    // 1 means no anisotropy and stays when the extension is absent, since its limit may not be
    // queried then.
    caps.maxAnisotropy = 1;
    if (caps.hasAnisotropicFilter)
        eagl::gl2.GetIntegerv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &caps.maxAnisotropy);
    GLint units = 32;
    eagl::gl2.GetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    // The upper bound holds larger drivers down: 96 reported units become 32, and 0 would become
    // 1.
    units = std::clamp(units, 1, 32);
    caps.maxTextureUnits = caps.maxTexCoords = caps.maxCombinerUnits = units;
    eagl::gl2.GetIntegerv(GL_MAX_TEXTURE_SIZE, &caps.maxTextureSize);
    eagl::gl2.GetIntegerv(GL_MAX_CUBE_MAP_TEXTURE_SIZE, &caps.maxCubeMapSize);
    eagl::gl2.GetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &caps.maxRenderBufferSize);

    // 5. Feature flags and texture formats.
    caps.hasMipLevelBias = QueryGLESExtension("GL_EXT_texture_lod_bias");
    caps.hasTextureMaxLevel = QueryGLESExtension("GL_APPLE_texture_max_level");
    caps.hasColorBlendFactors = true;
    caps.hasSeparateAlphaBlend = true;
    caps.hasBlendSubtract = true;
    caps.hasBlendMinMax = QueryGLESExtension("GL_EXT_blend_minmax");
    caps.hasBlendLogicOps = false;
    caps.hasRuntimeDXTCompression = false;
    caps.renderTextureMipSwitch = false;
    caps.has3DTextures = false;
    // The condition takes in both names: either one gives 2, the value the ES 3.0 fill uses, and
    // neither gives 1.
    caps.npotTextureSupport =
        QueryGLESExtension("GL_OES_texture_npot") || QueryGLESExtension("GL_ARB_texture_non_power_of_two") ? 2 : 1;
    caps.npotRenderTextureSupport = caps.npotTextureSupport;
    bool* const formats = caps.textureFormatSupported;
    formats[2] = formats[5] = formats[8] = formats[9] = false;
    // The s3tc name switches on slots 10, 11 and 12 together, while the other names cover one slot
    // each. A driver listing only the dxt1 name gets slot 10 and not 11 or 12.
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
    formats[34] = QueryGLESExtension("GL_OES_compressed_ETC1_RGB8_texture");
    formats[35] = formats[36] = AnyExtension({"GL_AMD_compressed_ATC_texture", "GL_ATI_texture_compression_atitc"});
    // The ES 3.0 fill can switch these slots on; here they are written false so that no earlier
    // value remains.
    for (int32_t format = 41; format <= 59; ++format)
        formats[format] = false;
    caps.renderTextureFormatSupported[0] = true;
    caps.renderTextureFormatSupported[16] = QueryGLESExtension("GL_EXT_texture_rg");
    caps.hasRenderToTexture = true;
    caps.hasRenderToCubemap = true;
    caps.shadowPathSwitch = false;
    caps.lightmapPathSwitch = false;

    // 6. Render tests.
    RunRenderTests(caps);

    // 7. Depth and stencil.
    const bool packed = QueryGLESExtension("GL_OES_packed_depth_stencil");
    caps.hasDepthStencilTexture = packed;
    caps.hasTwoSidedStencil = packed;
    caps.hasPackedDepthStencil = packed;
    // On Adreno the packed extension alone does not count for textures: the cube map depth
    // extension must be there too. Only the texture flag is taken back, so packed renderbuffers
    // stay available.
    if (caps.isAdreno && !QueryGLESExtension("GL_OES_depth_texture_cube_map"))
        caps.hasDepthStencilTexture = false;
    caps.hasDepthTexture = AnyExtension({"GL_OES_depth_texture", "GL_GOOGLE_depth_texture"});
    // Must follow the Adreno correction: with the texture flag taken back this is false even if
    // depth textures exist.
    caps.hasCameraDepthTexture = caps.hasDepthStencilTexture && caps.hasDepthTexture;
    caps.hasDepth24 = QueryGLESExtension("GL_OES_depth24");
    caps.hasShadowSamplers = QueryGLESExtension("GL_EXT_shadow_samplers");
    // Copies of the depth flags, so they come after both are final.
    caps.renderTextureFormatSupported[1] = caps.hasDepthTexture;
    caps.renderTextureFormatSupported[3] = caps.hasShadowSamplers;
    caps.renderTextureFormatSupported[8] = false;
    caps.renderTextureFormatSupported[10] = false;

    // 8. Vertex formats, sRGB, buffer mapping, draw buffers.
    const GLESExtensionFunctions& gles = s_GLES20Extensions;
    caps.hasHalfFloatVertices = QueryGLESExtension("GL_OES_vertex_half_float");
    caps.vertexFormatSwitch = false;
    caps.hasSRGBTextures = QueryGLESExtension("GL_EXT_sRGB") && QueryGLESExtension("GL_NV_sRGB_formats");
    caps.shadowPrecisionSwitch = true;
    caps.hasNVDepthNonlinear = QueryGLESExtension("GL_NV_depth_nonlinear");
    // The name in the extension string is not enough, as callers go through the table. Unmapping
    // is shared by both kinds of mapping, so each flag asks for it.
    caps.hasMapBuffer =
        QueryGLESExtension("GL_OES_mapbuffer") && gles.MapBuffer != nullptr && gles.UnmapBuffer != nullptr;
    caps.hasMapBufferRange =
        QueryGLESExtension("GL_EXT_map_buffer_range") && gles.MapBufferRange != nullptr && gles.UnmapBuffer != nullptr;
    if (QueryGLESExtension("GL_NV_draw_buffers") && QueryGLESExtension("GL_NV_fbo_color_attachments"))
    {
        caps.hasNVDrawBuffers = gles.DrawBuffers != nullptr;
        if (caps.hasNVDrawBuffers)
        {
            GLint drawBuffers = 0;
            eagl::gl2.GetIntegerv(GL_MAX_DRAW_BUFFERS_NV, &drawBuffers);
            // Held to 1 to 4: a driver reporting 8 gives 4. Without the extensions or the entry
            // point the field keeps its earlier value.
            caps.maxRenderTargets = std::clamp(drawBuffers, 1, 4);
        }
    }
    else
    {
        caps.hasNVDrawBuffers = false;
    }

    // 9. Quirks. No device of the generation with the broken partial colour mask runs on this platform.
    caps.brokenPartialColorMask = false;
    caps.dropsTinyAlphaTest = caps.isPowerVR || caps.isAdreno;
    caps.hasDiscardFramebuffer = QueryGLESExtension("GL_EXT_discard_framebuffer") && gles.DiscardFramebuffer != nullptr;
    caps.hasHalfFloatLinearFilter = QueryGLESExtension("GL_OES_texture_half_float_linear");

    // 10. Where dynamic geometry lives.
    if (caps.isPowerVR || caps.isAdreno)
    {
        // Both branches keep all dynamic data in client memory; they differ in the small-data
        // flag, which is otherwise set only for Mali, and in the finish below.
        caps.keepsSmallDynamicDataInClientMemory = true;
        caps.keepsAllDynamicDataInClientMemory = true;
        // Matches on the driver's version text, so an Adreno reporting "OpenGL ES 3.0" does not
        // get the finish.
        caps.finishOnTextureReuse = caps.isAdreno && caps.versionString.find("OpenGL ES 2") != std::string::npos;
    }
    else
    {
        caps.keepsSmallDynamicDataInClientMemory = caps.isMali;
        caps.keepsAllDynamicDataInClientMemory = true;
        caps.finishOnTextureReuse = false;
    }
}
