#include "SaveContextFixture.h"

#include "core/math/TMatrix.h"
#include "core/math/TVector.h"

#include <functional>
#include <limits>

TEST_F(SaveContextTest, EmptyPayloadIsEightBytesWithSizeFour)
{
    TMemoryStream stream;
    TGameSaveContext context(stream, 1, TGameSaveContext::SavedGamePatchLevel);
    TSaveTestOwner owner;
    ASSERT_EQ(context.RecurseSave(TGameChunk::Game, owner), 0);
    ASSERT_EQ(stream.GetSize(), 8);
    EXPECT_EQ(static_cast<uint32_t>(IntAt(stream, 0)), TName("game", 0).Value());
    EXPECT_EQ(IntAt(stream, 4), 4);
    EXPECT_EQ(stream.GetPosition(), 8);
    EXPECT_EQ(context.GetCurrentMarker(), TName("game", 0));
}

TEST_F(SaveContextTest, NestedChunksCountWholeAndReadBack)
{
    TSaveTestOwner game, vehicles, first, second;
    game.payloadBytes = game.readBytes = 3;
    vehicles.payloadBytes = vehicles.readBytes = 1;
    first.payloadBytes = first.readBytes = 5;
    second.payloadBytes = second.readBytes = 2;
    vehicles.children = {{TGameChunk::Vehicle, &first}, {TGameChunk::Vehicle, &second}};
    game.children = {{TGameChunk::Vehicles, &vehicles}};
    TMemoryStream stream;
    TGameSaveContext writer(stream, 1, TGameSaveContext::SavedGamePatchLevel);
    ASSERT_EQ(writer.RecurseSave(TGameChunk::Game, game), 0);
    // game: 8 + 3 + vehicles (8 + 1 + (8 + 5) + (8 + 2)).
    ASSERT_EQ(stream.GetSize(), 43);
    EXPECT_EQ(IntAt(stream, 4), 43 - 4);
    EXPECT_EQ(static_cast<uint32_t>(IntAt(stream, 11)), TName("vehicles", 0).Value());
    EXPECT_EQ(IntAt(stream, 15), 32 - 4);
    EXPECT_EQ(IntAt(stream, 24), 5 + 4);

    stream.Seek(0, StreamOriginStart);
    TGameSaveContext reader(stream, 0, TGameSaveContext::SavedGamePatchLevel);
    EXPECT_EQ(reader.RecurseLoad(TGameChunk::Game, game), 0);
    EXPECT_EQ(first.readBack, (std::vector<uint8_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(second.readBack, (std::vector<uint8_t>{0, 1}));
    EXPECT_EQ(stream.GetPosition(), 43);
    EXPECT_TRUE(ErrorLines().empty()) << LogText();
}

// The fixture: a "game" chunk with 4 payload bytes, so the reader reads 8.
TEST_F(SaveContextTest, StoredSizeOtherThanReadIsReported)
{
    for (const int32_t stored : {9, 7})
    {
        TMemoryStream stream;
        TSaveTestOwner owner;
        owner.payloadBytes = owner.readBytes = 4;
        TGameSaveContext writer(stream, 1, TGameSaveContext::SavedGamePatchLevel);
        ASSERT_EQ(writer.RecurseSave(TGameChunk::Game, owner), 0);
        ASSERT_EQ(IntAt(stream, 4), 8);
        SetIntAt(stream, 4, stored);
        stream.Seek(0, StreamOriginStart);
        TGameSaveContext reader(stream, 0, TGameSaveContext::SavedGamePatchLevel);
        EXPECT_EQ(reader.RecurseLoad(TGameChunk::Game, owner), 1);
        const std::string text = "TGameSaveContext::RecurseLoad(): error: invalid 'game' chunk read size 8 (should be " +
                                 std::to_string(stored) + ")";
        EXPECT_EQ(LogLinesAt(90, text), std::vector<std::string>{Line(text)}) << LogText();
    }
}

// A stored size no chunk can have (negative, or past the largest stream
// position) is refused before the owner reads anything.
TEST_F(SaveContextTest, ImpossibleStoredSizeIsReportedBeforeTheOwnerReads)
{
    for (const int32_t stored : {-1, std::numeric_limits<int32_t>::max()})
    {
        TMemoryStream stream;
        TSaveTestOwner owner;
        owner.payloadBytes = owner.readBytes = 4;
        TGameSaveContext writer(stream, 1, TGameSaveContext::SavedGamePatchLevel);
        ASSERT_EQ(writer.RecurseSave(TGameChunk::Game, owner), 0);
        SetIntAt(stream, 4, stored);
        stream.Seek(0, StreamOriginStart);
        TGameSaveContext reader(stream, 0, TGameSaveContext::SavedGamePatchLevel);
        EXPECT_EQ(reader.RecurseLoad(TGameChunk::Game, owner), 1);
        EXPECT_TRUE(owner.readBack.empty());
        const std::string text =
            "TGameSaveContext::RecurseLoad(): error: invalid 'game' chunk size " + std::to_string(stored);
        EXPECT_EQ(LogLinesAt(90, text), std::vector<std::string>{Line(text)}) << LogText();
    }
}

TEST_F(SaveContextTest, WrongOrCutMarkerAndSizeAreReported)
{
    struct Case
    {
        const char* what;
        int keep; // bytes of the written "vehicles" chunk the reader sees
        const char* text;
    };
    const Case cases[] = {
        {"wrong marker", 8, "TGameSaveContext::GetMarkerGeneric(): error: invalid chunk 'game' marker ('vehicles')"},
        {"inside the marker", 3, "TGameSaveContext::GetMarkerGeneric(): error: unable to read chunk 'game' id"},
        {"inside the size", 6, "TGameSaveContext::RecurseLoad(): error: unable to read 'game' chunk size"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TMemoryStream written;
        TSaveTestOwner owner;
        TGameSaveContext writer(written, 1, TGameSaveContext::SavedGamePatchLevel);
        ASSERT_EQ(writer.RecurseSave(c.keep == 8 ? TGameChunk::Vehicles : TGameChunk::Game, owner), 0);
        TMemoryStream cut;
        cut.Write(written.GetBuffer(0), c.keep);
        cut.Seek(0, StreamOriginStart);
        TGameSaveContext reader(cut, 0, TGameSaveContext::SavedGamePatchLevel);
        EXPECT_EQ(reader.RecurseLoad(TGameChunk::Game, owner), 1);
        EXPECT_EQ(LogLinesAt(90, c.text), std::vector<std::string>{Line(c.text)}) << LogText();
    }
    EXPECT_EQ(ErrorLines().size(), std::size(cases));
}

TEST_F(SaveContextTest, FailedPayloadLeavesPlaceholder)
{
    TMemoryStream stream;
    stream.Write("pre", 3);
    TSaveTestOwner owner;
    owner.payloadBytes = 2;
    owner.failSave = true;
    TGameSaveContext context(stream, 1, TGameSaveContext::SavedGamePatchLevel);
    EXPECT_EQ(context.RecurseSave(TGameChunk::Feller, owner), 1);
    ASSERT_EQ(stream.GetSize(), 3 + 8 + 2);
    // The placeholder is the size field's own position.
    EXPECT_EQ(IntAt(stream, 7), 7);
}

TEST_F(SaveContextTest, StreamThatCannotSeekFails)
{
    TFixedStream stream;
    TSaveTestOwner owner;
    owner.payloadBytes = 2;
    TGameSaveContext context(stream, 1, TGameSaveContext::SavedGamePatchLevel);
    EXPECT_EQ(context.RecurseSave(TGameChunk::Tree, owner), 1);
    EXPECT_EQ(IntAt(stream, 4), 4);
}

TEST_F(SaveContextTest, ShortWritesFailInsideTheChunk)
{
    for (const int room : {0, 3, 4, 7, 9})
    {
        TRoomStream stream(room);
        TSaveTestOwner owner;
        owner.payloadBytes = 2;
        TGameSaveContext context(stream, 1, TGameSaveContext::SavedGamePatchLevel);
        EXPECT_EQ(context.RecurseSave(TGameChunk::Cutter, owner), 1) << room;
    }
}

// A nested chunk hands its outer chunk back its marker and end: the outer
// size error names the outer chunk.
TEST_F(SaveContextTest, NestedLoadKeepsTheOuterMarkerAndEnd)
{
    TSaveTestOwner game, cranes, crane;
    game.payloadBytes = game.readBytes = 2;
    cranes.payloadBytes = cranes.readBytes = 1;
    crane.payloadBytes = crane.readBytes = 3;
    cranes.children = {{TGameChunk::Crane, &crane}};
    game.children = {{TGameChunk::Cranes, &cranes}};
    TMemoryStream stream;
    TGameSaveContext writer(stream, 1, TGameSaveContext::SavedGamePatchLevel);
    ASSERT_EQ(writer.RecurseSave(TGameChunk::Game, game), 0);
    const int32_t total = stream.GetSize();
    SetIntAt(stream, 4, total - 4 + 1);
    stream.Seek(0, StreamOriginStart);
    TGameSaveContext reader(stream, 0, TGameSaveContext::SavedGamePatchLevel);
    EXPECT_EQ(reader.RecurseLoad(TGameChunk::Game, game), 1);
    EXPECT_EQ(game.markerAfterChildren, TName("game", 0));
    EXPECT_EQ(game.endAfterChildren, total + 1);
    EXPECT_EQ(cranes.markerAfterChildren, TName("cranes", 0));
    EXPECT_EQ(cranes.endAfterChildren, total);
    const std::string text = "TGameSaveContext::RecurseLoad(): error: invalid 'game' chunk read size " +
                             std::to_string(total - 4) + " (should be " + std::to_string(total - 3) + ")";
    EXPECT_EQ(ErrorLines(), std::vector<std::string>{Line(text)}) << LogText();
    EXPECT_EQ(reader.GetChunkEnd(), -1);
}

TEST_F(SaveContextTest, RemainingCountsToTheChunkEnd)
{
    struct TRemainingOwner : TGameSaveOwner
    {
        int OnSaveGame(TGameSaveContext& context) override { return context.WriteInt(5) || context.WriteInt(6); }
        int OnLoadGame(TGameSaveContext& context) override
        {
            int32_t value = 0;
            while (context.GetChunkRemaining() >= 4)
                if (context.ReadInt(value))
                    return 1;
                else
                    values.push_back(value);
            return 0;
        }
        std::vector<int32_t> values;
    } owner;
    TMemoryStream stream;
    TGameSaveContext writer(stream, 1, TGameSaveContext::SavedGamePatchLevel);
    ASSERT_EQ(writer.RecurseSave(TGameChunk::Cranes, owner), 0);
    stream.WriteDword(77); // the next chunk's bytes stay unread
    stream.Seek(0, StreamOriginStart);
    TGameSaveContext reader(stream, 0, 1);
    EXPECT_EQ(reader.RecurseLoad(TGameChunk::Cranes, owner), 0);
    EXPECT_EQ(owner.values, (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(reader.GetChunkRemaining(), 0);
}

namespace {

// One primitive: its size, a write of a sample and a read that checks it.
struct TPrimitiveCase
{
    const char* name;
    int size;
    std::function<int(TGameSaveContext&)> write;
    std::function<int(TGameSaveContext&, bool& same)> read;
};

std::vector<TPrimitiveCase> PrimitiveCases()
{
    static TMatrix matrix;
    for (int i = 0; i < 16; ++i)
        matrix.m[i] = 0.5f * static_cast<float>(i) - 3.0f;
    return {
        {"int", 4, [](TGameSaveContext& c) { return c.WriteInt(-123456); },
         [](TGameSaveContext& c, bool& same) {
             int32_t v = 0;
             const int r = c.ReadInt(v);
             same = v == -123456;
             return r;
         }},
        {"float", 4, [](TGameSaveContext& c) { return c.WriteFloat(-2.75f); },
         [](TGameSaveContext& c, bool& same) {
             float v = 0;
             const int r = c.ReadFloat(v);
             same = v == -2.75f;
             return r;
         }},
        {"byte", 1, [](TGameSaveContext& c) { return c.WriteByte(0xC3); },
         [](TGameSaveContext& c, bool& same) {
             uint8_t v = 0;
             const int r = c.ReadByte(v);
             same = v == 0xC3;
             return r;
         }},
        {"flag", 1, [](TGameSaveContext& c) { return c.WriteFlag(-9); },
         [](TGameSaveContext& c, bool& same) {
             int32_t v = 0;
             const int r = c.ReadFlag(v);
             same = v == 1;
             return r;
         }},
        {"vector", 16, [](TGameSaveContext& c) { return c.WriteVector(TVector(1.5f, -2, 3, 0.25f)); },
         [](TGameSaveContext& c, bool& same) {
             TVector v(0, 0, 0, 0);
             const int r = c.ReadVector(v);
             same = v.x == 1.5f && v.y == -2 && v.z == 3 && v.w == 0.25f;
             return r;
         }},
        {"matrix", 64, [](TGameSaveContext& c) { return c.WriteMatrix(matrix); },
         [](TGameSaveContext& c, bool& same) {
             TMatrix v(0.0f);
             const int r = c.ReadMatrix(v);
             same = memcmp(v.m, matrix.m, sizeof(v.m)) == 0;
             return r;
         }},
    };
}

} // namespace

TEST_F(SaveContextTest, PrimitivesRoundTripAndFailShort)
{
    for (const TPrimitiveCase& c : PrimitiveCases())
    {
        SCOPED_TRACE(c.name);
        TRoomStream tight(c.size - 1);
        TGameSaveContext shortWriter(tight, 1, 1);
        EXPECT_EQ(c.write(shortWriter), 1);

        TMemoryStream stream;
        TGameSaveContext writer(stream, 1, 1);
        ASSERT_EQ(c.write(writer), 0);
        ASSERT_EQ(stream.GetSize(), c.size);
        stream.Seek(0, StreamOriginStart);
        TGameSaveContext reader(stream, 0, 1);
        bool same = false;
        EXPECT_EQ(c.read(reader, same), 0);
        EXPECT_TRUE(same);

        TMemoryStream cut;
        cut.Write(stream.GetBuffer(0), c.size - 1);
        cut.Seek(0, StreamOriginStart);
        TGameSaveContext shortReader(cut, 0, 1);
        EXPECT_EQ(c.read(shortReader, same), 1);
    }
}

TEST_F(SaveContextTest, FlagsAreNormalisedOnWritingOnly)
{
    TMemoryStream stream;
    TGameSaveContext writer(stream, 1, 1);
    ASSERT_EQ(writer.WriteFlag(7), 0);
    ASSERT_EQ(writer.WriteFlag(0), 0);
    ASSERT_EQ(writer.WriteByte(2), 0);
    EXPECT_EQ(*stream.GetBuffer(0), 1);
    EXPECT_EQ(*stream.GetBuffer(1), 0);
    stream.Seek(0, StreamOriginStart);
    TGameSaveContext reader(stream, 0, 1);
    int32_t values[3] = {-1, -1, -1};
    for (int32_t& value : values)
        ASSERT_EQ(reader.ReadFlag(value), 0);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 0);
    EXPECT_EQ(values[2], 2);
}

TEST_F(SaveContextTest, VehicleDataIsWrittenWhole)
{
    std::vector<uint8_t> record(TGameSaveContext::VehicleDataSize);
    for (size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<uint8_t>(i * 7);
    TMemoryStream stream;
    TGameSaveContext writer(stream, 1, 6);
    ASSERT_EQ(writer.WriteVehicleData(record.data()), 0);
    ASSERT_EQ(stream.GetSize(), 16540);
    EXPECT_EQ(memcmp(stream.GetBuffer(0), record.data(), record.size()), 0);
    TRoomStream tight(16539);
    TGameSaveContext shortWriter(tight, 1, 6);
    EXPECT_EQ(shortWriter.WriteVehicleData(record.data()), 1);
}
