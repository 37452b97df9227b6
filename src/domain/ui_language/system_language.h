// The system's language preference, as the service's first settings and
// the UI language default read it.
//
// On Linux the preference is the first of the locale variables LANGUAGE,
// LC_ALL, LC_MESSAGES and LANG that is set and not empty; the system
// prefers Chinese when that value begins with "zh".
#ifndef TOVU_DOMAIN_UI_LANGUAGE_SYSTEM_LANGUAGE_H_
#define TOVU_DOMAIN_UI_LANGUAGE_SYSTEM_LANGUAGE_H_

namespace tovu::domain::ui_language {

bool prefers_chinese();

}  // namespace tovu::domain::ui_language

#endif  // TOVU_DOMAIN_UI_LANGUAGE_SYSTEM_LANGUAGE_H_
