/*
 * Feeds lines and key events to a TUIChat and reads back its lines, its entry and the texts it
 * draws. The keys wait in the input manager until InputPass, which also makes the entry on its
 * first call and drops lines that have grown too old, so the tests call it after typing or waiting
 * and before they look. GetLine counts from the oldest line, while Drawn starts with the newest.
 * What the player sends arrives in g_SentChat. The last two tests go through the menu's
 * AddChatLine to the chat box in the HUD.
 */
#include "game/frontend/TUIChat.h"

#include "ChatFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ChatBoxTest : public ChatTest
{
protected:
    void SetUp() override
    {
        ChatTest::SetUp();
        chat = Chat();
    }
    // The entry shown with the text input, as the chat key leaves it.
    TUIEdit* OpenEntry()
    {
        // The entry does not exist before the first input pass, so this call must come before
        // GetEntry.
        InputPass(chat);
        TUIEdit* entry = chat->GetEntry();
        entry->Show(TUIItem::AtOnce);
        entry->SetInputFocus();
        return entry;
    }
    // Sends a key as two events, first the key event with its flag and then the character without
    // it.
    void Key(int32_t id, int32_t character)
    {
        manager->OnInputEvent(TInputBind{TInputBind::FlagKey, id, 0x100 + id});
        manager->OnInputEvent(TInputBind{0, id, character});
    }
    void Type(const std::string& text)
    {
        // Taken as unsigned, so that a character above 127 does not turn negative when it is
        // widened.
        for (unsigned char c : text)
        {
            // The key event carries the capital, so 'h', 104, goes as 'H', 72. The character event
            // that follows keeps the letter as typed. The id is 30 for all letters; the text comes
            // from the characters.
            manager->OnInputEvent(TInputBind{TInputBind::FlagKey, 30, c >= 'a' ? c - 32 : c});
            manager->OnInputEvent(TInputBind{0, 30, c});
        }
    }

    TUIChat* chat = nullptr;
};

TEST_F(ChatBoxTest, TheEntryIsMadeOnTheFirstInputPassHiddenAlongTheBottom)
{
    EXPECT_EQ(chat->GetEntry(), nullptr);
    InputPass(chat);
    TUIEdit* entry = chat->GetEntry();
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->name.asChar(), "Edit");
    EXPECT_FALSE(entry->IsVisible());
    EXPECT_STREQ(entry->fontName.asChar(), "Fontin Shadow 20");
    EXPECT_EQ(entry->fontSize, 20.0f);
    EXPECT_EQ(entry->maxLength, 128);
    EXPECT_EQ(entry->alphanumericOnly, 0);
    // Full width, 24 high, on the chat's bottom edge.
    EXPECT_EQ(entry->position.x, 0.0f);
    // 276 and the height of 24 add up to 300, the bottom of the chat.
    EXPECT_EQ(entry->position.y, 276.0f);
    EXPECT_EQ(entry->size.x, 400.0f);
    EXPECT_EQ(entry->size.y, 24.0f);
    // A second pass must find the entry already made and not add another child.
    InputPass(chat);
    EXPECT_EQ(chat->GetChildCount(), 1);
}

TEST_F(ChatBoxTest, SixteenLinesLeaveFifteenTheNewestAtTheBottom)
{
    InputPass(chat);
    for (int i = 0; i < 16; ++i)
    {
        const std::u16string text = u"m" + std::u16string(1, static_cast<char16_t>(u'a' + i));
        chat->AddLine(text.c_str(), u"Ann", 1);
        // By the end the first line is 16 seconds old, still short of the 20 at which lines go by
        // age. It is the limit of 15 that drops it.
        Wait(1.0f);
    }
    InputPass(chat);
    ASSERT_EQ(chat->GetLineCount(), 15);
    // Index 0 is the oldest line left. The first, "ma", has gone, so "mb" has moved up.
    EXPECT_EQ(std::u16string(chat->GetLine(0).message.Data()), u"mb");

    const std::vector<TDrawnText> runs = Drawn(chat);
    // Fifteen lines with two texts each, the sender and the message.
    ASSERT_EQ(runs.size(), 30u);
    // Newest first, 24 above the entry's top less 4, then 24 higher each.
    EXPECT_EQ(runs[0].text, u"Ann:");
    EXPECT_EQ(runs[1].text, u"mp");
    EXPECT_EQ(runs[0].y, 348.0f);
    EXPECT_EQ(runs[28].text, u"Ann:");
    EXPECT_EQ(runs[29].text, u"mb");
    // The fifteenth line stands 14 steps above the newest: 348 - 336 = 12.
    EXPECT_EQ(runs[28].y, 348.0f - 14 * 24.0f);
    // The message follows the sender after a gap of 4.
    EXPECT_EQ(runs[0].x, 10.0f);
    // "Ann:" is four cells wide, so the message starts after those four cells and the gap.
    EXPECT_EQ(runs[1].x, 10.0f + 4.0f + 4 * CellWidth);
}

