// The strings table of the bridge's own windows and its lookup (main
// thread), and the pieces of the language exports that tests call alone.
//
//   std::string title = tovu::native::ui_text("还有 {0} 条新提醒", {"3"});
#ifndef TOVU_NATIVE_UI_TEXT_H_
#define TOVU_NATIVE_UI_TEXT_H_

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovu::native {

using UiStrings = std::map<std::string, std::string, std::less<>>;

// The table's text for `key`, else the key; each "{N}" (decimal digits, a
// signed 64-bit value below the number of arguments) is replaced by that
// argument, every other placeholder stays as written. Main thread.
std::string ui_text(std::string_view key, const std::vector<std::string>& arguments = {});

// The table of a tovu_ui_set_language text; none when it is not an object
// whose "strings" is an object of strings.
std::optional<UiStrings> parse_ui_strings(std::string_view json);
// Replaces the table and lets the shown windows read their texts again.
// Main thread.
void apply_ui_strings(UiStrings strings);
// Whether the last tovu_ui_set_language table was for English (its
// "language" is "en"); before any, Chinese. Any thread.
bool ui_language_english();

// The language preference over an environment lookup (std::getenv's shape).
bool prefers_chinese_in(const std::function<const char*(const char*)>& lookup);

}  // namespace tovu::native

#endif  // TOVU_NATIVE_UI_TEXT_H_
