// The sound unit's console commands: sound_info, sound_list, sound_volume,
// sound_play and sound_device_list.
#include "core/system/TName.h"
#include "engine/sound/TSoundManager.h"
#include "engine/system/commands/TCommand.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/variables/TVariableValue.h"
#include "xaudio2/SoundVariables.h"
#include "xaudio2/TXAudio2SoundData.h"
#include "xaudio2/TXAudio2SoundManager.h"

#include <cstdio>

namespace {

// A name's text; empty when the name manager does not know it.
const char* NameText(TName name)
{
    const char* text = name.asChar();
    return text ? text : "";
}

// Prints the error itself, so a caller only has to return on true. Callers test it last, after the
// resolve flag, so that the resolve pass reports nothing, and before they read any parameter.
bool WrongCount(const TCommandInstruction& instruction, int expected)
{
    if (instruction.count == expected)
        return false;
    g_CommandManager->PrintError("command does not take %d parameter (%d expected)", instruction.count, expected);
    return true;
}

// The sound data name of a pool record; empty without data.
const char* SoundDataName(TSound* sound)
{
    // The cast is unchecked: it relies on every record of the pool being a TXAudio2Sound.
    const TXAudio2SoundData* data = static_cast<TXAudio2Sound*>(sound)->pSoundData;
    return data ? NameText(data->name) : "";
}

// Nothing is put between prefix and name, so the prefix must bring its own separator: "sound_play
// " and "click" give "sound_play click ". The closing space lets typing go on with the next word.
// A line longer than the print buffer is cut by snprintf.
void AddNameCompletion(const char* prefix, const char* name, TCompletionList& completions,
                       TCompletionList& descriptions)
{
    char line[TCommandManager::PrintBufferSize];
    snprintf(line, sizeof(line), "%s%s ", prefix, name);
    AddCompletion(completions, descriptions, line, "");
}

// Reads the console variables alone, so it answers even when there is no sound manager.
class TCommandsound_info : public TCommand
{
public:
    TCommandsound_info() : TCommand("sound_info", "sound info", "Display sound info.", 0) {}

    void Execute(TCommandInstruction&, int resolve) override
    {
        // Execute is also called with resolve set; returning then keeps the output to the
        // executing call.
        if (resolve)
            return;
        g_CommandManager->Print("  doppler|200^<%f", SoundVariables::dopplerScale.GetValue().ToFloat());
        g_CommandManager->Print("  distance|200^<%f", SoundVariables::distanceScale.GetValue().ToFloat());
    }
};

// Walks the manager's four collections in turn by index. A getter that returns false leaves its
// pointer null, so that index is passed over without a line.
class TCommandsound_list : public TCommand
{
public:
    TCommandsound_list() : TCommand("sound_list", "sound list", "List sounds.", 0) {}

    void Execute(TCommandInstruction&, int resolve) override
    {
        if (resolve || !g_SoundManager)
            return;
        TSoundManager& sound = *g_SoundManager;
        g_CommandManager->Print("Libraries");
        for (int i = 0; i < sound.GetSoundDataLibraryCount(); ++i)
        {
            TSoundDataLibrary* library = nullptr;
            if (sound.GetSoundDataLibrary(&library, i))
                g_CommandManager->Print("   %s", NameText(library->name));
        }
        g_CommandManager->Print("Sound data");
        for (int i = 0; i < sound.GetSoundDataCount(); ++i)
        {
            TSoundData* data = nullptr;
            if (sound.GetSoundData(&data, i))
                g_CommandManager->Print("   %s", NameText(data->name));
        }
        g_CommandManager->Print("Sounds");
        for (int i = 0; i < sound.GetSoundCount(); ++i)
        {
            TSound* record = nullptr;
            // A sound has no name of its own here: the line shows its data's name, and stays blank
            // after the indent for a sound without data.
            if (sound.GetSound(&record, i))
                g_CommandManager->Print("   %s", SoundDataName(record));
        }
        g_CommandManager->Print("Groups");
        for (int i = 0; i < sound.GetGroupCount(); ++i)
        {
            TSoundGroup* group = nullptr;
            if (sound.GetGroup(&group, i))
                g_CommandManager->Print("   %s", NameText(group->name));
        }
    }
};

class TCommandsound_volume : public TCommand
{
public:
    TCommandsound_volume() : TCommand("sound_volume", "sound group volume", "Set sound group volume.", 0) {}

    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        // The count must be known to be 2 before parameters 0 and 1 are read below.
        if (resolve || !g_SoundManager || WrongCount(instruction, 2))
            return;
        TSoundGroup* group = g_SoundManager->FindGroup(instruction.parameters[0]);
        if (!group)
        {
            g_CommandManager->PrintError("'%s': undeclared group", NameText(instruction.parameters[0]));
            return;
        }
        // The volume arrives as a name like any other parameter and is converted here; no range is
        // applied before the group gets it.
        group->SetVolume(__NameToFloat(instruction.parameters[1]));
    }

