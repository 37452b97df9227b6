// The boilerplate footer of a mail: copyright, privacy and terms links,
// unsubscribe lines, store badges and postal addresses, told apart from
// lines that carry something to act on.
//
// `is_critical_line` holds for a line with a word such as "pay", "due" or
// "deadline" or a term such as "付款" or "截止"; a critical line carries no
// footer marker. `is_footer_line` holds for a blank line, a marked line, a
// postal address (a house number and a street word, or a digit and an
// address term) and a bare link. `generic_footer_lines` walks up from the
// end of a text over footer and critical lines (stopping at a critical one
// once a marker was seen) and, when the block shows two kinds of marker at
// least, answers its footer lines that are not blank, trimmed.
#ifndef TOVU_DOMAIN_CONTENT_FOOTER_H_
#define TOVU_DOMAIN_CONTENT_FOOTER_H_

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tovu::domain::content {

enum class FooterMarker : std::uint8_t { copyright, privacy, terms, unsubscribe, app_store };

bool is_critical_line(std::string_view line);
// The markers of the line in table order, each once; none for a critical line.
std::vector<FooterMarker> footer_markers(std::string_view line);
bool is_footer_line(std::string_view line);
std::set<std::string, std::less<>> generic_footer_lines(std::string_view text);

}  // namespace tovu::domain::content

#endif  // TOVU_DOMAIN_CONTENT_FOOTER_H_
