/*
 * Finds the readable text parts in a mail's structure and turns their bytes into plain text.
 * text_parts walks the structure and fills a TextPart for each part worth reading;
 * decode_text_part takes that record with the part's own header and bytes, undoes the transfer
 * encoding and the charset, and passes HTML through html_to_text. The size in the record is what
 * later shows that the bytes were cut short.
 */
#include "integrations/mail/body.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/text/encoding.h"
#include "base/text/entities.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "base/url.h"
#include "integrations/mail/mime.h"

namespace tovu::integrations::mail::body {
namespace {

using mail_protocol::BodyStructure;
using mail_protocol::Params;
using mail_protocol::TransferEncoding;

// The starred forms cover encoded and split names, such as "filename*0*".
bool name_parameter(std::string_view name) {
  const std::string lower = text::ascii_lower(name);
  return lower == "name" || lower == "filename" || lower.starts_with("name*") || lower.starts_with("filename*");
}

bool any_name_parameter(const std::optional<Params>& params) {
  return params && std::any_of(params->begin(), params->end(), [](const auto& p) { return name_parameter(p.first); });
}

// An unknown encoding keeps the server's own word, which decode_text_part refuses unless the
// part's header names a known one.
std::string encoding_word(const TransferEncoding& encoding) {
  switch (encoding.kind) {
    case TransferEncoding::Kind::SevenBit: return "7bit";
    case TransferEncoding::Kind::EightBit: return "8bit";
    case TransferEncoding::Kind::Binary: return "binary";
    case TransferEncoding::Kind::Base64: return "base64";
    case TransferEncoding::Kind::QuotedPrintable: return "quoted-printable";
    case TransferEncoding::Kind::Other: break;
  }
  return std::string(encoding.other);
}

bool ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A part cut at the size limit ends inside an encoded unit: base64 keeps its
// whole 4-byte groups, quoted-printable drops a broken escape at the end.
std::string repair_cut(std::string_view encoding, std::string_view bytes) {
  std::string out;
  // White space has to go before the length is counted: "QUJD", a line break and "REV" leave 7
  // characters, cut to the 4 of "QUJD".
  if (encoding == "base64") {
    for (const char c : bytes) {
      if (!ascii_space(c)) out.push_back(c);
    }
    out.resize(out.size() - out.size() % 4);
    return out;
  }
  out.assign(bytes);
  if (encoding == "quoted-printable") {
    // A final "=" or "=E" is dropped, while a complete "=E4" stays.
    if (!out.empty() && out.back() == '=') {
      out.pop_back();
    } else if (out.size() >= 2 && out[out.size() - 2] == '=' && hex_digit(out.back())) {
      out.resize(out.size() - 2);
    }
  }
  return out;
}

// Drops a UTF-8 sequence that the cut left without its last bytes.
void drop_incomplete_utf8_end(std::string& bytes) {
  const std::size_t size = bytes.size();
  // Steps back over continuation bytes to the lead byte. An end of E4 BD has a lead that needs 3
  // bytes with 2 present, so both go; E4 BD A0 stays.
  for (std::size_t back = 1; back <= std::min<std::size_t>(4, size); ++back) {
    const auto b = static_cast<unsigned char>(bytes[size - back]);
    if ((b & 0xC0) == 0x80) continue;
    const std::size_t needed = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (needed > back) bytes.resize(size - back);
    return;
  }
}

// Every control character but tab, line feed and carriage return.
std::string without_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Goes by characters, not bytes, since bytes from 80 to 9F also occur inside ordinary UTF-8
  // characters.
  for (const text::Scalar s : text::scalars(text)) {
    const char32_t v = s.value;
    if ((v < 0x20 && v != '\t' && v != '\n' && v != '\r') || (v >= 0x7F && v <= 0x9F)) continue;
    out.append(text.substr(s.offset, s.length));
  }
  return out;
}

// Labels end up between square brackets in html_to_text, so brackets of their own would break that
// form.
std::string without_brackets(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c != '[' && c != ']') out.push_back(c);
  }
  return out;
}

}  // namespace

