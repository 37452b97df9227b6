/*
 * Classifies, edits and describes the hook files of three clients. Everything turns on the entry
 * hook_entry builds for an event: inspect looks for it by equality, plan adds or removes it in the
 * parsed document, and hook_options shows it as a preview. A change runs plan, which reads and
 * decides without writing, and then apply, which saves the old bytes before it replaces the file.
 */
#include "desktop/mcp_setup/hooks/hooks.h"

#include <array>
#include <cstddef>
#include <system_error>
#include <utility>
#include <vector>

#include "base/json/write.h"
#include "base/text/utf8.h"
#include "base/uuid.h"
#include "storage/private_files.h"

namespace tovu::desktop::mcp_setup::hooks {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 5> kCodexEvents{"UserPromptSubmit", "PermissionRequest", "Stop", "Interrupt",
                                                       "SessionEnd"};
constexpr std::array<std::string_view, 7> kClaudeEvents{"UserPromptSubmit", "PermissionRequest", "Notification",
                                                        "Stop",             "StopFailure",       "Interrupt",
                                                        "SessionEnd"};
constexpr std::array<std::string_view, 2> kCursorEvents{"stop", "sessionEnd"};

// Claude Code asks the hook on these notifications only.
constexpr std::string_view kNotificationMatcher = "elicitation_dialog|elicitation_url_dialog|agent_needs_input";
constexpr std::uint64_t kHookTimeout = 2;

bool is_word_byte(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Splits the text into runs of ASCII letters and digits and compares the four-byte ones in lower
// case. "/opt/TOVU/run" and "tovu-old" match, while "tovu2" is a run of five and "mytovu" one of
// six, so neither does.
bool names_tool(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    while (start < text.size() && !is_word_byte(static_cast<unsigned char>(text[start]))) ++start;
    std::size_t end = start;
    while (end < text.size() && is_word_byte(static_cast<unsigned char>(text[end]))) ++end;
    if (end - start == 4) {
      std::string word(text.substr(start, 4));
      for (char& c : word) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      }
      if (word == "tovu") return true;
    }
    start = end;
  }
  return false;
}

}  // namespace

// Codex's file follows codex_home, which the environment can move; the other two sit at fixed
// places below the home folder.
fs::path hook_file(const Local& local, Client client) {
  switch (client) {
    case Client::codex:
      return local.codex_home / "hooks.json";
    case Client::claude:
      return local.home / ".claude/settings.json";
    case Client::cursor:
      return local.home / ".cursor/hooks.json";
  }
  return {};
}

std::span<const std::string_view> events(Client client) {
  switch (client) {
    case Client::codex:
      return kCodexEvents;
    case Client::claude:
      return kClaudeEvents;
    case Client::cursor:
      return kCursorEvents;
  }
  return {};
}

std::string shell_words(std::span<const std::string> words) {
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty()) line.push_back(' ');
    line.push_back('\'');
    for (char c : word) {
      if (c == '\'') {
        // A single-quoted shell word cannot contain a single quote, so the word is closed, an
        // escaped quote added and the word reopened: o'n becomes 'o'\''n'. An empty word still
        // yields '' and keeps its place as an argument.
        line += "'\\''";
      } else {
        line.push_back(c);
      }
    }
    line.push_back('\'');
  }
  return line;
}

std::string command_line(const Local& local, Client client) {
  const std::array<std::string, 3> words{local.cli, "hook", std::string(wire_name(client))};
  return shell_words(words);
}

// inspect and plan compare this value as a whole. If its shape, timeout or command changes,
// entries already in users' files stop being equal; they still name the tool, so those files turn
// from installed to custom and can no longer be removed from here.
json::Value hook_entry(const Local& local, Client client, std::string_view event) {
  json::Object entry;
  if (client == Client::cursor) {
    entry.emplace("command", command_line(local, client));
    return json::Value(std::move(entry));
  }
  json::Object handler;
  handler.emplace("type", "command");
  handler.emplace("timeout", kHookTimeout);
  if (client == Client::claude) {
    handler.emplace("command", local.cli);
    // Claude's handler holds the program and its arguments apart, so the path goes in unquoted;
    // the other two clients get one quoted command line.
    handler.emplace("args", json::Value::array({"hook", "claude"}));
    if (event == "Notification") entry.emplace("matcher", kNotificationMatcher);
  } else {
    handler.emplace("command", command_line(local, client));
  }
  entry.emplace("hooks", json::Value::array({json::Value(std::move(handler))}));
  return json::Value(std::move(entry));
}

