// Shared helpers of the parameter record tests: reading a method's
// parameters from JSON text through the dispatcher's entry point, and a
// table case that names the reader message a read must fail with.
#ifndef TOVU_TESTS_CONTROL_PARAMS_SUPPORT_H_
#define TOVU_TESTS_CONTROL_PARAMS_SUPPORT_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>

#include "base/json/parse.h"
#include "control/params/read.h"

namespace tovu::control::params::testing {

inline json::Value parse(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? std::move(*value) : json::Value();
}

// One read through read_params: `detail` is the reader's message the read
// fails with, or empty when the read succeeds.
struct Case {
  Method method;
  std::string_view params;
  std::string_view detail;
};

inline void expect_case(const Case& c) {
  SCOPED_TRACE(std::string(method_name(c.method)) + " " + std::string(c.params));
  std::string diagnostic;
  auto read = read_params(c.method, parse(c.params), &diagnostic);
  if (c.detail.empty()) {
    EXPECT_TRUE(read.has_value()) << diagnostic;
    return;
  }
  ASSERT_FALSE(read.has_value());
  // The caller is told the reader's message, after the failing value's
  // place; the diagnostic has the method's text and the message.
  EXPECT_TRUE(read.error().message.ends_with(c.detail)) << read.error().message;
  EXPECT_EQ(diagnostic,
            std::string(failure_text(c.method)) + "; detail=" + std::string(c.detail));
}

inline void expect_cases(std::initializer_list<Case> cases) {
  for (const Case& c : cases) expect_case(c);
}

// The record of `method` read from `text`; it must read and be a P.
template <class P>
P read_as(Method method, std::string_view text) {
  std::string diagnostic;
  auto read = read_params(method, parse(text), &diagnostic);
  EXPECT_TRUE(read.has_value()) << method_name(method) << " " << text << ": " << diagnostic;
  if (!read) return P{};
  const P* params = std::get_if<P>(&*read);
  EXPECT_NE(params, nullptr) << method_name(method) << " read another shape";
  return params != nullptr ? *params : P{};
}

}  // namespace tovu::control::params::testing

#endif  // TOVU_TESTS_CONTROL_PARAMS_SUPPORT_H_
