// The UTF-16 printf behind __FormatBufferW. Numbers are formatted by the C
// library's snprintf one conversion at a time; texts and characters are copied
// here, since the C library's wide functions use 32-bit units on this platform.

#include "core/system/Format.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// Collects the output in the caller's buffer. Units that do not fit are dropped without an error,
// so an overlong result is cut. The capacity must be at least 1, because Finish writes the
// terminator unconditionally.
class TWideWriter
{
public:
    TWideWriter(char16_t* buffer, int capacity) : buffer(buffer), capacity(capacity) {}

    void Put(char16_t unit)
    {
        // One slot is held back for the terminator: a capacity of 4 stores at most 3 units.
        if (length < capacity - 1)
            buffer[length++] = unit;
    }
    void PutNarrow(const char* text, int count)
    {
        // The unsigned cast keeps a byte such as 0xE9 at unit 0x00E9; where char is signed it
        // would otherwise become 0xFFE9.
        for (int i = 0; i < count; ++i)
            Put(static_cast<unsigned char>(text[i]));
    }
    void Pad(int count)
    {
        for (int i = 0; i < count; ++i)
            Put(u' ');
    }
    int Finish()
    {
        buffer[length] = 0;
        return length;
    }

private:
    char16_t* buffer;
    int capacity;
    int length = 0;
};

// The length modifier as read from the format. Wide matters only to texts and characters; integer
// conversions treat it like None.
enum class TLength
{
    None,
    Char,
    Short,
    Long,
    LongLong,
    LongDouble,
    Size,
    Max,
    Difference,
    Wide,
};

// One parsed conversion. A width or precision of -1 means that none was given.
struct TConversionFields
{
    // Flags are kept as text for snprintf, while leftAligned repeats the '-' for texts and
    // characters, which are padded here. Both must be set together.
    std::string flags;
    int width = -1;
    int precision = -1;
    TLength length = TLength::None;
    bool leftAligned = false;
};

// Counts units up to the terminator or the precision, whichever comes first: "abc" with precision
// 2 gives 2. A negative precision sets no limit.
template <class CharT>
int BoundedLength(const CharT* text, int precision)
{
    int length = 0;
    while (text[length] && (precision < 0 || length < precision))
        ++length;
    return length;
}

template <class CharT>
void WriteText(TWideWriter& out, const TConversionFields& fields, const CharT* text)
{
    // Spelled out unit by unit because CharT may be 8 or 16 bits wide, which a single literal
    // could not serve. The precision still applies, so a null text with precision 3 prints "(nu".
    static const CharT null[] = {'(', 'n', 'u', 'l', 'l', ')', 0};
    if (!text)
        text = null;
    const int length = BoundedLength(text, fields.precision);
    // The width is a minimum and never cuts: "abc" in width 5 gets 2 spaces, in width 2 none.
    const int padding = fields.width > length ? fields.width - length : 0;
    if (!fields.leftAligned)
        out.Pad(padding);
    for (int i = 0; i < length; ++i)
    {
        if constexpr (sizeof(CharT) == 1)
            out.Put(static_cast<unsigned char>(text[i]));
        else
            out.Put(text[i]);
    }
    if (fields.leftAligned)
        out.Pad(padding);
}

// Pads like WriteText for a text of length 1 and ignores the precision. A zero unit is stored like
// any other and counted in the length.
void WriteCharacter(TWideWriter& out, const TConversionFields& fields, char16_t unit)
{
    const int padding = fields.width > 1 ? fields.width - 1 : 0;
    if (!fields.leftAligned)
        out.Pad(padding);
    out.Put(unit);
    if (fields.leftAligned)
        out.Pad(padding);
}

// The narrow conversion for snprintf, with the length modifier in C spelling.
std::string NarrowConversion(const TConversionFields& fields, char conversion)
{
    // For example, flag '-', width 8, precision 3, LongLong and 'd' give "%-8.3lld". A negative
    // precision is left out, which printf treats the same as none given.
    std::string text = "%" + fields.flags;
    if (fields.width >= 0)
        text += std::to_string(fields.width);
    if (fields.precision >= 0)
        text += "." + std::to_string(fields.precision);
    switch (fields.length)
    {
    case TLength::Char: text += "hh"; break;
    case TLength::Short: text += "h"; break;
    case TLength::Long: text += "l"; break;
    case TLength::LongLong: text += "ll"; break;
    case TLength::LongDouble: text += "L"; break;
    case TLength::Size: text += "z"; break;
    case TLength::Max: text += "j"; break;
    case TLength::Difference: text += "t"; break;
    default: break;
    }
    return text + conversion;
}

