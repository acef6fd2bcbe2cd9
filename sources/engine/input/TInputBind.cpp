#include "engine/input/TInputBind.h"

#include "core/system/templates/SString.h"
#include "engine/input/InputKeyNames.h"
#include "engine/system/commands/TCommandManager.h"

#include <cstring>

namespace {

struct TModifierWord
{
    const char* text;
    uint32_t flag;
};

// In the order ToText writes them.
constexpr TModifierWord Modifiers[] = {
    {"shift+", TInputBind::FlagShift},
    {"ctrl+", TInputBind::FlagCtrl},
    {"alt+", TInputBind::FlagAlt},
};

// The key name: the part after the last '+'. A text that ends with '+'
// names a key whose name ends with it ("Num+", "shift+Num+"), so the name
// then starts after the '+' before that.
const char* KeyName(const char* text)
{
    const char* plus = strrchr(text, '+');
    if (!plus)
        return text;
    if (plus[1])
        return plus + 1;
    const char* start = plus;
    while (start > text && start[-1] != '+')
        --start;
    return start;
}

} // namespace

TInputBind TInputBind::Parse(const char* text)
{
    if (!text)
        text = "";
    TInputBind bind{0, -1, 0};
    for (const TModifierWord& modifier : Modifiers)
    {
        if (strstr(text, modifier.text))
            bind.flags |= modifier.flag;
    }
    bind.id = InputKeyNames::FindId(KeyName(text));
    if (bind.id < 0 && g_CommandManager)
        g_CommandManager->PrintError("'%s': undeclared buffered input", text);
    return bind;
}

const char* TInputBind::ToText(const TInputBind& bind)
{
    static SString<TextCapacity> text;
    text = "";
    for (const TModifierWord& modifier : Modifiers)
    {
        if (bind.flags & modifier.flag)
            text.Append(modifier.text);
    }
    const bool buffered = (bind.flags & FlagBuffered) ||
                          (bind.id >= InputKeyNames::FirstBufferedId &&
                           bind.id < InputKeyNames::FirstBufferedId + InputKeyNames::BufferedCount);
    text.Append(buffered ? InputKeyNames::BufferedName(bind.id) : InputKeyNames::KeyName(bind.id));
    return text.c_str();
}

bool TInputBind::Equals(const TInputBind& event, const TInputBind& bind)
{
    return event.id == bind.id && (event.flags & ModifierMask) == (bind.flags & ModifierMask);
}
