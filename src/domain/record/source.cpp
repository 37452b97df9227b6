/*
 * Turns three kinds of input into one stream of values for a record reader: JSON text parsed as it
 * goes, a JSON value already in memory, and values held back from either. A reader peeks, then
 * takes, enters, holds or skips, and the source tracks where it stands: the text cursor, a stack
 * of frames, or an inner source per held value. Text and value sources share no state; the held
 * source opens one of them for each value and routes calls by depth. None of them owns its input,
 * which must outlive the source and what it holds. The wrong-shape checks go through invalid_type,
 * so failures read alike.
 */
#include "domain/record/source.h"

#include <utility>

#include "domain/record/message.h"

namespace tovu::domain::record {
namespace {

// All three number kinds fold into one shape, so peek() does not tell an integer from a float;
// that is left to whoever takes the number.
Shape shape_of(const json::Value& value) {
  switch (value.kind()) {
    case json::Kind::null:
      return Shape::null;
    case json::Kind::boolean:
      return Shape::boolean;
    case json::Kind::u64:
    case json::Kind::i64:
    case json::Kind::f64:
      return Shape::number;
    case json::Kind::string:
      return Shape::string;
    case json::Kind::array:
      return Shape::array;
    case json::Kind::object:
      return Shape::object;
  }
  // Reached only if kind() yields something outside the listed kinds.
  return Shape::null;
}

}  // namespace

// Segments `plans`, 0, `title` give `plans[0].title`: an index attaches directly, a key gets a dot
// unless it comes first. Keys are written as they are, so a key holding a dot looks like two
// segments.
std::string Path::text() const {
  if (segments_.empty()) return ".";
  std::string out;
  bool first = true;
  for (const Segment& segment : segments_) {
    if (segment.is_index) {
      out.push_back('[');
      out += std::to_string(segment.index);
      out.push_back(']');
    } else {
      if (!first) out.push_back('.');
      out += segment.key;
    }
    first = false;
  }
  return out;
}

// ---------------------------------------------------------------- text

TextSource::TextSource(std::string_view text, Path* path, bool positions)
    : Source(path), cursor_(text), positions_(positions) {}

// Held text is only a slice of the input, so a line and column counted within it would mislead;
// such sources give the bare message.
Error TextSource::fault(std::string_view message) const {
  return positions_ ? cursor_.error(message) : Error(std::string(message));
}

// Consumes the `:` after a key, skips whitespace and answers the next byte.
Result<int> TextSource::before_value() {
  // The flag is cleared before the colon is read, so the colon is consumed once however often
  // peek() runs before the value is taken.
  if (pending_colon_) {
    pending_colon_ = false;
    if (auto colon = cursor_.colon(); !colon) return fail(std::move(colon.error()));
  }
  return cursor_.peek_past_whitespace();
}

// from_text calls this only after a successful read, so a failure inside the value is reported
// ahead of anything that follows it.
Result<void> TextSource::finish() { return cursor_.finish(); }

// Decides by the first byte alone and leaves it unread, so repeated calls agree. A misspelled
// literal such as `nul` still counts as null here and fails later in parse_literal.
Result<Shape> TextSource::peek() {
  auto next = before_value();
  if (!next) return fail(std::move(next.error()));
  switch (*next) {
    case -1:
      return fail(cursor_.peek_error("EOF while parsing a value"));
    case 'n':
      return Shape::null;
    case 't':
    case 'f':
      return Shape::boolean;
    case '"':
      return Shape::string;
    case '[':
      return Shape::array;
    case '{':
      return Shape::object;
    default:
      if (*next == '-' || (*next >= '0' && *next <= '9')) return Shape::number;
      return fail(cursor_.peek_error("expected value"));
  }
}

Result<void> TextSource::take_null() {
  auto shape = peek();
  if (!shape) return fail(std::move(shape.error()));
  if (*shape != Shape::null) return fail(invalid_type("unit"));
  return cursor_.parse_literal("null");
}

Result<bool> TextSource::take_bool() {
  auto shape = peek();
  if (!shape) return fail(std::move(shape.error()));
  if (*shape != Shape::boolean) return fail(invalid_type("a boolean"));
  // peek() left the cursor on `t` or `f`, so this byte picks which literal must follow in full.
  const bool value = cursor_.peek() == 't';
  if (auto read = cursor_.parse_literal(value ? "true" : "false"); !read) {
    return fail(std::move(read.error()));
  }
  return value;
}

Result<json::Number> TextSource::take_number() {
  auto shape = peek();
  if (!shape) return fail(std::move(shape.error()));
  if (*shape != Shape::number) return fail(invalid_type("a number"));
  return cursor_.parse_number();
}

// A wrong shape leaves `out` untouched, since it is cleared only after the check; a string that
// fails to parse has already lost the old content.
Result<void> TextSource::take_string(std::string& out) {
  auto shape = peek();
  if (!shape) return fail(std::move(shape.error()));
  if (*shape != Shape::string) return fail(invalid_type("a string"));
  out.clear();
  return cursor_.parse_string(out);
}

// The view may lie in scratch_, which next_key() and invalid_type() also use, so a caller copies
// it before the next call.
Result<std::string_view> TextSource::take_string_view() {
  auto shape = peek();
  if (!shape) return fail(std::move(shape.error()));
  if (*shape != Shape::string) return fail(invalid_type("a string"));
  return cursor_.parse_string_view(scratch_);
}

// Any shape will do, so only the colon and whitespace are passed here and parse_value() judges the
// rest.
Result<json::Value> TextSource::take_value() {
  if (auto next = before_value(); !next) return fail(std::move(next.error()));
  return cursor_.parse_value();
}

Result<Held> TextSource::hold() {
  if (auto shape = peek(); !shape) return fail(std::move(shape.error()));
  // Taken after peek() has moved past the colon and whitespace, so for `"a": 17` the held span
  // starts at the `1`. The span points into the input text and is not a copy.
  const std::size_t start = cursor_.index();
  if (auto skipped = cursor_.skip_value(); !skipped) return fail(std::move(skipped.error()));
  return Held{cursor_.text().substr(start, cursor_.index() - start), nullptr};
}

Result<void> TextSource::skip() {
  if (auto next = before_value(); !next) return fail(std::move(next.error()));
  return cursor_.skip_value();
}

Result<void> TextSource::enter_object() {
  auto shape = peek();
  if (!shape) return fail(std::move(shape.error()));
  if (*shape != Shape::object) return fail(invalid_type("a map"));
  if (auto entered = cursor_.enter(); !entered) return entered;
  // Each depth has its own flag, so a nested container does not disturb the one around it. It must
  // be set again on every entry, because an earlier sibling at the same depth used the same slot.
  first_[static_cast<std::size_t>(cursor_.depth())] = true;
  return {};
}

// An empty optional means no more keys; the reader then calls leave_object(). The key may lie in
// scratch_, so reading a string value can overwrite it.
Result<std::optional<std::string_view>> TextSource::next_key() {
  auto more = cursor_.next_entry(first_[static_cast<std::size_t>(cursor_.depth())]);
  if (!more) return fail(std::move(more.error()));
  if (!*more) return std::optional<std::string_view>();
  auto key = cursor_.parse_string_view(scratch_);
  if (!key) return fail(std::move(key.error()));
  // The colon is left for the next read, so a missing one is reported when the value is asked for,
  // not with the key.
  pending_colon_ = true;
  return std::optional<std::string_view>(*key);
}

Result<void> TextSource::leave_object() { return cursor_.end_object(); }

Result<void> TextSource::enter_array() {
  auto shape = peek();
  if (!shape) return fail(std::move(shape.error()));
  if (*shape != Shape::array) return fail(invalid_type("a sequence"));
  if (auto entered = cursor_.enter(); !entered) return entered;
  first_[static_cast<std::size_t>(cursor_.depth())] = true;
  return {};
}

Result<bool> TextSource::next_element() {
  return cursor_.next_element(first_[static_cast<std::size_t>(cursor_.depth())]);
}

Result<void> TextSource::leave_array() { return cursor_.end_array(); }

// Scalars are consumed so the position falls after them, while `[` and `{` are only looked at and
// named. Malformed input returns its own syntax error instead: a broken string where a map was
// expected is reported as a broken string.
Error TextSource::invalid_type(std::string_view expected) {
  std::string met;
  if (auto next = before_value(); !next) return std::move(next.error());
  switch (cursor_.peek()) {
    case 'n':
      if (auto read = cursor_.parse_literal("null"); !read) return std::move(read.error());
      met = "null";
      break;
    case 't':
      if (auto read = cursor_.parse_literal("true"); !read) return std::move(read.error());
      met = "boolean `true`";
      break;
    case 'f':
      if (auto read = cursor_.parse_literal("false"); !read) return std::move(read.error());
      met = "boolean `false`";
      break;
    case '"': {
      auto text = cursor_.parse_string_view(scratch_);
      if (!text) return std::move(text.error());
      met = describe_string(*text);
      break;
    }
    case '[':
      met = "sequence";
      break;
    case '{':
      met = "map";
      break;
    case -1:
      return cursor_.peek_error("EOF while parsing a value");
    default: {
      const int c = cursor_.peek();
      if (c != '-' && (c < '0' || c > '9')) return cursor_.peek_error("expected value");
      auto number = cursor_.parse_number();
      if (!number) return std::move(number.error());
      met = describe(*number);
    }
  }
  // The qualifier is needed: inside the class the plain name finds the member function, which
  // hides the free one that builds the text.
  return fault(record::invalid_type(met, expected));
}

Error TextSource::value_error(std::string_view message) { return fault(message); }

// As serde_json places a failure of a record or list: it looks past
// whitespace for the closing bracket of the innermost open container and
// consumes it (after a `,` in an array, the comma and whitespace instead);
// at the top level the failure has no position.
Error TextSource::record_error(std::string_view message) {
  // With no container open, or in held text, the cursor stays where it is. Otherwise the lookahead
  // below moves it, so this is meant for a read that is being given up.
  const char closing = cursor_.closing();
  if (!positions_ || closing == '\0') return Error(std::string(message));
  const int c = cursor_.peek_past_whitespace();
  if (c == closing) {
    cursor_.advance();
  } else if (closing == ']' && c == ',') {
    cursor_.advance();
    cursor_.peek_past_whitespace();
  }
  return cursor_.error(message);
}

// ---------------------------------------------------------------- value

ValueSource::ValueSource(const json::Value& root, Path* path) : Source(path), current_(&root) {}

Result<Shape> ValueSource::peek() { return shape_of(*current_); }

Result<void> ValueSource::take_null() {
  if (!current_->is_null()) return fail(invalid_type("unit"));
  return {};
}

Result<bool> ValueSource::take_bool() {
  if (auto b = current_->as_bool()) return *b;
  return fail(invalid_type("a boolean"));
}

Result<json::Number> ValueSource::take_number() {
  if (auto n = current_->as_number()) return *n;
  return fail(invalid_type("a number"));
}

Result<void> ValueSource::take_string(std::string& out) {
  const std::string* text = current_->as_string();
  if (text == nullptr) return fail(invalid_type("a string"));
  out = *text;
  return {};
}

// The view points into the JSON value itself, not into a buffer of this source.
Result<std::string_view> ValueSource::take_string_view() {
  const std::string* text = current_->as_string();
  if (text == nullptr) return fail(invalid_type("a string"));
  return std::string_view(*text);
}

// Returns a copy; the tree being read is left unchanged.
Result<json::Value> ValueSource::take_value() { return *current_; }

// Only the pointer is kept and the text stays empty; HeldSource::open() tells the two kinds of
// held value apart by that pointer.
Result<Held> ValueSource::hold() { return Held{{}, current_}; }

// Nothing to pass over: the frame already points at the following entry, and next_key() or
// next_element() moves current_ on.
Result<void> ValueSource::skip() { return {}; }

Result<void> ValueSource::enter_object() {
  const json::Object* object = current_->as_object();
  if (object == nullptr) return fail(invalid_type("a map"));
  // The frame remembers the container so that leaving can make it current again; `index` matters
  // only for arrays and `entry` only for objects.
  frames_.push_back({current_, 0, object->begin()});
  return {};
}

// Must come between enter_object() and leave_object(), as it uses the top frame unchecked.
Result<std::optional<std::string_view>> ValueSource::next_key() {
  Frame& frame = frames_.back();
  if (frame.entry == frame.container->as_object()->end()) {
    return std::optional<std::string_view>();
  }
  // Steps the iterator while using the entry it stood on, so the frame is one ahead of current_.
  const auto& [key, value] = *frame.entry++;
  current_ = &value;
  return std::optional<std::string_view>(key);
}

// Unread entries are not refused here, unlike unread elements in leave_array(). The container is
// read from the frame before the pop destroys it.
Result<void> ValueSource::leave_object() {
  current_ = frames_.back().container;
  frames_.pop_back();
  return {};
}

Result<void> ValueSource::enter_array() {
  if (!current_->is_array()) return fail(invalid_type("a sequence"));
  frames_.push_back({current_, 0, {}});
  return {};
}

Result<bool> ValueSource::next_element() {
  Frame& frame = frames_.back();
  const json::Array& items = *frame.container->as_array();
  if (frame.index >= items.size()) return false;
  current_ = &items[frame.index++];
  return true;
}

Result<void> ValueSource::leave_array() {
  const Frame frame = frames_.back();
  const std::size_t size = frame.container->as_array()->size();
  // With five elements and three read, this fails with `invalid length 5, expected fewer elements
  // in array`. The frame is then left in place, as the read is over.
  if (frame.index < size) {
    return fail(record::invalid_length(size, "fewer elements in array"));
  }
  current_ = frame.container;
  frames_.pop_back();
  return {};
}

Error ValueSource::invalid_type(std::string_view expected) {
  return Error(record::invalid_type(describe(*current_), expected));
}

Error ValueSource::value_error(std::string_view message) { return Error(std::string(message)); }

Error ValueSource::record_error(std::string_view message) { return Error(std::string(message)); }

// ---------------------------------------------------------------- held

HeldSource::HeldSource(std::span<const HeldEntry> entries, Path* path)
    : Source(path), entries_(entries), is_object_(true) {}

// `first_index` only shifts path positions: with 1, the first held element is named `[1]`. Reading
// still starts at element 0 of the span.
HeldSource::HeldSource(std::span<const Held> elements, Path* path, std::size_t first_index)
    : Source(path), elements_(elements), is_object_(false), first_index_(first_index) {}

// Replaces the inner source, so at most one of text_ and value_ is filled and inner_ points to it.
// Both share path_, so segments pushed at any level land in one path. Views into the previous text
// source's scratch buffer end here.
void HeldSource::open(const Held& held) {
  text_.reset();
  value_.reset();
  if (held.value != nullptr) {
    inner_ = &value_.emplace(*held.value, path_);
  } else {
    inner_ = &text_.emplace(held.text, path_, false);
  }
  depth_ = 0;
}

// Until the root is entered, the next value is the whole object or array, whatever the held values
// are.
Result<Shape> HeldSource::peek() {
  if (!entered_ || inner_ == nullptr) return is_object_ ? Shape::object : Shape::array;
  return inner_->peek();
}

// Without an inner source the value at hand is the root itself, which is never a scalar, so this
// and the other scalar reads fail as a wrong type.
Result<void> HeldSource::take_null() {
  if (inner_ == nullptr) return fail(invalid_type("unit"));
  return inner_->take_null();
}

Result<bool> HeldSource::take_bool() {
  if (inner_ == nullptr) return fail(invalid_type("a boolean"));
  return inner_->take_bool();
}

Result<json::Number> HeldSource::take_number() {
  if (inner_ == nullptr) return fail(invalid_type("a number"));
  return inner_->take_number();
}

Result<void> HeldSource::take_string(std::string& out) {
  if (inner_ == nullptr) return fail(invalid_type("a string"));
  return inner_->take_string(out);
}

Result<std::string_view> HeldSource::take_string_view() {
  if (inner_ == nullptr) return fail(invalid_type("a string"));
  return inner_->take_string_view();
}

Result<json::Value> HeldSource::take_value() {
  if (entered_ && inner_ != nullptr) return inner_->take_value();
  // The held values as one value (a key given twice keeps its last value).
  json::Value whole = is_object_ ? json::Value::object() : json::Value::array();
  for (std::size_t i = 0; i < (is_object_ ? entries_.size() : elements_.size()); ++i) {
    open(is_object_ ? entries_[i].value : elements_[i]);
    auto item = inner_->take_value();
    if (!item) return item;
    if (is_object_) {
      whole[entries_[i].key] = std::move(*item);
    } else {
      whole.push_back(std::move(*item));
    }
  }
  // Leaves the source as if every item had been walked: next_key() and next_element() report the
  // end, and leave_array() finds nothing unread.
  entered_ = true;
  next_ = is_object_ ? entries_.size() : elements_.size();
  inner_ = nullptr;
  return whole;
}

// Only a value inside the root can be held; the root has no single span or pointer to stand for
// it. A span held here still points into the original text, so it outlives the inner source.
Result<Held> HeldSource::hold() {
  if (inner_ == nullptr) return fail(Error("a held record cannot be held again"));
  return inner_->hold();
}

Result<void> HeldSource::skip() {
  if (inner_ == nullptr) return {};
  return inner_->skip();
}

Result<void> HeldSource::enter_object() {
  if (!entered_) {
    if (!is_object_) return fail(invalid_type("a map"));
    // Entering the root does not raise depth_, so at_root() stays true and the held entries are
    // walked next.
    entered_ = true;
    return {};
  }
  if (inner_ == nullptr) return fail(invalid_type("a map"));
  if (auto entered = inner_->enter_object(); !entered) return entered;
  // Raised only after the inner source has entered, so a refused entry does not change where later
  // calls go.
  ++depth_;
  return {};
}

// For a held `a` with the value `{"b":1}`, the root yields `a` at depth 0, entering its value
// makes depth 1 and the inner source yields `b`; leaving returns to depth 0, where the root
// reports the end. A root key points into its entry, so it stays readable while the value is read.
Result<std::optional<std::string_view>> HeldSource::next_key() {
  if (!at_root()) return inner_->next_key();
  if (next_ >= entries_.size()) return std::optional<std::string_view>();
  const HeldEntry& entry = entries_[next_++];
  open(entry.value);
  return std::optional<std::string_view>(entry.key);
}

// At the root there is nothing to close, and entries left unread are accepted.
Result<void> HeldSource::leave_object() {
  if (at_root()) return {};
  --depth_;
  return inner_->leave_object();
}

Result<void> HeldSource::enter_array() {
  if (!entered_) {
    if (is_object_) return fail(invalid_type("a sequence"));
    entered_ = true;
    return {};
  }
  if (inner_ == nullptr) return fail(invalid_type("a sequence"));
  if (auto entered = inner_->enter_array(); !entered) return entered;
  ++depth_;
  return {};
}

Result<bool> HeldSource::next_element() {
  if (!at_root()) return inner_->next_element();
  if (next_ >= elements_.size()) return false;
  open(elements_[next_++]);
  return true;
}

Result<void> HeldSource::leave_array() {
  if (!at_root()) {
    --depth_;
    return inner_->leave_array();
  }
  // The expected count is how many elements were read: three held and one read gives `invalid
  // length 3, expected 1 element in sequence`.
  if (next_ < elements_.size()) {
    std::string expected = std::to_string(next_);
    expected += next_ == 1 ? " element in sequence" : " elements in sequence";
    return fail(record::invalid_length(elements_.size(), expected));
  }
  return {};
}

// An opened value describes itself; the root is named only as a map or sequence.
Error HeldSource::invalid_type(std::string_view expected) {
  if (inner_ != nullptr && entered_) return inner_->invalid_type(expected);
  return Error(record::invalid_type(is_object_ ? "map" : "sequence", expected));
}

// Not passed to the inner source, which has no position to add: held text is opened with positions
// off and a JSON value has none.
Error HeldSource::value_error(std::string_view message) { return Error(std::string(message)); }

Error HeldSource::record_error(std::string_view message) { return Error(std::string(message)); }

}  // namespace tovu::domain::record
