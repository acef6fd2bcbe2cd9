/*
 * Compares TMatrix with an independent reference built from rotations, products and inverses in
 * double precision, and otherwise with properties such as orthonormal rows and right-handedness.
 * Matrices are stored row by row and points multiply from the left as row vectors, so translation
 * sits in the fourth row and a product applies its left factor first. Several tests fill a matrix
 * with stray values before calling a setter, to show which elements it writes and which it leaves
 * alone.
 */
#include "core/math/TMatrix.h"

#include "MathReference.h"
#include "core/math/TBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace {

// Meant for elements of about 1, such as sines and cosines; tests with larger values or longer
// chains of arithmetic use wider limits of their own.
constexpr double g_Tolerance = 2e-6;

TMatrix FromRef(const TRef4x4& r)
{
    TMatrix m;
    // Element i belongs to row i / 4 and column i % 4, so index 11 is row 2, column 3. The cast
    // rounds to float, so tests that need an exact reference read it back from the finished matrix
    // with RefFromMatrix.
    for (int i = 0; i < 16; ++i)
        m.m[i] = static_cast<float>(r[i / 4][i % 4]);
    return m;
}

// A rigid transform: a rotation about an axis, then a translation.
TMatrix Rigid(const TRef3& axis, double degrees, float tx, float ty, float tz)
{
    TMatrix m = FromRef(RefRotation(axis, degrees * g_Pi / 180.0));
    // Row 3 holds the translation. InvertRigid and MultiplyInverseRigid are tested on matrices of
    // this form, as a rotation's inverse is its transpose.
    m.SetRow(3, TVector(tx, ty, tz, 1.0f));
    return m;
}

TMatrix RandomMatrix(std::mt19937& generator, float spread)
{
    // The standard fixes the output of mt19937 but not how a distribution turns it into floats, so
    // the matrices may differ between libraries. Tolerances must not be tuned to one particular
    // set.
    std::uniform_real_distribution<float> value(-spread, spread);
    TMatrix m;
    for (float& element : m.m)
        element = value(generator);
    return m;
}

TEST(TMatrix, DiagonalConstructorAndRows)
{
    const TMatrix m(2.0f);
    // The diagonal is at 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.m[i], i % 5 == 0 ? 2.0f : 0.0f);
    TMatrix n(1.0f);
    n.SetRow(2, TVector(1.0f, 2.0f, 3.0f, 4.0f));
    ExpectVectorNear(n.GetRow(2), TVector(1.0f, 2.0f, 3.0f, 4.0f), 0.0f);
    EXPECT_EQ(n.m[11], 4.0f);
}

TEST(TMatrix, AxisRotationsTurnByTheRightHandRule)
{
    struct TCase
    {
        // Pointers to members let one loop drive the three setters against the axis each should
        // turn about.
        void (TMatrix::*set)(float);
        TRef3 axis;
    };
    const TCase cases[] = {
        {&TMatrix::SetRotationX, {1.0, 0.0, 0.0}},
        {&TMatrix::SetRotationY, {0.0, 1.0, 0.0}},
        {&TMatrix::SetRotationZ, {0.0, 0.0, 1.0}},
    };
    for (const TCase& c : cases)
    {
        for (float degrees : {0.0f, 30.0f, -75.0f, 90.0f, 200.0f})
        {
            TMatrix m;
            m.m[13] = 5.0f; // the whole matrix is set
            (m.*c.set)(degrees);
            ExpectMatrixNear(m, RefRotation(c.axis, degrees * g_Pi / 180.0), g_Tolerance);
        }
    }
}

TEST(TMatrix, RotationZOf90TurnsXIntoY)
{
    TMatrix m;
    m.SetRotationZ(90.0f);
    const TVector x(1.0f, 0.0f, 0.0f);
    // The column of calls shows the convention: TransformPoint and RotateVector turn forward,
    // while TransformVector multiplies by the transpose, which for a rotation is the inverse, so x
    // goes to -y.
    ExpectVectorNear(m.TransformPoint(x), TVector(0.0f, 1.0f, 0.0f), 1e-6f);
    ExpectVectorNear(m.RotateVector(x), TVector(0.0f, 1.0f, 0.0f), 1e-6f);
    ExpectVectorNear(m.TransformVector(x), TVector(0.0f, -1.0f, 0.0f), 1e-6f);
}

