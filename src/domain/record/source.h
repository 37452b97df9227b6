// Where a record reader takes its values from: JSON text, a JSON value, or
// values held back from either for a later read.
//
// A reader asks peek() for the shape of the next value and then takes it
// (take_*), walks into it (enter_*, next_*, leave_*), holds it for later
// (hold) or skips it. From text, keys come in text order and a key may occur
// twice; from a value, keys come in ascending byte order, once each.
//
// Failures are made by the source so that messages and positions are the
// same for every reader:
// - invalid_type(expected): the next value has the wrong shape; the value is
//   read over and described ("invalid type: string \"x\", expected a map");
// - value_error(message): about the value just taken (an integer out of
//   range, an unknown variant name);
// - record_error(message): about the record or list being read (a missing,
//   unknown or repeated key, a wrong length); from text it is positioned
//   after the closing bracket when that comes next, as serde_json does.
// From text, messages end in " at line L column C"; from a value, and from
// held text, they carry no position. Nothing here throws.
//
// Path tracking (for refusals that name the failing value, "plans[0].title"):
// give the source a Path; readers push a segment before they read a value
// and pop it after a successful read, so that after a failure the path holds
// the failing value's place.
#ifndef TOVU_DOMAIN_RECORD_SOURCE_H_
#define TOVU_DOMAIN_RECORD_SOURCE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/cursor.h"
#include "base/json/value.h"

namespace tovu::domain::record {

enum class Shape : std::uint8_t { null, boolean, number, string, array, object };

class Path {
 public:
  void push_key(std::string_view key) { segments_.push_back({std::string(key), 0, false}); }
  void push_index(std::size_t index) { segments_.push_back({std::string(), index, true}); }
  void pop() { segments_.pop_back(); }
  bool empty() const { return segments_.empty(); }
  // Keys joined by ".", positions as "[3]" after their array; "." when empty.
  std::string text() const;

 private:
  struct Segment {
    std::string key;
    std::size_t index;
    bool is_index;
  };
  std::vector<Segment> segments_;
};

// A value read over and kept for a later read: a span of checked JSON text,
// or a value of the JSON value being read.
struct Held {
  std::string_view text;
  const json::Value* value = nullptr;
};
struct HeldEntry {
  std::string key;
  Held value;
};

class Source {
 public:
  virtual ~Source() = default;

  virtual Result<Shape> peek() = 0;
  // Each take_* reads the next value, which must have that shape; another
  // shape fails as invalid_type with "unit", "a boolean", "a number" or
  // "a string".
  virtual Result<void> take_null() = 0;
  virtual Result<bool> take_bool() = 0;
  virtual Result<json::Number> take_number() = 0;
  virtual Result<void> take_string(std::string& out) = 0;  // replaces `out`
  virtual Result<std::string_view> take_string_view() = 0;  // valid until the next call
  virtual Result<json::Value> take_value() = 0;
  virtual Result<Held> hold() = 0;
  virtual Result<void> skip() = 0;

  // enter_object and enter_array fail as invalid_type with "a map" and
  // "a sequence" on a value of another shape.
  virtual Result<void> enter_object() = 0;
  // The next key (valid until the next call), or none at the end.
  virtual Result<std::optional<std::string_view>> next_key() = 0;
  virtual Result<void> leave_object() = 0;
  virtual Result<void> enter_array() = 0;
  virtual Result<bool> next_element() = 0;
  // Refuses elements left unread: "trailing characters" from text,
  // "invalid length N, expected fewer elements in array" from a value.
  virtual Result<void> leave_array() = 0;

  virtual Error invalid_type(std::string_view expected) = 0;
  virtual Error value_error(std::string_view message) = 0;
  virtual Error record_error(std::string_view message) = 0;

  Path* path() const { return path_; }
  void push_key(std::string_view key) {
    if (path_ != nullptr) path_->push_key(key);
  }
  virtual void push_index(std::size_t index) {
    if (path_ != nullptr) path_->push_index(index);
  }
  void pop() {
    if (path_ != nullptr) path_->pop();
  }

 protected:
  explicit Source(Path* path) : path_(path) {}
  Path* path_;
};

class TextSource final : public Source {
 public:
  // `positions` false: messages without positions (for held text).
  explicit TextSource(std::string_view text, Path* path = nullptr, bool positions = true);
  // Only whitespace may follow the top-level value.
  Result<void> finish();

