// Tests of the light probes: the class and its stored form against hand-written bytes, arrays used in place from a
// resource image, refused files, the cell walk and blend over a hand-made mesh of two tetrahedra and their outer
// cells, and the probe lighting the forward selection gives a renderer that uses probes.
#include "render/LightProbes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "object/AddComponent.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/ManagerContext.h"
#include "object/Transform.h"
#include "object/tests/SerializeTestSupport.h"
#include "object/tests/StoredFormSupport.h"
#include "render/Culling.h"
#include "render/Light.h"
#include "render/LightCulling.h"
#include "render/LightmapSettings.h"
#include "render/MeshRenderer.h"
#include "render/PerObjectLights.h"
#include "render/tests/RenderClassesTestSupport.h"
#include "serialize/ResourceImage.h"
#include "tests/support/LogCapture.h"

namespace
{
// Probe i's coefficient k, distinct for every probe and coefficient so a wrong probe or slot shows in a blend.
float Coefficient(int32_t probe, int32_t k) { return static_cast<float>((probe + 1) * 100 + k); }

// Six times the signed volume of p, q, r, s. The callers use ratios, where the six cancels, and
// the sign is kept so that a point beyond a face gets a negative weight. For (0,0,0), (1,0,0),
// (0,1,0), (0,0,1) it is 1. Swapping two points flips the sign.
float Volume(const Vector3f& p, const Vector3f& q, const Vector3f& r, const Vector3f& s)
{
    return Dot(q - p, Cross(r - p, s - p));
}

// A mesh built from its probes: inner cells by their four probes, outer cells by their hull triangle over rays that
// scale the hull about an inside centre, neighbours matched by shared faces.
struct ProbeMesh
{
    // Runs parallel to rays and coefficients: entry i of the three belongs to probe i, and the
    // cells name probes by that index.
    std::vector<Vector3f> positions;
    std::vector<Vector3f> rays;
    std::vector<LightProbeCoefficients> coefficients;
    // Neighbour links and the results of FindCell are indices into this list, so cells are
    // appended and must not be reordered.
    std::vector<LightProbeTetrahedron> cells;
    // The mean of the probes. It has to lie off the planes of the hull triangles, because AddOuter
    // divides by a measure of its distance from them and uses its side to tell inside from
    // outside. For the bipyramid it is (0.4, 0.4, 0.4).
    Vector3f centre;

    // Needs at least one probe, since the mean divides by their number.
    explicit ProbeMesh(std::vector<Vector3f> probes) : positions(std::move(probes))
    {
        centre = Vector3f(0, 0, 0);
        for (const Vector3f& p : positions)
            centre = centre + p;
        centre = centre * (1.0f / static_cast<float>(positions.size()));
        for (size_t i = 0; i < positions.size(); ++i)
        {
            // With ray = position - centre, position + t * ray equals centre + (1 + t) * (position
            // - centre). That is why moving the hull along its rays is the same as scaling it,
            // which AddOuter's polynomials depend on.
            rays.push_back(positions[i] - centre);
            LightProbeCoefficients c;
            for (int32_t k = 0; k < kLightProbeCoefficientCount; ++k)
                c.sh[k] = Coefficient(static_cast<int32_t>(i), k);
            coefficients.push_back(c);
        }
    }

    // w_i maps (p - position of d) through the inverse of the columns (a - d, b - d, c - d).
    void AddInner(int32_t a, int32_t b, int32_t c, int32_t d)
    {
        // The zeroed cell has neighbours of 0, which is a valid cell index, so LinkNeighbours must
        // run before the mesh is used for a walk.
        LightProbeTetrahedron cell{};
        cell.indices[0] = a;
        cell.indices[1] = b;
        cell.indices[2] = c;
        cell.indices[3] = d;
        const Vector3f col[3] = {positions[a] - positions[d], positions[b] - positions[d], positions[c] - positions[d]};
        // Zero for four probes in one plane, which would leave no inverse. The sign does not
        // matter, as it cancels in the rows, so the probes may be given in either winding.
        const float det = Dot(col[0], Cross(col[1], col[2]));
        // Rows of the inverse are the cross products of the other two columns over the determinant.
        const Vector3f rows[3] = {Cross(col[1], col[2]) * (1.0f / det), Cross(col[2], col[0]) * (1.0f / det),
                                  Cross(col[0], col[1]) * (1.0f / det)};
        // A column is three floats, so element (row, column) is at column * 3 + row. The rows give
        // the weights of a, b and c, and d gets what is left of 1. For the cell (1, 2, 3, 0) the
        // columns are the unit axes, so the point (0.2, 0.3, 0.1) has those numbers as weights and
        // 0.4 for probe 0.
        for (int32_t row = 0; row < 3; ++row)
        {
            cell.matrix[0 * 3 + row] = rows[row].x;
            cell.matrix[1 * 3 + row] = rows[row].y;
            cell.matrix[2 * 3 + row] = rows[row].z;
            // No constant part is needed, because the point is taken relative to d before the
            // matrix is applied.
            cell.matrix[3 * 3 + row] = 0.0f;
        }
        cells.push_back(cell);
    }

    // The triangle a, b, c moved out along the rays by t is the hull scaled by s = 1 + t about the centre; a point p
    // lies on it when s = q = (n.p - n.C) / (n.u0 - n.C). Cubic: (1 + t)^2 (q - (1 + t)) = 0 expanded;
    // quadratic: the linear factor alone.
    void AddOuter(int32_t a, int32_t b, int32_t c, bool cubic)
    {
        // Inside the hull the side test must be negative.
        const Vector3f& u0 = positions[a];
        // The swap means that the index order of the cell can differ from the arguments. Weights
        // have to be read in the order of cell.indices, as ExpectedWeights does.
        if (Dot(centre - u0, Cross(positions[c] - u0, positions[b] - u0)) > 0.0f)
            std::swap(b, c);
        LightProbeTetrahedron cell{};
        cell.indices[0] = a;
        cell.indices[1] = b;
        cell.indices[2] = c;
        // The fourth index names no probe in an outer cell. Its value picks the polynomial, -1 for
        // the cubic and -2 for the quadratic.
        cell.indices[3] = cubic ? -1 : -2;
        const Vector3f n = Cross(positions[b] - u0, positions[c] - u0);
        // After the winding step n points into the hull, so k is negative, and q = (n.p - nc) / k
        // is 1 on the triangle and grows outwards.
        const float k = Dot(u0 - centre, n);
        const float nc = Dot(n, centre);
        // A row of the matrix is one coefficient of the polynomial as a function of the point, v.p
        // + w, so a reader of the cell needs neither the hull centre nor the normal.
        auto setRow = [&](int32_t row, const Vector3f& v, float w) {
            cell.matrix[0 * 3 + row] = v.x;
            cell.matrix[1 * 3 + row] = v.y;
            cell.matrix[2 * 3 + row] = v.z;
            cell.matrix[3 * 3 + row] = w;
        };
        // Both forms have the root t = q - 1. The cubic adds a double root at t = -1, which is
        // smaller for a point outside the hull, so the largest root is the right one. For q = 1.5
        // the cubic is t^3 + 1.5 t^2 - 0.5, and t = 0.5 solves it.
        if (cubic)
        {
            // t^3 + (3 - q) t^2 + (3 - 2q) t + (1 - q)
            setRow(0, n * (-1.0f / k), 3.0f + nc / k);
            setRow(1, n * (-2.0f / k), 3.0f + 2.0f * nc / k);
            setRow(2, n * (-1.0f / k), 1.0f + nc / k);
        }
        else
        {
            // k t + (k - (n.p - n.C))
            setRow(0, Vector3f(0, 0, 0), 0.0f);
            // The linear factor is the same for any point. With the zero square term above it the
            // equation is linear, and its solution is minus row 2 over k.
            setRow(1, Vector3f(0, 0, 0), k);
            setRow(2, n * -1.0f, k + nc);
        }
        cells.push_back(cell);
    }