TEST_F(ChatBoxTest, ALineFadesOutAfterThirteenSecondsAndGoesAtTwenty)
{
    InputPass(chat);
    chat->AddLine(u"hi", u"Ann", 1);
    const struct
    {
        float age;
        float alpha;
    } cases[] = {{0.0f, 1.0f}, {12.0f, 1.0f}, {13.0f, 0.5f}, {14.0f, 0.0f}, {19.9f, 0.0f}};
    // The ages in the table count from the line's arrival, so a step waits only for the
    // difference, such as 13 - 12 = 1 second.
    float waited = 0.0f;
    for (const auto& c : cases)
    {
        Wait(c.age - waited);
        waited = c.age;
        InputPass(chat);
        ASSERT_EQ(chat->GetLineCount(), 1) << c.age;
        const std::vector<TDrawnText> runs = Drawn(chat);
        // A line that has faded out completely is still held and still drawn, with alpha 0, until
        // it goes at 20 seconds.
        ASSERT_EQ(runs.size(), 2u) << c.age;
        EXPECT_NEAR(runs[0].color.a, c.alpha, 0.01f) << c.age;
        EXPECT_NEAR(runs[1].color.a, c.alpha, 0.01f) << c.age;
    }
    Wait(20.0f - waited);
    InputPass(chat);
    EXPECT_EQ(chat->GetLineCount(), 0);
    EXPECT_TRUE(Drawn(chat).empty());
}

TEST_F(ChatBoxTest, TheMessageTakesTheColourOfItsIndexWhileTheSenderStaysGrey)
{
    const struct
    {
        int index;
        TColor color;
    } cases[] = {
        {0, TColor(Dim, 1.0f, Dim, 1.0f)},   {1, TColor(Dim, Dim, Dim, 1.0f)},
        {2, TColor(1.0f, Dim, 1.0f, 1.0f)},  {3, TColor(1.0f, Dim, Dim, 1.0f)},
        // Outside the table: the grey of index 1.
        {4, TColor(Dim, Dim, Dim, 1.0f)},    {-1, TColor(Dim, Dim, Dim, 1.0f)},
    };
    for (const auto& c : cases)
    {
        // A new box for each colour, so that exactly one line with its two texts is drawn.
        TUIChat* box = static_cast<TUIChat*>(ui->CreateItem("TUIChat", "Box", 400.0f, 300.0f));
        box->AddLine(u"hi", u"Ann", c.index);
        const std::vector<TDrawnText> runs = Drawn(box);
        ASSERT_EQ(runs.size(), 2u);
        EXPECT_NEAR(runs[0].color.r, Dim, 0.01f) << c.index;
        EXPECT_NEAR(runs[0].color.g, Dim, 0.01f) << c.index;
        EXPECT_NEAR(runs[0].color.b, Dim, 0.01f) << c.index;
        EXPECT_NEAR(runs[1].color.r, c.color.r, 0.01f) << c.index;
        EXPECT_NEAR(runs[1].color.g, c.color.g, 0.01f) << c.index;
        EXPECT_NEAR(runs[1].color.b, c.color.b, 0.01f) << c.index;
        EXPECT_NEAR(runs[1].color.a, 1.0f, 0.01f) << c.index;
    }
}

