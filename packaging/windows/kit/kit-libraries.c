/* Proves under Windows (Wine) that the kit's minizip, ReadStat and iconv link through their
   pkg-config files and work: Cyrillic file names, labels and values in and out.
     kit-libraries.exe FOLDER
   writes FOLDER\проба.zip (one entry «список.csv»), FOLDER\проба.sav and FOLDER\проба.dta,
   reads each back, and prints one line per check; the exit code is the number of failures. */
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>

#include "iconv.h" /* the kit's own, built into libiconv.a with ReadStat */
#include <readstat.h>
#include <unzip.h>
#include <zip.h>
#include <iowin32.h>

/* Counted by check and returned by main as the exit code. */
static int failures;

static void check(int ok, const char *what)
{
    /* A failure is counted but does not stop the run, so one run shows the result of every check
       it reaches. */
    printf("%s %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok)
        ++failures;
}

/* UTF-8 -> UTF-16 into a static buffer of its own per call site. */
static const wchar_t *wide(const char *utf8, wchar_t *buffer, int size)
{
    /* The length -1 converts the terminator too. `size` counts wchar_t elements, not bytes, and
       returning the buffer lets a call stand directly as an argument. */
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, buffer, size);
    return buffer;
}

/* ---- iconv: each stop iconv promises ---- */

static size_t convert(const char *to, const char *from, const char *in, size_t in_length,
                      char *out, size_t out_size, int *error, size_t *left)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == (iconv_t)-1) {
        *error = errno;
        /* Only *error is set on this path; *left keeps whatever it held before. */
        return (size_t)-1;
    }
    /* iconv's signature wants a char ** for input, hence the cast; the bytes are only read. */
    char *in_at = (char *)in, *out_at = out;
    size_t in_left = in_length, out_left = out_size;
    errno = 0;
    /* errno is saved before iconv_close runs, since a later library call may change it. */
    size_t status = iconv(cd, &in_at, &in_left, &out_at, &out_left);
    *error = status == (size_t)-1 ? errno : 0;
    *left = in_left;
    iconv_close(cd);
    /* The result is the number of bytes written, even when iconv stopped early, so a caller can
       check how much was converted before the stop. */
    return out_size - out_left;
}

static void check_iconv(void)
{
    char out[64];
    int error;
    size_t left, n;
    const char cp1251[] = "\xcf\xb8\xf2\xf0"; /* «Пётр» in Windows-1251 */
    /* Four one-byte letters become eight bytes, since Cyrillic letters take two each in UTF-8. */
    n = convert("UTF-8", "WINDOWS-1251", cp1251, 4, out, sizeof out, &error, &left);
    check(error == 0 && n == 8 && memcmp(out, "Пётр", 8) == 0, "iconv: «Пётр» from Windows-1251 to UTF-8");
    n = convert("cp1251", "utf-8", "Пётр", 8, out, sizeof out, &error, &left);
    check(error == 0 && n == 4 && memcmp(out, cp1251, 4) == 0, "iconv: «Пётр» from UTF-8 to CP1251 (names in any case)");
    n = convert("UTF-8", "KOI8-R", "\xf0\xc5\xd4\xd2", 4, out, sizeof out, &error, &left);
    check(error == 0 && n == 8 && memcmp(out, "Петр", 8) == 0, "iconv: «Петр» from KOI8-R");
    /* Five bytes hold two letters of two bytes each. The third letter needs two and finds one, so
       n is 4 and two input bytes remain. */
    n = convert("UTF-8", "WINDOWS-1251", cp1251, 4, out, 5, &error, &left);
    check(error == E2BIG && n == 4 && left == 2, "iconv: E2BIG after the two letters that fit, none cut");
    n = convert("WINDOWS-1251", "UTF-8", "a\xe2\x82\xac", 4, out, sizeof out, &error, &left);
    check(error == 0 && n == 2 && memcmp(out, "a\x88", 2) == 0, "iconv: the euro sign to Windows-1251");
    /* The three bytes are one valid Chinese character, U+4E2D. It decodes but has no place in
       Windows-1251, so only the 'a' is written and all three bytes are left. */
    n = convert("WINDOWS-1251", "UTF-8", "a\xe4\xb8\xad", 4, out, sizeof out, &error, &left);
    check(error == EILSEQ && n == 1 && left == 3, "iconv: EILSEQ for a letter Windows-1251 cannot spell (no '?')");
    n = convert("UTF-16LE", "UTF-8", "a\xff", 2, out, sizeof out, &error, &left);
    check(error == EILSEQ && n == 2 && left == 1, "iconv: EILSEQ for a byte that is no UTF-8");
    /* D0 opens a two-byte letter, so the cut is reported as EINVAL, unlike the FF above, which can
       start nothing. The 'a' already written takes two bytes in UTF-16. */
    n = convert("UTF-16LE", "UTF-8", "a\xd0", 2, out, sizeof out, &error, &left);
    check(error == EINVAL && n == 2 && left == 1, "iconv: EINVAL for UTF-8 cut inside a letter");
    /* D83D DE00 is U+1F600: 0x10000 + (0x3D << 10) + 0x200. It must come out as one four-byte
       sequence, not as two encoded surrogates. */
    n = convert("UTF-8", "UTF-16BE", "\xd8\x3d\xde\x00", 4, out, sizeof out, &error, &left);
    check(error == 0 && n == 4 && memcmp(out, "\xf0\x9f\x98\x80", 4) == 0, "iconv: a surrogate pair from UTF-16BE");
    /* convert returns before it sets `left` here, so only the error is looked at. */
    convert("UTF-8", "NO-SUCH-CHARSET", "", 0, out, sizeof out, &error, &left);
    check(error == EINVAL, "iconv: an unknown name is refused with EINVAL");
}

