// Binds, and word completion for the console's input line.
#include "engine/system/commands/TCommandManager.h"

#include "engine/system/commands/TCommandProgram.h"

#include <cstring>
#include <utility>

namespace {

// Only these bits of the input flags decide whether a press matches a bind; higher bits are
// ignored. A press with flags 9 matches a bind with flags 1, since 9 & 7 is 1.
constexpr uint32_t ModifierBits = 1 | 2 | 4;

} // namespace

// A new bind record for an input, not pressed, with no texts and no
// toggled variable; the caller checked the table's room.
TCommandManager::TBind& TCommandManager::_AppendBind(uint32_t inputFlags, int32_t inputId, int32_t inputValue)
{
    // The slot may have belonged to a removed bind, so nothing in it is relied on. The texts are
    // not written here: a count of 0 keeps UpdateManager from reading them.
    binds.SetCount(binds.Count() + 1);
    TBind& bind = binds[binds.Count() - 1];
    bind.inputFlags = inputFlags;
    bind.inputId = inputId;
    bind.inputValue = inputValue;
    bind.pressed = 0;
    bind.current = 0;
    bind.count = 0;
    bind.toggled = nullptr;
    return bind;
}

int TCommandManager::AddBind(uint32_t inputFlags, int32_t inputId, int32_t inputValue, const char* const* texts,
                             int count)
{
    // All checks come before _AppendBind, so a refused bind leaves the table as it was.
    if (binds.Count() >= MaxBinds)
        return BindTableFull;
    if (count < 1 || count > MaxBindTexts)
        return BindTooManyTexts;
    for (int i = 0; i < count; ++i)
    {
        // The length must stay below the capacity to leave room for the closing zero.
        if (!texts[i] || static_cast<int>(strlen(texts[i])) >= BindTextCapacity)
            return BindTextTooLong;
    }
    TBind& bind = _AppendBind(inputFlags, inputId, inputValue);
    bind.count = count;
    for (int i = 0; i < count; ++i)
        bind.texts[i] = texts[i];
    return BindAdded;
}

int TCommandManager::AddToggle(uint32_t inputFlags, int32_t inputId, int32_t inputValue, TVariable* variable)
{
    if (binds.Count() >= MaxBinds)
        return BindTableFull;
    _AppendBind(inputFlags, inputId, inputValue).toggled = variable;
    return BindAdded;
}

// The last bind moves into the gap, so the order is not kept: removing index 1 of 4 binds puts the
// former bind 3 at index 1. An index outside the table is ignored.
void TCommandManager::RemoveBind(int index)
{
    if (index < 0 || index >= binds.Count())
        return;
    const int last = binds.Count() - 1;
    if (index != last)
        binds[index] = binds[last];
    binds.SetCount(last);
}

// Only marks the matching binds; their commands run in the next UpdateManager, so several presses
// before it count as one. Modifiers must match exactly, not just include those of the bind.
void TCommandManager::MarkPressed(uint32_t inputFlags, int32_t inputId)
{
    for (int i = 0; i < binds.Count(); ++i)
    {
        if (binds[i].inputId == inputId && (binds[i].inputFlags & ModifierBits) == (inputFlags & ModifierBits))
            binds[i].pressed = 1;
    }
}

// A bind's command may change the binds, so each step looks at the table
// afresh and runs a copy of its text.
void TCommandManager::UpdateManager(float)
{
    for (int i = 0; i < binds.Count(); ++i)
    {
        TBind& bind = binds[i];
        if (!bind.pressed)
            continue;
        // Cleared before anything runs, so a press marked by the command itself is not lost.
        bind.pressed = 0;
        if (bind.toggled)
        {
            // Any value other than 0 becomes 0, and 0 becomes 1.
            bind.toggled->SetInt(bind.toggled->value.ToInt() == 0 ? 1 : 0);
            continue;
        }
        if (bind.count < 1)
            continue;
        const SString<BindTextCapacity> text = bind.texts[bind.current];
        // Several texts take turns: with three, successive presses run 0, 1, 2 and 0 again. The
        // step is stored before ExecuteString because the command may move binds, and the
        // reference is not used after it.
        bind.current = (bind.current + 1) % bind.count;
        ExecuteString(text.c_str());
    }
}

void TCommandManager::GetCompletion(const char* text, TCompletionList& completions, TCompletionList& descriptions)
{
    completions.Clear();
    descriptions.Clear();
    if (!text || !*text)
        return;
    TCommandProgram program;
    program.Tokenize(text);
    const DArray<TName, 0>& words = program.Words();
    if (words.Count() == 0)
        return;
    const bool endsWithBlank = text[strlen(text) - 1] == ' ';

    const int first = FindCommand(words[0]);
    if (first >= 0)
    {
        // The last word is still being typed unless a blank follows it. "name ab" gives one
        // counted word and the partial "ab"; "name ab " gives two and an empty partial.
        const int counted = endsWithBlank ? words.Count() : words.Count() - 1;
        const char* partial = endsWithBlank ? "" : words[words.Count() - 1].asChar();
        SString<PrintBufferSize> prefix;
        for (int i = 0; i < counted; ++i)
        {
            prefix.Append(words[i].asChar(), 1);
            prefix.Append(" ", 1);
        }
        GetCommand(first)->GetCompletion(prefix.c_str(), counted, partial, completions, descriptions);
    }
    else if (words.Count() == 1 && !endsWithBlank)
    {
        const char* typed = words[0].asChar();
        for (int i = 0; i < commands.Count(); ++i)
        {
            const TCommand* command = commands[i].value;
            // The typed text may occur anywhere in the name, not just at its start. Commands with
            // flags set are not offered.
            if (command->flags != 0 || !strstr(command->name.asChar(), typed))
                continue;
            SString<TCompletionText::Capacity> completion(command->name.asChar());
            completion.Append(" ", 1);
            AddCompletion(completions, descriptions, completion.c_str(), command->shortHelp);
        }
    }

    // Both lists sorted together, byte-wise by the completion texts.
    for (int i = 1; i < completions.Count(); ++i)
    {
        // Insertion sort by neighbour swaps, done to both lists so that each description keeps the
        // index of its completion. Equal texts keep their order.
        for (int j = i; j > 0 && strcmp(completions[j - 1].c_str(), completions[j].c_str()) > 0; --j)
        {
            std::swap(completions[j - 1], completions[j]);
            std::swap(descriptions[j - 1], descriptions[j]);
        }
    }
}