TEST(TMatrix, ComposedRotationsApplyXThenYThenZ)
{
    const float angles[][3] = {{30.0f, 45.0f, 60.0f}, {-120.0f, 10.0f, 275.0f}, {0.0f, 90.0f, 0.0f}};
    for (const auto& a : angles)
    {
        TMatrix xyz;
        xyz.SetRotationXYZ(a[0], a[1], a[2]);
        TMatrix pitchYaw;
        pitchYaw.SetRotationPitchYaw(a[0], a[1]);
        const TRef3 p{0.3, -1.2, 2.5};
        // Each turn is about a fixed world axis, in the order x, y, z. The value is saved after y,
        // since pitch and yaw are the same chain without the last turn.
        TRef3 turned = RefRotate(p, {1.0, 0.0, 0.0}, a[0] * g_Pi / 180.0);
        turned = RefRotate(turned, {0.0, 1.0, 0.0}, a[1] * g_Pi / 180.0);
        const TRef3 pitchYawTurned = turned;
        turned = RefRotate(turned, {0.0, 0.0, 1.0}, a[2] * g_Pi / 180.0);
        const TVector point{float(p[0]), float(p[1]), float(p[2])};
        ExpectVectorNear(xyz.TransformPoint(point), TVector(float(turned[0]), float(turned[1]), float(turned[2])), 1e-5f);
        ExpectVectorNear(pitchYaw.TransformPoint(point),
                         TVector(float(pitchYawTurned[0]), float(pitchYawTurned[1]), float(pitchYawTurned[2])), 1e-5f);
        EXPECT_EQ(pitchYaw.m[15], 1.0f);
        EXPECT_EQ(pitchYaw.m[12], 0.0f);
    }
}

TEST(TMatrix, SetBasisBuildsOrthonormalRowsAndKeepsTheFourthRow)
{
    TMatrix m(1.0f);
    m.SetRow(3, TVector(7.0f, 8.0f, 9.0f, 1.0f));
    // The first argument becomes the direction of row 2 and the second guides row 1. Lengths 2 and
    // 3 show that both are normalised, and row 3 must come through untouched.
    m.SetBasis(TVector(0.0f, 0.0f, 2.0f), TVector(0.0f, 3.0f, 0.0f));
    ExpectVectorNear(m.GetRow(0), TVector(1.0f, 0.0f, 0.0f, 0.0f), 0.0f);
    ExpectVectorNear(m.GetRow(1), TVector(0.0f, 1.0f, 0.0f, 0.0f), 0.0f);
    ExpectVectorNear(m.GetRow(2), TVector(0.0f, 0.0f, 1.0f, 0.0f), 0.0f);
    ExpectVectorNear(m.GetRow(3), TVector(7.0f, 8.0f, 9.0f, 1.0f), 0.0f);
    // Forward need not be perpendicular to up.
    const TVector forward(1.0f, 1.0f, 0.5f);
    const TVector up(0.2f, 1.0f, -0.3f);
    // Puts stray values in the last column, so that the check for w = 0 below proves that SetBasis
    // writes it.
    m.m[3] = m.m[7] = m.m[11] = 5.0f;
    m.SetBasis(forward, up);
    const TVector rows[3] = {m.GetRow(0), m.GetRow(1), m.GetRow(2)};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(rows[i].w, 0.0f);
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(TVector::Dot(rows[i], rows[j]), i == j ? 1.0f : 0.0f, 1e-6f);
    }
    ExpectVectorNear(rows[2], TVector(TVector::Normalized(forward).x, TVector::Normalized(forward).y,
                                      TVector::Normalized(forward).z, 0.0f), 1e-6f);
    // The second row leans toward up, the first is right-handed to them.
    EXPECT_GT(TVector::Dot(rows[1], up), 0.0f);
    ExpectVectorNear(TVector::Cross(rows[0], rows[1]), TVector(rows[2].x, rows[2].y, rows[2].z), 1e-6f);
    ExpectVectorNear(m.GetRow(3), TVector(7.0f, 8.0f, 9.0f, 1.0f), 0.0f);
}

