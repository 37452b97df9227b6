// The character references of HTML, as a mail's HTML part writes them and
// as some plain-text parts leave them standing.
//
// `decode_entities` writes each reference as the character it stands for:
// the numeric ones ("&#8203;", "&#x2014;"), and the named ones mailers use
// (the markup's own, spaces, dashes and quotes, the middle dot, the soft
// hyphen and the zero-width characters, a few signs, the accented Latin
// letters "&oacute;", "&Uuml;", "&szlig;"). A numeric reference without
// its semicolon ends with its digits ("&#52&#56" is "48"). A reference it
// does not know, a named one without its semicolon, and a numeric one of a
// surrogate or beyond U+10FFFF stay as written.
//
//   decode_entities("Velmora &middot; Help&nbsp;&amp; more") == "Velmora · Help & more"
#ifndef TOVU_BASE_TEXT_ENTITIES_H_
#define TOVU_BASE_TEXT_ENTITIES_H_

#include <string>
#include <string_view>

namespace tovu::text {

std::string decode_entities(std::string_view text);

}  // namespace tovu::text

#endif  // TOVU_BASE_TEXT_ENTITIES_H_
