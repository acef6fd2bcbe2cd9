// The feller's saved payload: a held tree comes back into the head, an idle
// feller stays idle, indices and handles that name no tree load as none
// with the payload read whole, and a short transfer names its field.
#include "FellerFixture.h"

#include "core/cluster/TClusterHandle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

// The payload's sizes with and without a held tree, and where its fields
// stand.
constexpr size_t HoldingPayload = 729;
// A held tree adds 68 bytes, 661 + 68 = 729: its handle of 4 and the locator's matrix of 64.
constexpr size_t IdlePayload = 661;
constexpr size_t ClosestTreeAt = 604;
constexpr size_t TreeInHandAt = 616;
constexpr size_t HeldHandleAt = 620;
// This offset holds only for a payload with a held tree. Without those 68 bytes the field would
// stand at 645, so it must not be used to patch an idle one.
constexpr size_t TreeTargetAt = 713;

// The string is taken by value, so the caller's payload stays as it was and can be patched again.
// Four bytes must remain from the given offset on, as the copy does not check it.
std::string Patched(std::string bytes, size_t at, int32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
    return bytes;
}

TEST_F(FellerTest, AGameSavedWhileHoldingRestoresTheTreeInTheHeadKinematicInState2)
{
    Trees(1);
    dynamics->SetGravity(TVector(0, 0, 0, 0));
    Grab();
    feller.turretrotationbuff = 25.0f;
    // The angle reaches the joints only through Control; false writes it there without reading the
    // keys.
    feller.Control(*logic, 0.1f, false);
    // Taken before the save, this is the place at which the loaded tree has to appear.
    const TMatrix heldAt = treeLocator->worldMatrix;
    const std::string bytes = SaveFeller();
    EXPECT_EQ(bytes.size(), HoldingPayload);

    // Put down, the head elsewhere.
    feller.OnAction(*logic);
    feller.Update(*logic);
    ASSERT_EQ(feller.fellerState, TFeller::StateSearching);
    feller.turretrotationbuff = 0.0f;
    PlaceHead(4.0f, 3.0f, 2.0f);
    // Putting the tree down started the opening animation; moved to 20, it shows below whether the
    // load rewinds it.
    openFork.SetTime(20.0f);

    ASSERT_EQ(LoadFeller(bytes), 0);
    // A load that returns 0 could still have read too little, so the bytes taken from the stream
    // are compared as well.
    EXPECT_EQ(consumed, static_cast<int>(bytes.size()));
    EXPECT_EQ(feller.fellerState, TFeller::StateHolding);
    EXPECT_EQ(feller.treeInHand, 0);
    EXPECT_FLOAT_EQ(feller.turretrotationbuff, 25.0f);
    ASSERT_EQ(feller.pImposterBody, lyingBodies[0]);
    EXPECT_EQ(lyingBodies[0]->GetDynamic(), 0u);
    EXPECT_EQ(lyingBodies[0]->GetGroup(), TFeller::HeldGroup);
    for (int k = 12; k < 15; ++k)
        EXPECT_NEAR(lyingBodies[0]->pNode->worldMatrix.m[k], heldAt.m[k], 1e-4f) << k;
    EXPECT_TRUE(marker->IsEnabled());
    EXPECT_TRUE(markerExtended->IsEnabled());
    EXPECT_EQ(openFork.state, TAnimation::StateStopped);
    EXPECT_FLOAT_EQ(openFork.time, 0.0f);
    TMatrix turret;
    turret.SetRotationY(25.0f);
    // The turret's joint is turned without a call to Control, so the load itself writes the angles
    // to the pose. One element that depends on the angle is enough to show it.
    EXPECT_FLOAT_EQ(pose.joints[TFeller::ModifierTurret].matrix.m[8], turret.m[8]);
}

TEST_F(FellerTest, AnIdleFellerLoadsIdle)
{
    Trees(1);
    InPosition();
    feller.Update(*logic);
    const std::string bytes = SaveFeller();
    EXPECT_EQ(bytes.size(), IdlePayload);
    // The closing animation is left running at 30, so the load has something to stop: an idle
    // feller must not go on to finish a grab.
    closeFork.Play(0);
    closeFork.SetTime(30.0f);
    ASSERT_EQ(LoadFeller(bytes), 0);
    EXPECT_EQ(consumed, static_cast<int>(bytes.size()));
    EXPECT_EQ(feller.fellerState, TFeller::StateSearching);
    EXPECT_EQ(feller.treeInHand, -1);
    // The search had offered tree 0 before the save, and that target comes back although nothing
    // is held.
    EXPECT_EQ(feller.treeTarget, 0);
    EXPECT_EQ(feller.pImposterBody, nullptr);
    EXPECT_EQ(closeFork.state, TAnimation::StateStopped);
    EXPECT_FLOAT_EQ(closeFork.time, 0.0f);
    EXPECT_FALSE(marker->IsEnabled());
}

