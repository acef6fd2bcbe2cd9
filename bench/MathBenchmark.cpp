// Matrix products, the general inverse and quaternion slerp, each beside a
// plain loop doing comparable work in the same run, so that results from
// different machines and builds can be compared as ratios.
#include "core/math/TMatrix.h"
#include "core/math/TQuaternion.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// Times matrix products, inverses and quaternion blends over 1,024 seeded random inputs, which
// each benchmark makes before its timed loop starts. Products and blends take neighbouring
// elements as operands, so a pass does 1,023 of them, while the inverses cover all 1,024 matrices.
// Item counts follow these numbers, which makes the rates comparable per operation. Each result
// goes through DoNotOptimize, or the compiler could drop the work being measured.
constexpr int g_Count = 1024;

// The generator is seeded afresh on each call, so all benchmarks work on the same matrices.
std::vector<TMatrix> MakeMatrices()
{
    std::mt19937 generator(1);
    std::uniform_real_distribution<float> angle(-180.0f, 180.0f);
    std::uniform_real_distribution<float> offset(-100.0f, 100.0f);
    std::vector<TMatrix> matrices(g_Count);
    for (TMatrix& m : matrices)
    {
        m.SetRotationXYZ(angle(generator), angle(generator), angle(generator));
        // Row 3 holds the translation with a 1 in the last column. Rotation plus translation keeps
        // the matrices rigid, which InvertRigid and MultiplyAffine rely on.
        m.SetRow(3, TVector(offset(generator), offset(generator), offset(generator), 1.0f));
    }
    return matrices;
}

// Taken from rotation matrices, so that they stand for rotations, as slerp expects.
std::vector<TQuaternion> MakeQuaternions()
{
    std::vector<TQuaternion> quaternions(g_Count);
    const std::vector<TMatrix> matrices = MakeMatrices();
    for (int i = 0; i < g_Count; ++i)
        quaternions[i].SetMatrix(matrices[i]);
    return quaternions;
}

// Baseline: the textbook triple loop over 4 x 4 floats.
void BM_MultiplyBaselineLoop(benchmark::State& state)
{
    const auto matrices = MakeMatrices();
    TMatrix result;
    for (auto _ : state)
    {
        // Stops one short of the end because the body reads element i + 1.
        for (int i = 0; i + 1 < g_Count; ++i)
        {
            const float* a = matrices[i].m;
            const float* b = matrices[i + 1].m;
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 4; ++column)
                {
                    // Row of a times column of b, stored row by row. For row 1 and column 2 it
                    // sums a[4] to a[7] against b[2], b[6], b[10] and b[14] into m[6].
                    float sum = 0.0f;
                    for (int k = 0; k < 4; ++k)
                        sum += a[row * 4 + k] * b[k * 4 + column];
                    result.m[row * 4 + column] = sum;
                }
            benchmark::DoNotOptimize(result);
        }
    }
    state.SetItemsProcessed(state.iterations() * (g_Count - 1));
}
BENCHMARK(BM_MultiplyBaselineLoop);

void BM_Multiply(benchmark::State& state)
{
    const auto matrices = MakeMatrices();
    for (auto _ : state)
        for (int i = 0; i + 1 < g_Count; ++i)
        {
            // The same pairs and order as in the baseline loop, so only the way of multiplying
            // differs.
            TMatrix result = TMatrix::Multiply(matrices[i], matrices[i + 1]);
            benchmark::DoNotOptimize(result);
        }
    state.SetItemsProcessed(state.iterations() * (g_Count - 1));
}
BENCHMARK(BM_Multiply);

void BM_MultiplyAffine(benchmark::State& state)
{
    const auto matrices = MakeMatrices();
    for (auto _ : state)
        for (int i = 0; i + 1 < g_Count; ++i)
        {
            // Valid here because neither operand has a projective part.
            TMatrix result = TMatrix::MultiplyAffine(matrices[i], matrices[i + 1]);
            benchmark::DoNotOptimize(result);
        }
    state.SetItemsProcessed(state.iterations() * (g_Count - 1));
}
BENCHMARK(BM_MultiplyAffine);

// Baseline: the rigid inverse, a transpose and three dot products.
void BM_InverseBaselineRigid(benchmark::State& state)
{
    const auto matrices = MakeMatrices();
    for (auto _ : state)
        for (const TMatrix& m : matrices)
        {
            // Correct only for rotation plus translation, which is all that MakeMatrices produces.
            TMatrix result = TMatrix::InvertRigid(m);
            benchmark::DoNotOptimize(result);
        }
    state.SetItemsProcessed(state.iterations() * g_Count);
}
BENCHMARK(BM_InverseBaselineRigid);

void BM_Inverse(benchmark::State& state)
{
    const auto matrices = MakeMatrices();
    for (auto _ : state)
        for (const TMatrix& m : matrices)
        {
            // Given the same rigid matrices, so the gap to the baseline is the price of handling
            // the general case.
            TMatrix result = TMatrix::Inverse(m);
            benchmark::DoNotOptimize(result);
        }
    state.SetItemsProcessed(state.iterations() * g_Count);
}
BENCHMARK(BM_Inverse);

// Baseline: a plain loop blending the components linearly.
void BM_SlerpBaselineLerp(benchmark::State& state)
{
    const auto quaternions = MakeQuaternions();
    for (auto _ : state)
        for (int i = 0; i + 1 < g_Count; ++i)
        {
            // Cycles through 0, 1/16 up to 15/16 and never reaches 1; i = 20 gives 4/16, or 0.25.
            const float t = static_cast<float>(i % 16) / 16.0f;
            const TQuaternion& a = quaternions[i];
            const TQuaternion& b = quaternions[i + 1];
            // The blend is neither normalised nor sign corrected: it sets a floor for the cost and
            // is not meant as a rotation.
            TQuaternion result(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                               a.w + (b.w - a.w) * t);
            benchmark::DoNotOptimize(result);
        }
    state.SetItemsProcessed(state.iterations() * (g_Count - 1));
}
BENCHMARK(BM_SlerpBaselineLerp);

void BM_Slerp(benchmark::State& state)
{
    const auto quaternions = MakeQuaternions();
    for (auto _ : state)
        for (int i = 0; i + 1 < g_Count; ++i)
        {
            const float t = static_cast<float>(i % 16) / 16.0f;
            // Uses the same pairs and the same t as the baseline.
            TQuaternion result = TQuaternion::Slerp(quaternions[i], quaternions[i + 1], t);
            benchmark::DoNotOptimize(result);
        }
    state.SetItemsProcessed(state.iterations() * (g_Count - 1));
}
BENCHMARK(BM_Slerp);

} // namespace
