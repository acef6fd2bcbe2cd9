// The table overlays: cluster arrays, network traffic, synchronised objects,
// game sounds and resources.
#include "core/cluster/TClassDescription.h"
#include "core/cluster/TCluster.h"
#include "core/system/TTimer.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/resources/TResource.h"
#include "engine/system/resources/TResourceManager.h"
#include "network/multiplayer/TMultiPlayerManager.h"
#include "network/sync/TSyncObject.h"
#include "qgame/debug/DebugText.h"
#include "qgame/debug/TDebugManager.h"
#include "qgame/sound/TGameSound.h"
#include "qgame/sound/TGameSoundManager.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {

using namespace DebugColor;

constexpr int AlignLeft = 0;
// With this alignment the x passed to Print is the right edge of the text, which lines up the
// figures of a column.
constexpr int AlignRight = 2;
// Smaller arrays get no row but still count towards the total, so the rows need not add up to it.
constexpr double ObjectRowBytes = 10000.0;

// Indexed by resource kind, with the extra last name for the row of sums. Too many names fail to
// compile, but too few leave null pointers that would reach %s.
constexpr const char* ResourceTypeNames[TDebugManager::ResourceTypes + 1] = {
    "Unknown", "System", "Mesh",         "Collision",     "DynamicMesh", "Texture", "Render target", "Material",
    "Shader",  "Skeleton", "Animation",  "Script",        "Sound",       "SoundGroup", "SoundGeometry", "SoundReverb",
    "SoundLibrary", "Movie", "Decal",    "User1",         "User2",       "User3",   "User4",         "Total",
};

// Five is the position of the format here, as the alignment comes before it.
void Print(float x, float y, const TColor& color, int alignment, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

void Print(float x, float y, const TColor& color, int alignment, const char* format, ...)
{
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    g_CanvasManager->DrawText(x, y, color, text, alignment);
}

// Without a timer the time stands at 0, so the periods that the traffic and resource tables wait
// for do not run out.
double Now()
{
    return g_Timer ? g_Timer->GetTime() : 0.0;
}

} // namespace

// Goes through the arrays in the stored display order and sorts that order a little on each call,
// so that the largest rise to the top over several frames. Swapping keeps each index in the order
// exactly once.
void TDebugManager::DrawObjects()
{
    if (!g_Cluster)
        return;
    // The display order covers the first ObjectOrderSize arrays; later ones
    // are left out rather than written past it.
    const int count = std::min(g_Cluster->GetArrayCount(), static_cast<int>(ObjectOrderSize));
    double total = 0.0;
    // Size of the entry one place up, or -1 if there is nothing to compare with. Sizes 5, 3, 9
    // become 5, 9, 3 after one frame and 9, 5, 3 after the next. After a swap it keeps its value,
    // because the smaller array has moved down to the current place.
    double previous = -1.0;
    float y = 100.0f;
    for (int place = 0; place < count; ++place)
    {
        // An order entry past the arrays (a cluster with fewer arrays than
        // before) takes no row.
        const int index = aObjectOrder[place];
        if (index >= count)
        {
            previous = -1.0;
            continue;
        }
        const TCluster::TArrayEntry& entry = g_Cluster->GetArrayEntry(index);
        if (!entry.manager || !entry.description)
            continue;
        void* base = nullptr;
        // Starts at 0 so that an array that reports nothing counts as empty. Of the three results
        // only this one is used.
        int32_t objects = 0;
        TClassDescription* description = nullptr;
        entry.manager->GetArray(entry.description->GetTypeId(), &base, &objects, &description);
        const int32_t objectSize = entry.description->GetObjectSize();
        // Converted before multiplying: 100000 objects of 30000 bytes make 3000000000, too much
        // for a 32-bit int.
        const double size = static_cast<double>(objects) * objectSize;
        total += size;
        if (size > ObjectRowBytes)
        {
            Print(100.0f, y, White, AlignLeft, "%s::%s", entry.manager->GetName().asChar(),
                  entry.description->GetName());
            Print(400.0f, y, White, AlignRight, "%db", static_cast<int>(objectSize));
            Print(450.0f, y, White, AlignRight, "%d", static_cast<int>(objects));
            Print(550.0f, y, White, AlignRight, "%.2f Mb", size / Megabyte);
            y += 15.0f;
        }
        // One bubble step a frame: the larger of two neighbours moves up.
        if (place > 0 && previous >= 0.0 && size > previous)
            std::swap(aObjectOrder[place], aObjectOrder[place - 1]);
        else
            previous = size;
    }
    Print(550.0f, y, White, AlignRight, "%.2f Mb", total / Megabyte);
}

