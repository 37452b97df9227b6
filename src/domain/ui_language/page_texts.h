// The page's table of interface texts, which the service reads too, so that
// a text the service shows itself reads as the page shows it.
//
// The table is the page's texts/table.js, embedded by the build: one row
// per text, ['中文', 'English'] or ['中文', {one: '…', other: '…'}] for a
// text chosen by the count {0}, between line comments. It is read at its
// first use, by whichever thread needs it first (the others wait), and then
// only read. A table that does not read is a fault of the build: the
// process logs it and stops.
#ifndef TOVU_DOMAIN_UI_LANGUAGE_PAGE_TEXTS_H_
#define TOVU_DOMAIN_UI_LANGUAGE_PAGE_TEXTS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace tovu::domain::ui_language {

struct PageText {
  std::string chinese;
  std::string english;                     // the form for any count but one
  std::optional<std::string> english_one;  // the form for the count 1, when the row has one
};

// The rows of a table script in their order; fails with the place of the
// first thing that is not a row.
Result<std::vector<PageText>> read_page_table(std::string_view script);

// The embedded table's rows.
const std::vector<PageText>& page_texts();

// The bytes of the page's texts/table.js (made by the build).
std::string_view page_table_script();

}  // namespace tovu::domain::ui_language

#endif  // TOVU_DOMAIN_UI_LANGUAGE_PAGE_TEXTS_H_