    // The face of a cell across from one vertex, sorted so that two cells can be compared whatever
    // their index order. The markers -1 and -2 both become -1: the cubic cell over (0, 1, 2) and
    // the quadratic one over (1, 2, 4) then share the face {-1, 1, 2}, the hull edge where they
    // meet.
    static std::vector<int32_t> Face(const LightProbeTetrahedron& cell, int32_t opposite)
    {
        std::vector<int32_t> face;
        for (int32_t v = 0; v < 4; ++v)
            if (v != opposite)
                face.push_back(cell.indices[v] < 0 ? -1 : cell.indices[v]);
        std::sort(face.begin(), face.end());
        return face;
    }

    // Fills neighbors[f] with the cell across the face opposite vertex f, or -1 when no cell
    // shares it. It has to run after the last Add call, since a cell added later would be missing
    // from the links.
    void LinkNeighbours()
    {
        for (size_t i = 0; i < cells.size(); ++i)
            for (int32_t f = 0; f < 4; ++f)
            {
                cells[i].neighbors[f] = -1;
                const std::vector<int32_t> face = Face(cells[i], f);
                for (size_t j = 0; j < cells.size() && cells[i].neighbors[f] < 0; ++j)
                    for (int32_t g = 0; g < 4 && j != i; ++g)
                        if (Face(cells[j], g) == face)
                        {
                            // The break leaves the loop over g, and the neighbour just set ends
                            // the loop over j, so the first match is the one that stays. In a
                            // closed mesh a face has a single partner.
                            cells[i].neighbors[f] = static_cast<int32_t>(j);
                            break;
                        }
            }
    }

    // Finds a cell by its probes in any order; the list is taken by value because it is sorted
    // here. Returns -1 when no cell matches, which a caller must rule out before using the result
    // as an index.
    int32_t FindCell(std::vector<int32_t> probes, bool outer) const
    {
        std::sort(probes.begin(), probes.end());
        for (size_t i = 0; i < cells.size(); ++i)
        {
            if ((cells[i].indices[3] < 0) != outer)
                continue;
            // Three indices for an outer cell, since its fourth is a marker and not a probe.
            std::vector<int32_t> own(cells[i].indices, cells[i].indices + (outer ? 3 : 4));
            std::sort(own.begin(), own.end());
            if (own == probes)
                return static_cast<int32_t>(i);
        }
        return -1;
    }

    // Weights of a point in a cell, in the cell's index order, from volumes (inner) or from the point taken back
    // to the hull triangle along the scaling (outer).
    std::array<float, 4> ExpectedWeights(int32_t cellIndex, const Vector3f& p) const
    {
        const LightProbeTetrahedron& cell = cells[static_cast<size_t>(cellIndex)];
        const Vector3f& a = positions[cell.indices[0]];
        const Vector3f& b = positions[cell.indices[1]];
        const Vector3f& c = positions[cell.indices[2]];
        if (cell.indices[3] >= 0)
        {
            const Vector3f& d = positions[cell.indices[3]];
            // A weight is the volume with that probe replaced by the point, over the whole volume.
            // The arguments keep their order, so the signs agree and the four weights add up to 1.
            // The matrix of the cell is not used, which makes this an independent check of it.
            const float whole = Volume(a, b, c, d);
            return {Volume(p, b, c, d) / whole, Volume(a, p, c, d) / whole, Volume(a, b, p, d) / whole,
                    Volume(a, b, c, p) / whole};
        }
        const Vector3f n = Cross(b - a, c - a);
        // The direction of n cancels in this quotient. For the floor triangle (0, 1, 2) and the
        // point (0.3, 0.2, -0.5), with the centre at z = 0.4, q is -0.9 / -0.4 = 2.25. The point
        // goes back to (0.356, 0.311, 0), and the weights are 0.356 for probe 1, 0.311 for probe 2
        // and 0.333 for probe 0.
        const float q = (Dot(n, p) - Dot(n, centre)) / (Dot(n, a) - Dot(n, centre));
        const Vector3f x = centre + (p - centre) * (1.0f / q);
        // Areas have no sign, so this holds for a point that comes back to a place within the
        // triangle; elsewhere the weights would add up to more than 1.
        const float whole = Magnitude(Cross(b - a, c - a));
        return {Magnitude(Cross(b - x, c - x)) / whole, Magnitude(Cross(c - x, a - x)) / whole,
                Magnitude(Cross(a - x, b - x)) / whole, 0.0f};
    }

    std::array<float, kLightProbeCoefficientCount> ExpectedSH(int32_t cellIndex, const std::array<float, 4>& w) const
    {
        const LightProbeTetrahedron& cell = cells[static_cast<size_t>(cellIndex)];
        std::array<float, kLightProbeCoefficientCount> sh{};
        // An outer cell blends three probes; its negative fourth index must not reach Coefficient.
        for (int32_t v = 0; v < (cell.indices[3] >= 0 ? 4 : 3); ++v)
            for (int32_t k = 0; k < kLightProbeCoefficientCount; ++k)
                sh[static_cast<size_t>(k)] += w[static_cast<size_t>(v)] * Coefficient(cell.indices[v], k);
        return sh;
    }
};

// Two tetrahedra over the shared face (1, 2, 3), closed by the six hull triangles; the ones on the first
// tetrahedron's side are cubic cells, the others quadratic.
ProbeMesh BipyramidMesh()
{
    // The tests rely on the order of the Add calls: cells 0 and 1 are the tetrahedra and 2 to 7
    // the outer cells. They use 2 as an outer cell to start from and 8 as the first index past the
    // end.
    ProbeMesh mesh({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(1, 1, 1)});
    mesh.AddInner(1, 2, 3, 0);
    mesh.AddInner(1, 2, 3, 4);
    mesh.AddOuter(1, 2, 0, true);
    mesh.AddOuter(2, 3, 0, true);
    mesh.AddOuter(1, 3, 0, true);
    mesh.AddOuter(1, 2, 4, false);
    mesh.AddOuter(2, 3, 4, false);
    mesh.AddOuter(1, 3, 4, false);
    mesh.LinkNeighbours();
    return mesh;
}

class LightProbesTest : public testing::Test
{
protected:
    void SetUp() override { StartRenderClassesWithMaterials(); }
    void TearDown() override
    {
        // A test may have put its settings in this slot. It is emptied before the classes stop, so
        // the next test does not find a pointer to an object of this one.
        GetManagerContext().SetManager(kLightmapSettingsSlot, nullptr);
        StopRenderClassesWithMaterials();
    }

