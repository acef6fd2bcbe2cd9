// Resources read from cluster images: what the image may not decide, the
// link tables it must hold together, and walks that meet a cycle.
#include "engine/system/resources/TResource.h"

#include "engine/system/ResourceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using ResourceEvents::events;

// Gives the tests a way to damage an image on purpose: a graph is built and saved to bytes, single
// fields are overwritten at computed offsets, and the bytes are loaded back through the cluster.
// Loaded resources are then found in resourceArray, not in the array the image was made from.
class TResourceImageTest : public ResourceTest
{
protected:
    // Three resources: 1 depends on 2 and 3, 2 depends on 3.
    std::vector<uint8_t> ChainImage()
    {
        TTestResource* r = Resources(3);
        const char* names[] = {"mesh_a", "texture_b", "shader_c"};
        for (int i = 0; i < 3; ++i)
            r[i].name = TName(names[i]);
        // Three dependencies give six links in the image, one on each side. Links 0 and 1 are
        // resource 0's dependencies on 1 and 2, which the tests rely on when they pick a link by
        // number.
        TResource::AddDependency(&r[0], &r[1]);
        TResource::AddDependency(&r[0], &r[2]);
        TResource::AddDependency(&r[1], &r[2]);
        return SaveImage(r, 3);
    }

    // The image offset of a type's array.
    static size_t ArrayOffset(const std::vector<uint8_t>& image, uint32_t typeId)
    {
        int32_t arrays;
        memcpy(&arrays, image.data() + 12, sizeof(arrays));
        // The array count is at byte 12, and from byte 20 there are 8 bytes per array, a count and
        // a type id. The arrays follow in that order, each starting on a multiple of 16: with two
        // arrays the directory ends at 36 and the first array starts at 48.
        size_t position = 20 + 8 * static_cast<size_t>(arrays);
        for (int i = 0; i < arrays; ++i)
        {
            int32_t count;
            uint32_t type;
            memcpy(&count, image.data() + 20 + 8 * i, sizeof(count));
            memcpy(&type, image.data() + 24 + 8 * i, sizeof(type));
            position = (position + 15) / 16 * 16;
            if (type == typeId)
                return position;
            // Skipping an array needs its element size, which comes from the type registered with
            // the cluster.
            position += static_cast<size_t>(count) * g_Cluster->GetType(type).description->GetObjectSize();
        }
        // Fatal assertions need a function returning void, so this marks the test as failed and
        // returns.
        ADD_FAILURE() << "no array of type " << typeId;
        return 0;
    }
    static size_t ResourceField(const std::vector<uint8_t>& image, int element, size_t field)
    {
        // The tests pass offsets taken within TResource, which fit only while that base sits at
        // the start of TTestResource.
        return ArrayOffset(image, TestResourceType) + element * sizeof(TTestResource) + field;
    }
    static size_t LinkField(const std::vector<uint8_t>& image, int element, size_t field)
    {
        return ArrayOffset(image, TResourceLink::TypeId) + element * sizeof(TResourceLink) + field;
    }
    template <class T>
    static void Write(std::vector<uint8_t>& image, size_t offset, T value)
    {
        // T decides how many bytes are replaced, so callers spell it out to match the field; a
        // wider type would spill into the next one. Copying bytes also avoids any demand on the
        // alignment of the offset.
        memcpy(image.data() + offset, &value, sizeof(value));
    }
    template <class T>
    static T Read(const std::vector<uint8_t>& image, size_t offset)
    {
        T value;
        memcpy(&value, image.data() + offset, sizeof(value));
        return value;
    }

    int Load(const std::vector<uint8_t>& image)
    {
        // The 16 spare bytes leave room to round the start up to a multiple of 16: an address
        // ending in 8 moves on by 8, and at most 15 bytes are lost.
        auto& block = placed.emplace_back(image.size() + 16);
        uint8_t* aligned =
            reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(block.data()) + 15) & ~uintptr_t(15));
        memcpy(aligned, image.data(), image.size());
        return g_Cluster->Load(aligned, image.size(), 0);
    }

    // Keeps the image blocks alive for the whole test, as loaded objects may refer to them. When
    // the outer vector grows, the inner ones are moved and their bytes stay at the same address.
    std::vector<std::vector<uint8_t>> placed;
};

