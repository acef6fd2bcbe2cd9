#pragma once
// TGameParameters: the record that describes the running level: its game
// type and state, the controlled machine and camera, targets and counts,
// clocks, the weather cycle, the tutorial page and the crane lights. The 116
// bytes from the sync identity on are one block: a level's cluster carries
// them (the game logic manager's memory block), saved games store them raw
// behind 4 zero bytes. The host sends the counters and clocks to the clients
// as a synchronised object.

#include "core/system/TName.h"
#include "game/logic/TMachine.h"
#include "network/sync/TSyncObject.h"

#include <cstdint>
#include <string>

class TFernhollowPlayerProfile;
class TStream;

// The level's state (TGameParameters::state): the game logic steps a level
// from starting through waiting (the start countdown) to running, and from
// running to failed or succeeded, which show their dialog and finish.
// Values above Finished skip the state machine.
struct TLevelState
{
    enum TValue : int32_t
    {
        Starting = 0,
        Waiting = 1,
        Running = 2,
        Failed = 3,
        Succeeded = 4,
        Finished = 5,
    };
};

class TGameParameters : public TSyncObject
{
public:
    // Bytes from the sync identity to the end of the record.
    static constexpr int BlockSize = 116;
    // The stored record: 4 reserved bytes, then the block.
    static constexpr int RawSize = 4 + BlockSize;

    TGameParameters();
    TGameParameters(const TGameParameters& other);
    TGameParameters& operator=(const TGameParameters& other);

    const TName* GetName() override;
    const TName* GetObjectName() override;
    const TName* GetClassName() override;
    void OnLoadSync(TSyncStream* stream) override;
    int OnSaveSync(TSyncStream* stream) override;
    // As OnLoadSync, with its answer: 0, or 1 at the first short read.
    int LoadSync(TSyncStream* stream);

    // The program's record of construction values, made on first use.
    static const TGameParameters& Default();

    // The block's bytes (the cluster's memory block).
    uint8_t* Block() { return reinterpret_cast<uint8_t*>(&controlPlayerId); }
    const uint8_t* Block() const { return reinterpret_cast<const uint8_t*>(&controlPlayerId); }
    // Takes the block's values; the record keeps its own identity (its
    // controlling player and sync index belong to this process's table of
    // synchronised objects, whatever the block holds there).
    void SetBlock(const void* bytes);

    // Writes 4 zero bytes and the block: 0, or 1 when short.
    int WriteRaw(TStream* stream) const;
    // Skips 4 bytes and reads the block; the record keeps its own identity,
    // as SetBlock. 0, or 1 when short (the fields read so far stay).
    int ReadRaw(TStream* stream);

    // The 11-value summary of a saved game: 0, or 1 at the first short
    // transfer.
    int WriteSummary(TStream* stream) const;
    int ReadSummary(TStream* stream);

    // The localisation key of a game type (TGameType).
    static TName GameTypeName(int32_t type);
    TName GetGameTypeName() const { return GameTypeName(gametype); }

    // The remaining time of the timed types, else the elapsed time.
    std::string GetTimeText() const;
    // "count/target", or the count alone in free play and unknown types.
    std::string GetLogCountText() const;
    std::string GetTreeCountText() const;
    std::string GetChipCountText() const;

    // Adds the level's tallies to the profile, raises its highest level
    // when a numbered level succeeded, and saves it: 0; 1 when the save
    // failed or there is no profile manager (the tallies stay, to be added
    // again).
    int UpdateProfile(TFernhollowPlayerProfile* profile, int success);
    // Ranks the completed level's result on the leaderboard's list of its
    // level (level code - 1) under the current profile's name: 1 outside a
    // level or without a profile; else 0, also when the board refused it
    // (logged) or a tutorial was played (not ranked).
    int UpdateLeaderboard() const;

    int32_t gametype = 0;
    int32_t state = TLevelState::Starting; // TLevelState
    int32_t machine = MachineSawmillCrane;
    int32_t logstack = 0;
    int32_t remotelogstack = 0;
    int32_t camera = 0;
    int32_t targetlogs = 0;
    int32_t targettrees = 0;
    int32_t targetchips = 0;
    float timelimit = 0.0f;
    int32_t logcount = 0;
    int32_t treecount = 0;
    int32_t chipcount = 0;
    float elapsedtime = 0.0f;
    float timeofday = 0.28f;
    int32_t levelcounter1 = 0;
    int32_t levelcounter2 = 0;
    float playtime = 0.0f;
    float nextweatherchange = 1500.0f;
    float raintime = 360.0f;
    float cloudtransition = 300.0f;
    float transitiontime = 10.0f;
    float raintransition = 30.0f;
    int32_t rainnext = 1;
    int32_t weatherstate = 0;
    int32_t tutorialpage = 0;
    uint8_t sawmillcranelights = 0;
    uint8_t truckcranelights = 0;
    uint8_t sawmillcranelightsset = 0;
    uint8_t truckcranelightsset = 0;

private:
    // Copies the block but the identity.
    void _CopyValues(const TGameParameters& other);
    static void _CopyBlock(uint8_t* target, const void* source);
};

// Seconds as "m:ss", "h:mm:ss" or "d:hh:mm:ss".
std::string FormatGameTime(float seconds);
