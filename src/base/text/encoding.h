// Character encodings by their labels, the way browsers and mail readers
// name them (the labels of the WHATWG Encoding Standard), decoded to UTF-8.
//
// `encoding_for_label` trims ASCII white space, ignores ASCII case and
// answers the encoding the label names, with these choices: every GBK label
// decodes as gb18030, big5 as Big5-HKSCS, latin1/iso-8859-1/ascii as
// windows-1252, shift_jis as windows-31j, euc-kr as windows-949; the
// replacement labels (iso-2022-kr, iso-2022-cn, hz-gb-2312 ...) always
// decode as malformed; utf-16 is utf-16le. `decode` stops at the first
// malformed byte sequence and answers nothing then; a byte-order mark is
// kept as U+FEFF.
#ifndef TOVU_BASE_TEXT_ENCODING_H_
#define TOVU_BASE_TEXT_ENCODING_H_

#include <optional>
#include <string>
#include <string_view>

namespace tovu::text {

struct Encoding {
  std::string_view name;       // the Encoding Standard's name ("UTF-8", "GBK", "windows-1252")
  std::string_view converter;  // the ICU converter decoding it; empty where decoded by hand
};

std::optional<Encoding> encoding_for_label(std::string_view label);
std::optional<std::string> decode(const Encoding& encoding, std::string_view bytes);

}  // namespace tovu::text

#endif  // TOVU_BASE_TEXT_ENCODING_H_
