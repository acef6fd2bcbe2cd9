// A raw peer in slot 2 of a hosted game driving the level's cutter: its
// messages reach the host's dispatch as from its connection, its sync
// records are the ones the machines' own writer makes of a cutter moved and
// set as the peer has it. The host applies them to its cutter only while
// the peer holds it; then the host's cutter, saved, is the peer's.
#include "MachineSyncFixture.h"
#include "netgame/GameSyncFixture.h"

#include "core/stream/TMemoryStream.h"
#include "core/system/TTimer.h"
#include "network/transport/TNetworkClient.h"
#include "network/transport/TNetworkPacket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

int64_t s_PeerSyncNanoseconds = 0;
int64_t PeerSyncClock()
{
    return s_PeerSyncNanoseconds;
}

// An eighth of a second: the timer's averaged frame time stays exact.
constexpr int64_t TickNanoseconds = 125000000;
constexpr float TickSeconds = 0.125f;

// The vehicle values a cutter record carries.
struct TDriveValues
{
    float steer;
    int32_t gear;
    uint32_t attribute;
    uint32_t releaseBits;
    float leftTrack;
    float rightTrack;
};

class CutterPeerSyncTest : public MachineSyncTest
{
protected:
    static constexpr int PeerSlot = 2;
    static constexpr int OtherSlot = 3;
    static constexpr uint32_t PeerConnection = 7;

    void SetUp() override
    {
        MachineSyncTest::SetUp();
        // A level without the feller: the cutter's drive state stays as the
        // record brings it (with the feller the vehicle drives on from it
        // at once).
        feller.initialized = 0;
        s_PeerSyncNanoseconds = 0;
        previousTimer = g_Timer;
        timer = std::make_unique<TTimer>(&PeerSyncClock);
        g_Timer = timer.get();
        // Ten frames fill the timer's average: every frame is then one tick.
        Advance(10);

        previousMulti = g_MultiPlayerManager;
        multi = TrackedNew<TMultiPlayerManager>();
        g_MultiPlayerManager = multi;
        multi->client = &client;
        multi->SetLocalPlayerId(0);
        previousGame = g_MultiPlayerGameManager;
        game = TrackedNew<TMultiPlayerGameManager>();
        g_MultiPlayerGameManager = game;
        game->services = &services;
        game->BeginManager();
        for (int slot : {0, PeerSlot, OtherSlot})
        {
            game->players[slot].slot = slot;
            game->players[slot].state = TNetPlayer::StatePlaying;
        }
        game->players[PeerSlot].peer = static_cast<int32_t>(PeerConnection);
        // The machines are the level's first synchronised objects.
        for (TGameVehicle& record : records)
            multi->AddSyncObject(&record);
    }
    void TearDown() override
    {
        TrackedDelete(game);
        g_MultiPlayerGameManager = previousGame;
        multi->client = nullptr;
        g_MultiPlayerManager = previousMulti;
        TrackedDelete(multi);
        g_Timer = previousTimer;
        timer.reset();
        MachineSyncTest::TearDown();
    }

