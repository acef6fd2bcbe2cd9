#pragma once
// An input manager given a cluster's actions as an image brings them: the
// action array and its name index (4 reserved bytes, the count, then the
// (name, index) pairs sorted by name).
#include "engine/input/TInputAction.h"
#include "engine/input/TInputManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

inline void DeclareInputActions(TInputManager& input, TInputAction* actions, int32_t count)
{
    std::vector<std::pair<TName, int32_t>> entries;
    for (int32_t i = 0; i < count; ++i)
        entries.emplace_back(actions[i].name, i);
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<uint8_t> index(8 + 8 * entries.size());
    std::memcpy(index.data() + 4, &count, 4);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const uint32_t name = entries[i].first.Value();
        std::memcpy(index.data() + 8 + 8 * i, &name, 4);
        std::memcpy(index.data() + 12 + 8 * i, &entries[i].second, 4);
    }
    input.SetArray(TInputAction::TypeId, actions, count);
    EXPECT_EQ(input.SetBlock(0, index.data(), static_cast<int32_t>(index.size())), 0);
}
