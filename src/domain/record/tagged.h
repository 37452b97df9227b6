// Tagged records: a std::variant of records whose kind is named by a tag key
// inside the same object, as the reminder `Schedule` ({"kind": "once",
// "at": ...}).
//
//   const record::Tagged<Schedule>& schedule_kind() {
//     static const record::Tagged<Schedule> kind{"Schedule", "kind",
//         record::variant("once", once_table()),
//         record::variant("daily", daily_table())};
//     return kind;
//   }
//
// Reading an object: the tag may stand anywhere; the other keys are held
// first. A tag that is not a string fails with "invalid type: ..., expected
// variant identifier", an unknown name with "unknown variant `weekly`,
// expected `once` or `daily`" (both at once), a second tag with "duplicate
// field `kind`", no tag with "missing field `kind`"; then the held keys are
// read as the variant's own record by its table (closed or open as that
// table says), and a failure there is placed as serde_json places failures
// of buffered content. Reading an array: the first element is the tag, the
// others the variant's fields by position; elements beyond its fields fail
// with "invalid length N, expected M elements in sequence". Anything else:
// "invalid type: ..., expected internally tagged enum Schedule".
//
// Writing: the tag first, then the variant's fields in declaration order
// (text form); the value form is one object with the tag and the fields.
#ifndef TOVU_DOMAIN_RECORD_TAGGED_H_
#define TOVU_DOMAIN_RECORD_TAGGED_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"
#include "base/json/write.h"
#include "domain/record/message.h"
#include "domain/record/source.h"
#include "domain/record/table.h"

namespace tovu::domain::record {

template <class A>
struct Variant {
  std::string_view name;
  const Table<A>* table;
};

template <class A>
Variant<A> variant(std::string_view name, const Table<A>& table) {
  return {name, &table};
}

template <class V>
class VariantOps {
 public:
  virtual ~VariantOps() = default;
  virtual Result<void> read(Source& held, V& out) const = 0;
  virtual void append_fields(const V& value, std::string& out, bool& first) const = 0;
  virtual void insert_fields(const V& value, json::Object& entries) const = 0;
};

template <class V, class A>
class VariantOf final : public VariantOps<V> {
 public:
  explicit VariantOf(const Table<A>* table) : table_(table) {}
  Result<void> read(Source& held, V& out) const override {
    A record{};
    if (auto read = table_->read(held, record); !read) return read;
    out.template emplace<A>(std::move(record));
    return {};
  }
  void append_fields(const V& value, std::string& out, bool& first) const override {
    table_->append_fields(std::get<A>(value), out, first);
  }
  void insert_fields(const V& value, json::Object& entries) const override {
    table_->insert_fields(std::get<A>(value), entries);
  }

 private:
  const Table<A>* table_;
};

template <class A, class V>
struct VariantIndex;
template <class A, class... Alternatives>
struct VariantIndex<A, std::variant<Alternatives...>> {
  static constexpr std::size_t value = [] {
    constexpr bool matches[] = {std::is_same_v<A, Alternatives>...};
    for (std::size_t i = 0; i < sizeof...(Alternatives); ++i) {
      if (matches[i]) return i;
    }
    return sizeof...(Alternatives);
  }();
};

template <class V>
class Tagged {
 public:
  using value_type = V;
  using by_reference = void;

  template <class... A>
  Tagged(std::string_view enumeration, std::string_view tag, Variant<A>... variants)
      : expected_(std::string("internally tagged enum ").append(enumeration)), tag_(tag) {
    static_assert(sizeof...(A) == std::variant_size_v<V>,
                  "every alternative of the variant needs its name and table");
    json::append_string(tag_key_text_, tag_);
    tag_key_text_.push_back(':');
    by_index_.assign(std::variant_size_v<V>, -1);
    (add(variants), ...);
  }
  Tagged(const Tagged&) = delete;
  Tagged& operator=(const Tagged&) = delete;

  const std::string& expected() const { return expected_; }

  Result<void> read(Source& source, V& out) const {
    auto shape = source.peek();
    if (!shape) return fail(std::move(shape.error()));
    if (*shape == Shape::object) return read_object(source, out);
    if (*shape == Shape::array) return read_array(source, out);
    return fail(source.invalid_type(expected_));
  }

