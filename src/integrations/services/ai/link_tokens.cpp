/*
 * Collects the web links and mail addresses of a text, and uses them to check that a translated
 * mail carries the same ones as its source. `link_tokens` runs two independent scans over the same
 * text, so an address inside a link also yields a token of its own.
 */
#include "integrations/services/ai/link_tokens.h"

#include <algorithm>

#include "base/text/unicode.h"
#include "base/text/utf8.h"

namespace tovu::integrations::services {

namespace {

// Takes a decoded character because some of the marks are not ASCII. An ASCII comma or bracket
// does not end a link; `trimmed_link` deals with those at its end.
bool ends_link(char32_t c) {
  return text::is_white_space(c) || c == U'"' || c == U'\'' || c == U'<' || c == U'>' || c == U'。' ||
         c == U'，' || c == U'；';
}

bool is_ascii_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool is_local_char(char c) {
  return is_ascii_alnum(c) || c == '-' || c == '.' || c == '_' || c == '%' || c == '+';
}
bool is_domain_char(char c) { return is_ascii_alnum(c) || c == '-' || c == '.'; }

// Punctuation goes first, so a link followed by ")." loses both marks. A closing bracket goes only
// while it has no partner: an ending "/x_(y)" stays whole, "/x)" becomes "/x".
std::string_view trimmed_link(std::string_view link) {
  while (!link.empty() && (link.back() == '.' || link.back() == ',' || link.back() == ';')) link.remove_suffix(1);
  while (link.ends_with(')') &&
         std::count(link.begin(), link.end(), ')') > std::count(link.begin(), link.end(), '(')) {
    link.remove_suffix(1);
  }
  return link;
}

void add_links(std::string_view source, LinkTokens& tokens) {
  // Lower-casing ASCII keeps every byte position, so matches found here can be cut from `source`
  // with their spelling unchanged.
  const std::string lowered = text::ascii_lower(source);
  const std::string_view search = lowered;
  // The next occurrence of each scheme at or after the position, found
  // again only once the position passes it.
  std::size_t next_https = search.find("https://");
  std::size_t next_http = search.find("http://");
  std::size_t position = 0;
  for (;;) {
    if (next_https != std::string_view::npos && next_https < position) next_https = search.find("https://", position);
    if (next_http != std::string_view::npos && next_http < position) next_http = search.find("http://", position);
    const std::size_t start = std::min(next_https, next_http);
    if (start == std::string_view::npos) return;
    std::size_t end = start;
    while (end < source.size()) {
      // Steps by whole characters, as a mark such as "。" takes several bytes.
      const auto scalar = text::decode_at(source, end);
      if (ends_link(scalar.value)) break;
      end += scalar.length;
    }
    const std::string_view link = source.substr(start, end - start);
    // After "<" the link is kept as it stands, final punctuation included, since the closing ">"
    // already marks its end.
    const bool bracketed = start > 0 && source[start - 1] == '<';
    tokens.emplace(bracketed ? link : trimmed_link(link));
    // Resumes behind the link, so a second scheme inside it yields no token of its own.
    position = std::max(end, start + 7);
  }
}

// Grows outwards from each "@". The search goes on just behind it, so "a@b@c" gives both "a@b" and
// "b@c".
void add_addresses(std::string_view source, LinkTokens& tokens) {
  for (std::size_t at = source.find('@'); at != std::string_view::npos; at = source.find('@', at + 1)) {
    std::size_t begin = at;
    while (begin > 0 && is_local_char(source[begin - 1])) --begin;
    std::size_t end = at + 1;
    while (end < source.size() && is_domain_char(source[end])) ++end;
    // An "@" with nothing usable on one side is no address; a dot in the domain is not required.
    if (begin == at || end == at + 1) continue;
    std::string_view address = source.substr(begin, end - begin);
    while (address.ends_with('.')) address.remove_suffix(1);
    tokens.emplace(address);
  }
}

// The line breaks keep a link or address at the end of one part from merging with the next.
std::string joined(std::string_view title, std::string_view sender, std::string_view body) {
  std::string out;
  out.reserve(title.size() + sender.size() + body.size() + 2);
  out.append(title).append("\n").append(sender).append("\n").append(body);
  return out;
}

}  // namespace

LinkTokens link_tokens(std::string_view text) {
  LinkTokens tokens;
  add_links(text, tokens);
  add_addresses(text, tokens);
  return tokens;
}

Result<void> validate_mail_presentation(const domain::model::jobs::MailPresentation& presentation,
                                        std::string_view source_title, std::string_view source_sender,
                                        std::string_view source_body) {
  // A blank source part demands nothing; any other needs a translation that is not blank.
  auto kept = [](std::string_view source, std::string_view translated) {
    return text::trim(source).empty() || !text::trim(translated).empty();
  };
  if (!kept(source_title, presentation.title) || !kept(source_sender, presentation.sender) ||
      !kept(source_body, presentation.body) || text::scalar_count(presentation.title) > 1000 ||
      text::scalar_count(presentation.sender) > 1000 || text::scalar_count(presentation.body) > 36000) {
    return fail(std::string(kPresentationIncomplete));
  }
  // Equality works both ways, so a lost link and an added one both fail. Because the parts are
  // joined, a link may move from one to another.
  if (link_tokens(joined(source_title, source_sender, source_body)) !=
      link_tokens(joined(presentation.title, presentation.sender, presentation.body))) {
    return fail(std::string(kPresentationLinksChanged));
  }
  return {};
}

}  // namespace tovu::integrations::services
