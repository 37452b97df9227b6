/*
 * Gathers characters outside 0x20 to 0x7E as UTF-16 bytes in a pending run, which flush writes to
 * the output before the next printable character or at the end.
 */
#include "integrations/mail/utf7.h"

#include <algorithm>

#include "base/base64.h"
#include "base/text/utf8.h"

namespace tovu::integrations::mail {
namespace {

void flush(std::string& utf16, std::string& out) {
  // An empty run must write nothing, because "&-" stands for a literal "&".
  if (utf16.empty()) return;
  std::string encoded = base64::encode(utf16);
  // U+00E9 is the bytes 00 E9, encoded "AOk=" and sent as "&AOk-".
  encoded.erase(std::find(encoded.begin(), encoded.end(), '='), encoded.end());
  std::replace(encoded.begin(), encoded.end(), '/', ',');
  out += '&';
  out += encoded;
  out += '-';
  utf16.clear();
}

void put_unit(std::string& utf16, char32_t unit) {
  utf16 += static_cast<char>((unit >> 8) & 0xFF);
  utf16 += static_cast<char>(unit & 0xFF);
}

}  // namespace

std::string mailbox_utf7(std::string_view name) {
  std::string out;
  std::string utf16;  // the pending run, big-endian
  for (const text::Scalar s : text::scalars(name)) {
    const char32_t c = s.value;
    if (c >= 0x20 && c <= 0x7E) {
      flush(utf16, out);
      out += static_cast<char>(c);
      if (c == '&') out += '-';
      continue;
    }
    if (c >= 0x10000) {
      // Surrogate pair: U+1F600 leaves 0xF600, which gives 0xD83D and 0xDE00.
      const char32_t v = c - 0x10000;
      put_unit(utf16, 0xD800 + (v >> 10));
      put_unit(utf16, 0xDC00 + (v & 0x3FF));
    } else {
      put_unit(utf16, c);
    }
  }
  flush(utf16, out);
  return out;
}

}  // namespace tovu::integrations::mail
