#include "platform/native/language.h"

#include <mutex>
#include <string_view>

#include "TovuNative/ui_language.h"
#include "base/json/value.h"
#include "base/json/write.h"
#include "domain/ui_language/translate.h"

namespace tovu::platform::native {

namespace {

struct UiLanguage {
  std::mutex mutex;
  std::string language = "zh";
};

UiLanguage& ui_language_slot() {
  static UiLanguage* slot = new UiLanguage();  // read by native callbacks up to the end
  return *slot;
}

}  // namespace

std::string native_strings_json(std::string_view language) {
  json::Value strings = json::Value::object();
  for (std::string_view key : kNativeTextKeys) strings[key] = domain::ui_language::translate(language, key);
  json::Value table = json::Value::object();
  table["language"] = language;
  table["strings"] = std::move(strings);
  return json::write_compact(table);
}

void set_ui_language(std::string_view language) {
  {
    auto& slot = ui_language_slot();
    std::lock_guard lock(slot.mutex);
    slot.language = language == "en" ? "en" : "zh";
  }
  if (language.find('\0') != std::string_view::npos) return;
  const std::string text = native_strings_json(language);
  tovu_ui_set_language(text.c_str());
}

std::string ui_language() {
  auto& slot = ui_language_slot();
  std::lock_guard lock(slot.mutex);
  return slot.language;
}

bool prefers_chinese() { return tovu_prefers_chinese() != 0; }

}  // namespace tovu::platform::native
