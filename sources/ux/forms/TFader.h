#pragma once
// UX::TFader: the full-screen fade of a UX layer, a black quad over
// everything drawn before it. Kinds: 0 holds the screen black, 1 fades it
// out to black over the duration, 2 is idle (draws nothing), 3 fades it in
// from black. At the end of a fade the fader finishes: a fade out holds
// black, a fade in becomes idle, and OnFinished fires with the fader as
// sender and no argument.
//
// Rules: time advances only while fading (Update); the alpha of the quad is
// the elapsed share of the duration, and Draw finishes the fade once that
// share is whole. A duration of 0 or less is over at once: the first draw
// shows the fade's final alpha and finishes. Main thread only.

#include "ux/forms/TEffect.h"
#include "ux/forms/TEvent.h"

#include <cstdint>

namespace UX {

class TFader : public TEffect
{
public:
    static constexpr int32_t KindHold = 0;
    static constexpr int32_t KindFadeOut = 1;
    static constexpr int32_t KindIdle = 2;
    static constexpr int32_t KindFadeIn = 3;

    // The canvas drawing kind of a flat quad blended by its alpha.
    static constexpr int FlatKind = 1;

    // Idle.
    explicit TFader(float duration = 1.0f) : duration(duration) {}
    // The fader's callbacks are its own.
    ~TFader() { OnFinished.Release(); }
    TFader(const TFader&) = delete;
    TFader& operator=(const TFader&) = delete;

    void Start(int newKind) override;
    void Finish() override;
    // 1 unless idle.
    int IsActive() override;
    void Update(float frameTime) override;
    void Draw() override;

    float GetElapsed() const { return elapsed; }
    float GetDuration() const { return duration; }
    void SetDuration(float seconds) { duration = seconds; }
    int32_t GetKind() const { return kind; }

    TEvent OnFinished;

private:
    bool _IsFading() const { return kind == KindFadeOut || kind == KindFadeIn; }
    // The share of the fade that has passed, 0..1; 1 once a fade of no
    // duration has begun.
    float _Progress() const;

    float elapsed = 0.0f;
    float duration;
    int32_t kind = KindIdle;
};

} // namespace UX