TEST_F(TResourceImageTest, RunTimeFieldsStartFromTheirInitialValuesWhateverTheImageHeld)
{
    std::vector<uint8_t> image = ChainImage();
    for (int i = 0; i < 3; ++i)
    {
        // Every run-time field gets a value it must not keep. userWord is the counterpart: it is
        // written the same way but is data, so it has to arrive unchanged.
        Write<uint64_t>(image, ResourceField(image, i, offsetof(TResource, repository)), 0x4141414141414141u);
        Write<int16_t>(image, ResourceField(image, i, offsetof(TResource, holdCount)), 7);
        Write<uint16_t>(image, ResourceField(image, i, offsetof(TResource, loadedDependencyCount)), 9);
        Write<uint16_t>(image, ResourceField(image, i, offsetof(TResource, listIndex)), 3);
        Write<int32_t>(image, ResourceField(image, i, offsetof(TResource, state)), TResource::StateLoaded);
        Write<int32_t>(image, ResourceField(image, i, offsetof(TResource, userWord)), 40 + i);
    }
    // Six covers both sides of the three dependencies.
    for (int k = 0; k < 6; ++k)
        Write<uint16_t>(image, LinkField(image, k, offsetof(TResourceLink, flag)), 1);

    ASSERT_EQ(Load(image), 0);
    ASSERT_EQ(resourceArray.count, 3);
    TTestResource* r = resourceArray.items;
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(r[i].repository, nullptr);
        EXPECT_EQ(r[i].holdCount, 0);
        EXPECT_EQ(r[i].loadedDependencyCount, 0);
        EXPECT_EQ(r[i].listIndex, TResource::NotListed);
        EXPECT_EQ(r[i].state, TResource::StateUnloaded);
        EXPECT_EQ(r[i].userWord, 40 + i); // data travels
        for (int k = 0; k < r[i].dependencies.Count(); ++k)
            EXPECT_EQ(r[i].dependencies[k].flag, 0);
    }
    // The graph works from there.
    EXPECT_EQ(r[0].Request(), 0);
    // Resources 1 and 2 of the chain both hold the third, so the counts were built from zero and
    // not from the 7 in the image.
    EXPECT_EQ(r[2].holdCount, 2);
    EXPECT_EQ(manager->GetResourceCount(), 3);
}

// A copying load (a saved game's objects over the living ones) takes the
// data and keeps what the running program knows of each resource.
TEST_F(TResourceImageTest, ACopyingLoadKeepsTheRunTimeFieldsOfTheLivingResources)
{
    const std::vector<uint8_t> first = ChainImage();
    std::vector<uint8_t> second = first;
    ASSERT_EQ(Load(first), 0);
    TTestResource* r = resourceArray.items;
    ASSERT_EQ(r[0].Request(), 0);
    for (int i = 0; i < 3; ++i)
    {
        // The image now contradicts the living resources: unloaded against loaded, 9 holds against
        // 2, and list index 77. Only userWord is meant to get through.
        Write<int32_t>(second, ResourceField(second, i, offsetof(TResource, state)), TResource::StateUnloaded);
        Write<int16_t>(second, ResourceField(second, i, offsetof(TResource, holdCount)), 9);
        Write<uint16_t>(second, ResourceField(second, i, offsetof(TResource, listIndex)), 77);
        Write<int32_t>(second, ResourceField(second, i, offsetof(TResource, userWord)), 50 + i);
    }
    for (int k = 0; k < 6; ++k)
        Write<uint16_t>(second, LinkField(second, k, offsetof(TResourceLink, flag)), 0);

    // The block is placed by hand because the Load helper passes no flags, and this load needs
    // LoadCopy.
    auto& block = placed.emplace_back(second.size() + 16);
    uint8_t* aligned = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(block.data()) + 15) & ~uintptr_t(15));
    memcpy(aligned, second.data(), second.size());
    ASSERT_EQ(g_Cluster->Load(aligned, second.size(),
                              TCluster::LoadCopy | TCluster::LoadSilent | TCluster::LoadAdditive),
              0);
    // The objects must stay where they are, since the manager's list and the links refer to them.
    EXPECT_EQ(resourceArray.items, r);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(r[i].userWord, 50 + i);
        EXPECT_EQ(r[i].state, TResource::StateLoaded);
        EXPECT_NE(r[i].listIndex, 77);
        for (int k = 0; k < r[i].dependencies.Count(); ++k)
            EXPECT_EQ(r[i].dependencies[k].flag, 1);
    }
    EXPECT_EQ(r[2].holdCount, 2);
    EXPECT_EQ(manager->GetResourceCount(), 3);
    // This also proves the hold counts: the third resource reaches zero only from its true count
    // of 2, as two dependents let go. A count of 9 taken from the image would keep it loaded.
    r[0].Release();
    EXPECT_EQ(manager->GetResourceCount(), 0);
}