  void write_text(const V& value, std::string& out) const {
    const Entry& entry = entry_of(value);
    out.push_back('{');
    out += tag_key_text_;
    json::append_string(out, entry.name);
    bool first = false;
    entry.ops->append_fields(value, out, first);
    out.push_back('}');
  }

  json::Value to_value(const V& value) const {
    const Entry& entry = entry_of(value);
    json::Object entries;
    entry.ops->insert_fields(value, entries);
    entries.insert_or_assign(tag_, json::Value(entry.name));
    return json::Value(std::move(entries));
  }

 private:
  struct Entry {
    std::string_view name;
    std::shared_ptr<const VariantOps<V>> ops;
  };

  template <class A>
  void add(const Variant<A>& variant) {
    static_assert(VariantIndex<A, V>::value < std::variant_size_v<V>,
                  "the record is not an alternative of the variant");
    by_index_[VariantIndex<A, V>::value] = static_cast<int>(entries_.size());
    entries_.push_back({variant.name, std::make_shared<VariantOf<V, A>>(variant.table)});
    names_.push_back(variant.name);
  }

  const Entry& entry_of(const V& value) const {
    return entries_[static_cast<std::size_t>(by_index_[value.index()])];
  }

  Result<std::size_t> read_tag(Source& source) const {
    auto shape = source.peek();
    if (!shape) return fail(std::move(shape.error()));
    if (*shape != Shape::string) return fail(source.invalid_type("variant identifier"));
    auto name = source.take_string_view();
    if (!name) return fail(std::move(name.error()));
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].name == *name) return i;
    }
    return fail(source.value_error(unknown_variant(*name, names_)));
  }

  Result<void> read_object(Source& source, V& out) const {
    if (auto entered = source.enter_object(); !entered) return entered;
    std::vector<HeldEntry> rest;
    std::optional<std::size_t> chosen;
    for (;;) {
      auto key = source.next_key();
      if (!key) return fail(std::move(key.error()));
      if (!*key) break;
      if (**key == tag_) {
        if (chosen) return fail(source.record_error(duplicate_field(tag_)));
        source.push_key(tag_);
        auto tag = read_tag(source);
        if (!tag) return fail(std::move(tag.error()));
        source.pop();
        chosen = *tag;
        continue;
      }
      HeldEntry entry{std::string(**key), {}};
      source.push_key(entry.key);
      auto held = source.hold();
      if (!held) return fail(std::move(held.error()));
      source.pop();
      entry.value = *held;
      rest.push_back(std::move(entry));
    }
    if (!chosen) return fail(source.record_error(missing_field(tag_)));
    if (auto left = source.leave_object(); !left) return left;
    return read_held(source, rest, [&](Source& held) {
      return entries_[*chosen].ops->read(held, out);
    });
  }

  Result<void> read_array(Source& source, V& out) const {
    if (auto entered = source.enter_array(); !entered) return entered;
    auto more = source.next_element();
    if (!more) return fail(std::move(more.error()));
    if (!*more) return fail(source.record_error(missing_field(tag_)));
    source.push_index(0);
    auto tag = read_tag(source);
    if (!tag) return fail(std::move(tag.error()));
    source.pop();
    std::vector<Held> rest;
    for (std::size_t index = 1;; ++index) {
      more = source.next_element();
      if (!more) return fail(std::move(more.error()));
      if (!*more) break;
      source.push_index(index);
      auto held = source.hold();
      if (!held) return fail(std::move(held.error()));
      source.pop();
      rest.push_back(*held);
    }
    if (auto left = source.leave_array(); !left) return left;
    HeldSource held(std::span<const Held>(rest), source.path(), 1);
    if (auto read = entries_[*tag].ops->read(held, out); !read) {
      return fail(source.record_error(read.error().message));
    }
    return {};
  }

  std::string expected_;
  std::string tag_;
  std::string tag_key_text_;
  std::vector<Entry> entries_;
  std::vector<std::string_view> names_;
  std::vector<int> by_index_;
};

}  // namespace tovu::domain::record

#endif  // TOVU_DOMAIN_RECORD_TAGGED_H_