    static void Advance(int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            s_PeerSyncNanoseconds += TickNanoseconds;
            g_Timer->Update();
        }
    }

    // Bytes handed to the host's dispatch as the peer's connection sent them.
    void FromPeer(const std::vector<uint8_t>& bytes, uint32_t channel)
    {
        const TNetworkPacketSource source{};
        const TNetworkPacket packet{PeerConnection, channel, static_cast<uint32_t>(bytes.size()), bytes.data(),
                                    &source};
        multi->Dispatch(&packet, TNetDirection::ToHost);
    }
    void AskForCutter()
    {
        TServerControlActivate request{};
        request.id = TServerControlActivate::Id_;
        request.size = static_cast<uint16_t>(TServerControlActivate::Size_);
        request.slot = PeerSlot;
        request.syncIndex = Cutter;
        const auto* bytes = reinterpret_cast<const uint8_t*>(&request);
        FromPeer(std::vector<uint8_t>(bytes, bytes + sizeof(request)), 0);
    }

    TDriveValues Drive() const
    {
        return {vehicle.drivingParam.steer,  vehicle.drivingParam.gear, vehicle.attribute,
                vehicle.releaseBits,         vehicle.leftTrackSpeed,    vehicle.rightTrackSpeed};
    }
    void SetDrive(const TDriveValues& values)
    {
        vehicle.drivingParam.steer = values.steer;
        vehicle.drivingParam.gear = values.gear;
        vehicle.attribute = values.attribute;
        vehicle.releaseBits = values.releaseBits;
        vehicle.leftTrackSpeed = values.leftTrack;
        vehicle.rightTrackSpeed = values.rightTrack;
    }

    // The peer's ServerSync: the cutter moved to (4, 2, -3) and driven, its
    // record written a tick after the one before (so that it carries a
    // tick's interval), and what the peer's cutter saves. The host's cutter
    // is put back as it was.
    std::vector<uint8_t> PeerSync(std::string& peerSaved)
    {
        const TMatrix hostPose = bodyRoot->worldMatrix;
        const TDriveValues hostDrive = Drive();
        TMemoryStream discarded;
        TSyncStream primer(&discarded, 1);
        multi->WriteSyncObject(&records[Cutter], &primer);
        Advance(1);

        bodyRoot->SetWorldTransform(Translation(4, 2, -3), TName());
        SetDrive(peerDrive);
        TMemoryStream written;
        TSyncStream out(&written, 1);
        EXPECT_EQ(multi->WriteSyncObject(&records[Cutter], &out), 0);
        peerSaved = Dynamics();
        bodyRoot->SetWorldTransform(hostPose, TName());
        SetDrive(hostDrive);

        const std::vector<uint8_t> raw(written.GetBuffer(0), written.GetBuffer(0) + written.GetSize());
        const std::vector<uint8_t> packed = Deflated(raw);
        return SyncMessage(TServerSync::Id_, PeerSlot, 1, packed, static_cast<uint32_t>(raw.size()),
                           static_cast<uint32_t>(packed.size()));
    }

    // The dynamics step of the frame a tick later, which puts the
    // kinematic bodies where their blend ends.
    void NextFrame()
    {
        Advance(1);
        dynamics->UpdateManager(TickSeconds);
    }

    // Two saved body trees agree: their floats within a rounding.
    static void ExpectSameSave(const std::string& host, const std::string& peer)
    {
        ASSERT_EQ(host.size(), peer.size());
        for (size_t at = 0; at + 4 <= host.size(); at += 4)
        {
            float hostValue = 0.0f;
            float peerValue = 0.0f;
            std::memcpy(&hostValue, host.data() + at, 4);
            std::memcpy(&peerValue, peer.data() + at, 4);
            EXPECT_NEAR(hostValue, peerValue, 1e-4f) << "at byte " << at;
        }
    }

    const TDriveValues peerDrive{0.25f, 2, 0x21, 0x4, 1.5f, -1.5f};
    std::unique_ptr<TTimer> timer;
    TTimer* previousTimer = nullptr;
    TNetworkClient client;
    TMultiPlayerManager* multi = nullptr;
    TMultiPlayerManager* previousMulti = nullptr;
    TMultiPlayerGameManager* game = nullptr;
    TMultiPlayerGameManager* previousGame = nullptr;
    TFakeGameServices services;
};

TEST_F(CutterPeerSyncTest, TheHostTakesThePeersCutterOnlyOnceThePeerHoldsIt)
{
    std::string peerSaved;
    const std::vector<uint8_t> sync = PeerSync(peerSaved);
    const std::string hostSaved = Dynamics();
    ASSERT_NE(hostSaved, peerSaved) << "the peer's cutter stands elsewhere";
    const TDriveValues hostDrive = Drive();

    // Another player drives the cutter: the peer is refused it, and its
    // records change nothing here.
    records[Cutter].controlPlayerId = OtherSlot;
    AskForCutter();
    EXPECT_EQ(records[Cutter].GetControlPlayerId(), OtherSlot);
    FromPeer(sync, 1);
    NextFrame();
    EXPECT_NE(chassis->GetDynamic(), 0u) << "the host's cutter still simulates";
    EXPECT_NE(arm->GetDynamic(), 0u);
    EXPECT_FLOAT_EQ(vehicle.drivingParam.steer, hostDrive.steer);
    EXPECT_EQ(vehicle.drivingParam.gear, hostDrive.gear);
    EXPECT_EQ(vehicle.attribute, hostDrive.attribute);
    EXPECT_NEAR(bodyRoot->worldMatrix.m[12], 0.0f, 1e-3f);
    EXPECT_NEAR(bodyRoot->worldMatrix.m[14], 10.0f, 1e-3f);

    // Once it is free the peer gets it, and its records move the host's.
    records[Cutter].controlPlayerId = -1;
    AskForCutter();
    ASSERT_EQ(records[Cutter].GetControlPlayerId(), PeerSlot);
    FromPeer(sync, 1);
    EXPECT_EQ(chassis->GetDynamic(), 0u) << "the peer's cutter moves the host's";
    EXPECT_EQ(arm->GetDynamic(), 0u);
    NextFrame();
    EXPECT_NEAR(bodyRoot->worldMatrix.m[12], 4.0f, 1e-4f);
    EXPECT_NEAR(bodyRoot->worldMatrix.m[13], 2.0f, 1e-4f);
    EXPECT_NEAR(bodyRoot->worldMatrix.m[14], -3.0f, 1e-4f);
    EXPECT_FLOAT_EQ(vehicle.drivingParam.steer, peerDrive.steer);
    EXPECT_EQ(vehicle.drivingParam.gear, peerDrive.gear);
    EXPECT_EQ(vehicle.attribute, peerDrive.attribute);
    EXPECT_EQ(vehicle.releaseBits, peerDrive.releaseBits);
    EXPECT_FLOAT_EQ(vehicle.leftTrackSpeed, peerDrive.leftTrack);
    EXPECT_FLOAT_EQ(vehicle.rightTrackSpeed, peerDrive.rightTrack);
    ExpectSameSave(Dynamics(), peerSaved);
}

} // namespace
