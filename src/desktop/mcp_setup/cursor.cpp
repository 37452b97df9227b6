// Cursor's MCP server file, which the GUI edits itself.
#include <system_error>
#include <utility>

#include "base/json/write.h"
#include "desktop/mcp_setup/manage_mcp.h"
#include "desktop/mcp_setup/status.h"
#include "storage/private_files.h"

namespace tovu::desktop::mcp_setup {

namespace fs = std::filesystem;

Result<void> Local::write_cursor(bool install) const {
  const fs::path file = config_file(*this, Client::cursor);
  auto content = read_config(file);
  if (!content) return fail(std::string(kCannotReadCursor));
  json::Value document = json::Value::object();
  if (*content) {
    // The whole document is written back later, so a file that does not parse, or whose top level
    // is not an object, is refused and left as it is.
    auto parsed = parse_rewritable(**content);
    if (!parsed || !parsed->is_object()) return fail(std::string(kInvalidCursorConfig));
    document = std::move(*parsed);
  }
  json::Object& root = *document.as_object();
  // try_emplace keeps an existing "mcpServers" member, so other servers survive, and adds an empty
  // object only when there is none.
  json::Value& servers_member = root.try_emplace("mcpServers", json::Value::object()).first->second;
  json::Object* servers = servers_member.as_object();
  if (!servers) return fail(std::string(kInvalidMcpServers));
  const json::Value ours = server_entry(Client::cursor);
  auto entry = servers->find(kServerName);
  // Installing needs the name to be free, and removing needs an entry equal to ours. A second
  // install or an edited entry therefore ends in kCursorChanged, before anything is written.
  if (install && entry == servers->end()) {
    servers->emplace(std::string(kServerName), ours);
  } else if (!install && entry != servers->end() && entry->second == ours) {
    servers->erase(entry);
  } else {
    return fail(std::string(kCursorChanged));
  }
  const std::string written = json::write_pretty(document);
  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  if (error) return fail(std::string(kCannotCreateCursorFolder));
  return storage::private_files::write_atomic(file, written, *content);
}

}  // namespace tovu::desktop::mcp_setup
