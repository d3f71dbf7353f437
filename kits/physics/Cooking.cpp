// Cooking: the descriptions checked and written in the kit's cooked format; the meshes read back from it.
#include "kits/physics/Cooking.h"

#include "kits/physics/Cloth.h"

#include "kits/physics/BulletBridge.h"
#include "kits/physics/Sdk.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace physkit
{
namespace
{
// These bytes open every cooked stream, followed by the format version and one of the kinds below.
// ReadHeader compares all three, so changing any of these values makes data cooked earlier
// unreadable.
constexpr char kMagic[4] = {'T', 'V', 'X', 'K'};
constexpr uint32_t kKindTriangleMesh = 1;
constexpr uint32_t kKindConvexMesh = 2;
constexpr uint32_t kKindClothMesh = 3;
// Known at compile time: it chooses between copying arrays as they are and swapping each word.
constexpr bool kLittleEndianHost = std::endian::native == std::endian::little;

// Reverses the four bytes, so 0x11223344 becomes 0x44332211. Swapping twice gives the value back,
// which is why reading and writing share it.
uint32_t SwapWord(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

// Little-endian words written and read one by one, whatever the host.
void StoreLE(Stream& stream, uint32_t value)
{
    // Built with shifts rather than a copy of the word, so 0x01020304 is stored as 04 03 02 01 on
    // any host.
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    stream.storeBuffer(bytes, 4);
}

// A short read is not noticed here. The callers compare bytesLeft with what they are about to read
// first.
uint32_t ReadLE(Stream& stream)
{
    uint8_t bytes[4] = {0, 0, 0, 0};
    stream.readBuffer(bytes, 4);
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
}

// An array of 32-bit values (floats or words) as little-endian bytes.
template <class T>
void StoreArrayLE(Stream& stream, const T* values, size_t count)
{
    // Swapping works on whole 32-bit words, so an element such as a Vec3 of three floats fits
    // while one of 16-bit values would be scrambled.
    static_assert(sizeof(T) % 4 == 0);
    const size_t bytes = count * sizeof(T);
    if (bytes == 0)
        return;
    if (kLittleEndianHost)
    {
        stream.storeBuffer(values, static_cast<uint32_t>(bytes));
        return;
    }
    // The caller's values are const, so the swap is made in a copy.
    std::vector<uint32_t> swapped(bytes / 4);
    std::memcpy(swapped.data(), values, bytes);
    for (uint32_t& word : swapped)
        word = SwapWord(word);
    stream.storeBuffer(swapped.data(), static_cast<uint32_t>(bytes));
}

// The caller must have sized values for count elements and checked that the stream holds them. On
// a big-endian host the words are swapped in place after the read.
template <class T>
void ReadArrayLE(Stream& stream, T* values, size_t count)
{
    const size_t bytes = count * sizeof(T);
    if (bytes == 0)
        return;
    stream.readBuffer(values, static_cast<uint32_t>(bytes));
    if (!kLittleEndianHost)
    {
        auto* words = reinterpret_cast<uint32_t*>(values);
        for (size_t i = 0; i < bytes / 4; ++i)
            words[i] = SwapWord(words[i]);
    }
}

// Answers false so that a failed check can set the error and leave in one return statement. A null
// out is allowed.
bool Fail(CookingError* out, CookingError error)
{
    if (out != nullptr)
        *out = error;
    return false;
}

// Writes 12 bytes: four of magic, then two words. ReadHeader expects this size and order.
void StoreHeader(Stream& stream, uint32_t kind)
{
    stream.storeBuffer(kMagic, 4);
    StoreLE(stream, kCookedFormatVersion);
    StoreLE(stream, kind);
}

// The copy allows points at any alignment. The offset is widened before the multiplication because
// 100000000 points at a stride of 48 lie 4.8 billion bytes in, more than 32 bits can hold.
Vec3 PointAt(const void* points, uint32_t stride, uint32_t index)
{
    float xyz[3];
    std::memcpy(xyz, static_cast<const uint8_t*>(points) + size_t(index) * stride, sizeof(xyz));
    return {xyz[0], xyz[1], xyz[2]};
}

// The described points; false at the first one that is not finite.
bool ReadPoints(const void* source, uint32_t stride, uint32_t count, std::vector<Vec3>& out)
{
    // Packs the strided source into a tight array, which the hull code and the stored format both
    // rely on. After a false the rest of the array holds no source points, and the callers drop
    // it.
    out.resize(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        out[i] = PointAt(source, stride, i);
        if (!IsFinite(out[i]))
            return false;
    }
    return true;
}

// Widens 16-bit indices to 32 bits, so the cooked data has a single index size. As with the
// points, the copy allows any alignment.
uint32_t IndexAt(const uint8_t* at, bool shortIndices)
{
    if (shortIndices)
    {
        uint16_t value;
        std::memcpy(&value, at, 2);
        return value;
    }
    uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

// The cross product's length is the longest edge times the height above it, and longest is that
// edge squared, so a triangle fails when its height is at most a millionth of its longest edge:
// 0.00001 for an edge of 10. The negated comparison also catches NaN and three equal points, where
// both sides are 0.
bool NoArea(Vec3 a, Vec3 b, Vec3 c)
{
    const Vec3 e1 = b - a, e2 = c - a, e3 = c - b;
    const float longest = std::max({Dot(e1, e1), Dot(e2, e2), Dot(e3, e3)});
    const Vec3 n = Cross(e1, e2);
    // Relative to the longest edge, so collinear points that rounding leaves a sliver of area still count.
    return !(std::sqrt(Dot(n, n)) > 1e-6f * longest);
}

// The hull of the points, or false when they span no volume.
bool ComputeHull(const Vec3* points, uint32_t count, btConvexHullComputer& hull)
{
    // Fewer than four points cannot enclose a volume.
    if (count < 4)
        return false;
    // Bullet reads the packed points as floats with the stride of a Vec3. The two zeros at the end
    // ask for a hull that is not shrunk.
    hull.compute(&points[0].x, static_cast<int>(sizeof(Vec3)), static_cast<int>(count), 0.0f, 0.0f);
    if (hull.vertices.size() < 4 || hull.faces.size() < 4)
        return false;
    // Coplanar input still gives a flat, two-sided hull: its volume tells it apart.
    btVector3 lo = hull.vertices[0], hi = hull.vertices[0];
    for (int i = 1; i < hull.vertices.size(); ++i)
    {
        lo.setMin(hull.vertices[i]);
        hi.setMax(hull.vertices[i]);
    }
    // The diagonal of the hull's bounding box serves as the size that the volume is measured
    // against.
    const float extent = (hi - lo).length();
    double volume = 0.0;
    // Measuring from a hull vertex instead of the origin keeps the products small for a hull that
    // lies far away.
    const btVector3 ref = hull.vertices[0];
    for (int f = 0; f < hull.faces.size(); ++f)
    {
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const btVector3 a = hull.vertices[first->getSourceVertex()] - ref;
        const btConvexHullComputer::Edge* edge = first->getNextEdgeOfFace();
        // Splits the face into a fan of triangles from its first vertex. The walk starts at the
        // second edge and stops at the one that leads back, so a four-sided face gives two
        // triangles. Each adds the signed volume of its tetrahedron with ref.
        while (edge->getTargetVertex() != first->getSourceVertex())
        {
            const btVector3 b = hull.vertices[edge->getSourceVertex()] - ref;
            const btVector3 c = hull.vertices[edge->getTargetVertex()] - ref;
            volume += a.dot(b.cross(c)) / 6.0;
            edge = edge->getNextEdgeOfFace();
        }
    }
    // Relative to the cube of the diagonal, so scale does not matter: a unit cube has volume 1
    // against a threshold of about 0.000000005. The absolute value makes the test independent of
    // the faces' winding.
    return std::fabs(volume) > 1e-9 * double(extent) * extent * extent;
}
} // namespace

const char* CookingErrorText(CookingError error)
{
    switch (error)
    {
    case CookingError::None:
        return "no error";
    case CookingError::InvalidDescription:
        return "invalid mesh description";
    case CookingError::NonFinitePoint:
        return "a point is not finite";
    case CookingError::TooManyTriangles:
        return "too many triangles";
    case CookingError::NoHull:
        return "the points span no volume";
    case CookingError::NoTriangles:
        return "every triangle is degenerate";
    }
    // Reached for a value that is none of the enumerators. The switch has no default, so compilers
    // can warn when a new error lacks its text.
    return "unknown error";
}

// All checks and filtering come before the first store, so a refused description writes nothing to
// the stream. The stored layout is header, flags, two counts, points, triangles, source triangle
// count and, when triangles were dropped, the table of their original numbers.
bool cookTriangleMesh(const TriangleMeshDesc& desc, Stream& stream, CookingError* outError)
{
    const bool shortIndices = (desc.flags & kMesh16BitIndices) != 0;
    const uint32_t indexSize = shortIndices ? 2 : 4;
    // A stride must at least cover its element: 12 bytes for three floats, 6 or 12 for three
    // indices. Larger strides skip whatever else the caller interleaves.
    if (desc.points == nullptr || desc.triangles == nullptr || desc.numVertices < 3 || desc.numTriangles == 0 ||
        desc.pointStrideBytes < 12 || desc.triangleStrideBytes < 3 * indexSize)
        return Fail(outError, CookingError::InvalidDescription);
    // Checked before the arrays below are reserved from the count.
    if (desc.numTriangles > kMaxCookedTriangles)
        return Fail(outError, CookingError::TooManyTriangles);
    std::vector<Vec3> points;
    if (!ReadPoints(desc.points, desc.pointStrideBytes, desc.numVertices, points))
        return Fail(outError, CookingError::NonFinitePoint);
    std::vector<uint32_t> triangles;
    triangles.reserve(size_t(desc.numTriangles) * 3);
    std::vector<uint32_t> faces;
    faces.reserve(desc.numTriangles);
    bool dropped = false;
    const bool flip = (desc.flags & kMeshFlipNormals) != 0;
    const auto* bytes = static_cast<const uint8_t*>(desc.triangles);
    for (uint32_t t = 0; t < desc.numTriangles; ++t)
    {
        uint32_t index[3];
        const uint8_t* at = bytes + size_t(t) * desc.triangleStrideBytes;
        for (int k = 0; k < 3; ++k)
        {
            // Each index is checked as it is read, because NoArea looks up the points by it right
            // after the loop.
            index[k] = IndexAt(at + k * indexSize, shortIndices);
            if (index[k] >= desc.numVertices)
                return Fail(outError, CookingError::InvalidDescription);
        }
        // A triangle without area is dropped rather than refused. Equal indices are caught first,
        // without any arithmetic on the points.
        if (index[0] == index[1] || index[1] == index[2] || index[0] == index[2] ||
            NoArea(points[index[0]], points[index[1]], points[index[2]]))
        {
            dropped = true;
            continue;
        }
        // Exchanging two corners reverses the winding and with it the normal: (0, 1, 2) becomes
        // (0, 2, 1).
        if (flip)
            std::swap(index[1], index[2]);
        triangles.insert(triangles.end(), index, index + 3);
        // Remembers which described triangle each kept one came from. If triangle 1 of three is
        // dropped, the table reads 0, 2.
        faces.push_back(t);
    }
    // Without a dropped triangle every face is its own number: no table is stored.
    if (!dropped)
        faces.clear();
    if (triangles.empty())
        return Fail(outError, CookingError::NoTriangles);
    StoreHeader(stream, kKindTriangleMesh);
    // The flip is already in the stored index order, so its flag is cleared; otherwise the data
    // would claim a flip still to be done. Indices are stored as 32-bit words whatever the other
    // flags say.
    StoreLE(stream, desc.flags & ~uint32_t(kMeshFlipNormals));
    // All described points are stored, including those left without a triangle, so the indices
    // need no renumbering.
    StoreLE(stream, desc.numVertices);
    StoreLE(stream, static_cast<uint32_t>(triangles.size() / 3));
    StoreArrayLE(stream, points.data(), points.size());
    StoreArrayLE(stream, triangles.data(), triangles.size());
    // This count tells the reader whether a table follows. Equal to the stored triangle count,
    // there is none; 3 against 2 kept means two face numbers come next.
    StoreLE(stream, desc.numTriangles);
    StoreArrayLE(stream, faces.data(), faces.size());
    if (outError != nullptr)
        *outError = CookingError::None;
    return true;
}

// Stores nothing but hull points. The faces, planes and mass properties are worked out again by
// ConvexMesh::build when the data is loaded.
bool cookConvexMesh(const ConvexMeshDesc& desc, Stream& stream, CookingError* outError)
{
    if (desc.points == nullptr || desc.numVertices == 0 || desc.pointStrideBytes < 12)
        return Fail(outError, CookingError::InvalidDescription);
    std::vector<Vec3> points;
    if (!ReadPoints(desc.points, desc.pointStrideBytes, desc.numVertices, points))
        return Fail(outError, CookingError::NonFinitePoint);
    btConvexHullComputer hull;
    if (!ComputeHull(points.data(), desc.numVertices, hull))
        return Fail(outError, CookingError::NoHull);
    // Without the compute flag the points must already be the corners of their hull. A cube's 8
    // corners pass, while the same 8 plus a point in the middle give 8 hull vertices against 9
    // described and are refused.
    if ((desc.flags & kConvexComputeConvex) == 0 && static_cast<uint32_t>(hull.vertices.size()) != desc.numVertices)
        return Fail(outError, CookingError::InvalidDescription);
    std::vector<Vec3> hullPoints;
    for (int i = 0; i < hull.vertices.size(); ++i)
        hullPoints.push_back(FromBullet(hull.vertices[i]));
    // A hull with too many corners is reduced to those farthest from their average. The result
    // lies within the full hull, since its corners are a subset.
    if (hullPoints.size() > kMaxConvexVertices)
    {
        Vec3 centre;
        for (const Vec3& p : hullPoints)
            centre = centre + p;
        centre = centre * (1.0f / static_cast<float>(hullPoints.size()));
        // Farthest first. The stable sort keeps corners at equal distance in hull order, so
        // symmetric shapes do not depend on how a sort breaks ties.
        std::stable_sort(hullPoints.begin(), hullPoints.end(), [&](const Vec3& a, const Vec3& b) {
            return Dot(a - centre, a - centre) > Dot(b - centre, b - centre);
        });
        hullPoints.resize(kMaxConvexVertices);
        btConvexHullComputer reduced;
        // The reduced set needs its own hull: the kept corners could in principle span too little
        // volume, and the points stored must be those of the final shape.
        if (!ComputeHull(hullPoints.data(), kMaxConvexVertices, reduced))
            return Fail(outError, CookingError::NoHull);
        hullPoints.clear();
        for (int i = 0; i < reduced.vertices.size(); ++i)
            hullPoints.push_back(FromBullet(reduced.vertices[i]));
    }
    StoreHeader(stream, kKindConvexMesh);
    StoreLE(stream, static_cast<uint32_t>(hullPoints.size()));
    StoreArrayLE(stream, hullPoints.data(), hullPoints.size());
    if (outError != nullptr)
        *outError = CookingError::None;
    return true;
}

namespace
{
// The header of the wanted kind; false (with the SDK's report) otherwise.
bool ReadHeader(const Sdk& sdk, Stream& stream, uint32_t kind, const char* operation)
{
    // The header is three 4-byte words. Checking here lets the reads below go ahead without tests
    // of their own.
    if (stream.bytesLeft() < 12)
    {
        sdk.error(ErrorCode::InvalidParameter, __FILE__, __LINE__, "%s: the cooked data is truncated", operation);
        return false;
    }
    char magic[4];
    stream.readBuffer(magic, 4);
    const uint32_t version = ReadLE(stream);
    const uint32_t storedKind = ReadLE(stream);
    // One report covers wrong magic, version and kind, and names the version and kind found. On
    // success the stream stands at the first word after the header.
    if (std::memcmp(magic, kMagic, 4) != 0 || version != kCookedFormatVersion || storedKind != kind)
    {
        sdk.error(ErrorCode::InvalidParameter, __FILE__, __LINE__,
                  "%s: not cooked data of this kind (version %u, kind %u)", operation, version, storedKind);
        return false;
    }
    return true;
}
} // namespace

// The tree refers to the interface, so it is deleted first. The interface in turn points into the
// mesh's own arrays, which go after this body has run.
TriangleMesh::~TriangleMesh()
{
    delete m_Tree;
    delete m_Interface;
}

// Hands the triangles to Bullet in parts of at most kTrianglesPerPart, all sharing one vertex
// array. A triangle i of part p is therefore triangle p * kTrianglesPerPart + i of the mesh.
void TriangleMesh::buildTree()
{
    m_Interface = new btTriangleIndexVertexArray();
    const uint32_t triangleCount = getNbTriangles();
    for (uint32_t first = 0; first < triangleCount; first += kTrianglesPerPart)
    {
        btIndexedMesh part;
        part.m_numTriangles = static_cast<int>(std::min(kTrianglesPerPart, triangleCount - first));
        // Bullet keeps these pointers and does not copy the data, so m_Triangles and m_Points must
        // not be resized once the tree exists.
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(m_Triangles.data() + size_t(first) * 3);
        part.m_triangleIndexStride = 3 * sizeof(uint32_t);
        part.m_numVertices = static_cast<int>(m_Points.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(m_Points.data());
        part.m_vertexStride = sizeof(Vec3);
        part.m_indexType = PHY_INTEGER;
        part.m_vertexType = PHY_FLOAT;
        m_Interface->addIndexedMesh(part, PHY_INTEGER);
        ++m_PartCount;
    }
    // Starts from the first point, which must exist; createTriangleMesh refuses data with fewer
    // than three.
    m_Bounds.min = m_Bounds.max = m_Points[0];
    for (const Vec3& p : m_Points)
    {
        m_Bounds.min = {std::min(m_Bounds.min.x, p.x), std::min(m_Bounds.min.y, p.y), std::min(m_Bounds.min.z, p.z)};
        m_Bounds.max = {std::max(m_Bounds.max.x, p.x), std::max(m_Bounds.max.y, p.y), std::max(m_Bounds.max.z, p.z)};
    }
    // Giving Bullet the bounds spares it a pass over all vertices. They must be ready before the
    // shape is built, because its constructor takes them as the range in which it quantizes the
    // tree's boxes.
    m_Interface->setPremadeAabb(ToBullet(m_Bounds.min), ToBullet(m_Bounds.max));
    m_Tree = new btBvhTriangleMeshShape(m_Interface, true, ToBullet(m_Bounds.min), ToBullet(m_Bounds.max), true);
}

// The start table has one entry more than there are faces, so face + 1 is valid for the last one
// too. With starts 0, 4, 8, face 1 has 8 - 4 = 4 points. The face must be in range.
const uint32_t* ConvexMesh::facePoints(uint32_t face, uint32_t& count) const
{
    count = m_FaceStarts[face + 1] - m_FaceStarts[face];
    return m_FacePoints.data() + m_FaceStarts[face];
}

// Fills the points, faces, planes and mass properties by appending, so it has to run once on a new
// mesh. When it answers false the mesh may be half filled and the caller must delete it.
bool ConvexMesh::build(const Vec3* points, uint32_t count)
{
    btConvexHullComputer hull;
    if (!ComputeHull(points, count, hull))
        return false;
    // The hull may order its vertices differently from the input, so the points are taken from the
    // hull and the face indices below refer to them.
    for (int i = 0; i < hull.vertices.size(); ++i)
        m_Points.push_back(FromBullet(hull.vertices[i]));
    const Vec3 ref = m_Points[0];
    double volume = 0.0;
    double moment[3] = {0.0, 0.0, 0.0};
    // Second moments of the volume about ref: sum over the tetrahedra (ref, a, b, c) of the fan of every face.
    double second[3][3] = {};
    for (int f = 0; f < hull.faces.size(); ++f)
    {
        m_FaceStarts.push_back(static_cast<uint32_t>(m_FacePoints.size()));
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const btConvexHullComputer::Edge* edge = first;
        // Follows the ring of edges round the face, taking the source vertex of each, until it is
        // back at the first edge.
        do
        {
            m_FacePoints.push_back(static_cast<uint32_t>(edge->getSourceVertex()));
            edge = edge->getNextEdgeOfFace();
        } while (edge != first);
        const uint32_t start = m_FaceStarts.back();
        const uint32_t n = static_cast<uint32_t>(m_FacePoints.size()) - start;
        // Newell's normal of the polygon.
        Vec3 normal;
        // Summing over all edges uses the whole polygon, so three nearly collinear corners at the
        // start do no harm. The (i + 1) % n closes the ring from the last corner to the first.
        for (uint32_t i = 0; i < n; ++i)
        {
            const Vec3 p = m_Points[m_FacePoints[start + i]];
            const Vec3 q = m_Points[m_FacePoints[start + (i + 1) % n]];
            normal = normal + Vec3{(p.y - q.y) * (p.z + q.z), (p.z - q.z) * (p.x + q.x), (p.x - q.x) * (p.y + q.y)};
        }
        const float length = std::sqrt(Dot(normal, normal));
        // The sum's length is twice the face's area. Zero or NaN would leave no direction to
        // normalize.
        if (!(length > 0.0f))
            return false;
        normal = normal * (1.0f / length);
        // A plane is kept as normal and offset with Dot(normal, x) + offset = 0 on the face: the
        // top of a box at y = 1 gives (0, 1, 0) and -1.
        m_Planes.push_back({normal, -Dot(normal, m_Points[m_FacePoints[start]])});
        const Vec3 a = m_Points[m_FacePoints[start]] - ref;
        for (uint32_t i = 1; i + 1 < n; ++i)
        {
            const Vec3 b = m_Points[m_FacePoints[start + i]] - ref;
            const Vec3 c = m_Points[m_FacePoints[start + i + 1]] - ref;
            const double det = Dot(a, Cross(b, c));
            // det is six times the signed volume of the tetrahedron. Its centroid lies at sum / 4
            // from ref, so volume times centroid is det / 24 * sum.
            volume += det / 6.0;
            const Vec3 sum = a + b + c;
            for (int k = 0; k < 3; ++k)
                moment[k] += det / 24.0 * (&sum.x)[k];
            const Vec3* v[3] = {&a, &b, &c};
            for (int r = 0; r < 3; ++r)
                for (int s = 0; s < 3; ++s)
                {
                    double products = 0.0;
                    for (const Vec3* vertex : v)
                        products += double((&vertex->x)[r]) * (&vertex->x)[s];
                    // The exact integral of x_r * x_s over the tetrahedron. For a, b, c along the
                    // axes with length 1, det is 1 and the xx entry is (1 + 1) / 120 = 1/60.
                    second[r][s] += det / 120.0 * (products + double((&sum.x)[r]) * (&sum.x)[s]);
                }
        }
    }
    // The closing entry that facePoints needs to size the last face.
    m_FaceStarts.push_back(static_cast<uint32_t>(m_FacePoints.size()));
    // Also refuses a negative volume, which inward winding would give, and NaN. The divisions
    // below depend on it.
    if (!(volume > 0.0))
        return false;
    const double c[3] = {moment[0] / volume, moment[1] / volume, moment[2] / volume};
    // About the centroid: C - V c c^T; the inertia is trace(C) E - C.
    double central[3][3];
    for (int r = 0; r < 3; ++r)
        for (int s = 0; s < 3; ++s)
            central[r][s] = second[r][s] - volume * c[r] * c[s];
    // Leaving one diagonal entry out of the trace gives the inertia about that axis, and dividing
    // by the volume makes it per unit of mass. A unit cube has 1/12 on each diagonal entry, so
    // 3/12 - 1/12 = 1/6 per axis. The off-diagonal entries are not stored.
    const double trace = central[0][0] + central[1][1] + central[2][2];
    m_Volume = static_cast<float>(volume);
    m_Centroid = ref + Vec3{float(c[0]), float(c[1]), float(c[2])};
    m_Inertia = Vec3{float((trace - central[0][0]) / volume), float((trace - central[1][1]) / volume),
                     float((trace - central[2][2]) / volume)};
    return true;
}

// Reads what cookTriangleMesh wrote and checks it again, because the stream may hold anything.
// Each refusal reports an error and returns null, and nothing joins the SDK's list until the mesh
// is complete.
TriangleMesh* Sdk::createTriangleMesh(Stream& stream)
{
    const char* operation = "createTriangleMesh";
    if (!ReadHeader(*this, stream, kKindTriangleMesh, operation))
        return nullptr;
    if (stream.bytesLeft() < 12)
    {
        error(ErrorCode::InvalidParameter, __FILE__, __LINE__, "%s: the cooked data is truncated", operation);
        return nullptr;
    }
    // The word has to be read even though it is unused, to move the stream on to the counts.
    ReadLE(stream);  // flags: nothing in them changes the stored triangles
    const uint32_t pointCount = ReadLE(stream);
    const uint32_t triangleCount = ReadLE(stream);
    // Twelve bytes per point and per triangle plus the source count: 4 points and 2 triangles need
    // 48 + 24 + 4 = 76. The sum is made in 64 bits, as 400000000 points alone would wrap a 32-bit
    // one, and it is compared before any array is sized from the counts.
    const uint64_t needed = uint64_t(pointCount) * 12 + uint64_t(triangleCount) * 12 + 4;
    if (pointCount < 3 || triangleCount == 0 || triangleCount > kMaxCookedTriangles || needed > stream.bytesLeft())
    {
        error(ErrorCode::InvalidParameter, __FILE__, __LINE__,
              "%s: %u points and %u triangles do not fit the cooked data", operation, pointCount, triangleCount);
        return nullptr;
    }
    TriangleMesh* mesh = KitNew<TriangleMesh>();
    mesh->m_Points.resize(pointCount);
    ReadArrayLE(stream, mesh->m_Points.data(), pointCount);
    mesh->m_Triangles.resize(size_t(triangleCount) * 3);
    ReadArrayLE(stream, mesh->m_Triangles.data(), mesh->m_Triangles.size());
    const uint32_t sourceFaces = ReadLE(stream);
    const bool hasFaces = sourceFaces != triangleCount;
    // Cooking can only drop triangles, so a source count below the stored one marks bad data. The
    // table's bytes were not part of needed and are checked here.
    bool ok = sourceFaces >= triangleCount && (!hasFaces || stream.bytesLeft() >= uint64_t(triangleCount) * 4);
    if (ok && hasFaces)
    {
        mesh->m_Faces.resize(triangleCount);
        ReadArrayLE(stream, mesh->m_Faces.data(), triangleCount);
        for (uint32_t face : mesh->m_Faces)
            ok = ok && face < sourceFaces;
    }
    // The checks collect into ok instead of returning, so the mesh is deleted in one place.
    for (const Vec3& p : mesh->m_Points)
        ok = ok && IsFinite(p);
    // Has to precede buildTree, where Bullet looks up the points by these indices without a range
    // check.
    for (uint32_t index : mesh->m_Triangles)
        ok = ok && index < pointCount;
    if (!ok)
    {
        error(ErrorCode::InvalidParameter, __FILE__, __LINE__,
              "%s: the cooked data holds an index past its points or a point that is not finite", operation);
        KitDelete(mesh);
        return nullptr;
    }
    mesh->buildTree();
    // Joining the front of the list makes the SDK the owner. releaseCooked later accepts only
    // objects it finds there.
    mesh->m_Next = m_FirstTriangleMesh;
    m_FirstTriangleMesh = mesh;
    ++m_TriangleMeshCount;
    return mesh;
}

ConvexMesh* Sdk::createConvexMesh(Stream& stream)
{
    const char* operation = "createConvexMesh";
    if (!ReadHeader(*this, stream, kKindConvexMesh, operation))
        return nullptr;
    // A missing count is read as 0, which the test below refuses along with counts under four.
    const uint32_t pointCount = stream.bytesLeft() >= 4 ? ReadLE(stream) : 0;
    if (pointCount < 4 || pointCount > kMaxConvexVertices || uint64_t(pointCount) * 12 > stream.bytesLeft())
    {
        error(ErrorCode::InvalidParameter, __FILE__, __LINE__, "%s: %u points do not fit the cooked data", operation,
              pointCount);
        return nullptr;
    }
    // A fixed array on the stack, so the limit on pointCount above must be checked before it is
    // filled.
    Vec3 points[kMaxConvexVertices];
    ReadArrayLE(stream, points, pointCount);
    for (uint32_t i = 0; i < pointCount; ++i)
        if (!IsFinite(points[i]))
        {
            error(ErrorCode::InvalidParameter, __FILE__, __LINE__, "%s: a point is not finite", operation);
            return nullptr;
        }
    ConvexMesh* mesh = KitNew<ConvexMesh>();
    // Computes the hull afresh from the stored points and applies the volume test that cooking
    // used.
    if (!mesh->build(points, pointCount))
    {
        error(ErrorCode::InvalidParameter, __FILE__, __LINE__, "%s: the points span no volume", operation);
        KitDelete(mesh);
        return nullptr;
    }
    mesh->m_Next = m_FirstConvexMesh;
    m_FirstConvexMesh = mesh;
    ++m_ConvexMeshCount;
    return mesh;
}

namespace
{
// Unlinks the object from the SDK's list; false when it is not there.
template <class T>
bool Unlink(T*& first, T& object, uint32_t& count)
{
    // Walks the addresses of the links rather than the objects, so removing the first object and
    // one further along is the same assignment.
    for (T** link = &first; *link != nullptr; link = &(*link)->m_Next)
        if (*link == &object)
        {
            *link = object.m_Next;
            --count;
            return true;
        }
    return false;
}
} // namespace

template <class T>
void Sdk::releaseCooked(T*& first, T& object, uint32_t& count, const char* operation)
{
    // An object that shapes still refer to stays alive and listed; the caller can release it again
    // once they are gone.
    if (object.m_References != 0)
    {
        error(ErrorCode::InvalidOperation, __FILE__, __LINE__, "%s: %u shapes still use it", operation,
              object.m_References);
        return;
    }
    // Unlinking comes before the deletion and doubles as the ownership test: an object missing
    // from the list is reported and not deleted.
    if (!Unlink(first, object, count))
    {
        error(ErrorCode::InvalidParameter, __FILE__, __LINE__, "%s: not made by this SDK", operation);
        return;
    }
    KitDelete(&object);
}

void Sdk::releaseTriangleMesh(TriangleMesh& mesh)
{
    releaseCooked(m_FirstTriangleMesh, mesh, m_TriangleMeshCount, "releaseTriangleMesh");
}

void Sdk::releaseConvexMesh(ConvexMesh& mesh)
{
    releaseCooked(m_FirstConvexMesh, mesh, m_ConvexMeshCount, "releaseConvexMesh");
}

// Height fields are never cooked, but they are listed and counted like the meshes and share their
// release.
void Sdk::releaseHeightField(HeightField& field)
{
    releaseCooked(m_FirstHeightField, field, m_HeightFieldCount, "releaseHeightField");
}

// Takes its samples straight from the description, with no stream in between. A refused
// description creates nothing.
HeightField* Sdk::createHeightField(const HeightFieldDesc& desc)
{
    // At most 2^26 samples, such as 8192 x 8192. The product is made in 64 bits because 65536 x
    // 65536 would wrap to 0 in 32 and pass the limit.
    const bool ok = desc.samples != nullptr && desc.nbRows >= 2 && desc.nbColumns >= 2 && desc.sampleStride >= 4 &&
                    uint64_t(desc.nbRows) * desc.nbColumns <= (1u << 26) && IsFinite(desc.verticalExtent) &&
                    IsFinite(desc.thickness) && IsFinite(desc.convexEdgeThreshold) && desc.convexEdgeThreshold >= 0.0f;
    if (!ok)
    {
        error(ErrorCode::InvalidParameter, __FILE__, __LINE__,
              "createHeightField: invalid height field description (%u x %u samples)", desc.nbRows, desc.nbColumns);
        return nullptr;
    }
    HeightField* field = KitNew<HeightField>();
    field->m_Rows = desc.nbRows;
    field->m_Columns = desc.nbColumns;
    field->m_Samples.resize(size_t(desc.nbRows) * desc.nbColumns);
    const auto* bytes = static_cast<const uint8_t*>(desc.samples);
    // Packs the strided samples into the field's own array, so the caller may free its memory
    // after the call.
    for (size_t i = 0; i < field->m_Samples.size(); ++i)
        std::memcpy(&field->m_Samples[i], bytes + i * desc.sampleStride, sizeof(HeightFieldSample));
    field->m_VerticalExtent = desc.verticalExtent;
    field->m_Thickness = desc.thickness;
    field->m_ConvexEdgeThreshold = desc.convexEdgeThreshold;
    field->m_Flags = desc.flags;
    field->m_Next = m_FirstHeightField;
    m_FirstHeightField = field;
    ++m_HeightFieldCount;
    return field;
}

namespace
{
// The next link is read before the object that holds it is deleted. Unlike releaseCooked, this
// does not look at reference counts.
template <class T>
void DeleteAll(T*& first, uint32_t& count)
{
    while (first != nullptr)
    {
        T* next = first->m_Next;
        KitDelete(first);
        first = next;
    }
    count = 0;
}
} // namespace

// Empties all four lists, used or not, so no shape may rely on these objects afterwards.
void Sdk::releaseCookedObjects()
{
    DeleteAll(m_FirstTriangleMesh, m_TriangleMeshCount);
    DeleteAll(m_FirstConvexMesh, m_ConvexMeshCount);
    DeleteAll(m_FirstHeightField, m_HeightFieldCount);
    DeleteAll(m_FirstClothMesh, m_ClothMeshCount);
}
// Keeps every triangle, even one without area, so triangle numbers stay those of the description
// and no face table is written. As in the other cookers, nothing reaches the stream until all
// checks have passed.
bool cookClothMesh(const ClothMeshDesc& desc, Stream& stream, CookingError* outError)
{
    const bool shortIndices = (desc.flags & kClothMesh16BitIndices) != 0;
    const uint32_t indexSize = shortIndices ? 2 : 4;
    // The error tells two cases apart: vertices with a triangle count of 0 answer NoTriangles,
    // while anything else wrong here is an invalid description.
    if (desc.points == nullptr || desc.triangles == nullptr || desc.numVertices == 0 || desc.numTriangles == 0 ||
        desc.pointStrideBytes < 12 || desc.triangleStrideBytes < 3 * indexSize)
        return Fail(outError, desc.numVertices != 0 && desc.numTriangles == 0 ? CookingError::NoTriangles
                                                                              : CookingError::InvalidDescription);
    if (desc.numTriangles > kMaxCookedTriangles)
        return Fail(outError, CookingError::TooManyTriangles);
    std::vector<Vec3> points;
    if (!ReadPoints(desc.points, desc.pointStrideBytes, desc.numVertices, points))
        return Fail(outError, CookingError::NonFinitePoint);
    std::vector<uint32_t> triangles(size_t(desc.numTriangles) * 3);
    const auto* bytes = static_cast<const uint8_t*>(desc.triangles);
    for (uint32_t t = 0; t < desc.numTriangles; ++t)
        for (int k = 0; k < 3; ++k)
        {
            const uint32_t index =
                IndexAt(bytes + size_t(t) * desc.triangleStrideBytes + size_t(k) * indexSize, shortIndices);
            if (index >= desc.numVertices)
                return Fail(outError, CookingError::InvalidDescription);
            triangles[size_t(t) * 3 + k] = index;
        }
    StoreHeader(stream, kKindClothMesh);
    // The tearable flag is the one kept. The 16-bit flag would be wrong for the stored indices,
    // which are 32-bit words.
    StoreLE(stream, desc.flags & uint32_t(kClothMeshTearable));
    StoreLE(stream, desc.numVertices);
    StoreLE(stream, desc.numTriangles);
    StoreArrayLE(stream, points.data(), points.size());
    StoreArrayLE(stream, triangles.data(), triangles.size());
    if (outError != nullptr)
        *outError = CookingError::None;
    return true;
}

// Expects the stream just past the header, which createClothMesh has read. A false may leave the
// arrays partly filled, so the caller must not use the mesh.
bool ClothMesh::read(Stream& stream)
{
    if (stream.bytesLeft() < 12)
        return false;
    m_Flags = ReadLE(stream);
    const uint32_t pointCount = ReadLE(stream);
    const uint32_t triangleCount = ReadLE(stream);
    // Same sizes as for a triangle mesh, but without the 4 bytes for a source count, as cloth data
    // has none.
    const uint64_t needed = uint64_t(pointCount) * 12 + uint64_t(triangleCount) * 12;
    if (pointCount == 0 || triangleCount == 0 || triangleCount > kMaxCookedTriangles || needed > stream.bytesLeft())
        return false;
    m_Points.resize(pointCount);
    ReadArrayLE(stream, m_Points.data(), pointCount);
    m_Triangles.resize(size_t(triangleCount) * 3);
    ReadArrayLE(stream, m_Triangles.data(), m_Triangles.size());
    for (const Vec3& p : m_Points)
        if (!IsFinite(p))
            return false;
    // Code that uses the mesh can index m_Points with these values directly once this check has
    // passed.
    for (uint32_t index : m_Triangles)
        if (index >= pointCount)
            return false;
    return true;
}

ClothMesh* Sdk::createClothMesh(Stream& stream)
{
    const char* operation = "createClothMesh";
    if (!ReadHeader(*this, stream, kKindClothMesh, operation))
        return nullptr;
    ClothMesh* mesh = KitNew<ClothMesh>();
    // read answers only true or false, so one message names all its reasons. The mesh is not in
    // the list yet and can be deleted directly.
    if (!mesh->read(stream))
    {
        error(ErrorCode::InvalidParameter, __FILE__, __LINE__,
              "%s: the cooked data is truncated, holds an index past its points or a point that is not finite",
              operation);
        KitDelete(mesh);
        return nullptr;
    }
    mesh->m_Next = m_FirstClothMesh;
    m_FirstClothMesh = mesh;
    ++m_ClothMeshCount;
    return mesh;
}

// Refused with a report while references remain, as for the other cooked objects.
void Sdk::releaseClothMesh(ClothMesh& mesh)
{
    releaseCooked(m_FirstClothMesh, mesh, m_ClothMeshCount, "releaseClothMesh");
}
} // namespace physkit