// Turns the interval counters into rates once per period, then draws the table from the stored
// rates, which therefore hold still between updates.
void TDebugManager::DrawTraffic()
{
    if (!g_MultiPlayerManager)
        return;
    TMultiPlayerManager& multiPlayer = *g_MultiPlayerManager;
    using T = TNetMessageEntry;
    const double now = Now();
    // The first call merely starts a period, so rates measured here appear after TrafficPeriod at
    // the earliest.
    if (trafficTime < 0.0)
        trafficTime = now;
    if (now - trafficTime >= TrafficPeriod)
    {
        // The real length of the period is used, not the nominal one, because calls rarely fall
        // exactly on its end: 30 messages in 1.5 seconds are 20 a second.
        const float seconds = static_cast<float>(now - trafficTime);
        for (TNetMessageEntry& entry : multiPlayer.messages)
        {
            float* t = entry.traffic;
            t[T::ReceivedCountRate] = t[T::IntervalReceivedCount] / seconds;
            t[T::ReceivedByteRate] = t[T::IntervalReceivedBytes] / seconds;
            t[T::SentCountRate] = t[T::IntervalSentCount] / seconds;
            t[T::SentByteRate] = t[T::IntervalSentBytes] / seconds;
            // Cleared after the rates are taken, so that the next period starts from nothing. The
            // running totals are left alone.
            t[T::IntervalReceivedCount] = t[T::IntervalReceivedBytes] = 0.0f;
            t[T::IntervalSentCount] = t[T::IntervalSentBytes] = 0.0f;
        }
        trafficTime = now;
    }

    Print(100.0f, 100.0f, White, AlignLeft, "Network message (id)");
    Print(400.0f, 100.0f, White, AlignLeft, "size");
    Print(445.0f, 100.0f, Green, AlignLeft, "total (in)");
    Print(600.0f, 100.0f, Blue, AlignLeft, "total (out)");
    Print(755.0f, 100.0f, Green, AlignLeft, "throughput (in)");
    Print(890.0f, 100.0f, Blue, AlignLeft, "throughput (out)");
    for (float x : {440.0f, 595.0f, 750.0f, 885.0f})
        g_CanvasManager->DrawLine(x, 100.0f, x, 2660.0f, White);

    float y = 125.0f;
    for (int id = 0; id < TMultiPlayerManager::MaxMessageIds; ++id)
    {
        const TNetMessageEntry& entry = multiPlayer.messages[id];
        // An id without a handler takes no row, so the printed id is its index and not the row
        // number. Its rates were still updated above.
        if (!entry.handler)
            continue;
        const float* t = entry.traffic;
        Print(100.0f, y, White, AlignLeft, "%s:%d", entry.name ? entry.name : "", id);
        Print(440.0f, y, White, AlignRight, "%d", static_cast<int>(entry.size));
        Print(490.0f, y, Green, AlignRight, "%.0f", double(t[T::ReceivedCount]));
        Print(590.0f, y, Green, AlignRight, "%s", __ByteSizeText(t[T::ReceivedBytes]));
        Print(645.0f, y, Blue, AlignRight, "%.0f", double(t[T::SentCount]));
        Print(745.0f, y, Blue, AlignRight, "%s", __ByteSizeText(t[T::SentBytes]));
        Print(790.0f, y, Green, AlignRight, "%.1f", double(t[T::ReceivedCountRate]));
        Print(870.0f, y, Green, AlignRight, "%s", __ByteSizeText(t[T::ReceivedByteRate]));
        Print(925.0f, y, Blue, AlignRight, "%.1f", double(t[T::SentCountRate]));
        Print(1005.0f, y, Blue, AlignRight, "%s", __ByteSizeText(t[T::SentByteRate]));
        y += 20.0f;
    }
}

// Lists the objects whose controlling player has a record. The rest are passed over without
// leaving a gap.
void TDebugManager::DrawSyncObjects()
{
    if (!g_MultiPlayerManager)
        return;
    TMultiPlayerManager& multiPlayer = *g_MultiPlayerManager;
    // Keeps the loop inside the array whatever the stored count says.
    const int count = std::clamp(static_cast<int>(multiPlayer.syncObjectCount), 0, TMultiPlayerManager::MaxSyncObjects);
    int row = 0;
    for (int i = 0; i < count; ++i)
    {
        TSyncObject* object = multiPlayer.syncObjects[i];
        if (!object)
            continue;
        const int player = object->GetControlPlayerId();
        // Checked before the id is used to fetch the player's record.
        if (player < 0 || player >= TMultiPlayerManager::MaxPlayers)
            continue;
        TNetPlayer* record = multiPlayer.GetPlayer(player);
        if (!record)
            continue;
        // Any of the three names may be missing, and a null pointer must not be passed for %s.
        auto text = [](const TName* name) { return name ? name->asChar() : ""; };
        Print(100.0f, 100.0f + 20.0f * row, White, AlignLeft, "%d:%d %s(%s):%s  %s:%d", row,
              static_cast<int>(object->GetSyncIndex()), text(object->GetName()), text(object->GetObjectName()),
              text(object->GetClassName()), record->GetNameText(), player);
        ++row;
    }
}

