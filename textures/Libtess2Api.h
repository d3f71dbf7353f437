// Libtess2Api: the few functions of the system's libtess2 library we call. The packaged library comes without a
// header, so the C interface is declared here; the library is linked when the build finds it.
#pragma once

extern "C"
{
struct TESStesselator;
struct TESSalloc;

// A null allocator selects the library's own (malloc).
TESStesselator* tessNewTess(TESSalloc* alloc);
void tessDeleteTess(TESStesselator* tess);
// count points of size floats each, stride bytes apart.
void tessAddContour(TESStesselator* tess, int size, const void* pointer, int stride, int count);
// 1 on success. A null normal lets the library find the plane (2-component input lies in z = 0).
int tessTesselate(TESStesselator* tess, int windingRule, int elementType, int polySize, int vertexSize,
                  const float* normal);
int tessGetVertexCount(TESStesselator* tess);
const float* tessGetVertices(TESStesselator* tess);
int tessGetElementCount(TESStesselator* tess);
// polySize vertex indices per element; unused slots hold kTessUndefinedIndex.
const int* tessGetElements(TESStesselator* tess);
}

constexpr int kTessWindingNonZero = 1;
constexpr int kTessElementPolygons = 0;
constexpr int kTessUndefinedIndex = -1;
