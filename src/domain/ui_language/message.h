// A text of the service (a notice, a wait reason, a failure), in either
// language, in the interface language, read through the page's table of
// interface texts (page_texts.h) as the page reads it:
//
// - a Chinese text of the table gives its English ("en"), itself otherwise;
// - outside English, an English text of the table gives its Chinese;
// - else the first row, in the table's order, whose text with placeholders
//   ("{0}", each standing for the shortest run of anything that lets the
//   whole text match) matches the text, its Chinese first in English and
//   its English forms first in Chinese, gives that row's text in the
//   language with the runs in place; a row chosen by its count takes the
//   form for one when {0} is "1"; the runs stay as they are (the page reads
//   the runs of a few such rows as service texts again);
// - any other text stays as it is.
//
//   translate_message("en", "当前静音，已切换为纯字幕显示")  // "Muted; switched to captions only"
#ifndef TOVU_DOMAIN_UI_LANGUAGE_MESSAGE_H_
#define TOVU_DOMAIN_UI_LANGUAGE_MESSAGE_H_

#include <string>
#include <string_view>

namespace tovu::domain::ui_language {

std::string translate_message(std::string_view language, std::string_view text);

}  // namespace tovu::domain::ui_language

#endif  // TOVU_DOMAIN_UI_LANGUAGE_MESSAGE_H_
