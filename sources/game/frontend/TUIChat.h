#pragma once
// TUIChat: the chat box of a multiplayer game. It keeps the last lines in a
// ring of 16 slots (one always free, so at most 15 lines), drops each line
// 20 s after it arrived and draws the lines newest first upwards from just
// above its entry field, each fading out after about 13 s. The entry field,
// a child edit "Edit" made on the first input pass, sends a typed line to
// the game through the installed sender and stays open for the next one.
//
// Lines come from the game's messages (TGameMenuManager::AddChatLine): texts
// from the network are cut to fit the slots, and a colour index outside the
// table takes the table's grey.

#include "core/math/TColor.h"
#include "core/system/templates/SArray.h"
#include "game/frontend/TUIItem.h"

#include <cstdint>

class TUIEdit;

class TUIChat : public TUIItem
{
public:
    static constexpr int SlotCount = 16;
    static constexpr int MessageCapacity = 256;
    static constexpr int SenderCapacity = 32;
    static constexpr int ColourCount = 4;
    // Index of the grey that stands in for an unknown colour index.
    static constexpr int DefaultColour = 1;
    static constexpr float LineLifetime = 20.0f;
    static constexpr float LineHeight = 24.0f;

    struct TChatItem
    {
        SArray<char16_t, MessageCapacity, 0> message;
        // The sender's name with ":" appended; empty without a name.
        SArray<char16_t, SenderCapacity, 0> sender;
        TColor color{1.0f, 1.0f, 1.0f, 1.0f};
        // Seconds of TTimer::GetTime.
        float arrivalTime = 0.0f;

        // Fills the item, cutting the message to 255 units and the name to
        // 30 so that ":" and the terminator fit; none is empty, and an empty
        // name gives an empty sender.
        void Set(const char16_t* text, const char16_t* senderName, const TColor& lineColor, float time);
    };

    // What a typed line is handed to: the multiplayer game's SendChat, which
    // lies above this library and installs itself; none sends nothing.
    using TSendChat = int (*)(const char16_t* text);
    static TSendChat sendChat;

    // The line colour of an index; outside 0-3 the grey of index 1.
    static const TColor& GetLineColor(int index);
    // The fade of a line of that age: 1 up to 12.67 s, 0 from 13.33 s.
    static float GetFade(float age);

    // All 16 slots, empty.
    TUIChat();

    int Draw() override;
    void OnInput(float dt, int hovered, int* click) override;

    // Adds a line that arrived at the time, dropping the oldest when full.
    void AddLine(const TChatItem& line);
    // A line with the colour of the index, arrived now.
    void AddLine(const char16_t* text, const char16_t* senderName, int colourIndex);
    int GetLineCount() const { return count; }
    // The i-th line from the oldest kept on.
    const TChatItem& GetLine(int index) const;
    // The entry field; none before the first input pass.
    TUIEdit* GetEntry();

    int OnEntryAccepted(TUIItem* item);
    int OnEntryCancelled(TUIItem* item);

    SArray<TChatItem, SlotCount, 1> items;
    int32_t head = 0;
    int32_t tail = 0;
    int32_t count = 0;

private:
    void _CreateEntry();
    void _DropExpired(float now);
};
