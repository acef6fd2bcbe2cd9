/*
 * Runs the bitmap font manager against a recording canvas and checks exact glyph quads, text
 * widths and reservation sizes. A test selects a font with SetFont, which fixes the scale and
 * letter spacing, then prints or measures, and reads the result back through canvas.reservations
 * and Quads(). Reservations pile up over successive prints, so a test that prints again for a
 * fresh count clears them first. The pixel snap is read from a shared console variable, so it
 * affects widths and positions alike.
 */
#include "engine/render/text/TTextureFontManager.h"

#include "FatalMatcher.h"
#include "TextureFontFixture.h"

#include <string>
#include <vector>

namespace {

using TextureFontManagerTest = TextureFontTest;

TEST_F(TextureFontManagerTest, TheProgramsManagerAndVariablesAreRegistered)
{
    // The lookup goes to previousSystem, the manager table that stood before the fixture's own,
    // because this test is about the program's registration and not the fixture's manager.
    TManager* registered = previousSystem->FindManager(TName("TextureFont"));
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(registered->implementationName, TName("TextureFont"));
    EXPECT_EQ(registered->InitializeManager(), 0);

    struct TCase
    {
        const char* name;
        TVariableValue value;
    };
    for (const TCase& c : {TCase{"font.pixelsnap", TVariableValue::Int(1)},
                           TCase{"font.pixelsnap.leading", TVariableValue::Float(0.1f)}})
    {
        const int index = commands->FindVariable(TName(c.name));
        ASSERT_GE(index, 0) << c.name;
        const TVariable* variable = commands->GetVariable(index);
        EXPECT_EQ(variable->value.type, c.value.type) << c.name;
        EXPECT_EQ(variable->value.scalar.integer, c.value.scalar.integer) << c.name;
        EXPECT_STREQ(variable->helpText, "") << c.name;
        EXPECT_EQ(variable->flags, 0) << c.name;
    }
}

// A value of a type the integer reading does not know keeps the snap on.
TEST_F(TextureFontManagerTest, APixelSnapOfAnUnsupportedTypeCountsAsOn)
{
    const int index = commands->FindVariable(TName("font.pixelsnap"));
    ASSERT_GE(index, 0);
    // All four components are zero, yet the snap stays on: the type decides here, not the value.
    // The half in 2.5 goes up to 3, where rounding to the even neighbour would give 2.
    commands->GetVariable(index)->SetFloat4(0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(TTextureFontManager::Snap(2.5f), 3.0f);
    SetSnap(0);
    EXPECT_EQ(TTextureFontManager::Snap(2.5f), 2.5f);
}

TEST_F(TextureFontManagerTest, RegistersAsTheOwnerOfTheFontArray)
{
    // The cluster has to lead from the type id back to this manager. GetArray then hands out the
    // fixture's own storage, not a copy, together with its four fonts. A result of 0 means the
    // type was handled; 1 means the type id belongs to someone else, as for TypeId + 1.
    EXPECT_EQ(g_Cluster->GetType(TTextureFont::TypeId).manager, manager);
    void* base = nullptr;
    int32_t count = 0;
    TClassDescription* description = nullptr;
    ASSERT_EQ(manager->GetArray(TTextureFont::TypeId, &base, &count, &description), 0);
    EXPECT_EQ(base, fonts.data());
    EXPECT_EQ(count, 4);
    EXPECT_EQ(description, &TTextureFont::GetDescription());
    EXPECT_EQ(manager->GetArray(TTextureFont::TypeId + 1, &base, &count, &description), 1);
    EXPECT_EQ(manager->SetArray(TTextureFont::TypeId + 1, nullptr, 0), 1);
}

TEST_F(TextureFontManagerTest, SetFontScalesToTheLineHeight)
{
    // Before the first SetFont there is no font and the scale is 1. Mono's line is 20 high, so
    // asking for 30 gives 30 / 20 = 1.5, and GetFontHeight multiplies back to 30.
    EXPECT_EQ(manager->GetCurrentFont(), nullptr);
    EXPECT_EQ(manager->GetScale(), 1.0f);
    manager->SetFont(TName("Mono"), 30.0f, 2.0f);
    EXPECT_EQ(manager->GetCurrentFont(), &Font("Mono"));
    EXPECT_EQ(manager->GetScale(), 1.5f);
    EXPECT_EQ(manager->GetSpacing(), 2.0f);
    EXPECT_EQ(manager->GetFontHeight(), 30.0f);
}

TEST_F(TextureFontManagerTest, AnUnknownFontIsFatal)
{
    EXPECT_FATAL(manager->SetFont(TName("Fontin 99"), 20.0f, 0.0f), "TTextureFontManager::SetFont",
                 "'Fontin 99': undeclared font");
}

TEST_F(TextureFontManagerTest, WithoutAFontNothingIsDrawnAndMetricsAnswerMinusOne)
{
    // The drawing calls must return before they reserve anything on the canvas. The measures
    // differ in how they report the lack of a font: widths and height answer -1, while MeasureText
    // answers zeros with empty set to 1.
    manager->Print(0.0f, 0.0f, white, u"AB", 0, -1.0f);
    manager->Printf(0.0f, 0.0f, white, 0, "%d", 12);
    manager->PrintRect(TCanvasRect{0, 0, 100, 100}, white, u"AB", 0, 0.0f, 0, 0.0f);
    EXPECT_TRUE(canvas.reservations.empty());
    EXPECT_EQ(manager->GetTextWidth("AB", 0), -1.0f);
    EXPECT_EQ(manager->GetTextWidthW(u"AB", 0), -1.0f);
    EXPECT_EQ(manager->GetFontHeight(), -1.0f);
    const TTextMeasure measure = manager->MeasureText(100.0f, u"AB", 0.0f, 0.0f);
    EXPECT_EQ(measure.width, 0.0f);
    EXPECT_EQ(measure.height, 0.0f);
    EXPECT_EQ(measure.lineCount, 0.0f);
    EXPECT_EQ(measure.empty, 1.0f);
}

// Left offset 0.25, advance 9.5: pen positions keep their fractions
// without the snap and are rounded with it; quads sit half a pixel up and
// left of the (rounded) position either way.
TEST_F(TextureFontManagerTest, PixelSnapRoundsPenPositions)
{
    struct TCase
    {
        int snap;
        float width;
        float lefts[2];
    };
    for (const TCase& c : {TCase{1, 20.0f, {10.5f, 20.5f}}, TCase{0, 19.5f, {10.125f, 19.875f}}})
    {
        SetSnap(c.snap);
        canvas.reservations.clear();
        manager->SetFont(TName("Frac"), 16.0f, 0.0f);
        // Each character takes 0.25 + 9.5 = 9.75. Snapped, that becomes 10, so two make 20;
        // unsnapped they make 19.5. The first left edge is 10.375 + 0.25 = 10.625, which snaps to
        // 11 and loses half a pixel to give 10.5, or stays 10.125 without the snap.
        EXPECT_EQ(manager->GetTextWidthW(u"AB", 0), c.width) << c.snap;
        manager->Print(10.375f, 20.0f, white, u"AB", 0, -1.0f);
        const std::vector<TQuad> quads = Quads();
        ASSERT_EQ(quads.size(), 2u);
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_EQ(quads[i].left, c.lefts[i]) << c.snap;
            EXPECT_EQ(quads[i].right, c.lefts[i] + 9.0f) << c.snap;
            // Centred cell: 20 + (16 - 12) / 2, half a pixel up.
            EXPECT_EQ(quads[i].top, 21.5f) << c.snap;
            EXPECT_EQ(quads[i].bottom, 33.5f) << c.snap;
        }
    }
}

TEST_F(TextureFontManagerTest, EveryLayerTakesOneReservationAndTheLastTheTextColour)
{
    manager->SetFont(TName("Frac"), 16.0f, 0.0f);
    manager->Print(0.0f, 0.0f, TColor(1.0f, 0.5f, 0.0f, 0.5f), u"A B", 0, -1.0f);
    // The shader is asked for once although two layers are drawn; both reservations then carry the
    // same one.
    EXPECT_EQ(canvas.shaderKinds, std::vector<int>{TTextureFontManager::CanvasShaderKind});
    ASSERT_EQ(canvas.reservations.size(), 2u);
    EXPECT_EQ(canvas.reservations[0].texture, shadow.get());
    EXPECT_EQ(canvas.reservations[1].texture, fill.get());
    for (const TTextCanvas::TReservation& reservation : canvas.reservations)
    {
        EXPECT_EQ(reservation.shader, reinterpret_cast<TShader*>(&canvas.shaderToken));
        // Three characters at six vertices each make 18, so the space takes its share too.
        EXPECT_EQ(reservation.vertices.size(), 18u);
    }
    // The shadow layer stays white and takes only the alpha of the text colour; the last layer
    // takes the whole colour. Channels are truncated, so 0.5 x 255 = 127.5 becomes 0x7F.
    EXPECT_EQ(Quads(shadow.get())[0].color, 0x7FFFFFFFu);
    EXPECT_EQ(Quads(fill.get())[0].color, 0x7FFF7F00u);

    // The six vertices of 'A' (entry 33): two triangles at z 0.5.
    const TCanvasVertex* v = canvas.reservations[1].vertices.data();
    // Left is 0.25 snapped to 0, less half a pixel. Top is (16 - 12) / 2 = 2, less the same half.
    // The cell's 9 by 12 size gives 8.5 and 13.5.
    const float l = -0.5f, t = 1.5f, r = 8.5f, b = 13.5f;
    const float expected[6][5] = {{l, t, 33, 33.25f}, {r, t, 33.5f, 33.25f}, {r, b, 33.5f, 33.75f},
                                  {l, t, 33, 33.25f}, {r, b, 33.5f, 33.75f}, {l, b, 33, 33.75f}};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_EQ(v[i].z, 0.5f) << i;
        EXPECT_EQ(v[i].u, expected[i][2]) << i;
        EXPECT_EQ(v[i].v, expected[i][3]) << i;
        EXPECT_EQ(v[i].color, 0x7FFF7F00u) << i;
    }
}