    static LightProbes* NewProbes(const char* name = "Probes")
    {
        auto* probes = static_cast<LightProbes*>(
            Object::CreateFromClassID(ClassIDs::LightProbes, 0, kMemBaseObject, kCreateObjectDefault));
        probes->SetName(name);
        return probes;
    }
    static LightProbes* NewProbes(const ProbeMesh& mesh)
    {
        LightProbes* probes = NewProbes();
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot
        // be used in a function that returns one. A failed load is reported and the test goes on.
        EXPECT_TRUE(probes->SetProbeData(mesh.positions.data(), mesh.coefficients.data(), mesh.positions.size(),
                                         mesh.cells.data(), mesh.cells.size(), mesh.rays.data(), mesh.rays.size()));
        return probes;
    }
};

// The x, y, z and w of the vector are the weights of indices 0 to 3 of the cell. A tolerance of 0
// asks for equal values.
void ExpectWeights(const Vector4f& actual, const std::array<float, 4>& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected[0], tolerance);
    EXPECT_NEAR(actual.y, expected[1], tolerance);
    EXPECT_NEAR(actual.z, expected[2], tolerance);
    EXPECT_NEAR(actual.w, expected[3], tolerance);
}

void ExpectSH(const float* actual, const std::array<float, kLightProbeCoefficientCount>& expected, float tolerance)
{
    for (int32_t k = 0; k < kLightProbeCoefficientCount; ++k)
        EXPECT_NEAR(actual[k], expected[static_cast<size_t>(k)], tolerance) << "coefficient " << k;
}
} // namespace

TEST_F(LightProbesTest, ClassIsRegisteredUnderItsNameAndBase)
{
    EXPECT_EQ(ClassRegistry::FindClassIDByName("LightProbes"), 197);
    EXPECT_TRUE(IsDerivedFrom(ClassIDs::LightProbes, ClassIDs::NamedObject));
    LightProbes* probes = NewProbes();
    EXPECT_EQ(probes->GetProbeCount(), 0u);
    EXPECT_EQ(probes->GetTetrahedronCount(), 0u);
}

TEST_F(LightProbesTest, StoredFormIsByteExactWithTheMatrixStoredRowByRow)
{
    // Written by hand: the name, two probes, their coefficients, one cell and two rays.
    StoredBytes stored;
    stored.Int(2).Byte('L').Byte('P').Align();                        // m_Name "LP"
    stored.Int(2).Float(1).Float(2).Float(3).Float(-4).Float(5).Float(6.5f);   // bakedPositions
    stored.Int(2);                                                    // bakedCoefficients
    for (int32_t probe = 0; probe < 2; ++probe)
        for (int32_t k = 0; k < kLightProbeCoefficientCount; ++k)
            stored.Float(Coefficient(probe, k));
    // The geometry has no meaning, but the indices have to be ones a load accepts: the cell names
    // probes 0 and 1 of two, and its one neighbour is cell 0, itself.
    stored.Int(1).Int(0).Int(1).Int(0).Int(-1);                        // tetrahedra: indices, an outer cell
    stored.Int(-1).Int(-1).Int(-1).Int(0);                            // neighbours
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < 4; ++column)
            stored.Float(static_cast<float>(10 * row + column));       // e<row><column> = 10 row + column
    stored.Int(2).Float(0).Float(0).Float(1).Float(0).Float(-1).Float(0);   // hullRays

    LightProbes* probes = NewProbes("");
    // The number of bytes read must equal the input, so a field read too short or too long shows
    // even when the values look right.
    ASSERT_EQ(ReadObjectFromBytes(stored.bytes, *probes, 16, 0), stored.bytes.size());
    EXPECT_STREQ(probes->GetName(), "LP");
    ASSERT_EQ(probes->GetProbeCount(), 2u);
    EXPECT_EQ(probes->GetPositions()[1].x, -4.0f);
    EXPECT_EQ(probes->GetPositions()[1].z, 6.5f);
    // The last coefficient of the last probe, 226, which checks the stride of the sets up to the
    // end of the array.
    EXPECT_EQ(probes->GetCoefficients()[1].sh[26], Coefficient(1, 26));
    ASSERT_EQ(probes->GetTetrahedronCount(), 1u);
    const LightProbeTetrahedron& cell = probes->GetTetrahedra()[0];
    EXPECT_EQ(cell.indices[1], 1);
    EXPECT_EQ(cell.indices[3], -1);
    EXPECT_EQ(cell.neighbors[3], 0);
    // In memory column by column: e00, e10, e20, e01, ...
    const float columnOrder[12] = {0, 10, 20, 1, 11, 21, 2, 12, 22, 3, 13, 23};
    for (int32_t i = 0; i < 12; ++i)
        EXPECT_EQ(cell.matrix[i], columnOrder[i]) << i;
    // Row 2, column 1 is at index 1 * 3 + 2 = 5, where the table above has 21.
    EXPECT_EQ(cell.Element(2, 1), 21.0f);
    EXPECT_EQ(probes->GetHullRays()[1].y, -1.0f);
    // Writing must turn the matrix back to row order, so the bytes equal the input and not the
    // layout in memory.
    EXPECT_EQ(WriteObjectToBytes(*probes, 0), stored.bytes);

    const std::string tree = DumpStoredTypeTree(*probes);
    // Looked up as substrings, so the order of the lines and the nodes not listed are left
    // unchecked. The sizes follow from the fields: 27 floats make 108 bytes, and a cell of 4
    // indices, 4 neighbours and 12 floats makes 80.
    const char* expectedLines[] = {
        "  bakedPositions vector -1 0x1\n",
        "  bakedCoefficients vector -1 0x0\n",
        "  tetrahedra vector -1 0x1\n",
        "  hullRays vector -1 0x1\n",
        // The array flag reaches the elements' nodes; the positions' and rays' elements are math values.
        "data Vector3f 12 0x200001\n",
        "data LightmapData 108 0x0\n",
        "data Tetrahedron 80 0x1\n",
        "matrix Matrix3x4f 48 0x1\n",
        "sh[26] float 4 0x0\n",
        "neighbors[3] int 4 0x1\n",
        "e23 float 4 0x1\n",
    };
    for (const char* line : expectedLines)
        EXPECT_NE(tree.find(line), std::string::npos) << line << "\n" << tree;
}

