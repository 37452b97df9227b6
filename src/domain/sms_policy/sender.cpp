#include "domain/sms_policy/sender.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "domain/spoken/notices.h"

namespace tovu::domain::sms_policy {
namespace {

constexpr std::size_t kLabelCharacters = 60;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_text_message(const SmsMessage& message) { return message.service == "SMS" || message.service == "RCS"; }

}  // namespace

std::string source_label(const SmsMessage& message) {
  const std::string without_control = text::remove_control(message.sender);
  std::string label(text::truncate_scalars(without_control, kLabelCharacters));
  if (const std::optional<std::string_view> signature = spoken::signature(message.text)) {
    label.push_back(' ');
    label.append(*signature);
  }
  return label;
}

bool service_candidate(const SmsMessage& message) {
  if (!is_text_message(message)) return false;
  std::string_view rest = text::trim(message.sender);
  while (rest.starts_with('+')) rest.remove_prefix(1);
  const std::size_t n = rest.size();
  if (std::all_of(rest.begin(), rest.end(), is_digit)) {
    if (n >= 3 && n <= 8) return true;  // a short code
    if (n >= 9 && n <= 20 && rest.starts_with("106")) return true;
  } else if (n >= 3 && n <= 11 && std::any_of(rest.begin(), rest.end(), is_letter) &&
             std::all_of(rest.begin(), rest.end(),
                         [](char c) { return is_letter(c) || is_digit(c) || c == ' ' || c == '-' || c == '_'; })) {
    return true;  // an alphanumeric sender ID
  }
  return spoken::signature(message.text).has_value();
}

bool excluded(const json::Value& source_config, const SmsMessage& message) {
  const json::Value* list = source_config.find("exclude_keywords");
  if (list == nullptr || !list->is_array()) return false;
  const std::string sender_key = text::to_lower(text::trim(message.sender));
  std::optional<std::string> signature_key;
  if (const std::optional<std::string_view> signature = spoken::signature(message.text)) {
    signature_key = text::to_lower(text::trim_if(
        *signature, [](char32_t c) { return c == U'【' || c == U'】' || c == U'[' || c == U']'; }));
  }
  for (const json::Value& item : *list->as_array()) {
    const std::string* keyword = item.as_string();
    if (keyword == nullptr) continue;
    const std::string_view trimmed = text::trim(*keyword);
    if (trimmed.empty()) continue;
    const std::string key = text::to_lower(trimmed);
    if (key == sender_key || (signature_key && key == *signature_key)) return true;
  }
  return false;
}

}  // namespace tovu::domain::sms_policy