TEST_F(TextureFontManagerTest, AlignmentMovesTheRunByItsWidth)
{
    manager->SetFont(TName("Mono"), 20.0f, 0.0f);
    // Four characters are 40 wide, so the run starts at 100, at 100 - 20 = 80 when centred and at
    // 100 - 40 = 60 when right aligned. The four prints add up in the canvas, which puts the first
    // quad of each run at index 0, 4, 8 and 12.
    for (int align : {0, 1, 2, 22})
        manager->Print(100.0f, 15.0f, white, u"ABCD", align, -1.0f);
    const std::vector<TQuad> quads = Quads();
    ASSERT_EQ(quads.size(), 16u);
    EXPECT_EQ(quads[0].left, 99.5f);
    EXPECT_EQ(quads[4].left, 79.5f);
    EXPECT_EQ(quads[8].left, 59.5f);
    // The tens digit means nothing to a single run.
    EXPECT_EQ(quads[12].left, 59.5f);
    EXPECT_EQ(quads[0].top, -0.5f);
    EXPECT_EQ(quads[0].bottom, 19.5f);
}

TEST_F(TextureFontManagerTest, MissingCharactersDrawEntryZeroAndSearchedOnesTheirOwn)
{
    manager->SetFont(TName("Mono"), 20.0f, 0.0f);
    // Codes from the space on are found directly at code - 32. The euro sign lies outside that
    // range and is found by search at entry 95, the last of Mono's 96. The accented letter has no
    // entry and falls back to entry 0, but still advances the pen by 10, so the third quad starts
    // at 20 - 0.5.
    manager->Print(0.0f, 15.0f, white, u"A\u00e9\u20ac", 0, -1.0f);
    const std::vector<TQuad> quads = Quads();
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(Entry(quads[0]), 'A' - 32);
    EXPECT_EQ(Entry(quads[1]), 0);
    EXPECT_EQ(Entry(quads[2]), 95);
    EXPECT_EQ(quads[2].left, 19.5f);
}