// Walks arrays and objects to any depth, so a command nested in a handler list is found too. Text
// under other keys, such as a description that mentions the tool, does not count.
bool refers_to_cli(const json::Value& value) {
  if (const json::Array* items = value.as_array()) {
    for (const json::Value& item : *items) {
      if (refers_to_cli(item)) return true;
    }
    return false;
  }
  if (const json::Object* members = value.as_object()) {
    for (const auto& [key, member] : *members) {
      if (key == "command" || key == "commandWindows") {
        if (const std::string* text = member.as_string(); text && names_tool(*text)) return true;
      } else if (refers_to_cli(member)) {
        return true;
      }
    }
  }
  return false;
}

// Works on a parsed copy, so the defaults filled in here reach the disk only if plan goes on to
// write the document. No file is treated as an empty object and comes out as available.
Result<Inspection> inspect(const Local& local, Client client, const std::optional<std::string>& content) {
  Inspection inspection;
  if (!content) {
    inspection.document = json::Value::object();
  } else {
    auto parsed = parse_rewritable(*content);
    if (!parsed) return fail(std::string(kInvalidFile));
    inspection.document = std::move(*parsed);
  }
  json::Object* document = inspection.document.as_object();
  if (!document) return fail(std::string(kNotAnObject));
  if (client == Client::cursor) {
    // A missing version becomes 1, and any other value is refused, since the entries are built for
    // that format alone.
    auto version = document->try_emplace("version", json::Value(1)).first;
    if (version->second != json::Value(1)) return fail(std::string(kUnsupportedVersion));
  }
  auto hooks_member = document->try_emplace("hooks", json::Value::object()).first;
  const json::Object* hooks = hooks_member->second.as_object();
  if (!hooks) return fail(std::string(kInvalidHooks));

  std::size_t matches = 0;
  for (std::string_view event : events(client)) {
    auto found = hooks->find(event);
    // An absent event is no error; it only keeps the count below the number of events.
    if (found == hooks->end()) continue;
    const json::Array* entries = found->second.as_array();
    if (!entries) return fail(std::string(kNotAList));
    const json::Value ours = hook_entry(local, client, event);
    for (const json::Value& entry : *entries) {
      // Equality is tested first because our own entry names the tool as well and would otherwise
      // be taken for a foreign one. Entries that do not mention the tool are passed over.
      if (entry == ours) {
        ++matches;
      } else if (refers_to_cli(entry)) {
        inspection.status = Status::custom;
        return inspection;
      }
    }
  }
  if (matches == 0) {
    inspection.status = Status::available;
  } else if (matches != events(client).size()) {
    inspection.status = Status::custom;
  } else {
    inspection.status = Status::installed;
    // The count alone does not prove one entry per event. With Codex's five events, two copies
    // under "Stop" and none under "Interrupt" also make five, so each event is checked for an
    // entry of its own; here "Interrupt" has none and the status becomes custom.
    for (std::string_view event : events(client)) {
      auto found = hooks->find(event);
      const json::Value ours = hook_entry(local, client, event);
      bool held = false;
      if (found != hooks->end()) {
        for (const json::Value& entry : *found->second.as_array()) held = held || entry == ours;
      }
      if (!held) {
        inspection.status = Status::custom;
        break;
      }
    }
  }
  return inspection;
}

