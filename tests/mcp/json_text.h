// JSON helpers of the MCP tests: values from text, and values printed as
// their compact text when an expectation fails.
#ifndef TOVU_TESTS_MCP_JSON_TEXT_H_
#define TOVU_TESTS_MCP_JSON_TEXT_H_

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

#include "base/json/parse.h"
#include "base/json/value.h"
#include "base/json/write.h"

namespace tovu::json {
inline void PrintTo(const Value& value, std::ostream* out) { *out << write_compact(value); }
}  // namespace tovu::json

namespace tovu::mcp {
inline json::Value parsed(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value) << text;
  return value ? *value : json::Value();
}
}  // namespace tovu::mcp

#endif  // TOVU_TESTS_MCP_JSON_TEXT_H_
