#pragma once
// The HUD over the menu manager's fixture: the HUD's three texture fonts
// ("Fontin Bold Shadow 30" at line height 30, "Fontin 18" at 15, the keys
// panel's size, "Fontin 20" at 20) whose printable ASCII glyphs advance 10
// units at scale 1, so the warning box and the key rows measure 10 units a
// character; the
// HUD's texts in one language (the test's own short ones); a game logic
// manager of the test's own whose parameters and machine records the test
// sets; the tree built with the game shown (the menu hidden) and a frame
// run so the HUD's layer has faded in.
#include "GameMenuFixture.h"

#include "core/cluster/TCluster.h"
#include "engine/render/materials/TTexture.h"
#include "engine/render/text/TTextureFont.h"
#include "engine/render/text/TTextureFontManager.h"
#include "engine/render/text/TextureGlyphTable.h"
#include "engine/system/localization/TLocalizationManager.h"
#include "game/frontend/TUILabel.h"
#include "game/logic/TGameLogicManager.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

class HudTest : public GameMenuTest
{
protected:
    static constexpr float Advance = 10.0f;

    void SetUp() override
    {
        GameMenuTest::SetUp();
        _SetUpFonts();
        _SetUpTexts();
        previousCluster = g_Cluster;
        g_Cluster = TrackedNew<TCluster>();
        logic = TrackedNew<TGameLogicManager>();
        previousLogic = g_GameLogicManager;
        g_GameLogicManager = logic;
        TGameState::Program() = TGameState();
    }
    void TearDown() override
    {
        g_GameLogicManager = previousLogic;
        TrackedDelete(logic);
        TrackedDelete(g_Cluster);
        g_Cluster = previousCluster;
        TGameState::Program() = TGameState();
        g_LocalizationManager = previousLocalization;
        TrackedDelete(localization);
        fonts->SetArray(TTextureFont::TypeId, nullptr, 0);
        delete fonts;
        g_TextureFontManager = previousFonts;
        GameMenuTest::TearDown();
    }

    // Builds the tree with the current machine and shows the game.
    void StartHud(int machine)
    {
        logic->parameters.machine = machine;
        Rebuild();
        menu->ShowMenu(TMenuView::Game, TMenuSwitch::Forced);
        Run(1.0f);
    }
    // One frame of the HUD's own update.
    void Frame() { Run(Step); }
    TUIButton* Button(const char* itemName) { return static_cast<TUIButton*>(Item(itemName)); }
    TUILabel* Label(const char* itemName) { return static_cast<TUILabel*>(Item(itemName)); }
    static std::u16string WideText(const TUIItem* item)
    {
        return item->wideText.Count() > 0 ? std::u16string(item->wideText.Data()) : std::u16string();
    }
    // The texts of the shown key rows, from the top.
    std::vector<std::u16string> ShownKeyRows()
    {
        std::vector<std::u16string> rows;
        for (int i = 0; i < THudScreen::KeyRowCount; ++i)
            if (menu->hud.aKeysLabel[i]->pParent->IsVisible())
                rows.push_back(WideText(menu->hud.aKeysLabel[i]));
        return rows;
    }
    // The shown items among the names.
    std::vector<std::string> Shown(std::initializer_list<const char*> names)
    {
        std::vector<std::string> shown;
        for (const char* itemName : names)
            if (Visible(itemName))
                shown.emplace_back(itemName);
        return shown;
    }

    TGameLogicManager* logic = nullptr;

