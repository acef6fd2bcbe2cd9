#pragma once
// The control classes (UXClasses.h) over the UX manager with input
// (UXManagerFixture.h): records made in code, images saved with the
// cluster's writer and loaded in place, frames with keys and buffered input.
#include "UXClasses.h"
#include "UXManagerFixture.h"
#include "core/stream/TMemoryStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// A cell value of its own characters.
inline UX::TCellValue CellOf(const std::u16string& text)
{
    UX::TCellValue cell;
    cell.length = static_cast<int32_t>(text.size());
    std::copy(text.begin(), text.end(), cell.text);
    return cell;
}

inline std::u16string TextOf(const UX::TCellValue& cell)
{
    return std::u16string(cell.text, cell.text + std::clamp<int32_t>(cell.length, 0, UX::TCellValue::Capacity));
}

// Counts an event's firings.
struct TFiringCounter
{
    void Count(UX::TControl* sender, void* argument)
    {
        (void)sender, (void)argument;
        ++count;
    }
    int count = 0;
};

class UXFormsTest : public UXManagerTest
{
protected:
    void SetUp() override
    {
        UXManagerTest::SetUp();
        classes.Install();
    }
    void TearDown() override
    {
        if (g_Cluster->IsLoaded())
            g_Cluster->__Unload();
        // The forms and their callbacks go.
        ux->OnClusterUnload();
        for (void* image : images)
            std::free(image);
        classes.Remove();
        UXManagerTest::TearDown();
    }

    // The image of the layers, every class manager and the UX manager.
    std::vector<uint8_t> SaveImage()
    {
        std::vector<TClusterManager*> managers = classes.Managers();
        managers.push_back(world.layerManager.get());
        managers.push_back(ux);
        TMemoryStream stream;
        EXPECT_EQ(g_Cluster->__SaveManagers(&stream, managers), 0);
        std::vector<uint8_t> bytes(static_cast<size_t>(stream.GetSize()));
        stream.Seek(0, 0);
        stream.Read(bytes.data(), static_cast<int>(bytes.size()));
        return bytes;
    }
    // A copy of the bytes loaded in place (replacing the cluster loaded
    // before); kept until the test ends. The load's result.
    int LoadImage(const std::vector<uint8_t>& bytes)
    {
        void* image = std::aligned_alloc(TCluster::ArrayAlignment, (bytes.size() + 15) / 16 * 16);
        std::memcpy(image, bytes.data(), bytes.size());
        images.push_back(image);
        return g_Cluster->Load(image, bytes.size(), 0);
    }

    // A buffered input event as the keyboard driver gives it: the input's
    // id, the modifiers of the text ("shift+Left"), and a character.
    static TInputBind Typed(const char* text, int32_t character = 0, uint32_t extraFlags = 0)
    {
        TInputBind event = TInputBind::Parse(text);
        event.value = character;
        event.flags |= extraFlags;
        return event;
    }

    TUXClasses classes;
    std::vector<void*> images;
};
