#include "platform/notifications/payload.h"

#include <plist/plist.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

namespace tovu::platform::notifications {

namespace {

// ---------------------------------------------------------------------------
// The size of a binary property list with every shared object counted at
// each of its uses, which is what the parser builds. Read from the object
// table before the parser sees the bytes: an object is counted once
// (memoised), a cycle counts as over the budget.

constexpr std::string_view kBinaryMagic = "bplist00";
constexpr std::size_t kTrailerSize = 32;

class BinaryTable {
 public:
  explicit BinaryTable(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool read_trailer() {
    if (bytes_.size() < kBinaryMagic.size() + kTrailerSize) return false;
    const std::size_t trailer = bytes_.size() - kTrailerSize;
    offset_size_ = bytes_[trailer + 6];
    ref_size_ = bytes_[trailer + 7];
    if (!valid_width(offset_size_) || !valid_width(ref_size_)) return false;
    count_ = number(trailer + 8, 8);
    top_ = number(trailer + 16, 8);
    table_ = number(trailer + 24, 8);
    if (count_ == 0 || top_ >= count_ || table_ < kBinaryMagic.size() || table_ >= trailer) return false;
    return count_ <= (trailer - table_) / offset_size_;
  }

  // The expanded size, or none when it is over `budget`, cyclic or the
  // table does not hold together.
  std::optional<std::size_t> expanded_size(std::size_t budget) {
    std::vector<std::size_t> size(count_, 0);
    std::vector<std::uint8_t> state(count_, 0);  // 0 new, 1 on the path, 2 counted
    struct Frame {
      std::uint64_t object;
      std::uint64_t next = 0;
      std::uint64_t children = 0;
      std::size_t refs = 0;  // where the object's references start
      std::size_t total = 1;
    };
    std::vector<Frame> path;
    auto enter = [&](std::uint64_t object) -> bool {
      auto children = read_children(object);
      if (!children || !keys_are_texts(*children)) return false;
      state[object] = 1;
      path.push_back(Frame{.object = object, .children = children->refs, .refs = children->start});
      return true;
    };
    if (!enter(top_)) return std::nullopt;
    while (!path.empty()) {
      Frame& frame = path.back();
      if (frame.next == frame.children) {
        state[frame.object] = 2;
        size[frame.object] = frame.total;
        const std::size_t done = frame.total;
        path.pop_back();
        if (!path.empty()) {
          path.back().total += done;
          if (path.back().total > budget) return std::nullopt;
        }
        continue;
      }
      const std::uint64_t child = number(frame.refs + frame.next * ref_size_, ref_size_);
      ++frame.next;
      if (child >= count_ || state[child] == 1) return std::nullopt;
      if (state[child] == 2) {
        frame.total += size[child];
        if (frame.total > budget) return std::nullopt;
        continue;
      }
      if (!enter(child)) return std::nullopt;
    }
    const std::size_t total = size[top_];
    if (total > budget) return std::nullopt;
    return total;
  }

 private:
  static bool valid_width(std::uint8_t width) { return width == 1 || width == 2 || width == 4 || width == 8; }

  std::uint64_t number(std::size_t at, std::size_t width) const {
    std::uint64_t out = 0;
    for (std::size_t i = 0; i < width; ++i) out = (out << 8) | bytes_[at + i];
    return out;
  }

  // An object's marker kind, its count (entries, bytes or UTF-16 units)
  // and where its contents start.
  struct Object {
    std::uint8_t kind = 0;
    std::uint64_t count = 0;
    std::size_t start = 0;
  };
  std::optional<Object> read_object(std::uint64_t object) const {
    const std::size_t end = bytes_.size() - kTrailerSize;
    const std::uint64_t at = number(table_ + object * offset_size_, offset_size_);
    if (at < kBinaryMagic.size() || at >= table_) return std::nullopt;
    const std::uint8_t marker = bytes_[at];
    Object out{.kind = static_cast<std::uint8_t>(marker >> 4), .count = marker & 0x0Fu, .start = at + 1};
    if (out.count == 0x0F && (out.kind == 0x4 || out.kind == 0x5 || out.kind == 0x6 || out.kind >= 0xA)) {
      if (out.start >= end || (bytes_[out.start] >> 4) != 0x1) return std::nullopt;
      const std::size_t width = std::size_t{1} << (bytes_[out.start] & 0x0F);
      if (width > 8 || out.start + 1 + width > end) return std::nullopt;
      out.count = number(out.start + 1, width);
      out.start += 1 + width;
    }
    return out;
  }

  // A collection's references: how many and where they start (none for a
  // scalar), and for a dictionary, how many of them are keys.
  struct Children {
    std::uint64_t refs = 0;
    std::size_t start = 0;
    std::uint64_t keys = 0;
  };
  std::optional<Children> read_children(std::uint64_t object) const {
    const std::size_t end = bytes_.size() - kTrailerSize;
    auto read = read_object(object);
    if (!read) return std::nullopt;
    if (read->kind != 0xA && read->kind != 0xC && read->kind != 0xD) return Children{};
    const std::uint64_t entries = read->count;
    const std::uint64_t refs = read->kind == 0xD ? entries * 2 : entries;
    if (entries > end || refs > (end - read->start) / ref_size_) return std::nullopt;
    return Children{.refs = refs, .start = read->start, .keys = read->kind == 0xD ? entries : 0};
  }

  // Dictionary keys must be texts without a NUL character: the parser
  // aborts the process when it hands out such a key.
  bool keys_are_texts(const Children& children) {
    const std::size_t end = bytes_.size() - kTrailerSize;
    for (std::uint64_t i = 0; i < children.keys; ++i) {
      const std::uint64_t key = number(children.start + i * ref_size_, ref_size_);
      if (key >= count_) return false;
      if (checked_keys_.size() != count_) checked_keys_.assign(count_, false);
      if (checked_keys_[key]) continue;  // each text is read once
      auto read = read_object(key);
      if (!read || (read->kind != 0x5 && read->kind != 0x6)) return false;
      const std::uint64_t unit = read->kind == 0x6 ? 2 : 1;
      if (read->count > (end - read->start) / unit) return false;
      for (std::uint64_t at = 0; at < read->count; ++at) {
        const std::size_t byte = read->start + at * unit;
        if (bytes_[byte] == 0 && (unit == 1 || bytes_[byte + 1] == 0)) return false;
      }
      checked_keys_[key] = true;
    }
    return true;
  }

  std::span<const std::uint8_t> bytes_;
  std::uint8_t offset_size_ = 0;
  std::uint8_t ref_size_ = 0;
  std::uint64_t count_ = 0;
  std::uint64_t top_ = 0;
  std::uint64_t table_ = 0;
  std::vector<bool> checked_keys_;
};

// Start tags (and empty-element tags) of an XML text: every '<' that opens
// neither an end tag, a declaration nor a comment. Marks inside comments or
// character data only make the count larger.
std::size_t xml_elements(std::span<const std::uint8_t> bytes) {
  std::size_t count = 0;
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] == '<' && bytes[i + 1] != '/' && bytes[i + 1] != '?' && bytes[i + 1] != '!') ++count;
  }
  return count;
}

