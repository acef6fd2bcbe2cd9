// The full-screen fader drawn over a white frame on the headless device, in
// frames of an eighth of a second: fading out darkens to black and holds it,
// fading in brightens and goes idle, and each fade fires OnFinished once.
#include "ux/UXDrawFixture.h"
#include "ux/forms/TFader.h"

#include <cstdlib>
#include <vector>

namespace
{

constexpr uint32_t Black = 0x000000u;
constexpr uint32_t White = 0xFFFFFFu;
constexpr float Frame = 0.125f;

// The grey of a pixel whose three channels agree within 2, else -1.
int Grey(uint32_t pixel)
{
    const int r = static_cast<int>(pixel >> 16 & 0xFF), g = static_cast<int>(pixel >> 8 & 0xFF),
              b = static_cast<int>(pixel & 0xFF);
    return std::abs(r - g) <= 2 && std::abs(g - b) <= 2 ? g : -1;
}

class UXFaderTest : public UXDrawTest
{
protected:
    void SetUp() override
    {
        UXDrawTest::SetUp();
        if (HasFatalFailure())
            return;
        fader.OnFinished.Assign(this, &UXFaderTest::OnFinished);
    }

    void OnFinished(UX::TFader* sender, void* argument)
    {
        EXPECT_EQ(sender, &fader);
        EXPECT_EQ(argument, nullptr);
        ++finished;
    }

    // One frame: the time passes, the screen is drawn white and the fader
    // over it; the centre pixel read back.
    uint32_t Step(float frameTime = Frame)
    {
        fader.Update(frameTime);
        Clear(0xFFFFFFFFu);
        fader.Draw();
        return At(Pixels(), Width / 2, Height / 2);
    }

    UX::TFader fader;
    int finished = 0;
};

TEST_F(UXFaderTest, FadingOutDarkensToBlackAndHoldsIt)
{
    EXPECT_EQ(fader.GetDuration(), 1.0f);
    EXPECT_EQ(fader.IsActive(), 0);
    fader.Start(UX::TFader::KindFadeOut);
    EXPECT_EQ(fader.IsActive(), 1);
    int previous = 256;
    for (int frame = 1; frame <= 3; ++frame)
    {
        const int grey = Grey(Step());
        EXPECT_LT(grey, previous) << "frame " << frame;
        EXPECT_GT(grey, 128) << "frame " << frame;
        previous = grey;
    }
    // Half a second: about half black.
    EXPECT_NEAR(Grey(Step()), 128, 2);
    EXPECT_EQ(finished, 0);
    for (int frame = 5; frame <= 7; ++frame)
        EXPECT_LT(Grey(Step()), 128) << "frame " << frame;
    EXPECT_EQ(Step(), Black);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(fader.GetKind(), UX::TFader::KindHold);
    EXPECT_EQ(fader.GetElapsed(), 0.0f);
    EXPECT_EQ(fader.IsActive(), 1);
    // Held: black every frame, finished once.
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(Step(), Black);
    EXPECT_EQ(finished, 1);
}

TEST_F(UXFaderTest, FadingInBrightensAndGoesIdle)
{
    fader.Start(UX::TFader::KindFadeIn);
    EXPECT_EQ(fader.IsActive(), 1);
    EXPECT_NEAR(Grey(Step()), 32, 2);
    EXPECT_NEAR(Grey(Step()), 64, 2);
    for (int frame = 3; frame <= 7; ++frame)
        EXPECT_GT(Grey(Step()), 64) << "frame " << frame;
    EXPECT_EQ(Step(), White);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(fader.GetKind(), UX::TFader::KindIdle);
    EXPECT_EQ(fader.IsActive(), 0);
    EXPECT_EQ(Step(), White);
    EXPECT_EQ(finished, 1);
}

TEST_F(UXFaderTest, AnIdleFaderDrawsNothingAndHoldingDrawsBlack)
{
    EXPECT_EQ(Step(), White);
    fader.Start(UX::TFader::KindHold);
    EXPECT_EQ(Step(10.0f), Black);
    EXPECT_EQ(fader.GetElapsed(), 0.0f);
    EXPECT_EQ(finished, 0);
}

TEST_F(UXFaderTest, WhatTheBatchesHoldLiesUnderTheQuad)
{
    // A red quad waits in the canvas's triangle batch when the fader draws.
    TShader* shader = canvas->GetTextureShader(Texture(1, 1, {0xFFFF0000u}), 5);
    Clear(0xFFFFFFFFu);
    canvas->DrawTexturedQuad({8, 8, 0, 0}, {24, 8, 1, 0}, {24, 24, 1, 1}, {8, 24, 0, 1}, shader,
                             TColor(1.0f, 1.0f, 1.0f, 1.0f));
    fader.Start(UX::TFader::KindFadeOut);
    fader.Update(0.5f);
    fader.Draw();
    const uint32_t under = At(Pixels(), 16, 16);
    EXPECT_NEAR(static_cast<int>(under >> 16), 128, 2);
    EXPECT_EQ(under & 0xFFFFu, 0u);
}

TEST_F(UXFaderTest, AFadeOfNoDurationEndsOnItsFirstDraw)
{
    for (float duration : {0.0f, -1.0f})
    {
        SCOPED_TRACE(duration);
        finished = 0;
        fader.SetDuration(duration);
        fader.Start(UX::TFader::KindFadeOut);
        EXPECT_EQ(Step(0.0f), Black);
        EXPECT_EQ(fader.GetKind(), UX::TFader::KindHold);
        EXPECT_EQ(Step(0.0f), Black);
        fader.Start(UX::TFader::KindFadeIn);
        EXPECT_EQ(Step(0.0f), White);
        EXPECT_EQ(fader.GetKind(), UX::TFader::KindIdle);
        EXPECT_EQ(finished, 2);
    }
}

} // namespace
