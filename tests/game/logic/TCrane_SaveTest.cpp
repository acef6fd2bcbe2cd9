// The "cranes" chunk over the crane's scene (CraneFixture.h): written
// outside and inside a game it differs by the modifier matrices, and each
// loads in either mode; the bodies and the controls come back; a stored
// active crane outside the array loads as none; every short transfer logs
// its field.
#include "CraneFixture.h"
#include "GameLogicFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace {

using GameLogicTesting::TBoundedStream;

// Saves the crane scene into byte strings and loads them back, checking sizes, restored state,
// return codes and log lines. SaveChunk and LoadChunk run the whole "cranes" chunk through the
// manager, while the short-transfer test works on a single crane's payload, without chunk headers.
// Both rest on one fixed byte layout, so a change to what the crane stores shifts the size
// constants and the offsets patched into the strings. Each test disturbs the live scene between
// save and load, so what it then finds has to come from the bytes.
class CraneSaveTest : public CraneTest
{
protected:
    void SetUp() override
    {
        CraneTest::SetUp();
        Load();
    }
    std::string SaveChunk()
    {
        TBoundedStream stream(1 << 12);
        TGameSaveContext context(stream, 1, TGameSaveContext::SavedGamePatchLevel);
        // A helper that returns a string cannot use ASSERT_EQ, which needs a void function; after
        // a failed save the bytes written so far are still returned.
        EXPECT_EQ(context.RecurseSave(TGameChunk::Cranes, *cranes), 0);
        return stream.bytes;
    }
    int LoadChunk(const std::string& bytes)
    {
        TBoundedStream stream(static_cast<int>(bytes.size()), bytes);
        TGameSaveContext context(stream, 0, TGameSaveContext::SavedGamePatchLevel);
        return context.RecurseLoad(TGameChunk::Cranes, *cranes);
    }
    void SetModifiers(float degrees)
    {
        // Each modifier gets its own angle, one degree apart: from 10 they are 10, 11, 12 and so
        // on.
        for (int i = 0; i < TCrane::ModifierCount; ++i)
            pose.joints[i].matrix.SetRotationX(degrees + static_cast<float>(i));
    }
};

// "cranes" marker and size, activecrane, "crane" marker and size, Name,
// the arm's flag, then three simulating bodies (flag, dyn, matrix, two
// velocities), the controls.
constexpr size_t BodyRecord = 1 + 1 + 64 + 16 + 16;
// The two chunk headers and activecrane take 20 bytes, Name and the arm's flag 5, the bodies 3 *
// 98 = 294 and the controls 80: 399 in all.
constexpr size_t OutsideSize = 8 + 4 + 8 + 4 + 1 + 3 * BodyRecord + 80;
constexpr size_t MatricesSize = TCrane::ModifierCount * 64;

TEST_F(CraneSaveTest, ChunksWrittenOutsideAndInsideAGameDifferByTheMatricesAndLoadInEitherMode)
{
    ASSERT_EQ(cranes->SetActiveCrane(TName(TCrane::SawmillCraneName, 1)), 0);
    crane.Controls.extension = 7.5f;
    crane.Controls.springval = 2.0f;
    crane.Controls.forkdirection = 1;
    SetModifiers(10.0f);
    const std::string outside = SaveChunk();
    InGameAs(0);
    const std::string inside = SaveChunk();
    LeaveGame();
    ASSERT_EQ(outside.size(), OutsideSize);
    ASSERT_EQ(inside.size(), OutsideSize + MatricesSize);
    // The first 20 bytes are left out because the size fields in them differ between the two
    // modes. From Name on, the inside chunk repeats the outside one, and its matrices follow at
    // the end.
    EXPECT_EQ(inside.substr(8 + 4 + 8, OutsideSize - 20), outside.substr(8 + 4 + 8));

    for (bool inGame : {false, true})
    {
        if (inGame)
            InGameAs(1);
        for (const std::string* bytes : {&outside, &inside})
        {
            crane.Controls = TCraneControls();
            cranes->ClearActiveCrane();
            // 50 degrees differs from the saved 10, so the first joint shows whether the load
            // wrote the matrices or left them alone.
            SetModifiers(50.0f);
            ASSERT_EQ(LoadChunk(*bytes), 0) << inGame << " " << bytes->size();
            EXPECT_EQ(cranes->GetActiveCraneIndex(), 0);
            EXPECT_FLOAT_EQ(crane.Controls.extension, 7.5f);
            EXPECT_FLOAT_EQ(crane.Controls.springval, 2.0f);
            EXPECT_EQ(crane.Controls.forkdirection, 1);
            // The matrices come only with the file that holds them.
            TMatrix expected;
            expected.SetRotationX(bytes == &inside ? 10.0f : 50.0f);
            for (int i = 0; i < 16; ++i)
                EXPECT_NEAR(pose.joints[0].matrix.m[i], expected.m[i], 1e-5f) << inGame;
        }
        LeaveGame();
    }
}

