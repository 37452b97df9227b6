// Arbitrary bytes through the JSON reader, both writers and the record
// reader: whatever reads must write and read back to the same thing.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "domain/record/record.h"

namespace {

namespace json = tovu::json;
namespace record = tovu::domain::record;

// Ends the process with abort instead of assert, so the check also holds where NDEBUG is defined,
// and the fuzzer records the input as a crash.
void require(bool condition) {
  if (!condition) std::abort();
}

enum class Color { red, green };

struct Once {
  std::string at;
  bool operator==(const Once&) const = default;
};
struct Every {
  std::uint32_t minutes = 0;
  std::vector<std::string> times;
  bool operator==(const Every&) const = default;
};
using When = std::variant<Once, Every>;

struct Item {
  std::uint16_t n = 0;
  bool operator==(const Item&) const = default;
};

// The defaulted operator== is what the round trips below compare with. A field missing from
// sample_table would keep its initial value on both sides of a comparison and so go untested.
struct Sample {
  std::string name;
  std::optional<std::int64_t> at;
  std::uint64_t count = 0;
  float speed = 1.0f;
  double ratio = 0;
  std::vector<Item> items;
  std::map<std::string, std::string> labels;
  json::Value extra;
  std::optional<std::pair<std::int64_t, std::string>> cursor;
  Color color = Color::red;
  When when = Once{};
  bool operator==(const Sample&) const = default;
};

// Built on the first call and reused for each later input. Function-local statics also settle the
// order: sample_table calls this while it is being built, so the item table exists by then.
const record::Table<Item>& item_table() {
  static const record::Table<Item> table{"Item", record::Unknown::refuse, {
      record::required("n", &Item::n)}};
  return table;
}
const record::Enum<Color>& colors() {
  static const record::Enum<Color> names{{"red", Color::red}, {"green", Color::green}};
  return names;
}
const record::Table<Once>& once_table() {
  static const record::Table<Once> table{record::Name::struct_variant("When", "Once"),
                                         record::Unknown::refuse, {
      record::required("at", &Once::at)}};
  return table;
}
const record::Table<Every>& every_table() {
  static const record::Table<Every> table{record::Name::struct_variant("When", "Every"),
                                          record::Unknown::refuse, {
      record::required("minutes", &Every::minutes),
      record::defaulted("times", &Every::times)}};
  return table;
}
const record::Tagged<When>& when_kind() {
  static const record::Tagged<When> kind{"When", "kind", record::variant("once", once_table()),
                                         record::variant("every", every_table())};
  return kind;
}
const record::Table<Sample>& sample_table() {
  // Keys outside the table are skipped here, while the nested tables are given refuse. The written
  // text can therefore differ from the input, and the checks compare samples and rewritten text,
  // never the input itself.
  static const record::Table<Sample> table{"Sample", record::Unknown::skip, {
      record::required("name", &Sample::name),
      record::optional("at", &Sample::at),
      record::defaulted("count", &Sample::count, record::usize).to(3),
      record::defaulted("speed", &Sample::speed),
      record::defaulted("ratio", &Sample::ratio),
      record::defaulted("items", &Sample::items, record::list_of(item_table())),
      record::defaulted("labels", &Sample::labels).left_out_when_absent(),
      record::defaulted("extra", &Sample::extra),
      record::optional("cursor", &Sample::cursor),
      record::defaulted("color", &Sample::color, colors()),
      record::defaulted("when", &Sample::when, when_kind()).null_as_default()}};
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  if (auto value = json::parse(text)) {
    const std::string compact = json::write_compact(*value);
    auto again = json::parse(compact);
    // has_value comes first because dereferencing an empty result is not allowed; the && stops
    // before it.
    require(again.has_value() && *again == *value);
    // Equal values are not enough: the second writing must match byte for byte, which shows a
    // difference that operator== does not see.
    require(json::write_compact(*again) == compact);
    auto pretty = json::parse(json::write_pretty(*value));
    require(pretty.has_value() && *pretty == *value);
    // This path formats text and not a value, so it needs its own round trip.
    auto reformatted = json::parse(json::reformat_pretty(compact));
    require(reformatted.has_value() && *reformatted == *value);
    // A record read from the value reads the same from its text.
    auto from_value = record::from_value(*value, sample_table());
    auto from_text = record::from_text(compact, sample_table());
    require(from_value.has_value() == from_text.has_value());
  }

  std::string path;
  // Stands outside the block above, so the record reader also gets input that json::parse refuses.
  auto sample = record::from_text_tracked(text, sample_table(), path);
  // NaN never equals itself, so the defaulted comparison would fail on it, and JSON has no number
  // for NaN or infinity. The float needs its own test: 1e39 fits in ratio but lies beyond the
  // range of speed, about 3.4e38.
  if (sample && std::isfinite(sample->speed) && std::isfinite(sample->ratio)) {
    const std::string written = record::to_text(*sample, sample_table());
    auto again = record::from_text(written, sample_table());
    require(again.has_value() && *again == *sample);
    require(record::to_text(*again, sample_table()) == written);
    // The same round trip by way of a json::Value, with no text in between.
    auto from_value = record::from_value(record::to_value(*sample, sample_table()), sample_table());
    require(from_value.has_value() && *from_value == *sample);
  }
  return 0;
}
