// The application language catalog: the English text of each Chinese
// interface text.
//
// The catalog is a JSON object of strings embedded in the program. It is
// parsed at its first use, by whichever thread needs it first (the others
// wait), and then only read, without locks. A catalog that does not parse as
// an object of strings is a fault of the build: the process stops with
// "validated application language catalog".
//
// Only the texts the service's own lookups ask for have entries; a text
// without one stays Chinese in every language ("延后 10 分钟" among them).
#ifndef TOVU_DOMAIN_UI_LANGUAGE_CATALOG_H_
#define TOVU_DOMAIN_UI_LANGUAGE_CATALOG_H_

#include <cstddef>
#include <optional>
#include <string_view>

namespace tovu::domain::ui_language {

// The English text for `chinese`, or none when the catalog has no entry.
std::optional<std::string_view> english_text(std::string_view chinese);
// Number of entries.
std::size_t catalog_size();

}  // namespace tovu::domain::ui_language

#endif  // TOVU_DOMAIN_UI_LANGUAGE_CATALOG_H_
