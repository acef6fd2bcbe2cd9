// The compiled form of a program, little-endian:
//
//   0   4  magic "cp10"
//   4   4  signature of the registered commands and variables
//   8   4  name count
//  12   4  name block size in bytes
//  16   4  instruction count
//  20      name block: per literal name its text length (16 bits), its value
//          (32 bits), the text and a zero byte
//          instructions, 56 bytes each: command, parameter count, six
//          parameters, line (16 bits), reserved (16 bits), resolved index,
//          four cache words
//
// The resolved indices and cache words are positions in the command
// manager's sets; the signature covers the registered names, so a file is
// used only by a program that registers exactly the same ones.
#include "engine/system/commands/TCommandProgram.h"

#include "core/stream/TStream.h"
#include "core/system/TNameManager.h"
#include "core/system/TSystemLog.h"
#include "engine/system/commands/TCommandManager.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace {

static_assert(std::endian::native == std::endian::little && std::is_trivially_copyable_v<TCommandInstruction> &&
                  offsetof(TCommandInstruction, count) == 4 && offsetof(TCommandInstruction, parameters) == 8 &&
                  offsetof(TCommandInstruction, line) == 32 && offsetof(TCommandInstruction, reserved) == 34 &&
                  offsetof(TCommandInstruction, index) == 36 && offsetof(TCommandInstruction, cache) == 40 &&
                  sizeof(TCommandInstruction) == TCommandProgram::InstructionSize,
              "an instruction's record is its memory image");

