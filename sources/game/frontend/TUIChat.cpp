/*
 * Keeps received chat lines in a ring and draws them, fading with age, above a text field that
 * sends what is typed. AddLine writes at head while tail marks the oldest line; head, tail and
 * count must change together, since drawing indexes from head and expiry works from tail. An input
 * pass creates the field if there is no child yet and then drops expired lines, so Draw only reads
 * the ring. The field calls back into OnEntryAccepted or OnEntryCancelled when its input ends.
 */
#include "game/frontend/TUIChat.h"

#include "core/system/TTimer.h"
#include "core/system/templates/TextLength.h"
#include "engine/render/text/TTextureFontManager.h"
#include "game/frontend/TUIEdit.h"
#include "game/frontend/UIItemPlugin.h"
#include "game/frontend/UIText.h"

#include <algorithm>

QUELLARY_UI_ITEM(TUIChat);

TUIChat::TSendChat TUIChat::sendChat = nullptr;

namespace {

constexpr float ChatDim = 192.0f / 255.0f;
constexpr const char* ChatFont = "Fontin Shadow 20";
constexpr float ChatFontSize = 20.0f;
constexpr float EntryHeight = 24.0f;
constexpr int EntryMaxLength = 128;
// Room between the lowest line and the entry field, and between a sender
// and the message.
constexpr float EntryGap = 4.0f;
constexpr float SenderGap = 4.0f;

float Now()
{
    return g_Timer ? static_cast<float>(g_Timer->GetTime()) : 0.0f;
}

} // namespace

void TUIChat::TChatItem::Set(const char16_t* text, const char16_t* senderName, const TColor& lineColor, float time)
{
    message.SetRange(text ? text : u"", 0, MessageCapacity - 1);
    // The name, then ":" in the last unit before the terminator at most;
    // a line without a name (the game's own news) has no sender at all.
    const char16_t* name = senderName ? senderName : u"";
    const int nameLength = std::min(TextLength(name), SenderCapacity - 2);
    const int colon = nameLength > 0 ? 1 : 0;
    // "Bob" gives a count of 5: three letters, the colon and the terminator. An empty name gives
    // 1, so sender[0] is the terminator that Draw tests for.
    sender.SetCount(nameLength + colon + 1);
    std::copy(name, name + nameLength, sender.Data());
    if (colon)
        sender[nameLength] = u':';
    sender[nameLength + colon] = 0;
    color = lineColor;
    arrivalTime = time;
}

TUIChat::TUIChat()
{
    items.SetCount(SlotCount);
}

const TColor& TUIChat::GetLineColor(int index)
{
    static const TColor colors[ColourCount] = {
        TColor{ChatDim, 1.0f, ChatDim, 1.0f},
        TColor{ChatDim, ChatDim, ChatDim, 1.0f},
        TColor{1.0f, ChatDim, 1.0f, 1.0f},
        TColor{1.0f, ChatDim, ChatDim, 1.0f},
    };
    return colors[index >= 0 && index < ColourCount ? index : DefaultColour];
}

float TUIChat::GetFade(float age)
{
    // At age 13 this gives 20 - 19.5 = 0.5. A line is invisible from 13.33 s on, yet keeps its
    // slot and its place in the count until LineLifetime.
    return std::clamp(20.0f - 1.5f * age, 0.0f, 1.0f);
}

void TUIChat::AddLine(const TChatItem& line)
{
    const int next = (head + 1) % SlotCount;
    // A full ring would look like an empty one (head == tail), so one slot stays free. With head
    // 15 and tail 0, next is 0: the oldest line goes and count falls to 14 before rising to 15
    // again.
    if (next == tail)
    {
        tail = (tail + 1) % SlotCount;
        --count;
    }
    ++count;
    items[head] = line;
    head = next;
}

void TUIChat::AddLine(const char16_t* text, const char16_t* senderName, int colourIndex)
{
    TChatItem line;
    line.Set(text, senderName, GetLineColor(colourIndex), Now());
    AddLine(line);
}

