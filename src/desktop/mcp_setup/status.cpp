/*
 * Judges each client's MCP registration from that client's own configuration file and gathers the
 * results into the report. The file is first reduced to unreadable, no entry, or the entry found;
 * Local::status then compares the entry with the exact one the GUI expects, and after that with
 * the looser hand-made form. No result is kept, so every call reads the files again.
 */
#include "desktop/mcp_setup/status.h"

#include <optional>
#include <string>
#include <utility>

#include "base/json/parse.h"
#include "base/text/utf8.h"
#include "base/toml/read.h"
#include "desktop/mcp_setup/hooks/hooks.h"

namespace tovu::desktop::mcp_setup {

namespace fs = std::filesystem;

namespace {

// The registration found in a client's file: none, the entry, or a file
// that cannot be judged.
struct Entry {
  // Must be looked at before `value`: an unreadable file also has no value and would otherwise
  // pass for one without a registration.
  bool readable = true;
  std::optional<json::Value> value{};
};

Entry registration(const Local& local, Client client) {
  auto content = read_config(config_file(local, client));
  if (!content) return Entry{.readable = false};
  if (!*content) return Entry{};
  // A placeholder error that each of the three branches replaces.
  Result<json::Value> document = fail("unread");
  std::string_view servers_key = "mcpServers";
  if (client == Client::codex) {
    if (!text::is_valid_utf8(**content)) return Entry{.readable = false};
    document = toml::parse(**content);
    servers_key = "mcp_servers";
  } else if (client == Client::cursor) {
    // Read as strictly as for a rewrite, so a file with a repeated key is already `invalid` here
    // and change_server refuses to touch it.
    document = parse_rewritable(**content);
  } else {
    document = json::parse(**content);
  }
  if (!document || !document->is_object()) return Entry{.readable = false};
  const json::Value* servers = document->find(servers_key);
  if (!servers) return Entry{};
  if (!servers->is_object()) return Entry{.readable = false};
  const json::Value* entry = servers->find(kServerName);
  if (!entry) return Entry{};
  return Entry{.value = *entry};
}

// A registration of the tool made by hand: `cli mcp` or `tovu mcp`, not
// switched off.
bool made_by_hand(const Local& local, const json::Value& entry) {
  if (!entry.is_object()) return false;
  const json::Value* args = entry.find("args");
  // The whole array must match: ["mcp"] passes, while ["mcp", "x"] makes the entry `custom`.
  if (!args || *args != json::Value::array({"mcp"})) return false;
  if (const json::Value* enabled = entry.find("enabled"); enabled && enabled->as_bool() == false) return false;
  const json::Value* command = entry.find("command");
  const std::string* text = command ? command->as_string() : nullptr;
  return text && (*text == local.cli || *text == "tovu");
}

}  // namespace

fs::path config_file(const Local& local, Client client) {
  switch (client) {
    case Client::codex:
      return local.codex_home / "config.toml";
    case Client::claude:
      return local.home / ".claude.json";
    case Client::cursor:
      return local.home / ".cursor/mcp.json";
  }
  return {};
}

Status Local::status(Client client) const {
  const Entry entry = registration(*this, client);
  if (!entry.readable) return Status::invalid;
  if (!entry.value) return present(client) ? Status::available : Status::missing;
  if (*entry.value == server_entry(client)) {
    // Codex and Claude Code also need their program, since a removal has to run it. Without it
    // even an exact entry falls through to `manual` or `custom`.
    if (client == Client::cursor || program(client)) return Status::installed;
  }
  return made_by_hand(*this, *entry.value) ? Status::manual : Status::custom;
}

Result<json::Value> report(const Local& local) {
  const fs::path codex_config = local.codex_home / "config.toml";
  // Checked first because the path's raw bytes go into a JSON string below.
  if (!text::is_valid_utf8(codex_config.native())) return fail(std::string(hooks::kPathNotUtf8));
  auto hook_options = local.hook_options();
  if (!hook_options) return fail(std::move(hook_options.error()));
  json::Array args;
  for (std::string& word : Local::mcp_args()) args.emplace_back(std::move(word));
  json::Object report;
  report.emplace("command", local.cli);
  report.emplace("args", std::move(args));
  report.emplace("hooks", std::move(*hook_options));
  report.emplace("codex_config", codex_config.native());
  for (Client client : kClients) report.emplace(std::string(wire_name(client)), status_text(local.status(client)));
  return json::Value(std::move(report));
}

}  // namespace tovu::desktop::mcp_setup
