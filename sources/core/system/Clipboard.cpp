/*
 * Keeps clipboard text in an in-process store and, while hooks are installed, exchanges it with
 * the desktop, converting between the 8-bit, UTF-16 and UTF-8 forms. The setters write the store
 * first and then forward the text to the hooks; the getters ask the hooks if there are any and
 * otherwise read the store, and return a pointer into a copy buffer. One lock guards the buffers
 * and the hook pointer.
 */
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

const TClipboardHooks* g_Hooks = nullptr;

// Reads the desktop's text into the store's UTF-16 copy; false for none.
bool ReadDesktop(TClipboardStore& store)
{
    std::string text;
    if (!g_Hooks->getText(text))
        return false;
    // UTF-8 never has fewer bytes than the same text has UTF-16 units, so the byte count plus a
    // terminator is enough; the length is trimmed after the conversion.
    const int capacity = static_cast<int>(text.size()) + 1;
    store.wideCopy.SetLength(capacity - 1);
    const int length = __Utf8ToUtf16(store.wideCopy.Data(), capacity, text.c_str());
    store.wideCopy.SetLength(length < 0 ? 0 : length);
    return true;
}

void WriteDesktop(const char16_t* text)
{
    if (!text)
    {
        g_Hooks->setText(nullptr);
        return;
    }
    // A UTF-16 unit takes at most three bytes, and a surrogate pair four for its two units. "é€"
    // gets room for 7 bytes and uses 5 plus the terminator.
    const int capacity = TextLength(text) * 3 + 1;
    std::string utf8(static_cast<size_t>(capacity), '\0');
    const int length = __Utf16ToUtf8(utf8.data(), capacity, text);
    utf8.resize(length < 0 ? 0 : static_cast<size_t>(length));
    g_Hooks->setText(utf8.c_str());
}

} // namespace

void __SetClipboardHooks(const TClipboardHooks* hooks)
{
    std::lock_guard<std::mutex> guard(Store().lock);
    g_Hooks = hooks;
}

const char* __GetClipboardText()
{
    TClipboardStore& store = Store();
    std::lock_guard<std::mutex> guard(store.lock);
    const char16_t* text = nullptr;
    if (g_Hooks)
    {
        if (!ReadDesktop(store))
            return nullptr;
        text = store.wideCopy.Text();
    }
    else
    {
        if (!store.holdsText)
            return nullptr;
        text = store.text.Text();
    }
    const int length = TextLength(text);
    store.narrowCopy.SetLength(length);
    __ToNarrow(store.narrowCopy.Data(), length + 1, text);
    return store.narrowCopy.Text();
}

const char16_t* __GetClipboardTextW()
{
    TClipboardStore& store = Store();
    std::lock_guard<std::mutex> guard(store.lock);
    if (g_Hooks)
        return ReadDesktop(store) ? store.wideCopy.Text() : nullptr;
    if (!store.holdsText)
        return nullptr;
    // Returning a copy keeps the caller's pointer unaffected by a later set, which changes only
    // store.text.
    store.wideCopy.Assign(store.text.Text());
    return store.wideCopy.Text();
}

void __SetClipboardText(const char* text)
{
    TClipboardStore& store = Store();
    std::lock_guard<std::mutex> guard(store.lock);
    // Kept apart from the length, so that an empty string still counts as text while null means
    // none.
    store.holdsText = text != nullptr;
    const int length = text ? TextLength(text) : 0;
    store.text.SetLength(length);
    if (text)
        __ToWide(store.text.Data(), length + 1, text, length);
    if (g_Hooks)
        WriteDesktop(text ? store.text.Text() : nullptr);
}

void __SetClipboardTextW(const char16_t* text)
{
    TClipboardStore& store = Store();
    std::lock_guard<std::mutex> guard(store.lock);
    store.holdsText = text != nullptr;
    store.text.Assign(text);
    if (g_Hooks)
        WriteDesktop(text);
}