// ---------------------------------------------------------------------------
// libplist's tree into ours. Below kTreeDepth nothing is ever read:
// resolution reaches a value at least (its depth - 2) deep and answers an
// empty text past kResolveDepth, and a search stops at kSearchDepth. The
// XML form writes a reference as a dictionary whose one member "CF$UID"
// holds the index, which libplist leaves a dictionary.

constexpr int kTreeDepth = kResolveDepth + 2;

enum class Form { binary, xml };

std::optional<PlistReference> xml_reference(plist_t dictionary) {
  if (plist_dict_get_size(dictionary) != 1) return std::nullopt;
  plist_t index = plist_dict_get_item(dictionary, "CF$UID");
  if (index == nullptr || plist_get_node_type(index) != PLIST_UINT) return std::nullopt;
  PlistReference out;
  plist_get_uint_val(index, &out.index);
  return out;
}

struct PlistDeleter {
  void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};

PlistValue convert(plist_t node, Form form, int depth) {
  if (depth > kTreeDepth) return PlistValue{std::string()};
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      std::uint8_t flag = 0;
      plist_get_bool_val(node, &flag);
      return PlistValue{flag != 0};
    }
    case PLIST_UINT: {
      std::uint64_t number = 0;
      plist_get_uint_val(node, &number);
      return PlistValue{static_cast<std::int64_t>(number)};
    }
    case PLIST_REAL: {
      double number = 0;
      plist_get_real_val(node, &number);
      return PlistValue{number};
    }
    case PLIST_STRING:
    case PLIST_KEY: {
      std::uint64_t length = 0;
      const char* text = plist_get_string_ptr(node, &length);
      return PlistValue{text ? std::string(text, length) : std::string()};
    }
    case PLIST_DATA: {
      std::uint64_t length = 0;
      const char* data = plist_get_data_ptr(node, &length);
      PlistBytes out;
      if (data) out.bytes.assign(data, data + length);
      return PlistValue{std::move(out)};
    }
    case PLIST_DATE: {
      PlistDate out;
      plist_get_date_val(node, &out.seconds, &out.microseconds);
      return PlistValue{out};
    }
    case PLIST_UID: {
      PlistReference out;
      plist_get_uid_val(node, &out.index);
      return PlistValue{out};
    }
    case PLIST_ARRAY: {
      PlistArray out;
      const std::uint32_t size = plist_array_get_size(node);
      out.reserve(size);
      for (std::uint32_t i = 0; i < size; ++i) out.push_back(convert(plist_array_get_item(node, i), form, depth + 1));
      return PlistValue{std::move(out)};
    }
    case PLIST_DICT: {
      if (form == Form::xml) {
        if (auto reference = xml_reference(node)) return PlistValue{*reference};
      }
      PlistDictionary out;
      plist_dict_iter iter = nullptr;
      plist_dict_new_iter(node, &iter);
      if (iter == nullptr) return PlistValue{std::move(out)};
      while (true) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, iter, &key, &item);
        if (item == nullptr) {
          std::free(key);
          break;
        }
        out.push_back(PlistMember{key ? std::string(key) : std::string(), convert(item, form, depth + 1)});
        std::free(key);
      }
      std::free(iter);
      return PlistValue{std::move(out)};
    }
    default:
      return PlistValue{std::string()};
  }
}

