/*
 * Tests how plugins that register themselves under an interface name and a plugin name are found
 * through the global registry. The drivers below register at namespace scope, before any test
 * runs, and the fixture then creates a registry for each test. Look-ups return the shared plugin
 * object and attach its registration data to it. The rest covers listing by interface, replaced
 * and unknown names, and the limits of both levels.
 */
#include "core/system/TPluginRegistry.h"

#include "FatalMatcher.h"
#include "NameManagerFixture.h"
#include "core/system/TrackedMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The registry hands out plain TPlugin pointers. The tests cast them to this type, which holds
// only because each plugin registered under "TTestDriver" derives from it.
class TTestDriver : public TPlugin
{
public:
    virtual int Id() const = 0;
};

class TAlphaDriver : public TTestDriver
{
public:
    int Id() const override { return 1; }
};
class TBetaDriver : public TTestDriver
{
public:
    int Id() const override { return 2; }
};
class TGammaDriver : public TTestDriver
{
public:
    int Id() const override { return 3; }
};

// The registrations are deliberately not in alphabetical order, so a listing in the order of
// registration could not pass for a sorted one by its look.
QUELLARY_PLUGIN(TGammaDriver, TTestDriver);
QUELLARY_PLUGIN(TAlphaDriver, TTestDriver);
QUELLARY_PLUGIN(TBetaDriver, TTestDriver);

// Registered later under the names of TBetaDriver: it replaces that one.
class TBetaReplacement : public TPluginData
{
public:
    TBetaReplacement() : TPluginData("TBetaDriver", "TTestDriver") {}
    TPlugin* GetPlugin() override { return &plugin; }

    // A driver of another type stands in here, so Id() gives 3 instead of 2 once the replacement
    // has taken effect.
    TGammaDriver plugin;
};
// Objects at namespace scope in one source file are constructed in the order of their definitions,
// so this must stay below the registration of TBetaDriver to count as the later one.
TBetaReplacement betaReplacement;

class TPluginRegistryTest : public NameManagerTest
{
protected:
    void SetUp() override
    {
        // The base comes first, so that the name manager is there when the registry is created;
        // TearDown() goes the opposite way.
        NameManagerTest::SetUp();
        g_PluginRegistry = TrackedNew<TPluginRegistry>();
    }
    void TearDown() override
    {
        TrackedDelete(g_PluginRegistry);
        g_PluginRegistry = nullptr;
        NameManagerTest::TearDown();
    }

    // Members are constructed before SetUp() runs. That does no harm, as the hash of a name needs
    // no manager and look-ups go by the hash.
    const TName driver{"TTestDriver"};
};
using TPluginRegistryDeath = TPluginRegistryTest;

TEST_F(TPluginRegistryTest, FindsPluginsByInterfaceAndNameAndSetsTheirData)
{
    auto* alpha = static_cast<TTestDriver*>(g_PluginRegistry->Find(driver, TName("TAlphaDriver")));
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->Id(), 1);
    ASSERT_NE(alpha->GetData(), nullptr);
    EXPECT_EQ(alpha->GetName(), TName("TAlphaDriver"));
    EXPECT_EQ(alpha->GetData()->GetInterfaceName(), driver);
    // Both calls return the same pointer, so a look-up does not create a new plugin.
    EXPECT_EQ(g_PluginRegistry->Get(driver, TName("TGammaDriver")), g_PluginRegistry->Find(driver, TName("TGammaDriver")));
}

TEST_F(TPluginRegistryTest, ALaterRegistrationUnderTheSameNamesReplacesTheEarlier)
{
    auto* beta = static_cast<TTestDriver*>(g_PluginRegistry->Find(driver, TName("TBetaDriver")));
    ASSERT_NE(beta, nullptr);
    EXPECT_EQ(beta, &betaReplacement.plugin);
    EXPECT_EQ(beta->Id(), 3);
}

TEST_F(TPluginRegistryTest, UnknownNamesAreNotFound)
{
    EXPECT_EQ(g_PluginRegistry->Find(driver, TName("TMissingDriver")), nullptr);
    EXPECT_EQ(g_PluginRegistry->Find(TName("TNoInterface"), TName("TAlphaDriver")), nullptr);
    // Looking does not add the interface.
    EXPECT_EQ(g_PluginRegistry->FindInterface(TName("TNoInterface")), nullptr);
    EXPECT_EQ(g_PluginRegistry->GetPlugins(TName("TNoInterface"), nullptr, 0), 0);
}

TEST_F(TPluginRegistryDeath, GettingAnUnknownPluginIsFatal)
{
    // The message puts the plugin name before the interface name, the reverse of the argument
    // order.
    EXPECT_FATAL(g_PluginRegistry->Get(TName("TNoInterface"), TName("TAlphaDriver")), "plugin",
                 "plugin 'TAlphaDriver'::'TNoInterface' not found");
    EXPECT_FATAL(g_PluginRegistry->Get(driver, TName("TMissingDriver")), "plugin",
                 "plugin 'TMissingDriver'::'TTestDriver' not found");
}

TEST_F(TPluginRegistryTest, ListsThePluginsOfAnInterfaceInNameOrder)
{
    // Without an array the call only reports how many plugins there are.
    EXPECT_EQ(g_PluginRegistry->GetPlugins(driver, nullptr, 0), 3);
    TPlugin* plugins[3] = {};
    // An array that is too small gets nothing at all: the result is 0, not 2, and the first
    // element stays null.
    EXPECT_EQ(g_PluginRegistry->GetPlugins(driver, plugins, 2), 0);
    EXPECT_EQ(plugins[0], nullptr);

    ASSERT_EQ(g_PluginRegistry->GetPlugins(driver, plugins, 3), 3);
    std::vector<TName> names = {TName("TAlphaDriver"), TName("TBetaDriver"), TName("TGammaDriver")};
    // Names order by their hashes as signed integers, not by their letters, so the expected order
    // is sorted with the same comparison instead of being written down.
    std::sort(names.begin(), names.end());
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_NE(plugins[i]->GetData(), nullptr);
        EXPECT_EQ(plugins[i]->GetName(), names[i]);
    }
}

TEST_F(TPluginRegistryTest, APluginNoLookUpReachedHasTheInvalidName)
{
    // The name comes from the registration data, which a look-up attaches. This object is not the
    // registered one, so it has none.
    TAlphaDriver loose;
    EXPECT_EQ(loose.GetName(), TName("<invalid plugin>", 0));
}

TEST_F(TPluginRegistryDeath, BothLevelsAreFatalWhenFull)
{
    const auto fillInterfaces = [] {
        // The drivers' own interface already takes one of the 64 places, so 64 further names are
        // one too many.
        for (uint32_t i = 1; i <= TPluginRegistry::MaxInterfaces; ++i)
            g_PluginRegistry->GetInterface(TName(i));
    };
    const auto fillPlugins = [] {
        TPluginInterface* entry = g_PluginRegistry->GetInterface(TName("TCrowded"));
        // This interface is new and has no plugins, so it takes 129 names, one above the limit, to
        // overflow it.
        for (uint32_t i = 1; i <= TPluginInterface::MaxPlugins + 1; ++i)
            entry->GetSlot(TName(i));
    };
    EXPECT_FATAL(fillInterfaces(), "SSet<class TPluginInterface,64,class TName,0>::InsertAt", "count too big");
    EXPECT_FATAL(fillPlugins(), "SSet<class TMapKey<class TName,class TPluginData *>,128,class TName,0>::InsertAt",
                 "count too big");
}

} // namespace
