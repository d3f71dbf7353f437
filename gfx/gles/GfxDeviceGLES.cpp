// GfxDeviceGLES: the OpenGL ES device core both devices share, and the OpenGL ES 2.0 device's creation.
#include "gfx/gles/GfxDeviceGLES.h"

#include "core/Log.h"
#include "gfx/BuiltinShaderParams.h"
#include "gfx/DisplaySurfaces.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/DrawClock.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/gles/BufferBindingsGLES.h"
#include "gfx/gles/FixedFunctionGLES.h"
#include "gfx/gles/GLESContextCalls.h"
#include "gfx/gles/GLESExtensionFunctions.h"
#include "gfx/gles/GLESGraphicsCaps.h"
#include "gfx/gles/GlslGpuProgramGLES.h"
#include "gfx/gles/UniformBufferSet.h"
#include "kits/eagl/GLES2Functions.h"

#include <GLES2/gl2ext.h>

#include <tuple>

namespace
{
// Compare function numbers 0 to 8; 0 (disabled) compares as always.
const GLenum kGLESCompareFunctions[] = {GL_ALWAYS, GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                        GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
// Indexed by the engine's stencil operation number, 0 to 7; the order of the entries is the
// mapping. The wrapping pair comes last, after the clamping increment and decrement.
const GLenum kGLESStencilOperations[] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                         GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
// Indexed by the engine's blend factor number, 0 to 10. Usual transparency is source 5 and
// destination 10: GL_SRC_ALPHA and GL_ONE_MINUS_SRC_ALPHA.
const GLenum kGLESBlendFactors[] = {GL_ZERO,      GL_ONE,       GL_DST_COLOR,           GL_SRC_COLOR,
                                    GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR,
                                    GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE,
                                    GL_ONE_MINUS_SRC_ALPHA};
// Entries 3 and 4, minimum and maximum, are not part of core ES 2.0; SetBlendState checks for them
// before sending an equation.
const GLenum kGLESBlendOperations[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN_EXT,
                                       GL_MAX_EXT};

// The table's length is deduced from the argument, so the range check follows when a table grows.
// Negative and too large numbers both give the fallback.
template <size_t Count>
GLenum Translate(const GLenum (&table)[Count], int32_t index, GLenum fallback)
{
    return index >= 0 && static_cast<size_t>(index) < Count ? table[index] : fallback;
}

GLenum GLESCompareFunction(int32_t function)
{
    return Translate(kGLESCompareFunctions, function, GL_ALWAYS);
}

// Filled by position, so the entries have to stay in the order of the structure's members.
const DisplaySurfaceFunctions kGLESDisplaySurfaces = {
    &CreateDisplayColorSurfaceGLES, &CreateDisplayDepthSurfaceGLES, &DestroyDisplaySurfaceGLES,
    &RegisterDisplayFramebufferGLES, &SetBackBufferGLES};

// The base's fixed-function built-in values as an invalidate leaves them.
void ResetFixedFunctionBuiltins(BuiltinShaderParamValues& values)
{
    // Material colours and the fixed-function colour go to 1, the rest to 0, each in all four
    // components.
    const struct
    {
        const char* name;
        float value;
    } resets[] = {
        {"_glesFrontMaterial.emission", 1.0f}, {"_glesFrontMaterial.ambient", 1.0f},
        {"_glesFrontMaterial.diffuse", 1.0f},  {"_glesFrontMaterial.specular", 1.0f},
        {"_glesFrontMaterial.shininess", 1.0f}, {"_glesAlphaTestReference", 0.0f},
        {"_glesFogColor", 0.0f},               {"_glesFogParams", 0.0f},
        {"_glesFFColor", 1.0f},                {"_glesTextureEnvColor0", 0.0f},
        {"_glesTextureEnvColor1", 0.0f},       {"_glesTextureEnvColor2", 0.0f},
        {"_glesTextureEnvColor3", 0.0f},       {"_glesTextureEnvColor4", 0.0f},
        {"_glesTextureEnvColor5", 0.0f},       {"_glesTextureEnvColor6", 0.0f},
        {"_glesTextureEnvColor7", 0.0f},
    };
    for (const auto& reset : resets)
    {
        int32_t index = -1;
        // A name the built-in table does not know is skipped, leaving index unused at -1.
        if (FindBuiltinVectorParam(reset.name, index))
            values.SetVector(index, reset.value, reset.value, reset.value, reset.value);
    }
}
} // namespace

bool GLESStateDescLess::operator()(const GfxBlendStateDesc& a, const GfxBlendStateDesc& b) const
{
    // The tuple holds references into the description. The parameter has to be a reference too, as
    // a by-value copy would be gone before the comparison. A field left out of the key would let
    // two descriptions that differ only there share one state object.
    const auto key = [](const GfxBlendStateDesc& d) {
        return std::tie(d.sourceBlend, d.destinationBlend, d.sourceBlendAlpha, d.destinationBlendAlpha,
                        d.blendOperation, d.blendOperationAlpha, d.renderTargetWriteMask, d.alphaTest,
                        d.alphaToMask, d.blendEnable);
    };
    return key(a) < key(b);
}

bool GLESStateDescLess::operator()(const GfxStencilStateDesc& a, const GfxStencilStateDesc& b) const
{
    const auto key = [](const GfxStencilStateDesc& d) {
        // Front and back operations are both in the key, so states that differ only on back faces
        // stay separate even where SetStencilState sends just the front ones.
        return std::tie(d.stencilEnable, d.readMask, d.writeMask, d.stencilFuncFront, d.stencilPassOpFront,
                        d.stencilFailOpFront, d.stencilZFailOpFront, d.stencilFuncBack, d.stencilPassOpBack,
                        d.stencilFailOpBack, d.stencilZFailOpBack);
    };
    return key(a) < key(b);
}

bool GLESStateDescLess::operator()(const GfxRasterStateDesc& a, const GfxRasterStateDesc& b) const
{
    return std::tie(a.cullMode, a.depthBias, a.slopeScaledDepthBias) <
           std::tie(b.cullMode, b.depthBias, b.slopeScaledDepthBias);
}

// [SECTION] CREATION AND STATE CACHE

GfxDeviceGLES::GfxDeviceGLES() : GfxDeviceGLES(2, false)
{
    ConsolePrintf("Creating OpenGLES2.0 graphics device\n");
    renderer = kGfxRendererGLES20;
    // Runs after the shared constructor, as it needs caps and targets; it brings GL to the values
    // the fresh cache assumes.
    InvalidateState();
    DetectBackBufferFormat();
}

GfxDeviceGLES::GfxDeviceGLES(int32_t api, bool bindTargetsImmediately)
    : caps(GetGraphicsCaps()),
      targets(bindTargetsImmediately, [this](uint32_t flags) {
          const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
          ClearBound(flags, black, 1.0f, 0);
      }, [this](RenderSurfaceGLES& surface) { GenerateSurfaceMips(surface); }),
      isES3(api >= 3),
      bindsTargetsLazily(!bindTargetsImmediately)
{
    // The ES 2.0 device leaves uniformBuffers null, and other code here takes null as having no
    // uniform blocks.
    if (isES3)
        uniformBuffers = std::make_unique<UniformBufferSet>();
    targets.SetCaps(&caps);
    targets.SetStats(&frameStats);
    glCoordinateConvention = true;
    // Viewports, scissors and render textures all start at the bottom row, as the engine's rectangles do: on both
    // devices nothing is flipped, neither a rectangle nor the projection into a render texture.
    SetRenderTexturesNeedNoFlip(true);
    halfTexelOffset = false;
    maxRenderSurfaceSize = caps.maxRenderBufferSize;
    for (GLESTextureUnitState& unit : ffState.units)
        InitTextureUnitRecord(unit);
    InitCommitBuiltins();
}

GfxDeviceGLES::~GfxDeviceGLES()
{
    dynamicVBO.reset();
    // True here, while the context still exists; RecreateResources passes false, because there the
    // objects are already gone.
    GetFixedFunctionCaches(isES3).Clear(true);
    if (quadIndexBuffer != 0)
        DeleteBuffersGLES(1, &quadIndexBuffer);
    if (immediateQuadBuffer != 0)
        DeleteBuffersGLES(1, &immediateQuadBuffer);
    // Only the registered main device clears the global, so destroying another device does not
    // unhook the one in use.
    if (GetMainGfxDeviceNoCheck() == this)
        SetMainGfxDevice(nullptr);
}

void GfxDeviceGLES::InvalidateState()
{
    // Every cached GL value is forgotten, so the next state call of each kind reaches GL.
    cache = GLESStateCache{};
    // The cached buffer bindings are kept outside this class, so resetting the cache alone would
    // leave them claiming buffers that GL may no longer have bound.
    ForgetBufferBindingsGLES();
    currentBlendState = nullptr;
    currentStencilState = nullptr;
    // Sent at once and not on the next change: the setters call it only when a flag changes, and
    // the flags have just gone back to their defaults.
    ApplyFrontFace();
    for (int32_t attribute = 0; attribute < caps.maxVertexAttribs; ++attribute)
        eagl::gl2.DisableVertexAttribArray(static_cast<GLuint>(attribute));
    // Has to agree with the loop above, which switched off each attribute array up to the caps'
    // limit.
    attributeEnabledMask = 0;
    // The immediate quad indices are sent again at the next quad batch.
    if (immediateQuadBuffer != 0)
        DeleteBuffersGLES(1, &immediateQuadBuffer);
    immediateQuadBuffer = 0;
    // Texture bindings are sent again by the next SetTexture of each unit.
    ffState.unitsInUse = 0;
    ffState.activeUnit = -1;
    // A device that binds lazily brings its pending targets to GL here, so the calls that follow
    // work on the expected framebuffer.
    if (bindsTargetsLazily)
        targets.BindPending();
    // The depth state is set to a real object and not to null, and the three GL calls below make
    // GL match it: test off, writes off. SetDepthState compares against this object to decide what
    // to send, so the two must be changed together.
    currentDepthState = CreateDepthState(GfxDepthStateDesc{0, 0});
    eagl::gl2.DepthFunc(GL_NEVER);
    eagl::gl2.Disable(GL_DEPTH_TEST);
    eagl::gl2.DepthMask(GL_FALSE);
    ResetFixedFunctionBuiltins(builtinParams);
}

void GfxDeviceGLES::BeginPluginEvent()
{
    // A plug-in draws with its own GL calls and would otherwise reach whatever framebuffer was
    // bound before the last SetRenderTargets.
    targets.BindPending();
}

void GfxDeviceGLES::ApplyColorMask(int32_t mask)
{
    if (mask == cache.colorMask)
        return;
    // The engine's mask has red in bit 8 and alpha in bit 1: 15 writes all channels, 14 all but
    // alpha, 1 alpha alone.
    eagl::gl2.ColorMask((mask & 8) != 0, (mask & 4) != 0, (mask & 2) != 0, (mask & 1) != 0);
    cache.colorMask = mask;
}

bool GfxDeviceGLES::TargetHasNoColor() const
{
    // Looks at the pending targets, not the bound ones, as a blend state may be set before the
    // framebuffer is bound.
    const GLESRenderTargetSetup& setup = targets.Pending();
    const RenderSurfaceGLES* color = setup.count > 0 ? setup.colors[0] : nullptr;
    // Without any surface the system framebuffer, which has colour, is drawn into.
    if (color == nullptr && setup.depth == nullptr)
        return false;
    // A colour surface without a GL name counts as no colour unless it belongs to the back buffer,
    // where a name of 0 is valid.
    return color == nullptr || (color->glName == 0 && !color->backBuffer);
}

bool GfxDeviceGLES::TargetIsMultisampled() const
{
    const GLESRenderTargetSetup& setup = targets.Pending();
    return setup.count > 0 && setup.colors[0] != nullptr && setup.colors[0]->samples > 1;
}

// [SECTION] STATE OBJECTS

const DeviceBlendState* GfxDeviceGLES::CreateBlendState(const GfxBlendStateDesc& desc)
{
    // The first request for a description inserts an empty entry and fills it; later ones find it.
    // Equal descriptions thus give the same pointer, which is what lets SetBlendState compare
    // pointers. The device owns the object, and callers only borrow it.
    std::unique_ptr<DeviceBlendState>& state = blendStates[desc];
    if (state == nullptr)
        state = std::make_unique<DeviceBlendState>(DeviceBlendState{desc});
    return state.get();
}

const DepthStateGLES* GfxDeviceGLES::CreateDepthState(const GfxDepthStateDesc& desc)
{
    std::unique_ptr<DepthStateGLES>& state = depthStates[desc];
    if (state == nullptr)
    {
        state = std::make_unique<DepthStateGLES>();
        state->desc = desc;
        // Translated once here, not at each state change. Function 0 becomes GL_ALWAYS, though
        // SetDepthState switches the test off for it and does not send it.
        state->glFunction = GLESCompareFunction(desc.compareFunction);
    }
    return state.get();
}

const StencilStateGLES* GfxDeviceGLES::CreateStencilState(const GfxStencilStateDesc& desc)
{
    std::unique_ptr<StencilStateGLES>& state = stencilStates[desc];
    if (state == nullptr)
    {
        state = std::make_unique<StencilStateGLES>();
        state->desc = desc;
        // Both faces are translated even if the driver has no two-sided stencil; which of them is
        // sent is decided in SetStencilState.
        state->glFunctionFront = GLESCompareFunction(desc.stencilFuncFront);
        state->glFailFront = Translate(kGLESStencilOperations, desc.stencilFailOpFront, GL_KEEP);
        state->glDepthFailFront = Translate(kGLESStencilOperations, desc.stencilZFailOpFront, GL_KEEP);
        state->glPassFront = Translate(kGLESStencilOperations, desc.stencilPassOpFront, GL_KEEP);
        state->glFunctionBack = GLESCompareFunction(desc.stencilFuncBack);
        state->glFailBack = Translate(kGLESStencilOperations, desc.stencilFailOpBack, GL_KEEP);
        state->glDepthFailBack = Translate(kGLESStencilOperations, desc.stencilZFailOpBack, GL_KEEP);
        state->glPassBack = Translate(kGLESStencilOperations, desc.stencilPassOpBack, GL_KEEP);
    }
    return state.get();
}

const DeviceRasterState* GfxDeviceGLES::CreateRasterState(const GfxRasterStateDesc& desc)
{
    std::unique_ptr<DeviceRasterState>& state = rasterStates[desc];
    if (state == nullptr)
        state = std::make_unique<DeviceRasterState>(DeviceRasterState{desc});
    return state.get();
}

// [SECTION] BLEND STATE

void GfxDeviceGLES::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    // The state pointer alone is not enough, as the alpha reference comes with each call. Code
    // that changes the colour mask or the targets sets currentBlendState to null, so that this
    // test does not skip a mask that must be sent again.
    if (state == currentBlendState && alphaRef == cache.alphaReference)
        return;
    currentBlendState = state;
    if (state == nullptr)
        return;
    const GfxBlendStateDesc& desc = state->desc;
    GLenum source = Translate(kGLESBlendFactors, desc.sourceBlend, GL_ONE);
    GLenum destination = Translate(kGLESBlendFactors, desc.destinationBlend, GL_ZERO);
    GLenum sourceAlpha = Translate(kGLESBlendFactors, desc.sourceBlendAlpha, GL_ONE);
    GLenum destinationAlpha = Translate(kGLESBlendFactors, desc.destinationBlendAlpha, GL_ZERO);
    GLenum operation = Translate(kGLESBlendOperations, desc.blendOperation, GL_FUNC_ADD);
    GLenum operationAlpha = Translate(kGLESBlendOperations, desc.blendOperationAlpha, GL_FUNC_ADD);
    // One and zero for both colour and alpha count as not blending, so the factors and equations
    // are then neither compared nor sent.
    bool blending = !(source == GL_ONE && destination == GL_ZERO && sourceAlpha == GL_ONE && destinationAlpha == GL_ZERO);