    // The HUD's texts; ids missing here fall back to their names.
    static inline const std::vector<std::pair<const char*, const char16_t*>> Texts = {
        {"KeysCutter0", u"Drive"},
        {"KeysCutter1", u"Cut with the saw"},
        {"KeysPuller0", u"P0"},
        {"KeysPuller1", u"P1"},
        {"KeysPuller2", u"P2"},
        {"KeysPuller3", u"P3"},
        {"KeysSawmillCrane0", u"S0"},
        {"KeysSawmillCrane1", u"S1"},
        {"KeysSawmillCrane2", u"S2"},
        {"KeysLifter0", u"L0"},
        {"KeysLifter1", u"L1"},
        {"KeysLifter2", u"L2"},
        {"KeysTruckCrane0", u"T0"},
        {"KeysTruckCrane1", u"T1"},
        {"KeysTruckCrane2", u"T2"},
        {"KeysTruckCrane3", u"T3"},
        {"KeysFeller0", u"F0"},
        {"KeysFeller1", u"F1"},
        {"KeysFeller2", u"F2"},
        {"KeysFeller3", u"F3"},
        {"KeysFeller4", u"F4"},
        {"KeysFeller5", u"F5"},
        {"KeysFeller6", u"F6"},
        {"KeysPlayer0", u"Walk"},
        {"KeysPlayer1", u"Saw"},
        {"KeysTruck0", u"Drive the truck"},
        {"KeysTruck1", u"Lights"},
        {"HUDWarningPosition", u"Not in position"},
        {"HUDWarningHandbrake", u"Handbrake"},
        {"WoodChipProgress", u"Chips %d%%"},
        // 49 characters of 10 at size 30: wider than the tutorial title's 426.
        {"TutorialTitle_Cutter_1", u"Drive the cutter up to the tree with the red ring"},
        // 40 characters of 10 x 17 / 15 at size 17: wider than the text's 320.
        {"TutorialDescription_Cutter_1", u"Press W to drive and A or D to steer it."},
    };

private:
    void _SetUpFonts()
    {
        std::vector<TTextureGlyph> glyphs;
        for (char16_t code = 0x20; code < 0x7F; ++code)
            glyphs.push_back(TTextureGlyph{code, 0, static_cast<float>(code), 0.0f, 1.0f, 1.0f, 0.0f, Advance, 0.0f});
        table = WriteTextureGlyphTable(glyphs);
        fonts = new TTextureFontManager();
        const std::pair<const char*, int> faces[] = {{"Fontin Bold Shadow 30", 30}, {"Fontin 18", 15}, {"Fontin 20", 20}};
        for (int i = 0; i < 3; ++i)
        {
            aFont[i].name = TName(faces[i].first);
            aFont[i].lineHeight = faces[i].second;
            aFont[i].baseline = 0.0f;
            aFont[i].cellWidth = Advance;
            aFont[i].cellHeight = static_cast<float>(faces[i].second);
            aFont[i].glyphCount = static_cast<int32_t>(glyphs.size());
        }
        fonts->SetArray(TTextureFont::TypeId, aFont, 3);
        for (TTextureFont& font : aFont)
        {
            TResource::AddDependency(&font, &layer);
            font.glyphTable = table.data();
            font.size = static_cast<uint32_t>(table.size());
            font.state = TResource::StateLoaded;
        }
        previousFonts = g_TextureFontManager;
        g_TextureFontManager = fonts;
    }
    void _SetUpTexts()
    {
        previousLocalization = g_LocalizationManager;
        localization = TrackedNew<TLocalizationManager>();
        g_LocalizationManager = localization;
        const TName language("English");
        ASSERT_EQ(localization->SetBlock(0, &language, sizeof(language)), 0);
        std::u16string shared;
        std::vector<TTextEntry> entries;
        for (const auto& [id, text] : Texts)
        {
            entries.push_back(TTextEntry{TName(id), static_cast<uint32_t>(shared.size())});
            shared += text;
            shared.push_back(u'\0');
        }
        std::sort(entries.begin(), entries.end(),
                  [](const TTextEntry& a, const TTextEntry& b) { return a.id < b.id; });
        ASSERT_EQ(localization->SetBlock(1, shared.data(), static_cast<int32_t>(shared.size() * 2)), 0);
        ASSERT_EQ(localization->SetBlock(2, entries.data(), static_cast<int32_t>(entries.size() * sizeof(TTextEntry))),
                  0);
        ASSERT_EQ(localization->SetLanguage(language), 0);
    }

    class TLayer : public TTexture
    {
    public:
        int IsTexture() override { return 1; }
    };

    TLayer layer;
    TTextureFont aFont[3];
    std::vector<uint8_t> table;
    TTextureFontManager* fonts = nullptr;
    TTextureFontManager* previousFonts = nullptr;
    TLocalizationManager* localization = nullptr;
    TLocalizationManager* previousLocalization = nullptr;
    TCluster* previousCluster = nullptr;
    TGameLogicManager* previousLogic = nullptr;
};