TEST_F(TResourceImageTest, SpoiledLinkTablesAreRefusedWhole)
{
    // As used below, an array field holds its capacity first, its count at byte 4 and its element
    // pointer at byte 8. Capacity -1 marks elements that lie in the image, and a pointer of -1 is
    // null.
    const size_t dependencies = offsetof(TResource, dependencies);
    const size_t dependents = offsetof(TResource, dependents);
    struct TCase
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
        const char* reason;
    };
    // Each case breaks one rule and names the line it must cause. Seven elements pass the end
    // because the image has six links. Back index 5 is out of range, as resource 1 has one
    // dependent. Back index 1 on link 1 is within resource 2's two dependents but belongs to
    // resource 1, so a range check alone would not catch it.
    const std::vector<TCase> cases = {
        {"count above the capacity",
         [&](auto& i) {
             Write<int32_t>(i, ResourceField(i, 2, dependencies), 0);
             Write<int32_t>(i, ResourceField(i, 2, dependencies + 4), 3);
         },
         "'TTestResource' #2 array 'TResource::dependencies': count 3 exceeds capacity 0"},
        {"an owned block", [&](auto& i) { Write<int32_t>(i, ResourceField(i, 0, dependencies), 4); },
         "array 'TResource::dependencies': capacity 4 does not refer to the image"},
        {"negative count", [&](auto& i) { Write<int32_t>(i, ResourceField(i, 0, dependencies + 4), -1); },
         "count -1 exceeds capacity -1"},
        {"elements past the link table", [&](auto& i) { Write<int32_t>(i, ResourceField(i, 0, dependencies + 4), 7); },
         "'TTestResource' #0 array 'TResource::dependencies': 7 elements from offset 0x0 pass the end of type 0x14"},
        {"elements at null", [&](auto& i) { Write<int64_t>(i, ResourceField(i, 2, dependents + 8), -1); },
         "'TTestResource' #2 array 'TResource::dependents': 2 elements at a null pointer"},
        {"back index past the other side",
         [&](auto& i) { Write<uint16_t>(i, LinkField(i, 0, offsetof(TResourceLink, backIndex)), 5); },
         "'TTestResource' #0: dependency link #0: back index 5 lies past the other side's 1 links"},
        {"back index naming another link",
         [&](auto& i) { Write<uint16_t>(i, LinkField(i, 1, offsetof(TResourceLink, backIndex)), 1); },
         "'TTestResource' #0: dependency link #1: the link at back index 1 does not point back"},
        {"link to a record of another type",
         [&](auto& i) {
             // An image pointer carries the type id from bit 24 upwards. This one leads to a real
             // record, but of the link type, so the type has to be checked too.
             Write<int64_t>(i, LinkField(i, 0, offsetof(TResourceLink, resource)),
                            (int64_t(TResourceLink::TypeId) << 24) | 0);
         },
         "dependency link #0 names no resource of the image"},
        {"link to null", [&](auto& i) { Write<int64_t>(i, LinkField(i, 0, offsetof(TResourceLink, resource)), -1); },
         "dependency link #0 names no resource of the image"},
    };
    for (const TCase& c : cases)
    {
        std::vector<uint8_t> image = ChainImage();
        c.spoil(image);
        // Cleared so that a refused image which still published its array would be noticed, and
        // nothing from an earlier case is mistaken for it.
        resourceArray.items = nullptr;
        resourceArray.count = 0;
        // The log keeps growing over the cases, so each one checks that exactly one line was added
        // and then reads the last.
        const size_t before = LogLines("image refused").size();
        EXPECT_EQ(Load(image), 1) << c.what;
        EXPECT_EQ(resourceArray.items, nullptr) << c.what;
        const std::vector<std::string> lines = LogLines("image refused");
        ASSERT_EQ(lines.size(), before + 1) << c.what;
        EXPECT_NE(lines.back().find(c.reason), std::string::npos) << c.what << ": " << lines.back();
    }
}

// A ring of size resources, each depending on the next, linked by hand as
// an image may hold it.
TTestResource* Ring(TResourceImageTest&, TTestResource* r, int size)
{
    const char* names[] = {"ring_a", "ring_b", "ring_c"};
    for (int i = 0; i < size; ++i)
        r[i].name = TName(names[i]);
    for (int i = 0; i < size; ++i)
    {
        TTestResource& next = r[(i + 1) % size];
        // The back index is taken before the matching link is added, because the count at that
        // moment is the slot the new link will get. The other direction can use 0, as each
        // resource in the ring has a single dependency. With size 1 the resource is its own
        // neighbour.
        r[i].dependencies.Add(TResourceLink{static_cast<uint16_t>(next.dependents.Count()), 0, &next});
        next.dependents.Add(TResourceLink{0, 0, &r[i]});
    }
    return r;
}