TEST_F(ChatBoxTest, ALineWithoutANameHasNoSenderAndStartsAtTheLeftEdge)
{
    // The game's own news ("A new player is connecting.") come without a
    // name: no lone ":" stands before them.
    InputPass(chat);
    chat->AddLine(u"news", u"", 1);
    // A null sender is treated like an empty one.
    chat->AddLine(u"more", nullptr, 1);
    ASSERT_EQ(chat->GetLineCount(), 2);
    EXPECT_EQ(std::u16string(chat->GetLine(0).sender.Data()), u"");
    EXPECT_EQ(std::u16string(chat->GetLine(1).sender.Data()), u"");
    const std::vector<TDrawnText> runs = Drawn(chat);
    // One text for each line: without a name no sender is drawn, not even an empty one, and the
    // message takes its place at the left.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, u"more");
    EXPECT_EQ(runs[0].x, 10.0f);
    EXPECT_EQ(runs[1].text, u"news");
    EXPECT_EQ(runs[1].x, 10.0f);
}

TEST_F(ChatBoxTest, AnEmptyChatDrawsNothing)
{
    InputPass(chat);
    EXPECT_TRUE(Drawn(chat).empty());
}

TEST_F(ChatBoxTest, EnterSendsTheTypedLineEmptiesTheEntryAndKeepsTheInput)
{
    TUIEdit* entry = OpenEntry();
    Type("hello");
    InputPass(chat);
    ASSERT_EQ(std::u16string(entry->editText.Data()), u"hello");
    Key(TUIEdit::KeyEnter, '\r');
    InputPass(chat);
    EXPECT_EQ(g_SentChat, std::vector<std::u16string>{u"hello"});
    // Only the text is cleared. The entry stays open with the input, unlike after Enter on an
    // empty entry.
    EXPECT_EQ(entry->GetLength(), 0);
    EXPECT_TRUE(entry->HasInput());
    EXPECT_TRUE(entry->IsVisible());
    // The next line goes the same way.
    Type("again");
    Key(TUIEdit::KeyEnter, '\r');
    InputPass(chat);
    EXPECT_EQ(g_SentChat, (std::vector<std::u16string>{u"hello", u"again"}));
}

// As the keyboard driver sends them: letters and Enter as characters alone
// (their keys send no key event), each line in a frame of its own.
TEST_F(ChatBoxTest, LinesTypedAsTheKeyboardSendsThemGoOutOneAfterTheOther)
{
    TUIEdit* entry = OpenEntry();
    const auto typeLine = [this](const std::u16string& text) {
        for (char16_t c : text)
            manager->OnInputEvent(TInputBind{0, 30, c});
        manager->OnInputEvent(TInputBind{0, TUIEdit::KeyEnter, u'\r'});
        // The pass after each Enter gives every line a frame of its own.
        InputPass(chat);
    };
    typeLine(u"hello");
    typeLine(u"again");
    InputPass(chat);
    EXPECT_EQ(g_SentChat, (std::vector<std::u16string>{u"hello", u"again"}));
    EXPECT_TRUE(entry->HasInput());
}

// A quick typist: the next line and its Enter come in the frame the first
// line's Enter came in, behind it in the buffer.
TEST_F(ChatBoxTest, ALineTypedInTheFrameThePreviousOneWasSentInGoesOutToo)
{
    TUIEdit* entry = OpenEntry();
    // Both lines and the letter after them are put in the buffer before the single input pass
    // below, so sending the first line must not throw away what waits behind it.
    for (const char16_t* line : {u"hello", u"again"})
    {
        for (const char16_t* c = line; *c; ++c)
            manager->OnInputEvent(TInputBind{0, 30, *c});
        manager->OnInputEvent(TInputBind{0, TUIEdit::KeyEnter, u'\r'});
    }
    manager->OnInputEvent(TInputBind{0, 30, u'x'});
    InputPass(chat);
    EXPECT_EQ(g_SentChat, (std::vector<std::u16string>{u"hello", u"again"}));
    // The letter typed after the second Enter belongs to a third line and must be left in the
    // emptied entry.
    EXPECT_EQ(std::u16string(entry->editText.Data()), u"x");
    EXPECT_TRUE(entry->HasInput());
    EXPECT_TRUE(manager->IsBufferedInputOn());
}

TEST_F(ChatBoxTest, EnterOnAnEmptyEntrySendsNothingAndLeavesItShownWithoutInput)
{
    TUIEdit* entry = OpenEntry();
    Key(TUIEdit::KeyEnter, '\r');
    InputPass(chat);
    EXPECT_TRUE(g_SentChat.empty());
    EXPECT_TRUE(entry->IsVisible());
    // Enter with nothing typed ends the typing: the entry remains visible but no longer takes the
    // keys.
    EXPECT_FALSE(entry->HasInput());
}