    // Only the low four bits are channels. The choices below can change the mask, and also the
    // factors, before anything reaches GL.
    int32_t mask = desc.renderTargetWriteMask & 15;
    if (TargetHasNoColor())
    {
        mask = 0;
    }
    else if (!isES3 && mask == 0 && caps.emulatesZeroColorMask)
    {
        // Writing nothing by blending (zero, one) instead of masking every channel.
        source = sourceAlpha = GL_ZERO;
        destination = destinationAlpha = GL_ONE;
        operation = operationAlpha = GL_FUNC_ADD;
        mask = 15;
        blending = true;
    }
    else if (!isES3 && mask != 0 && mask != 15 && blending && caps.brokenPartialColorMask && TargetIsMultisampled())
    {
        // On such a driver a partial mask on a multisampled target is widened to all channels
        // while blending, so the channels the state left out are written too.
        mask = 15;
    }
    ApplyColorMask(mask);

    if (!blending)
    {
        // Factors and equations keep their GL values and cache entries while blending is off, so
        // switching it on again with the same ones costs a single Enable.
        if (cache.blendEnabled != 0)
        {
            eagl::gl2.Disable(GL_BLEND);
            cache.blendEnabled = 0;
        }
    }
    else
    {
        // One GL call carries all four factors, so a change in one of them sends them together.
        if (static_cast<int32_t>(source) != cache.blendSource ||
            static_cast<int32_t>(destination) != cache.blendDestination ||
            static_cast<int32_t>(sourceAlpha) != cache.blendSourceAlpha ||
            static_cast<int32_t>(destinationAlpha) != cache.blendDestinationAlpha)
        {
            eagl::gl2.BlendFuncSeparate(source, destination, sourceAlpha, destinationAlpha);
            cache.blendSource = static_cast<int32_t>(source);
            cache.blendDestination = static_cast<int32_t>(destination);
            cache.blendSourceAlpha = static_cast<int32_t>(sourceAlpha);
            cache.blendDestinationAlpha = static_cast<int32_t>(destinationAlpha);
        }
        if (static_cast<int32_t>(operation) != cache.blendOperation ||
            static_cast<int32_t>(operationAlpha) != cache.blendOperationAlpha)
        {
            const auto isMinMax = [](GLenum op) { return op == GL_MIN_EXT || op == GL_MAX_EXT; };
            // Without the extension the previous equation stays, and stays cached.
            if (isES3 || caps.hasBlendMinMax || (!isMinMax(operation) && !isMinMax(operationAlpha)))
            {
                eagl::gl2.BlendEquationSeparate(operation, operationAlpha);
                cache.blendOperation = static_cast<int32_t>(operation);
                cache.blendOperationAlpha = static_cast<int32_t>(operationAlpha);
            }
        }
        if (cache.blendEnabled != 1)
        {
            eagl::gl2.Enable(GL_BLEND);
            cache.blendEnabled = 1;
        }
    }

