/*
 * Follows lights from their defaults through counting to saving and loading. Enabling a light's
 * node raises the counter of its kind in the light's set, and the manager's totals move along only
 * while that set is active; activating or deactivating a set moves its counters into or out of the
 * totals as a whole. The last tests save nodes, sets and lights as one image, load it and check
 * that pointers, totals and object lists are restored or refused correctly.
 */
#include "engine/render/scene/TLight.h"

#include "SceneFixture.h"
#include "core/cluster/ClassNames.h"
#include "engine/render/scene/TLightManager.h"
#include "engine/render/scene/TLightSet.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

namespace {

using TLightTest = SceneTest;

// Gathers the six totals so that one comparison covers them all. Kinds 0 to 5 have a counter;
// KindNone is 6 and has none.
std::array<int32_t, 6> Totals(const TLightManager& manager)
{
    std::array<int32_t, 6> totals;
    for (int kind = 0; kind < 6; ++kind)
        totals[kind] = manager.GetTotal(kind);
    return totals;
}

std::array<int32_t, 6> Counts(const TLightSet& set)
{
    std::array<int32_t, 6> counts;
    for (int kind = 0; kind < 6; ++kind)
        counts[kind] = set.counts[kind];
    return counts;
}

TEST_F(TLightTest, TheProgramsManagerIsRegisteredAsLight)
{
    // Looked up in previousSystem, not through the lightManager that the other tests use.
    TManager* registered = previousSystem->FindManager(TName("Light"));
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(registered->name, TName("Light"));
    EXPECT_EQ(registered->implementationName, TName("Light"));
    EXPECT_EQ(registered->InitializeManager(), 0);
}

TEST_F(TLightTest, ANewLightHasTheDefaultsOfAnUnlitLightOfNoKind)
{
    const TLight light;
    EXPECT_EQ(light.typeName, ClassNames::TLight);
    EXPECT_EQ(light.pNode, nullptr);
    EXPECT_EQ(light.kind, TLight::KindNone);
    EXPECT_EQ(light.forwardSkip, 0);
    EXPECT_EQ(light.shadowDistance, 1.0f);
    EXPECT_EQ(light.multiplier, 1.0f);
    EXPECT_EQ(light.intensity, 1.0f);
    EXPECT_EQ(light.castsShadow, 0);
    EXPECT_EQ(light.depthBiasStep, 0.1f);
    EXPECT_EQ(light.filterWidth, 0.3f);
    EXPECT_EQ(light.shadowRange, 300.0f);
    EXPECT_EQ(light.fadeFraction, 0.6f);
    EXPECT_EQ(light.splitCount, 4);
    // The w component is the on value the colour setters write, so zero here means that all four
    // colours start switched off.
    for (const TVector& color : light.colors)
        EXPECT_EQ(color.x + color.y + color.z + color.w, 0.0f);
    EXPECT_EQ(light.pLightSet, nullptr);
    EXPECT_EQ(light.pProjection, nullptr);
    EXPECT_EQ(light.shading[0].x, 1.0f);
    EXPECT_EQ(light.shading[1].z, 1.0f);
    EXPECT_EQ(light.shading[1].w, 0.0f);
}

TEST_F(TLightTest, TheColourSettersWriteTheOnValue)
{
    struct TCase
    {
        TVector color;
        float on;
    };
    // The on value depends on x, y and z alone: one component other than zero, even a negative
    // one, gives 1. The incoming w is ignored, so black with w = 5 still stores 0.
    const TCase cases[] = {
        {TVector(0.0f, 0.0f, 0.0f, 5.0f), 0.0f},
        {TVector(0.0f, 0.0f, 0.001f, 0.0f), 1.0f},
        {TVector(0.5f, 0.0f, 0.0f, 0.0f), 1.0f},
        {TVector(0.0f, -2.0f, 0.0f, 1.0f), 1.0f},
    };
    using TSetter = void (*)(const TVector&, TLight*);
    // The order matches the colour slots, so the index of a setter is also the index of the colour
    // it must write.
    const TSetter setters[] = {&TLight::SetColor, &TLight::SetColor2, &TLight::SetColor3, &TLight::SetColor4};
    for (int slot = 0; slot < 4; ++slot)
    {
        for (const TCase& c : cases)
        {
            // A new light for each case keeps the other slots at their default, so a setter that
            // touches a neighbour's on value is noticed.
            TLight light;
            setters[slot](c.color, &light);
            EXPECT_EQ(light.colors[slot].x, c.color.x);
            EXPECT_EQ(light.colors[slot].y, c.color.y);
            EXPECT_EQ(light.colors[slot].z, c.color.z);
            EXPECT_EQ(light.colors[slot].w, c.on) << "slot " << slot;
            for (int other = 0; other < 4; ++other)
            {
                if (other != slot)
                {
                    EXPECT_EQ(light.colors[other].w, 0.0f);
                }
            }
        }
    }
}

// A light's node enabled and disabled: the set counts by kind, the totals
// follow only an active set.
TEST_F(TLightTest, EnablingCountsByKindInTheSetAndTheActiveTotals)
{
    struct TCase
    {
        const char* name;
        int32_t kind;
        bool inSet;
        bool active;
        std::array<int32_t, 6> countsWhileEnabled;
        std::array<int32_t, 6> totalsWhileEnabled;
    };
    // An empty list means six zeros. Kinds 6, 9 and -1 have no counter and must be ignored rather
    // than used as an index, since a loaded image can hold any number there.
    const TCase cases[] = {
        {"a point light in an active set", TLight::KindPoint, true, true, {0, 0, 1, 0, 0, 0}, {0, 0, 1, 0, 0, 0}},
        {"a spot light in an inactive set", TLight::KindSpot, true, false, {0, 0, 0, 1, 0, 0}, {}},
        {"kind 0 counts too", 0, true, true, {1, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}},
        {"kind 6 changes no count", TLight::KindNone, true, true, {}, {}},
        {"a kind beyond the counters from an image", 9, true, true, {}, {}},
        {"a negative kind from an image", -1, true, true, {}, {}},
        {"a light without a set counts nowhere", TLight::KindDirectional, false, true, {}, {}},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TLightSet set;
        // The flag is written directly instead of calling Activate, so the totals change only
        // through the node below.
        set.flags = c.active ? TLightSet::FlagActive : 0;
        TLight light;
        light.kind = c.kind;
        light.pLightSet = c.inSet ? &set : nullptr;
        TNode node;
        // The node goes off before the light joins it, so that the On call below is a real change
        // of state and the only one measured.
        node.Enable(TNode::Off, TNode::Own);
        node.AddObject(&light);

        node.Enable(TNode::On, TNode::Own);
        EXPECT_EQ(Counts(set), c.countsWhileEnabled);
        EXPECT_EQ(Totals(*lightManager), c.totalsWhileEnabled);

        node.Enable(TNode::Off, TNode::Own);
        // Switching off must take back exactly what switching on added. The manager is shared by
        // the cases, so a leftover would also spoil the next one.
        EXPECT_EQ(Counts(set), (std::array<int32_t, 6>{}));
        EXPECT_EQ(Totals(*lightManager), (std::array<int32_t, 6>{}));
    }
}

TEST_F(TLightTest, ActivatingSets)
{
    struct TCase
    {
        const char* name;
        std::function<void(std::vector<TLightSet>&)> act;
        std::array<bool, 4> active;
        std::array<int32_t, 6> totals;
    };
    // Sets 0 and 1 plain, 2 and 3 exclusive; each counts lights of its own.
    const TCase cases[] = {
        {"an active set again changes nothing",
         [](std::vector<TLightSet>& sets) {
             TLightSet::Activate(&sets[0]);
             // Adding the set a second time would double its share of the totals from {1, 2} to
             // {2, 4}.
             TLightSet::Activate(&sets[0]);
         },
         {true, false, false, false},
         {1, 2, 0, 0, 0, 0}},
        {"two plain sets are both active and sum into the totals",
         [](std::vector<TLightSet>& sets) {
             TLightSet::Activate(&sets[0]);
             TLightSet::Activate(&sets[1]);
         },
         {true, true, false, false},
         {1, 2, 3, 0, 0, 0}},
        {"an exclusive set deactivates every other, exclusive ones too",
         [](std::vector<TLightSet>& sets) {
             // Sets 0 and 1 bring the totals to {1, 2, 3}. Set 2 takes these out and leaves 4 at
             // kind 3, then set 3 replaces that with 7 at kind 5.
             TLightSet::Activate(&sets[0]);
             TLightSet::Activate(&sets[1]);
             TLightSet::Activate(&sets[2]);
             TLightSet::Activate(&sets[3]);
         },
         {false, false, false, true},
         {0, 0, 0, 0, 0, 7}},
        {"a plain set joins an active exclusive one",
         [](std::vector<TLightSet>& sets) {
             // The order matters: activating the exclusive set second would switch the plain one
             // off.
             TLightSet::Activate(&sets[2]);
             TLightSet::Activate(&sets[1]);
         },
         {false, true, true, false},
         {0, 0, 3, 4, 0, 0}},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<TLightSet> sets(4);
        // Each set counts different kinds with different numbers, so the totals alone show which
        // sets were added: 3 at kind 2 can come only from set 1.
        sets[0].counts[0] = 1, sets[0].counts[1] = 2;
        sets[1].counts[2] = 3;
        sets[2].counts[3] = 4, sets[2].flags = TLightSet::FlagExclusive;
        sets[3].counts[5] = 7, sets[3].flags = TLightSet::FlagExclusive;
        lightManager->SetArray(TLightSet::TypeId, sets.data(), 4);
        // Totals live in the manager and are not cleared with the sets, so each is brought to zero
        // by adding its own negative: a 7 left by the case before gets -7.
        for (int kind = 0; kind < 6; ++kind)
            lightManager->__AddToTotal(kind, -lightManager->GetTotal(kind));

        c.act(sets);

        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(sets[i].IsActive(), c.active[i]) << "set " << i;
        EXPECT_EQ(Totals(*lightManager), c.totals);
        // The vector ends with this round, so the manager must give up its pointer into it first.
        lightManager->SetArray(TLightSet::TypeId, nullptr, 0);
    }
}

TEST_F(TLightTest, TheManagerOwnsSetsAndLightsAndTheFirstSetIsTheDefault)
{
    std::vector<TLightSet> sets(2);
    std::vector<TLight> lights(3);
    void* base = nullptr;
    int32_t count = 0;
    TClassDescription* description = nullptr;

    // Nodes are not among this manager's types, so both calls are refused with 1 and no default
    // set appears.
    EXPECT_EQ(lightManager->SetArray(TNode::TypeId, sets.data(), 2), 1);
    EXPECT_EQ(lightManager->GetArray(TNode::TypeId, &base, &count, &description), 1);
    EXPECT_EQ(lightManager->GetDefaultLightSet(), nullptr);
    ASSERT_EQ(lightManager->SetArray(TLightSet::TypeId, sets.data(), 2), 0);
    ASSERT_EQ(lightManager->SetArray(TLight::TypeId, lights.data(), 3), 0);
    EXPECT_EQ(lightManager->GetDefaultLightSet(), &sets[0]);
    EXPECT_EQ(lightManager->GetLightSetCount(), 2);
    EXPECT_EQ(lightManager->GetLight(2), &lights[2]);
    ASSERT_EQ(lightManager->GetArray(TLight::TypeId, &base, &count, &description), 0);
    EXPECT_EQ(base, lights.data());
    EXPECT_EQ(count, 3);
    EXPECT_EQ(description, &TLight::GetDescription());

    // Unloading hands empty arrays: no default set remains.
    lightManager->SetArray(TLightSet::TypeId, nullptr, 0);
    lightManager->SetArray(TLight::TypeId, nullptr, 0);
    EXPECT_EQ(lightManager->GetDefaultLightSet(), nullptr);
    EXPECT_EQ(lightManager->GetLightCount(), 0);
}

// Nodes with lights attached, sets and lights saved as one image and loaded:
// every reference points into the loaded arrays and the totals come back.
TEST_F(TLightTest, NodesAndLightsTravelInAnImageWithTheTotals)
{
    std::vector<TNode> nodes(2);
    nodes[0].name = TName("sun");
    nodes[1].name = TName("lamp");
    nodes[1].SetParent(&nodes[0]);
    std::vector<TLightSet> sets(2);
    sets[1].flags = TLightSet::FlagActive;
    std::vector<TLight> lights(2);
    lights[0].kind = TLight::KindDirectional;
    lights[1].kind = TLight::KindPoint;
    lights[1].pLightSet = &sets[1];
    TLight::SetColor(TVector(0.25f, 0.5f, 1.0f, 0.0f), &lights[1]);
    nodes[0].AddObject(&lights[0]);
    nodes[1].AddObject(&lights[1]);
    // The 3 is there only while the image is saved and is taken out again afterwards, so a total
    // of 3 after the load can have come only from the image.
    lightManager->__AddToTotal(TLight::KindPoint, 3);
    std::vector<uint8_t> image = SaveScene(nodes, sets, lights);
    lightManager->__AddToTotal(TLight::KindPoint, -3);
    nodeManager->UpdateManager(0.0f);
    // A load relocates the image in place; the second load takes a copy.
    const std::vector<uint8_t> saved = image;

    ASSERT_EQ(Load(image), 0);

    TNode* lamp = nodeManager->FindNode(TName("lamp"));
    ASSERT_NE(lamp, nullptr);
    ASSERT_EQ(lightManager->GetLightCount(), 2);
    TLight* loaded = lightManager->GetLight(1);
    // These compare addresses within the loaded arrays; a reference that still pointed to the
    // vectors above would fail.
    EXPECT_EQ(lamp->FindObject(ClassNames::TLight), loaded);
    EXPECT_EQ(loaded->pNode, lamp);
    EXPECT_EQ(loaded->pLightSet, lightManager->GetLightSet(1));
    EXPECT_EQ(lightManager->GetDefaultLightSet(), lightManager->GetLightSet(0));
    EXPECT_EQ(loaded->colors[0].w, 1.0f);
    EXPECT_EQ(lightManager->GetTotal(TLight::KindPoint), 3);
    // The loaded light answers through its class's virtual table.
    lamp->Enable(TNode::Off, TNode::Own);
    // Loading did not count the light in its set, so switching it off takes the counter from 0 to
    // -1. Set 1 was saved active, so the total follows from 3 to 2.
    EXPECT_EQ(lightManager->GetLightSet(1)->counts[TLight::KindPoint], -1);
    EXPECT_EQ(lightManager->GetTotal(TLight::KindPoint), 2);
    g_Cluster->__Unload();
    EXPECT_EQ(lightManager->GetLightCount(), 0);

    // The same image with a 20-byte block: refused, the totals stay.
    std::vector<uint8_t> shortened(saved.begin(), saved.end() - 36);
    const int32_t record[] = {TLightManager::MemoryKey, 20, 7, 7, 7, 7, 7, 0};
    // Compares the key alone, to make sure that the bytes cut off really began with the totals
    // record.
    ASSERT_EQ(memcmp(saved.data() + saved.size() - 36, record, 4), 0);
    shortened.insert(shortened.end(), reinterpret_cast<const uint8_t*>(record),
                     reinterpret_cast<const uint8_t*>(record) + sizeof(record));
    int32_t dataSize;
    // The data size stored at byte 8 must shrink by the same 4 bytes, or it would no longer match
    // the image's length.
    memcpy(&dataSize, shortened.data() + 8, 4);
    dataSize -= 4;
    memcpy(shortened.data() + 8, &dataSize, 4);
    ASSERT_EQ(shortened.size(), saved.size() - 4);

    // A refused block does not fail the load; the refusal shows only in the log.
    ASSERT_EQ(Load(shortened), 0) << LogText();
    // Still the 2 from before the unload: neither the 3 saved in the intact image nor the 7 of the
    // refused block.
    EXPECT_EQ(lightManager->GetTotal(TLight::KindPoint), 2);
    EXPECT_EQ(lightManager->GetTotal(0), 0);
    EXPECT_EQ(LogLines("TLightManager::SetBlock(): error: block 0 of 20 bytes is no block of the 24 bytes of totals")
                  .size(),
              1u);
    EXPECT_EQ(LogLines("TCluster::Load(): error: memory manager 50 refused block 0").size(), 1u);
    g_Cluster->__Unload();
}

// A loaded node keeps only objects that are node objects naming it: the rest
// would be called through words that are no virtual table of theirs.
TEST_F(TLightTest, ALoadedNodeDropsObjectsThatAreNotItsNodeObjects)
{
    std::vector<TNode> nodes(2);
    nodes[0].name = TName("sun");
    nodes[1].name = TName("lamp");
    std::vector<TLightSet> sets(1);
    std::vector<TLight> lights(2);
    nodes[0].AddObject(&lights[0]);
    nodes[1].AddObject(&lights[1]);
    // The sun's light listed by the lamp too, and a light set posing as an
    // object.
    nodes[1].aObject[1] = &lights[0];
    nodes[1].aObject[2] = reinterpret_cast<TNodeObject*>(&sets[0]);
    // Slots and count are filled by hand, so the sun's light still names the sun as its node while
    // the lamp lists it too.
    nodes[1].objectCount = 3;
    std::vector<uint8_t> image = SaveScene(nodes, sets, lights);
    nodeManager->UpdateManager(0.0f);

    ASSERT_EQ(Load(image), 0);

    TNode* lamp = nodeManager->FindNode(TName("lamp"));
    // Of three listed objects only the lamp's own light remains, in slot 0.
    ASSERT_EQ(lamp->GetObjectCount(), 1);
    EXPECT_EQ(lamp->GetObject(0), lightManager->GetLight(1));
    EXPECT_EQ(nodeManager->FindNode(TName("sun"))->GetObject(0), lightManager->GetLight(0));
    // Both drops report object 1: once the sun's light is removed, the light set moves down from
    // slot 2 to slot 1 and is checked there.
    EXPECT_EQ(LogLines("TNodeManager::OnClusterLoad(): error: node #1 ('lamp'): object 1 is no node object attached "
                       "to it; dropped")
                  .size(),
              2u);
    // A load works on the image in place, so the loaded objects must be given up before the local
    // buffer is freed.
    g_Cluster->__Unload();
}

} // namespace
