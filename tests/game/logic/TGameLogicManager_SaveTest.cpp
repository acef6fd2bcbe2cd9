// The "game" chunk of a level with vehicles only: its fields in order, a
// write or a read cut short at every field, the parameters handed back to
// nobody's control, the rain as the stored timers say, and a transition
// that is not finite refused.
#include "GameChunkFixture.h"
#include "TreeGameSide.h"

#include "core/stream/TMemoryStream.h"
#include "network/sync/TSyncStream.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

using GameLogicTesting::TBoundedStream;
using Layout = TGameChunkLayout;

// Copies the bytes because an offset need not be a multiple of 4, the one-byte flags shifting what
// follows them. The caller must keep offset + 4 within the string; nothing is checked here.
int32_t IntAt(const std::string& bytes, int offset)
{
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

TEST_F(GameChunkTest, TheChunkHoldsTheFieldsInOrderWithTheVehiclesAfterTheFlags)
{
    logic->parameters.gametype = 5;
    logic->parameters.targettrees = 1;
    logic->parameters.logcount = 3;
    logic->gameState.inGame = 1;
    logic->gameState.levelCode = 21;
    logic->gameState.freePlay = 0;
    // Six seconds into a transition of 30, the stored record holds one under way and not an idle
    // one.
    effects->transition.Start(presets[1], 30.0f);
    effects->transition.Update(6.0f);

    const std::string bytes = Save();
    const Layout layout(bytes);
    // The later checks read at offsets from the layout without a bounds check, so the test stops
    // here if the size is wrong.
    ASSERT_EQ(static_cast<int>(bytes.size()), layout.end);
    EXPECT_EQ(static_cast<uint32_t>(IntAt(bytes, 0)), GameChunkName(TGameChunk::Game).Value());
    // A chunk's length counts itself but not the name before it, hence the end less 4. The crane
    // chunk below follows the same rule: its 8 is the length field and a single -1.
    EXPECT_EQ(IntAt(bytes, 4), layout.end - 4);
    EXPECT_EQ(IntAt(bytes, Layout::Parameters), 0);
    // The record as it stood: the identity (8 bytes) changes after the write.
    constexpr int identity = 8;
    EXPECT_EQ(IntAt(bytes, Layout::Parameters + 4), -1);
    // A 4-byte 0 stands ahead of the record, so the record begins at Parameters + 4 and the
    // compared part at Parameters + 12.
    EXPECT_EQ(bytes.substr(Layout::Parameters + 4 + identity, TGameParameters::BlockSize - identity),
              std::string(reinterpret_cast<const char*>(logic->parameters.Block()) + identity,
                          TGameParameters::BlockSize - identity));
    // The transition is stored as the raw 720 bytes of the object, so a change to its memory
    // layout also changes the saved chunk.
    EXPECT_EQ(bytes.substr(Layout::Transition, 720), std::string(reinterpret_cast<const char*>(&effects->transition), 720));
    EXPECT_EQ(IntAt(bytes, Layout::InGame), 1);
    EXPECT_EQ(IntAt(bytes, Layout::Level), 21);
    EXPECT_EQ(IntAt(bytes, Layout::FreePlay), 0);
    EXPECT_EQ(static_cast<uint32_t>(IntAt(bytes, Layout::Vehicles)), GameChunkName(TGameChunk::Vehicles).Value());
    // A level without the six machines: one 0 byte each.
    EXPECT_EQ(bytes.substr(layout.availability, 6), std::string(6, '\0'));
    EXPECT_EQ(static_cast<uint32_t>(IntAt(bytes, layout.cranes)), GameChunkName(TGameChunk::Cranes).Value());
    EXPECT_EQ(IntAt(bytes, layout.cranes + 4), 8);
    EXPECT_EQ(IntAt(bytes, layout.cranes + 8), -1);
    // The crane records are missing: nobody controls them.
    EXPECT_EQ(IntAt(bytes, layout.ids), -1);
    EXPECT_EQ(IntAt(bytes, layout.ids + 4), -1);
}

// Each capacity ends inside a field, so the fields before it fit and that one fails: at InGame + 2
// two of its four bytes go in, at availability + 3 three flags go in and the fourth does not. A
// failure inside the vehicles' or the cranes' own chunk is reported by the outer one as recursive.
TEST_F(GameChunkTest, AWriteCutShortAtAFieldReportsThatField)
{
    // The offsets come from a complete save of the same level, so they match what the bounded
    // streams will receive.
    const Layout layout(Save());
    struct TCase
    {
        int capacity;
        std::string text;
    };
    const TCase cases[] = {
        {Layout::Parameters + 50, "save context write error (GameParameters)"},
        {Layout::Transition + 100, "save context write error (*state)"},
        {Layout::InGame + 2, "save context write error (Game.ingame)"},
        {Layout::Level + 1, "save context write error (Game.level)"},
        {Layout::FreePlay + 3, "save context write error (Game.isfreeplay)"},
        {Layout::Vehicles + 20, "recursive save context write error (pVehicleMng)"},
        {layout.availability + 3, "save context write flag error (isavaiable)"},
        {layout.cranes + 9, "recursive save context write error (pCraneMng)"},
        {layout.ids + 5, "save context write error (id)"},
    };
    for (const TCase& item : cases)
    {
        // Counting before and after shows that the failure adds exactly one line, whatever the log
        // already holds.
        const size_t before = LogLinesAt(90, "TGameLogicManager::OnSaveGame(): error: " + item.text).size();
        TBoundedStream stream(item.capacity);
        TGameSaveContext context(stream, 1, TGameSaveContext::CommandFilePatchLevel);
        EXPECT_EQ(context.RecurseSave(TGameChunk::Game, *logic), 1) << item.text;
        EXPECT_EQ(LogLinesAt(90, "TGameLogicManager::OnSaveGame(): error: " + item.text).size(), before + 1)
            << item.text;
    }
}

TEST_F(GameChunkTest, AReadCutShortAtAFieldReportsThatField)
{
    const std::string bytes = Save();
    const Layout layout(bytes);
    struct TCase
    {
        int length;
        std::string text;
    };
    const TCase cases[] = {
        {Layout::Parameters + 50, "load context read error (GameParameters)"},
        {Layout::Transition + 100, "load context read error (*state)"},
        {Layout::InGame + 2, "load context read error (Game.ingame)"},
        {Layout::Level + 1, "load context read error (Game.level)"},
        {Layout::FreePlay + 3, "load context read error (Game.isfreeplay)"},
        {Layout::Vehicles + 20, "recursive load context read error (pVehicleMng)"},
        {layout.availability + 3, "load context read flag error (isavaiable)"},
        {layout.cranes + 9, "recursive load context read error (pCraneMng)"},
        {layout.ids + 5, "load context read error (id)"},
    };
    for (const TCase& item : cases)
    {
        const size_t before = LogLinesAt(90, "TGameLogicManager::OnLoadGame(): error: " + item.text).size();
        EXPECT_EQ(Load(bytes.substr(0, item.length)), 1) << item.text;
        EXPECT_EQ(LogLinesAt(90, "TGameLogicManager::OnLoadGame(): error: " + item.text).size(), before + 1)
            << item.text;
    }
    // The whole chunk still loads after the nine failed reads, so they leave nothing behind that
    // blocks a later one.
    EXPECT_EQ(Load(bytes), 0);
}

TEST_F(GameChunkTest, WritingAloneHandsTheParametersToNobodysControl)
{
    logic->parameters.controlPlayerId = 3;
    Save();
    EXPECT_EQ(logic->parameters.GetControlPlayerId(), 0);
}

// A raintime of -1 ends with the rain off, even if it was playing. With raintime at 50, a
// nextweatherchange of -1 starts the rain, while 100 leaves it as it was, playing or not.
TEST_F(GameChunkTest, TheStoredTimersSwitchTheRain)
{
    struct TCase
    {
        float nextweatherchange;
        float raintime;
        bool rainBefore;
        bool rainAfter;
    };
    const TCase cases[] = {
        {100.0f, 50.0f, false, false},
        {-1.0f, 50.0f, false, true},
        {-1.0f, -1.0f, false, false},
        {100.0f, -1.0f, true, false},
        {100.0f, 50.0f, true, true},
    };
    for (const TCase& item : cases)
    {
        logic->parameters.nextweatherchange = item.nextweatherchange;
        logic->parameters.raintime = item.raintime;
        const std::string bytes = Save();
        // Set after the save, so the rain that plays before the load is independent of the timers
        // in the chunk.
        player->SetRain(item.rainBefore ? 1 : 0, 0.0f);
        ASSERT_EQ(RainPlaying(), item.rainBefore);
        EXPECT_EQ(Load(bytes), 0);
        EXPECT_EQ(RainPlaying(), item.rainAfter) << item.nextweatherchange << " " << item.raintime;
    }
}

TEST_F(GameChunkTest, ReadingRestoresTheStateAndKeepsTheParametersIdentity)
{
    logic->parameters.logcount = 4;
    logic->parameters.elapsedtime = 61.5f;
    logic->parameters.weatherstate = 3;
    logic->gameState.levelCode = 7;
    logic->gameState.freePlay = 1;
    effects->transition.Start(presets[2], 30.0f);
    effects->transition.Update(3.0f);
    const std::string bytes = Save();
    // Taken after the save because writing changes the record's identity; it is the load that must
    // leave this index alone.
    const int32_t syncIndex = logic->parameters.syncIndex;
    const TEffectTransition saved = effects->transition;

    // Everything checked below is first overwritten with other values, so a match can come from
    // the load alone.
    logic->parameters.logcount = 0;
    logic->parameters.elapsedtime = 0.0f;
    logic->parameters.weatherstate = 0;
    logic->gameState = TGameState();
    effects->transition.Start(presets[0], 0.0f);
    ASSERT_EQ(Load(bytes), 0);

    EXPECT_EQ(logic->parameters.logcount, 4);
    EXPECT_EQ(logic->parameters.elapsedtime, 61.5f);
    EXPECT_EQ(logic->parameters.weatherstate, 3);
    EXPECT_EQ(logic->parameters.syncIndex, syncIndex);
    EXPECT_EQ(logic->gameState.levelCode, 7);
    EXPECT_EQ(logic->gameState.freePlay, 1);
    EXPECT_TRUE(effects->transition.IsRunning());
    EXPECT_EQ(effects->transition.time, saved.time);
    EXPECT_EQ(effects->transition.target.name, presets[2].name);
}

// A joiner's parameters sit in its table of synchronised objects; the full
// state it loads must leave them there, or the host's clock, sent with
// them every sync, never finds them and the joiner's HUD clock stands still.
TEST_F(GameChunkTest, AJoinersClockFollowsTheHostsAfterTheFullState)
{
    TTreeGameSide joiner(1);
    TMultiPlayerManager* const previous = g_MultiPlayerManager;
    g_MultiPlayerManager = &joiner.manager;
    // An ASSERT that fails returns from the test at once, so a destructor puts the global back.
    // Being declared after joiner, it runs before joiner is destroyed.
    struct TRestore
    {
        TMultiPlayerManager* manager;
        ~TRestore() { g_MultiPlayerManager = manager; }
    } restore{previous};
    // The nine machine records come first in the table.
    TGameParameters machineRecords[9];
    for (TGameParameters& record : machineRecords)
        joiner.manager.AddSyncObject(&record);
    joiner.manager.AddSyncObject(&logic->parameters);
    ASSERT_EQ(logic->parameters.syncIndex, 9);

    logic->parameters.elapsedtime = 24.0f;
    ASSERT_EQ(Load(Save()), 0);
    EXPECT_EQ(logic->parameters.syncIndex, 9);
    EXPECT_EQ(logic->parameters.elapsedtime, 24.0f);

    TGameParameters host;
    // The host's copy carries the same index, by which the joiner finds its own object: the read
    // returns logic->parameters, and 96 replaces the loaded 24.
    host.syncIndex = 9;
    host.controlPlayerId = 0;
    host.elapsedtime = 96.0f;
    TMemoryStream bytes;
    TSyncStream written(&bytes, 1);
    ASSERT_EQ(joiner.manager.WriteSyncObject(&host, &written), 0);
    // Both sync streams work on the same memory stream, so it must go back to the start before the
    // reading.
    bytes.Seek(0, 0);
    TSyncStream read(&bytes, 0);
    EXPECT_EQ(joiner.manager.ReadSyncObject(&read), &logic->parameters);
    EXPECT_EQ(logic->parameters.elapsedtime, 96.0f);
}

// One float, 8 bytes into the transition, becomes NaN in a chunk of full length. The load reports
// the same error as a short read, and the running transition keeps its 20 s, so the values must be
// checked before they replace the current ones.
TEST_F(GameChunkTest, ATransitionThatIsNotFiniteIsRefusedAndTheCurrentOneKept)
{
    std::string bytes = Save();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    bytes.replace(Layout::Transition + 8, 4, std::string(reinterpret_cast<const char*>(&nan), 4));
    effects->transition.Start(presets[1], 20.0f);

    EXPECT_EQ(Load(bytes), 1);
    EXPECT_EQ(LogLinesAt(90, "load context read error (*state)").size(), 1u);
    EXPECT_EQ(effects->transition.duration, 20.0f);
}

// A present machine's chunk directly follows its own flag, so the flags no longer stand side by
// side: four 0 bytes, a 1, then the chip truck's chunk at availability + 5. A reader has to go
// through the machines in order to find the next flag.
TEST_F(GameChunkTest, AChipTruckStoresItsChunkInItsRowAndReadsItBack)
{
    TChipTruck& chipTruck = *logic->GetChipTruck();
    chipTruck.initialized = 1;
    chipTruck.fill = 55;
    chipTruck.machinecontent = 25;
    const std::string bytes = Save();
    const Layout layout(bytes);
    // Truck, lifter, puller and cutter absent; then the chip truck's flag
    // and its chunk.
    EXPECT_EQ(bytes.substr(layout.availability, 5), std::string(4, '\0') + '\x01');
    EXPECT_EQ(static_cast<uint32_t>(IntAt(bytes, layout.availability + 5)),
              GameChunkName(TGameChunk::ChipTruck).Value());
    // Cleared so that 55 and 25 can come back from the chunk alone.
    chipTruck.fill = 0;
    chipTruck.machinecontent = 0;
    ASSERT_EQ(Load(bytes), 0);
    EXPECT_EQ(chipTruck.fill, 55);
    EXPECT_EQ(chipTruck.machinecontent, 25);
}

} // namespace