// Lists started sounds and marks those that have a node with axes at its place in the scene.
void TDebugManager::DrawSounds()
{
    if (!g_GameSoundManager)
        return;
    int row = 0;
    for (int i = 0; i < g_GameSoundManager->GetSoundCount(); ++i)
    {
        const TGameSound* sound = g_GameSoundManager->GetSound(i);
        if (!sound || !sound->started)
            continue;
        // The temporary name lives until the end of the whole statement, so its text is valid
        // throughout the call.
        Print(100.0f, 100.0f + 20.0f * row, White, AlignLeft, "%s",
              TName(static_cast<uint32_t>(sound->reserved0)).asChar());
        if (sound->pNode)
            g_CanvasManager->DrawAxes(sound->pNode->worldMatrix, 10.0f);
        ++row;
    }
}

// Walking all resources is done once per ResourcePeriod and the figures are kept in aResourceRow
// for the frames between. resourceTime is the time of the next refresh, and a negative value
// forces one.
void TDebugManager::_RefreshResources(double now)
{
    if (resourceTime >= 0.0 && now < resourceTime)
        return;
    resourceTime = now + ResourcePeriod;
    // DrawResources reads these columns by the plain numbers 0 to 4, so a change of order has to
    // be made there too.
    enum
    {
        Loaded,
        Total,
        LoadedSize,
        TotalSize,
        Largest
    };
    // Cleared before the manager is tested, so without a manager the table shows zeros and not old
    // figures.
    for (auto& row : aResourceRow)
        for (double& figure : row)
            figure = 0.0;
    if (!g_ResourceManager)
        return;
    // The row after the last kind collects the sums over all kinds.
    double(&sums)[5] = aResourceRow[ResourceTypes];
    for (int i = 0; i < g_ResourceManager->GetResourceCount(); ++i)
    {
        const TResource* resource = g_ResourceManager->GetResource(i);
        // The upper bound matters doubly: a kind equal to ResourceTypes would be added into the
        // row of sums.
        if (!resource || resource->kind < 0 || resource->kind >= ResourceTypes)
            continue;
        double(&row)[5] = aResourceRow[resource->kind];
        const double size = resource->size;
        // Takes resources in any state, loaded or not. In the row of sums it is still a maximum:
        // largest sizes of 8 and 3 MB give 8, not 11.
        row[Largest] = std::max(row[Largest], size);
        sums[Largest] = std::max(sums[Largest], size);
        // Loaded resources are counted here and again in the totals below, so the loaded figures
        // are a part of the totals.
        if (resource->state == TResource::StateLoaded)
        {
            row[Loaded] += 1.0;
            row[LoadedSize] += size;
            sums[Loaded] += 1.0;
            sums[LoadedSize] += size;
        }
        row[Total] += 1.0;
        row[TotalSize] += size;
        sums[Total] += 1.0;
        sums[TotalSize] += size;
    }
}

void TDebugManager::DrawResources()
{
    _RefreshResources(Now());
    Print(50.0f, 200.0f, White, AlignLeft, "Name");
    Print(200.0f, 200.0f, White, AlignRight, "Loaded");
    Print(250.0f, 200.0f, White, AlignRight, "Total");
    Print(350.0f, 200.0f, White, AlignRight, "Loaded size (MB)");
    Print(450.0f, 200.0f, White, AlignRight, "Total size (MB)");
    Print(550.0f, 200.0f, White, AlignRight, "Max size (MB)");
    // Runs up to and including ResourceTypes, so that the row of sums is drawn last.
    for (int type = 0; type <= ResourceTypes; ++type)
    {
        const double* row = aResourceRow[type];
        const float y = 215.0f + 15.0f * type;
        Print(50.0f, y, White, AlignLeft, "%s", ResourceTypeNames[type]);
        // Counts are stored as doubles alongside the sizes and turned back into whole numbers for
        // printing.
        Print(200.0f, y, White, AlignRight, "%d", static_cast<int>(row[0]));
        Print(250.0f, y, White, AlignRight, "%d", static_cast<int>(row[1]));
        Print(350.0f, y, White, AlignRight, "%.2f", row[2] / Megabyte);
        Print(450.0f, y, White, AlignRight, "%.2f", row[3] / Megabyte);
        Print(550.0f, y, White, AlignRight, "%.2f", row[4] / Megabyte);
    }
}
