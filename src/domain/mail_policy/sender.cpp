#include "domain/mail_policy/sender.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/text/folded.h"
#include "base/text/unicode.h"
#include "domain/mail_policy/language_words.h"

namespace tovu::domain::mail_policy {
namespace {

// The words of a machine's address, whole parts of its local part.
constexpr auto kMachineWords = std::to_array<std::string_view>(
    {"no",      "reply",   "noreply", "donotreply", "do",      "not",    "mailer", "daemon",  "postmaster",
     "notify",  "notification", "notifications", "alert", "alerts", "security", "account", "accounts",
     "info",    "support", "team",    "news",       "newsletter", "service", "services", "verify", "auth",
     "login",   "signin",  "admin",   "system",     "bot",     "billing", "orders",  "mail",    "hello",
     "contact", "help",    "online",  "updates",    "office"});

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::vector<std::string_view> parts_of(std::string_view local) {
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  for (std::size_t at = 0; at <= local.size(); ++at) {
    if (at < local.size() && local[at] != '.' && local[at] != '_' && local[at] != '-' && local[at] != '+') continue;
    if (at > from) parts.push_back(local.substr(from, at - from));
    from = at + 1;
  }
  return parts;
}

// The lines of `body`, folded, each trimmed of what is no letter or digit.
std::vector<std::string> folded_lines(std::string_view body) {
  const std::string folded = text::fold_text(body).text;
  std::vector<std::string> lines;
  for (std::size_t from = 0; from <= folded.size();) {
    std::size_t end = folded.find('\n', from);
    if (end == std::string::npos) end = folded.size();
    lines.emplace_back(text::trim_if(std::string_view(folded).substr(from, end - from),
                                     [](char32_t c) { return !text::is_alphanumeric(c); }));
    from = end + 1;
  }
  return lines;
}

// Whether a line is the signature of the team of the service whose domain
// is `domain` (lower case): a few words, one of them a team word and
// another a word of the domain ("The Lumora team", "Ihr Lumora-Team" from
// lumora.test). A colleague's own team ("The sales team") is none.
bool team_signature(std::string_view line, std::string_view domain) {
  constexpr std::size_t kMaxWords = 5;
  std::vector<std::string_view> words_of_line;
  std::size_t from = 0;
  for (std::size_t at = 0; at <= line.size(); ++at) {
    if (at < line.size() && line[at] != ' ' && line[at] != '-') continue;
    if (at > from) words_of_line.push_back(line.substr(from, at - from));
    from = at + 1;
  }
  if (words_of_line.empty() || words_of_line.size() > kMaxWords) return false;
  const auto& team = words().team_words;
  const auto is_team = [&](std::string_view word) { return std::find(team.begin(), team.end(), word) != team.end(); };
  const auto in_domain = [&](std::string_view word) {
    return word.size() >= 3 && !is_team(word) && domain.find(word) != std::string_view::npos;
  };
  return std::any_of(words_of_line.begin(), words_of_line.end(), is_team) &&
         std::any_of(words_of_line.begin(), words_of_line.end(), in_domain);
}

// Whether the local part names the person of `names` (their words, lower
// case): one of them, or a given name or its initial and a family name
// parted by a dot; a one-word name that is the address only where the
// mail is signed with it (`signed_name`).
bool names_person(std::string_view local, const std::vector<std::string>& names, bool signed_name) {
  const std::vector<std::string_view> parts = parts_of(local);
  if (parts.empty()) return false;
  for (const std::string_view part : parts) {
    if (std::find(kMachineWords.begin(), kMachineWords.end(), part) != kMachineWords.end()) return false;
    if (!std::all_of(part.begin(), part.end(), is_ascii_letter)) return false;
  }
  const auto named = [&](std::string_view part) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& name) { return name == part; });
  };
  // A word of a name of two words or more ("Tom Becker <tom@…>"); a one-word
  // name that is the address ("Sender <sender@…>") names no one unless the
  // mail is signed with it.
  if (names.size() >= 2 && std::any_of(parts.begin(), parts.end(), named)) return true;
  // "Maya <maya@…>" who signs "Maya".
  if (names.size() == 1 && parts.size() == 1 && named(parts[0]) && signed_name) return true;
  // "liu.fang", "j.wisniewska": given name or initial, a dot, family name.
  return parts.size() == 2 && parts[1].size() >= 2 && local.find('.') != std::string_view::npos;
}

// The local part of the sender's address, as written.
std::string_view address_local_part(std::string_view from) {
  from = text::trim(from);
  const std::size_t open = from.rfind('<');
  const std::size_t at = from.rfind('@');
  if (at == std::string_view::npos || (open != std::string_view::npos && at < open)) return {};
  // "Name <local@domain>", or the bare address.
  const std::size_t address = open == std::string_view::npos ? 0 : open + 1;
  return from.substr(address, at - address);
}

}  // namespace

bool from_person(const MailMessage& message) {
  const std::string_view from = text::trim(message.from);
  const std::size_t open = from.rfind('<');
  const std::size_t at = from.rfind('@');
  if (at == std::string_view::npos || (open != std::string_view::npos && at < open)) return false;
  const std::string_view display = open == std::string_view::npos ? "" : text::trim(from.substr(0, open));
  const std::string local = text::ascii_lower(address_local_part(from));
  std::string_view domain = from.substr(at + 1);
  if (const std::size_t close = domain.find('>'); close != std::string_view::npos) domain = domain.substr(0, close);
  const std::string lowered_domain = text::ascii_lower(domain);
  if (local.empty()) return false;

  const std::string folded_display = text::fold_text(display).text;
  std::vector<std::string> names;
  for (const std::string_view word : text::split_white_space(folded_display)) {
    const std::string name(text::trim_if(word, [](char32_t c) { return !text::is_alphanumeric(c); }));
    if (name.empty()) continue;
    // A service's name is its domain's; a team signs for a service.
    if (name.size() >= 3 && lowered_domain.find(name) != std::string::npos) return false;
    if (std::find(words().team_words.begin(), words().team_words.end(), name) != words().team_words.end()) {
      return false;
    }
    names.push_back(name);
  }
  // Signed by the person: a line that is a word of the name, the whole
  // name, or the local part's first word ("Thanks,\nMaya", "Anna Berg").
  const std::vector<std::string> lines = folded_lines(message.body);
  const std::vector<std::string_view> parts = parts_of(local);
  const bool signed_name = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
    if (line.empty()) return false;
    return line == text::trim(folded_display) || std::find(names.begin(), names.end(), line) != names.end() ||
           (!parts.empty() && line == parts.front());
  });
  // A service that writes from a personal-looking address signs as its
  // team, not as the person.
  const auto service_team = [&](const std::string& line) { return team_signature(line, lowered_domain); };
  if (!signed_name && std::any_of(lines.begin(), lines.end(), service_team)) {
    return false;
  }
  return names_person(local, names, names.size() == 1 && signed_name);
}

std::vector<std::string_view> address_parts(std::string_view from) { return parts_of(address_local_part(from)); }

}  // namespace tovu::domain::mail_policy
