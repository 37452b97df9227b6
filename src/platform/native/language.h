// The language of the native texts. The system's own language preference
// is domain/ui_language/system_language.h. This is the start of the module
// of the native-bridge wrappers.
#ifndef TOVU_PLATFORM_NATIVE_LANGUAGE_H_
#define TOVU_PLATFORM_NATIVE_LANGUAGE_H_

#include <string>
#include <string_view>

namespace tovu::platform::native {

// The language of the native texts (status menu, captions, code alerts):
// "en" gives English, any other language Chinese. The desktop session reads
// it when it builds those texts; safe from any thread.
void set_ui_language(std::string_view language);
std::string ui_language();

}  // namespace tovu::platform::native

#endif  // TOVU_PLATFORM_NATIVE_LANGUAGE_H_
