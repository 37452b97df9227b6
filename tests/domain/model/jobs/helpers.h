// Reading records of this module from text and from parsed values in tests.
#ifndef TOVU_TESTS_DOMAIN_MODEL_JOBS_HELPERS_H_
#define TOVU_TESTS_DOMAIN_MODEL_JOBS_HELPERS_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/json/parse.h"
#include "base/json/write.h"

namespace tovu::domain::model::jobs::testing {

// The failure message of reading `text` as R's JSON text, or "(read)".
template <class R>
std::string text_failure(std::string_view text) {
  auto read = R::from_text(text);
  return read ? std::string("(read)") : read.error().message;
}

// The failure message of reading `text` parsed into a JSON value first.
template <class R>
std::string value_failure(std::string_view text) {
  auto value = json::parse(text);
  if (!value) return "(not JSON: " + value.error().message + ")";
  auto read = R::from_value(*value);
  return read ? std::string("(read)") : read.error().message;
}

template <class R>
R read_text(std::string_view text) {
  auto read = R::from_text(text);
  EXPECT_TRUE(read.has_value()) << text << ": " << read.error().message;
  return read ? *read : R{};
}

template <class R>
R read_value(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  if (!value) return R{};
  auto read = R::from_value(*value);
  EXPECT_TRUE(read.has_value()) << text << ": " << read.error().message;
  return read ? *read : R{};
}

// Reads R's text form, writes it again and compares the bytes; the same
// record read from the parsed value must be equal.
template <class R>
void expect_round_trip(std::string_view text) {
  const R record = read_text<R>(text);
  EXPECT_EQ(record.to_text(), text);
  EXPECT_EQ(read_value<R>(text), record) << text;
}

// The value form rendered as compact text.
template <class R>
std::string value_text(const R& record) {
  return json::write_compact(record.to_value());
}

}  // namespace tovu::domain::model::jobs::testing

#endif  // TOVU_TESTS_DOMAIN_MODEL_JOBS_HELPERS_H_
