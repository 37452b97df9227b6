// The MCP registration status of each client as its own file and programs
// give it, and the report built from them.
#include "desktop/mcp_setup/status.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/json/write.h"
#include "support/mcp_home.h"

namespace tovu::desktop::mcp_setup {
namespace {

TEST(Status, RulesAsATable) {
  struct Case {
    std::string name;
    Client client;
    std::map<std::string, std::string> files;  // under home; "@cli" stands for the tool's path
    std::vector<std::string> programs;
    std::string status;
    // Last and defaulted, so only the row that needs the app has to mention it.
    bool cursor_app = false;
  };
  // This is the full entry, with type and an empty env. The Cursor row further down has only
  // command and args and still counts as installed.
  const std::string claude_entry = R"({"mcpServers":{"tovu":{"type":"stdio","command":"@cli","args":["mcp"],"env":{}}}})";
  // How the rows divide: "installed" is an entry in the expected form, "manual" still runs the
  // tool with just `mcp` but differs, as by an extra member, and "custom" runs something else, has
  // more arguments or is switched off. So "enabled":false gives custom, while "enabled":"no" is
  // not a real false and stays manual. "invalid" covers files that do not parse or have the wrong
  // shape. Without an entry, finding the client decides between "available" and "missing".
  const std::vector<Case> cases = {
      {"no program, no file", Client::codex, {}, {}, "missing"},
      {"program, no file", Client::codex, {}, {"codex"}, "available"},
      {"claude entry with the program", Client::claude, {{".claude.json", claude_entry}}, {"claude"}, "installed"},
      {"claude entry without the program", Client::claude, {{".claude.json", claude_entry}}, {}, "manual"},
      {"codex entry", Client::codex,
       {{".codex/config.toml", "[mcp_servers.tovu]\ncommand = \"@cli\"\nargs = [\"mcp\"]\n"}}, {"codex"}, "installed"},
      {"codex entry with one more member", Client::codex,
       {{".codex/config.toml", "[mcp_servers.tovu]\ncommand = \"@cli\"\nargs = [\"mcp\"]\nstartup_timeout_sec = 5\n"}},
       {"codex"}, "manual"},
      {"codex entry with a date", Client::codex,
       {{".codex/config.toml", "[mcp_servers.tovu]\ncommand = \"tovu\"\nargs = [\"mcp\"]\nsince = 2026-11-14\n"}},
       {"codex"}, "manual"},
      {"tovu mcp", Client::claude, {{".claude.json", R"({"mcpServers":{"tovu":{"command":"tovu","args":["mcp"]}}})"}},
       {"claude"}, "manual"},
      {"tovu mcp switched off", Client::claude,
       {{".claude.json", R"({"mcpServers":{"tovu":{"command":"tovu","args":["mcp"],"enabled":false}}})"}}, {"claude"},
       "custom"},
      {"tovu mcp enabled a text", Client::claude,
       {{".claude.json", R"({"mcpServers":{"tovu":{"command":"tovu","args":["mcp"],"enabled":"no"}}})"}}, {"claude"},
       "manual"},
      {"more arguments", Client::claude,
       {{".claude.json", R"({"mcpServers":{"tovu":{"command":"@cli","args":["mcp","x"]}}})"}}, {"claude"}, "custom"},
      {"another program", Client::cursor,
       {{".cursor/mcp.json", R"({"mcpServers":{"tovu":{"command":"/usr/bin/other","args":["mcp"]}}})"}}, {}, "custom"},
      {"entry not an object", Client::cursor, {{".cursor/mcp.json", R"({"mcpServers":{"tovu":"x"}})"}}, {}, "custom"},
      {"other servers only", Client::claude, {{".claude.json", R"({"mcpServers":{"x":{}}})"}}, {"claude"}, "available"},
      {"TOML syntax error", Client::codex, {{".codex/config.toml", "[mcp_servers\n"}}, {"codex"}, "invalid"},
      {"TOML not UTF-8", Client::codex, {{".codex/config.toml", "a = \"\xff\"\n"}}, {"codex"}, "invalid"},
      {"mcp_servers a text", Client::codex, {{".codex/config.toml", "mcp_servers = \"x\"\n"}}, {"codex"}, "invalid"},
      {".claude.json an array", Client::claude, {{".claude.json", "[]"}}, {"claude"}, "invalid"},
      {"mcpServers an array", Client::claude, {{".claude.json", R"({"mcpServers":[]})"}}, {"claude"}, "invalid"},
      {"Cursor app in the home's Applications", Client::cursor, {}, {}, "available", true},
      {"Cursor program", Client::cursor, {}, {"cursor"}, "available"},
      {"Cursor entry, Cursor nowhere", Client::cursor,
       {{".cursor/mcp.json", R"({"mcpServers":{"tovu":{"args":["mcp"],"command":"@cli"}}})"}}, {}, "installed"},
      {"Cursor entry with a repeated key", Client::cursor,
       {{".cursor/mcp.json", R"({"mcpServers":{"tovu":{"args":["mcp"],"command":"@cli","command":"@cli"}}})"}}, {},
       "invalid"},
  };
  for (const Case& c : cases) {
    // Each row gets a home of its own, so files and programs from one row cannot affect the next.
    testing::McpHome h;
    for (const auto& [path, text] : c.files) {
      std::string bytes = text;
      // Replaces every "@cli", twice in the row with the repeated key. The search starts over each
      // time, so it ends only because the tool's path does not itself contain "@cli".
      for (std::size_t at; (at = bytes.find("@cli")) != std::string::npos;) bytes.replace(at, 4, h.local.cli);
      h.write(path, bytes);
    }
    // The programs have no content: they need to be found, not run.
    for (const std::string& name : c.programs) h.program(name, "");
    if (c.cursor_app) std::filesystem::create_directories(h.home / "Applications/Cursor.app");
    // Compared as text, so a failure shows the status by name along with the row's.
    EXPECT_EQ(status_text(h.local.status(c.client)), c.status) << c.name;
  }
  // A linked .cursor folder cannot be judged.
  testing::McpHome h;
  // The file behind the link is well-formed JSON, so the link is the reason for the invalid
  // status.
  h.write("real/mcp.json", "{}");
  std::filesystem::create_directory_symlink(h.home / "real", h.home / ".cursor");
  EXPECT_EQ(h.local.status(Client::cursor), Status::invalid);
}

// Nothing is set up here, so this fixes the shape of the report as well as its values.
TEST(Status, TheReportOfAnEmptyHome) {
  testing::McpHome h;
  auto report = mcp_setup::report(h.local);
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(*report->find("command")->as_string(), h.local.cli);
  EXPECT_EQ(json::write_compact(*report->find("args")), R"(["mcp"])");
  EXPECT_EQ(*report->find("codex_config")->as_string(), (h.home / ".codex/config.toml").native());
  for (std::string_view client : {"codex", "claude", "cursor"}) {
    EXPECT_EQ(*report->find(client)->as_string(), "missing") << client;
    // Hooks are judged apart from the client: they can be installed even where the client itself
    // is missing.
    EXPECT_EQ(*report->find("hooks")->find(client)->find("status")->as_string(), "available") << client;
  }
  // The seven are command, args, codex_config, the three clients and hooks; a new member must be
  // added here and checked above.
  EXPECT_EQ(report->as_object()->size(), 7u);

  // The byte 0xFF never occurs in UTF-8. A Linux path may hold it, but JSON text may not, so the
  // whole report fails and the path is not altered to fit.
  h.local.codex_home = std::string("/tmp/codex\xff");
  EXPECT_EQ(mcp_setup::report(h.local).error().message, "path contains invalid UTF-8 characters");
}

}  // namespace
}  // namespace tovu::desktop::mcp_setup
