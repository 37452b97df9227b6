/*
 * Decides from the first locale variable that has a value.
 */
#include "domain/ui_language/system_language.h"

#include <cstdlib>
#include <string_view>

namespace tovu::domain::ui_language {

bool prefers_chinese() {
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // The first value settles it: LANGUAGE=en with LANG=zh_CN gives false.
    if (value && *value) return std::string_view(value).starts_with("zh");
  }
  return false;
}

}  // namespace tovu::domain::ui_language