TEST_F(TResourceImageTest, ACycleCannotBeBuiltAtRunTime)
{
    for (int size : {1, 3})
    {
        TTestResource* r = Resources(size);
        const char* names[] = {"loop_a", "loop_b", "loop_c"};
        for (int i = 0; i < size; ++i)
            r[i].name = TName(names[i]);
        // Requesting first makes the cycle check run on a graph that is already in use.
        r[0].Request();
        // For size 3 the first two links are accepted and the third, from the last back to the
        // first, is refused. For size 1 the very first link is the closing one.
        for (int i = 0; i < size; ++i)
            TResource::AddDependency(&r[i], &r[(i + 1) % size]);
        // The link that would close the cycle is refused.
        EXPECT_EQ(r[size - 1].dependencies.Count(), 0) << size;
        EXPECT_TRUE(Logged(std::string("\"TResource::AddDependency(): error: '") + names[size - 1] +
                           "' would depend on itself through '" + names[0] + "'"))
            << LogText();
        for (int i = 0; i < size; ++i)
            r[i].Release();
    }
}

TEST_F(TResourceImageTest, RequestingADependencyCycleIsRefusedWithItsLine)
{
    for (int size : {1, 3})
    {
        TTestResource* r = Ring(*this, Resources(size), size);
        // The ring's link pairs agree with each other, so the image is accepted; the cycle comes
        // to light only in Request.
        ASSERT_EQ(Load(SaveImage(r, size)), 0);
        TTestResource* loaded = resourceArray.items;
        const size_t before = LogLines("depends on itself").size();

        EXPECT_EQ(loaded[0].Request(), 1) << size;
        const std::vector<std::string> lines = LogLines("depends on itself");
        ASSERT_EQ(lines.size(), before + 1) << size;
        EXPECT_NE(lines.back().find("\"TResource::Request(): error: 'ring_a' depends on itself through a "
                                    "cycle of dependencies\""),
                  std::string::npos)
            << lines.back();
        // Every member is left waiting and not rolled back, which is why the clean-up releases
        // each of them.
        for (int i = 0; i < size; ++i)
            EXPECT_EQ(loaded[i].state, TResource::StateWaiting) << size;

        // Releasing and unloading the ring end.
        for (int i = 0; i < size; ++i)
            loaded[i].Release();
        for (int i = 0; i < size; ++i)
            EXPECT_EQ(loaded[i].state, TResource::StateUnloaded) << size;
        EXPECT_EQ(manager->GetResourceCount(), 0);
    }
}

// Forty levels of two resources, each depending on both of the next level:
// walking every path would take 2^40 steps, each resource is walked once.
TEST_F(TResourceImageTest, SharedDependenciesAreWalkedOnce)
{
    constexpr int levels = 40;
    TTestResource* r = Resources(2 * levels);
    // The last level has no dependencies, so the loop stops one short: level 38 links resources 76
    // and 77 to 78 and 79.
    for (int level = 0; level + 1 < levels; ++level)
    {
        for (int i = 0; i < 2; ++i)
        {
            TResource::AddDependency(&r[2 * level + i], &r[2 * level + 2]);
            TResource::AddDependency(&r[2 * level + i], &r[2 * level + 3]);
        }
    }
    EXPECT_EQ(r[0].Request(), 0);
    EXPECT_EQ(r[1].Request(), 0);
    for (int i = 0; i < 2 * levels; ++i)
        EXPECT_EQ(r[i].state, TResource::StateLoaded) << i;
    // Resource 80 is the last of the bottom level and can be reached along the most paths, so a
    // repeated load would show here.
    EXPECT_EQ(std::count(events.begin(), events.end(), "load 80"), 1);
    for (int i = 0; i < 2; ++i)
        r[i].Release();
    EXPECT_EQ(manager->GetResourceCount(), 0);
}

TEST_F(TResourceImageTest, AChainDeeperThanTheWalkLimitIsRefused)
{
    // Two more than the limit gives a chain with one link more than MaxWalkDepth.
    constexpr int count = TResource::MaxWalkDepth + 2;
    TTestResource* r = Resources(count);
    for (int i = 0; i < count; ++i)
        r[i].name = TName(("chain_" + std::to_string(i)).c_str());
    // Linked from the top down, so each dependency has none of its own when it is added; the depth
    // is met as a whole only by Request.
    for (int i = 0; i + 1 < count; ++i)
        TResource::AddDependency(&r[i], &r[i + 1]);
    EXPECT_EQ(r[0].Request(), 1);
    // The limit is spelled out in the searched text, so a change of MaxWalkDepth needs a look here
    // too.
    const std::vector<std::string> lines = LogLines("dependencies nest deeper than 256");
    ASSERT_FALSE(lines.empty());
    // Only the common start of the name is checked, leaving open which link of the chain is
    // reported.
    EXPECT_NE(lines.back().find("\"TResource::Request(): error: 'chain_"), std::string::npos) << lines.back();
    for (int i = 0; i < count; ++i)
        r[i].Release();
}

} // namespace
