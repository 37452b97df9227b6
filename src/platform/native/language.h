// The system's language preference, as the service's first settings and
// the UI language default read it.
//
// On Linux the preference is the first of the locale variables LANGUAGE,
// LC_ALL, LC_MESSAGES and LANG that is set and not empty; the system
// prefers Chinese when that value begins with "zh". This is the start of the
// module of the native-bridge wrappers.
#ifndef TOVU_PLATFORM_NATIVE_LANGUAGE_H_
#define TOVU_PLATFORM_NATIVE_LANGUAGE_H_

#include <string>
#include <string_view>

namespace tovu::platform::native {

bool prefers_chinese();

// The language of the native texts (status menu, captions, code alerts):
// "en" gives English, any other language Chinese. The desktop session reads
// it when it builds those texts; safe from any thread.
void set_ui_language(std::string_view language);
std::string ui_language();

}  // namespace tovu::platform::native

#endif  // TOVU_PLATFORM_NATIVE_LANGUAGE_H_