  Result<Shape> peek() override;
  Result<void> take_null() override;
  Result<bool> take_bool() override;
  Result<json::Number> take_number() override;
  Result<void> take_string(std::string& out) override;
  Result<std::string_view> take_string_view() override;
  Result<json::Value> take_value() override;
  Result<Held> hold() override;
  Result<void> skip() override;
  Result<void> enter_object() override;
  Result<std::optional<std::string_view>> next_key() override;
  Result<void> leave_object() override;
  Result<void> enter_array() override;
  Result<bool> next_element() override;
  Result<void> leave_array() override;
  Error invalid_type(std::string_view expected) override;
  Error value_error(std::string_view message) override;
  Error record_error(std::string_view message) override;

 private:
  Result<int> before_value();
  Error fault(std::string_view message) const;

  json::Cursor cursor_;
  bool positions_;
  bool pending_colon_ = false;
  std::array<bool, json::kMaxDepth + 1> first_{};
  std::string scratch_;
};

class ValueSource final : public Source {
 public:
  explicit ValueSource(const json::Value& root, Path* path = nullptr);

  Result<Shape> peek() override;
  Result<void> take_null() override;
  Result<bool> take_bool() override;
  Result<json::Number> take_number() override;
  Result<void> take_string(std::string& out) override;
  Result<std::string_view> take_string_view() override;
  Result<json::Value> take_value() override;
  Result<Held> hold() override;
  Result<void> skip() override;
  Result<void> enter_object() override;
  Result<std::optional<std::string_view>> next_key() override;
  Result<void> leave_object() override;
  Result<void> enter_array() override;
  Result<bool> next_element() override;
  Result<void> leave_array() override;
  Error invalid_type(std::string_view expected) override;
  Error value_error(std::string_view message) override;
  Error record_error(std::string_view message) override;

 private:
  struct Frame {
    const json::Value* container;
    std::size_t index;
    json::Object::const_iterator entry;
  };
  const json::Value* current_;
  std::vector<Frame> frames_;
};

// Held values read again as one object (of the entries, in their order) or
// one array. Messages carry no position; a reader that held the values
// hands a failure to the source it held them from (record_error) to place it.
// Elements left unread fail with "invalid length N, expected M elements in
// sequence".
class HeldSource final : public Source {
 public:
  HeldSource(std::span<const HeldEntry> entries, Path* path);
  // `first_index`: the position of the first element in the array it was
  // held from, for the path.
  HeldSource(std::span<const Held> elements, Path* path, std::size_t first_index = 0);

  void push_index(std::size_t index) override {
    Source::push_index(at_root() ? index + first_index_ : index);
  }

  Result<Shape> peek() override;
  Result<void> take_null() override;
  Result<bool> take_bool() override;
  Result<json::Number> take_number() override;
  Result<void> take_string(std::string& out) override;
  Result<std::string_view> take_string_view() override;
  Result<json::Value> take_value() override;
  Result<Held> hold() override;
  Result<void> skip() override;
  Result<void> enter_object() override;
  Result<std::optional<std::string_view>> next_key() override;
  Result<void> leave_object() override;
  Result<void> enter_array() override;
  Result<bool> next_element() override;
  Result<void> leave_array() override;
  Error invalid_type(std::string_view expected) override;
  Error value_error(std::string_view message) override;
  Error record_error(std::string_view message) override;

 private:
  bool at_root() const { return inner_ == nullptr || depth_ == 0; }
  void open(const Held& held);

  std::span<const HeldEntry> entries_;
  std::span<const Held> elements_;
  bool is_object_;
  bool entered_ = false;
  std::size_t first_index_ = 0;
  std::size_t next_ = 0;
  int depth_ = 0;  // containers open inside the current held value
  std::optional<TextSource> text_;
  std::optional<ValueSource> value_;
  Source* inner_ = nullptr;
};

// Reads values held back out of `source` as one object of the entries (in
// their order) with `read(Source&)`; a failure is placed as a failure of the
// record or list that `source` is in, as serde_json places failures of
// buffered content.
template <class F>
Result<void> read_held(Source& source, std::span<const HeldEntry> entries, F&& read) {
  HeldSource held(entries, source.path());
  if (auto done = read(static_cast<Source&>(held)); !done) {
    return fail(source.record_error(done.error().message));
  }
  return {};
}

}  // namespace tovu::domain::record

#endif  // TOVU_DOMAIN_RECORD_SOURCE_H_
