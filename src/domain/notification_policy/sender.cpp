/*
 * Finds a notification's sender and turns it into a conversation key, and reads the sender back
 * from a stored key. conversation_key writes the form that sender_from_key parses, so the tag and
 * the two-item layout must change in both together. Both directions fall back to the title through
 * sender_from_title, and every name has to pass usable_sender_name.
 */
#include "domain/notification_policy/sender.h"

#include <array>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "base/text/unicode.h"

namespace tovu::domain::notification_policy {
namespace {

constexpr std::string_view kConversationTag = "notification_sender";
constexpr std::size_t kMaxSenderCharacters = 80;

// Titles of the title-as-sender application that name no person, compared
// in ASCII lower case.
constexpr std::array<std::string_view, 4> kGenericTitles = {"wechat", "微信", "通知", "新消息"};

// A missing bundle_id, or one that is not a string, means the title is not used as the sender.
bool takes_sender_from_title(const model::jobs::Source& source) {
  const json::Value* bundle_id = source.config.find("bundle_id");
  if (bundle_id == nullptr) return false;
  const std::string* text = bundle_id->as_string();
  return text != nullptr && text::ascii_lower(*text) == "com.tencent.xinwechat";
}

std::optional<std::string> sender_from_title(const model::jobs::Source& source,
                                             std::string_view title) {
  if (!takes_sender_from_title(source)) return std::nullopt;
  // Trimming comes first, so a title of nothing but white space becomes empty and is refused as a
  // name.
  const std::string_view name = text::trim(title);
  if (!usable_sender_name(name)) return std::nullopt;
  // Folding serves the comparison only: "WeChat" matches "wechat" and is dropped, while a real
  // name is returned in its own case.
  const std::string folded = text::ascii_lower(name);
  for (std::string_view generic : kGenericTitles) {
    if (folded == generic) return std::nullopt;
  }
  return std::string(name);
}

// Compact output gives equal names equal bytes, so keys can be compared as plain text.
std::string key_for(std::string_view sender) {
  return json::write_compact(json::Value::array({kConversationTag, sender}));
}

// The sender named by a conversation key, when the text is exactly such a
// key (JSON white space allowed) with a usable name.
std::optional<std::string> sender_from_key(std::string_view key) {
  // An empty conversation id is not valid JSON, so it ends here and event_sender goes on to the
  // title.
  auto value = json::parse(key);
  if (!value) return std::nullopt;
  const json::Array* items = value->as_array();
  // The size is checked before the two items are indexed below.
  if (items == nullptr || items->size() != 2) return std::nullopt;
  const std::string* tag = (*items)[0].as_string();
  const std::string* name = (*items)[1].as_string();
  if (tag == nullptr || name == nullptr || *tag != kConversationTag) return std::nullopt;
  // The name is checked but not trimmed, so it comes back exactly as the key holds it.
  if (!usable_sender_name(*name)) return std::nullopt;
  return *name;
}

}  // namespace

bool usable_sender_name(std::string_view name) {
  // The length is in Unicode scalars: 80 Chinese characters, 240 bytes in UTF-8, are still usable.
  return !name.empty() && text::scalar_count(name) <= kMaxSenderCharacters &&
         !text::has_control(name);
}

std::string conversation_key(const model::jobs::Source& source, std::string_view title,
                             std::optional<std::string_view> sender) {
  // A sender that is given but unusable, such as a blank one, does not end the search; the title
  // is tried next.
  if (sender) {
    const std::string_view name = text::trim(*sender);
    if (usable_sender_name(name)) return key_for(name);
  }
  if (auto name = sender_from_title(source, title)) return key_for(*name);
  return std::string();
}

std::optional<std::string> event_sender(const model::jobs::Source& source,
                                        const model::jobs::EventRecord& event) {
  if (auto name = sender_from_key(event.conversation_id)) return name;
  return sender_from_title(source, event.title);
}

}  // namespace tovu::domain::notification_policy
