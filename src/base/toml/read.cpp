/*
 * Parses TOML text with toml++ and rebuilds the resulting tree as a json::Value. The root table
 * goes to convert, which calls itself for table entries and array elements and turns leaves into
 * JSON scalars. Dates and times have no JSON kind, so the append helpers build their text piece by
 * piece in one string. Exceptions raised on the way are caught in parse and become failed results.
 */
#include "base/toml/read.h"

#include <cstdio>
#include <exception>
#include <string>

#include <toml++/toml.h>

#include "base/time/civil_text.h"

namespace tovu::toml {
namespace {

// Writes two digits, zero-padded: 7 gives "07". Only the last two decimal digits are kept, so
// callers pass values below 100.
void append_two(std::string& out, unsigned value) {
  out.push_back(static_cast<char>('0' + value / 10 % 10));
  out.push_back(static_cast<char>('0' + value % 10));
}

void append_date(std::string& out, const ::toml::date& date) {
  out += timefmt::format_date({date.year, date.month, date.day});
}

void append_time(std::string& out, const ::toml::time& time) {
  append_two(out, time.hour);
  out.push_back(':');
  append_two(out, time.minute);
  out.push_back(':');
  append_two(out, time.second);
  if (time.nanosecond != 0) {
    char fraction[16];
    // Padding to nine digits keeps the place value before the trailing zeros go: 500000000 becomes
    // ".5" and 1000000 becomes ".001".
    std::snprintf(fraction, sizeof fraction, "%09u", static_cast<unsigned>(time.nanosecond));
    std::string digits(fraction);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    out.push_back('.');
    out += digits;
  }
}

void append_offset(std::string& out, const ::toml::time_offset& offset) {
  if (offset.minutes == 0) {
    out.push_back('Z');
    return;
  }
  // The sign is taken off before the split into hours and minutes, so that neither part is
  // negative: -330 gives "-05:30".
  const int minutes = offset.minutes < 0 ? -offset.minutes : offset.minutes;
  out.push_back(offset.minutes < 0 ? '-' : '+');
  append_two(out, static_cast<unsigned>(minutes / 60));
  out.push_back(':');
  append_two(out, static_cast<unsigned>(minutes % 60));
}

json::Value convert(const ::toml::node& node) {
  if (const auto* table = node.as_table()) {
    json::Object entries;
    for (const auto& [key, item] : *table) {
      entries.insert_or_assign(std::string(key.str()), convert(item));
    }
    return json::Value(std::move(entries));
  }
  if (const auto* array = node.as_array()) {
    json::Array items;
    items.reserve(array->size());
    for (const auto& item : *array) items.push_back(convert(item));
    return json::Value(std::move(items));
  }
  if (const auto* text = node.as_string()) return json::Value(text->get());
  if (const auto* integer = node.as_integer()) return json::Value(integer->get());
  if (const auto* number = node.as_floating_point()) return json::Value(number->get());
  if (const auto* flag = node.as_boolean()) return json::Value(flag->get());
  std::string text;
  if (const auto* date = node.as_date()) {
    append_date(text, date->get());
  } else if (const auto* time = node.as_time()) {
    append_time(text, time->get());
  } else if (const auto* moment = node.as_date_time()) {
    const ::toml::date_time& value = moment->get();
    append_date(text, value.date);
    text.push_back('T');
    append_time(text, value.time);
    // A local date-time carries no offset and ends after the time.
    if (value.offset) append_offset(text, *value.offset);
  }
  return json::Value(std::move(text));
}

}  // namespace

Result<json::Value> parse(std::string_view text) {
  try {
    ::toml::table table = ::toml::parse(text);
    return convert(table);
  } catch (const ::toml::parse_error& error) {
    // This handler has to stand before the std::exception one, because parse_error derives from
    // that class and its position would be lost.
    std::string message(error.description());
    message += " at line ";
    message += std::to_string(error.source().begin.line);
    message += " column ";
    message += std::to_string(error.source().begin.column);
    return fail(std::move(message));
  } catch (const std::exception& error) {
    return fail(std::string("TOML could not be read: ") + error.what());
  }
}

}  // namespace tovu::toml