const TUIChat::TChatItem& TUIChat::GetLine(int index) const
{
    // With head 3 and count 5, index 0 gives 30 % 16 = slot 14. The added slots keep the remainder
    // from going negative; index must lie in 0 to count - 1.
    return items[(head - count + index + 2 * SlotCount) % SlotCount];
}

TUIEdit* TUIChat::GetEntry()
{
    // Child 0 is cast unchecked, so the entry must stay the first child. OnInput creates it only
    // when there are no children, so nothing else may be added before it.
    return GetChildCount() > 0 ? static_cast<TUIEdit*>(GetChild(0)) : nullptr;
}

void TUIChat::OnInput(float dt, int hovered, int* click)
{
    (void)dt, (void)hovered, (void)click;
    if (GetChildCount() == 0)
        _CreateEntry();
    _DropExpired(Now());
}

void TUIChat::_CreateEntry()
{
    auto* entry = static_cast<TUIEdit*>(CreateChild("Edit", "TUIEdit"));
    entry->fontName = TName(ChatFont);
    entry->fontSize = ChatFontSize;
    entry->textMargins.y += 3.0f;
    entry->maxLength = EntryMaxLength;
    entry->alphanumericOnly = 0;
    // Enter fires the edit list; no call for every typed character.
    entry->quiet = 1;
    entry->editList.Add(TrackedNew<TObject1<TUIChat, TUIItem*>>(this, &TUIChat::OnEntryAccepted));
    entry->cancelList.Add(TrackedNew<TObject1<TUIChat, TUIItem*>>(this, &TUIChat::OnEntryCancelled));
    entry->SetSize(TVector(0.0f, EntryHeight, 0.0f, 1.0f));
    entry->anchors.SetLeft(0.0f);
    entry->anchors.SetRightFromRight(0.0f);
    entry->anchors.SetBottomFromBottom(0.0f);
    entry->Hide(TUIItem::AtOnce);
    UpdateLayout();
}

void TUIChat::_DropExpired(float now)
{
    // Stops at the first line still alive, so it relies on lines being added in order of arrival
    // time.
    while (count > 0 && now - items[tail].arrivalTime >= LineLifetime)
    {
        tail = (tail + 1) % SlotCount;
        --count;
    }
}

int TUIChat::Draw()
{
    if (count == 0 || !__SetUIFont(TName(ChatFont), ChatFontSize, 0.0f))
        return 0;
    TTextureFontManager* fonts = g_TextureFontManager;
    TUIEdit* entry = GetEntry();
    const float entryHeight = entry ? entry->size.y : 0.0f;
    const float x = absolutePosition.x;
    float y = absolutePosition.y + size.y - entryHeight - EntryGap;
    const float now = Now();
    for (int i = 0; i < count; ++i)
    {
        const TChatItem& line = items[(head - 1 - i + SlotCount) % SlotCount];
        y -= LineHeight;
        const float fade = GetFade(now - line.arrivalTime);
        const TColor senderColor(ChatDim, ChatDim, ChatDim, fade);
        float messageX = x;
        if (line.sender[0])
        {
            fonts->Print(x, y, senderColor, line.sender.Data(), 0, -1.0f);
            messageX += SenderGap + fonts->GetTextWidthW(line.sender.Data(), 0);
        }
        const TColor messageColor(line.color.r, line.color.g, line.color.b, line.color.a * fade);
        fonts->Print(messageX, y, messageColor, line.message.Data(), 0, -1.0f);
    }
    return 0;
}

int TUIChat::OnEntryAccepted(TUIItem* item)
{
    (void)item;
    TUIEdit* entry = GetEntry();
    if (!entry || entry->GetLength() == 0)
        return 0;
    if (sendChat)
        sendChat(entry->editText.Data());
    // Cleared only after the send, which is handed the edit's own buffer.
    entry->SetText(u"");
    // KillInputFocus has already reset hasInput when it fires this list, so this call takes the
    // input again instead of returning early.
    entry->SetInputFocus();
    return 0;
}

int TUIChat::OnEntryCancelled(TUIItem* item)
{
    (void)item;
    if (TUIEdit* entry = GetEntry())
        entry->Hide(TUIItem::AtOnce);
    return 0;
}
