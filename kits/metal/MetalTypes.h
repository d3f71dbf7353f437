// MetalTypes: the plain values and enumerations of the Metal interface, with the platform's numbers.
#pragma once

#include <cstdint>
#include <string>

namespace mtlkit
{

using NSUInteger = uint64_t;
using NSInteger = int64_t;

// The values jump from 5 to 7, so they do not form a dense range for indexing a table.
enum MTLTextureType : NSUInteger
{
    MTLTextureType1D = 0,
    MTLTextureType1DArray = 1,
    MTLTextureType2D = 2,
    MTLTextureType2DArray = 3,
    MTLTextureType2DMultisample = 4,
    MTLTextureTypeCube = 5,
    MTLTextureType3D = 7,
};

// What an attachment holds when a pass begins: undefined contents, the earlier ones, or the pass's
// clear value.
enum MTLLoadAction : NSUInteger
{
    MTLLoadActionDontCare = 0,
    MTLLoadActionLoad = 1,
    MTLLoadActionClear = 2,
};

// What remains after a pass. Resolve writes the combined samples to the resolve texture and does
// not keep the multisampled contents.
enum MTLStoreAction : NSUInteger
{
    MTLStoreActionDontCare = 0,
    MTLStoreActionStore = 1,
    MTLStoreActionMultisampleResolve = 2,
};

// Six vertices make two triangles as a list but four as a strip, where each vertex after the
// second adds one.
enum MTLPrimitiveType : NSUInteger
{
    MTLPrimitiveTypePoint = 0,
    MTLPrimitiveTypeLine = 1,
    MTLPrimitiveTypeLineStrip = 2,
    MTLPrimitiveTypeTriangle = 3,
    MTLPrimitiveTypeTriangleStrip = 4,
};

// Indices take 2 or 4 bytes, so 300 of them fill 600 or 1200 bytes.
enum MTLIndexType : NSUInteger
{
    MTLIndexTypeUInt16 = 0,
    MTLIndexTypeUInt32 = 1,
};

enum MTLCullMode : NSUInteger
{
    MTLCullModeNone = 0,
    MTLCullModeFront = 1,
    MTLCullModeBack = 2,
};

// Names the vertex order that counts as front-facing, and so decides which triangles a cull mode
// removes.
enum MTLWinding : NSUInteger
{
    MTLWindingClockwise = 0,
    MTLWindingCounterClockwise = 1,
};

enum MTLTriangleFillMode : NSUInteger
{
    MTLTriangleFillModeFill = 0,
    MTLTriangleFillModeLines = 1,
};

// The incoming value stands on the left: Less passes when the new depth, or the masked stencil
// reference, is below the stored one.
enum MTLCompareFunction : NSUInteger
{
    MTLCompareFunctionNever = 0,
    MTLCompareFunctionLess = 1,
    MTLCompareFunctionEqual = 2,
    MTLCompareFunctionLessEqual = 3,
    MTLCompareFunctionGreater = 4,
    MTLCompareFunctionNotEqual = 5,
    MTLCompareFunctionGreaterEqual = 6,
    MTLCompareFunctionAlways = 7,
};

// The clamping forms stop at 0 and at the largest value, while the wrapping ones go on: an 8-bit
// 255 increments to 0.
enum MTLStencilOperation : NSUInteger
{
    MTLStencilOperationKeep = 0,
    MTLStencilOperationZero = 1,
    MTLStencilOperationReplace = 2,
    MTLStencilOperationIncrementClamp = 3,
    MTLStencilOperationDecrementClamp = 4,
    MTLStencilOperationInvert = 5,
    MTLStencilOperationIncrementWrap = 6,
    MTLStencilOperationDecrementWrap = 7,
};

enum MTLBlendFactor : NSUInteger
{
    MTLBlendFactorZero = 0,
    MTLBlendFactorOne = 1,
    MTLBlendFactorSourceColor = 2,
    MTLBlendFactorOneMinusSourceColor = 3,
    MTLBlendFactorSourceAlpha = 4,
    MTLBlendFactorOneMinusSourceAlpha = 5,
    MTLBlendFactorDestinationColor = 6,
    MTLBlendFactorOneMinusDestinationColor = 7,
    MTLBlendFactorDestinationAlpha = 8,
    MTLBlendFactorOneMinusDestinationAlpha = 9,
    MTLBlendFactorSourceAlphaSaturated = 10,
};

// Min and Max compare the unscaled colours and ignore the blend factors.
enum MTLBlendOperation : NSUInteger
{
    MTLBlendOperationAdd = 0,
    MTLBlendOperationSubtract = 1,
    MTLBlendOperationReverseSubtract = 2,
    MTLBlendOperationMin = 3,
    MTLBlendOperationMax = 4,
};

// Bits of a colour attachment's write mask.
enum MTLColorWriteMask : NSUInteger
{
    // The bits run from alpha at the bottom to red at the top, the reverse of the RGBA channel
    // order.
    MTLColorWriteMaskNone = 0,
    MTLColorWriteMaskAlpha = 1,
    MTLColorWriteMaskBlue = 2,
    MTLColorWriteMaskGreen = 4,
    MTLColorWriteMaskRed = 8,
    MTLColorWriteMaskAll = 15,
};

enum MTLSamplerMinMagFilter : NSUInteger
{
    MTLSamplerMinMagFilterNearest = 0,
    MTLSamplerMinMagFilterLinear = 1,
};

enum MTLSamplerMipFilter : NSUInteger
{
    MTLSamplerMipFilterNotMipmapped = 0,
    MTLSamplerMipFilterNearest = 1,
    MTLSamplerMipFilterLinear = 2,
};

enum MTLSamplerAddressMode : NSUInteger
{
    MTLSamplerAddressModeClampToEdge = 0,
    MTLSamplerAddressModeMirrorClampToEdge = 1,
    MTLSamplerAddressModeRepeat = 2,
    MTLSamplerAddressModeMirrorRepeat = 3,
    MTLSamplerAddressModeClampToZero = 4,
};

// The numbers have gaps, so a format cannot be worked out from a component count by arithmetic.
enum MTLVertexFormat : NSUInteger
{
    MTLVertexFormatInvalid = 0,
    MTLVertexFormatUChar2 = 1,
    MTLVertexFormatUChar3 = 2,
    MTLVertexFormatUChar4 = 3,
    MTLVertexFormatUChar4Normalized = 9,
    MTLVertexFormatHalf2 = 25,
    MTLVertexFormatHalf3 = 26,
    MTLVertexFormatHalf4 = 27,
    MTLVertexFormatFloat = 28,
    MTLVertexFormatFloat2 = 29,
    MTLVertexFormatFloat3 = 30,
    MTLVertexFormatFloat4 = 31,
};

// Constant feeds the same attribute data to all vertices; PerVertex moves on by one stride for
// each.
enum MTLVertexStepFunction : NSUInteger
{
    MTLVertexStepFunctionConstant = 0,
    MTLVertexStepFunctionPerVertex = 1,
};

// Values grow as a buffer progresses, and both Completed and Error are final, so a comparison with
// Completed tells whether it has ended.
enum MTLCommandBufferStatus : NSUInteger
{
    MTLCommandBufferStatusNotEnqueued = 0,
    MTLCommandBufferStatusEnqueued = 1,
    MTLCommandBufferStatusCommitted = 2,
    MTLCommandBufferStatusScheduled = 3,
    MTLCommandBufferStatusCompleted = 4,
    MTLCommandBufferStatusError = 5,
};

// Storage and cache options of a buffer; every buffer here lives in memory the CPU shares.
enum MTLResourceOptions : NSUInteger
{
    MTLResourceCPUCacheModeDefaultCache = 0,
    MTLResourceCPUCacheModeWriteCombined = 1,
};

struct MTLOrigin
{
    NSUInteger x = 0;
    NSUInteger y = 0;
    NSUInteger z = 0;
};

struct MTLSize
{
    NSUInteger width = 0;
    NSUInteger height = 0;
    // Zero by default, so a 2D size must set depth to 1 or it covers nothing.
    NSUInteger depth = 0;
};

struct MTLRegion
{
    MTLOrigin origin;
    MTLSize size;
};

// Sets z to 0 and depth to 1: a 64 by 32 region covers 64 * 32 * 1 = 2048 texels.
inline MTLRegion MTLRegionMake2D(NSUInteger x, NSUInteger y, NSUInteger width, NSUInteger height)
{
    return MTLRegion{{x, y, 0}, {width, height, 1}};
}

struct MTLClearColor
{
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    // The default colour is opaque black, not transparent.
    double alpha = 1.0;
};

inline MTLClearColor MTLClearColorMake(double red, double green, double blue, double alpha)
{
    return MTLClearColor{red, green, blue, alpha};
}

struct MTLViewport
{
    double originX = 0.0;
    double originY = 0.0;
    double width = 0.0;
    double height = 0.0;
    // The default depth range maps normalized depth 0 to 1 unchanged.
    double znear = 0.0;
    double zfar = 1.0;
};

struct MTLScissorRect
{
    NSUInteger x = 0;
    NSUInteger y = 0;
    NSUInteger width = 0;
    NSUInteger height = 0;
};

// What a failed creation hands back, as the platform's error object would.
struct MTLError
{
    std::string localizedDescription;
    std::string localizedFailureReason;
};

} // namespace mtlkit
