/*
 * Lets the record tests run one JSON text through two routes: straight from text, or parsed to a
 * value first. The failure helpers turn the outcome into a string to compare; the read helpers
 * return the record and mark the running test as failed if there is none.
 */
#ifndef TOVU_TESTS_DOMAIN_RECORD_HELPERS_H_
#define TOVU_TESTS_DOMAIN_RECORD_HELPERS_H_

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "base/json/parse.h"
#include "domain/record/record.h"

namespace tovu::domain::record::testing {

// The failure message of reading `text` as JSON text, or "(read)".
template <class K>
std::string text_failure(std::string_view text, const K& kind) {
  auto read = from_text(text, kind);
  return read ? std::string("(read)") : read.error().message;
}

// The failure message of reading `text` first parsed into a value.
template <class K>
std::string value_failure(std::string_view text, const K& kind) {
  auto value = json::parse(text);
  // The wrapper keeps a parse failure from passing for a refusal by the table.
  if (!value) return "(not JSON: " + value.error().message + ")";
  auto read = from_value(*value, kind);
  return read ? std::string("(read)") : read.error().message;
}

template <class K>
typename K::value_type read_text(std::string_view text, const K& kind) {
  auto read = from_text(text, kind);
  // The streamed part is evaluated when the check fails, so error() is not reached after a good
  // read. A failed check does not stop the test, hence the default-constructed result below.
  EXPECT_TRUE(read.has_value()) << text << ": " << read.error().message;
  return read ? *read : typename K::value_type{};
}

template <class K>
typename K::value_type read_value(std::string_view text, const K& kind) {
  auto value = json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  if (!value) return {};
  auto read = from_value(*value, kind);
  EXPECT_TRUE(read.has_value()) << text << ": " << read.error().message;
  return read ? *read : typename K::value_type{};
}

}  // namespace tovu::domain::record::testing

#endif  // TOVU_TESTS_DOMAIN_RECORD_HELPERS_H_