TEST_F(TextureFontManagerTest, InARunLineFeedStartsALineThenDrawsEntryZeroAndReturnIsSkipped)
{
    manager->SetFont(TName("Mono"), 20.0f, 0.0f);
    manager->Print(5.0f, 15.0f, white, u"A\nB\rC", 0, -1.0f);
    ASSERT_EQ(canvas.reservations.size(), 1u);
    // All five characters are reserved, 5 x 6 = 30 vertices, before it is known that the return
    // draws nothing. Its six vertices are left as one zero quad.
    EXPECT_EQ(canvas.reservations[0].vertices.size(), 30u);
    EXPECT_EQ(ZeroQuads(), 1);
    const std::vector<TQuad> quads = Quads();
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_EQ(quads[0].left, 4.5f);
    EXPECT_EQ(quads[0].top, -0.5f);
    // The line feed: back to the start x, one unscaled line down, entry 0.
    EXPECT_EQ(Entry(quads[1]), 0);
    EXPECT_EQ(quads[1].left, 4.5f);
    EXPECT_EQ(quads[1].top, 19.5f);
    EXPECT_EQ(Entry(quads[2]), 'B' - 32);
    EXPECT_EQ(quads[2].left, 14.5f);
    // The return draws nothing and moves nothing.
    EXPECT_EQ(Entry(quads[3]), 'C' - 32);
    EXPECT_EQ(quads[3].left, 24.5f);
    EXPECT_EQ(quads[3].top, 19.5f);
}

