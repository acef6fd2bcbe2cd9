// The intro's player over an intro record and the stored pixels of its
// pictures: the record's counts and times and each picture's size are
// checked against the bytes, the pictures are made into bitmaps, and a few
// frames play into a small screen.
//
// Input: the record's first 104 bytes as an image stores them (times,
// fades, reference width, picture count), then 16 pictures of width and
// height (16-bit each), offset and byte count (32-bit each) into the
// bytes that follow, which are the repository's.
#include "FuzzEnvironment.h"

#include "engine/render/materials/TTexture.h"
#include "engine/system/resources/TRepositoryHeader.h"
#include "engine/system/resources/TResourceManager.h"
#include "platform/window/Gdi.h"
#include "qgame/loading/TIntro.h"
#include "qgame/loading/TUIIntro.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t RepositoryId = 0x7D;
constexpr size_t HeadBytes = offsetof(TUIIntro, aTexture);
constexpr size_t EntryBytes = 12;
constexpr size_t TableBytes = TUIIntro::MaxPictures * EntryBytes;
// Every frame clears, stretches and blends whole screens pixel by pixel: at
// 32 x 18 that drawing was a third of a run, at 16 x 9 a quarter as much.
constexpr int ScreenWidth = 16;
constexpr int ScreenHeight = 9;

uint32_t Word(const uint8_t* bytes)
{
    uint32_t value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

uint16_t Half(const uint8_t* bytes)
{
    uint16_t value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

// A memory context with a screen-sized bitmap.
struct TScreen
{
    TScreen()
    {
        context = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(context, ScreenWidth, ScreenHeight);
        SelectObject(context, bitmap);
    }
    ~TScreen()
    {
        DeleteDC(context);
        DeleteObject(bitmap);
    }
    HDC context;
    HBITMAP bitmap;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart();
    if (size < HeadBytes + TableBytes)
        return 0;
    TUIIntro record;
    std::memcpy(static_cast<void*>(&record), data, HeadBytes);

    TRepositoryHeader header = TRepositoryHeader::Make();
    header.id = RepositoryId;
    std::vector<uint8_t> file(TRepositoryHeader::Size);
    file.insert(file.end(), data + HeadBytes + TableBytes, data + size);
    header.Write(file.data());
    const std::string path = FuzzWriteFile("intro.data", file.data(), file.size());
    if (g_ResourceManager->LoadRepository(path.c_str(), TResourceManager::LoadSilent) != 0)
    {
        g_ResourceManager->CloseAll();
        return 0;
    }

    TTexture pictures[TUIIntro::MaxPictures];
    for (int i = 0; i < TUIIntro::MaxPictures; ++i)
    {
        const uint8_t* entry = data + HeadBytes + i * EntryBytes;
        TTexture& picture = pictures[i];
        picture.name = TName("intro.picture", 0);
        picture.width = Half(entry);
        picture.height = Half(entry + 2);
        picture.repositoryId = RepositoryId;
        picture.offset = TRepositoryHeader::Size + Word(entry + 4);
        picture.size = Word(entry + 8);
        record.aTexture[i] = &picture;
    }

    {
        TScreen back, work, source;
        TIntro intro;
        if (intro.Initialize(source.context, &record) == 0)
        {
            intro.SetScreen(ScreenWidth, ScreenHeight);
            for (float dt : {0.0f, 0.05f, 0.4f, 1.0f, 2.5f, 7.0f, 30.0f})
                if (intro.Update(back.context, work.context, source.context, dt) == 0)
                    break;
        }
        intro.Release();
    }
    g_ResourceManager->CloseAll();
    return 0;
}
