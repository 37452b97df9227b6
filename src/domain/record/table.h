// A record as a short table of fields, and the one reader and the two
// writers every record shares.
//
//   const record::Table<ReplayParams>& replay_params_table() {
//     static const record::Table<ReplayParams> table{"Params", record::Unknown::refuse, {
//         record::required("id", &ReplayParams::id),
//         record::required("request_id", &ReplayParams::request_id)}};
//     return table;
//   }
//
// Fields, in declaration order, each with its rule:
// - required(name, &R::m[, kind]): present and not null, else "missing field
//   `name`" (reported after the whole object, the first missing one in
//   declaration order, so a wrong value is reported before a missing key);
// - defaulted(...): absent takes the value given with .to(v), else the
//   member's value in a default-made record R{} (its in-class initializer,
//   or the type's default); null is
//   refused unless the member is an optional (then absent takes the default
//   and null reads as none); .null_as_default() makes null take the default;
// - optional(...): a std::optional member; absent and null both read none;
// - write_only(...): written, never read (a key the reader does not know).
// The kind is the member type's (kinds.h) unless one is given: a kind
// object (record::usize), a table of a nested record, a tagged record or an
// enumeration; a kind of X serves a std::optional<X> member too.
// .left_out_when_absent() leaves the key out of both written forms when the
// value is absent (an empty optional, text, list or map); .never_written()
// leaves it out always (a key that is read and then only used, such as a
// code that must not be stored).
//
// Reading (read): an object by keys (in text order from text, ascending
// from a value); a key given twice fails with "duplicate field `x`"; an
// unknown key is skipped (Unknown::skip, also when it occurs many times) or
// fails at once (Unknown::refuse: "unknown field `x`, expected `a` or `b`").
// An array by position: fields in declaration order; when it ends early the
// defaulted fields take their defaults and the first other field fails with
// "invalid length {its position}, expected struct Name with N elements"; an
// over-long array fails with "trailing characters" from text and "invalid
// length N, expected fewer elements in array" from a value
// (Overlong::fewer_elements gives the latter from text too). Anything else:
// "invalid type: ..., expected struct Name". Defaults::whole reads the record
// "as a whole with defaults": every absent field keeps the value of the
// record's default instance R{}, and an array may have any length up to the
// number of fields.
//
// Writing: write_text gives the text form (compact, declaration order, an
// absent optional written null unless left out); to_value the value form (an
// object, keys in ascending byte order). A table form (TOML) writer will be
// a third writer beside these two.
//
// Hand-written readers are built from the same pieces: read_keys() reads the
// keys of an open object and hands each key the table does not know to a
// callback (which must consume its value: skip, hold, or read it), then
// completes the record; read_array() reads the positional form. See
// record.h for reading held values (a record with keys gathered for another).
#ifndef TOVU_DOMAIN_RECORD_TABLE_H_
#define TOVU_DOMAIN_RECORD_TABLE_H_

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"
#include "base/json/write.h"
#include "domain/record/kinds.h"
#include "domain/record/message.h"
#include "domain/record/source.h"

