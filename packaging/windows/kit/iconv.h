/* The iconv interface for the libraries the Windows kit builds (ReadStat reads a file's strings
   through it). MinGW-w64 has no iconv and Debian ships none for Windows, so this one converts
   through the system's own code pages (iconv.c). Stateless: shift encodings are not offered. */
#ifndef USTOYAN_KIT_ICONV_H
#define USTOYAN_KIT_ICONV_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void *iconv_t;

/* Names as iconv knows them, in any letter case: UTF-8, UTF-16LE, UTF-16BE, US-ASCII,
   WINDOWS-1251, CP866, ISO-8859-5, KOI8-R, MACCYRILLIC, SHIFT_JIS, ... (iconv.c lists them).
   An unknown name or one the system has no tables for gives (iconv_t)-1 with errno EINVAL. */
iconv_t iconv_open(const char *tocode, const char *fromcode);

/* Converts whole characters while they fit. On a stop returns (size_t)-1 with errno E2BIG (the
   output is full), EILSEQ (a byte sequence that is no character, or a character the target cannot
   spell) or EINVAL (the input ends inside a character); the pointers then stand at the character
   that stopped it. */
size_t iconv(iconv_t cd, char **inbuf, size_t *inbytesleft, char **outbuf, size_t *outbytesleft);

int iconv_close(iconv_t cd);

#ifdef __cplusplus
}
#endif

#endif
