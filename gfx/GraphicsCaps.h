// GraphicsCaps: the one record of what the running graphics device can do, read-only once a device exists.
#pragma once

#include <cstdint>
#include <string>

constexpr int32_t kTextureFormatCount = 60;
constexpr int32_t kRenderTextureFormatCount = 21;

// Fields in their fixed order; the defaults are those before any device fills the record. A device's capability
// routine overwrites what it knows at creation, then UpdateDerivedCaps sets fullFeatureSet.
// The OpenGL ES 3.0 device uses no more vertex attributes than this, whatever the driver offers; the OpenGL ES 2.0
// devices of the supported hardware offer kGLES20DeviceVertexAttribs.
constexpr int32_t kGLES30MaxVertexAttribs = 11;
constexpr int32_t kGLES20DeviceVertexAttribs = 16;

struct GraphicsCaps
{
    std::string rendererName;
    std::string vendorName;
    std::string versionString;
    std::string reportedVersion;
    std::string driverVersion;     // the words after "OpenGL ES <version>", else "n/a"
    int32_t shaderLevel = 20;      // 20 or 30
    float videoMemoryMB = 16.0f;
    int32_t maxLights = 8;
    int32_t maxAnisotropy = 1;
    int32_t maxTextureUnits = 8;
    int32_t maxTexCoords = 1;
    int32_t maxCombinerUnits = 1;
    int32_t maxTextureSize = 256;  // pixels
    int32_t maxCubeMapSize = 64;   // pixels, one face side
    int32_t maxRenderBufferSize = 128; // pixels
    int32_t maxRenderTargets = 1;
    bool hasAnisotropicFilter = false;
    bool hasMipLevelBias = false;
    bool hasTextureMaxLevel = false;
    bool passSupportSwitchA = true;
    bool hasMultisampleBuffers = false;
    bool hasMultisampleRenderToTexture = false;
    bool hasColorBlendFactors = false;
    bool hasSeparateAlphaBlend = false;
    bool hasBlendSubtract = false;
    bool hasBlendMinMax = false;
    bool hasBlendLogicOps = false;
    bool hasRuntimeDXTCompression = false;
    bool renderTextureMipSwitch = false;
    bool textureFormatSupported[kTextureFormatCount] = {};             // by texture format number
    bool renderTextureFormatSupported[kRenderTextureFormatCount] = {}; // by render-texture format number
    bool has3DTextures = false;
    int32_t npotTextureSupport = 0;       // 0 none, 1 restricted, 2 full
    int32_t npotRenderTextureSupport = 0; // same scale
    bool npotCubemapSwitch = false;
    bool hasSRGBTextures = false;
    bool clearsWholeTargetOnly = true;
    bool hasRenderToTexture = false;
    bool hasRenderToCubemap = false;
    bool hasPackedDepthStencil = false;
    bool hasDepthStencilTexture = false;
    bool hasDepthTexture = false;
    bool hasCameraDepthTexture = false;
    bool hasShadowSamplers = false;
    bool shadowPathSwitch = true;         // the device collects directional shadows on screen (ScreenSpaceShadows)
    bool clearsDiscardedSurfaces = false; // a discardable surface is cleared when bound again
    bool bindsTargetsImmediately = false;
    bool hasTwoSidedStencil = false;
    bool lightmapPathSwitch = true;
    bool hasHalfFloatVertices = false;
    bool vertexFormatSwitch = false;
    bool fontTextureSwitch = false;
    bool passSupportSwitchB = true;
    bool fullFeatureSet = false;          // derived: UpdateDerivedCaps
    bool shadowPrecisionSwitch = false;   // soft shadows are off on this device (NoSoftShadows)
    bool featureSwitches[5] = {};
    int32_t maxVertexAttribs = 0;   // at most kGLES30MaxVertexAttribs on the OpenGL ES 3.0 device
    int32_t maxVaryingVectors = 0;
    int32_t maxSamples = 0;
    int32_t maxVertexTextureUnits = 0;
    int32_t maxSamplesQuery = 0;          // the GL enumerant maxSamples is read with
    int32_t halfFloatType = 0;            // GL pixel type of half-float textures
    bool isPowerVR = false;
    bool isMali = false;
    bool isAdreno = false;
    bool isTegra = false;
    bool isIntel = false;
    bool isVivante = false;
    bool hasProgramBinaryCache = false;
    bool useUniformBlocksForBuiltins = false;
    bool hasDebugMarkers = false;
    bool rebindsProgramAlways = false;
    bool hasHighpFragment = false;
    bool bufferUploadSwitch = false;
    bool hasAlphaTestQCOM = false;
    bool hasKHRDebug = false;
    bool dynamicBufferSwitch = false;
    bool dropsTinyAlphaTest = false;      // "greater" alpha tests with a reference of at most 0.01 are no test
    bool keepsSmallDynamicDataInClientMemory = false;
    bool keepsAllDynamicDataInClientMemory = false;
    bool hasDepth24 = false;
    bool hasMapBuffer = false;
    bool hasMapBufferRange = false;
    bool hasDiscardFramebuffer = false;
    bool hasHalfFloatLinearFilter = false;
    bool hasAppleMultisample = false;
    bool hasMultisampleRenderToTextureExt = false;
    bool brokenPartialColorMask = false;
    bool finishOnTextureReuse = false;
    bool forcesDynamicBufferObjects = false;
    bool emulatesZeroColorMask = false;
    bool hasNVDepthNonlinear = false;
    bool hasNVDrawBuffers = false;
    int32_t maxUniformBlockSize = 0;      // bytes
    int32_t maxVertexUniformComponents = 0;
    bool useBufferMapping = false;
    bool hasGPUSkinning = false;
    bool useUniformBufferSkinning = false;
    bool dynamicBufferSwitchES3 = false;
    bool isEmulator = false;
    bool noNativeSpotShadowMaps = false;  // spot lights render the depth format even with native shadow maps
    bool noShadowMapFiltering = false;    // native shadow maps are sampled with point filtering only
};

// The shadow capabilities by what they mean; the record keeps two of them under its own names.
inline bool UsesScreenSpaceShadows(const GraphicsCaps& caps) { return caps.shadowPathSwitch; }
inline bool HasNoSoftShadows(const GraphicsCaps& caps) { return caps.shadowPrecisionSwitch; }
inline bool HasNativeShadowMaps(const GraphicsCaps& caps) { return caps.hasShadowSamplers; }

// The process's record; it exists before any device does.
GraphicsCaps& GetGraphicsCaps();
// Writes the defaults; run once while the globals are set up, and by tests that need a fresh record.
void InitGraphicsCapsDefaults(GraphicsCaps& caps);
// Run by the device layer right after a device was created.
void UpdateDerivedCaps(GraphicsCaps& caps);

// The system memory in megabytes as the platform reports it (0 unknown); installed once by the executable.
void SetPhysicalMemoryQuery(int32_t (*query)());
int32_t QueryPhysicalMemoryForCaps();
// The memory rounded up to a power of two, a quarter of it; 0 for 0 or 1 MB.
float EstimateVideoMemoryMB(int32_t physicalMemoryMB);

// Whether the space-separated list holds the word as a whole word. A null or empty word, a word with a blank
// and a null list never match.
bool FindWholeWord(const char* list, const char* word);
