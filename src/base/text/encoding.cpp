/*
 * Turns an encoding label into an `Encoding` and decodes bytes of that encoding to UTF-8.
 * `encoding_for_label` searches a static table for the label and answers the family's name with
 * its ICU converter; `decode` branches on the name for the encodings handled here and passes the
 * rest to ICU by converter. Both answer nothing instead of guessing: for an unknown label, and for
 * input that is malformed in its encoding.
 */
#include "base/text/encoding.h"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <cstddef>
#include <memory>
#include <string>

#include "base/text/utf8.h"

namespace tovu::text {
namespace {

// The name and the converter may differ: the label "gbk" answers the name GBK with the converter
// gb18030, and ISO-8859-8-I shares the converter of ISO-8859-8.
struct Family {
  std::string_view name;
  std::string_view converter;
  // Must be lower case, because the lookup lowers only the caller's label. The first row that
  // holds a label wins.
  std::string_view labels;  // separated by single spaces
};

// Encodings decoded by hand carry no converter: UTF-8, windows-1252 (its
// five unassigned bytes decode to the C1 controls, which ICU's table
// lacks), x-user-defined and replacement.
constexpr Family kFamilies[] = {
    {"UTF-8", "", "unicode-1-1-utf-8 unicode11utf8 unicode20utf8 utf-8 utf8 x-unicode20utf8"},
    {"IBM866", "ibm-866", "866 cp866 csibm866 ibm866"},
    {"ISO-8859-2", "ISO-8859-2",
     "csisolatin2 iso-8859-2 iso-ir-101 iso8859-2 iso88592 iso_8859-2 iso_8859-2:1987 l2 latin2"},
    {"ISO-8859-3", "ISO-8859-3",
     "csisolatin3 iso-8859-3 iso-ir-109 iso8859-3 iso88593 iso_8859-3 iso_8859-3:1988 l3 latin3"},
    {"ISO-8859-4", "ISO-8859-4",
     "csisolatin4 iso-8859-4 iso-ir-110 iso8859-4 iso88594 iso_8859-4 iso_8859-4:1988 l4 latin4"},
    {"ISO-8859-5", "ISO-8859-5",
     "csisolatincyrillic cyrillic iso-8859-5 iso-ir-144 iso8859-5 iso88595 iso_8859-5 iso_8859-5:1988"},
    {"ISO-8859-6", "ISO-8859-6",
     "arabic asmo-708 csiso88596e csiso88596i csisolatinarabic ecma-114 iso-8859-6 iso-8859-6-e iso-8859-6-i iso-ir-127 iso8859-6 iso88596 iso_8859-6 iso_8859-6:1987"},
    {"ISO-8859-7", "ISO-8859-7",
     "csisolatingreek ecma-118 elot_928 greek greek8 iso-8859-7 iso-ir-126 iso8859-7 iso88597 iso_8859-7 iso_8859-7:1987 sun_eu_greek"},
    {"ISO-8859-8", "ISO-8859-8",
     "csiso88598e csisolatinhebrew hebrew iso-8859-8 iso-8859-8-e iso-ir-138 iso8859-8 iso88598 iso_8859-8 iso_8859-8:1988 visual"},
    {"ISO-8859-8-I", "ISO-8859-8", "csiso88598i iso-8859-8-i logical"},
    {"ISO-8859-10", "ISO-8859-10",
     "csisolatin6 iso-8859-10 iso-ir-157 iso8859-10 iso885910 l6 latin6"},
    {"ISO-8859-13", "ISO-8859-13", "iso-8859-13 iso8859-13 iso885913"},
    {"ISO-8859-14", "ISO-8859-14", "iso-8859-14 iso8859-14 iso885914"},
    {"ISO-8859-15", "ISO-8859-15", "csisolatin9 iso-8859-15 iso8859-15 iso885915 iso_8859-15 l9"},
    {"ISO-8859-16", "ISO-8859-16", "iso-8859-16"},
    {"KOI8-R", "KOI8-R", "cskoi8r koi koi8 koi8-r koi8_r"},
    {"KOI8-U", "KOI8-U", "koi8-ru koi8-u"},
    {"macintosh", "macintosh", "csmacintosh mac macintosh x-mac-roman"},
    {"windows-874", "windows-874",
     "dos-874 iso-8859-11 iso8859-11 iso885911 tis-620 windows-874"},
    {"windows-1250", "windows-1250", "cp1250 windows-1250 x-cp1250"},
    {"windows-1251", "windows-1251", "cp1251 windows-1251 x-cp1251"},
    {"windows-1252", "",
     "ansi_x3.4-1968 ascii cp1252 cp819 csisolatin1 ibm819 iso-8859-1 iso-ir-100 iso8859-1 iso88591 iso_8859-1 iso_8859-1:1987 l1 latin1 us-ascii windows-1252 x-cp1252"},
    {"windows-1253", "windows-1253", "cp1253 windows-1253 x-cp1253"},
    {"windows-1254", "windows-1254",
     "cp1254 csisolatin5 iso-8859-9 iso-ir-148 iso8859-9 iso88599 iso_8859-9 iso_8859-9:1989 l5 latin5 windows-1254 x-cp1254"},
    {"windows-1255", "windows-1255", "cp1255 windows-1255 x-cp1255"},
    {"windows-1256", "windows-1256", "cp1256 windows-1256 x-cp1256"},
    {"windows-1257", "windows-1257", "cp1257 windows-1257 x-cp1257"},
    {"windows-1258", "windows-1258", "cp1258 windows-1258 x-cp1258"},
    {"x-mac-cyrillic", "x-mac-cyrillic", "x-mac-cyrillic x-mac-ukrainian"},
    {"GBK", "gb18030",
     "chinese csgb2312 csiso58gb231280 gb2312 gb_2312 gb_2312-80 gbk iso-ir-58 x-gbk"},
    {"gb18030", "gb18030", "gb18030"},
    {"Big5", "Big5-HKSCS", "big5 big5-hkscs cn-big5 csbig5 x-x-big5"},
    {"EUC-JP", "EUC-JP", "cseucpkdfmtjapanese euc-jp x-euc-jp"},
    {"ISO-2022-JP", "ISO-2022-JP", "csiso2022jp iso-2022-jp"},
    {"Shift_JIS", "windows-31j",
     "csshiftjis ms932 ms_kanji shift-jis shift_jis sjis windows-31j x-sjis"},
    {"EUC-KR", "windows-949",
     "cseuckr csksc56011987 euc-kr iso-ir-149 korean ks_c_5601-1987 ks_c_5601-1989 ksc5601 ksc_5601 windows-949"},
    {"replacement", "",
     "csiso2022kr hz-gb-2312 iso-2022-cn iso-2022-cn-ext iso-2022-kr replacement"},
    {"UTF-16BE", "UTF-16BE", "unicodefffe utf-16be"},
    {"UTF-16LE", "UTF-16LE",
     "csunicode iso-10646-ucs-2 ucs-2 unicode unicodefeff utf-16 utf-16le"},
};

// Unlike `std::isspace`, this leaves out the vertical tab and does not depend on the locale.
bool ascii_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// Bytes 0x80 to 0x9F of windows-1252.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Decodes the whole input in one go through UTF-16, or answers nothing when the converter can't be
// opened or the bytes are malformed.
std::optional<std::string> decode_with_icu(std::string_view converter_name, std::string_view bytes) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, void (*)(UConverter*)> converter(
      ucnv_open(std::string(converter_name).c_str(), &status), ucnv_close);
  if (U_FAILURE(status) || !converter) return std::nullopt;
  // By default ICU puts a substitution character in place of malformed input and carries on; the
  // stop callback turns it into an error, which ends the decoding below.
  ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status)) return std::nullopt;
  // One unit per byte is enough for single-byte encodings, and the 16 spare units keep the buffer
  // from being empty. It is a first guess, not a limit: 10 bytes start with 26 units, and an
  // overflow makes it 52.
  std::u16string units(bytes.size() + 16, u'\0');
  const char* source = bytes.data();
  const char* source_end = bytes.data() + bytes.size();
  std::size_t written = 0;
  for (;;) {
    // Worked out anew on each pass, since growing `units` may move its storage. `source` is left
    // alone: ICU has advanced it past the bytes consumed, so the next pass goes on from there.
    UChar* target = reinterpret_cast<UChar*>(units.data()) + written;
    UChar* target_end = reinterpret_cast<UChar*>(units.data()) + units.size();
    // ICU functions return at once when handed a failed status, so the overflow of the last pass
    // must be cleared.
    status = U_ZERO_ERROR;
    // The `true` asks for a flush: no more input follows, so a multi-byte character cut off at the
    // end is an error instead of being held back for a next call.
    ucnv_toUnicode(converter.get(), &target, target_end, &source, source_end, nullptr, true, &status);
    written = target - reinterpret_cast<UChar*>(units.data());
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      units.resize(units.size() * 2);
      continue;
    }
    if (U_FAILURE(status)) return std::nullopt;
    break;
  }
  std::string out;
  // This constructor refers to the units without copying them, so `units` must outlive the
  // temporary; `false` says that they need not end in a null.
  icu::UnicodeString(false, reinterpret_cast<const UChar*>(units.data()), static_cast<int32_t>(written))
      .toUTF8String(out);
  return out;
}

}  // namespace

