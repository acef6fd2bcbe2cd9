#include "engine/render/text/TTextureFontManager.h"

#include "TextureFontFixture.h"

#include <string>
#include <vector>

namespace {

// Mono: every character 10 wide, lines 20 apart, cells 15 above the line's
// y; a line's quads have top = line y - 15.5.
class TextureFontWrapTest : public TextureFontTest
{
protected:
    void SetUp() override
    {
        TextureFontTest::SetUp();
        manager->SetFont(TName("Mono"), 20.0f, 0.0f);
    }

    // The text of the drawn quads, one string per line top.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        float top = 0.0f;
        for (const TQuad& quad : Quads())
        {
            if (lines.empty() || quad.top != top)
                lines.emplace_back();
            top = quad.top;
            lines.back() += static_cast<char>(Entry(quad) + 32);
        }
        return lines;
    }
    std::vector<float> Tops() const
    {
        std::vector<float> tops;
        for (const TQuad& quad : Quads())
            if (tops.empty() || tops.back() != quad.top)
                tops.push_back(quad.top);
        return tops;
    }
    const TCanvasRect tall{0.0f, 0.0f, 200.0f, 400.0f};
};

TEST_F(TextureFontWrapTest, AWordWiderThanTheRectangleBreaksAtTheOverflowingCharacter)
{
    manager->PrintRect(TCanvasRect{0, 0, 35, 400}, white, u"ABCDEFG", 10, 0.0f, 0, 0.0f);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"ABC", "DEF", "G"}));
    EXPECT_EQ(Tops(), (std::vector<float>{-15.5f, 4.5f, 24.5f}));
    EXPECT_EQ(Quads()[3].left, -0.5f);
    const TTextMeasure measure = manager->MeasureText(35.0f, u"ABCDEFG", 0.0f, 0.0f);
    EXPECT_EQ(measure.width, 30.0f);
    EXPECT_EQ(measure.height, 60.0f);
    EXPECT_EQ(measure.lineCount, 3.0f);
    EXPECT_EQ(measure.empty, 0.0f);

    // Narrower than one glyph: each line still takes one character.
    canvas.reservations.clear();
    manager->PrintRect(TCanvasRect{0, 0, 5, 400}, white, u"AB", 10, 0.0f, 0, 0.0f);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(TextureFontWrapTest, ALineBreaksAtItsLastSpaceOnlyWithTwoSpacesOrMore)
{
    // "AA BB CC" passes 75 at the second C: two spaces, so the break is at
    // the last one, which is dropped.
    manager->PrintRect(TCanvasRect{0, 0, 75, 400}, white, u"AA BB CC DD", 10, 0.0f, 0, 0.0f);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"AA BB", "CC DD"}));

    // "AA BBB" passes 45 at the second B with one space: the break is before
    // the overflowing character.
    canvas.reservations.clear();
    manager->PrintRect(TCanvasRect{0, 0, 45, 400}, white, u"AA BBBB", 10, 0.0f, 0, 0.0f);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"AA B", "BBB"}));
}

TEST_F(TextureFontWrapTest, JustifiedLinesSpreadTheRoomOverTheirGaps)
{
    // Line "AA BB" ends at 50 in a width of 75: 25 more after its one gap.
    manager->PrintRect(TCanvasRect{0, 0, 75, 400}, white, u"AA BB CC DD", 10, 0.0f, 1, 0.0f);
    const std::vector<TQuad> quads = Quads();
    ASSERT_EQ(quads.size(), 10u);
    const float lefts[] = {-0.5f, 9.5f, 19.5f, 54.5f, 64.5f, -0.5f, 9.5f, 19.5f, 29.5f, 39.5f};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(quads[i].left, lefts[i]) << i;
}

