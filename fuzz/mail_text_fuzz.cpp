// Arbitrary bytes through the decoding of a mail text part, through the
// HTML reader and through the reading of a header field's value: decoding
// a part either fails with one of its texts or gives UTF-8 without control
// characters other than tab and line breaks; a header value always reads
// as UTF-8 on one line, without control or bidi control characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "integrations/mail/body.h"
#include "integrations/mail/header_words.h"

namespace {

namespace body = tovu::integrations::mail::body;

void require(bool condition) {
  if (!condition) std::abort();
}

bool one_line(std::string_view text) {
  if (!tovu::text::is_valid_utf8(text)) return false;
  for (const tovu::text::Scalar s : tovu::text::scalars(text)) {
    if (tovu::text::is_control(s.value) || tovu::text::is_bidi_control(s.value) || s.value == 0x2028 ||
        s.value == 0x2029) {
      return false;
    }
  }
  return true;
}

bool clean(std::string_view text) {
  if (!tovu::text::is_valid_utf8(text)) return false;
  for (const tovu::text::Scalar s : tovu::text::scalars(text)) {
    const char32_t v = s.value;
    if ((v < 0x20 && v != '\t' && v != '\n' && v != '\r') || (v >= 0x7F && v <= 0x9F)) return false;
  }
  return true;
}

}  // namespace

// The first byte chooses encoding, charset and kind; up to the first NUL
// after it is the MIME header, the rest the text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const kEncodings[] = {"7bit", "8bit", "binary", "base64", "quoted-printable", "x-token"};
  static const char* const kCharsets[] = {"utf-8", "gb2312", "latin1", "iso-2022-jp", "big5", "utf-16", "shift_jis",
                                          "x-user-defined"};
  const std::uint8_t choice = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t split = rest.find('\0');
  const std::string_view header = split == std::string_view::npos ? std::string_view() : rest.substr(0, split);
  const std::string_view text = split == std::string_view::npos ? rest : rest.substr(split + 1);

  body::TextPart part;
  part.section = {1};
  part.encoding = kEncodings[choice % 6];
  part.charset = kCharsets[(choice / 6) % 8];
  part.is_html = (choice & 0x80) != 0;
  part.size = static_cast<std::uint32_t>(text.size() + ((choice & 0x40) ? 7 : 0));
  const auto decoded = body::decode_text_part(part, header, text);
  if (decoded) require(clean(*decoded));

  const std::string lines = body::html_to_text(tovu::text::to_valid_utf8(std::string(rest)));
  require(tovu::text::is_valid_utf8(lines));
  require(lines.find("\n\n") == std::string::npos);

  require(one_line(tovu::integrations::mail::mime::decode_header_text(rest)));
  return 0;
}