TEST_F(ChatBoxTest, EscHidesTheEntryWithoutSending)
{
    TUIEdit* entry = OpenEntry();
    Type("hello");
    Key(TUIEdit::KeyEscape, 0x1B);
    InputPass(chat);
    EXPECT_TRUE(g_SentChat.empty());
    // Esc differs from the empty Enter in that it also hides the entry, and the typed text is not
    // sent.
    EXPECT_FALSE(entry->IsVisible());
    EXPECT_FALSE(entry->HasInput());
}

TEST_F(ChatBoxTest, ALongNameAndALongMessageAreCutToTheirSlots)
{
    // A player name may hold 31 characters and a message from the network
    // any number: both are cut, and the chat goes on.
    const std::u16string name(31, u'N');
    const std::u16string message(300, u'x');
    chat->AddLine(message.c_str(), name.c_str(), 0);
    ASSERT_EQ(chat->GetLineCount(), 1);
    // The sender's slot leaves room for 31 characters including the colon, so the name is cut to
    // 30 and the colon survives.
    EXPECT_EQ(std::u16string(chat->GetLine(0).sender.Data()), std::u16string(30, u'N') + u":");
    EXPECT_EQ(std::u16string(chat->GetLine(0).message.Data()), std::u16string(255, u'x'));
    // The canvas takes a long text in pieces.
    const std::vector<TDrawnText> runs = Drawn(chat);
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs[0].text.size(), 31u);
    std::u16string drawnMessage;
    // Begins after the sender's text and joins the pieces, which must give the whole cut message
    // with nothing lost between them.
    for (size_t i = 1; i < runs.size(); ++i)
        drawnMessage += runs[i].text;
    EXPECT_EQ(drawnMessage, std::u16string(255, u'x'));
}

// Has no box of its own, unlike ChatBoxTest: its tests use the one that is built with the menus.
class ChatLineTest : public ChatTest
{
};

TEST_F(ChatLineTest, AChatLineReachesTheHudsChatBoxArrivedNow)
{
    // Before the tree is built there is no HUD to take the line.
    menu->AddChatLine(u"nobody", u"Ann", 0);
    // Builds the tree with the HUD. The line added before has nowhere to go and is not kept for
    // later, as the count of 1 below shows.
    Rebuild();
    auto* box = static_cast<TUIChat*>(menu->pGameUI->FindItem(TName("ChatMessages")));
    ASSERT_NE(box, nullptr);
    // Moves the clock on, so that an arrival time taken when the box was built would differ from
    // that of the line.
    Wait(5.0f);
    menu->AddChatLine(u"hi", u"Ann", 2);
    ASSERT_EQ(box->GetLineCount(), 1);
    const TUIChat::TChatItem& line = box->GetLine(0);
    EXPECT_EQ(std::u16string(line.message.Data()), u"hi");
    EXPECT_EQ(std::u16string(line.sender.Data()), u"Ann:");
    EXPECT_NEAR(line.color.r, 1.0f, 1e-6f);
    EXPECT_NEAR(line.color.g, Dim, 1e-6f);
    EXPECT_NEAR(line.arrivalTime, static_cast<float>(g_Timer->GetTime()), 1e-3f);
}

TEST_F(ChatLineTest, ALongNameFromTheGameIsCutAndTheProgramGoesOn)
{
    Rebuild();
    auto* box = static_cast<TUIChat*>(menu->pGameUI->FindItem(TName("ChatMessages")));
    ASSERT_NE(box, nullptr);
    const std::u16string name(31, u'N');
    const std::u16string message(300, u'x');
    // Index 9 lies outside the colour table, so the line takes the grey, as the check of its green
    // part shows.
    menu->AddChatLine(message.c_str(), name.c_str(), 9);
    ASSERT_EQ(box->GetLineCount(), 1);
    EXPECT_EQ(std::u16string(box->GetLine(0).sender.Data()), std::u16string(30, u'N') + u":");
    // The 255 characters kept and the closing zero.
    EXPECT_EQ(box->GetLine(0).message.Count(), 256);
    EXPECT_NEAR(box->GetLine(0).color.g, Dim, 1e-6f);
}

} // namespace