namespace tovu::domain::record {

enum class Unknown : std::uint8_t { skip, refuse };
enum class Rule : std::uint8_t { required, defaulted, optional, write_only };
enum class Defaults : std::uint8_t { per_field, whole };
enum class Overlong : std::uint8_t { trailing_characters, fewer_elements };

struct Options {
  Defaults defaults = Defaults::per_field;
  Overlong overlong = Overlong::trailing_characters;
  bool positional = true;  // false: an array is refused as any other non-object
};

// What a record is called in messages: "struct Params" for Name("Params"),
// "struct variant Schedule::Once" for Name::struct_variant("Schedule", "Once").
struct Name {
  Name(const char* record) : text(std::string("struct ") + record) {}
  Name(std::string_view record) : text(std::string("struct ").append(record)) {}
  static Name struct_variant(std::string_view enumeration, std::string_view variant) {
    Name name("");
    name.text = std::string("struct variant ").append(enumeration).append("::").append(variant);
    return name;
  }
  std::string text;
};

inline constexpr std::size_t kMaxFields = 256;

template <class R>
class FieldOps {
 public:
  virtual ~FieldOps() = default;
  virtual Result<void> read(Source& source, R& out) const = 0;
  virtual void apply_default(R& out) const = 0;
  virtual bool has_given_default() const = 0;
  virtual bool absent(const R& record) const = 0;
  virtual void write_text(const R& record, std::string& out) const = 0;
  virtual json::Value to_value(const R& record) const = 0;
};

template <class R>
struct Field {
  std::string_view name;
  std::string key_text;  // the key as JSON text with its colon
  Rule rule = Rule::required;
  bool left_out_when_absent = false;
  bool never_written = false;
  std::shared_ptr<const FieldOps<R>> ops;
};

template <class R, class M, KindOf K>
class MemberOps final : public FieldOps<R> {
 public:
  MemberOps(M R::*member, K kind, std::optional<M> given, bool null_as_default)
      : member_(member),
        kind_(std::move(kind)),
        has_given_(given.has_value()),
        default_(given ? std::move(*given) : R{}.*member),
        null_as_default_(null_as_default) {}

  Result<void> read(Source& source, R& out) const override {
    if (null_as_default_) {
      auto shape = source.peek();
      if (!shape) return fail(std::move(shape.error()));
      if (*shape == Shape::null) {
        apply_default(out);
        return source.take_null();
      }
    }
    return kind_.read(source, out.*member_);
  }
  void apply_default(R& out) const override { out.*member_ = default_; }
  bool has_given_default() const override { return has_given_; }
  bool absent(const R& record) const override { return is_absent(record.*member_); }
  void write_text(const R& record, std::string& out) const override {
    kind_.write_text(record.*member_, out);
  }
  json::Value to_value(const R& record) const override { return kind_.to_value(record.*member_); }

 private:
  M R::*member_;
  K kind_;
  bool has_given_;
  M default_;  // the value given with .to(), else the member's in-class initializer
  bool null_as_default_;
};

// A field under construction; converts to Field<R> in a table's list.
template <class R, class M, KindOf K>
class FieldSpec {
 public:
  FieldSpec(std::string_view name, M R::*member, K kind, Rule rule)
      : name_(name), member_(member), kind_(std::move(kind)), rule_(rule) {}

  FieldSpec& to(M value) {
    given_ = std::move(value);
    return *this;
  }
  FieldSpec& left_out_when_absent() {
    left_out_ = true;
    return *this;
  }
  FieldSpec& null_as_default() {
    null_as_default_ = true;
    return *this;
  }
  FieldSpec& never_written() {
    never_written_ = true;
    return *this;
  }

  operator Field<R>() const {
    Field<R> field;
    field.name = name_;
    json::append_string(field.key_text, name_);
    field.key_text.push_back(':');
    field.rule = rule_;
    field.left_out_when_absent = left_out_;
    field.never_written = never_written_;
    field.ops = std::make_shared<MemberOps<R, M, K>>(member_, kind_, given_, null_as_default_);
    return field;
  }