uint16_t Word(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

uint32_t Dword(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

const char* LiteralText(TName name)
{
    const char* text = g_NameManager ? g_NameManager->Find(name.Value()) : nullptr;
    return text ? text : "";
}

// Reads exactly size bytes into a fresh block; false when the stream is short.
bool ReadBlock(TStream& stream, DArray<uint8_t, 0>& block, int size)
{
    block._Resize(size);
    block.SetCount(size);
    return size == 0 || stream.Read(block.Data(), size) == size;
}

// One name entry: its text must end where its length says and hash to its
// value (an empty text stands for a name whose text was unknown).
bool CheckNameBlock(const uint8_t* block, int size, int count)
{
    int position = 0;
    for (int i = 0; i < count; ++i)
    {
        if (size - position < 7)
            return false;
        const int length = Word(block + position);
        const uint32_t value = Dword(block + position + 2);
        const char* text = reinterpret_cast<const char*>(block + position + 6);
        if (size - position - 7 < length || text[length] != 0 || static_cast<int>(strlen(text)) != length)
            return false;
        if (length > 0 && NameHash(text, length, 0) != value)
            return false;
        position += length + 7;
    }
    return position == size;
}

} // namespace

void TCommandProgram::WriteToStream(TStream& stream, uint32_t signature) const
{
    uint32_t blockSize = 0;
    for (int i = 0; i < literalNames.Count(); ++i)
        blockSize += static_cast<uint32_t>(strlen(LiteralText(literalNames[i]))) + 7;

    stream.WriteDword(Magic);
    stream.WriteDword(signature);
    stream.WriteDword(static_cast<uint32_t>(literalNames.Count()));
    stream.WriteDword(blockSize);
    stream.WriteDword(static_cast<uint32_t>(instructions.Count()));

    for (int i = 0; i < literalNames.Count(); ++i)
    {
        const char* text = LiteralText(literalNames[i]);
        const int length = static_cast<int>(strlen(text));
        stream.WriteWord(static_cast<uint16_t>(length));
        stream.WriteDword(literalNames[i].Value());
        stream.Write(text, length);
        stream.WriteByte(0);
    }

    for (int i = 0; i < instructions.Count(); ++i)
    {
        const TCommandInstruction& instruction = instructions[i];
        const int used = instruction.count < TCommandInstruction::MaxParameters ? instruction.count
                                                                                 : TCommandInstruction::MaxParameters;
        stream.WriteDword(instruction.command.Value());
        stream.WriteDword(static_cast<uint32_t>(instruction.count));
        for (int p = 0; p < TCommandInstruction::MaxParameters; ++p)
            stream.WriteDword(p < used ? instruction.parameters[p].Value() : 0);
        stream.WriteWord(static_cast<uint16_t>(instruction.line));
        stream.WriteWord(0);
        stream.WriteDword(static_cast<uint32_t>(instruction.index));
        for (int32_t word : instruction.cache)
            stream.WriteDword(static_cast<uint32_t>(word));
    }
}

int TCommandProgram::LoadFromStream(TStream& stream)
{
    // Sizes are checked against what the stream holds before anything is
    // read or allocated for them, so a short file is refused without a read
    // error.
    int64_t remaining = static_cast<int64_t>(stream.GetSize()) - stream.GetPosition();
    uint8_t header[HeaderSize];
    if (remaining < HeaderSize || stream.Read(header, HeaderSize) < HeaderSize)
        return LoadHeaderShort;
    remaining -= HeaderSize;
    if (Dword(header) != Magic)
        return LoadWrongMagic;
    if (!g_CommandManager || Dword(header + 4) != g_CommandManager->GetSignature())
        return LoadSignatureDiffers;
    const int32_t nameCount = static_cast<int32_t>(Dword(header + 8));
    const int32_t blockSize = static_cast<int32_t>(Dword(header + 12));
    const int32_t instructionCount = static_cast<int32_t>(Dword(header + 16));

    if (nameCount < 0 || blockSize < 0 || blockSize > remaining || static_cast<int64_t>(nameCount) * 7 > blockSize)
        return LoadInvalid;
    DArray<uint8_t, 0> block;
    if (!ReadBlock(stream, block, blockSize) || !CheckNameBlock(block.Data(), blockSize, nameCount))
        return LoadInvalid;

    if (instructionCount < 0)
        return LoadInvalid;
    const int64_t instructionBytes = static_cast<int64_t>(instructionCount) * InstructionSize;
    if (instructionBytes > remaining - blockSize)
        return LoadInstructionsShort;
    if (instructionBytes < remaining - blockSize)
        return LoadInvalid;
    // A record is an instruction's memory image (little-endian, the same
    // fields at the same offsets), so the records are read straight into the
    // instructions and checked where they stand.
    DArray<TCommandInstruction, 0> loaded;
    loaded._Resize(instructionCount);
    loaded.SetCount(instructionCount);
    if (instructionBytes > 0 && stream.Read(loaded.Data(), static_cast<int>(instructionBytes)) != instructionBytes)
        return LoadInstructionsShort;
    // Scripts run one command line after line: its position is looked up
    // once per run of the same command.
    TName looked;
    int lookedIndex = -1;
    for (int32_t i = 0; i < instructionCount; ++i)
    {
        const TCommandInstruction& instruction = loaded[i];
        if (instruction.count < 0 || instruction.count > TCommandInstruction::TooManyParameters)
            return LoadInvalid;
        const int used = instruction.count < TCommandInstruction::MaxParameters ? instruction.count
                                                                                 : TCommandInstruction::MaxParameters;
        for (int p = used; p < TCommandInstruction::MaxParameters; ++p)
        {
            if (!instruction.parameters[p].IsEmpty())
                return LoadInvalid;
        }
        if (instruction.reserved != 0)
            return LoadInvalid;
        // The command must stand at the stored position now, or be missing
        // as it was when the file was written.
        if (i == 0 || instruction.command != looked)
        {
            looked = instruction.command;
            lookedIndex = g_CommandManager->FindCommand(looked);
        }
        if (instruction.index != lookedIndex)
            return LoadInvalid;
    }

    // Everything checked: the literal texts become known again, also after
    // later cluster loads.
    int position = 0;
    for (int32_t i = 0; i < nameCount; ++i)
    {
        const int length = Word(block.Data() + position);
        const uint32_t value = Dword(block.Data() + position + 2);
        const char* text = reinterpret_cast<const char*>(block.Data() + position + 6);
        if (g_NameManager)
        {
            g_NameManager->Add(value, text);
            g_CommandManager->__KeepName(value, text);
        }
        position += length + 7;
    }

    Clear();
    instructions = static_cast<DArray<TCommandInstruction, 0>&&>(loaded);
    return LoadOk;
}
