/* iconv over the Windows code-page functions (see iconv.h). Each character is taken whole:
   decoded to UTF-16, checked, encoded, and only then are the caller's pointers moved. */
#include "iconv.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

/* Windows offers these two code pages to managed programs only, so next_length, decode and encode
   handle UTF-16 by hand and never pass these numbers to the conversion functions. */
enum { UTF16LE = 1200, UTF16BE = 1201 };

typedef struct {
    UINT from;
    UINT to;
} converter;

/* code_page_of compares with strcmp, so a key has to be spelled exactly as canonical leaves it:
   SHIFT_JIS is found as SHIFTJIS. */
static const struct {
    const char *name; /* upper case, without '-' and '_' */
    UINT code_page;
} named[] = {
    {"UTF8", CP_UTF8}, {"UTF16LE", UTF16LE}, {"UTF16BE", UTF16BE},
    {"USASCII", 20127}, {"ASCII", 20127}, {"LATIN1", 28591},
    {"KOI8R", 20866}, {"KOI8U", 21866}, {"EBCDICUS", 37},
    {"MACROMAN", 10000}, {"MACINTOSH", 10000}, {"MACARABIC", 10004}, {"MACHEBREW", 10005},
    {"MACGREEK", 10006}, {"MACCYRILLIC", 10007}, {"MACROMANIA", 10010}, {"MACUKRAINE", 10017},
    {"MACTHAI", 10021}, {"MACICELAND", 10079}, {"MACTURKISH", 10081}, {"MACCROATIAN", 10082},
    {"SHIFTJIS", 932}, {"SJIS", 932}, {"GBK", 936}, {"GB2312", 936}, {"GB18030", 54936},
    {"BIG5", 950}, {"EUCJP", 20932}, {"EUCKR", 51949},
};

/* "windows-1251" -> "WINDOWS1251" into out (size bytes); 0 when it does not fit. */
static int canonical(const char *name, char *out, size_t size)
{
    size_t n = 0;
    for (; *name; ++name) {
        char c = *name;
        if (c == '-' || c == '_')
            continue;
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 'a' + 'A');
        /* Keeps one byte for the terminator: with the 40-byte key of code_page_of, 39 kept
           characters fit and a 40th makes the name unknown. */
        if (n + 1 >= size)
            return 0;
        out[n++] = c;
    }
    out[n] = 0;
    return 1;
}

/* The digits after prefix in name, or 0. */
static UINT number_after(const char *name, const char *prefix)
{
    size_t length = strlen(prefix);
    if (strncmp(name, prefix, length) != 0 || name[length] == 0)
        return 0;
    UINT value = 0;
    for (const char *p = name + length; *p; ++p) {
        /* One stray character rejects the whole name. The limit is tested before the
           multiplication, so value stays below about a million and cannot wrap. */
        if (*p < '0' || *p > '9' || value > 100000)
            return 0;
        value = value * 10 + (UINT)(*p - '0');
    }
    return value;
}

static UINT iso8859(UINT part)
{
    /* Part 5 gives 28595 and part 15 gives 28605. A 0 from number_after, meaning no such prefix,
       falls through to 0 as well. */
    if (part >= 1 && part <= 9)
        return 28590 + part;
    if (part == 13 || part == 15)
        return 28590 + part;
    return 0;
}

/* The code page a name stands for, or 0. */
static UINT code_page_of(const char *name)
{
    char key[40];
    if (!canonical(name, key, sizeof key))
        return 0;
    for (size_t i = 0; i < sizeof named / sizeof named[0]; ++i)
        if (strcmp(key, named[i].name) == 0)
            return named[i].code_page;
    /* Each spelling is tried only while the earlier ones gave 0: ISO-8859-15 becomes ISO885915,
       misses three prefixes, then yields part 15 and page 28605. */
    UINT page = number_after(key, "WINDOWS");
    if (!page)
        page = number_after(key, "CP");
    if (!page)
        page = number_after(key, "IBM");
    if (!page)
        page = iso8859(number_after(key, "ISO8859"));
    /* UTF-16 is reached through its names in the table only; a numeric spelling such as CP1200 is
       refused. */
    if (page == UTF16LE || page == UTF16BE)
        return 0;
    return page && IsValidCodePage(page) ? page : 0;
}

iconv_t iconv_open(const char *tocode, const char *fromcode)
{
    /* A null name counts as unknown. Both names are resolved before anything is allocated, so the
       EINVAL path has nothing to free. */
    UINT to = tocode ? code_page_of(tocode) : 0;
    UINT from = fromcode ? code_page_of(fromcode) : 0;
    if (!to || !from) {
        errno = EINVAL;
        return (iconv_t)-1;
    }
    converter *c = malloc(sizeof *c);
    if (!c) {
        errno = ENOMEM;
        return (iconv_t)-1;
    }
    c->from = from;
    c->to = to;
    return c;
}

int iconv_close(iconv_t cd)
{
    if (cd == (iconv_t)-1 || !cd) {
        errno = EBADF;
        return -1;
    }
    free(cd);
    return 0;
}

static unsigned utf16_unit(const unsigned char *p, UINT page)
{
    return page == UTF16LE ? (unsigned)(p[0] | p[1] << 8) : (unsigned)(p[0] << 8 | p[1]);
}

/* Bytes of the next character in `page`: 0 when the input ends inside it, -1 when its first
   byte can start none. */