 private:
  std::string_view name_;
  M R::*member_;
  K kind_;
  Rule rule_;
  std::optional<M> given_;
  bool left_out_ = false;
  bool null_as_default_ = false;
  bool never_written_ = false;
};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// The kind that reads member type M from the given kind.
template <class M, KindOf K>
constexpr auto kind_for(const K& kind) {
  if constexpr (std::same_as<typename K::value_type, M>) {
    return keep(kind);
  } else {
    static_assert(IsOptional<M>::value &&
                      std::same_as<typename M::value_type, typename K::value_type>,
                  "the kind does not read the member's type");
    return Optional<decltype(keep(kind))>{keep(kind)};
  }
}

template <class R, class M, class K>
FieldSpec<R, M, K> make_field(std::string_view name, M R::*member, K kind, Rule rule) {
  return FieldSpec<R, M, K>(name, member, std::move(kind), rule);
}

template <class R, class M>
auto required(std::string_view name, M R::*member) {
  return make_field(name, member, default_kind<M>(), Rule::required);
}
template <class R, class M, KindOf K>
auto required(std::string_view name, M R::*member, const K& kind) {
  return make_field(name, member, kind_for<M>(kind), Rule::required);
}
template <class R, class M>
auto defaulted(std::string_view name, M R::*member) {
  return make_field(name, member, default_kind<M>(), Rule::defaulted);
}
template <class R, class M, KindOf K>
auto defaulted(std::string_view name, M R::*member, const K& kind) {
  return make_field(name, member, kind_for<M>(kind), Rule::defaulted);
}
template <class R, class M>
  requires IsOptional<M>::value
auto optional(std::string_view name, M R::*member) {
  return make_field(name, member, default_kind<M>(), Rule::optional);
}
template <class R, class M, KindOf K>
  requires IsOptional<M>::value
auto optional(std::string_view name, M R::*member, const K& kind) {
  return make_field(name, member, kind_for<M>(kind), Rule::optional);
}
template <class R, class M>
auto write_only(std::string_view name, M R::*member) {
  return make_field(name, member, default_kind<M>(), Rule::write_only);
}
template <class R, class M, KindOf K>
auto write_only(std::string_view name, M R::*member, const K& kind) {
  return make_field(name, member, kind_for<M>(kind), Rule::write_only);
}

template <class R>
class Table {
 public:
  using value_type = R;
  using by_reference = void;

  Table(Name name, Unknown unknown, std::initializer_list<Field<R>> fields, Options options = {})
      : expected_(std::move(name.text)), unknown_(unknown), options_(options), fields_(fields) {
    // A table this large is a fault of the program, found when it starts.
    if (fields_.size() > kMaxFields) std::abort();
    std::size_t readable = 0;
    for (const Field<R>& field : fields_) {
      if (field.rule == Rule::write_only) continue;
      names_.push_back(field.name);
      ++readable;
    }
    length_expected_ = with_elements(expected_, readable);
  }
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  const std::string& expected() const { return expected_; }
  Unknown unknown() const { return unknown_; }
  const Options& options() const { return options_; }
  std::span<const Field<R>> fields() const { return fields_; }
  // The names of the fields that are read, in declaration order.
  std::span<const std::string_view> names() const { return names_; }
  // The position of the read field named `key`, or -1.
  int find(std::string_view key, std::size_t hint = 0) const {
    const std::size_t n = fields_.size();
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t i = (hint + k) % n;
      if (fields_[i].rule != Rule::write_only && fields_[i].name == key) {
        return static_cast<int>(i);
      }
    }
    return -1;
  }

  // Reads the record in object or positional form into `out`, replacing it.
  Result<void> read(Source& source, R& out) const {
    auto shape = source.peek();
    if (!shape) return fail(std::move(shape.error()));
    out = R{};
    if (*shape == Shape::object) return read_object(source, out);
    if (*shape == Shape::array && options_.positional) return read_array(source, out);
    return fail(source.invalid_type(expected_));
  }

  Result<void> read_object(Source& source, R& out) const {
    return read_object(source, out, [this](std::string_view key, Source& from) {
      return on_unknown(key, from);
    });
  }
  template <class F>
  Result<void> read_object(Source& source, R& out, F&& unknown) const {
    if (auto entered = source.enter_object(); !entered) return entered;
    if (auto keys = read_keys(source, out, std::forward<F>(unknown)); !keys) return keys;
    return source.leave_object();
  }

  // The keys of an object already entered, then the completion of the
  // record (missing keys and defaults); the object stays open.
  template <class F>
  Result<void> read_keys(Source& source, R& out, F&& unknown) const {
    std::bitset<kMaxFields> seen;
    std::size_t hint = 0;
    for (;;) {
      auto key = source.next_key();
      if (!key) return fail(std::move(key.error()));
      if (!*key) break;
      const int index = find(**key, hint);
      if (index < 0) {
        if (auto handled = unknown(**key, source); !handled) return handled;
        continue;
      }
      const auto i = static_cast<std::size_t>(index);
      if (seen[i]) return fail(source.record_error(duplicate_field(fields_[i].name)));
      seen[i] = true;
      hint = i + 1;
      source.push_key(fields_[i].name);
      if (auto read = fields_[i].ops->read(source, out); !read) return read;
      source.pop();
    }
    return complete(source, out, seen);
  }