// Formats through a narrow buffer and widens the result. snprintf cannot check its argument, so
// the type of value must match the length in fields; __VFormatW pairs the two in its switches.
template <class Value>
void WriteNumber(TWideWriter& out, const TConversionFields& fields, char conversion, Value value)
{
    char narrow[512];
    const std::string conversionText = NarrowConversion(fields, conversion);
    int length = snprintf(narrow, sizeof(narrow), conversionText.c_str(), value);
    if (length < 0)
        return;
    // snprintf returns the length it needed, not what it stored. A width of 600 returns 600 while
    // only 511 characters are in the buffer, so the length is cut to stay within it.
    if (length >= static_cast<int>(sizeof(narrow)))
        length = sizeof(narrow) - 1;
    out.PutNarrow(narrow, length);
}

// Consumes the length modifier and leaves p on the conversion character; without a modifier p does
// not move.
TLength ReadLength(const char16_t*& p)
{
    switch (*p)
    {
    case u'h':
        ++p;
        if (*p == u'h')
        {
            ++p;
            return TLength::Char;
        }
        return TLength::Short;
    case u'l':
        ++p;
        if (*p == u'l')
        {
            ++p;
            return TLength::LongLong;
        }
        return TLength::Long;
    case u'L': ++p; return TLength::LongDouble;
    case u'z': ++p; return TLength::Size;
    case u'j': ++p; return TLength::Max;
    case u't': ++p; return TLength::Difference;
    case u'w': ++p; return TLength::Wide;
    case u'I':
        if (p[1] == u'6' && p[2] == u'4')
        {
            p += 3;
            return TLength::LongLong;
        }
        if (p[1] == u'3' && p[2] == u'2')
        {
            p += 3;
            return TLength::None;
        }
        ++p;
        return TLength::Size;
    default: return TLength::None;
    }
}

// Without digits the result is 0 and p stays put, so "%.f" gets precision 0, as in C.
int ReadNumber(const char16_t*& p)
{
    int value = 0;
    while (*p >= u'0' && *p <= u'9')
        value = value * 10 + (*p++ - u'0');
    return value;
}

} // namespace

