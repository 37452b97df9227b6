/*
 * Checks the tool list offered to an agent: which tools appear for a given permission answer, and
 * what their input schemas say. The first test runs several permission answers through
 * `tools_manifest` and applies general rules to each tool it returns, using `is_writing_tool` to
 * decide which ones must take an idempotency key. The second grants every permission and compares
 * chosen schemas with literal JSON, finding the tools by position. A change in tool order
 * therefore affects both tests.
 */
#include "mcp/manifest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mcp/results.h"
#include "mcp/json_text.h"

namespace tovu::mcp {
namespace {

TEST(McpManifest, TheToolsFollowThePermissionAnswer) {
  struct Case {
    std::string_view permissions;
    std::vector<std::string> tools;
  };
  // Speaking needs no permission. The others need the boolean true, so the text "true" and the
  // number 1 grant nothing. The order is fixed and not grouped by family: with everything granted,
  // tovu_reminder_action comes last, after the presence and playback tools.
  const Case cases[] = {
      {"null", {"tovu_speak"}},
      {R"({"reminders":false,"presence":false,"playback":false})", {"tovu_speak"}},
      {R"({"reminders":true,"presence":false,"playback":false})",
       {"tovu_speak", "tovu_create_reminder", "tovu_list_reminders", "tovu_reminder_action"}},
      {R"({"reminders":"true","presence":1,"playback":true})", {"tovu_speak", "tovu_playback_control"}},
      {R"({"reminders":true,"presence":true,"playback":true})",
       {"tovu_speak", "tovu_create_reminder", "tovu_list_reminders", "tovu_presence_status", "tovu_playback_control",
        "tovu_reminder_action"}},
  };
  for (const Case& c : cases) {
    const json::Value manifest = tools_manifest(parsed(c.permissions));
    ASSERT_EQ(manifest.as_object()->size(), 1u);
    std::vector<std::string> names;
    for (const json::Value& tool : *manifest.find("tools")->as_array()) {
      names.push_back(*tool.find("name")->as_string());
      // Exactly three members: `name`, `description` and `inputSchema`. An extra one would fail
      // here even if its content were harmless.
      EXPECT_EQ(tool.as_object()->size(), 3u);
      const json::Value& schema = *tool.find("inputSchema");
      EXPECT_EQ(*schema.find("type"), json::Value("object"));
      EXPECT_EQ(*schema.find("additionalProperties"), json::Value(false)) << names.back();
      const json::Value* key = schema.find("properties")->find("idempotency_key");
      // Holds in both directions: a writing tool without the key fails, and so does a reading tool
      // that offers it.
      EXPECT_EQ(key != nullptr, is_writing_tool(names.back())) << names.back();
      if (key) {
        EXPECT_EQ(*key, parsed(R"({"type":"string","minLength":1,"maxLength":80,)"
                               R"("description":"Stable ID for retries of this one request."})"));
      }
      // `required` may be absent, as in the schema for listing reminders, where each parameter is
      // optional.
      const json::Value* required = schema.find("required");
      if (required) {
        for (const json::Value& name : *required->as_array()) {
          // The key has to stay optional because a call without one is given a fresh UUID by
          // `write_request_key`.
          EXPECT_NE(name, json::Value("idempotency_key"));
          // A required name has to be declared as a property as well. With `additionalProperties`
          // false, an undeclared one would make the schema impossible to satisfy.
          EXPECT_TRUE(schema.find("properties")->find(*name.as_string())) << names.back();
        }
      }
    }
    // Compares the names in order, not as a set.
    EXPECT_EQ(names, c.tools) << c.permissions;
  }
}

TEST(McpManifest, TheSchemasAreTheOnesTheAgentReads) {
  const json::Value all = tools_manifest(parsed(R"({"reminders":true,"presence":true,"playback":true})"));
  // A reference into `all`, which must stay alive while the tools are read. The positions follow
  // the full list of the test above: 0 speak, 1 create, 2 list, 3 presence, 4 playback, 5 reminder
  // action.
  const json::Array& tools = *all.find("tools")->as_array();
  EXPECT_EQ(tools[0], parsed(R"({"name":"tovu_speak","description":"Queue exact speech text for TOVU Desktop to )"
                             R"(speak aloud (or display via caption HUD according to user settings).",)"
                             R"("inputSchema":{"type":"object","additionalProperties":false,"required":["text"],)"
                             R"("properties":{"text":{"type":"string","description":"Exact text TOVU should )"
                             R"(speak to the user (1-10000 chars)."},"project":{"type":"string","maxLength":48,)"
                             R"("description":"Short non-sensitive project label, never a path."},)"
                             R"("idempotency_key":{"type":"string","minLength":1,"maxLength":80,)"
                             R"("description":"Stable ID for retries of this one request."}}}})"));
  // `at` states no type, because a timestamp text and a number of milliseconds are both allowed;
  // `parse_due_ms` sorts them out.
  EXPECT_EQ(*tools[1].find("inputSchema")->find("properties")->find("at"),
            parsed(R"({"description":"Due time as RFC3339 timestamp (e.g. '2026-12-03T15:30:00+08:00') or Unix )"
                   R"(epoch milliseconds."})"));
  EXPECT_EQ(*tools[2].find("inputSchema"),
            parsed(R"({"type":"object","additionalProperties":false,"properties":{"offset":{"type":"integer",)"
                   R"("minimum":0},"limit":{"type":"integer","minimum":1,"maximum":100}}})"));
  // A tool without parameters still carries an empty `properties` object, which the first test
  // relies on when it looks for the key.
  EXPECT_EQ(*tools[3].find("inputSchema"), parsed(R"({"type":"object","additionalProperties":false,"properties":{}})"));
  EXPECT_EQ(*tools[4].find("inputSchema")->find("properties")->find("action")->find("enum"),
            parsed(R"(["check_and_speak","pause","resume","skip","stop","mute","unmute"])"));
  EXPECT_EQ(*tools[5].find("inputSchema")->find("required"), parsed(R"(["id","action"])"));
  EXPECT_EQ(*tools[5].find("inputSchema")->find("properties")->find("action")->find("enum"),
            parsed(R"(["snooze","handled","cancel"])"));
}

}  // namespace
}  // namespace tovu::mcp