TEST_F(LightProbesTest, DescriptionReadsTheSameProbesAsTheBytes)
{
    LightProbes* probes = NewProbes();
    // The set names one coefficient, and one that is left out has to read as zero, as the check of
    // sh[3] shows. There is one set for the one position, since fewer sets than probes would be
    // refused.
    ASSERT_EQ(ReadDescription(*probes, R"({"m_Name": "D", "bakedPositions": [{"x": 1, "y": 2, "z": 3}],
        "bakedCoefficients": [{"sh[4]": 7}], "tetrahedra": [], "hullRays": [{"x": 0, "y": 0, "z": -1}]})"),
              "");
    ASSERT_EQ(probes->GetProbeCount(), 1u);
    EXPECT_EQ(probes->GetPositions()[0].y, 2.0f);
    EXPECT_EQ(probes->GetCoefficients()[0].sh[4], 7.0f);
    EXPECT_EQ(probes->GetCoefficients()[0].sh[3], 0.0f);
    EXPECT_EQ(probes->GetHullRays()[0].z, -1.0f);
}

namespace
{
class LightProbesImageTest : public LightProbesTest
{
protected:
    void SetUp() override
    {
        LightProbesTest::SetUp();
        // The process ID and the test name keep tests that run at the same time from writing the
        // same file.
        path = testing::TempDir() + "light_probes_" + std::to_string(getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name() + ".res";
        // 8 bytes of padding, two positions, then one cell in its in-memory form.
        StoredBytes image;
        // The tests address the image by byte offset: the padding puts the positions at 8, their
        // 24 bytes end at 32, and the cell starts there and ends at 112. A field added or removed
        // here moves those offsets.
        image.Int(0).Int(0);
        image.Float(0.5f).Float(1.5f).Float(2.5f).Float(-1).Float(-2).Float(-3);
        image.Int(0).Int(1).Int(1).Int(0).Int(-1).Int(-1).Int(-1).Int(-1);
        // Element i holds the value i, so reading one element tells the order: row 1, column 2 is
        // at 2 * 3 + 1 and must be 7.
        for (int32_t i = 0; i < 12; ++i)
            image.Float(static_cast<float>(i));
        // The stream is a temporary and closes at the end of this statement, so the file is
        // written out before ResourceImage opens it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.bytes.data()),
                                                    static_cast<std::streamsize>(image.bytes.size()));
        resource = std::make_unique<ResourceImage>(path, false);
        // A plain pointer for the reader; the unique_ptr keeps the ownership.
        images[kResourceImageDefault] = resource.get();
    }
    void TearDown() override
    {
        // Arrays used in place point into this image, so the tests of this fixture delete their
        // probes before they end.
        resource.reset();
        std::remove(path.c_str());
        LightProbesTest::TearDown();
    }

    // Reads the four arrays from the bytes, each one from the image when its flag is set.
    size_t ReadArrays(LightProbes& probes, const std::vector<uint8_t>& stored, const bool fromImage[4])
    {
        std::vector<uint8_t> bytes = stored;
        // Room behind the data for the cacher's block. The reader is given the stored size, so the
        // added bytes do not count as data.
        bytes.resize(bytes.size() + 16);
        uint8_t* block = bytes.data();
        MemoryCacherReadBlocks cacher(&block, stored.size(), bytes.size());
        ByteStreamReader reader(0);
        reader.GetStream().Init(&cacher, 0, stored.size());
        reader.GetStream().SetResourceImages(images);
        // The arrays follow one another in the stream, so they have to be read in the order of the
        // StoredArray values: positions, coefficients, tetrahedra, rays.
        for (int32_t which = 0; which < 4; ++which)
        {
            // For a flagged array the bytes hold a count and an offset into the image in place of
            // the elements. The loop does not switch back, so a selection has to last for one
            // array, and the unflagged one after it is read inline.
            if (fromImage[which])
                reader.SelectResourceImage(kResourceImageDefault);
            probes.ReadStoredArray(reader, static_cast<LightProbes::StoredArray>(which));
        }
        return reader.GetStream().End();
    }

    std::string path;
    std::unique_ptr<ResourceImage> resource;
    ResourceImage* images[kResourceImageKindCount] = {};
};
} // namespace

TEST_F(LightProbesImageTest, ArraysFromTheImageAreUsedInPlaceAndNeverFreed)
{
    // Positions and cells from the image, coefficients and rays inline.
    StoredBytes stored;
    // Two positions at offset 8 of the image; further down, one cell at offset 32.
    stored.Int(2).Int(8);
    stored.Int(2);
    for (int32_t probe = 0; probe < 2; ++probe)
        for (int32_t k = 0; k < kLightProbeCoefficientCount; ++k)
            stored.Float(Coefficient(probe, k));
    stored.Int(1).Int(32);
    stored.Int(0);
    const bool fromImage[4] = {true, false, true, false};
    LightProbes* probes = NewProbes();
    // Storage owned before the image read is freed by it (the leak check would report it otherwise).
    const ProbeMesh owned({Vector3f(9, 9, 9), Vector3f(8, 8, 8), Vector3f(7, 7, 7)});
    ASSERT_TRUE(probes->SetProbeData(owned.positions.data(), owned.coefficients.data(), 3, nullptr, 0,
                                     owned.rays.data(), 3));
    // Makes sure that the array owns memory before the read; without that the switch to the image
    // would prove nothing about freeing it.
    ASSERT_TRUE(probes->GetPositions().OwnsStorage());
    ASSERT_EQ(ReadArrays(*probes, stored.bytes, fromImage), stored.bytes.size());
    ASSERT_EQ(probes->GetProbeCount(), 2u);
    // Equal addresses show that the elements are used where they lie; equal values would also pass
    // for a copy.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(probes->GetPositions().Data()), resource->GetData() + 8);
    EXPECT_FALSE(probes->GetPositions().OwnsStorage());
    EXPECT_EQ(probes->GetPositions()[1].z, -3.0f);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(probes->GetTetrahedra().Data()), resource->GetData() + 32);
    EXPECT_FALSE(probes->GetTetrahedra().OwnsStorage());
    EXPECT_EQ(probes->GetTetrahedra()[0].Element(1, 2), 7.0f);   // the image holds the in-memory column order
    EXPECT_TRUE(probes->GetCoefficients().OwnsStorage());
    // The check covers arrays from both sources: the cell in the image names probes 0 and 1, and
    // there are two coefficient sets for the two probes.
    EXPECT_TRUE(probes->CheckLoadedData());
    // Destroying the asset leaves the image's bytes alone (the sanitizer build reports a bad free).
    DeleteObjectNow(probes);
    // Byte 31 of the image, the high byte of the sixth float in little-endian order.
    EXPECT_EQ(resource->GetData()[8 + 4 * 5 + 3], 0xc0);   // -3.0f's top byte, still in place
}