// A name is enough, even on a part marked inline. Without a name, a missing disposition means
// ordinary content, and one other than inline means an attachment.
bool is_attachment(const std::optional<Params>& params,
                   const std::optional<mail_protocol::ContentDisposition>& disposition) {
  if (any_name_parameter(params)) return true;
  if (!disposition) return false;
  return !text::equals_ignoring_ascii_case(disposition->ty, "inline") || any_name_parameter(disposition->params);
}

std::optional<std::string> charset_param(const std::optional<Params>& params) {
  if (!params) return std::nullopt;
  for (const auto& [name, value] : *params) {
    if (text::equals_ignoring_ascii_case(name, "charset")) return std::string(value);
  }
  return std::nullopt;
}

// Walks depth first, and `out` is shared by the branches, so the limit on parts holds for the
// whole mail. Enclosed messages are not entered, so the text of a mail attached to this one is not
// listed.
void text_parts(const BodyStructure& body, const std::vector<std::uint32_t>& path, int depth,
                std::vector<TextPart>& out) {
  if (depth > kMaxDepth || out.size() >= kMaxTextParts) return;
  const auto& common = body.common;
  const bool attachment = is_attachment(common.ty.params, common.disposition);
  if (body.kind == BodyStructure::Kind::Multipart) {
    // Leaves out the children as well, even those that are plain text.
    if (attachment) return;
    for (std::size_t i = 0; i < body.bodies.size() && i < kMaxChildren; ++i) {
      std::vector<std::uint32_t> child = path;
      // Sections count from 1: the second child of {2} is {2, 2}.
      child.push_back(static_cast<std::uint32_t>(i + 1));
      text_parts(body.bodies[i], child, depth + 1, out);
    }
    return;
  }
  if (body.kind == BodyStructure::Kind::Message || attachment) return;
  if (!text::equals_ignoring_ascii_case(common.ty.ty, "text")) return;
  const bool html = text::equals_ignoring_ascii_case(common.ty.subtype, "html");
  if (!html && !text::equals_ignoring_ascii_case(common.ty.subtype, "plain")) return;
  TextPart part;
  // A mail that is a single part has an empty path, and its text is section 1.
  part.section = path.empty() ? std::vector<std::uint32_t>{1} : path;
  part.encoding = encoding_word(body.other.transfer_encoding);
  part.charset = charset_param(common.ty.params);
  part.size = body.other.octets;
  part.is_html = html;
  out.push_back(std::move(part));
}

