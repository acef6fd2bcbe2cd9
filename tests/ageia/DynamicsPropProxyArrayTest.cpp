/*
 * Lends the dynamics manager an array of prop proxies and checks that it hands back the same
 * pointer, count and description, survives a save pass, and can be emptied again.
 */
#include "DynamicsFixture.h"
#include "engine/render/props/TDynamicsPropProxy.h"

#include <vector>

namespace {

TEST_F(DynamicsTest, TheDynamicsManagerHoldsThePropProxyArray)
{
    std::vector<TDynamicsPropProxy> proxies(3);
    ASSERT_EQ(dynamics->SetArray(TDynamicsPropProxy::TypeId, proxies.data(), 3), 0);
    void* base = nullptr;
    int32_t count = 0;
    TClassDescription* description = nullptr;
    ASSERT_EQ(dynamics->GetArray(TDynamicsPropProxy::TypeId, &base, &count, &description), 0);
    EXPECT_EQ(base, proxies.data());
    EXPECT_EQ(count, 3);
    EXPECT_EQ(description, &TDynamicsPropProxy::GetDescription());
    EXPECT_EQ(description->GetTypeId(), 81);
    // Game-state passes with proxies whose props hold no instance leave them
    // alone.
    EXPECT_EQ(dynamics->OnSaveState(0, nullptr), 0);
    EXPECT_EQ(proxies[0].state.stateFlags, 0u);
    // The manager keeps the caller's pointer, so the array is taken back before the local vector
    // is destroyed and the fixture tears down.
    ASSERT_EQ(dynamics->SetArray(TDynamicsPropProxy::TypeId, nullptr, 0), 0);
    ASSERT_EQ(dynamics->GetArray(TDynamicsPropProxy::TypeId, &base, &count, &description), 0);
    EXPECT_EQ(base, nullptr);
    EXPECT_EQ(count, 0);
}

} // namespace