TEST_F(CraneSaveTest, TheBodiesComeBackWhereTheyWere)
{
    Idle(30);
    // A copy, not a reference: the node's own matrix changes when the grapple is moved away below.
    const TMatrix grappleAt = grapple->pNode->worldMatrix;
    const std::string bytes = SaveChunk();
    grapple->pNode->SetWorldTransform(Translation(3, 9, 3), TName());
    ASSERT_EQ(LoadChunk(bytes), 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(grapple->pNode->worldMatrix.m[i], grappleAt.m[i], 1e-5f);
}

TEST_F(CraneSaveTest, AStoredActiveCraneOutsideTheArrayLoadsAsNone)
{
    struct TCase
    {
        int32_t stored;
        int32_t loaded;
    };
    // The scene's array holds one crane, so 0 is the only valid index and 1 is already past the
    // end. -1 is the stored form of "none" and loads without an error line.
    const TCase cases[] = {{-1, -1}, {0, 0}, {1, -1}, {-2, -1}, {1000000, -1}};
    const std::string whole = SaveChunk();
    for (const TCase& item : cases)
    {
        std::string bytes = whole;
        // activecrane lies at offset 8, behind the outer marker and size. Overwriting its 4 bytes
        // in place keeps both chunk sizes valid.
        bytes.replace(8, 4, std::string(reinterpret_cast<const char*>(&item.stored), 4));
        // With a crane active beforehand, an expected -1 can only come from the load clearing it.
        cranes->SetActiveCrane(TName(TCrane::SawmillCraneName, 1));
        ASSERT_EQ(LoadChunk(bytes), 0) << item.stored;
        EXPECT_EQ(cranes->GetActiveCraneIndex(), item.loaded) << item.stored;
        const std::string line =
            "TCraneManager::OnLoadGame(): error: invalid crane " + std::to_string(item.stored) + " (activecrane)";
        EXPECT_EQ(LogLinesAt(90, line).size(), item.stored == item.loaded ? 0u : 1u) << item.stored;
    }
}

TEST_F(CraneSaveTest, AStoredBoomOrHoistOutsideItsRangeIsHeldToIt)
{
    // Set directly, the values pass by the limits that the keys keep.
    crane.Controls.extension = 95.0f;
    crane.Controls.springval = -8.0f;
    const std::string bytes = SaveChunk();
    crane.Controls = TCraneControls();
    ASSERT_EQ(LoadChunk(bytes), 0);
    EXPECT_FLOAT_EQ(crane.Controls.extension, TCrane::ExtensionHigh);
    EXPECT_FLOAT_EQ(crane.Controls.springval, TCrane::HoistLow);
}

TEST_F(CraneSaveTest, AShortTransferLogsItsField)
{
    InGameAs(0);
    int result = -1;
    // The payload begins at Name, so offsets into it are 20 less than in the whole chunk.
    const std::string whole = GameLogicTesting::SavedPayload(crane, result);
    ASSERT_EQ(result, 0);
    LeaveGame();
    struct TCase
    {
        int size;
        const char* save;
        const char* load;
    };
    // Name, the arm's flag, the first simulating body's flag, dyn, matrix
    // and velocities, then the controls after the three bodies.
    const int controls = 4 + 1 + 3 * static_cast<int>(BodyRecord);
    // Each size is the number of bytes that fit before the named field. With 5, Name and the arm's
    // flag pass and the first body's flag fails; 7 + 64 = 71 ends right after the matrix.
    const TCase cases[] = {
        {0, "TCrane::OnSaveGame(): error: save context write error (Name)",
         "TCrane::OnLoadGame(): error: load context read error (Name)"},
        {4, "_SaveDynamics(): error: save context write flag error (1)",
         "_LoadDynamics(): error: load context read flag error (isarmbody)"},
        {5, "_SaveDynamics(): error: save context write flag error (0)",
         "_LoadDynamics(): error: load context read flag error (isarmbody)"},
        {6, "_SaveDynamics(): error: save context write error (dyn)",
         "_LoadDynamics(): error: load context read error (dyn)"},
        {7, "_SaveDynamics(): error: save context write error (m)",
         "_LoadDynamics(): error: load context read error (mtx)"},
        {7 + 64, "_SaveDynamics(): error: save context write error (body->GetLinearVelocity())",
         "_LoadDynamics(): error: load context read error (lin)"},
        {7 + 80, "_SaveDynamics(): error: save context write error (body->GetAngularVelocity())",
         "_LoadDynamics(): error: load context read error (ang)"},
        {controls, "TCrane::OnSaveGame(): error: save context write error (Controls)",
         "TCrane::OnLoadGame(): error: load context read error (Controls)"},
    };
    // The lines so far of each text: the log keeps them all.
    std::map<std::string, size_t> logged;
    for (const TCase& item : cases)
    {
        TBoundedStream stream(item.size);
        TGameSaveContext context(stream, 1, TGameSaveContext::CommandFilePatchLevel);
        EXPECT_EQ(crane.OnSaveGame(context), 1) << item.size;
        // The count goes up per text because texts recur: sizes 4 and 5 give the same load
        // message, so the second of them expects two lines.
        EXPECT_EQ(LogLinesAt(90, item.save).size(), ++logged[item.save]) << item.size;
        EXPECT_EQ(GameLogicTesting::LoadPayload(crane, whole.substr(0, static_cast<size_t>(item.size))), 1);
        EXPECT_EQ(LogLinesAt(90, item.load).size(), ++logged[item.load]) << item.size;
    }
    InGameAs(0);
    // Room for the controls and 10 bytes of the first 64-byte matrix. The game mode matters here,
    // since outside a game no matrices are written and the save would fit.
    TBoundedStream stream(controls + 80 + 10);
    TGameSaveContext context(stream, 1, TGameSaveContext::CommandFilePatchLevel);
    EXPECT_EQ(crane.OnSaveGame(context), 1);
    EXPECT_EQ(LogLinesAt(90, "TCrane::OnSaveGame(): error: save context write error "
                             "(spose->GetModifier(i)->GetMatrix())")
                  .size(),
              1u);
    LeaveGame();
}

TEST_F(CraneSaveTest, ACutMatrixInsideTheChunkFailsTheLoad)
{
    InGameAs(0);
    std::string bytes = SaveChunk();
    LeaveGame();
    // The chunks' sizes say 10 bytes fewer: the last matrix is cut.
    bytes.resize(bytes.size() - 10);
    // The outer size lies at offset 4 and the crane's at 16, behind activecrane and the inner
    // marker. Both shrink by 10, as the inner chunk is nested in the outer one and the two must
    // agree with the shortened string.
    for (size_t sizeField : {size_t{4}, size_t{16}})
    {
        int32_t size = 0;
        std::memcpy(&size, bytes.data() + sizeField, 4);
        size -= 10;
        std::memcpy(bytes.data() + sizeField, &size, 4);
    }
    EXPECT_EQ(LoadChunk(bytes), 1);
    EXPECT_EQ(LogLinesAt(90, "TCrane::OnLoadGame(): error: load context read error (mtx)").size(), 1u);
    // The failure is logged at both levels: the crane names the matrix, then the manager names the
    // crane chunk.
    EXPECT_EQ(LogLinesAt(90, "TCraneManager::OnLoadGame(): error: recursive load context read error (crane)").size(),
              1u);
}

} // namespace
