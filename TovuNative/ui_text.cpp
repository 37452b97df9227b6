#include "TovuNative/ui_text.h"

#include <atomic>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "TovuNative/code_alerts.h"
#include "TovuNative/main_queue.h"
#include "TovuNative/script_chooser.h"
#include "TovuNative/ui_language.h"
#include "base/json/parse.h"

namespace tovu::native {

namespace {

// Main thread only.
UiStrings& table() {
  static UiStrings* strings = new UiStrings();  // never destroyed
  return *strings;
}

// The first piece of a locale value, cut at "-", "_", "." and "@".
std::string first_piece(std::string_view value) {
  std::size_t at = 0;
  while (at < value.size()) {
    const std::size_t end = value.find_first_of("-_.@", at);
    const std::string_view piece = value.substr(at, end == std::string_view::npos ? value.npos : end - at);
    if (!piece.empty()) return std::string(piece);
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return {};
}

// Whether the last table was for English; any thread.
std::atomic<bool>& english_slot() {
  static std::atomic<bool> english{false};
  return english;
}

std::optional<UiStrings> strings_of(const json::Value& value) {
  if (!value.is_object()) return std::nullopt;
  const json::Value* strings = value.find("strings");
  if (strings == nullptr || !strings->is_object()) return std::nullopt;
  UiStrings parsed;
  for (const auto& [key, text] : *strings->as_object()) {
    if (!text.is_string()) return std::nullopt;
    parsed.emplace(key, *text.as_string());
  }
  return parsed;
}

}  // namespace

std::string ui_text(std::string_view key, const std::vector<std::string>& arguments) {
  std::string text(key);
  if (auto found = table().find(key); found != table().end()) text = found->second;
  // From the last placeholder back, so earlier positions stay valid and a
  // filled-in argument is never scanned.
  std::size_t end = text.size();
  while (end > 0) {
    const std::size_t close = text.rfind('}', end - 1);
    if (close == std::string::npos) break;
    std::size_t open = close;
    while (open > 0 && std::isdigit(static_cast<unsigned char>(text[open - 1]))) --open;
    if (open == close || open == 0 || text[open - 1] != '{') {
      end = close;
      continue;
    }
    std::int64_t index = -1;
    const auto [ptr, error] = std::from_chars(text.data() + open, text.data() + close, index);
    if (error == std::errc() && ptr == text.data() + close && index >= 0 &&
        static_cast<std::uint64_t>(index) < arguments.size()) {
      text.replace(open - 1, close - open + 2, arguments[static_cast<std::size_t>(index)]);
    }
    end = open - 1;
  }
  return text;
}

std::optional<UiStrings> parse_ui_strings(std::string_view json) {
  auto value = json::parse(json);
  if (!value) return std::nullopt;
  return strings_of(*value);
}

bool ui_language_english() { return english_slot().load(); }

void apply_ui_strings(UiStrings strings) {
  table() = std::move(strings);
  retitle_script_chooser();
  code_alerts().apply_language();
}

bool prefers_chinese_in(const std::function<const char*(const char*)>& lookup) {
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = lookup(name);
    if (value == nullptr || *value == '\0') continue;
    std::string_view text(value);
    if (std::string_view(name) == "LANGUAGE") text = text.substr(0, text.find(':'));
    std::string piece = first_piece(text);
    for (char& c : piece) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return piece == "zh";
  }
  return false;
}

}  // namespace tovu::native

extern "C" {

int32_t tovu_prefers_chinese(void) {
  try {
    return tovu::native::prefers_chinese_in([](const char* name) { return std::getenv(name); }) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

void tovu_ui_set_language(const char* json) {
  if (json == nullptr) return;
  try {
    auto value = tovu::json::parse(json);
    if (!value) return;
    auto strings = tovu::native::strings_of(*value);
    if (!strings) return;
    // The language itself serves the lists the bridge answers on any
    // thread (the applications' names).
    const tovu::json::Value* language = value->find("language");
    tovu::native::english_slot().store(language != nullptr && language->as_string() &&
                                       *language->as_string() == "en");
    tovu::native::post_main([strings = std::move(*strings)]() mutable { tovu::native::apply_ui_strings(std::move(strings)); });
  } catch (...) {
  }
}

}  // extern "C"
