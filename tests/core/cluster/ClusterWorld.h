/*
 * Builds nodes, leaves, holders and twins that point at one another, so that tests can save them
 * into an image and load it back. SetUp registers the four managers, builds the type table, then
 * gives the managers their arrays and sets the pointers. Save turns the arrays into bytes, Layout
 * finds the parts of those bytes for tests that alter them, and Load hands an aligned copy to the
 * global cluster. A loaded image is used in place, so the copies live as long as the fixture.
 */
#pragma once
// A small world of test objects owned by test array managers, pointing at
// each other in every way a class description can name, and the layout of
// the images saved from it.
#include "ClusterFixture.h"
#include "ClusterImage.h"
#include "ClusterTestClasses.h"
#include "core/cluster/TCluster.h"
#include "core/stream/TMemoryStream.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

class ClusterWorldTest : public ClusterTest
{
protected:
    // Expected texts in the image tests follow from these counts: four nodes of 48 bytes are the
    // "192 bytes of type 0x12" in the refusal messages.
    static constexpr int NodeCount = 4;
    static constexpr int LeafCount = 3;
    static constexpr int HolderCount = 2;
    static constexpr int TwinCount = 2;

    void SetUp() override
    {
        // Has to run first, as the lines below already use g_Cluster.
        ClusterTest::SetUp();
        g_Cluster->AddManager(&nodeManager, &g_TestNodeDescription);
        g_Cluster->AddManager(&leafManager, &g_TestLeafDescription);
        g_Cluster->AddManager(&holderManager, &g_TestHolderDescription);
        g_Cluster->AddManager(&twinManager, &g_TestTwinDescription);
        g_Cluster->__BuildTypeTable();
        Own(nodeManager, nodes, NodeCount);
        Own(leafManager, leaves, LeafCount);
        Own(holderManager, holders, HolderCount);
        Own(twinManager, twins, TwinCount);

        for (int i = 0; i < NodeCount; ++i)
            nodes[i] = TTestNode{nullptr, nullptr, {nullptr, nullptr}, nullptr, 100 + i};
        nodes[1].pParent = &nodes[0];
        nodes[2].pParent = &nodes[3];
        // A made-up address instead of one of a world object, so a typed field with a stray
        // pointer goes through saving too.
        nodes[3].pParent = reinterpret_cast<TTestNode*>(uintptr_t(0xCDCDCDCD));
        // The untyped field gets a target of three different types, a leaf, a node and a holder,
        // and stays null in nodes[3].
        nodes[0].pAny = &leaves[1];
        nodes[1].pAny = &nodes[2];
        nodes[2].pAny = &holders[1];
        nodes[0].pLeaves[0] = &leaves[0];
        nodes[0].pLeaves[1] = &leaves[2];
        for (int i = 0; i < LeafCount; ++i)
        {
            leaves[i].pOwner = &nodes[i];
            leaves[i].data = 200 + i;
        }
        for (int i = 0; i < HolderCount; ++i)
        {
            holders[i].tag = 300 + i;
            // This pointer lies inside an embedded object, so its offset in the holder is that of
            // leaf plus that of pOwner.
            holders[i].leaf.pOwner = &nodes[3];
        }
        for (int i = 0; i < TwinCount; ++i)
            twins[i].value = 400 + i;
    }

    // Sets the fields directly and not through SetArray, so setArrayCalls stays 0 and onAdopt does
    // not run.
    template <class T>
    static void Own(TTestArrayManager<T>& manager, T* items, int count)
    {
        manager.base = items;
        manager.count = count;
    }

    // Saves the four array managers (and whatever else is listed) into a
    // fresh stream.
    std::vector<uint8_t> Save(std::vector<TClusterManager*> extra = {})
    {
        std::vector<TClusterManager*> managers = {&nodeManager, &leafManager, &holderManager, &twinManager};
        managers.insert(managers.end(), extra.begin(), extra.end());
        return SaveClusterImage(managers);
    }

    // An image copied into memory aligned for use in place; it stays alive
    // for the whole test, as a loaded image must.
    uint8_t* Place(const std::vector<uint8_t>& image)
    {
        // The 16 spare bytes cover the shift to the next 16-byte boundary, at most 15: data at
        // 0x1008 is placed at 0x1010. When the outer vector grows, the inner buffers keep their
        // addresses, so images placed earlier stay valid.
        auto& block = placed.emplace_back(image.size() + 16);
        uint8_t* aligned = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(block.data()) + 15) & ~uintptr_t(15));
        if (!image.empty())
            memcpy(aligned, image.data(), image.size());
        return aligned;
    }

    int Load(const std::vector<uint8_t>& image, int flags = 0)
    {
        return g_Cluster->Load(Place(image), image.size(), flags);
    }

public:
    // Offsets inside an image, found the way a reader walks it.
    struct TLayout
    {
        std::vector<size_t> arrays;
        size_t records = 0;
        size_t userIds = 0;
    };

protected:

    static int32_t ReadInt(const std::vector<uint8_t>& image, size_t offset)
    {
        int32_t value;
        // Copying bytes works at offsets that are not aligned for the type.
        memcpy(&value, image.data() + offset, sizeof(value));
        return value;
    }
    static void WriteInt(std::vector<uint8_t>& image, size_t offset, int32_t value)
    {
        memcpy(image.data() + offset, &value, sizeof(value));
    }
    static int64_t ReadWord(const std::vector<uint8_t>& image, size_t offset)
    {
        int64_t value;
        memcpy(&value, image.data() + offset, sizeof(value));
        return value;
    }
    static void WriteWord(std::vector<uint8_t>& image, size_t offset, int64_t value)
    {
        memcpy(image.data() + offset, &value, sizeof(value));
    }

    // Needs the type table, since object sizes come from the descriptions. A memory record does
    // not tell how many blocks it has, so the caller passes one count per record; at() throws if
    // one is missing.
    static TLayout Layout(const std::vector<uint8_t>& image, std::vector<int> blockCounts = {})
    {
        TLayout layout;
        const int arrays = ReadInt(image, 12);
        const int records = ReadInt(image, 16);
        size_t position = 20 + 8 * arrays;
        for (int i = 0; i < arrays; ++i)
        {
            // With four arrays the table ends at 20 + 32 = 52, so the first array starts at 64.
            position = (position + 15) / 16 * 16;
            layout.arrays.push_back(position);
            const int count = ReadInt(image, 20 + 8 * i);
            const int typeId = ReadInt(image, 24 + 8 * i);
            position += count * g_Cluster->GetType(typeId).description->GetObjectSize();
        }
        layout.records = position;
        for (int i = 0; i < records; ++i)
        {
            position += 4;
            for (int block = 0; block < blockCounts.at(i); ++block)
                position += 4 + ReadInt(image, position);
        }
        layout.userIds = position;
        return layout;
    }

    TTestNode nodes[NodeCount];
    TTestLeaf leaves[LeafCount];
    TTestHolder holders[HolderCount];
    TTestTwin twins[TwinCount];
    TTestArrayManager<TTestNode> nodeManager{&g_TestNodeDescription};
    TTestArrayManager<TTestLeaf> leafManager{&g_TestLeafDescription};
    TTestArrayManager<TTestHolder> holderManager{&g_TestHolderDescription};
    TTestArrayManager<TTestTwin> twinManager{&g_TestTwinDescription};
    std::vector<std::vector<uint8_t>> placed;
};
