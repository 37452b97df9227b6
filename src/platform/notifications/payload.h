// Reading the payload of a notification history row: a property list
// (binary or XML), usually a keyed archive whose objects refer to each
// other by index, turned into a plain value tree in which the five texts of
// a notification are found.
//
//   auto fields = platform::notifications::decode_payload(bytes);
//   if (!fields) ++invalid_payloads;          // not a property list
//   else title = fields->title.value_or("");
//
// The work is bounded whatever the payload's shape: references and nesting
// are followed to depth 24 and searched to depth 12, each collection gives
// at most its first 256 entries, and no step handles more than kNodeBudget
// nodes. A payload larger than that once its shared objects are counted at
// every use is not taken as a property list; past the budget, resolution
// and search answer as they do for too deep a structure.
#ifndef TOVU_PLATFORM_NOTIFICATIONS_PAYLOAD_H_
#define TOVU_PLATFORM_NOTIFICATIONS_PAYLOAD_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/error.h"

namespace tovu::platform::notifications {

inline constexpr std::size_t kNodeBudget = 10'000;
inline constexpr int kResolveDepth = 24;
inline constexpr int kSearchDepth = 12;
inline constexpr std::size_t kCollectionEntries = 256;
inline constexpr std::string_view kNotPropertyList = "Notification payload is not a property list";

struct PlistValue;
struct PlistMember;

struct PlistBytes {
  std::vector<std::uint8_t> bytes;
  bool operator==(const PlistBytes&) const = default;
};
struct PlistDate {
  std::int32_t seconds = 0;  // since 2001-01-01
  std::int32_t microseconds = 0;
  bool operator==(const PlistDate&) const = default;
};
// An index into the archive's object list.
struct PlistReference {
  std::uint64_t index = 0;
  bool operator==(const PlistReference&) const = default;
};
using PlistArray = std::vector<PlistValue>;
using PlistDictionary = std::vector<PlistMember>;  // in the payload's order

struct PlistValue {
  std::variant<std::string, PlistDictionary, PlistArray, PlistBytes, std::int64_t, double, bool, PlistDate,
               PlistReference>
      value;
  bool operator==(const PlistValue&) const = default;
};
struct PlistMember {
  std::string key;
  PlistValue value;
  bool operator==(const PlistMember&) const = default;
};

// The property list in the bytes, binary or XML; kNotPropertyList when it
// is neither or is over the node budget.
Result<PlistValue> parse_plist(std::span<const std::uint8_t> bytes);

// The value with every reference replaced by the object it names in
// `objects`, from `depth` on.
PlistValue resolve_archived(const PlistValue& value, const PlistArray& objects, int depth);

// The first text under one of `keys` (in their order of preference) in the
// first dictionary that has one, searching from `depth` on.
std::optional<std::string> find_text(const PlistValue& value, std::initializer_list<std::string_view> keys,
                                     int depth);

struct PayloadFields {
  std::optional<std::string> title;
  std::optional<std::string> subtitle;
  std::optional<std::string> body;
  std::optional<std::string> source;
  std::optional<std::string> sender;
};

// Fails only when the bytes are not a property list (kNotPropertyList).
Result<PayloadFields> decode_payload(std::span<const std::uint8_t> bytes);

}  // namespace tovu::platform::notifications

#endif  // TOVU_PLATFORM_NOTIFICATIONS_PAYLOAD_H_
