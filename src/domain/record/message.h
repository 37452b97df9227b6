// The texts of record read failures, one function per template.
//
// A value met is described as: null; boolean `true`; integer `-1`; floating
// point `1.0` (the float layout of json::format_f64); string "text" (quotes,
// backslashes and control characters escaped as Rust's Debug does); sequence;
// map. A list of names reads `a`, `a` or `b`, or one of `a`, `b`, `c`.
#ifndef TOVU_DOMAIN_RECORD_MESSAGE_H_
#define TOVU_DOMAIN_RECORD_MESSAGE_H_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "base/json/value.h"

namespace tovu::domain::record {

std::string describe(const json::Value& value);
std::string describe(const json::Number& number);
std::string describe_string(std::string_view text);
std::string name_list(std::span<const std::string_view> names);
// "struct Params with 2 elements" ("with 1 element").
std::string with_elements(std::string_view expected, std::size_t count);

std::string invalid_type(std::string_view met, std::string_view expected);
std::string invalid_value(std::string_view met, std::string_view expected);
std::string invalid_length(std::size_t length, std::string_view expected);
std::string missing_field(std::string_view key);
std::string duplicate_field(std::string_view key);
std::string unknown_field(std::string_view key, std::span<const std::string_view> names);
std::string unknown_variant(std::string_view name, std::span<const std::string_view> names);

}  // namespace tovu::domain::record

#endif  // TOVU_DOMAIN_RECORD_MESSAGE_H_
