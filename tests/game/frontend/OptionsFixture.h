#pragma once
// The options windows over the menu screens: three languages (English
// current, Deutsch, Slovensko) with the menu title's picture in each, the
// display modes the test gives the device, and helpers that open a window
// from the main menu, press a slider's arrows and read variables back.
#include "MenuScreensFixture.h"

#include "engine/system/localization/TLocalizationManager.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/frontend/TUIIcon.h"
#include "game/frontend/TUISlider.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class OptionsTest : public GameMenuScreensTest
{
protected:
    void SetUp() override
    {
        GameMenuScreensTest::SetUp();
        previousLocalization = g_LocalizationManager;
        localization = TrackedNew<TLocalizationManager>();
        g_LocalizationManager = localization;
        _SetLanguages({"English", "Deutsch", "Slovensko"});
        ASSERT_EQ(localization->SetLanguage(TName("English")), 0);
        for (const char* iconName : {"MenuTitle.English", "MenuTitle.Deutsch", "MenuTitle.Slovensko"})
        {
            TUIIcon icon{};
            icon.name = TName(iconName);
            ui->icons.Add(icon);
        }
        AddRecords();
        Rebuild();
        Run(3.5f);
    }
    void TearDown() override
    {
        g_LocalizationManager = previousLocalization;
        TrackedDelete(localization);
        GameMenuScreensTest::TearDown();
    }

    // A fixture's own records and texts, before the menus are built.
    virtual void AddRecords() {}

    TUIItem* Window(const char* windowName) { return menu->pModalLayer->FindItem(TName(windowName)); }
    TUIItem* Control(const char* windowName, const char* controlName)
    {
        return Window(windowName)->FindItem(TName(controlName));
    }
    TUISlider* Slider(const char* windowName, const char* sliderName)
    {
        return static_cast<TUISlider*>(Control(windowName, sliderName));
    }
    // "Options" from the main menu, then its plank of that window.
    void Open(const char* windowName)
    {
        ClickMain("MainOptions");
        Run(0.5f);
        ClickButton(menu->aMenu[TGameMenuManager::OptionsMenu]->FindItem(TName(windowName)));
        Run(0.5f);
    }
    // A click as the input pass gives it to the item under the cursor (a
    // check box toggles there).
    static void Tick(TUIItem* item)
    {
        int click = 1;
        item->OnInput(0.0f, 1, &click);
    }
    // The slider's right arrow raises it by a step, the left one lowers it.
    void Raise(TUISlider* slider) { ClickButton(slider->pButtonDown); }
    void Lower(TUISlider* slider) { ClickButton(slider->pButtonUp); }
    std::vector<std::string> ValueLabels(const TUISlider* slider)
    {
        std::vector<std::string> labels;
        for (int i = 0; i < slider->valueLabelCount; ++i)
            labels.emplace_back(slider->aValueLabel[i].asChar());
        return labels;
    }

    static TVariable* Variable(const char* identifier)
    {
        const int index = g_CommandManager->FindVariable(TCommand::DottedName(identifier, 1));
        return index >= 0 ? g_CommandManager->GetVariable(index) : nullptr;
    }
    // Sets a variable as a script read at start-up would, without its
    // change handler, and unmarked.
    static void Preset(const char* identifier, const TVariableValue& value)
    {
        TVariable* variable = Variable(identifier);
        ASSERT_NE(variable, nullptr) << identifier;
        variable->value = value;
        variable->ClearModified();
    }
    static std::string ReadFile(const char* path)
    {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    TLocalizationManager* localization = nullptr;

private:
    // Cluster languages with one text each, so that each is a language of
    // its own.
    void _SetLanguages(const std::vector<const char*>& languages)
    {
        std::vector<TName> names;
        std::u16string shared;
        for (const char* language : languages)
            names.push_back(TName(language));
        shared = u"Options";
        shared.push_back(0);
        ASSERT_EQ(localization->SetBlock(0, names.data(), static_cast<int32_t>(names.size() * sizeof(TName))), 0);
        ASSERT_EQ(localization->SetBlock(1, shared.data(), static_cast<int32_t>(shared.size() * 2)), 0);
        const TTextEntry entry{TName("Options"), 0};
        for (size_t i = 0; i < languages.size(); ++i)
            ASSERT_EQ(localization->SetBlock(static_cast<int>(2 + i), &entry, sizeof(entry)), 0);
    }

    TLocalizationManager* previousLocalization = nullptr;
};
