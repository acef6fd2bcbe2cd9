#pragma once
// TPlayerContainer: the base of every stored player object (profiles, saved
// games, the settings, the leaderboard). A player file is the int32 magic
// "0001", the int32 patch level it was written with, then the object's data,
// written and read through the hooks below. Every hook answers 0 on success.

#include <cstdint>
#include <string>

class TStream;

class TPlayerContainer
{
public:
    // The bytes "0001".
    static constexpr int32_t Magic = 0x31303030;

    virtual ~TPlayerContainer() = default;
    virtual int OnLoadInternal(int32_t level, TStream* stream) { return OnLoad(level, stream); }
    virtual int OnSaveInternal(TStream* stream) { return OnSave(stream); }
    // The derived class's own data.
    virtual int OnLoad(int32_t level, TStream* stream) = 0;
    virtual int OnSave(TStream* stream) = 0;
    virtual int OnPostLoad(int32_t level, TStream* stream);
    virtual int OnPostSave(TStream* stream);

    // Reads the header and the object: 0; 1 for fewer than 4 bytes or a
    // short read; 3 for a wrong magic; else the object's OnLoadInternal.
    static int _Load(TStream* stream, TPlayerContainer* container);
    // What a failed _Load's result says of the file, for log lines.
    static const char* _LoadFailureText(int result);
    // Writes the header and the object: 1 for a short write, else the
    // object's OnSaveInternal.
    static int _Save(TStream* stream, TPlayerContainer* container);

    // Saves the container into memory and writes the bytes as the file, whole
    // (__WriteWholeFile), creating missing folders: 0; SaveWholeObjectFailed
    // (nothing written, *saveResult holds _Save's result); SaveWholeFileFailed
    // (the old file stays; the reason is logged).
    enum TSaveWholeResult
    {
        SaveWholeDone = 0,
        SaveWholeObjectFailed = 1,
        SaveWholeFileFailed = 2,
    };
    static int _SaveWhole(const std::u16string& path, TPlayerContainer* container, int* saveResult);
};
