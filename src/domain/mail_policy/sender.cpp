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

// Whether the local part names the person of `names` (their words, lower
// case): one of them, or a given name or its initial and a family name
// parted by a dot.
bool names_person(std::string_view local, const std::vector<std::string>& names) {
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
  // name that is the address ("Sender <sender@…>") names no one.
  if (names.size() >= 2 && std::any_of(parts.begin(), parts.end(), named)) return true;
  // "liu.fang", "j.wisniewska": given name or initial, a dot, family name.
  return parts.size() == 2 && parts[1].size() >= 2 && local.find('.') != std::string_view::npos;
}

}  // namespace

bool from_person(const MailMessage& message) {
  const std::string_view from = text::trim(message.from);
  const std::size_t open = from.rfind('<');
  const std::size_t at = from.rfind('@');
  if (at == std::string_view::npos || (open != std::string_view::npos && at < open)) return false;
  // "Name <local@domain>", or the bare address.
  const std::size_t address = open == std::string_view::npos ? 0 : open + 1;
  const std::string_view display = open == std::string_view::npos ? "" : text::trim(from.substr(0, open));
  const std::string local = text::ascii_lower(from.substr(address, at - address));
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
  return names_person(local, names);
}

}  // namespace tovu::domain::mail_policy
