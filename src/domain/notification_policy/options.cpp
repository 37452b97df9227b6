/*
 * Carries a user's notification options from input to the source: the field table reads them,
 * validate checks the limits and apply writes them into the source's config. apply checks nothing
 * itself, so values that skipped validate would be stored as they are. The key names in the table
 * and in apply are separate literals and have to be kept in step by hand.
 */
#include "domain/notification_policy/options.h"

#include "base/text/utf8.h"
#include "domain/record/table.h"

namespace tovu::domain::notification_policy {
namespace {

constexpr std::size_t kMaxListEntries = 50;
constexpr std::size_t kMaxEntryCharacters = 200;

bool list_within_limits(const std::vector<std::string>& entries) {
  if (entries.size() > kMaxListEntries) return false;
  for (const std::string& entry : entries) {
    // Counts Unicode scalars rather than bytes: 200 Chinese characters take 600 bytes in UTF-8 and
    // still pass.
    if (text::scalar_count(entry) > kMaxEntryCharacters) return false;
  }
  return true;
}

// An empty list becomes an empty array, not null, so apply also clears entries stored earlier.
json::Value string_array(const std::vector<std::string>& entries) {
  json::Array items;
  items.reserve(entries.size());
  for (const std::string& entry : entries) items.emplace_back(entry);
  return json::Value(std::move(items));
}

}  // namespace

Result<void> NotificationOptions::validate() const {
  if (debounce_seconds < 1 || debounce_seconds > 60) return fail("合并等待时长须为1至60秒");
  // Goes through pointers so that no list is copied. The first list over a limit ends the check,
  // and the message is the same for all five.
  for (const auto* list :
       {&include_keywords, &exclude_keywords, &urgent_keywords, &vip_senders, &muted_senders}) {
    if (!list_within_limits(*list)) return fail("每组过滤关键词最多 50 项，每项不超过 200 字符");
  }
  return {};
}

void NotificationOptions::apply(model::jobs::Source& source) const {
  source.summary_enabled = summary_enabled;
  // The keyed writes below need an object; replacing only a non-object keeps the keys of an
  // existing config.
  if (!source.config.is_object()) source.config = json::Value::object();
  json::Value& config = source.config;
  config["sender_only"] = sender_only;
  config["debounce_enabled"] = debounce_enabled;
  config["debounce_seconds"] = debounce_seconds;
  config["include_keywords"] = string_array(include_keywords);
  config["exclude_keywords"] = string_array(exclude_keywords);
  config["urgent_keywords"] = string_array(urgent_keywords);
  config["vip_senders"] = string_array(vip_senders);
  config["muted_senders"] = string_array(muted_senders);
  config["vip_bypass_quiet"] = vip_bypass_quiet;
}

const record::Table<NotificationOptions>& notification_options_table() {
  using O = NotificationOptions;
  // Refuses unknown keys, so a misspelled option is reported instead of silently falling back to
  // its default.
  static const record::Table<NotificationOptions> table{
      "NotificationOptions",
      record::Unknown::refuse,
      {
          record::required("summary_enabled", &O::summary_enabled),
          record::required("sender_only", &O::sender_only),
          record::required("debounce_enabled", &O::debounce_enabled),
          record::required("debounce_seconds", &O::debounce_seconds),
          record::defaulted("include_keywords", &O::include_keywords),
          record::defaulted("exclude_keywords", &O::exclude_keywords),
          record::defaulted("urgent_keywords", &O::urgent_keywords),
          record::defaulted("vip_senders", &O::vip_senders),
          record::defaulted("muted_senders", &O::muted_senders),
          record::defaulted("vip_bypass_quiet", &O::vip_bypass_quiet),
      }};
  return table;
}

}  // namespace tovu::domain::notification_policy
