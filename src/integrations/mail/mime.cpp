#include "integrations/mail/mime.h"

#include <gmime/gmime.h>

#include <memory>

#include "base/text/unicode.h"
#include "integrations/mail/header_words.h"

namespace tovu::integrations::mail::mime {
namespace {

// GMime is set up once for the process; its parser options are shared and
// never changed afterwards.
GMimeParserOptions* options() {
  static GMimeParserOptions* const kOptions = [] {
    g_mime_init();
    GMimeParserOptions* created = g_mime_parser_options_new();
    const char* fallback[] = {"UTF-8", "GB18030", nullptr};
    g_mime_parser_options_set_fallback_charsets(created, fallback);
    return created;
  }();
  return kOptions;
}

template <class T>
struct Unref {
  void operator()(T* object) const {
    if (object) g_object_unref(object);
  }
};
template <class T>
using Owned = std::unique_ptr<T, Unref<T>>;

Owned<GMimeParser> parser_of(std::string_view bytes) {
  Owned<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size()));
  Owned<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
  g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
  return parser;
}

// Messages saved from mbox files keep the envelope line ("From sender
// date", without a field colon) before the header; the parser would end the
// block at it. "From : x" is the From field spaced before its colon.
std::string_view without_envelope_line(std::string_view block) {
  if (!block.starts_with("From ")) return block;
  const std::size_t end = block.find('\n');
  const std::string_view line = block.substr(0, end);
  const std::size_t after_name = line.find_first_not_of(" \t", 4);
  if (after_name != std::string_view::npos && line[after_name] == ':') return block;
  return end == std::string_view::npos ? std::string_view() : block.substr(end + 1);
}

}  // namespace

std::optional<Headers> parse_headers(std::string_view block) {
  // The block may lack the empty line that ends it.
  std::string bytes(without_envelope_line(block));
  bytes += "\r\n\r\n";
  // Read as a MIME entity, its header list holds every field in order (a
  // message would keep the Content- fields apart).
  GMimeParserOptions* parser_options = options();
  const Owned<GMimeParser> parser = parser_of(bytes);
  const Owned<GMimeObject> entity(g_mime_parser_construct_part(parser.get(), parser_options));
  if (!entity) return std::nullopt;
  GMimeHeaderList* list = g_mime_object_get_header_list(entity.get());
  Headers headers;
  const int count = list ? g_mime_header_list_get_count(list) : 0;
  for (int i = 0; i < count; ++i) {
    GMimeHeader* header = g_mime_header_list_get_header_at(list, i);
    const char* name = g_mime_header_get_name(header);
    // GMime's own decoding joins adjacent encoded words before it reads
    // them, which loses the text after a word padded with "=".
    const char* raw = g_mime_header_get_raw_value(header);
    headers.push_back({name ? name : "", decode_header_text(raw ? raw : "")});
  }
  return headers;
}

std::optional<std::string> first_header(const Headers& headers, std::string_view name) {
  for (const Header& header : headers) {
    if (text::equals_ignoring_ascii_case(header.name, name)) return header.value;
  }
  return std::nullopt;
}

std::optional<ContentType> parse_content_type(std::string_view value) {
  const std::string text(value);
  Owned<GMimeContentType> parsed(g_mime_content_type_parse(options(), text.c_str()));
  if (!parsed) return std::nullopt;
  ContentType out;
  const char* type = g_mime_content_type_get_media_type(parsed.get());
  const char* subtype = g_mime_content_type_get_media_subtype(parsed.get());
  out.type = type ? type : "";
  out.subtype = subtype ? subtype : "";
  GMimeParamList* params = g_mime_content_type_get_parameters(parsed.get());
  const int count = params ? g_mime_param_list_length(params) : 0;
  for (int i = 0; i < count; ++i) {
    GMimeParam* param = g_mime_param_list_get_parameter_at(params, i);
    const char* param_name = g_mime_param_get_name(param);
    const char* param_value = g_mime_param_get_value(param);
    std::string lower = param_name ? param_name : "";
    for (char& c : lower) c = g_ascii_tolower(c);
    out.params.emplace_back(std::move(lower), param_value ? param_value : "");
  }
  return out;
}

std::optional<std::string> message_body(std::string_view message_bytes) {
  GMimeParserOptions* parser_options = options();
  const Owned<GMimeParser> parser = parser_of(message_bytes);
  const Owned<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), parser_options));
  if (!message) return std::nullopt;
  GMimeObject* part = g_mime_message_get_mime_part(message.get());
  if (!part || !GMIME_IS_PART(part)) return std::nullopt;
  GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(part));
  if (!content) return std::string();
  Owned<GMimeStream> decoded(g_mime_stream_mem_new());
  if (g_mime_data_wrapper_write_to_stream(content, decoded.get()) < 0) return std::nullopt;
  GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(decoded.get()));
  if (!bytes) return std::string();
  return std::string(reinterpret_cast<const char*>(bytes->data), bytes->len);
}

}  // namespace tovu::integrations::mail::mime