    int32_t function = desc.alphaTest;
    // Function 5 is "greater". On drivers with this flag a reference of 0.004 switches the test
    // off, while 0.5 keeps it.
    if (!isES3 && function == 5 && caps.dropsTinyAlphaTest && alphaRef <= 0.01f)
        function = 0;
    // Without the extension nothing is sent here, but the function and reference are still
    // recorded below.
    if (caps.hasAlphaTestQCOM && (function != cache.alphaFunction || alphaRef != cache.alphaReference))
    {
        const GLESExtensionFunctions& gles = ActiveGLESExtensions();
        if (function != 0)
        {
            gles.AlphaFuncQCOM(GLESCompareFunction(function), alphaRef);
            eagl::gl2.Enable(GL_ALPHA_TEST_QCOM);
        }
        else
        {
            eagl::gl2.Disable(GL_ALPHA_TEST_QCOM);
        }
    }
    cache.alphaFunction = function;
    // Recorded last, because the comparison above needs the old reference. It is also what the
    // early return at the top of the next call compares with.
    cache.alphaReference = alphaRef;
}

// [SECTION] DEPTH STATE

void GfxDeviceGLES::SetDepthState(const DeviceDepthState* newState)
{
    // Every depth state of this device was made by its CreateDepthState.
    const auto* state = static_cast<const DepthStateGLES*>(newState);
    // Null is ignored and the present state stays, unlike in the blend and stencil setters, which
    // remember a null.
    if (state == nullptr || state == currentDepthState)
        return;
    const DepthStateGLES* previous = currentDepthState;
    currentDepthState = state;
    const int32_t function = state->desc.compareFunction;
    // Only differences from the previous state are sent. Going from function 0 to 4 enables the
    // test and sends GL_LEQUAL; going from 4 to 2 sends just GL_LESS.
    if (previous == nullptr || previous->desc.compareFunction != function)
    {
        if (function == 0)
        {
            eagl::gl2.Disable(GL_DEPTH_TEST);
        }
        else
        {
            if (previous == nullptr || previous->desc.compareFunction == 0)
                eagl::gl2.Enable(GL_DEPTH_TEST);
            eagl::gl2.DepthFunc(state->glFunction);
        }
    }
    // Compared apart from the function, as a state may turn writes on or off while testing the
    // same way.
    if (previous == nullptr || previous->desc.write != state->desc.write)
        eagl::gl2.DepthMask(state->desc.write != 0 ? GL_TRUE : GL_FALSE);
}