  // What the table itself does with a key it does not know.
  Result<void> on_unknown(std::string_view key, Source& source) const {
    if (unknown_ == Unknown::refuse) return fail(source.record_error(unknown_field(key, names_)));
    return skip_unknown(key, source);
  }
  static Result<void> skip_unknown(std::string_view key, Source& source) {
    source.push_key(key);
    if (auto skipped = source.skip(); !skipped) return skipped;
    source.pop();
    return {};
  }

  Result<void> read_array(Source& source, R& out) const {
    if (auto entered = source.enter_array(); !entered) return entered;
    std::size_t position = 0;
    bool exhausted = false;
    for (const Field<R>& field : fields_) {
      if (field.rule == Rule::write_only) continue;
      if (!exhausted) {
        auto more = source.next_element();
        if (!more) return fail(std::move(more.error()));
        if (*more) {
          source.push_index(position);
          if (auto read = field.ops->read(source, out); !read) return read;
          source.pop();
          ++position;
          continue;
        }
        exhausted = true;
      }
      if (options_.defaults == Defaults::whole) {
        if (field.ops->has_given_default()) field.ops->apply_default(out);
      } else if (field.rule == Rule::defaulted) {
        field.ops->apply_default(out);
      } else {
        return fail(source.record_error(invalid_length(position, length_expected_)));
      }
      ++position;
    }
    if (!exhausted && options_.overlong == Overlong::fewer_elements) {
      std::size_t count = position;
      for (;;) {
        auto more = source.next_element();
        if (!more) return fail(std::move(more.error()));
        if (!*more) break;
        if (auto skipped = source.skip(); !skipped) return skipped;
        ++count;
      }
      if (count > position) {
        return fail(source.record_error(invalid_length(count, "fewer elements in array")));
      }
    }
    return source.leave_array();
  }

  void write_text(const R& record, std::string& out) const {
    out.push_back('{');
    bool first = true;
    append_fields(record, out, first);
    out.push_back('}');
  }
  // The fields of the text form without the braces.
  void append_fields(const R& record, std::string& out, bool& first) const {
    for (const Field<R>& field : fields_) {
      if (field.never_written || (field.left_out_when_absent && field.ops->absent(record))) continue;
      if (!first) out.push_back(',');
      first = false;
      out += field.key_text;
      field.ops->write_text(record, out);
    }
  }
  json::Value to_value(const R& record) const {
    json::Object entries;
    insert_fields(record, entries);
    return json::Value(std::move(entries));
  }
  void insert_fields(const R& record, json::Object& entries) const {
    for (const Field<R>& field : fields_) {
      if (field.never_written || (field.left_out_when_absent && field.ops->absent(record))) continue;
      entries.insert_or_assign(std::string(field.name), field.ops->to_value(record));
    }
  }

 private:
  Result<void> complete(Source& source, R& out, const std::bitset<kMaxFields>& seen) const {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      const Field<R>& field = fields_[i];
      if (seen[i] || field.rule == Rule::write_only) continue;
      if (options_.defaults == Defaults::whole) {
        if (field.ops->has_given_default()) field.ops->apply_default(out);
        continue;
      }
      if (field.rule == Rule::required) {
        return fail(source.record_error(missing_field(field.name)));
      }
      field.ops->apply_default(out);
    }
    return {};
  }

  std::string expected_;
  std::string length_expected_;
  Unknown unknown_;
  Options options_;
  std::vector<Field<R>> fields_;
  std::vector<std::string_view> names_;
};

}  // namespace tovu::domain::record

#endif  // TOVU_DOMAIN_RECORD_TABLE_H_
