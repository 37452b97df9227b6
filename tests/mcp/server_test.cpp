/*
 * Checks two decisions taken from a parsed MCP message: which agent client is speaking, and
 * whether the service's permissions are needed before the message can be handled. Each test walks
 * a table of raw JSON messages, parses them one by one and compares the decision with the expected
 * value. No process or service takes part, and a failure prints the message that caused it.
 */
#include "mcp/server.h"

#include <gtest/gtest.h>

#include "mcp/json_text.h"

namespace tovu::mcp {
namespace {

using domain::agent::Client;

TEST(McpServer, TheClientIsNamedByTheWordsInItsName) {
  struct Case {
    std::string_view message;
    Client client;
  };
  // A name with two known words still gets a single client: "claude via Codex" is codex, while
  // "cursor and claude" is claude. Upper and lower case are alike. A name that is empty, a number,
  // missing or outside clientInfo falls back to mcp.
  const Case cases[] = {
      {R"({"params":{"clientInfo":{"name":"Claude Code"}}})", Client::claude},
      {R"({"params":{"clientInfo":{"name":"claude-ai"}}})", Client::claude},
      {R"({"params":{"clientInfo":{"name":"CLAUDE"}}})", Client::claude},
      {R"({"params":{"clientInfo":{"name":"codex-mcp-client"}}})", Client::codex},
      {R"({"params":{"clientInfo":{"name":"claude via Codex"}}})", Client::codex},
      {R"({"params":{"clientInfo":{"name":"Cursor"}}})", Client::cursor},
      {R"({"params":{"clientInfo":{"name":"cursor and claude"}}})", Client::claude},
      {R"({"params":{"clientInfo":{"name":"CLAUDİ"}}})", Client::mcp},
      {R"({"params":{"clientInfo":{"name":"vscode"}}})", Client::mcp},
      {R"({"params":{"clientInfo":{"name":""}}})", Client::mcp},
      {R"({"params":{"clientInfo":{"name":7}}})", Client::mcp},
      {R"({"params":{"clientInfo":{}}})", Client::mcp},
      {R"({"params":{"clientInfo":"claude"}})", Client::mcp},
      {R"({"params":{"name":"claude"}})", Client::mcp},
      {R"({})", Client::mcp},
  };
  for (const Case& c : cases) EXPECT_EQ(client_of(parsed(c.message)), c.client) << c.message;
}

TEST(McpServer, OnlyToolListsAndCallsOfOtherToolsThanSpeechAskForPermissions) {
  struct Case {
    std::string_view message;
    bool needed;
  };
  // A call whose name is missing or not a string still needs the permissions; tovu_speak is the
  // exempt tool. The id plays no part, the method is matched with its case, and a batch array asks
  // for nothing.
  const Case cases[] = {
      {R"({"id":1,"method":"tools/list"})", true},
      {R"({"method":"tools/list"})", true},
      {R"({"id":1,"method":"tools/call","params":{"name":"tovu_list_reminders"}})", true},
      {R"({"id":1,"method":"tools/call","params":{"name":7}})", true},
      {R"({"id":1,"method":"tools/call"})", true},
      {R"({"id":1,"method":"tools/call","params":{"name":"tovu_speak"}})", false},
      {R"({"id":1,"method":"ping"})", false},
      {R"({"id":1,"method":"initialize"})", false},
      {R"({"id":1,"method":"TOOLS/LIST"})", false},
      {R"([{"id":1,"method":"tools/list"}])", false},
  };
  for (const Case& c : cases) EXPECT_EQ(needs_permissions(parsed(c.message)), c.needed) << c.message;
}

}  // namespace
}  // namespace tovu::mcp