TEST(TMatrix, PointsAndVectorsTransformAgainstTheDoubleProduct)
{
    const TMatrix m = Rigid({1.0, 2.0, -0.5}, 37.0, 4.0f, -3.0f, 10.0f);
    const TRef4x4 r = RefFromMatrix(m);
    // w is 0, yet the expected point includes the translation from row 3: TransformPoint treats
    // its input as a position whatever w says.
    const TVector p(1.5f, -2.0f, 0.25f, 0.0f);
    double point[3] = {}, rotated[3] = {}, transposed[3] = {};
    for (int j = 0; j < 3; ++j)
    {
        point[j] = p.x * r[0][j] + p.y * r[1][j] + p.z * r[2][j] + r[3][j];
        rotated[j] = p.x * r[0][j] + p.y * r[1][j] + p.z * r[2][j];
        // Swapped indices make this the product with the transposed 3 x 3 block, which is what
        // TransformVector computes.
        transposed[j] = p.x * r[j][0] + p.y * r[j][1] + p.z * r[j][2];
    }
    ExpectVectorNear(m.TransformPoint(p), TVector(float(point[0]), float(point[1]), float(point[2])), 1e-5f);
    ExpectVectorNear(m.RotateVector(p), TVector(float(rotated[0]), float(rotated[1]), float(rotated[2])), 1e-5f);
    ExpectVectorNear(m.TransformVector(p), TVector(float(transposed[0]), float(transposed[1]), float(transposed[2])), 1e-5f);
    // Back into the local frame.
    TVector world = m.TransformPoint(TVector(1.5f, -2.0f, 0.25f));
    // A stray w that the way back must ignore as well.
    world.w = 3.0f;
    ExpectVectorNear(m.InverseTransformPoint(world), TVector(1.5f, -2.0f, 0.25f), 1e-5f);
}

TEST(TMatrix, ProductsAgreeWithTheDoubleProduct)
{
    std::mt19937 generator(7);
    for (int i = 0; i < 20; ++i)
    {
        const TMatrix a = RandomMatrix(generator, 3.0f);
        const TMatrix b = RandomMatrix(generator, 3.0f);
        ExpectMatrixNear(TMatrix::Multiply(a, b), RefMultiply(RefFromMatrix(a), RefFromMatrix(b)), 1e-5);
        // Affine products read only the 3 x 3 blocks and translations.
        TRef4x4 ra = RefFromMatrix(a), rb = RefFromMatrix(b);
        // a and b keep their random last columns and only the reference copies are made affine.
        // The results can therefore agree only if MultiplyAffine ignores those columns.
        for (int row = 0; row < 3; ++row)
            ra[row][3] = rb[row][3] = 0.0;
        ra[3][3] = rb[3][3] = 1.0;
        ExpectMatrixNear(TMatrix::MultiplyAffine(a, b), RefMultiply(ra, rb), 1e-5);
    }
}

TEST(TMatrix, RigidInversesAgreeWithTheGeneralInverse)
{
    const TMatrix cases[] = {
        Rigid({0.0, 0.0, 1.0}, 90.0, 1.0f, 2.0f, 3.0f),
        Rigid({1.0, -1.0, 2.0}, -141.0, -20.0f, 0.5f, 7.0f),
        Rigid({0.0, 1.0, 0.0}, 0.0, 0.0f, 0.0f, 0.0f),
    };
    const TMatrix other = Rigid({3.0, 1.0, 1.0}, 63.0, 5.0f, -6.0f, 0.25f);
    for (const TMatrix& m : cases)
    {
        const TRef4x4 inverse = RefInverse(RefFromMatrix(m));
        ExpectMatrixNear(TMatrix::InvertRigid(m), inverse, 1e-5);
        ExpectMatrixNear(TMatrix::Inverse(m), inverse, 1e-5);
        // The inverse is the right-hand factor: other is applied first and m is undone after it.
        // Swapping the arguments would give a different matrix.
        ExpectMatrixNear(TMatrix::MultiplyInverseRigid(other, m), RefMultiply(RefFromMatrix(other), inverse), 1e-5);
        ExpectMatrixNear(TMatrix::MultiplyAffine(m, TMatrix::InvertRigid(m)), RefFromMatrix(TMatrix(1.0f)), 1e-6);
    }
}