// [SECTION] STENCIL STATE

void GfxDeviceGLES::SetStencilState(const DeviceStencilState* newState, int32_t stencilRef)
{
    const auto* state = static_cast<const StencilStateGLES*>(newState);
    // The reference value is not part of the state object, so the same state with another
    // reference has to go through.
    if (state == currentStencilState && stencilRef == cache.stencilReference)
        return;
    currentStencilState = state;
    if (state == nullptr)
        return;
    const GfxStencilStateDesc& desc = state->desc;
    if (desc.stencilEnable != 0)
        eagl::gl2.Enable(GL_STENCIL_TEST);
    else
        eagl::gl2.Disable(GL_STENCIL_TEST);
    // With two-sided support each face gets its own function and operations, sharing the reference
    // and read mask. Otherwise the front settings serve both faces.
    if (caps.hasTwoSidedStencil)
    {
        eagl::gl2.StencilFuncSeparate(GL_FRONT, state->glFunctionFront, stencilRef, desc.readMask);
        eagl::gl2.StencilOpSeparate(GL_FRONT, state->glFailFront, state->glDepthFailFront, state->glPassFront);
        eagl::gl2.StencilFuncSeparate(GL_BACK, state->glFunctionBack, stencilRef, desc.readMask);
        eagl::gl2.StencilOpSeparate(GL_BACK, state->glFailBack, state->glDepthFailBack, state->glPassBack);
    }
    else
    {
        eagl::gl2.StencilFunc(state->glFunctionFront, stencilRef, desc.readMask);
        eagl::gl2.StencilOp(state->glFailFront, state->glDepthFailFront, state->glPassFront);
    }
    // Also limits stencil clears, which is why ClearBound opens the mask and then forgets the
    // current stencil state.
    eagl::gl2.StencilMask(desc.writeMask);
    cache.stencilReference = stencilRef;
}