Result<std::string> decode_text_part(const TextPart& part, std::string_view mime_header, std::string_view text) {
  // An unreadable header counts as an empty one; the values from the mail's structure then take
  // its place.
  const mime::Headers headers = mime::parse_headers(mime_header).value_or(mime::Headers{});
  std::string encoding = text::ascii_lower(
      text::trim(mime::first_header(headers, "Content-Transfer-Encoding").value_or(part.encoding)));
  // The word is written into a header line below, so nothing but these five may get through.
  if (encoding != "7bit" && encoding != "8bit" && encoding != "base64" && encoding != "binary" &&
      encoding != "quoted-printable") {
    return fail("unsupported transfer encoding");
  }
  const std::string content_type = mime::first_header(headers, "Content-Type")
                                       .value_or(fmt::format("text/{}", part.is_html ? "html" : "plain"));
  std::optional<std::string> charset;
  if (const auto type = mime::parse_content_type(content_type)) {
    for (const auto& [name, value] : type->params) {
      if (name == "charset") {
        charset = value;
        break;
      }
    }
  }
  // The order is the part's own header, then the structure, then UTF-8.
  if (!charset) charset = part.charset;
  if (!charset) charset = "utf-8";
  // These characters would end the quoted value or the header line that is built below.
  if (charset->find_first_of("\r\n\"") != std::string::npos) return fail("invalid charset");

  // Fewer bytes than the structure announced, say 60,000 of 90,000, mean that the end is missing.
  // Whole parts are left as they are.
  const bool cut = text.size() < part.size;
  const std::string bytes = cut ? repair_cut(encoding, text) : std::string(text);
  // A small message is put together so that the MIME reader undoes the transfer encoding. It is
  // labelled plain even for HTML, which is converted only after the charset has been applied.
  const std::string message =
      fmt::format("Content-Type: text/plain; charset=\"{}\"\r\nContent-Transfer-Encoding: {}\r\n\r\n", *charset,
                  encoding) +
      bytes;
  std::optional<std::string> decoded = mime::message_body(message);
  if (!decoded) return fail("invalid MIME");

  const auto label = text::encoding_for_label(*charset);
  if (!label) return fail("unsupported charset");
  // Comes before text::decode, so that half a character at the end is gone when the charset is
  // applied.
  if (cut && label->name == "UTF-8") drop_incomplete_utf8_end(*decoded);
  std::optional<std::string> plain = text::decode(*label, *decoded);
  if (!plain) return fail("invalid charset data");
  // The filter runs after the conversion, so it also catches control characters that decoded
  // entities bring in.
  std::string out = without_controls(part.is_html ? html_to_text(*plain) : *plain);
  if (cut) {
    out += '\n';
    out += domain::mail_policy::body::kTruncatedNote;
  }
  return out;
}

// Expects the inside of a tag with its name still in front; the name has no "=" and is passed over
// like an attribute without a value. The first match wins, and an empty value is returned as an
// empty string, not as none.
std::optional<std::string> attribute_value(std::string_view tag, std::string_view name) {
  std::size_t i = 0;
  const auto skip_space = [&] {
    while (i < tag.size() && ascii_space(tag[i])) ++i;
  };
  while (i < tag.size()) {
    skip_space();
    const std::size_t start = i;
    while (i < tag.size() && !ascii_space(tag[i]) && tag[i] != '=') ++i;
    const std::string_view key = tag.substr(start, i - start);
    skip_space();
    if (i >= tag.size() || tag[i] != '=') {
      if (i == start) ++i;
      continue;
    }
    ++i;
    skip_space();
    std::string_view value;
    if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
      const char quote = tag[i++];
      // Without a closing quote the value runs to the end of the tag, and `i` then lies past it,
      // which ends the loop.
      const std::size_t end = std::min(tag.find(quote, i), tag.size());
      value = tag.substr(i, end - i);
      i = end + 1;
    } else {
      // Only white space ends an unquoted value, so the slashes of an address stay in it.
      const std::size_t begin = i;
      while (i < tag.size() && !ascii_space(tag[i])) ++i;
      value = tag.substr(begin, i - begin);
    }
    // Entities are decoded after the value is cut out, so an encoded quote cannot end it early:
    // "a=1&amp;b=2" gives "a=1&b=2".
    if (text::equals_ignoring_ascii_case(key, name)) return std::string(text::trim(text::decode_entities(value)));
  }
  return std::nullopt;
}

namespace {

// A heading's tag, opening or closing ("h1" to "h6", "/h2").
bool heading(std::string_view name) {
  if (name.starts_with('/')) name.remove_prefix(1);
  return name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6';
}

}  // namespace

