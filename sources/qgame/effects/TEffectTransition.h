#pragma once
// TEffectTransition: the blend from the current preset to another over a
// duration, 720 bytes as saved games and full-state messages store it. The
// current settings are what the effects are drawn with; while a transition
// runs its blended fields move from the start toward the target, and the
// rest (name, flags, textures) change only when it ends.

#include "qgame/effects/TEffectSettings.h"

#include <cstddef>
#include <cstdint>

class TEffectTransition
{
public:
    // Toward settings over duration seconds; a negative duration takes the
    // preset's own, and one of 0 or less switches at once. A start while
    // another runs begins from the blended state of that moment.
    void Start(const TEffectSettings& settings, float duration);
    // Advances a running transition; reaching its duration copies the
    // target whole into the current settings.
    void Update(float dt);
    // After a load: drops the texture caches of the current, start and
    // target settings; with reset also stops the transition.
    void OnLoad(int reset);

    bool IsRunning() const { return active != 0; }

    float time = 0.0f;
    int32_t active = 0;
    float duration = 0.0f;
    TEffectSettings start;
    TEffectSettings target;
    TEffectSettings current;
};

static_assert(sizeof(TEffectTransition) == 720, "a transition is 720 bytes in saved games");
static_assert(offsetof(TEffectTransition, start) == 12 && offsetof(TEffectTransition, target) == 248 &&
                  offsetof(TEffectTransition, current) == 484,
              "the transition's settings stand where saved games put them");
