// A RapidCheck property run under Google Test with a fixed seed and a
// bounded count (mail_path.h property_run), its shrunk counterexample
// reported as the test's failure.
//
//   check_property("NeverSaid", property_run(124, 150), [&] { ... RC_ASSERT(...); });
#ifndef TOVU_TESTS_SUPPORT_MAIL_PARTS_PROPERTY_H_
#define TOVU_TESTS_SUPPORT_MAIL_PARTS_PROPERTY_H_

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <sstream>
#include <string>
#include <utility>

#include "support/mail_parts/mail_path.h"

namespace tovu::testing::mail_parts {

template <class Testable>
bool check_property(const std::string& name, PropertyRun run, Testable&& testable) {
  rc::detail::TestMetadata metadata;
  metadata.id = name;
  metadata.description = name;
  rc::detail::TestParams params;
  params.seed = run.seed;
  params.maxSuccess = run.count;
  const auto result = rc::detail::checkTestable(std::forward<Testable>(testable), metadata, params);
  if (result.template is<rc::detail::SuccessResult>()) return true;
  std::ostringstream message;
  rc::detail::printResultMessage(result, message);
  ADD_FAILURE() << message.str();
  return false;
}

}  // namespace tovu::testing::mail_parts

#endif  // TOVU_TESTS_SUPPORT_MAIL_PARTS_PROPERTY_H_