// Reads each conversion in the fixed order flags, width, precision, length, letter, then takes its
// argument. Every va_arg must name the type the caller passed, or the arguments after it are
// misread. Working on a copy leaves the caller's list where it was. The result is the number of
// units stored, not the number a larger buffer would have needed.
int __VFormatW(char16_t* buffer, int capacity, const char16_t* format, va_list arguments)
{
    TWideWriter out(buffer, capacity);
    va_list ap;
    va_copy(ap, arguments);
    for (const char16_t* p = format; *p;)
    {
        if (*p != u'%')
        {
            out.Put(*p++);
            continue;
        }
        ++p;
        if (*p == u'%')
        {
            out.Put(u'%');
            ++p;
            continue;
        }

        TConversionFields fields;
        while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0')
        {
            if (*p == u'-')
                fields.leftAligned = true;
            fields.flags += static_cast<char>(*p++);
        }
        if (*p == u'*')
        {
            ++p;
            fields.width = va_arg(ap, int);
            if (fields.width < 0)
            {
                // As in C, a negative width argument means left alignment: -8 becomes width 8 with
                // the '-' flag.
                fields.leftAligned = true;
                fields.flags += '-';
                fields.width = -fields.width;
            }
        }
        else if (*p >= u'0' && *p <= u'9')
        {
            fields.width = ReadNumber(p);
        }
        if (*p == u'.')
        {
            ++p;
            if (*p == u'*')
            {
                ++p;
                fields.precision = va_arg(ap, int);
            }
            else
            {
                fields.precision = ReadNumber(p);
            }
        }
        fields.length = ReadLength(p);

        const char16_t conversion = *p;
        // A format that ends inside a conversion, such as "ab%5", stops here and keeps what was
        // written before it.
        if (!conversion)
            break;
        ++p;
        switch (conversion)
        {
        case u'd':
        case u'i':
            switch (fields.length)
            {
            case TLength::Long: WriteNumber(out, fields, 'd', va_arg(ap, long)); break;
            case TLength::LongLong: WriteNumber(out, fields, 'd', va_arg(ap, long long)); break;
            case TLength::Size: WriteNumber(out, fields, 'd', va_arg(ap, ptrdiff_t)); break;
            case TLength::Max: WriteNumber(out, fields, 'd', va_arg(ap, intmax_t)); break;
            case TLength::Difference: WriteNumber(out, fields, 'd', va_arg(ap, ptrdiff_t)); break;
            // Char and short arguments arrive promoted to int, so they share this branch; the "hh"
            // or "h" handed to snprintf narrows the value again.
            default: WriteNumber(out, fields, 'd', va_arg(ap, int)); break;
            }
            break;
        case u'u':
        case u'o':
        case u'x':
        case u'X':
        {
            const char narrow = static_cast<char>(conversion);
            switch (fields.length)
            {
            case TLength::Long: WriteNumber(out, fields, narrow, va_arg(ap, unsigned long)); break;
            case TLength::LongLong: WriteNumber(out, fields, narrow, va_arg(ap, unsigned long long)); break;
            case TLength::Size: WriteNumber(out, fields, narrow, va_arg(ap, size_t)); break;
            case TLength::Max: WriteNumber(out, fields, narrow, va_arg(ap, uintmax_t)); break;
            case TLength::Difference: WriteNumber(out, fields, narrow, va_arg(ap, size_t)); break;
            default: WriteNumber(out, fields, narrow, va_arg(ap, unsigned int)); break;
            }
            break;
        }
        case u'e':
        case u'E':
        case u'f':
        case u'F':
        case u'g':
        case u'G':
        case u'a':
        case u'A':
            if (fields.length == TLength::LongDouble)
                WriteNumber(out, fields, static_cast<char>(conversion), va_arg(ap, long double));
            else
            {
                // Float arguments arrive as double. Other modifiers are cleared because
                // combinations such as "%llf" are undefined for snprintf.
                fields.length = TLength::None;
                WriteNumber(out, fields, static_cast<char>(conversion), va_arg(ap, double));
            }
            break;
        case u'p':
            fields.length = TLength::None;
            WriteNumber(out, fields, 'p', va_arg(ap, void*));
            break;
        case u'c':
            // A plain %c takes a UTF-16 unit and %hc an 8-bit one.
            WriteCharacter(out, fields,
                           fields.length == TLength::Short
                               ? static_cast<char16_t>(static_cast<unsigned char>(va_arg(ap, int)))
                               : static_cast<char16_t>(va_arg(ap, int)));
            break;
        case u'C':
            // The capital letter swaps the default: 8-bit unless l or w is given.
            WriteCharacter(out, fields,
                           fields.length == TLength::Long || fields.length == TLength::Wide
                               ? static_cast<char16_t>(va_arg(ap, int))
                               : static_cast<char16_t>(static_cast<unsigned char>(va_arg(ap, int))));
            break;
        case u's':
            // The modifier decides how the pointer is read, so a narrow text passed to a plain %s
            // would be read as 16-bit units. %S below defaults to 8-bit text instead.
            if (fields.length == TLength::Short)
                WriteText(out, fields, va_arg(ap, const char*));
            else
                WriteText(out, fields, va_arg(ap, const char16_t*));
            break;
        case u'S':
            if (fields.length == TLength::Long || fields.length == TLength::Wide)
                WriteText(out, fields, va_arg(ap, const char16_t*));
            else
                WriteText(out, fields, va_arg(ap, const char*));
            break;
        case u'n':
            // Writing through an argument is never done; the pointer is skipped.
            (void)va_arg(ap, void*);
            break;
        default:
            // An unknown conversion is copied as it stands.
            out.Put(u'%');
            // No argument is taken for the unknown letter itself, so the following conversions
            // still match theirs.
            out.Put(conversion);
            break;
        }
    }
    va_end(ap);
    return out.Finish();
}