/* ---- minizip: a zip with Cyrillic names through the Win32 (UTF-16) file functions ---- */

static const char csv[] = "Фамилия;Имя;Отчество;В/Ч\r\nПетров;Илья;Андреевич;54321\r\n";

static void check_minizip(const char *folder)
{
    /* A UTF-16 unit takes at most three bytes in UTF-8, which is why the path gets three times
       MAX_PATH. */
    char path[MAX_PATH * 3];
    snprintf(path, sizeof path, "%s\\проба.zip", folder);
    wchar_t wpath[MAX_PATH];
    wide(path, wpath, MAX_PATH);
    zlib_filefunc64_def files;
    /* With these functions minizip treats the file name as UTF-16, so both opens below must be
       given wpath and not the UTF-8 path. */
    fill_win32_filefunc64W(&files);

    zipFile zip = zipOpen2_64(wpath, APPEND_STATUS_CREATE, NULL, &files);
    int ok = zip != NULL;
    zip_fileinfo info;
    memset(&info, 0, sizeof info);
    /* The name in UTF-8 with the zip's language-encoding flag (bit 11). */
    ok = ok && zipOpenNewFileInZip4_64(zip, "список.csv", &info, NULL, 0, NULL, 0, NULL, Z_DEFLATED, 9, 0,
                                       -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, NULL, 0, 0, 1 << 11, 0) == ZIP_OK;
    /* sizeof counts the literal's terminator; the -1 keeps it out of the entry. */
    ok = ok && zipWriteInFileInZip(zip, csv, sizeof csv - 1) == ZIP_OK;
    ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    /* zipClose stands before `ok` in the condition, so an opened archive is closed even when an
       earlier step failed, and that earlier failure still counts. */
    ok = zip && zipClose(zip, NULL) == ZIP_OK && ok;
    check(ok, "minizip: wrote «проба.zip» with the entry «список.csv»");

    unzFile unzip = unzOpen2_64(wpath, &files);
    /* The empty strings and the -1 in `read` make the comparison below fail when any step of the
       reading does. */
    char name[64] = "", content[256] = "";
    unz_file_info64 entry;
    int read = -1;
    if (unzip && unzGoToFirstFile(unzip) == UNZ_OK
        && unzGetCurrentFileInfo64(unzip, &entry, name, sizeof name, NULL, 0, NULL, 0) == UNZ_OK
        && unzOpenCurrentFile(unzip) == UNZ_OK) {
        read = unzReadCurrentFile(unzip, content, sizeof content - 1);
        unzCloseCurrentFile(unzip);
    }
    if (unzip)
        unzClose(unzip);
    /* The length is compared before the bytes, so a short read cannot pass on a matching
       beginning. */
    check(strcmp(name, "список.csv") == 0 && read == (int)(sizeof csv - 1) && memcmp(content, csv, sizeof csv - 1) == 0,
          "minizip: read «список.csv» back from «проба.zip», byte for byte");
}

