/*
 * Draws a black quad whose alpha follows the time gathered by Update. Draw also ends the fade, so
 * one that is updated but never drawn does not finish.
 */
#include "ux/forms/TFader.h"

#include "core/math/TColor.h"
#include "engine/renderinterfaces/TCanvasManager.h"

#include <algorithm>

namespace UX {

void TFader::Start(int newKind)
{
    elapsed = 0.0f;
    kind = newKind;
}

void TFader::Finish()
{
    elapsed = 0.0f;
    // The kind settles before OnFinished fires, so a callback can start the next fade without
    // having it overwritten.
    if (kind == KindFadeOut)
        kind = KindHold;
    else if (kind == KindFadeIn)
        kind = KindIdle;
    OnFinished.Fire(this, nullptr);
}

int TFader::IsActive()
{
    return kind != KindIdle;
}

void TFader::Update(float frameTime)
{
    if (_IsFading())
        elapsed += frameTime;
}

float TFader::_Progress() const
{
    // Dividing by no duration would give no number at all.
    if (duration <= 0.0f)
        return 1.0f;
    return std::clamp(elapsed / duration, 0.0f, 1.0f);
}

void TFader::Draw()
{
    float alpha;
    switch (kind)
    {
    case KindHold:
        alpha = 1.0f;
        break;
    case KindFadeOut:
        // With a duration of 2 and 0.5 elapsed the progress is 0.25: a fade out draws alpha 0.25,
        // a fade in 0.75.
        alpha = _Progress();
        break;
    case KindFadeIn:
        alpha = 1.0f - _Progress();
        break;
    default:
        return;
    }
    if (g_CanvasManager)
    {
        // What the batches hold lies under the quad.
        g_CanvasManager->Flush();
        g_CanvasManager->DrawFullScreenQuad(g_CanvasManager->GetTextureShader(nullptr, FlatKind),
                                            TColor(0.0f, 0.0f, 0.0f, alpha));
    }
    // Checked after drawing, so the final alpha is shown before the kind changes.
    if (_IsFading() && elapsed >= duration)
        Finish();
}

} // namespace UX