// [SECTION] RASTER STATE AND WINDING

void GfxDeviceGLES::SetRasterState(const DeviceRasterState* state)
{
    // There is no early return for the same pointer: the values below are compared with the cache,
    // so a state set again after InvalidateState is checked against the reset values.
    currentRasterState = state;
    if (state == nullptr)
        return;
    const GfxRasterStateDesc& desc = state->desc;
    if (desc.cullMode != cache.cullMode)
    {
        switch (desc.cullMode)
        {
        case 0:
            eagl::gl2.Disable(GL_CULL_FACE);
            break;
        case 1:
            // Mode 1 removes front faces and mode 2 back faces. Which side is the front depends on
            // the winding that ApplyFrontFace sends.
            eagl::gl2.CullFace(GL_FRONT);
            eagl::gl2.Enable(GL_CULL_FACE);
            break;
        case 2:
            eagl::gl2.CullFace(GL_BACK);
            eagl::gl2.Enable(GL_CULL_FACE);
            break;
        default:
            break; // unknown modes change nothing but are remembered
        }
        cache.cullMode = desc.cullMode;
    }
    const float depthBias = static_cast<float>(desc.depthBias);
    if (desc.slopeScaledDepthBias != cache.slopeDepthBias || depthBias != cache.depthBias)
    {
        eagl::gl2.PolygonOffset(desc.slopeScaledDepthBias, depthBias);
        // The offset is enabled only when one of its two parts is not zero; the values are sent in
        // either case, so GL and the cache agree.
        if (desc.slopeScaledDepthBias == 0.0f && depthBias == 0.0f)
            eagl::gl2.Disable(GL_POLYGON_OFFSET_FILL);
        else
            eagl::gl2.Enable(GL_POLYGON_OFFSET_FILL);
        cache.slopeDepthBias = desc.slopeScaledDepthBias;
        cache.depthBias = depthBias;
    }
}

void GfxDeviceGLES::ApplyFrontFace()
{
    // The two flags cancel each other: both off or both on gives clockwise fronts, just one on
    // gives counter-clockwise. A mirrored object drawn with inverted winding thus faces the same
    // way as a plain one.
    eagl::gl2.FrontFace(cache.oddNegativeScale == cache.reverseWinding ? GL_CW : GL_CCW);
}

void GfxDeviceGLES::SetInvertWinding(bool invert)
{
    if (invert == cache.reverseWinding)
        return;
    cache.reverseWinding = invert;
    ApplyFrontFace();
}

void GfxDeviceGLES::SetTransformFlags(int32_t normalization, bool oddNegativeScale)
{
    // Recorded before the early return, because the normalization can change while the sign of the
    // scale does not.
    cache.normalizationMode = normalization;
    if (oddNegativeScale == cache.oddNegativeScale)
        return;
    cache.oddNegativeScale = oddNegativeScale;
    ApplyFrontFace();
}

// [SECTION] CLEAR

void GfxDeviceGLES::Clear(uint32_t flags, const float color[4], float depth, int32_t stencil)
{
    // GL clears the framebuffer that is bound, so waiting targets must be bound first. The clear
    // callback given to the target object goes to ClearBound directly, which binds nothing itself.
    targets.BindPending();
    // Clearing colour is dropped for a depth-only target; depth and stencil are still cleared.
    if (TargetHasNoColor())
        flags &= ~static_cast<uint32_t>(kGfxClearColor);
    ClearBound(flags, color, depth, stencil);
}