TEST_F(FellerTest, StoredTreeIndicesOutsideTheLevelLoadAsNone)
{
    Trees(1);
    dynamics->SetGravity(TVector(0, 0, 0, 0));
    Grab();
    std::string bytes = SaveFeller();
    bytes = Patched(bytes, ClosestTreeAt, 7);
    bytes = Patched(bytes, TreeTargetAt, -5);
    bytes = Patched(bytes, TreeInHandAt, 9);
    ASSERT_EQ(LoadFeller(bytes), 0);
    // The refused index 9 still has its handle and matrix behind it. They are read all the same,
    // as skipping them would shift each later field by 68 bytes.
    EXPECT_EQ(consumed, static_cast<int>(HoldingPayload));
    EXPECT_EQ(feller.closest.tree, -1);
    EXPECT_EQ(feller.treeTarget, -1);
    EXPECT_EQ(feller.treeInHand, -1);
    EXPECT_EQ(feller.pImposterBody, nullptr);
    EXPECT_EQ(feller.fellerState, TFeller::StateSearching);
    const char* const lines[] = {
        "TFeller::OnLoadGame(): error: invalid tree 7 (closestobjectid)",
        "TFeller::OnLoadGame(): error: invalid tree -5 (treeTarget)",
        "TFeller::OnLoadGame(): error: invalid tree 9 (treeInHand)",
    };
    for (const char* line : lines)
        EXPECT_EQ(LogLinesAt(90, line).size(), 1u) << line;

    // A grab under way with such an index cuts nothing.
    feller.fellerState = TFeller::StateGrabbing;
    // The state is forced into a grab while closest.tree is -1, and the update has to leave it
    // without using the index.
    feller.cutting = 1;
    feller.Update(*logic);
    EXPECT_EQ(feller.fellerState, TFeller::StateSearching);
}

TEST_F(FellerTest, AHeldTreesHandleOfAnotherTypeOrIndexHoldsNothing)
{
    Trees(1);
    dynamics->SetGravity(TVector(0, 0, 0, 0));
    Grab();
    const std::string bytes = SaveFeller();
    // The first handle has index 0 under type 165, the second index 3 under type 159 in a level of
    // one tree. Neither names the lying tree, so each test of the handle is met on its own.
    const uint32_t handles[] = {TClusterHandle::Make(165, 0).Value(), TClusterHandle::Make(159, 3).Value()};
    for (uint32_t handle : handles)
    {
        // Patched works on a copy, so the second handle goes into the same sound payload and not
        // into the one changed for the first.
        ASSERT_EQ(LoadFeller(Patched(bytes, HeldHandleAt, static_cast<int32_t>(handle))), 0);
        EXPECT_EQ(consumed, static_cast<int>(HoldingPayload));
        // The saved treeInHand was valid, but without a body it is dropped as well: index, body
        // and state have to agree.
        EXPECT_EQ(feller.treeInHand, -1);
        EXPECT_EQ(feller.pImposterBody, nullptr);
        EXPECT_EQ(feller.fellerState, TFeller::StateSearching);
        char line[80];
        std::snprintf(line, sizeof(line), "TFeller::OnLoadGame(): error: invalid tree handle 0x%08X (obj)", handle);
        EXPECT_EQ(LogLinesAt(90, line).size(), 1u) << line;
    }
}

TEST_F(FellerTest, AShortTransferLogsItsField)
{
    Trees(1);
    dynamics->SetGravity(TVector(0, 0, 0, 0));
    Grab();
    const std::string whole = SaveFeller();
    struct TCase
    {
        int size;
        const char* saved;
        const char* loaded;
    };
    // The sizes are the offsets at which the fields begin. From 128 to 448 lie 320 bytes, five
    // matrices of 64, one for each joint modifier; the flag at 688 takes a single byte, so the
    // next field begins at 689. The rows from 620 to 688 need a tree in the head when the payload
    // is saved.
    const TCase cases[] = {
        {0, "error (initTreeNodeMatrix)", "error (m)"},
        {128, "error (rotx)", "error (m)"},
        {448, "error (pTreeNode->GetWorld())", "error (m)"},
        {576, "error (initialized)", "error (initialized)"},
        {616, "error (treeInHand)", "error (treeInHand)"},
        {620, "error (obj)", "error (obj)"},
        {624, "error (pFellerTreeLocator->GetWorld())", "error (m)"},
        {688, "flag error (pTreeNode->isShown())", "flag error (isshown)"},
        {689, "error (turretrotationbuff)", "error (turretrotationbuff)"},
        {721, "error (fellerState)", "error (fellerState)"},
        {725, "error (forkIsOpened)", "error (forkIsOpened)"},
    };
    for (const TCase& item : cases)
    {
        const std::string saved = std::string("TFeller::OnSaveGame(): error: save context write ") + item.saved;
        const std::string loaded = std::string("TFeller::OnLoadGame(): error: load context read ") + item.loaded;
        // The lines are counted before and after, since the reads of all matrices log the same
        // "error (m)" and the log keeps the lines of earlier rows.
        const size_t savedBefore = LogLinesAt(90, saved).size();
        const size_t loadedBefore = LogLinesAt(90, loaded).size();
        GameLogicTesting::TBoundedStream stream(item.size);
        TGameSaveContext context(stream, 1, TGameSaveContext::CommandFilePatchLevel);
        EXPECT_EQ(feller.OnSaveGame(context), 1) << item.saved;
        EXPECT_EQ(LogLinesAt(90, saved).size(), savedBefore + 1) << item.saved;
        // The load gets the first bytes of the whole payload, so the fields before the cut are
        // valid and only the missing one can fail.
        EXPECT_EQ(LoadFeller(whole.substr(0, static_cast<size_t>(item.size))), 1) << item.loaded;
        EXPECT_EQ(LogLinesAt(90, loaded).size(), loadedBefore + 1) << item.loaded;
    }
}

} // namespace
