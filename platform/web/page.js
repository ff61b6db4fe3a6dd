// The page's side of the web backend: what web.cpp calls, over the screen,
// keyboard and clock the page keeps in TWAD (page.html).
mergeInto(LibraryManager.library, {
  page_show_row: function (row, cells) { TWAD.showRow(row, HEAPU8.subarray(cells, cells + 160)); },
  page_cursor: function (row, column, shown) { TWAD.cursor(row, column, shown); },
  page_take_key: function () { return TWAD.takeKey(); },
  page_start_of_day_ms: function () { return TWAD.startOfDayMs; },
  page_elapsed_ms: function () { return performance.now() - TWAD.startMs; },
  page_report_start: function (row, column, attribute) { TWAD.reportStart(row, column, attribute); },
  page_put_char: function (character) { TWAD.putChar(character); },
  page_end: function () { TWAD.end(); },
  page_text: function (phase, text, length) { TWAD.addText(phase, UTF8ToString(text, length)); },
});
