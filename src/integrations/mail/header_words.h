// The text of a mail header field's value, from its bytes as written after
// the colon.
//
// `decode_header_text` joins folded lines, trims the white space around the
// value and decodes RFC 2047 encoded words ("=?charset?B?...?=" and
// "=?charset?Q?...?=", Q's "_" a space, base64 with or without its "="
// padding, a "*language" after the charset ignored) word by word: the white
// space between two adjacent encoded words is dropped, and the decoded bytes
// of adjacent words of one charset are joined before they are read in it, so
// that a character split across two words comes out whole. A word whose
// bytes or characters do not read stays as written; a word of a charset
// without a decoder reads as raw bytes do. Raw 8-bit bytes read as UTF-8,
// else as GB18030, one blank-separated piece at a time, else with U+FFFD for
// each ill-formed sequence. The answer is well-formed UTF-8 on one line
// (text::one_line: each run of line breaks and tabs one space, every other
// control character and every bidi control taken out), so that a subject
// or display name never poses as another line, field or sender.
#ifndef TOVU_INTEGRATIONS_MAIL_HEADER_WORDS_H_
#define TOVU_INTEGRATIONS_MAIL_HEADER_WORDS_H_

#include <string>
#include <string_view>

namespace tovu::integrations::mail::mime {

std::string decode_header_text(std::string_view raw);

}  // namespace tovu::integrations::mail::mime

#endif  // TOVU_INTEGRATIONS_MAIL_HEADER_WORDS_H_