static int next_length(UINT page, const unsigned char *in, size_t left)
{
    /* A single leftover byte is an unfinished unit. A high surrogate claims four bytes, while a
       low surrogate cannot come first. Whether the second unit really is a low one is left to
       decode. */
    if (page == UTF16LE || page == UTF16BE) {
        if (left < 2)
            return 0;
        unsigned unit = utf16_unit(in, page);
        if (unit < 0xD800 || unit > 0xDFFF)
            return 2;
        return unit <= 0xDBFF ? (left < 4 ? 0 : 4) : -1;
    }
    int length = 1;
    if (page == CP_UTF8) {
        /* Only the lead byte is judged here. 80 to BF are continuation bytes, C0 and C1 could only
           start overlong forms, and F5 upwards would pass U+10FFFF. Wrong trailing bytes are
           caught by decode. */
        unsigned char lead = in[0];
        if (lead < 0x80)
            length = 1;
        else if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4;
        else
            return -1;
    } else if (IsDBCSLeadByteEx(page, in[0])) {
        length = 2;
    }
    /* A lone D0 announces two bytes with one left, so the result is 0 and iconv reports EINVAL
       instead of EILSEQ. */
    return (size_t)length > left ? 0 : length;
}

/* Flags each code page allows (MB_ERR_INVALID_CHARS and the like are refused by some). */
static int strict_page(UINT page)
{
    /* encode relies on this too: for these pages Windows also refuses WC_NO_BEST_FIT_CHARS and the
       pointer that reports a replaced character. */
    return !(page == 42 || (page >= 50220 && page <= 50229) || page == 52936 || page == 54936
             || (page >= 57002 && page <= 57011) || page == 65000);
}

/* One character to UTF-16 (1 or 2 units); 0 when the bytes are no character. */
static int decode(UINT page, const unsigned char *in, int length, WCHAR *wide)
{
    if (page == UTF16LE || page == UTF16BE) {
        wide[0] = (WCHAR)utf16_unit(in, page);
        if (length == 2)
            return 1;
        wide[1] = (WCHAR)utf16_unit(in + 2, page);
        /* A high surrogate followed by anything but DC00 to DFFF is no character. */
        return wide[1] >= 0xDC00 && wide[1] <= 0xDFFF ? 2 : 0;
    }
    return MultiByteToWideChar(page, strict_page(page) ? MB_ERR_INVALID_CHARS : 0,
                               (const char *)in, length, wide, 2);
}

/* One character from UTF-16 into out (at most 8 bytes); 0 when the target cannot spell it. */
static int encode(UINT page, const WCHAR *wide, int units, unsigned char *out)
{
    if (page == UTF16LE || page == UTF16BE) {
        for (int i = 0; i < units; ++i) {
            /* The pair D83D DE00 comes out as 3D D8 00 DE in little-endian order and D8 3D DE 00
               in big-endian. */
            unsigned char high = (unsigned char)(wide[i] >> 8), low = (unsigned char)wide[i];
            out[2 * i] = page == UTF16LE ? low : high;
            out[2 * i + 1] = page == UTF16LE ? high : low;
        }
        return 2 * units;
    }
    /* UTF-8 needs a call of its own, because Windows fails it when a used-default pointer is
       given. */
    if (page == CP_UTF8)
        return WideCharToMultiByte(page, WC_ERR_INVALID_CHARS, wide, units, (char *)out, 8, NULL, NULL);
    /* Without the flag Windows may put in a look-alike, and without `lost` a default character
       such as '?' would pass for a success. */
    BOOL lost = FALSE;
    int written = WideCharToMultiByte(page, strict_page(page) ? WC_NO_BEST_FIT_CHARS : 0, wide, units,
                                      (char *)out, 8, NULL, strict_page(page) ? &lost : NULL);
    return lost ? 0 : written;
}

size_t iconv(iconv_t cd, char **inbuf, size_t *inbytesleft, char **outbuf, size_t *outbytesleft)
{
    if (cd == (iconv_t)-1 || !cd) {
        errno = EBADF;
        return (size_t)-1;
    }
    if (!inbuf || !*inbuf)
        return 0; /* no shift state to reset or to write */
    const converter *c = cd;
    while (*inbytesleft > 0) {
        const unsigned char *in = (const unsigned char *)*inbuf;
        int length = next_length(c->from, in, *inbytesleft);
        if (length == 0) {
            errno = EINVAL;
            return (size_t)-1;
        }
        WCHAR wide[2];
        unsigned char bytes[8];
        /* A negative length skips decode, and zero units skip encode, so bad input and an
           unspellable character both arrive at the EILSEQ below. */
        int units = length < 0 ? 0 : decode(c->from, in, length, wide);
        int written = units ? encode(c->to, wide, units, bytes) : 0;
        if (written <= 0) {
            errno = EILSEQ;
            return (size_t)-1;
        }
        /* The character is encoded into `bytes` first, so its size is known before the caller's
           buffer is touched. After E2BIG the caller can go on with the same pointers and a new
           buffer. */
        if ((size_t)written > *outbytesleft) {
            errno = E2BIG;
            return (size_t)-1;
        }
        memcpy(*outbuf, bytes, (size_t)written);
        *outbuf += written;
        *outbytesleft -= (size_t)written;
        *inbuf += length;
        *inbytesleft -= (size_t)length;
    }
    return 0;
}
