// The libxlsxwriter functions the XLSX export calls, opened with the library at the first
// export. A function newly called needs its forwarder here.
#include "store/platform/LibraryOnDemand.h"

#include <xlsxwriter.h>

namespace {

// Each forwarder below goes through this one object, so their functions come from the same
// library. As a local static it is built at the first call, not at program start, and C++ keeps
// two threads from building it twice.
LibraryOnDemand &xlsxwriter()
{
    static LibraryOnDemand library(USTOYAN_XLSXWRITER_FILE);
    return library;
}

} // namespace

// The forwarders define the very functions xlsxwriter.h declares, so the export calls them like
// ordinary linked ones. Names, argument types and argument order must stay as that header has
// them.
lxw_workbook *workbook_new_opt(const char *filename, lxw_workbook_options *options)
{
    USTOYAN_CALL_ON_DEMAND(xlsxwriter(), workbook_new_opt, filename, options);
}

lxw_worksheet *workbook_add_worksheet(lxw_workbook *workbook, const char *sheetname)
{
    USTOYAN_CALL_ON_DEMAND(xlsxwriter(), workbook_add_worksheet, workbook, sheetname);
}

lxw_format *workbook_add_format(lxw_workbook *workbook) { USTOYAN_CALL_ON_DEMAND(xlsxwriter(), workbook_add_format, workbook); }
// Closing writes the file and also frees the workbook, even when it reports an error, so the
// pointer is dead afterwards.
lxw_error workbook_close(lxw_workbook *workbook) { USTOYAN_CALL_ON_DEMAND(xlsxwriter(), workbook_close, workbook); }
// For a workbook dropped without workbook_close; after a close it would free the same memory
// twice.
void lxw_workbook_free(lxw_workbook *workbook) { USTOYAN_CALL_ON_DEMAND(xlsxwriter(), lxw_workbook_free, workbook); }
char *lxw_strerror(lxw_error error_num) { USTOYAN_CALL_ON_DEMAND(xlsxwriter(), lxw_strerror, error_num); }
void format_set_bold(lxw_format *format) { USTOYAN_CALL_ON_DEMAND(xlsxwriter(), format_set_bold, format); }

void format_set_num_format(lxw_format *format, const char *num_format)
{
    USTOYAN_CALL_ON_DEMAND(xlsxwriter(), format_set_num_format, format, num_format);
}

// In constant-memory mode cells must come in row order: once a later row is begun, the earlier one
// is already on disk.
lxw_error worksheet_write_number(lxw_worksheet *worksheet, lxw_row_t row, lxw_col_t col, double number,
                                 lxw_format *format)
{
    USTOYAN_CALL_ON_DEMAND(xlsxwriter(), worksheet_write_number, worksheet, row, col, number, format);
}

lxw_error worksheet_write_string(lxw_worksheet *worksheet, lxw_row_t row, lxw_col_t col, const char *string,
                                 lxw_format *format)
{
    USTOYAN_CALL_ON_DEMAND(xlsxwriter(), worksheet_write_string, worksheet, row, col, string, format);
}

lxw_error worksheet_write_datetime(lxw_worksheet *worksheet, lxw_row_t row, lxw_col_t col, lxw_datetime *datetime,
                                   lxw_format *format)
{
    USTOYAN_CALL_ON_DEMAND(xlsxwriter(), worksheet_write_datetime, worksheet, row, col, datetime, format);
}

lxw_error worksheet_set_column(lxw_worksheet *worksheet, lxw_col_t first_col, lxw_col_t last_col, double width,
                               lxw_format *format)
{
    USTOYAN_CALL_ON_DEMAND(xlsxwriter(), worksheet_set_column, worksheet, first_col, last_col, width, format);
}

// Rows and columns alternate here, while worksheet_set_column takes its two columns side by side.
// They are all integers, so swapped arguments would still compile.
lxw_error worksheet_autofilter(lxw_worksheet *worksheet, lxw_row_t first_row, lxw_col_t first_col, lxw_row_t last_row,
                               lxw_col_t last_col)
{
    USTOYAN_CALL_ON_DEMAND(xlsxwriter(), worksheet_autofilter, worksheet, first_row, first_col, last_row, last_col);
}

void worksheet_freeze_panes(lxw_worksheet *worksheet, lxw_row_t row, lxw_col_t col)
{
    USTOYAN_CALL_ON_DEMAND(xlsxwriter(), worksheet_freeze_panes, worksheet, row, col);
}
