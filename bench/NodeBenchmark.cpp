// Updating the world matrices of a 4,096-node tree (each node with eight
// children, filled breadth first) from its root, against the same number of
// plain matrix products over an array in the same run: the ratio is the cost
// of the tree walk around the products.
#include "core/math/TMatrix.h"
#include "engine/system/nodes/TNode.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int NodeCount = 4096;
constexpr int Fanout = 8;

std::vector<TMatrix> MakeLocals()
{
    std::mt19937 generator(1);
    std::uniform_real_distribution<float> angle(-180.0f, 180.0f);
    std::uniform_real_distribution<float> offset(-10.0f, 10.0f);
    std::vector<TMatrix> locals(NodeCount);
    for (TMatrix& m : locals)
    {
        m.SetRotationXYZ(angle(generator), angle(generator), angle(generator));
        m.SetRow(3, TVector(offset(generator), offset(generator), offset(generator), 1.0f));
    }
    return locals;
}

// Baseline: world[i] = local[i] x world[parent of i] over the array.
void BM_MultiplyBaseline(benchmark::State& state)
{
    const std::vector<TMatrix> locals = MakeLocals();
    std::vector<TMatrix> worlds(NodeCount);
    for (auto _ : state)
    {
        worlds[0] = locals[0];
        for (int i = 1; i < NodeCount; ++i)
            worlds[i] = TMatrix::Multiply(locals[i], worlds[(i - 1) / Fanout]);
        benchmark::DoNotOptimize(worlds.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * NodeCount);
}
BENCHMARK(BM_MultiplyBaseline);

void BM_UpdateTransformTree(benchmark::State& state)
{
    const std::vector<TMatrix> locals = MakeLocals();
    std::unique_ptr<TNode[]> nodes(new TNode[NodeCount]);
    for (int i = 0; i < NodeCount; ++i)
    {
        // Told at once, and with no objects to tell.
        nodes[i].flags = TNode::FlagEnabled | TNode::FlagParentEnabled;
        nodes[i].localMatrix = locals[i];
    }
    for (int i = 1; i < NodeCount; ++i)
        nodes[i].SetParent(&nodes[(i - 1) / Fanout]);
    for (auto _ : state)
    {
        nodes[0].UpdateTransform(TName());
        benchmark::DoNotOptimize(nodes.get());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * NodeCount);
    for (int i = NodeCount - 1; i > 0; --i)
        nodes[i].SetParent(nullptr);
}
BENCHMARK(BM_UpdateTransformTree);

} // namespace
