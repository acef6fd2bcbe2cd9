#include "core/system/Clipboard.h"

#include "core/system/WideText.h"
#include "core/system/templates/DArray.h"
#include "core/system/templates/TextLength.h"

#include <mutex>

namespace {

// The clipboard holds the UTF-16 form; the 8-bit form is made on reading.
struct TClipboardStore
{
    std::mutex lock;
    bool holdsText = false;
    DArray<char16_t, 0> text;
    DArray<char, 0> narrowCopy;
    DArray<char16_t, 0> wideCopy;
};

TClipboardStore& Store()
{
    static TClipboardStore store;
    return store;
}

} // namespace

const char* __GetClipboardText()
{
    TClipboardStore& store = Store();
    std::lock_guard<std::mutex> guard(store.lock);
    if (!store.holdsText)
        return nullptr;
    const int length = TextLength(store.text.Text());
    store.narrowCopy.SetLength(length);
    __ToNarrow(store.narrowCopy.Data(), length + 1, store.text.Text());
    return store.narrowCopy.Text();
}

const char16_t* __GetClipboardTextW()
{
    TClipboardStore& store = Store();
    std::lock_guard<std::mutex> guard(store.lock);
    if (!store.holdsText)
        return nullptr;
    store.wideCopy.Assign(store.text.Text());
    return store.wideCopy.Text();
}

void __SetClipboardText(const char* text)
{
    TClipboardStore& store = Store();
    std::lock_guard<std::mutex> guard(store.lock);
    store.holdsText = text != nullptr;
    const int length = text ? TextLength(text) : 0;
    store.text.SetLength(length);
    if (text)
        __ToWide(store.text.Data(), length + 1, text, length);
}

void __SetClipboardTextW(const char16_t* text)
{
    TClipboardStore& store = Store();
    std::lock_guard<std::mutex> guard(store.lock);
    store.holdsText = text != nullptr;
    store.text.Assign(text);
}
