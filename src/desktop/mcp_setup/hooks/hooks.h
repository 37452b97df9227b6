// The clients' hook files as the GUI sees them: where each is, the entry the
// GUI installs for each event, how a file is classified, and the command
// line a client runs to reach `tovu hook <client>`.
//
//   auto inspected = hooks::inspect(local, Client::codex, bytes);   // document and status, or a message
//   local.change_hooks(true, Client::codex);                        // adds the entries, keeps a backup
//
// Files are read with read_config and parse_rewritable (local.h) and written
// with write_atomic: sorted keys, two-space indentation, refused when the
// file changed since it was read. Every change of an existing file first
// leaves its previous bytes in ".tovu-<uuid>.bak" beside it, which the GUI
// never deletes.
#ifndef TOVU_DESKTOP_MCP_SETUP_HOOKS_HOOKS_H_
#define TOVU_DESKTOP_MCP_SETUP_HOOKS_HOOKS_H_

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"
#include "desktop/mcp_setup/local.h"

namespace tovu::desktop::mcp_setup::hooks {

inline constexpr std::string_view kCannotRead = "Cannot read hook settings";
inline constexpr std::string_view kInvalidFile = "Invalid hook file";
inline constexpr std::string_view kNotAnObject = "Expected a hook settings object";
inline constexpr std::string_view kUnsupportedVersion = "Unsupported Cursor hook version";
inline constexpr std::string_view kInvalidHooks = "Invalid hooks";
inline constexpr std::string_view kNotAList = "Expected a hook list";
inline constexpr std::string_view kReview = "Review the existing TOVU hooks before making changes";
inline constexpr std::string_view kCannotCreateDirectory = "Cannot create hook directory";
inline constexpr std::string_view kPathNotUtf8 = "path contains invalid UTF-8 characters";

// The client's hook file.
std::filesystem::path hook_file(const Local& local, Client client);
// The client's events, in the order they are processed and listed.
std::span<const std::string_view> events(Client client);

// Each word in single quotes (a quote inside becomes '\''), joined by spaces.
std::string shell_words(std::span<const std::string> words);
// The hook command line of Codex and Cursor: 'cli' 'hook' 'client'.
std::string command_line(const Local& local, Client client);

// The unit that is added, recognised and removed for one event.
json::Value hook_entry(const Local& local, Client client, std::string_view event);

// Whether a value names the tool: a "command" or "commandWindows" text
// anywhere in it with the word "tovu" (ASCII letters and digits make words,
// case ignored).
bool refers_to_cli(const json::Value& value);

struct Inspection {
  json::Value document;  // with Cursor's "version" and "hooks" filled in
  Status status = Status::available;
};
// Classifies the file's content (none: no file) or answers its message.
Result<Inspection> inspect(const Local& local, Client client, const std::optional<std::string>& content);

// One hook change in two steps, which Local::change_hooks runs back to
// back: `plan` reads, classifies and edits the document; `apply` writes it
// (backup first when the file existed), refused when the file no longer
// holds `before`.
struct Edit {
  std::filesystem::path file;
  std::optional<std::string> before{};  // none: there was no file
  std::string after{};
};
Result<Edit> plan(const Local& local, bool install, Client client);
Result<void> apply(const Edit& edit);

}  // namespace tovu::desktop::mcp_setup::hooks

#endif  // TOVU_DESKTOP_MCP_SETUP_HOOKS_HOOKS_H_
