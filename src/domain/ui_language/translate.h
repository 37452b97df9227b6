// An interface text in the user's interface language.
//
// Every interface text is written in Chinese; in English ("en" exactly) the
// catalog's text stands in its place when it has one. Placeholders "{N}" are
// then filled from the arguments: N is decimal (ASCII digits, one leading "+"
// allowed, within u64) and must be below the number of arguments; any other
// "{...}", and a "{" without a closing "}", stays as written, so that texts
// translated without arguments keep their placeholders for a later filler.
#ifndef TOVU_DOMAIN_UI_LANGUAGE_TRANSLATE_H_
#define TOVU_DOMAIN_UI_LANGUAGE_TRANSLATE_H_

#include <string>
#include <string_view>
#include <vector>

namespace tovu::domain::ui_language {

std::string translate(std::string_view language, std::string_view chinese,
                      const std::vector<std::string>& arguments = {});

}  // namespace tovu::domain::ui_language

#endif  // TOVU_DOMAIN_UI_LANGUAGE_TRANSLATE_H_