// Trims ASCII white space, lowers ASCII letters and looks for an exact match: " Latin1" becomes
// "latin1" and answers windows-1252. An empty label matches nothing.
std::optional<Encoding> encoding_for_label(std::string_view label) {
  while (!label.empty() && ascii_white(label.front())) label.remove_prefix(1);
  while (!label.empty() && ascii_white(label.back())) label.remove_suffix(1);
  std::string lower(label);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  for (const Family& family : kFamilies) {
    std::string_view labels = family.labels;
    while (!labels.empty()) {
      const std::size_t space = labels.find(' ');
      // Whole labels are compared, so "iso-8859-1" does not stop at "iso-8859-15". For the last
      // label `space` is npos: `substr` takes all that remains, and the step below empties
      // `labels`.
      if (labels.substr(0, space) == lower) return Encoding{family.name, family.converter};
      labels.remove_prefix(space == std::string_view::npos ? labels.size() : space + 1);
    }
  }
  // Has no row in the table; `decode` knows it by name.
  if (lower == "x-user-defined") return Encoding{"x-user-defined", ""};
  return std::nullopt;
}

std::optional<std::string> decode(const Encoding& encoding, std::string_view bytes) {
  // Refused whatever the bytes are, even when there are none.
  if (encoding.name == "replacement") return std::nullopt;
  if (encoding.name == "UTF-8") {
    if (!is_valid_utf8(bytes)) return std::nullopt;
    // Valid input is already the answer and is copied whole; a leading byte order mark is not
    // stripped.
    return std::string(bytes);
  }
  if (encoding.name == "windows-1252" || encoding.name == "x-user-defined") {
    const bool user_defined = encoding.name == "x-user-defined";
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
      const auto b = static_cast<unsigned char>(c);
      if (b < 0x80) {
        out.push_back(c);
      } else if (user_defined) {
        // Bytes 0x80 to 0xFF land in the private use area: 0x80 becomes U+F780 and 0xFF becomes
        // U+F7FF.
        append_utf8(out, 0xF780 + (b - 0x80));
      } else {
        // The table covers only 0x80 to 0x9F, so 0x80 reads entry 0, U+20AC. From 0xA0 up the byte
        // is its own code point: 0xE9 becomes U+00E9.
        append_utf8(out, b < 0xA0 ? kWindows1252High[b - 0x80] : b);
      }
    }
    return out;
  }
  return decode_with_icu(encoding.converter, bytes);
}

}  // namespace tovu::text