// Works in two passes: the first writes text and marks into `out`, the second tidies its lines.
// `link` remembers where in `out` the label of an open link began, and `skipped` names the element
// whose content is being ignored.
std::string html_to_text(std::string_view html) {
  struct Link {
    std::size_t start;
    std::string address;
  };
  std::string out;
  std::optional<Link> link;
  std::optional<std::string> skipped;
  std::size_t i = 0;
  while (i < html.size()) {
    if (html.substr(i).starts_with("<!--")) {
      const std::size_t end = html.find("-->", i + 4);
      // A comment that is never closed drops the rest of the text, as does an unclosed tag below.
      if (end == std::string_view::npos) break;
      i = end + 3;
      continue;
    }
    if (html[i] != '<') {
      const std::size_t next = std::min(html.find('<', i), html.size());
      if (!skipped) out += text::decode_entities(html.substr(i, next - i));
      i = next;
      continue;
    }
    std::size_t end = i + 1;
    // A ">" inside a quoted attribute value does not end the tag.
    char quote = 0;
    for (; end < html.size(); ++end) {
      const char c = html[end];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        break;
      }
    }
    if (end >= html.size()) break;
    const std::string_view inner = text::trim(html.substr(i + 1, end - i - 1));
    i = end + 1;
    const std::string lower = text::ascii_lower(inner);
    // The loop below turns the "br/" of "<br/>" into "br", but leaves a lone "/" so that the name
    // never becomes empty.
    std::string_view name = std::string_view(lower).substr(0, lower.find_first_of(" \t\n\f\r"));
    while (name.size() > 1 && name.back() == '/') name.remove_suffix(1);

    if (skipped) {
      // Until the matching end tag, other tags have no effect: a style inside a head does not end
      // the skipping of the head.
      if (lower.starts_with(fmt::format("/{}", *skipped))) skipped.reset();
      continue;
    }
    if (name == "a") {
      // A new link before the old one was closed forgets the old address; its words stay as plain
      // text.
      link.reset();
      // Reads `inner`, not `lower`, because the case of an address can matter.
      const auto href = attribute_value(inner, "href");
      if (href) {
        const auto url = url::parse(*href);
        // For other schemes, or an address with a user name or password, no link is kept and the
        // label stays as plain text.
        if (url && (url->scheme == "http" || url->scheme == "https" || url->scheme == "mailto") &&
            url->username.empty() && url->password.empty()) {
          link = Link{out.size(), *href};
        }
      }
    } else if (name == "/a") {
      if (link) {
        // The label is whatever was written since the link opened, alt texts included. It is taken
        // out and rewritten: "Pay" with address X becomes "[Pay](<X>)", while an empty label or
        // one equal to X leaves X alone.
        const std::string cleaned = without_brackets(text::trim(std::string_view(out).substr(link->start)));
        out.resize(link->start);
        if (cleaned.empty()) {
          out += link->address;
        } else if (cleaned == link->address) {
          out += cleaned;
        } else {
          out += fmt::format("[{}](<{}>)", cleaned, link->address);
        }
        link.reset();
      }
    } else if (name == "img") {
      const auto alt = attribute_value(inner, "alt");
      if (alt && !text::trim(*alt).empty()) out += without_brackets(*alt);
    } else if (name == "script" || name == "style" || name == "head") {
      skipped = std::string(name);
    } else if (name == "p" || name == "br" || name == "/p" || name == "li" || name == "/li" || name == "tr" ||
               name == "div" || name == "/div" || name == "footer" || name == "/footer" || heading(name)) {
      // Neighbouring block tags may write several line feeds in a row; the second pass removes the
      // empty lines.
      out += '\n';
    } else if (name == "td" || name == "th" || name == "/td" || name == "/th") {
      // Cells of a row stand side by side: their words never run together
      // ("<td>Your code</td><td>4S-LV</td>").
      out += ' ';
    }
  }
  // Each line has its white space collapsed and empty ones are left out, so "Hi", two blank lines
  // and "Bye" become two lines. Line feeds in the HTML source count as line ends too.
  std::string result;
  std::string_view rest = out;
  while (!rest.empty()) {
    const std::size_t newline = rest.find('\n');
    const std::string line = text::collapse_white_space(rest.substr(0, newline));
    if (!line.empty()) {
      if (!result.empty()) result += '\n';
      result += line;
    }
    // The last line has no line feed after it, and going on would wrap the npos offset round to 0
    // and repeat that line for ever.
    if (newline == std::string_view::npos) break;
    rest.remove_prefix(newline + 1);
  }
  return result;
}

}  // namespace tovu::integrations::mail::body