TEST(TMatrix, InverseAgreesWithTheAdjugateInverse)
{
    std::vector<TMatrix> cases;
    // Zeros on the diagonal force pivots off it.
    cases.push_back(FromRef({{{0, 2, 0, 0}, {0, 0, 0, 4}, {1, 0, 0, 0}, {0, 0, -8, 0}}}));
    cases.push_back(FromRef({{{0, 1, 2, 3}, {1, 0, 1, 2}, {2, 1, 0, 1}, {3, 2, 1, 0}}}));
    // A perspective projection: a last column that is not (0, 0, 0, 1).
    cases.push_back(FromRef({{{-1.5, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 1.01, 1}, {0, 0, -1.01, 0}}}));
    std::mt19937 generator(11);
    for (int i = 0; i < 30; ++i)
        cases.push_back(RandomMatrix(generator, 10.0f));
    for (const TMatrix& m : cases)
    {
        const TRef4x4 reference = RefInverse(RefFromMatrix(m));
        // The limit grows with the largest element of the inverse, because nearly singular random
        // matrices have large inverses and their rounding errors grow too. A largest element of 40
        // allows 4e-4; below 1 the limit stays at 1e-5.
        double largest = 0.0;
        for (const auto& row : reference)
            for (double element : row)
                largest = std::max(largest, std::fabs(element));
        ExpectMatrixNear(TMatrix::Inverse(m), reference, 1e-5 * std::max(1.0, largest));
    }
}

