/*
 * Translates between input ids and their names in both directions. The sparse list of named keys
 * is expanded at compile time into an array indexed by id, so finding a name takes a range check
 * and one access, while finding an id scans the keys and then the buffered inputs. Names are
 * returned as string literals, which callers may keep and must not free; an unknown id gives the
 * empty text, not null.
 */
#include "engine/input/InputKeyNames.h"

#include <strings.h>

namespace InputKeyNames {

namespace {

// The named keys by input id; every other id below KeyCount has the empty name.
struct TKeyEntry
{
    int id;
    const char* name;
};

// Entries may repeat a name: "Shift" stands at 42 and 54. Both ids show it, but FindId returns the
// lower one, 42. Each id must be below KeyCount, or the compile-time table cannot be built.
constexpr TKeyEntry NamedKeys[] = {
    {1, "Esc"}, {2, "1"}, {3, "2"}, {4, "3"}, {5, "4"}, {6, "5"}, {7, "6"}, {8, "7"}, {9, "8"}, {10, "9"},
    {11, "0"}, {12, "-"}, {13, "="}, {14, "Backspace"}, {15, "Tab"}, {16, "q"}, {17, "w"}, {18, "e"},
    {19, "r"}, {20, "t"}, {21, "y"}, {22, "u"}, {23, "i"}, {24, "o"}, {25, "p"}, {26, "["}, {27, "]"},
    {28, "Enter"}, {29, "lctrl"}, {30, "a"}, {31, "s"}, {32, "d"}, {33, "f"}, {34, "g"}, {35, "h"}, {36, "j"},
    {37, "k"}, {38, "l"}, {39, ";"}, {40, "'"}, {41, "`"}, {42, "Shift"}, {43, "\\"}, {44, "z"}, {45, "x"},
    {46, "c"}, {47, "v"}, {48, "b"}, {49, "n"}, {50, "m"}, {51, ","}, {52, "."}, {53, "/"}, {54, "Shift"},
    {55, "Num*"}, {56, "Alt"}, {57, "Space"}, {58, "Caps Lock"}, {59, "F1"}, {60, "F2"}, {61, "F3"},
    {62, "F4"}, {63, "F5"}, {64, "F6"}, {65, "F7"}, {66, "F8"}, {67, "F9"}, {68, "F10"}, {69, "NumLock"},
    {70, "ScrollLock"}, {71, "Num7"}, {72, "Num8"}, {73, "Num9"}, {74, "Num-"}, {75, "Num4"}, {76, "Num5"},
    {77, "Num6"}, {78, "Num+"}, {79, "Num1"}, {80, "Num2"}, {81, "Num3"}, {82, "Num0"}, {83, "NumDel"},
    {84, "unknown"}, {85, "unknown"}, {86, "\\"}, {87, "F11"}, {88, "F12"}, {93, "Application"},
    {98, "NumEnter"}, {123, "Num /"}, {141, "Home"}, {142, "Up"}, {143, "PageUp"}, {145, "Left"},
    {147, "Right"}, {149, "End"}, {150, "Down"}, {151, "PageDown"}, {152, "Insert"}, {153, "Delete"},
    {161, "LeftWindows"}, {162, "RightWindows"},
};

struct TKeyTable
{
    const char* names[KeyCount];
};

constexpr TKeyTable MakeKeyTable()
{
    TKeyTable table{};
    // Value initialisation leaves null pointers. The gaps need real empty texts because FindId
    // passes every slot to strcasecmp.
    for (const char*& name : table.names)
        name = "";
    for (const TKeyEntry& entry : NamedKeys)
        table.names[entry.id] = entry.name;
    return table;
}

constexpr TKeyTable Keys = MakeKeyTable();

// The position is the id minus FirstBufferedId, so the order is part of the id scheme.
const char* const Buffered[BufferedCount] = {
    "LeftMouseButton", "RightMouseButton", "MiddleMouseButton", "MouseScrollUp", "MouseScrollDown",
};

} // namespace

const char* KeyName(int id)
{
    return id >= 0 && id < KeyCount ? Keys.names[id] : "";
}

const char* BufferedName(int id)
{
    // Id 1003 gives position 3, "MouseScrollUp"; id 999 gives -1 and so the empty text.
    const int position = id - FirstBufferedId;
    return position >= 0 && position < BufferedCount ? Buffered[position] : "";
}

int FindId(const char* name)
{
    // Every unnamed key would match the empty text.
    if (!name || !*name)
        return -1;
    for (int id = 0; id < KeyCount; ++id)
    {
        if (strcasecmp(Keys.names[id], name) == 0)
            return id;
    }
    for (int i = 0; i < BufferedCount; ++i)
    {
        if (strcasecmp(Buffered[i], name) == 0)
            return FirstBufferedId + i;
    }
    return -1;
}

} // namespace InputKeyNames
