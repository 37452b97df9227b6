/*
 * Works out where the installed command line tool and the clients' programs are, and holds the
 * reading rules shared by the config editors. A Local is made from the deployment binding and a
 * copy of the environment variables, so its later lookups depend on its own fields and the file
 * system, not on the environment. The name tables here tie the client values to the words used in
 * JSON, commands and program lookups.
 */
#include "desktop/mcp_setup/local.h"

#include <sys/stat.h>

#include <cstdlib>
#include <utility>

#include "base/json/parse.h"
#include "base/text/utf8.h"
#include "platform/deployment/deployment.h"
#include "storage/private_files.h"

namespace tovu::desktop::mcp_setup {

namespace fs = std::filesystem;
namespace record = domain::record;

std::string_view wire_name(Client client) { return client_names().name_of(client); }

const record::Enum<Client>& client_names() {
  static const record::Enum<Client> names{
      {"codex", Client::codex}, {"claude", Client::claude}, {"cursor", Client::cursor}};
  return names;
}

std::string_view status_text(Status status) {
  switch (status) {
    case Status::available:
      return "available";
    case Status::installed:
      return "installed";
    case Status::missing:
      return "missing";
    case Status::custom:
      return "custom";
    case Status::manual:
      return "manual";
    case Status::invalid:
      return "invalid";
  }
  return "invalid";
}

const record::Table<Change>& change_table() {
  static const record::Table<Change> table{"Change",
                                           record::Unknown::skip,
                                           {record::required("client", &Change::client, client_names()),
                                            record::required("install", &Change::install)}};
  return table;
}

// An unset variable stays none, which from_binding tells apart from a value.
Variables Variables::current() {
  Variables variables;
  if (const char* path = std::getenv("PATH")) variables.path = path;
  if (const char* codex_home = std::getenv("CODEX_HOME")) variables.codex_home = codex_home;
  return variables;
}

Result<Local> Local::installed(const fs::path& data_dir) {
  auto binding = platform::deployment::read(data_dir);
  if (!binding) return fail(std::move(binding.error()));
  // The test for a binding comes first because the other two read through it.
  if (!*binding || (*binding)->phase != "ready" || (*binding)->development) {
    return fail(std::string(kNoInstalledPackage));
  }
  return from_binding(**binding, Variables::current());
}

Result<Local> Local::from_binding(const platform::deployment::Binding& binding, const Variables& variables) {
  const fs::path tool = binding.app / "Contents/MacOS/tovu";
  struct stat link {};
  struct stat target {};
  // lstat looks at the last path component itself and rejects a symbolic link there; stat then
  // confirms a regular file.
  if (::lstat(tool.c_str(), &link) != 0 || S_ISLNK(link.st_mode) || ::stat(tool.c_str(), &target) != 0 ||
      !S_ISREG(target.st_mode)) {
    return fail(std::string(kCliMissing));
  }
  if (!text::is_valid_utf8(tool.native())) return fail(std::string(kInvalidCliPath));

  Local local;
  local.home = binding.login_home;
  local.cli = tool.native();
  // Only an absolute CODEX_HOME counts; an empty or relative one falls back to .codex in the home
  // folder.
  if (variables.codex_home && variables.codex_home->starts_with('/')) {
    local.codex_home = *variables.codex_home;
  } else {
    local.codex_home = local.home / ".codex";
  }
  if (variables.path) {
    std::string_view rest = *variables.path;
    // Keeps absolute entries in their order: "/a::b:/c" gives /a and /c. The last entry has no
    // colon and must leave the loop before remove_prefix, since npos + 1 wraps to 0 and would
    // remove nothing.
    for (;;) {
      const std::size_t colon = rest.find(':');
      const std::string_view entry = rest.substr(0, colon);
      if (entry.starts_with('/')) local.search_path.emplace_back(entry);
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  for (fs::path fixed : {local.home / ".local/bin", local.home / ".npm-global/bin", fs::path("/opt/homebrew/bin"),
                         fs::path("/usr/local/bin"), fs::path("/Applications/Codex.app/Contents/Resources"),
                         local.home / "Applications/Codex.app/Contents/Resources"}) {
    // The fixed folders come after PATH, so a program found through PATH wins.
    local.search_path.push_back(std::move(fixed));
  }
  return local;
}

std::optional<fs::path> Local::program(Client client) const {
  for (const fs::path& directory : search_path) {
    fs::path candidate = directory / wire_name(client);
    std::error_code error;
    // The error_code overload makes a missing or unreadable folder count as no match instead of
    // throwing.
    if (fs::is_regular_file(candidate, error)) return candidate;
  }
  return std::nullopt;
}

// Cursor counts as present by its application folder alone, even when no cursor program is on the
// search path.
bool Local::present(Client client) const {
  if (client == Client::cursor) {
    std::error_code error;
    if (fs::is_directory("/Applications/Cursor.app", error)) return true;
    if (fs::is_directory(home / "Applications/Cursor.app", error)) return true;
  }
  return program(client).has_value();
}

std::vector<std::string> Local::mcp_args() { return {"mcp"}; }

// write_cursor recognises its entry by equality with this value, so a change here leaves earlier
// entries unrecognised.
json::Value Local::server_entry(Client client) const {
  json::Array args;
  for (std::string& word : mcp_args()) args.emplace_back(std::move(word));
  json::Object entry;
  entry.emplace("command", cli);
  entry.emplace("args", std::move(args));
  if (client == Client::claude) {
    entry.emplace("type", "stdio");
    entry.emplace("env", json::Value::object());
  }
  return json::Value(std::move(entry));
}

Result<std::optional<std::string>> read_config(const fs::path& path) {
  return storage::private_files::read(path, kConfigLimit);
}

// The parsed value is written back over the user's file, so input that might not survive the round
// trip is refused: of two equal keys only one could be kept, and a wide integer could lose digits.
Result<json::Value> parse_rewritable(std::string_view bytes) {
  return json::parse(bytes, json::ParseOptions{.refuse_duplicate_keys = true, .refuse_wide_integers = true});
}

}  // namespace tovu::desktop::mcp_setup
