// XlsxLibrary.h - libxlsxwriter, loaded when a workbook is first saved: a program that never
// saves one starts without it and without the zip and crypto libraries it pulls in.
#pragma once

#include <xlsxwriter.h>

#include "platform/rtl/LateLibrary.h"

// The functions of libxlsxwriter the workbook's SaveAs calls.
#define VORENTA_XLSX_FUNCTIONS(X)                                                              \
  X(workbook_new) X(workbook_close) X(workbook_add_format) X(workbook_add_worksheet)           \
  X(worksheet_set_row) X(worksheet_set_column) X(worksheet_merge_range)                        \
  X(worksheet_write_number) X(worksheet_write_string) X(worksheet_write_blank)                 \
  X(worksheet_set_h_pagebreaks) X(worksheet_set_margins) X(worksheet_set_landscape)            \
  X(worksheet_set_portrait) X(worksheet_insert_image_buffer_opt) X(worksheet_set_selection)    \
  X(format_set_bold) X(format_set_italic) X(format_set_underline) X(format_set_font_name)      \
  X(format_set_font_size) X(format_set_font_color) X(format_set_pattern)                       \
  X(format_set_bg_color) X(format_set_rotation) X(format_set_align) X(format_set_left)         \
  X(format_set_top) X(format_set_bottom) X(format_set_right) X(format_set_num_format)          \
  X(format_set_text_wrap) X(lxw_strerror)

struct TXlsxLibrary {
  VORENTA_XLSX_FUNCTIONS(VORENTA_LATE_POINTER)
};

// The library, loaded on the first call; EInOutError when it cannot be loaded.
const TXlsxLibrary& Xlsx();
