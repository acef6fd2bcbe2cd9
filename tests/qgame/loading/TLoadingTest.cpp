// The LOADING screen: how much of the word fills for the load's progress,
// what a frame draws where, when the loading manager starts it and how the
// upload ends it.
#include "LoadingFixture.h"
#include "NetPeer.h"
#include "engine/render/meshes/TMeshManager.h"
#include "engine/render/materials/TShaderManager.h"
#include "network/transport/TNetworkManager.h"
#include "platform/window/FontFace.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(LoadingFill, TheFirstPhaseFillsToAThirdTheLastFromHalfTheOthersBetween)
{
    // The first phase covers 0 to 0.3, the last 0.5 to 1, and those between share the 0.2 that is
    // left. Phase 1 of 3 at 0.5 gives 0.3 + 0.2 x 0.5 = 0.4. Fractions are held to 0..1: phase 1
    // of 4 at 2.0 counts as 1.0 and fills its half of the 0.2, again 0.4. Phase 0 counts as the
    // first even when the count is 0.
    struct
    {
        int phase, count;
        float fraction;
        float fill;
    } const cases[] = {
        {0, 2, 0.5f, 0.15f}, {1, 3, 0.5f, 0.4f}, {2, 3, 0.0f, 0.5f},  {2, 3, 1.0f, 1.0f},
        {1, 4, 2.0f, 0.4f},  {0, 2, 3.0f, 0.3f}, {1, 2, -1.0f, 0.5f}, {0, 0, 0.5f, 0.15f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(TLoading::Fill(c.phase, c.count, c.fraction), c.fill, 1e-6f)
            << c.phase << " of " << c.count << " at " << c.fraction;
}

class LoadingScreenTest : public LoadingTest
{
protected:
    // The window's copy as it stands.
    std::vector<uint32_t> WindowCopy(int& width)
    {
        std::vector<uint32_t> pixels;
        int height = 0;
        // EXPECT and not ASSERT, because an ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(__ReadWindowPicture(manager->window, pixels, width, height));
        return pixels;
    }
};

TEST_F(LoadingScreenTest, AFrameOutlinesTheWordAndFillsItInWhiteUpToTheProgress)
{
    StartAt(1280, 720);
    // Phase 1 of 3, half done, fills 0.4 of the word. The progress is set before Start(), since
    // the window is read right after it without waiting for another frame.
    resources->progressExpected = 3;
    resources->progressLoaded = 1;
    resources->progressFraction = 0.5f;
    g_Loading.Start();
    ASSERT_TRUE(g_Loading.IsSetUp());
    EXPECT_TRUE(g_Loading.IsRunning());

    // The font's characters are 0.03 of the height; the box is the word's
    // extent and 4 more, centred across, its top at 0.9 of the height.
    const std::shared_ptr<TFontFace> face = TFontFace::Open("Calibri", -21);
    // The face was opened at -21 because 0.03 x 720 = 21.6 is truncated. The box is measured from
    // that face, so the expected size follows the font's own widths.
    const int boxWidth = face->Width("LOADING", 7) + 4;
    EXPECT_EQ(g_Loading.GetWidth(), boxWidth);
    EXPECT_EQ(g_Loading.GetHeight(), face->LineHeight() + 4);
    EXPECT_EQ(g_Loading.GetX(), 640 - boxWidth / 2);
    // 0.9 x 720.
    EXPECT_EQ(g_Loading.GetY(), 648);

    int width = 0;
    const std::vector<uint32_t> pixels = WindowCopy(width);
    // 0.4 of the box's width, truncated to whole pixels.
    const int filledTo = static_cast<int>(TLoading::Fill(1, 3, 0.5f) * boxWidth);
    int outline = 0, text = 0, white = 0, whiteRight = -1;
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint32_t pixel = pixels[y * width + x];
            const bool inBox = x >= g_Loading.GetX() && x < g_Loading.GetX() + g_Loading.GetWidth() &&
                               y >= g_Loading.GetY() && y < g_Loading.GetY() + g_Loading.GetHeight();
            if (!inBox)
            {
                // An ASSERT, so that a wrong background reports one pixel and not hundreds of
                // thousands.
                ASSERT_EQ(pixel, 0u) << "outside the box the window stays black at " << x << "," << y;
                continue;
            }
            // Exact colours are counted, so a pixel of any other shade inside the box adds to none
            // of the three counts.
            outline += pixel == 0x202040u;
            text += pixel == 0x606080u;
            if (pixel == 0xFFFFFFu)
            {
                ++white;
                whiteRight = std::max(whiteRight, x - g_Loading.GetX());
            }
        }
    EXPECT_GT(outline, 0);
    EXPECT_GT(text, 0);
    EXPECT_GT(white, 0);
    // whiteRight is a column counted from the box's left edge. The filled columns run from 0 to
    // filledTo - 1, hence the strict comparison.
    EXPECT_LT(whiteRight, filledTo) << "white stops at the filled share of the box";

    g_Loading.Finish();
    EXPECT_FALSE(g_Loading.IsRunning());
    EXPECT_FALSE(g_Loading.IsSetUp());
}

TEST_F(LoadingScreenTest, ARepositoryLoadStartsTheScreenOnlyWhileTheApplicationIsActive)
{
    StartAt(320, 200);
    // The same call is made twice with just the active flag changed between, so the flag alone
    // decides whether the screen starts.
    manager->SetActive(0);
    loading->OnRepositoryLoad("level.data");
    EXPECT_FALSE(g_Loading.IsSetUp());
    EXPECT_FALSE(g_Loading.IsRunning());

    manager->SetActive(1);
    loading->OnRepositoryLoad("level.data");
    EXPECT_TRUE(g_Loading.IsSetUp());
    EXPECT_TRUE(g_Loading.IsRunning());
    EXPECT_TRUE(LogHas("TWinThread::Start(): thread 'Loading'"));

    // The cluster's load ends it.
    loading->OnClusterLoad();
    // OnClusterLoad() both ends the screen's thread and releases its set-up, so the next load
    // starts afresh.
    EXPECT_FALSE(g_Loading.IsRunning());
    EXPECT_FALSE(g_Loading.IsSetUp());
}

TEST_F(LoadingScreenTest, TheUploadRequestsTheSharedTexturesInTheBarsLastHalf)
{
    // Replaces the fixture's builder before the pictures are added, so that they go into a
    // repository with the shared id.
    builder = std::make_unique<RepositoryBuilder>(TLoadingManager::SharedRepositoryId, TRepositoryHeader::FlagMapped);
    for (const char* name : {"shared.a", "other", "shared.b"})
        AddPicture(name, 4, 4, [](int, int) { return 0x808080u; });
    std::vector<TDxTexture*> all = All();
    for (TDxTexture* texture : all)
        texture->repositoryId = TLoadingManager::SharedRepositoryId;
    // The middle texture gets a different repository's id, which makes it the one the upload must
    // pass over.
    all[1]->repositoryId = RepositoryId;
    StartAt(320, 200);
    Load();
    resources->progressExpected = 3;
    resources->progressLoaded = 0;
    resources->progressFraction = 0.0f;
    loading->OnRepositoryLoad("menu.data");
    ASSERT_TRUE(g_Loading.IsRunning());

    // Shaders and meshes are counted at run time, so the expected text still holds when their
    // number changes.
    const int total = 3 + g_ShaderManager->GetShaderCount() + g_MeshManager->GetMeshDataCount();
    loading->OnClusterLoad();
    const std::vector<std::string> expected = {"TLoadingManager::OnClusterLoad(): uploading " + std::to_string(total) +
                                                   " video resources...",
                                               "TLoadingManager::OnClusterLoad(): loading 1",
                                               "TLoadingManager::OnClusterLoad(): loading 2",
                                               "TLoadingManager::OnClusterLoad(): loading 3",
                                               "TLoadingManager::OnClusterLoad(): loading 4",
                                               "TLoadingManager::OnClusterLoad(): loading 5",
                                               "TLoadingManager::OnClusterLoad(): loading 6",
                                               "TLoadingManager::OnClusterLoad(): uploading video resources done"};
    // The whole list is compared, so a missing, repeated or reordered step fails.
    EXPECT_EQ(LogLines("TLoadingManager::OnClusterLoad(): "), expected);
    // The phase is the last; the fraction the last resource's share.
    EXPECT_EQ(resources->progressLoaded.load(), 2);
    // The fraction is the last resource's index over the total, so it stays below 1: with 10
    // resources it ends at 0.9, which fills 0.5 + 0.5 x 0.9 = 0.95 of the word.
    EXPECT_FLOAT_EQ(resources->progressFraction.load(), static_cast<float>(total - 1) / total);
    // Fetched again because the earlier list was taken before Load().
    all = All();
    // Anything but unloaded will do, since the upload requests a texture and need not have
    // finished with it here.
    EXPECT_NE(all[0]->state, TResource::StateUnloaded);
    EXPECT_EQ(all[1]->state, TResource::StateUnloaded) << "a texture of another repository is left";
    EXPECT_NE(all[2]->state, TResource::StateUnloaded);
    EXPECT_FALSE(g_Loading.IsRunning());
    EXPECT_FALSE(g_Loading.IsSetUp());
}

// A level's load holds the main thread for long, and a peer drops a
// connection whose packets stay unacknowledged: the upload keeps the
// network's connections serviced, so a raw peer's packet sent as the load
// began is acknowledged by its end, with no network update between.
TEST_F(LoadingScreenTest, TheUploadKeepsTheNetworksConnections)
{
    TNetworkManager* previousNetwork = g_NetworkManager;
    // Declared before the peer because the packet's callback writes to it, and that may happen as
    // late as the peer's destruction.
    bool acknowledged = false;
    TNetworkManager network;
    ASSERT_EQ(network.InitializeManager(), 0);
    g_NetworkManager = &network;
    TNetworkServer* server = network.AddServer();
    // Port 0 lets the system pick a free port; the client then reads the chosen one from the
    // host's address.
    ASSERT_EQ(server->Open(0), 0);
    std::unique_ptr<TNetPeer> peer = TNetPeer::Client();
    peer->Connect(server->host->address.port);
    // Connecting takes replies from both ends, so both are serviced in turn until client and
    // server agree that the connection stands.
    EXPECT_TRUE(PumpUntil([&] { return peer->IsConnected() && server->peerCount == 1; },
                          [&] {
                              network.UpdateManager(0.0f);
                              peer->Service(1);
                          }));

    builder = std::make_unique<RepositoryBuilder>(TLoadingManager::SharedRepositoryId, TRepositoryHeader::FlagMapped);
    AddPicture("shared.a", 4, 4, [](int, int) { return 0x808080u; });
    for (TDxTexture* texture : All())
        texture->repositoryId = TLoadingManager::SharedRepositoryId;
    StartAt(320, 200);
    Load();
    loading->OnRepositoryLoad("level.data");
    ASSERT_TRUE(peer->IsConnected());
    // ENet lets go of a reliable packet once the other side acknowledged it.
    ENetPacket* packet = enet_packet_create("\x07", 1, ENET_PACKET_FLAG_RELIABLE);
    packet->userData = &acknowledged;
    packet->freeCallback = [](ENetPacket* gone) { *static_cast<bool*>(gone->userData) = true; };
    ASSERT_EQ(enet_peer_send(peer->connected.front(), TNetPeer::ReliableChannel, packet), 0);
    // Sends the packet now; otherwise it would wait in the queue until the peer is next serviced.
    enet_host_flush(peer->host);
    // From the flush until the check below, nothing but this call can receive the packet and
    // answer it.
    loading->OnClusterLoad();

    // Just the peer is serviced here, to collect an acknowledgement that was already sent.
    // Updating the network as well would let it answer late, and the check would no longer tell
    // whether the upload did so.
    EXPECT_TRUE(PumpUntil([&] { return acknowledged; }, [&] { peer->Service(1); })) << "the packet is unacknowledged";
    EXPECT_EQ(server->peerCount, 1);

    // The client goes first, then the server, then the manager that made it; the global is put
    // back while the local manager still exists.
    peer.reset();
    server->Destroy();
    network.FinalizeManager();
    g_NetworkManager = previousNetwork;
}

} // namespace