TEST_F(LightProbesImageTest, AnImageRangePastTheImageLeavesTheArrayEmpty)
{
    struct Case
    {
        const char* name;
        int32_t count;
        int32_t offset;
    };
    // The image is 112 bytes long and a position takes 12. 1000 positions need 12000 bytes, and
    // 0x7fffffff of them need more than 32 bits can count, so a size worked out in 32 bits would
    // wrap.
    const Case cases[] = {{"offset past the image", 1, 4096}, {"count past the image", 1000, 8},
                          {"count whose size overflows", 0x7fffffff, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StoredBytes stored;
        // After the count and the offset come three zero counts, so the other arrays are empty and
        // the message can be about nothing but the positions.
        stored.Int(c.count).Int(c.offset).Int(0).Int(0).Int(0);
        const bool fromImage[4] = {true, false, false, false};
        LogCapture capture;
        LightProbes* probes = NewProbes();
        ReadArrays(*probes, stored.bytes, fromImage);
        EXPECT_EQ(probes->GetProbeCount(), 0u);
        EXPECT_TRUE(capture.Contains("Resource image data out of range in '" + path + "'"));
        DeleteObjectNow(probes);
    }
}

TEST_F(LightProbesTest, FilesWhoseCellsLeaveTheirArraysAreRefusedWithOneLine)
{
    // One probe-consistent base: four probes, four coefficient sets, one inner cell, four rays.
    auto build = [](int32_t probeIndex, int32_t neighbour, int32_t coefficientSets) {
        StoredBytes stored;
        stored.Int(3).Byte('B').Byte('a').Byte('d').Align();
        stored.Int(4);
        // Puts a 1 where the axis equals the probe number, at i = 0, 4 and 8. That gives the three
        // unit points and, since i / 3 is 3 for the last probe and no axis has that number, the
        // origin as the fourth.
        for (int32_t i = 0; i < 12; ++i)
            stored.Float(static_cast<float>(i % 3 == i / 3 ? 1 : 0));
        stored.Int(coefficientSets);
        for (int32_t i = 0; i < coefficientSets * kLightProbeCoefficientCount; ++i)
            stored.Float(1);
        // Three sound probe indices and the one under test, then four neighbours with the one
        // under test in second place. -1 is the legal value for no neighbour.
        stored.Int(1).Int(0).Int(1).Int(2).Int(probeIndex).Int(-1).Int(neighbour).Int(-1).Int(-1);
        for (int32_t i = 0; i < 12; ++i)
            stored.Float(0);
        stored.Int(0);
        return stored.bytes;
    };
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // Each row spoils one value of the sound base, so its message has one cause. With a single
    // cell the legal neighbours are -1 and 0, which makes 1 the first index past the end.
    const Case cases[] = {
        {"a probe index past the probes", build(7, -1, 4),
         "The light probes 'Bad' are refused: tetrahedron 0 names probe 7 of 4"},
        {"a neighbour past the cells", build(3, 1, 4),
         "The light probes 'Bad' are refused: tetrahedron 0 names neighbour 1 of 1"},
        {"a neighbour below -1", build(3, -5, 4),
         "The light probes 'Bad' are refused: tetrahedron 0 names neighbour -5 of 1"},
        {"fewer coefficient sets than probes", build(3, -1, 3),
         "The light probes 'Bad' are refused: 3 coefficient sets for 4 probes"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        LightProbes* probes = NewProbes("");
        ReadObjectFromBytes(c.bytes, *probes, 64, 0);
        EXPECT_EQ(capture.Count("are refused"), 1);
        EXPECT_TRUE(capture.Contains(c.message)) << capture.All();
        // A refusal empties the whole asset, sound positions included, so no walk can start on
        // half of the data.
        EXPECT_EQ(probes->GetTetrahedronCount(), 0u);
        EXPECT_EQ(probes->GetProbeCount(), 0u);
        DeleteObjectNow(probes);
    }
    // The sound base reads without a message.
    LogCapture capture;
    // Without this check the cases above would also pass for a reader that refuses whatever it is
    // given.
    LightProbes* probes = NewProbes("");
    EXPECT_EQ(ReadObjectFromBytes(build(3, -1, 4), *probes, 64, 0), build(3, -1, 4).size());
    EXPECT_EQ(capture.Count("are refused"), 0);
    EXPECT_EQ(probes->GetTetrahedronCount(), 1u);
}

TEST_F(LightProbesTest, CountsPastTheBytesLeaveTheArraysEmpty)
{
    const int32_t counts[] = {1000, 0x7fffffff, -1};
    for (int32_t count : counts)
    {
        SCOPED_TRACE(count);
        StoredBytes stored;
        // A name of length 0, then the count under test over the 12 bytes of a single position.
        // The counts are one too large for the data, the largest int and a negative one.
        stored.Int(0).Int(count).Float(1).Float(2).Float(3);
        LogCapture capture;
        LightProbes* probes = NewProbes();
        ReadObjectFromBytes(stored.bytes, *probes, 64, 0);
        EXPECT_TRUE(capture.Contains("is corrupted")) << capture.All();
        EXPECT_EQ(probes->GetProbeCount(), 0u);
        EXPECT_EQ(probes->GetTetrahedronCount(), 0u);
        DeleteObjectNow(probes);
    }
}

TEST_F(LightProbesTest, PointsInsideTheHullBlendTheFourProbesOfTheirTetrahedron)
{
    const ProbeMesh mesh = BipyramidMesh();
    LightProbes* probes = NewProbes(mesh);
    const int32_t first = mesh.FindCell({0, 1, 2, 3}, false);
    const int32_t second = mesh.FindCell({1, 2, 3, 4}, false);
    struct Case
    {
        const char* name;
        Vector3f point;
        int32_t start;
        int32_t expectedCell;
    };
    // The tetrahedra meet in the plane x + y + z = 1. The face point adds up to 1 in exact binary
    // fractions, so its weight for the far probe is 0 without a rounding error to either side.
    // (0.2, 0.3, 0.1) adds up to 0.6, in the first, and (0.75, 0.5, 0.625) to 1.875, in the
    // second.
    const Case cases[] = {
        // On the shared face: ties count as inside, so the first cell tried keeps it.
        {"on the shared face from the first", Vector3f(0.5f, 0.25f, 0.25f), first, first},
        {"on the shared face from the second", Vector3f(0.5f, 0.25f, 0.25f), second, second},
        {"inside the first from the second", Vector3f(0.2f, 0.3f, 0.1f), second, first},
        {"inside the second from the first", Vector3f(0.75f, 0.5f, 0.625f), first, second},
        {"inside the second from an outer cell", Vector3f(0.75f, 0.5f, 0.625f), 2, second},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        float sh[kLightProbeCoefficientCount];
        Vector4f weights;
        float t = 0.0f;
        // Goes in as the cell to start from and comes back as the cell the walk ended on.
        int32_t cell = c.start;
        probes->Interpolate(c.point, nullptr, sh, cell, weights, t);
        EXPECT_EQ(cell, c.expectedCell);
        // For (0.75, 0.5, 0.625) the weights of probes 1, 2, 3 and 4 come to 0.3125, 0.0625,
        // 0.1875 and 0.4375.
        const std::array<float, 4> expected = mesh.ExpectedWeights(c.expectedCell, c.point);
        ExpectWeights(weights, expected, 1e-5f);
        EXPECT_GE(std::min({weights.x, weights.y, weights.z, weights.w}), 0.0f);
        // The tolerance is wider than for the weights because the coefficients run into the
        // hundreds, and an error in a weight is multiplied by them.
        ExpectSH(sh, mesh.ExpectedSH(c.expectedCell, expected), 1e-3f);
    }
}

TEST_F(LightProbesTest, PointsOutsideTheHullBlendThreeProbesInCubicAndQuadraticCells)
{
    const ProbeMesh mesh = BipyramidMesh();
    LightProbes* probes = NewProbes(mesh);
    struct Case
    {
        const char* name;
        Vector3f point;
        // In any order, as FindCell sorts it.
        std::vector<int32_t> triangle;
        bool cubic;
    };
    const Case cases[] = {
        {"below the floor triangle (cubic)", Vector3f(0.3f, 0.2f, -0.5f), {0, 1, 2}, true},
        {"beyond the far triangle (quadratic)", Vector3f(1.2f, 1.1f, 0.6f), {1, 2, 4}, false},
        {"beside the side triangle (cubic)", Vector3f(-0.6f, 0.2f, 0.3f), {0, 2, 3}, true},
    };
    // The two inner cells. One of them is the tetrahedron the triangle belongs to and the other is
    // not, so the result must not depend on the route.
    const int32_t starts[] = {0, 1};
    for (const Case& c : cases)
        for (int32_t start : starts)
        {
            SCOPED_TRACE(std::string(c.name) + " from cell " + std::to_string(start));
            const int32_t expectedCell = mesh.FindCell(c.triangle, true);
            // FindCell gives -1 for a triangle that is not in the mesh, and the result is used as
            // an index below.
            ASSERT_GE(expectedCell, 0);
            EXPECT_EQ(mesh.cells[static_cast<size_t>(expectedCell)].indices[3] == -1, c.cubic);
            float sh[kLightProbeCoefficientCount];
            Vector4f weights;
            float t = 0.0f;
            int32_t cell = start;
            probes->Interpolate(c.point, nullptr, sh, cell, weights, t);
            EXPECT_EQ(cell, expectedCell);
            const std::array<float, 4> expected = mesh.ExpectedWeights(expectedCell, c.point);
            ExpectWeights(weights, expected, 1e-4f);
            EXPECT_EQ(weights.w, 0.0f);
            // t moves the triangle onto the point: the hull scaled by 1 + t about the centre.
            const LightProbeTetrahedron& outer = mesh.cells[static_cast<size_t>(expectedCell)];
            const Vector3f& u0 = mesh.positions[outer.indices[0]];
            const Vector3f n = Cross(mesh.positions[outer.indices[1]] - u0, mesh.positions[outer.indices[2]] - u0);
            const float q = (Dot(n, c.point) - Dot(n, mesh.centre)) / (Dot(n, u0) - Dot(n, mesh.centre));
            // In the floor case q is 2.25, so t is 1.25.
            EXPECT_NEAR(t, q - 1.0f, 1e-4f);
            // A weight error of 1e-4 times coefficients of up to about 500 gives errors near 0.05.
            ExpectSH(sh, mesh.ExpectedSH(expectedCell, expected), 0.05f);
        }
}

TEST_F(LightProbesTest, OuterCellRootsFollowTheirPolynomials)
{
    // A floor triangle over downward rays, with constant polynomial coefficients: the triangle moved down by t.
    ProbeMesh mesh({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)});
    // With one direction for the three rays the triangle is shifted and not scaled, so t is the
    // depth below the floor and the weights are the same at any depth.
    mesh.rays.assign(3, Vector3f(0, 0, -1));
    struct Case
    {
        const char* name;
        int32_t kind;        // -1 cubic, -2 quadratic
        // The solver reads them as t^3 + a t^2 + b t + c for the cubic and a t^2 + b t + c for the
        // quadratic.
        float a, b, c;
        // 0 where the polynomial has no real root or no t in it, which leaves the triangle in
        // place.
        float expectedT;
    };
    const Case cases[] = {
        {"cubic with three real roots takes the largest", -1, 2, -5, -6, 2},   // (t - 2)(t + 1)(t + 3)
        {"cubic with one real root", -1, -2, 1, -2, 2},                        // (t - 2)(t^2 + 1)
        {"quadratic", -2, 2, -2, -4, 2},                                       // 2 (t - 2)(t + 1)
        {"quadratic without a real root", -2, 1, 0, 1, 0},
        {"linear", -2, 0, 4, -6, 1.5f},
        {"constant", -2, 0, 0, 5, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LightProbeTetrahedron cell{};
        cell.indices[0] = 0;
        cell.indices[1] = 1;
        cell.indices[2] = 2;
        cell.indices[3] = c.kind;
        for (int32_t& n : cell.neighbors)
            n = -1;
        // The fourth column is the constant part of the three rows. The other columns stay zero,
        // so the polynomial is the same wherever the point is.
        cell.matrix[9] = c.a;
        cell.matrix[10] = c.b;
        cell.matrix[11] = c.c;
        LightProbes* probes = NewProbes();
        ASSERT_TRUE(probes->SetProbeData(mesh.positions.data(), mesh.coefficients.data(), 3, &cell, 1,
                                         mesh.rays.data(), 3));
        // Below the floor at the depth of the expected root: barycentric (0.5, 0.2, 0.3) of the moved triangle.
        const Vector3f point(0.2f, 0.3f, -c.expectedT);
        Vector4f weights;
        // A value that no case expects, so a t left unwritten shows.
        float t = -99.0f;
        probes->ComputeOuterCellWeights(probes->GetTetrahedra()[0], point, weights, t);
        EXPECT_NEAR(t, c.expectedT, 1e-5f);
        ExpectWeights(weights, {0.5f, 0.2f, 0.3f, 0.0f}, 1e-5f);
        // Above the floor is inside the hull: step through neighbour 3, t the side value.
        probes->ComputeOuterCellWeights(probes->GetTetrahedra()[0], Vector3f(0.2f, 0.3f, 0.25f), weights, t);
        // The -1 in the last place is the lowest of the four weights, and that is what sends a
        // walk through neighbour 3.
        ExpectWeights(weights, {0, 0, 0, -1}, 0.0f);
        // The normal (c - a) x (b - a) is (0, 0, -1), so a point 0.25 above the floor gives -0.25.
        EXPECT_FLOAT_EQ(t, -0.25f);
        DeleteObjectNow(probes);
    }
}

TEST_F(LightProbesTest, TheWalkStartsAtTheGivenTheRememberedOrTheFirstCell)
{
    const ProbeMesh mesh = BipyramidMesh();
    LightProbes* probes = NewProbes(mesh);
    auto* renderer = static_cast<Renderer*>(
        Object::CreateFromClassID(ClassIDs::MeshRenderer, 0, kMemBaseObject, kCreateObjectDefault));
    // On the shared face the walk ends where it starts, so the end shows the start.
    const Vector3f face(0.5f, 0.25f, 0.25f);
    struct Case
    {
        const char* name;
        int32_t given;
        bool withRenderer;
        int32_t remembered;
        int32_t expected;
    };
    // The order of preference is the index given, then the one the renderer remembers, then cell
    // 0. The mesh has eight cells, so 8 is the first index out of range. The last row remembers 1
    // but passes no renderer, so that 1 must have no effect.
    const Case cases[] = {
        {"a valid given index wins", 1, true, 0, 1},
        {"never interpolated: the remembered cell", -1, true, 1, 1},
        {"remembered out of range too: cell 0", -1, true, 42, 0},
        {"given past the cells without a renderer: cell 0", 8, false, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set again for each row, because the walk of the row before stored the cell it found.
        renderer->SetLightProbeTetrahedronHint(c.remembered);
        float sh[kLightProbeCoefficientCount];
        Vector4f weights;
        float t = 0.0f;
        int32_t cell = c.given;
        probes->Interpolate(face, c.withRenderer ? renderer : nullptr, sh, cell, weights, t);
        EXPECT_EQ(cell, c.expected);
        // The cell found is remembered by the renderer.
        EXPECT_EQ(renderer->GetLightProbeTetrahedronHint(), c.withRenderer ? c.expected : c.remembered);
    }
}

TEST_F(LightProbesTest, SwingingAndLoopingWalksEndOnACellTheyVisited)
{
    // Hand-made cells whose weights all send the walk through neighbour 0; cell i's weight 0 is -(i + 1) at the
    // point, so the weights show which cell the walk ended on.
    auto cellSendingTo = [](int32_t index, int32_t next) {
        LightProbeTetrahedron cell{};
        cell.indices[0] = 0;
        cell.indices[1] = 1;
        cell.indices[2] = 2;
        cell.indices[3] = 3;
        cell.neighbors[0] = next;
        cell.neighbors[1] = cell.neighbors[2] = cell.neighbors[3] = -1;
        // The one element of the matrix that is not zero. With the offset (1, 0, 0) from probe 3
        // the weights of cell i are -(i + 1), 0, 0 and i + 2, so the first is the one negative
        // weight and the walk has to take neighbour 0.
        cell.matrix[0] = -static_cast<float>(index + 1);   // e00
        return cell;
    };
    struct Case
    {
        const char* name;
        // Its length is the number of cells and with it the limit on steps. In the swinging row
        // cells 2 to 5 are not reached; they raise the limit to six, where a walk that did not
        // notice the swing would end on cell 1.
        std::vector<int32_t> next;   // cell i's neighbour 0
        int32_t expectedCell;
    };
    // In the third row the four steps visit 0, 1, 2 and 0 again. In the last row the walk stays on
    // cell 1, because the neighbour it should go to is -1.
    const Case cases[] = {
        // 0 -> 1 -> 0: back on the cell of two steps before, long before the limit of six steps.
        {"swinging between two cells", {1, 0, -1, -1, -1, -1}, 0},
        // 0 -> 1 -> 2 -> 0 -> ...: three steps for three cells end on the third.
        {"a loop of three cells", {1, 2, 0}, 2},
        {"a loop of three in four cells", {1, 2, 0, -1}, 0},
        {"a neighbour that leaves the mesh", {1, -1}, 1},
    };
    const ProbeMesh base({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<LightProbeTetrahedron> cells;
        for (size_t i = 0; i < c.next.size(); ++i)
            cells.push_back(cellSendingTo(static_cast<int32_t>(i), c.next[i]));
        LightProbes* probes = NewProbes();
        // The cells are inner ones, so no hull rays are passed.
        ASSERT_TRUE(probes->SetProbeData(base.positions.data(), base.coefficients.data(), 4, cells.data(),
                                         cells.size(), nullptr, 0));
        float sh[kLightProbeCoefficientCount];
        Vector4f weights;
        float t = 0.0f;
        int32_t cell = 0;
        // d = (1, 0, 0) from probe 3.
        probes->Interpolate(Vector3f(1, 0, 1), nullptr, sh, cell, weights, t);
        EXPECT_EQ(cell, c.expectedCell);
        // For cell 0 the weights are (-1, 0, 0, 2), so coefficient 5 comes to -105 + 2 * 405 =
        // 705, beyond the values of both probes. Clamping the weights would fail the check.
        const float w0 = -static_cast<float>(c.expectedCell + 1);
        ExpectWeights(weights, {w0, 0, 0, 1 - w0}, 0.0f);
        // The blend uses the partly negative weights as they are.
        EXPECT_FLOAT_EQ(sh[5], w0 * Coefficient(0, 5) + (1 - w0) * Coefficient(3, 5));
        DeleteObjectNow(probes);
    }
}

TEST_F(LightProbesTest, NoProbesGiveZeroSHAndNoCell)
{
    LightProbes* probes = NewProbes();
    float sh[kLightProbeCoefficientCount];
    // The outputs start with values other than the expected ones, so the checks fail if a call
    // without probes leaves them untouched.
    std::fill(sh, sh + kLightProbeCoefficientCount, 5.0f);
    Vector4f weights(1, 1, 1, 1);
    float t = 3.0f;
    int32_t cell = 4;
    probes->Interpolate(Vector3f(1, 2, 3), nullptr, sh, cell, weights, t);
    EXPECT_EQ(cell, -1);
    ExpectWeights(weights, {0, 0, 0, 0}, 0.0f);
    for (float value : sh)
        EXPECT_EQ(value, 0.0f);
    // And the scene has none: no lightmap settings, then settings without probes.
    EXPECT_EQ(GetLightProbes(), nullptr);
    EXPECT_FALSE(SceneHasLightProbes());
    auto* settings = static_cast<LightmapSettings*>(
        Object::CreateFromClassID(ClassIDs::LightmapSettings, 0, kMemBaseObject, kCreateObjectDefault));
    GetManagerContext().SetManager(kLightmapSettingsSlot, settings);
    EXPECT_EQ(GetLightProbes(), nullptr);
    settings->SetLightProbesRef(PPtr<LightProbes>(probes));
    EXPECT_EQ(GetLightProbes(), probes);
    // The asset is found but has no tetrahedra to walk, so the scene counts as one without probes.
    EXPECT_FALSE(SceneHasLightProbes());
}

namespace
{
// Sets the type in both places that hold it. The auto mode is the one whose light can be left to
// the probes, which the selection tests switch on and off.
VisibleLight AutoSun()
{
    VisibleLight light;
    light.type = kLightDirectional;
    light.source.type = kLightDirectional;
    light.source.intensity = 1.0f;
    light.source.lightToWorld.SetIdentity();
    light.onScreen = true;
    light.lightmappingMode = kLightmappingAuto;
    return light;
}

class LightProbeSelectionTest : public LightProbesTest
{
protected:
    void SetUp() override
    {
        LightProbesTest::SetUp();
        settings = static_cast<LightmapSettings*>(
            Object::CreateFromClassID(ClassIDs::LightmapSettings, 0, kMemBaseObject, kCreateObjectDefault));
        GetManagerContext().SetManager(kLightmapSettingsSlot, settings);
        probes = NewProbes(mesh);
        settings->SetLightProbesRef(PPtr<LightProbes>(probes));
        renderer = static_cast<Renderer*>(
            Object::CreateFromClassID(ClassIDs::MeshRenderer, 0, kMemBaseObject, kCreateObjectDefault));
        renderer->SetUseLightProbes(true);
        // The node names its renderer by pointer and by ID. The probe lookup goes by the ID: the
        // case of the intermediate renderer sets it to 0 and leaves the pointer.
        node.renderer = renderer;
        node.rendererID = renderer->GetInstanceID();
        // Centre inside the first tetrahedron.
        node.worldAABB = AABB(Vector3f(0.25f, 0.125f, 0.5f), Vector3f(0.1f, 0.1f, 0.1f));
        node.localAABB = node.worldAABB;
        // The set holds this one light, as its main light, and indices stays empty, so a selection
        // has no other light to give.
        set.lights.PushBack(AutoSun());
        set.hasMainLight = true;
    }

    // Runs the selection for the node and returns a reference into buffer. The next call clears
    // the buffer, so a result must be used up before Select is called again.
    const ObjectLightSelection& Select(bool dualLightmaps = false)
    {
        ForwardLightRequest request;
        request.lightIndices = indices;
        request.lights = &set;
        request.node = &node;
        request.dualLightmaps = dualLightmaps;
        request.maxPixelLights = 1;
        request.ambient = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
        buffer.clear();
        SelectForwardLights(buffer, request);
        return SelectionAt(buffer, 0);
    }

    // Ambient in coefficient 0, plus the blend at the point in the cell.
    std::array<float, kLightProbeCoefficientCount> ExpectedSH(const Vector3f& point, int32_t cell) const
    {
        std::array<float, kLightProbeCoefficientCount> sh = mesh.ExpectedSH(cell, mesh.ExpectedWeights(cell, point));
        // Must match the ambient colour in Select. The three channels go into the first three
        // coefficients: 0.25 * 2 * 1.7724539 is about 0.886.
        const float ambient[3] = {0.25f, 0.5f, 0.75f};
        for (int32_t channel = 0; channel < 3; ++channel)
            sh[static_cast<size_t>(channel)] += ambient[channel] * 2.0f * 1.7724539f;
        return sh;
    }

    // Built together with the fixture object, so it is ready when SetUp makes the probes from it.
    ProbeMesh mesh = BipyramidMesh();
    LightmapSettings* settings = nullptr;
    LightProbes* probes = nullptr;
    Renderer* renderer = nullptr;
    VisibleNode node;
    VisibleLightSet set;
    std::vector<int32_t> indices;
    LightSelectionBuffer buffer;
};
} // namespace

TEST_F(LightProbeSelectionTest, ARendererUsingProbesAddsTheirSHAtItsBoundsCentreOrItsAnchor)
{
    const int32_t first = mesh.FindCell({0, 1, 2, 3}, false);
    const int32_t second = mesh.FindCell({1, 2, 3, 4}, false);
    // -1 is out of range, so the walk starts at cell 0.
    renderer->SetLightProbeTetrahedronHint(-1);
    const ObjectLightSelection& centred = Select();
    ExpectSH(centred.sh, ExpectedSH(node.worldAABB.m_Center, first), 1e-3f);
    // The cell found is remembered for the next frame.
    EXPECT_EQ(renderer->GetLightProbeTetrahedronHint(), first);

    GameObject* anchorObject = CreateGameObjectWithComponents("Anchor", {"Transform"});
    Transform* anchor = anchorObject->FindTransform();
    // The coordinates add up to 2.25, past the shared plane at 1, so the anchor lies in the second
    // tetrahedron while the node's box stays in the first. A blend taken at the box would not
    // match.
    const Vector3f anchorPosition(0.75f, 0.75f, 0.75f);
    // No parent is set, so the local position is also the world position.
    anchor->SetLocalPosition(anchorPosition);
    renderer->SetLightProbeAnchor(PPtr<Transform>(anchor));
    const ObjectLightSelection& anchored = Select();
    ExpectSH(anchored.sh, ExpectedSH(anchorPosition, second), 1e-3f);
    EXPECT_EQ(renderer->GetLightProbeTetrahedronHint(), second);
}

TEST_F(LightProbeSelectionTest, AnAutoLightmappedMainLightIsLeftToTheProbesUnlessDualLightmapsAreUsed)
{
    // Without dual lightmaps the light's share is expected to come through the probes; giving it
    // as main light as well would count it twice.
    EXPECT_EQ(Select(false).mainLight, nullptr);
    EXPECT_EQ(Select(true).mainLight, &set.lights[0]);
    // A real-time main light stays main.
    set.lights[0].lightmappingMode = kLightmappingRealtimeOnly;
    EXPECT_EQ(Select(false).mainLight, &set.lights[0]);
}

TEST_F(LightProbeSelectionTest, RenderersAndScenesThatDoNotUseProbesGetOnlyTheirLights)
{
    struct Case
    {
        const char* name;
        bool useProbes;
        bool intermediate;   // no component renderer behind the node
        bool tetrahedra;
    };
    // The third row strips the tetrahedra from the shared asset for good, so a row that needs them
    // has to come before it.
    const Case cases[] = {
        {"a renderer without m_UseLightProbes", false, false, true},
        {"an intermediate renderer", true, true, true},
        {"a scene whose probes have no tetrahedra", true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        renderer->SetUseLightProbes(c.useProbes);
        renderer->SetLightProbeTetrahedronHint(-1);
        node.rendererID = c.intermediate ? 0 : renderer->GetInstanceID();
        if (!c.tetrahedra)
            ASSERT_TRUE(probes->SetProbeData(mesh.positions.data(), mesh.coefficients.data(),
                                             mesh.positions.size(), nullptr, 0, nullptr, 0));
        const ObjectLightSelection& s = Select();
        // The auto main light stays the object's, and the SH is the ambient term alone.
        EXPECT_EQ(s.mainLight, &set.lights[0]);
        const float ambient[3] = {0.25f, 0.5f, 0.75f};
        for (int32_t k = 0; k < kSHCoefficientCount; ++k)
            EXPECT_FLOAT_EQ(s.sh[k], k < 3 ? ambient[k] * 2.0f * 1.7724539f : 0.0f) << k;
        // Still -1, which shows that no walk ran, as a walk would have stored the cell it found.
        EXPECT_EQ(renderer->GetLightProbeTetrahedronHint(), -1);
        EXPECT_EQ(FindLightProbeRenderer(node.rendererID), nullptr);
    }
}

TEST_F(LightProbesImageTest, AnImageOffsetOffTheElementsAlignmentIsRefused)
{
    StoredBytes stored;
    // Offset 10 is not a multiple of the 4 bytes of a float. The 12 bytes from there still lie
    // within the 112 of the image, so alignment is the one reason to refuse them.
    stored.Int(1).Int(10).Int(0).Int(0).Int(0);
    const bool fromImage[4] = {true, false, false, false};
    LogCapture capture;
    LightProbes* probes = NewProbes();
    ReadArrays(*probes, stored.bytes, fromImage);
    EXPECT_EQ(probes->GetProbeCount(), 0u);
    EXPECT_TRUE(capture.Contains("Light probe data in a resource image is not aligned to its elements")) << capture.All();
    DeleteObjectNow(probes);
}