    void GetCompletion(const char* prefix, int wordCount, const char*, TCompletionList& completions,
                       TCompletionList& descriptions) override
    {
        // Group names are offered at word count 1 only; the volume value gets no suggestions.
        if (wordCount != 1 || !g_SoundManager)
            return;
        for (int i = 0; i < g_SoundManager->GetGroupCount(); ++i)
        {
            TSoundGroup* group = nullptr;
            if (g_SoundManager->GetGroup(&group, i))
                AddNameCompletion(prefix, NameText(group->name), completions, descriptions);
        }
    }
};

// Finds the sound by the name of its data, with a linear search over the pool. Where several
// sounds share that data, the first in pool order is the one played.
class TCommandsound_play : public TCommand
{
public:
    TCommandsound_play() : TCommand("sound_play", "play sound", "Play selected sound.", 0) {}

    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (resolve || !g_SoundManager || WrongCount(instruction, 1))
            return;
        for (int i = 0; i < g_SoundManager->GetSoundCount(); ++i)
        {
            TSound* sound = nullptr;
            if (!g_SoundManager->GetSound(&sound, i))
                continue;
            const TXAudio2SoundData* data = static_cast<TXAudio2Sound*>(sound)->pSoundData;
            // Sounds without data can't match, so the null test has to come before the name is
            // compared.
            if (data && data->name == instruction.parameters[0])
            {
                sound->Play(-1);
                return;
            }
        }
        // Reached only when the whole pool held no match, since a match returns from inside the
        // loop.
        g_CommandManager->PrintError("'%s': undeclared sound", NameText(instruction.parameters[0]));
    }

    void GetCompletion(const char* prefix, int wordCount, const char*, TCompletionList& completions,
                       TCompletionList& descriptions) override
    {
        // Offers the same data names that Execute compares with, so a completed name finds its
        // sound.
        if (wordCount != 1 || !g_SoundManager)
            return;
        for (int i = 0; i < g_SoundManager->GetSoundCount(); ++i)
        {
            TSound* sound = nullptr;
            if (g_SoundManager->GetSound(&sound, i))
                AddNameCompletion(prefix, SoundDataName(sound), completions, descriptions);
        }
    }
};

// Asks the XAudio2 engine directly instead of the sound manager, and prints nothing when there is
// no engine or the device count fails.
class TCommandsound_device_list : public TCommand
{
public:
    TCommandsound_device_list() : TCommand("sound_device_list", "Lists available sound devices.", "", 0) {}

    void Execute(TCommandInstruction&, int resolve) override
    {
        IXAudio2* engine = TXAudio2SoundManager::Engine();
        if (resolve || !engine)
            return;
        UINT32 count = 0;
        if (FAILED(engine->GetDeviceCount(&count)))
            return;
        for (UINT32 i = 0; i < count; ++i)
        {
            XAUDIO2_DEVICE_DETAILS details;
            // A device whose details fail is left out, but the others keep their engine index: if
            // device 1 of three fails, the list shows [0] and [2].
            if (FAILED(engine->GetDeviceDetails(i, &details)))
                continue;
            char name[256];
            int n = 0;
            // Narrows the wide name by keeping the low byte of each character, so ASCII survives
            // and others change: 0x0141 becomes 0x41, "A". Stopping at 255 leaves the last byte of
            // the buffer for the terminator.
            for (; n < 255 && details.DisplayName[n]; ++n)
                name[n] = static_cast<char>(details.DisplayName[n] & 0xFF);
            name[n] = 0;
            g_CommandManager->Print("[%d] %s", static_cast<int>(i), name);
        }
    }
};

// Nothing else here refers to these objects: constructing them at program start is what brings the
// commands into being, and their overrides are reached through TCommand.
TCommandsound_info s_Info;
TCommandsound_list s_List;
TCommandsound_volume s_Volume;
TCommandsound_play s_Play;
TCommandsound_device_list s_DeviceList;

} // namespace
