/*
 * Turns a Table into TOML text by appending to a single string. append_body walks a table three
 * times: values that fit on a line first, then sub-tables, then arrays of tables, calling itself
 * for the nested sections with their dotted path. is_section decides which values wait for the
 * later passes, and what it turns down goes to append_inline. Below an inline value no headers can
 * be opened, so nested tables there are written in braces.
 */
#include "base/toml/write.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "base/json/write.h"

namespace tovu::toml {

namespace {

void append_float(std::string& out, const Float& number) {
  const double value = number.value;
  if (std::isnan(value)) {
    out += std::signbit(value) ? "-nan" : "nan";
  } else if (std::isinf(value)) {
    out += value < 0 ? "-inf" : "inf";
  } else if (number.is_f32 && std::fabs(value) <= std::numeric_limits<float>::max()) {
    // Converting a double beyond the float range is undefined, so an f32 value that large takes
    // the f64 branch instead.
    json::append_f32(out, static_cast<float>(value));
  } else {
    json::append_f64(out, value);
  }
}

void append_string(std::string& out, std::string_view text) {
  out.push_back('"');
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          out += fmt::format("\\u{:04X}", static_cast<unsigned char>(c));
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

bool is_bare_key(std::string_view key) {
  // An empty key has no bare form and is written as "".
  if (key.empty()) return false;
  for (const char c : key) {
    const bool bare = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-';
    if (!bare) return false;
  }
  return true;
}

void append_key(std::string& out, std::string_view key) {
  if (is_bare_key(key)) {
    out += key;
  } else {
    append_string(out, key);
  }
}

// Declared ahead because inline tables and inline values call each other.
void append_inline(std::string& out, const Value& value);

void append_inline_table(std::string& out, const Table& table) {
  if (table.empty()) {
    out += "{}";
    return;
  }
  out += "{ ";
  for (std::size_t i = 0; i < table.entries.size(); ++i) {
    if (i > 0) out += ", ";
    append_key(out, table.entries[i].key);
    out += " = ";
    append_inline(out, table.entries[i].value);
  }
  out += " }";
}

void append_inline(std::string& out, const Value& value) {
  struct Visitor {
    std::string& out;
    void operator()(const std::string& text) const { append_string(out, text); }
    void operator()(std::int64_t number) const { out += std::to_string(number); }
    void operator()(const Float& number) const { append_float(out, number); }
    void operator()(bool flag) const { out += flag ? "true" : "false"; }
    void operator()(const Array& array) const {
      out.push_back('[');
      for (std::size_t i = 0; i < array.values.size(); ++i) {
        if (i > 0) out += ", ";
        append_inline(out, array.values[i]);
      }
      out.push_back(']');
    }
    void operator()(const Table& table) const { append_inline_table(out, table); }
    // Reached for an empty array of tables in append_body, and for arrays of tables nested inside
    // an inline value, whose elements then become inline tables.
    void operator()(const TableArray& array) const {
      out.push_back('[');
      for (std::size_t i = 0; i < array.tables.size(); ++i) {
        if (i > 0) out += ", ";
        append_inline_table(out, array.tables[i]);
      }
      out.push_back(']');
    }
  };
  // The overload is chosen by the alternative the variant holds; an alternative that no overload
  // accepts does not compile.
  std::visit(Visitor{out}, value.data);
}

// Tables and non-empty arrays of tables get sections of their own; an empty
// array of tables is written as `key = []`.
bool is_section(const Value& value) {
  if (std::holds_alternative<Table>(value.data)) return true;
  const auto* array = std::get_if<TableArray>(&value.data);
  return array != nullptr && !array->tables.empty();
}

bool has_plain_keys(const Table& table) {
  for (const Entry& entry : table.entries) {
    if (!is_section(entry.value)) return true;
  }
  return false;
}

void append_header(std::string& out, std::string_view open, const std::string& path,
                   std::string_view close) {
  // A blank line separates sections, but none is written when the header opens the text.
  if (!out.empty()) out.push_back('\n');
  out += open;
  out += path;
  out += close;
  out.push_back('\n');
}

// Plain keys have to come before the headers: a key written after a header would belong to that
// header's table, not to this one. The path is text ready for a header, with its keys already
// quoted where needed.
void append_body(std::string& out, const Table& table, const std::string& path) {
  for (const Entry& entry : table.entries) {
    if (is_section(entry.value)) continue;
    append_key(out, entry.key);
    out += " = ";
    append_inline(out, entry.value);
    out.push_back('\n');
  }
  const auto child_path = [&](const std::string& key) {
    std::string child = path;
    if (!child.empty()) child.push_back('.');
    // Each key is quoted by itself, so a dot within a key is not taken for a separator: key "x.y"
    // under a gives a."x.y".
    append_key(child, key);
    return child;
  };
  for (const Entry& entry : table.entries) {
    const auto* sub = std::get_if<Table>(&entry.value.data);
    if (sub == nullptr) continue;
    const std::string child = child_path(entry.key);
    // A table that holds only sections needs no header of its own: the
    // headers of its sections create it.
    if (sub->empty() || has_plain_keys(*sub)) append_header(out, "[", child, "]");
    // The recursion runs even when the header was left out, since the deeper headers carry the
    // full path: a table a holding only table b yields just [a.b].
    append_body(out, *sub, child);
  }
  for (const Entry& entry : table.entries) {
    const auto* array = std::get_if<TableArray>(&entry.value.data);
    if (array == nullptr || array->tables.empty()) continue;
    const std::string child = child_path(entry.key);
    for (const Table& element : array->tables) {
      // An empty element still gets its header, because the header is what adds an element to the
      // array. Sections inside the element reuse the same path, which TOML attaches to the latest
      // element.
      append_header(out, "[[", child, "]]");
      append_body(out, element, child);
    }
  }
}

}  // namespace

std::string write(const Table& document) {
  std::string out;
  // The empty path stands for the root, which has no header and puts no leading dot before its
  // children.
  append_body(out, document, "");
  return out;
}

}  // namespace tovu::toml