Result<Edit> plan(const Local& local, bool install, Client client) {
  Edit edit{.file = hook_file(local, client)};
  auto content = read_config(edit.file);
  if (!content) return fail(std::string(kCannotRead));
  edit.before = std::move(*content);
  auto inspected = inspect(local, client, edit.before);
  if (!inspected) return fail(std::move(inspected.error()));
  // Installing starts only from available and removing only from installed, so a partial,
  // duplicated or hand-edited set is never touched.
  if (inspected->status != (install ? Status::available : Status::installed)) return fail(std::string(kReview));

  // The dereferences here and in the loop rely on inspect having succeeded: it made sure that the
  // document and "hooks" are objects and that each present event of this client holds a list.
  json::Object& document = *inspected->document.as_object();
  json::Object& hooks = *document.find("hooks")->second.as_object();
  for (std::string_view event : events(client)) {
    const json::Value ours = hook_entry(local, client, event);
    // Appending to the existing list keeps the user's own hooks for the event, ahead of ours.
    auto member = hooks.try_emplace(std::string(event), json::Value::array()).first;
    json::Array& entries = *member->second.as_array();
    if (install) {
      entries.push_back(ours);
    } else {
      std::erase(entries, ours);
      // Lists left empty go, and so does "hooks" itself below once nothing remains in it. Events
      // with other hooks stay, as does Cursor's "version".
      if (entries.empty()) hooks.erase(member);
    }
  }
  if (hooks.empty()) document.erase("hooks");
  edit.after = json::write_pretty(inspected->document);
  return edit;
}

Result<void> apply(const Edit& edit) {
  std::error_code error;
  fs::create_directories(edit.file.parent_path(), error);
  if (error) return fail(std::string(kCannotCreateDirectory));
  // The backup comes before the replacement, and a failure here returns with the hook file
  // untouched. Without an earlier file there is nothing to keep.
  if (edit.before) {
    auto name = uuid::generate_v4_hyphenated();
    if (!name) return fail(std::move(name.error()));
    const fs::path backup = edit.file.parent_path() / (".tovu-" + *name + ".bak");
    if (auto kept = storage::private_files::write_atomic(backup, *edit.before, std::nullopt); !kept) {
      return fail(std::move(kept.error()));
    }
  }
  // `before` is the content the file must still have; if the write is refused, the backup just
  // made stays.
  return storage::private_files::write_atomic(edit.file, edit.after, edit.before);
}

}  // namespace tovu::desktop::mcp_setup::hooks

namespace tovu::desktop::mcp_setup {

namespace fs = std::filesystem;

// An error from plan returns before any folder, backup or file is written.
Result<void> Local::change_hooks(bool install, Client client) const {
  auto edit = hooks::plan(*this, install, client);
  if (!edit) return fail(std::move(edit.error()));
  return hooks::apply(*edit);
}

// Builds one object keyed by client name, without changing any file. A file that cannot be read or
// classified does not fail the answer: its status stays invalid, and its events and preview are
// listed all the same.
Result<json::Value> Local::hook_options() const {
  json::Object options;
  for (Client client : {Client::claude, Client::codex, Client::cursor}) {
    const fs::path file = hooks::hook_file(*this, client);
    // The path goes into a JSON string, so one that is not UTF-8 fails the whole answer, not just
    // this client's part.
    if (!text::is_valid_utf8(file.native())) return fail(std::string(hooks::kPathNotUtf8));
    Status status = Status::invalid;
    if (auto content = read_config(file)) {
      if (auto inspected = hooks::inspect(*this, client, *content)) status = inspected->status;
    }
    json::Array names;
    json::Object preview;
    for (std::string_view event : hooks::events(client)) {
      names.emplace_back(event);
      preview.emplace(std::string(event), json::Value::array({hooks::hook_entry(*this, client, event)}));
    }
    json::Object option;
    option.emplace("events", std::move(names));
    option.emplace("path", file.native());
    option.emplace("preview", std::move(preview));
    option.emplace("status", status_text(status));
    options.emplace(std::string(wire_name(client)), std::move(option));
  }
  return json::Value(std::move(options));
}

}  // namespace tovu::desktop::mcp_setup