/* ---- ReadStat: .sav and .dta with Russian labels, written through a UTF-16 file name ---- */

static ssize_t write_file(const void *data, size_t length, void *context)
{
    /* An item size of 1 makes fwrite's result a byte count, which is what ReadStat expects back.
       `context` is the FILE handed to the begin_writing call. */
    return (ssize_t)fwrite(data, 1, length, (FILE *)context);
}

static int write_table(const char *path, int sav)
{
    wchar_t wpath[MAX_PATH];
    /* Binary mode matters: in text mode Windows would put a CR before every 0A byte of the data. */
    FILE *file = _wfopen(wide(path, wpath, MAX_PATH), L"wb");
    if (!file)
        return 0;
    readstat_writer_t *writer = readstat_writer_init();
    readstat_set_data_writer(writer, write_file);
    readstat_writer_set_file_label(writer, "Результаты обследований");
    readstat_label_set_t *answers = readstat_add_label_set(writer, READSTAT_TYPE_DOUBLE, "answer");
    readstat_label_double_value(answers, 1, "Да");
    readstat_label_double_value(answers, 0, "Нет");
    /* The order of the two variables fixes their indexes, on which the read handlers rely: 0 is
       the string, 1 the number. The width of 60 is in bytes, and «Петров» takes 12 of them. */
    readstat_variable_t *surname = readstat_add_variable(writer, "F", READSTAT_TYPE_STRING, 60);
    readstat_variable_set_label(surname, "Фамилия");
    readstat_variable_t *q1 = readstat_add_variable(writer, "Q1", READSTAT_TYPE_DOUBLE, 0);
    readstat_variable_set_label(q1, "Ответ на вопрос 1");
    readstat_variable_set_label_set(q1, answers);
    readstat_variable_set_measure(q1, READSTAT_MEASURE_NOMINAL);
    if (!sav)
        readstat_writer_set_file_format_version(writer, 118); /* Stata 14 and later: UTF-8 */
    /* The row count is promised here, before any row is written, so the 2 has to agree with the
       loop below. */
    readstat_error_t error = sav ? readstat_begin_writing_sav(writer, file, 2) : readstat_begin_writing_dta(writer, file, 2);
    const char *surnames[] = {"Петров", "Ёлкин"};
    for (int row = 0; row < 2 && error == READSTAT_OK; ++row) {
        readstat_begin_row(writer);
        readstat_insert_string_value(writer, surname, surnames[row]);
        readstat_insert_double_value(writer, q1, row == 0 ? 1 : 0);
        error = readstat_end_row(writer);
    }
    if (error == READSTAT_OK)
        error = readstat_end_writing(writer);
    readstat_writer_free(writer);
    /* fclose comes first so that the file is closed after a ReadStat error too; its result also
       reveals a failed flush of buffered data. */
    return fclose(file) == 0 && error == READSTAT_OK;
}

/* What the two handlers gather in one parse: the first variable's label, and all values run
   together as text, e.g. «Петров=1;Ёлкин=0;». */
typedef struct {
    char label[64];
    char values[128];
} table_read;

static int on_variable(int index, readstat_variable_t *variable, const char *labels, void *context)
{
    (void)labels;
    if (index == 0 && readstat_variable_get_label(variable))
        snprintf(((table_read *)context)->label, 64, "%s", readstat_variable_get_label(variable));
    return READSTAT_HANDLER_OK;
}