// ---------------------------------------------------------------------------

const PlistValue* member(const PlistDictionary& dictionary, std::string_view key) {
  for (const PlistMember& entry : dictionary) {
    if (entry.key == key) return &entry.value;
  }
  return nullptr;
}

template <class T>
const T* as(const PlistValue* value) {
  return value ? std::get_if<T>(&value->value) : nullptr;
}

// Nodes visited by one resolution or one search.
struct Budget {
  std::size_t visited = 0;
  bool spend() { return ++visited <= kNodeBudget; }
};

PlistValue resolve(const PlistValue& value, const PlistArray& objects, int depth, Budget& budget) {
  if (depth > kResolveDepth || !budget.spend()) return PlistValue{std::string()};
  if (const auto* reference = std::get_if<PlistReference>(&value.value)) {
    if (reference->index >= objects.size()) return PlistValue{std::string()};
    return resolve(objects[reference->index], objects, depth + 1, budget);
  }
  if (const auto* array = std::get_if<PlistArray>(&value.value)) {
    PlistArray out;
    const std::size_t n = std::min(array->size(), kCollectionEntries);
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) out.push_back(resolve((*array)[i], objects, depth + 1, budget));
    return PlistValue{std::move(out)};
  }
  if (const auto* dictionary = std::get_if<PlistDictionary>(&value.value)) {
    PlistDictionary out;
    const auto* keys = as<PlistArray>(member(*dictionary, "NS.keys"));
    const auto* values = as<PlistArray>(member(*dictionary, "NS.objects"));
    if (keys && values) {
      const std::size_t n = std::min({keys->size(), values->size(), kCollectionEntries});
      for (std::size_t i = 0; i < n; ++i) {
        PlistValue key = resolve((*keys)[i], objects, depth + 1, budget);
        auto* text = std::get_if<std::string>(&key.value);
        if (text == nullptr) continue;
        PlistValue resolved = resolve((*values)[i], objects, depth + 1, budget);
        auto same = std::find_if(out.begin(), out.end(), [&](const PlistMember& m) { return m.key == *text; });
        if (same != out.end()) {
          same->value = std::move(resolved);
        } else {
          out.push_back(PlistMember{std::move(*text), std::move(resolved)});
        }
      }
      return PlistValue{std::move(out)};
    }
    for (const PlistMember& entry : *dictionary) {
      if (entry.key == "$class") continue;
      if (out.size() == kCollectionEntries) break;
      out.push_back(PlistMember{entry.key, resolve(entry.value, objects, depth + 1, budget)});
    }
    return PlistValue{std::move(out)};
  }
  return value;
}

