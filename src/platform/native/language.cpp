#include "platform/native/language.h"

#include <mutex>
#include <string_view>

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

void set_ui_language(std::string_view language) {
  auto& slot = ui_language_slot();
  std::lock_guard lock(slot.mutex);
  slot.language = language == "en" ? "en" : "zh";
}

std::string ui_language() {
  auto& slot = ui_language_slot();
  std::lock_guard lock(slot.mutex);
  return slot.language;
}

}  // namespace tovu::platform::native