TEST_F(TextureFontWrapTest, AlignmentCodesPlaceTheBlockInTheRectangle)
{
    struct TCase
    {
        int align;
        float left;
        float top;
    };
    // Rectangle 0..200 x 100..300, one line 20 wide and 20 high.
    for (const TCase& c : {TCase{0, -0.5f, 174.5f}, TCase{10, -0.5f, 84.5f}, TCase{20, -0.5f, 264.5f},
                           TCase{11, 89.5f, 84.5f}, TCase{12, 179.5f, 84.5f}, TCase{22, 179.5f, 264.5f}})
    {
        canvas.reservations.clear();
        manager->PrintRect(TCanvasRect{0, 100, 200, 300}, white, u"AB", c.align, 0.0f, 0, 0.0f);
        ASSERT_EQ(Quads().size(), 2u) << c.align;
        EXPECT_EQ(Quads()[0].left, c.left) << c.align;
        EXPECT_EQ(Quads()[0].top, c.top) << c.align;
    }
}

TEST_F(TextureFontWrapTest, ReturnAndLineFeedAreTwoHardBreaks)
{
    manager->PrintRect(tall, white, u"AB\r\nCD", 10, 0.0f, 0, 7.0f);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"AB", "CD"}));
    // Two paragraph spacings and an empty line between the two.
    EXPECT_EQ(Tops(), (std::vector<float>{-15.5f, 38.5f}));
    const TTextMeasure measure = manager->MeasureText(200.0f, u"AB\r\nCD", 0.0f, 7.0f);
    EXPECT_EQ(measure.lineCount, 3.0f);
    EXPECT_EQ(measure.height, 74.0f);
    EXPECT_EQ(measure.width, 20.0f);
}

TEST_F(TextureFontWrapTest, LineSpacingAddsToEveryLine)
{
    manager->PrintRect(tall, white, u"AB\nCD\nEF", 10, 3.0f, 0, 0.0f);
    EXPECT_EQ(Tops(), (std::vector<float>{-15.5f, 7.5f, 30.5f}));
}

TEST_F(TextureFontWrapTest, MeasureTextSnapsEveryLineAndTheRectangleDoesNot)
{
    // Lines of 20 plus 0.5: the measure rounds 40.5 to 41 and 61.5 to 62.
    const TTextMeasure measure = manager->MeasureText(200.0f, u"A\nB\nC", 0.5f, 0.0f);
    EXPECT_EQ(measure.height, 62.0f);
    EXPECT_EQ(measure.lineCount, 3.0f);

    // The rectangle's own measure keeps 61: bottom alignment in 0..100 puts
    // the block at 39, so the first line's quads at snap(39 - 15) - 0.5.
    manager->PrintRect(TCanvasRect{0, 0, 100, 100}, white, u"A\nB\nC", 20, 0.5f, 0, 0.0f);
    EXPECT_EQ(Tops().front(), 23.5f);
}

TEST_F(TextureFontWrapTest, AnEmptyTextMeasuresAsEmpty)
{
    for (const char16_t* text : {u"", static_cast<const char16_t*>(nullptr)})
    {
        const TTextMeasure measure = manager->MeasureText(100.0f, text, 0.0f, 0.0f);
        EXPECT_EQ(measure.width, 0.0f);
        EXPECT_EQ(measure.height, 0.0f);
        EXPECT_EQ(measure.lineCount, 0.0f);
        EXPECT_EQ(measure.empty, 1.0f);
    }
    manager->PrintRect(tall, white, u"", 10, 0.0f, 0, 0.0f);
    EXPECT_TRUE(canvas.reservations.empty());
}

TEST_F(TextureFontWrapTest, PrintfRectWrapsTheFormattedTextWithTheFontsExtraSpacing)
{
    // Frac: extra spacing 0.5 makes each glyph 10 wide.
    manager->SetFont(TName("Frac"), 16.0f, 0.0f);
    manager->PrintfRect(TCanvasRect{0, 0, 25, 400}, white, 10, 0, 0.0f, "%s", "AAA");
    const std::vector<TQuad> quads = Quads();
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(quads[1].left, 9.5f);
    EXPECT_EQ(quads[2].left, -0.5f);
    EXPECT_GT(quads[2].top, quads[1].top);
}

} // namespace