void GfxDeviceGLES::ClearBound(uint32_t flags, const float color[4], float depth, int32_t stencil)
{
    GLbitfield bits = 0;
    if ((flags & kGfxClearColor) != 0)
    {
        if (cache.colorMask != 15)
        {
            // glClear obeys the colour mask, so all channels are opened first; otherwise a mask
            // left by the last draw would keep old values in the closed channels.
            ApplyColorMask(15);
            // The blend state's own mask must be sent again.
            currentBlendState = nullptr;
        }
        eagl::gl2.ClearColor(color[0], color[1], color[2], color[3]);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if ((flags & kGfxClearDepth) != 0)
    {
        // Depth writes must be on for the clear to reach the buffer.
        currentDepthState = CreateDepthState(GfxDepthStateDesc{1, 0});
        // These three calls bring GL to the state object recorded above, so the next SetDepthState
        // compares against the truth.
        eagl::gl2.DepthFunc(GL_NEVER);
        eagl::gl2.Disable(GL_DEPTH_TEST);
        eagl::gl2.DepthMask(GL_TRUE);
        bits |= GL_DEPTH_BUFFER_BIT;
        eagl::gl2.ClearDepthf(depth);
    }
    if ((flags & kGfxClearStencil) != 0)
    {
        // Null and -1 make the next SetStencilState send everything, since the test and write mask
        // are changed here behind its back.
        currentStencilState = nullptr;
        cache.stencilReference = -1;
        eagl::gl2.Disable(GL_STENCIL_TEST);
        eagl::gl2.StencilMask(255);
        bits |= GL_STENCIL_BUFFER_BIT;
        eagl::gl2.ClearStencil(stencil);
    }
    // One call for all chosen buffers. The scissor rectangle, when enabled, limits it to that
    // area.
    eagl::gl2.Clear(bits);
}

// [SECTION] VIEWPORT AND SCISSOR

void GfxDeviceGLES::SetViewport(const GfxRectInt& rect)
{
    targets.SetViewport(rect);
}

void GfxDeviceGLES::SetScissorRect(const GfxRectInt& rect)
{
    // Enabled at most once until DisableScissor; the rectangle itself goes to the target object
    // each time.
    if (cache.scissorEnabled != 1)
    {
        eagl::gl2.Enable(GL_SCISSOR_TEST);
        cache.scissorEnabled = 1;
    }
    targets.SetScissor(rect);
}

void GfxDeviceGLES::DisableScissor()
{
    if (cache.scissorEnabled != 0)
    {
        eagl::gl2.Disable(GL_SCISSOR_TEST);
        cache.scissorEnabled = 0;
    }
}

// [SECTION] RENDER TARGETS

void GfxDeviceGLES::SetRenderTargets(int32_t count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                                       int32_t mipLevel, int32_t face)
{
    GLESRenderTargetSetup setup;
    // Held to 0 to 4, the range of colour slots used here; with a count of 0 or less the colors
    // pointer is not read.
    setup.count = count < 0 ? 0 : count > 4 ? 4 : count;
    // The casts are unchecked, so each surface passed in must have been made for an OpenGL ES
    // device.
    for (int32_t i = 0; i < setup.count; ++i)
        setup.colors[i] = static_cast<RenderSurfaceGLES*>(colors[i]);
    setup.depth = static_cast<RenderSurfaceGLES*>(depth);
    setup.mipLevel = mipLevel;
    setup.face = face;
    // A new target may have other colour channels: the blend state's mask must be sent again.
    if (targets.SetTargets(setup))
        currentBlendState = nullptr;
}

RenderSurfaceBase* GfxDeviceGLES::GetActiveColorSurface(int32_t index)
{
    const GLESRenderTargetSetup& pending = targets.Pending();
    // Answers from the latest request, even if it is not bound in GL yet; an index outside the
    // count gives null.
    return index >= 0 && index < pending.count ? pending.colors[index] : nullptr;
}

RenderSurfaceBase* GfxDeviceGLES::GetActiveDepthSurface()
{
    return targets.Pending().depth;
}

void GfxDeviceGLES::ForgetRenderSurface(RenderSurfaceGLES* surface)
{
    // Runs before the surface is looked for in the back buffer and the pending targets, which are
    // handled separately below.
    targets.ForgetSurface(surface);
    const GLESRenderTargetSetup& backBuffer = targets.BackBufferSetup();
    if (backBuffer.colors[0] == surface || backBuffer.depth == surface)
    {
        // The display's framebuffer holds the pair: once either goes (the shell takes a display down one surface
        // at a time), the back buffer is the system framebuffer until the shell sets a new pair, rather than a
        // framebuffer made for the half that is left.
        targets.SetBackBuffer(nullptr, nullptr);
        SetBackBufferColorSurface(nullptr);
        SetBackBufferDepthSurface(nullptr);
    }
    const GLESRenderTargetSetup& pending = targets.Pending();
    // Looks through all colour slots, not only the first count, so a leftover pointer beyond the
    // count is found as well.
    bool pendingUses = pending.depth == surface;
    for (RenderSurfaceGLES* color : pending.colors)
        pendingUses = pendingUses || color == surface;
    if (pendingUses)
        targets.SetTargets(targets.BackBufferSetup());
}

// [SECTION] FRAME

void GfxDeviceGLES::BeginFrame()
{
    insideFrame = true;
    DrawClock::Refine();
    // The flag comes from the caps, where DetectGLESRendererAndLimits turns it on.
    targets.MarkBackBufferForClear(caps.clearsDiscardedSurfaces);
}

void GfxDeviceGLES::EndFrame()
{
    const GLESRenderTargetSetup& backBuffer = targets.BackBufferSetup();
    // Depth and stencil are not needed once the frame is finished, and telling the driver so
    // spares a tiled GPU from writing them to memory. Colour is not in the list, as it is about to
    // be shown. The call acts on the bound framebuffer, so it is made only while the back buffer
    // is bound.
    if (caps.hasDiscardFramebuffer && backBuffer.depth != nullptr && targets.IsBackBufferBound())
    {
        // The caps flag and the pointer are checked separately; with a null pointer the discard is
        // simply left out.
        const auto discard = ActiveGLESExtensions().DiscardFramebuffer;
        // The system framebuffer names its buffers, a framebuffer object its attachments.
        const bool system = targets.BoundFramebuffer() == 0;
        const GLenum attachments[] = {system ? GLenum(GL_DEPTH_EXT) : GLenum(GL_DEPTH_ATTACHMENT),
                                      system ? GLenum(GL_STENCIL_EXT) : GLenum(GL_STENCIL_ATTACHMENT)};
        if (discard != nullptr)
            discard(GL_FRAMEBUFFER, 2, attachments);
    }
    finishedForTextureReuse = false;
    insideFrame = false;
}

void GfxDeviceGLES::PresentToScreen()
{
    ShellPresentWithStats();
}

// [SECTION] READ-BACK

bool GfxDeviceGLES::ReadbackPixels(const GfxRectInt& rect, uint8_t* outRGBA)
{
    // Negative sizes are refused before GL sees them. The buffer must hold width * height * 4
    // bytes, and GL fills it from the bottom row up.
    if (rect.width < 0 || rect.height < 0 || outRGBA == nullptr)
        return false;
    targets.BindPending();
    // Rows of four-byte pixels are already multiples of 4, so no padding is added: a 3 x 2 read
    // fills exactly 24 bytes.
    eagl::gl2.PixelStorei(GL_PACK_ALIGNMENT, 4);
    eagl::gl2.ReadPixels(rect.x, rect.y, rect.width, rect.height, GL_RGBA, GL_UNSIGNED_BYTE, outRGBA);
    return true;
}

// [SECTION] CONTEXT

bool GfxDeviceGLES::IsValidState()
{
    const GLESContextCalls& calls = GetGLESContextCalls();
    // A shell that installed no check is taken to have a valid context.
    return calls.isContextValid == nullptr || calls.isContextValid();
}

bool GfxDeviceGLES::HandleInvalidState()
{
    const GLESContextCalls& calls = GetGLESContextCalls();
    // Stays false when the shell has no such query, and then only the cached state is reset and no
    // resources are made again.
    bool recreated = false;
    if (calls.queryContextRecreated != nullptr)
        calls.queryContextRecreated(&recreated);
    if (recreated)
        RecreateResources();
    InvalidateState();
    return true;
}

void GfxDeviceGLES::RecreateResources()
{
    // The names died with the context: buffers are marked lost and their owners send their data again.
    MarkAllVBOsLost();
    if (dynamicVBO != nullptr)
        dynamicVBO->Recreate();
    // Zeroed without a delete, and before InvalidateState runs below: that method deletes a
    // non-zero immediateQuadBuffer, and the old number could by now name a buffer of the new
    // context.
    quadIndexBuffer = 0;
    immediateQuadBuffer = 0;
    // The generated programs and shaders died with the context; their names may already belong to new objects.
    GetFixedFunctionCaches(isES3).Clear(false);
    RecreateProgramsSurfacesAndTextures();
    InvalidateState();
}

void GfxDeviceGLES::RecreateProgramsSurfacesAndTextures()
{
    // The framebuffers kept for the old context are dealt with first, before surfaces receive new
    // names below.
    targets.ContextLost();
    // The texture-ID map names textures of the old context. The shell registered its display surfaces again with
    // the objects of the new one, which their records hold.
    ForgetAllNativeTextures();
    const GLESRenderTargetSetup& backBuffer = targets.BackBufferSetup();
    // The back buffer's two surfaces belong to the shell and already hold new GL names, so they
    // are only entered into the emptied map again. An absent surface or one without a texture ID
    // is skipped.
    for (const RenderSurfaceGLES* shellSurface : {backBuffer.colors[0], backBuffer.depth})
    {
        if (shellSurface != nullptr && shellSurface->textureID.value != 0)
            RegisterNativeTexture(shellSurface->textureID, shellSurface->glName);
    }
    GlslGpuProgramGLES::RebuildAllAfterContextLoss();
    if (uniformBuffers != nullptr)
        uniformBuffers->RecreateAfterContextLoss();
    // Render surfaces get their storage again in place, so the render textures holding them keep their records;
    // colour first, as the depth surface of a depth render texture takes the texture its colour side made.
    for (bool color : {true, false})
    {
        for (RenderSurfaceGLES* surface : ownSurfaces)
        {
            // Each surface is handled in just one of the two passes, chosen by whether it is a
            // colour surface.
            if ((surface->colorSurface != 0) != color)
                continue;
            // The old name is dropped without deleting it, as it died with the context. Pending
            // clears and discards go too, since they referred to contents that no longer exist.
            surface->glName = 0;
            surface->isTexture = false;
            surface->clearPending = surface->discardPending = 0;
            if (color)
                AllocateColorStorage(*surface);
            else
                AllocateDepthStorage(*surface);
        }
    }
    // Textures, shader assets and render textures of the layers above upload again from what they hold.
    RecreateGpuObjects(kGfxGpuObjectsAll);
}

void GfxDeviceGLES::FinishRendering()
{
    // Blocks until GL has carried out the commands given so far.
    eagl::gl2.Finish();
}

void GfxDeviceGLES::AcquireContext()
{
    // The shell may leave this hook unset, in which case the current context is left as it is.
    if (GetGLESContextCalls().makeMainContextCurrent != nullptr)
        GetGLESContextCalls().makeMainContextCurrent();
    // This thread's record of the context's buffer bindings dates from its last hold: the thread that held the
    // context since may have bound other buffers.
    ForgetBufferBindingsGLES();
}

void GfxDeviceGLES::ReleaseContext()
{
    if (GetGLESContextCalls().clearCurrentContext != nullptr)
        GetGLESContextCalls().clearCurrentContext();
}

GfxDevice* CreateGfxDeviceGLES20()
{
    // The order matters: the context must be current before the caps are read from it, and the
    // caps filled before the constructor reads its limits from them. On failure nothing has been
    // created. The caller owns the returned device.
    if (!PrepareDeviceGLContext(kGfxRendererGLES20, 2))
        return nullptr;
    InitGLES20Caps(GetGraphicsCaps());
    return new GfxDeviceGLES();
}

GfxDeviceGLES* GetMainGLESDevice()
{
    // By type, not renderer code: a recording device may report an OpenGL ES code. The device that executes: behind
    // a threaded client that is the worker's.
    return dynamic_cast<GfxDeviceGLES*>(GetRealGfxDevice());
}

const DisplaySurfaceFunctions* GetGLESDisplaySurfaceFunctions()
{
    return &kGLESDisplaySurfaces;
}

// [SECTION] TEXTURES AND FORMATS

void GfxDeviceGLES::UploadTexture3D(GpuTextureId, const GfxTextureUpload&)
{
    // Reports an error and uploads nothing; both arguments are ignored.
    ErrorString("3D textures are not supported by OpenGLES!");
}

int32_t GfxDeviceGLES::GetDefaultRenderTextureFormat() const
{
    const int32_t format = backBufferRenderTextureFormat;
    // Falls back to format 0 when the driver cannot render to the one that matches the back
    // buffer.
    return caps.renderTextureFormatSupported[format] ? format : 0;
}

void GfxDeviceGLES::DetectBackBufferFormat()
{
    // The bit counts describe whichever framebuffer is bound, so the back buffer is bound for the
    // queries and the earlier one restored afterwards. This goes around the target object, whose
    // record of the binding stays right only because of that restore.
    const uint32_t previous = targets.BoundFramebuffer();
    const uint32_t framebuffer = targets.FramebufferOf(targets.BackBufferSetup());
    if (framebuffer != previous)
        eagl::gl2.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLint red = 0;
    GLint green = 0;
    GLint blue = 0;
    GLint alpha = 0;
    eagl::gl2.GetIntegerv(GL_RED_BITS, &red);
    eagl::gl2.GetIntegerv(GL_GREEN_BITS, &green);
    eagl::gl2.GetIntegerv(GL_BLUE_BITS, &blue);
    eagl::gl2.GetIntegerv(GL_ALPHA_BITS, &alpha);
    if (framebuffer != previous)
        eagl::gl2.BindFramebuffer(GL_FRAMEBUFFER, previous);
    // Each row pairs exact channel depths with the engine's format number and the GL internal
    // format. Eight bits per colour with and without alpha share format 0 but differ in the
    // internal format.
    const struct
    {
        GLint red, green, blue, alpha;
        int32_t renderTextureFormat;
        uint32_t internalFormat;
    } kDepths[] = {
        {8, 8, 8, 8, 0, 0x8058 /* GL_RGBA8 */},
        {4, 4, 4, 4, 5, GL_RGBA4},
        {5, 5, 5, 1, 6, GL_RGB5_A1},
        {5, 6, 5, 0, 4, GL_RGB565},
        {8, 8, 8, 0, 0, 0x8051 /* GL_RGB8 */},
    };
    // These zeros remain when no row matches: 5, 6, 5, 0 finds format 4, while 10, 10, 10, 2 finds
    // nothing.
    backBufferRenderTextureFormat = 0;
    backBufferInternalFormat = 0;
    for (const auto& depth : kDepths)
    {
        if (depth.red == red && depth.green == green && depth.blue == blue && depth.alpha == alpha)
        {
            backBufferRenderTextureFormat = depth.renderTextureFormat;
            backBufferInternalFormat = depth.internalFormat;
            break;
        }
    }
}

int32_t GfxDeviceGLES::GetDefaultHDRRenderTextureFormat() const
{
    // Prefers format 2 and otherwise takes the ordinary default, which has its own fallback to 0.
    return caps.renderTextureFormatSupported[2] ? 2 : GetDefaultRenderTextureFormat();
}