TEST_F(TextureFontManagerTest, AMaximumWidthStopsBeforeTheGlyphThatPassesIt)
{
    manager->SetFont(TName("Mono"), 20.0f, 0.0f);
    manager->Print(30.0f, 15.0f, white, u"ABCDEFG", 0, 50.0f);
    const std::vector<TQuad> quads = Quads();
    // E ends exactly 50 beyond the start; F would end 60 beyond it.
    ASSERT_EQ(quads.size(), 5u);
    EXPECT_EQ(Entry(quads[4]), 'E' - 32);
    // Room is reserved for all seven characters, 7 x 6 = 42 vertices. The two that are not drawn
    // must come out as zero quads, since the reserved vertices are part of the batch either way.
    EXPECT_EQ(canvas.reservations[0].vertices.size(), 42u);
    EXPECT_EQ(ZeroQuads(), 2);
}

TEST_F(TextureFontManagerTest, ALongRunIsReservedInPiecesTheBatchHolds)
{
    manager->SetFont(TName("Mono"), 20.0f, 0.0f);
    const std::u16string text(500, u'A');
    manager->Print(0.0f, 15.0f, white, text.c_str(), 0, -1.0f);
    // A piece holds 1152 / 6 = 192 characters, so 500 split into 192, 192 and 116, and 116 x 6 =
    // 696. The positions below show that the pen runs on across the piece borders.
    EXPECT_EQ(Reservations(fill.get()), (std::vector<int>{1152, 1152, 696}));
    const std::vector<TQuad> quads = Quads();
    ASSERT_EQ(quads.size(), 500u);
    for (size_t i = 0; i < quads.size(); ++i)
        ASSERT_EQ(quads[i].left, 10.0f * static_cast<float>(i) - 0.5f) << i;

    // A run that fits keeps one reservation.
    canvas.reservations.clear();
    manager->Print(0.0f, 15.0f, white, std::u16string(192, u'A').c_str(), 0, -1.0f);
    EXPECT_EQ(Reservations(fill.get()), std::vector<int>{1152});
}

TEST_F(TextureFontManagerTest, NarrowTextsLongerThanTheWideBufferCountAsEmpty)
{
    manager->SetFont(TName("Mono"), 20.0f, 0.0f);
    // The longest text that converts is 2047 characters, which leaves one place of a 2048 buffer
    // for the terminator. One more makes the text count as empty instead of being cut. A null text
    // is also 0 wide, not -1, because a font is set. A count of 0 takes the whole string, a count
    // of 3 its first three characters.
    EXPECT_EQ(manager->GetTextWidth(std::string(2047, 'A').c_str(), 0), 20470.0f);
    EXPECT_EQ(manager->GetTextWidth(std::string(2048, 'A').c_str(), 0), 0.0f);
    EXPECT_EQ(manager->GetTextWidth(nullptr, 0), 0.0f);
    EXPECT_EQ(manager->GetTextWidth("ABCD", 3), 30.0f);
    // Byte 0x80 is the euro sign of the system code page.
    EXPECT_EQ(manager->GetTextWidth("\x80", 0), 10.0f);

    manager->Printf(0.0f, 15.0f, white, 0, "%s", std::string(2047, 'A').c_str());
    EXPECT_EQ(Quads().size(), 2047u);
}

TEST_F(TextureFontManagerTest, PrintfFormatsTheText)
{
    manager->SetFont(TName("Mono"), 20.0f, 0.0f);
    manager->Printf(0.0f, 15.0f, white, 0, "%d%c", 7, 'Z');
    const std::vector<TQuad> quads = Quads();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(Entry(quads[0]), '7' - 32);
    EXPECT_EQ(Entry(quads[1]), 'Z' - 32);
}

TEST_F(TextureFontManagerTest, LetterSpacingAndScaleWidenTheRun)
{
    manager->SetFont(TName("Mono"), 40.0f, 1.0f);
    // 2 x (1 + 8 + 2) per character.
    EXPECT_EQ(manager->GetTextWidthW(u"AB", 0), 44.0f);
    manager->Print(0.0f, 30.0f, white, u"AB", 0, -1.0f);
    const std::vector<TQuad> quads = Quads();
    ASSERT_EQ(quads.size(), 2u);
    // The second glyph starts after one advance of 22, less half a pixel. Letter spacing moves the
    // pen but does not stretch the quad, which stays 20 wide, twice the cell's 10.
    EXPECT_EQ(quads[1].left, 21.5f);
    EXPECT_EQ(quads[1].right - quads[1].left, 20.0f);
    EXPECT_EQ(quads[1].bottom - quads[1].top, 40.0f);
}

} // namespace