TEST(TMatrix, InverseOfASingularMatrixIsTheIdentity)
{
    // The first is all zeros, the second has a row twice another, and the third has a row of
    // zeros. The zero tolerance asks for the exact identity. As the identity is also its own
    // inverse, the result alone does not tell a caller that inversion failed.
    const TMatrix cases[] = {
        TMatrix(0.0f),
        FromRef({{{1, 2, 0, 0}, {2, 4, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}),
        FromRef({{{1, 2, 3, 4}, {0, 0, 0, 0}, {5, 6, 7, 8}, {1, 1, 1, 1}}}),
    };
    for (const TMatrix& m : cases)
        ExpectMatrixNear(TMatrix::Inverse(m), RefFromMatrix(TMatrix(1.0f)), 0.0);
}

TEST(TMatrix, SetQuaternionMatchesTheAxisAngleRotation)
{
    const std::pair<TRef3, double> cases[] = {
        {{0.0, 0.0, 1.0}, 90.0}, {{1.0, 2.0, 3.0}, 40.0}, {{-1.0, 0.5, 0.0}, 170.0}, {{0.0, 1.0, 0.0}, -60.0}};
    for (const auto& [axis, degrees] : cases)
    {
        TMatrix m;
        // A leftover translation, which SetQuaternion must clear because the reference has none.
        m.m[12] = 9.0f;
        m.SetQuaternion(ToQuaternion(RefFromAxisAngle(axis, degrees * g_Pi / 180.0)));
        ExpectMatrixNear(m, RefRotation(axis, degrees * g_Pi / 180.0), 1e-6);
    }
}

} // namespace

// The orthographic matrix of a box maps its minimum corner to (-1, -1, 0) and
// its maximum corner to (1, 1, 1); the right-handed one looks down -z, so
// its corners are taken with z negated.
TEST(TMatrix, OrthographicMatricesMapTheBoxCornersToClipSpace)
{
    struct TCase
    {
        TVector minimum;
        TVector maximum;
    };
    const TCase cases[] = {
        {TVector(-1.0f, -1.0f, 0.0f), TVector(1.0f, 1.0f, 1.0f)},
        {TVector(10.0f, -4.0f, 2.0f), TVector(30.0f, 12.0f, 50.0f)},
        {TVector(-300.0f, -200.0f, -100.0f), TVector(-100.0f, 0.5f, 400.0f)},
    };
    for (const TCase& c : cases)
    {
        TBox box{};
        box.AddPoint(c.minimum);
        box.AddPoint(c.maximum);
        // Runs after both corners are in, so that centre and size describe the whole box before
        // either setter reads it.
        box.Update();
        for (const bool leftHanded : {false, true})
        {
            TMatrix ortho;
            if (leftHanded)
                ortho.SetOrthoLH(box);
            else
                ortho.SetOrtho(box);
            // With the second box, z from 2 to 50, the left-handed matrix maps z = 2 to depth 0
            // and z = 50 to depth 1. The right-handed one does the same for z = -2 and z = -50.
            // The midpoint, at x 20 and y 4, lands on (0, 0, 0.5) either way.
            const float zSign = leftHanded ? 1.0f : -1.0f;
            const TVector near(c.minimum.x, c.minimum.y, zSign * c.minimum.z);
            const TVector far(c.maximum.x, c.maximum.y, zSign * c.maximum.z);
            const TVector middle((near.x + far.x) / 2, (near.y + far.y) / 2, (near.z + far.z) / 2);
            ExpectVectorNear(ortho.TransformPoint(near), TVector(-1.0f, -1.0f, 0.0f), 1e-5f);
            ExpectVectorNear(ortho.TransformPoint(far), TVector(1.0f, 1.0f, 1.0f), 1e-5f);
            ExpectVectorNear(ortho.TransformPoint(middle), TVector(0.0f, 0.0f, 0.5f), 1e-5f);
            // A last column of (0, 0, 0, 1) keeps w at 1, so no perspective division comes into
            // play.
            EXPECT_EQ(ortho.m[3], 0.0f);
            EXPECT_EQ(ortho.m[7], 0.0f);
            EXPECT_EQ(ortho.m[11], 0.0f);
            EXPECT_EQ(ortho.m[15], 1.0f);
        }
    }
}

TEST(TMatrix, OrientationFromADirectionPutsItOnTheChosenRow)
{
    struct Case
    {
        // Index of the row that must end up along the direction; the other two rows are checked
        // only for being orthonormal and right-handed with it.
        int axis;
        TVector direction;
        TVector row;
    };
    const float s = 1.0f / std::sqrt(3.0f);
    // Directions come in at any length and are normalised: (-5, -5, 0) gives -sqrt(0.5) twice. The
    // last one is about 1.4e-5 long and already counts as no direction, so the chosen row becomes
    // (0, 1, 0) and not the normalised input.
    const Case cases[] = {
        {1, TVector(0.0f, 0.0f, 4.0f), TVector(0.0f, 0.0f, 1.0f)},
        {0, TVector(3.0f, 0.0f, 0.0f), TVector(1.0f, 0.0f, 0.0f)},
        {2, TVector(0.0f, -2.0f, 0.0f), TVector(0.0f, -1.0f, 0.0f)},
        // Equal components: exchanging two of them alone would give the
        // direction back.
        {1, TVector(1.0f, 1.0f, 1.0f), TVector(s, s, s)},
        {2, TVector(-5.0f, -5.0f, 0.0f), TVector(-std::sqrt(0.5f), -std::sqrt(0.5f), 0.0f)},
        // No direction: up.
        {1, TVector(0.0f, 0.0f, 0.0f), TVector(0.0f, 1.0f, 0.0f)},
        {0, TVector(0.00001f, -0.00001f, 0.0f), TVector(0.0f, 1.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        TMatrix m;
        // Fills all 16 elements, so that one left unwritten shows as 9. Unlike SetBasis, this
        // setter also resets row 3, to (0, 0, 0, 1).
        for (float& e : m.m)
            e = 9.0f;
        m.OrientationSetFromDirection(c.axis, c.direction);
        SCOPED_TRACE(testing::Message() << "axis " << c.axis << " (" << c.direction.x << ", " << c.direction.y
                                        << ", " << c.direction.z << ")");
        ExpectVectorNear(m.GetRow(c.axis), TVector(c.row.x, c.row.y, c.row.z, 0.0f), 1e-6f);
        const TVector rows[3] = {m.GetRow(0), m.GetRow(1), m.GetRow(2)};
        // Compares each row with itself and the others: 1 on the diagonal means unit length, 0
        // elsewhere means perpendicular.
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(rows[i].w, 0.0f);
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(TVector::Dot(rows[i], rows[j]), i == j ? 1.0f : 0.0f, 1e-6f);
        }
        // Right-handed: x cross y is z.
        ExpectVectorNear(TVector::Cross(rows[0], rows[1]), TVector(rows[2].x, rows[2].y, rows[2].z), 1e-6f);
        ExpectVectorNear(m.GetRow(3), TVector(0.0f, 0.0f, 0.0f, 1.0f), 0.0f);
    }
}