static int on_value(int row, readstat_variable_t *variable, readstat_value_t value, void *context)
{
    (void)row;
    table_read *read = context;
    /* Appends after the text of earlier calls, so the buffer must start zeroed, as read_table
       leaves it. snprintf cuts at the room that remains. */
    char *end = read->values + strlen(read->values);
    size_t room = sizeof read->values - strlen(read->values);
    if (readstat_variable_get_index(variable) == 0)
        snprintf(end, room, "%s=", readstat_string_value(value) ? readstat_string_value(value) : "");
    else
        snprintf(end, room, "%g;", readstat_double_value(value));
    return READSTAT_HANDLER_OK;
}

/* Reads the table back (ReadStat opens ASCII names only: a copy under one) with the handlers'
   strings in `encoding`. */
static table_read read_table(const char *path, int sav, const char *encoding)
{
    table_read read;
    memset(&read, 0, sizeof read);
    wchar_t from[MAX_PATH];
    const char *copy = sav ? "copy.sav" : "copy.dta";
    wchar_t to[MAX_PATH];
    /* FALSE lets the copy replace one left from an earlier run. If copying fails, the empty result
       goes back and fails the caller's comparison. */
    if (!CopyFileW(wide(path, from, MAX_PATH), wide(copy, to, MAX_PATH), FALSE))
        return read;
    readstat_parser_t *parser = readstat_parser_init();
    readstat_set_variable_handler(parser, on_variable);
    readstat_set_value_handler(parser, on_value);
    /* Without this call ReadStat hands its strings over in UTF-8. */
    if (encoding)
        readstat_set_handler_character_encoding(parser, encoding);
    readstat_error_t error = sav ? readstat_parse_sav(parser, copy, &read) : readstat_parse_dta(parser, copy, &read);
    readstat_parser_free(parser);
    DeleteFileW(to);
    /* The error takes the place of the values, so the check fails and its printed line shows the
       code. */
    if (error != READSTAT_OK)
        snprintf(read.values, sizeof read.values, "error %d", error);
    return read;
}

static void check_readstat(const char *folder)
{
    /* The .sav goes first, then the .dta. */
    for (int sav = 1; sav >= 0; --sav) {
        char path[MAX_PATH * 3], what[128];
        snprintf(path, sizeof path, "%s\\проба.%s", folder, sav ? "sav" : "dta");
        snprintf(what, sizeof what, "ReadStat: wrote «проба.%s»", sav ? "sav" : "dta");
        check(write_table(path, sav), what);
        table_read read = read_table(path, sav, NULL);
        snprintf(what, sizeof what, "ReadStat: read «проба.%s» back (label «%s», values %s)", sav ? "sav" : "dta",
                 read.label, read.values);
        check(strcmp(read.label, "Фамилия") == 0 && strcmp(read.values, "Петров=1;Ёлкин=0;") == 0, what);
    }
    /* Through the kit's iconv: the same file handed over in Windows-1251. */
    char path[MAX_PATH * 3];
    /* Reads the .sav that the loop above wrote, so this step has to come after it. */
    snprintf(path, sizeof path, "%s\\проба.sav", folder);
    table_read read = read_table(path, 1, "WINDOWS-1251");
    check(strcmp(read.label, "\xd4\xe0\xec\xe8\xeb\xe8\xff") == 0
              && strcmp(read.values, "\xcf\xe5\xf2\xf0\xee\xe2=1;\xa8\xeb\xea\xe8\xed=0;") == 0,
          "ReadStat: «проба.sav» read with its strings in Windows-1251 (through iconv)");
}

int main(int argc, char **argv)
{
    (void)argv;
    if (argc != 2) {
        fprintf(stderr, "usage: kit-libraries FOLDER\n");
        return 2;
    }
    /* The folder as UTF-8, whatever the console's code page. */
    int count;
    /* argv arrives in the system's ANSI code page, which may lack the folder's letters; the UTF-16
       command line loses none. */
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    char folder[MAX_PATH * 3];
    WideCharToMultiByte(CP_UTF8, 0, arguments[1], -1, folder, sizeof folder, NULL, NULL);
    /* The argument array is one block, released by a single LocalFree, and so only after the
       folder has been copied out. */
    LocalFree(arguments);
    SetConsoleOutputCP(CP_UTF8);
    check_iconv();
    check_minizip(folder);
    check_readstat(folder);
    return failures;
}
