// A track click on a slider plays one click sound per step.
#include "game/frontend/TUISlider.h"

#include "SoundPlayerFixture.h"

#include "core/system/TPluginRegistry.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUIManager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Runs a slider against the sound player, with a widget registry of its own in the global for the
// length of a test. The registry found after the base set-up is kept and put back before the base
// tear-down, so the base class meets the one it left.
class SliderSoundTest : public SoundPlayerTest
{
protected:
    // A registry of the widget classes, for the slider's buttons.
    void SetUp() override
    {
        SoundPlayerTest::SetUp();
        keptRegistry = g_PluginRegistry;
        g_PluginRegistry = TrackedNew<TPluginRegistry>();
    }
    void TearDown() override
    {
        TrackedDelete(g_PluginRegistry);
        g_PluginRegistry = keptRegistry;
        SoundPlayerTest::TearDown();
    }
    long ButtonClicks()
    {
        const std::vector<std::string> playing = Playing();
        return std::count(playing.begin(), playing.end(), std::string("ButtonClick"));
    }

    TPluginRegistry* keptRegistry = nullptr;
};

TEST_F(SliderSoundTest, EachStepTowardsTheTrackClickSoundsOnce)
{
    LoadLevel();
    ASSERT_NE(g_UIManager, nullptr);
    auto* slider = TrackedNew<TUISlider>();
    // The constructor alone has to have made the buttons, as Create is not used here.
    ASSERT_NE(slider->pButtonUp, nullptr);
    slider->SetSize(TVector(120, 10, 0, 1));
    slider->orientation = TUISlider::Horizontal;
    slider->arrowSize = 10.0f;
    slider->thumbMode = 0;
    slider->maximum = 4.0f;
    slider->value = 4.0f;
    slider->UpdateLayout();
    slider->Render(TVector(0, 0, 0, 1), 1.0f);

    const TVector kept = g_UIManager->cursorPosition;
    // The manager's cursor is set as well as passed in, here to the track's left end, and put back
    // after the call.
    g_UIManager->cursorPosition = TVector(10, 5, 0, 1);
    int click = 1;
    slider->ProcessInput(0.02f, g_UIManager->cursorPosition, &click, nullptr);
    g_UIManager->cursorPosition = kept;

    EXPECT_EQ(click, 0);
    EXPECT_EQ(slider->value, 0.0f);
    // The value walks from 4 to 0 in steps of 1 within one call, which makes four sounds.
    EXPECT_EQ(ButtonClicks(), 4);
    TrackedDelete(slider);
}

} // namespace