std::optional<std::string> search(const PlistValue& value, std::initializer_list<std::string_view> keys, int depth,
                                  Budget& budget) {
  if (depth > kSearchDepth || !budget.spend()) return std::nullopt;
  if (const auto* dictionary = std::get_if<PlistDictionary>(&value.value)) {
    for (std::string_view key : keys) {
      if (const auto* text = as<std::string>(member(*dictionary, key))) return *text;
    }
    for (const PlistMember& entry : *dictionary) {
      if (auto found = search(entry.value, keys, depth + 1, budget)) return found;
    }
    return std::nullopt;
  }
  if (const auto* array = std::get_if<PlistArray>(&value.value)) {
    for (const PlistValue& item : *array) {
      if (auto found = search(item, keys, depth + 1, budget)) return found;
    }
  }
  return std::nullopt;
}

// The archived root resolved, when the value is a keyed archive.
std::optional<PlistValue> unarchive(const PlistValue& root) {
  const auto* dictionary = std::get_if<PlistDictionary>(&root.value);
  if (dictionary == nullptr) return std::nullopt;
  const auto* objects = as<PlistArray>(member(*dictionary, "$objects"));
  const auto* top = as<PlistDictionary>(member(*dictionary, "$top"));
  if (objects == nullptr || top == nullptr || top->empty()) return std::nullopt;
  const PlistValue* archived = member(*top, "root");
  if (archived == nullptr) archived = &top->front().value;
  return resolve_archived(*archived, *objects, 0);
}

}  // namespace

Result<PlistValue> parse_plist(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) return fail(std::string(kNotPropertyList));
  const auto* text = reinterpret_cast<const char*>(bytes.data());
  const auto length = static_cast<std::uint32_t>(bytes.size());
  plist_t parsed = nullptr;
  Form form = Form::xml;
  if (bytes.size() >= kBinaryMagic.size() && std::memcmp(text, kBinaryMagic.data(), kBinaryMagic.size()) == 0) {
    BinaryTable table(bytes);
    if (!table.read_trailer() || !table.expanded_size(kNodeBudget)) return fail(std::string(kNotPropertyList));
    plist_from_bin(text, length, &parsed);
    form = Form::binary;
  } else {
    if (bytes.empty() || xml_elements(bytes) > kNodeBudget) return fail(std::string(kNotPropertyList));
    plist_from_xml(text, length, &parsed);
  }
  if (parsed == nullptr) return fail(std::string(kNotPropertyList));
  std::unique_ptr<void, PlistDeleter> owned(parsed);
  return convert(parsed, form, 0);
}

PlistValue resolve_archived(const PlistValue& value, const PlistArray& objects, int depth) {
  Budget budget;
  return resolve(value, objects, depth, budget);
}

std::optional<std::string> find_text(const PlistValue& value, std::initializer_list<std::string_view> keys,
                                     int depth) {
  Budget budget;
  return search(value, keys, depth, budget);
}

Result<PayloadFields> decode_payload(std::span<const std::uint8_t> bytes) {
  auto parsed = parse_plist(bytes);
  if (!parsed) return fail(std::move(parsed.error()));
  std::optional<PlistValue> archived = unarchive(*parsed);
  const PlistValue& root = archived ? *archived : *parsed;
  PayloadFields out;
  out.title = find_text(root, {"titl", "title"}, 0);
  out.subtitle = find_text(root, {"subt", "subtitle"}, 0);
  out.body = find_text(root, {"body", "message"}, 0);
  out.source = find_text(root, {"app", "bundleIdentifier", "bundleID", "sectionID"}, 0);
  out.sender = find_text(root, {"senderName", "senderDisplayName"}, 0);
  return out;
}

}  // namespace tovu::platform::notifications
