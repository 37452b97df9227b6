/*
 * Checks, row by row, how a request is turned into the configuration item and the revision it
 * expects to find. Each row holds a method, its params as JSON text and an optional revision given
 * beside the params. The describe function builds a Request from the row, calls
 * configuration_expectation and folds the refusal, the absent expectation and the named item into
 * one string, which the test compares with the row's answer. No server or socket takes part.
 */
#include "control/server/configuration.h"

#include <gtest/gtest.h>

#include "base/json/parse.h"

namespace tovu::control::server {
namespace {

// An empty expected_revision means that the request brings no revision beside its params; the
// params may still hold one inside the item.
struct Case {
  std::string method;
  std::string params;
  std::optional<std::uint64_t> expected_revision;
  std::string answer;  // "none", "kind/id@revision" or the error message
};

std::string describe(const Case& c) {
  Request request;
  request.method = c.method;
  request.params = *json::parse(c.params);
  request.expected_revision = c.expected_revision;
  auto outcome = configuration_expectation(request);
  // The outcome is a result around an optional, so the order of the tests matters: first a
  // refusal, then an accepted request that has nothing to compare, and only then the item itself.
  if (!outcome) return std::string(outcome.error().message);
  if (!*outcome) return "none";
  return (*outcome)->kind + "/" + (*outcome)->id + "@" + std::to_string((*outcome)->revision);
}

// A revision may stand in the item, beside the params or in both, and two must agree: 7 with 7
// passes, 7 with 8 conflicts. The values 7.0 and -1 count as no revision. A new rule without an id
// expects nothing, whereas a source with an empty id is refused.
TEST(ConfigurationExpectation, NamesTheItemAndRevisionOrRefuses) {
  const std::string id129(129, 'a');
  const Case cases[] = {
      {"save_source", R"({"source":{"id":"s1","revision":7}})", std::nullopt, "source/s1@7"},
      {"save_source", R"({"source":{"id":"s1","revision":7}})", 7, "source/s1@7"},
      {"save_source", R"({"source":{"id":"s1","revision":7}})", 8, "Conflicting configuration revisions"},
      {"save_source", R"({"source":{"id":"s1","revision":7.0}})", std::nullopt,
       "Read the configuration and supply its draft revision before saving"},
      {"save_source", R"({"source":{"id":"s1","revision":-1}})", std::nullopt,
       "Read the configuration and supply its draft revision before saving"},
      {"delete_source", R"({"id":"s1"})", std::nullopt,
       "Read the configuration and supply its draft revision before saving"},
      {"delete_source", R"({"id":"s1"})", 3, "source/s1@3"},
      {"save_source", R"({"source":{"id":")" + id129 + R"(","revision":1}})", std::nullopt,
       "Configuration ID required"},
      {"save_source", R"({"source":{"id":"","revision":1}})", std::nullopt, "Configuration ID required"},
      {"save_automation", R"({"rule":{"name":"new"}})", std::nullopt, "none"},
      {"save_automation", R"({"rule":{"id":"r1","revision":2}})", std::nullopt, "automation_rule/r1@2"},
      {"mail_setup", R"({"save":false,"draft":{"id":"d"}})", std::nullopt, "none"},
      {"mail_setup", R"({"draft":{"id":"d"}})", std::nullopt, "none"},
      {"mail_setup", R"({"save":true,"draft":{"id":"d","revision":4}})", std::nullopt, "source/d@4"},
      {"save_notification_apps", R"({})", std::nullopt, "none"},
      {"save_notification_apps", R"({"source_id":"n"})", 1, "source/n@1"},
      {"save_secret", R"({"name":"github"})", 1, "Configuration ID required"},
      {"save_secret", R"({"name":"summary"})", 5, "credential/summary@5"},
      {"update_settings", R"({})", 5, "none"},
  };
  // The first three rows print the same method and params on failure, as they differ only in
  // expected_revision; their answers tell them apart.
  for (const auto& c : cases) EXPECT_EQ(describe(c), c.answer) << c.method << " " << c.params;
}

}  // namespace
}  // namespace tovu::control::server
