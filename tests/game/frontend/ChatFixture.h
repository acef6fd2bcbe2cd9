#pragma once
// The chat box and the player list over the game menu fixture: a texture
// font "Fontin Shadow 20" at scale 1 whose glyphs (printable ASCII, 10 x 20
// cells, advance 10) carry their own code as texture coordinate, so the
// widget canvas's quads read back as text runs with place and colour; the
// localized "Online"; a multiplayer manager of the test's own whose session
// and 16 player records the test sets; and a recorder in place of the
// program's chat sender.
#include "GameMenuFixture.h"
#include "WidgetFixture.h"

#include "engine/render/text/TTextureFont.h"
#include "engine/render/text/TTextureFontManager.h"
#include "engine/render/text/TextureGlyphTable.h"
#include "engine/system/localization/TLocalizationManager.h"
#include "game/frontend/TUIChat.h"
#include "game/frontend/TUIEdit.h"
#include "game/frontend/TUIPlayerList.h"
#include "network/multiplayer/TMultiPlayerManager.h"
#include "network/multiplayer/TNetPlayer.h"
#include "network/transport/TNetworkClient.h"

#include <memory>
#include <string>
#include <vector>

// One text run the canvas was given: its first glyph's top left corner,
// its colour and its characters.
struct TDrawnText
{
    float x;
    float y;
    TColor color;
    std::u16string text;
};

inline std::vector<std::u16string> g_SentChat;

class ChatTest : public GameMenuTest
{
protected:
    static constexpr float CellWidth = 10.0f;
    static constexpr float Dim = 192.0f / 255.0f;

    void SetUp() override
    {
        GameMenuTest::SetUp();
        g_CanvasManager = &widgetCanvas;
        _SetUpFont();
        _SetUpTexts();
        previousMulti = g_MultiPlayerManager;
        multi = TrackedNew<TMultiPlayerManager>();
        g_MultiPlayerManager = multi;
        for (int slot = 0; slot < TMultiPlayerManager::MaxPlayers; ++slot)
            multi->players[slot] = &players[slot];
        previousSender = TUIChat::sendChat;
        g_SentChat.clear();
        TUIChat::sendChat = +[](const char16_t* text) {
            g_SentChat.emplace_back(text);
            return 0;
        };
    }
    void TearDown() override
    {
        TUIChat::sendChat = previousSender;
        multi->client = nullptr;
        TrackedDelete(multi);
        g_MultiPlayerManager = previousMulti;
        g_LocalizationManager = previousLocalization;
        TrackedDelete(localization);
        fonts->SetArray(TTextureFont::TypeId, nullptr, 0);
        fonts.reset();
        g_TextureFontManager = previousFonts;
        g_CanvasManager = &canvas;
        GameMenuTest::TearDown();
    }

    // A chat box as the HUD makes one: a root of 400 x 300 at (10, 100).
    TUIChat* Chat()
    {
        auto* chat = static_cast<TUIChat*>(ui->CreateItem("TUIChat", "ChatMessages", 400.0f, 300.0f));
        chat->SetPosition(TVector(10.0f, 100.0f, 0.0f, 1.0f));
        return chat;
    }
    // One input pass over the item's tree.
    void InputPass(TUIItem* item)
    {
        int click = 0;
        item->ProcessInput(0.02f, TVector(-1.0f, -1.0f, 0.0f, 1.0f), &click, nullptr);
    }
    // Moves the clock on without a frame.
    static void Wait(float seconds) { g_MenuTestClock += static_cast<int64_t>(seconds * 1e9f); }

    // A session of the given players (slot, name); none: outside a session.
    void Session(std::vector<std::pair<int, const char16_t*>> occupied)
    {
        multi->localPlayerId = 0;
        multi->client = &client;
        multi->playerCount = static_cast<int32_t>(occupied.size());
        for (const auto& [slot, name] : occupied)
        {
            players[slot].state = TNetPlayer::StatePlaying;
            players[slot].SetName(name);
        }
    }

    // The text runs the item's tree draws, in order.
    std::vector<TDrawnText> Drawn(TUIItem* item)
    {
        widgetCanvas.allocations.clear();
        item->Render(TVector(0.0f, 0.0f, 0.0f, 1.0f), 1.0f);
        std::vector<TDrawnText> runs;
        for (const std::vector<TCanvasVertex>& quads : widgetCanvas.allocations)
        {
            if (quads.empty())
                continue;
            TDrawnText run{quads[0].x + 0.5f, quads[0].y + 0.5f, TColor(0, 0, 0, 0), u""};
            run.color.r = static_cast<float>((quads[0].color >> 16) & 0xFF) / 255.0f;
            run.color.g = static_cast<float>((quads[0].color >> 8) & 0xFF) / 255.0f;
            run.color.b = static_cast<float>(quads[0].color & 0xFF) / 255.0f;
            run.color.a = static_cast<float>(quads[0].color >> 24) / 255.0f;
            for (size_t i = 0; i < quads.size(); i += 6)
                run.text.push_back(static_cast<char16_t>(quads[i].u));
            runs.push_back(run);
        }
        return runs;
    }
    static std::vector<std::u16string> Texts(const std::vector<TDrawnText>& runs)
    {
        std::vector<std::u16string> texts;
        for (const TDrawnText& run : runs)
            texts.push_back(run.text);
        return texts;
    }

    TWidgetCanvas widgetCanvas;
    TMultiPlayerManager* multi = nullptr;
    TNetPlayer players[TMultiPlayerManager::MaxPlayers];
    TNetworkClient client;

private:
    void _SetUpFont()
    {
        std::vector<TTextureGlyph> glyphs;
        for (char16_t code = 0x20; code < 0x7F; ++code)
            glyphs.push_back(TTextureGlyph{code, 0, static_cast<float>(code), 0.0f, 1.0f, 1.0f, 0.0f, CellWidth, 0.0f});
        table = WriteTextureGlyphTable(glyphs);
        fonts = std::make_unique<TTextureFontManager>();
        font.name = TName("Fontin Shadow 20");
        font.lineHeight = 20;
        font.baseline = 0.0f;
        font.cellWidth = CellWidth;
        font.cellHeight = 20.0f;
        font.glyphCount = static_cast<int32_t>(glyphs.size());
        fonts->SetArray(TTextureFont::TypeId, &font, 1);
        TResource::AddDependency(&font, &layer);
        font.glyphTable = table.data();
        font.size = static_cast<uint32_t>(table.size());
        font.state = TResource::StateLoaded;
        previousFonts = g_TextureFontManager;
        g_TextureFontManager = fonts.get();
    }
    void _SetUpTexts()
    {
        previousLocalization = g_LocalizationManager;
        localization = TrackedNew<TLocalizationManager>();
        g_LocalizationManager = localization;
        const TName language("English");
        ASSERT_EQ(localization->SetBlock(0, &language, sizeof(language)), 0);
        const std::u16string texts(u"Online\0", 7);
        ASSERT_EQ(localization->SetBlock(1, texts.data(), static_cast<int32_t>(texts.size() * 2)), 0);
        const TTextEntry entry{TName("Online"), 0};
        ASSERT_EQ(localization->SetBlock(2, &entry, sizeof(entry)), 0);
        ASSERT_EQ(localization->SetLanguage(language), 0);
    }

    // The font's one layer: a texture that is never sampled here.
    class TLayer : public TTexture
    {
    public:
        int IsTexture() override { return 1; }
    };

    TLayer layer;
    TTextureFont font;
    std::vector<uint8_t> table;
    std::unique_ptr<TTextureFontManager> fonts;
    TTextureFontManager* previousFonts = nullptr;
    TLocalizationManager* localization = nullptr;
    TLocalizationManager* previousLocalization = nullptr;
    TMultiPlayerManager* previousMulti = nullptr;
    TUIChat::TSendChat previousSender = nullptr;
};
