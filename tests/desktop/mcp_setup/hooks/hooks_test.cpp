// The clients' hook files on a temporary home: how each document is
// classified, what install and remove write (and back up), the quoting of
// the hook command line through a real shell, and a file that changes
// between the read and the write.
#include "desktop/mcp_setup/hooks/hooks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "base/process/process.h"
#include "support/mcp_home.h"

namespace tovu::desktop::mcp_setup::hooks {
namespace {

using namespace std::chrono_literals;

// A text that does not parse is recorded as a failure and answered with a default value, so the
// caller goes on without reading an empty result. A fatal assertion could not stand here, since it
// returns without a value.
json::Value parse(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? std::move(*value) : json::Value();
}

// The compact text serves twice: it is compared with literal expectations and spliced into the
// JSON documents built below.
std::string entry(const Local& local, Client client, std::string_view event) {
  return json::write_compact(hook_entry(local, client, event));
}

// "hooks" with the GUI's entry in every event of the client, `extra` in front of each array.
std::string installed_hooks(const Local& local, Client client, std::string_view extra = "") {
  // The object is put together as text. `extra` goes directly in front of the GUI's entry, so it
  // has to bring its own trailing comma, as `user` does in DocumentsAreClassified.
  std::string text = "{";
  for (std::string_view event : events(client)) {
    // At the first event the text is still just the opening brace, size 1, and gets no comma;
    // every later event finds it longer.
    if (text.size() > 1) text += ",";
    text += "\"" + std::string(event) + "\":[" + std::string(extra) + entry(local, client, event) + "]";
  }
  return text + "}";
}

// The status comes through hook_options, which answers for the three clients together. If that
// fails, "<failed>" is returned; it equals no expected status, so the comparison at the caller
// fails too.
std::string status_of(const Local& local, Client client) {
  auto options = local.hook_options();
  EXPECT_TRUE(options.has_value());
  if (!options) return "<failed>";
  return *options->find(wire_name(client))->find("status")->as_string();
}

// lstat describes the path itself and does not follow a link. The structure starts zeroed, so a
// path that is not there gives mode 0 and cannot pass for 0600. The mask drops the file type bits.
mode_t mode_of(const std::filesystem::path& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info.st_mode & 0777;
}

TEST(Hooks, EntriesAndTheCommandLineHaveTheClientsShapes) {
  testing::McpHome h;
  const std::string cli = h.local.cli;
  // Claude's entry keeps the program and its arguments apart, so the path stands there unquoted.
  // Codex and Cursor have one command text for a shell, in which every word is quoted. The
  // expected texts have their keys in sorted order because the writer puts them out that way.
  EXPECT_EQ(entry(h.local, Client::claude, "Stop"),
            R"({"hooks":[{"args":["hook","claude"],"command":")" + cli + R"(","timeout":2,"type":"command"}]})");
  EXPECT_EQ(entry(h.local, Client::claude, "Notification"),
            R"({"hooks":[{"args":["hook","claude"],"command":")" + cli +
                R"(","timeout":2,"type":"command"}],"matcher":"elicitation_dialog|elicitation_url_dialog|agent_needs_input"})");
  EXPECT_EQ(entry(h.local, Client::codex, "Stop"),
            R"({"hooks":[{"command":"')" + cli + R"(' 'hook' 'codex'","timeout":2,"type":"command"}]})");
  EXPECT_EQ(entry(h.local, Client::cursor, "stop"), R"({"command":"')" + cli + R"(' 'hook' 'cursor'"})");
  const std::vector<std::string> words{"/opt/x/tovu", "it's", ""};
  // A quote inside a word closes the quoted part, adds an escaped quote and opens a new part: it's
  // becomes 'it'\''s'. The empty word must stay as '' or the shell would drop that argument.
  EXPECT_EQ(shell_words(words), R"('/opt/x/tovu' 'it'\''s' '')");
  // These counts bear on files already written: a document with entries in only some of the events
  // is classified as custom, so a longer list changes the status of files installed with the
  // shorter one.
  EXPECT_EQ(events(Client::codex).size(), 5u);
  EXPECT_EQ(events(Client::claude).size(), 7u);
  EXPECT_EQ(events(Client::cursor).size(), 2u);
}

TEST(Hooks, RefersToTheToolByTheWordInCommandsOnly) {
  struct Case {
    std::string_view value;
    bool refers;
  };
  // The tool's name is matched without regard to case and only as a whole word, so tovu2 and
  // mytovu do not count. Only texts under "command" or "commandWindows" are looked at, at whatever
  // depth they stand. In the non-ASCII case the first word is no match, but the é ends the second
  // one after tovu, which makes it a match.
  const Case cases[] = {
      {R"({"command":"/usr/local/bin/TOVU hook claude"})", true},
      {R"([{"x":{"commandWindows":"C:\\tovu.exe"}}])", true},
      {R"({"command":"tovu"})", true},
      {R"({"command":"/opt/tovu2/run"})", false},
      {R"({"command":"mytovu"})", false},
      {R"({"command":"t\u00f6vu tovu\u00e9"})", true},  // non-ASCII separates words
      {R"({"command":["tovu"]})", false},               // not a text: not examined
      {R"({"args":["tovu"],"name":"tovu"})", false},
      {R"("tovu")", false},
  };
  for (const Case& c : cases) EXPECT_EQ(refers_to_cli(parse(c.value)), c.refers) << c.value;
}

// Four answers are told apart: available when no entry of the tool stands in the client's events,
// installed when each event has the GUI's exact entry, custom when the tool is named in some other
// way, and invalid when the document cannot be used.
TEST(Hooks, DocumentsAreClassified) {
  testing::McpHome h;
  const Local& l = h.local;
  const std::string user = R"({"hooks":[{"type":"command","command":"/usr/bin/notify"}]},)";
  // The Stop array is found by its key and first entry, and that entry is written twice. The
  // search has to hit: replace throws when handed the position of a failed find.
  const std::string codex_twice = [&] {
    std::string hooks = installed_hooks(l, Client::codex);
    const std::string stop = "\"Stop\":[" + entry(l, Client::codex, "Stop");
    hooks.replace(hooks.find(stop), stop.size(), stop + "," + entry(l, Client::codex, "Stop"));
    return hooks;
  }();
  std::string float_timeout = entry(l, Client::claude, "Stop");
  // The 11 is the length of "timeout":2 with its quotes, so exactly the key and the number are
  // exchanged.
  float_timeout.replace(float_timeout.find("\"timeout\":2"), 11, "\"timeout\":2.0");
  struct Case {
    std::string name;
    Client client;
    std::optional<std::string> document;  // none: no file
    std::string status;
  };
  // The tool named under "Other" leaves the file available, as that is not an event the GUI uses.
  // For Cursor a missing version is accepted, while 2 and also 1.0 are refused, so the number must
  // be the integer 1. The wide integer is 2 to the power of 64, one more than an unsigned 64-bit
  // integer can hold.
  const std::vector<Case> cases = {
      {"no file", Client::claude, std::nullopt, "available"},
      {"other settings", Client::claude, R"({"model":"x","hooks":{"Other":[{"command":"tovu"}]}})", "available"},
      {"the GUI's entries", Client::claude, R"({"hooks":)" + installed_hooks(l, Client::claude) + "}", "installed"},
      {"user handlers beside", Client::codex, R"({"hooks":)" + installed_hooks(l, Client::codex, user) + "}",
       "installed"},
      {"other shape naming the tool", Client::claude,
       R"({"hooks":{"Stop":[{"hooks":[{"type":"command","command":"/usr/local/bin/TOVU hook claude"}]}]}})", "custom"},
      {"twice in Stop", Client::codex, R"({"hooks":)" + codex_twice + "}", "custom"},
      {"some events only", Client::cursor, R"({"version":1,"hooks":{"stop":[)" + entry(l, Client::cursor, "stop") + "]}}",
       "custom"},
      {"timeout 2.0", Client::claude, R"({"hooks":{"Stop":[)" + float_timeout + "]}}", "custom"},
      {"Cursor without version", Client::cursor, R"({"hooks":)" + installed_hooks(l, Client::cursor) + "}", "installed"},
      {"Cursor version 2", Client::cursor, R"({"version":2})", "invalid"},
      {"Cursor version 1.0", Client::cursor, R"({"version":1.0})", "invalid"},
      {"not JSON", Client::codex, "{", "invalid"},
      {"an array", Client::codex, "[]", "invalid"},
      {"hooks a text", Client::codex, R"({"hooks":"x"})", "invalid"},
      {"event not a list", Client::codex, R"({"hooks":{"Stop":{}}})", "invalid"},
      {"a repeated key", Client::claude, R"({"model":"a","model":"b"})", "invalid"},
      {"a wide integer", Client::claude, R"({"n":18446744073709551616})", "invalid"},
  };
  for (const Case& c : cases) {
    const auto file = hook_file(l, c.client);
    std::filesystem::remove(file);
    // A case without a document leaves the path empty; the removal just above makes sure of that
    // and does no harm when there is no file.
    if (c.document) h.write(file, *c.document);
    EXPECT_EQ(status_of(l, c.client), c.status) << c.name;
    // The path must be free again after the last case, because create_symlink below throws when
    // something already stands at .claude/settings.json.
    std::filesystem::remove(file);
  }

  // A hook file that is a symbolic link, and one in a linked .cursor folder.
  h.write("real/settings.json", "{}");
  std::filesystem::create_directories(h.home / ".claude");
  std::filesystem::create_symlink(h.home / "real/settings.json", h.home / ".claude/settings.json");
  // The link leads to a readable JSON object, so it is the link and not the content that makes the
  // file invalid.
  EXPECT_EQ(status_of(l, Client::claude), "invalid");
  EXPECT_EQ(l.change_hooks(true, Client::claude).error().message, kCannotRead);
  h.write("elsewhere/hooks.json", R"({"version":1})");
  // The cases above left a real .cursor folder behind, and the link to a folder can only be made
  // once that is gone.
  std::filesystem::remove_all(h.home / ".cursor");
  std::filesystem::create_directory_symlink(h.home / "elsewhere", h.home / ".cursor");
  EXPECT_EQ(status_of(l, Client::cursor), "invalid");
  EXPECT_EQ(l.change_hooks(true, Client::cursor).error().message, kCannotRead);
}

TEST(Hooks, TheOptionsListEventsPathAndPreview) {
  testing::McpHome h;
  auto options = h.local.hook_options();
  ASSERT_TRUE(options.has_value());
  const json::Value* codex = options->find("codex");
  ASSERT_NE(codex, nullptr);
  EXPECT_EQ(json::write_compact(*codex->find("events")),
            R"(["UserPromptSubmit","PermissionRequest","Stop","Interrupt","SessionEnd"])");
  EXPECT_EQ(*codex->find("path")->as_string(), (h.home / ".codex/hooks.json").native());
  // The preview shows for each event the array that would be written, here with the single entry,
  // so the user sees the same value that install puts in the file.
  EXPECT_EQ(*codex->find("preview")->find("Stop"), json::Value::array({hook_entry(h.local, Client::codex, "Stop")}));
  EXPECT_EQ(*options->find("claude")->find("path")->as_string(), (h.home / ".claude/settings.json").native());
  EXPECT_EQ(*options->find("cursor")->find("path")->as_string(), (h.home / ".cursor/hooks.json").native());
  EXPECT_EQ(options->as_object()->size(), 3u);

  // The byte 0xff never occurs in UTF-8, so this path cannot be put into JSON text. One bad path
  // fails the options as a whole, for the other two clients as well.
  h.local.codex_home = std::string("/tmp/bad\xff");
  EXPECT_EQ(h.local.hook_options().error().message, kPathNotUtf8);
}

TEST(Hooks, InstallOnNoFileCreatesOnlyTheHooks) {
  testing::McpHome h;
  ASSERT_TRUE(h.local.change_hooks(true, Client::cursor).has_value());
  const auto written = h.read(".cursor/hooks.json");
  ASSERT_TRUE(written.has_value());
  // The expected document is parsed and written again, so the comparison takes key order and
  // indentation from the writer and not from this literal.
  json::Value expected = parse(R"({"version":1,"hooks":)" + installed_hooks(h.local, Client::cursor) + "}");
  EXPECT_EQ(*written, json::write_pretty(expected));
  EXPECT_TRUE(h.backups(".cursor").empty());
  EXPECT_EQ(mode_of(h.home / ".cursor/hooks.json"), 0600u);
  EXPECT_EQ(status_of(h.local, Client::cursor), "installed");
  // Installed twice is not available.
  EXPECT_EQ(h.local.change_hooks(true, Client::cursor).error().message, kReview);

  ASSERT_TRUE(h.local.change_hooks(false, Client::cursor).has_value());
  // Once its last event is gone, "hooks" itself is removed, while the version that install added
  // stays. This change had a file to replace, hence the one backup, where the install before it
  // had none.
  EXPECT_EQ(*h.read(".cursor/hooks.json"), "{\n  \"version\": 1\n}");
  EXPECT_EQ(h.backups(".cursor").size(), 1u);
  EXPECT_EQ(status_of(h.local, Client::cursor), "available");
}

TEST(Hooks, InstallAndRemoveKeepTheUsersSettingsAndHandlers) {
  testing::McpHome h;
  // Keys out of order and uneven spacing are deliberate input: the settings must survive as
  // values, though the file is laid out anew with sorted keys. The exact bytes live on only in the
  // backup.
  const std::string before = "{\"theme\": \"dark\",\n\"permissions\":{\"allow\":[\"Bash\"]}, \"big\": -12}";
  h.write(".claude/settings.json", before);
  ASSERT_TRUE(h.local.change_hooks(true, Client::claude).has_value());
  const std::string after_install = *h.read(".claude/settings.json");
  json::Value expected = parse(before);
  expected["hooks"] = parse(installed_hooks(h.local, Client::claude));
  EXPECT_EQ(after_install, json::write_pretty(expected));
  EXPECT_TRUE(after_install.starts_with("{\n  \"big\": -12,\n  \"hooks\": {\n    \"Interrupt\": ["));
  auto backups = h.backups(".claude");
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(h.read(backups[0]), before);
  EXPECT_EQ(mode_of(backups[0]), 0600u);
  EXPECT_EQ(mode_of(h.home / ".claude/settings.json"), 0600u);

  // The user adds handlers of their own to two events and another event.
  json::Value edited = parse(after_install);
  const json::Value mine = parse(R"({"hooks":[{"type":"command","command":"/usr/bin/say done"}]})");
  // The user's handler goes behind the GUI's entry in Stop and in front of it in SessionEnd, so
  // removal has to find its own entry by value and not by position.
  edited["hooks"]["Stop"].push_back(mine);
  edited["hooks"]["SessionEnd"].as_array()->insert(edited["hooks"]["SessionEnd"].as_array()->begin(), mine);
  edited["hooks"]["PreToolUse"] = json::Value::array({mine});
  h.write(".claude/settings.json", json::write_compact(edited));
  EXPECT_EQ(status_of(h.local, Client::claude), "installed");
  ASSERT_TRUE(h.local.change_hooks(false, Client::claude).has_value());
  json::Value left = parse(before);
  // Of the seven events, Stop and SessionEnd keep the user's handler. The other five arrays would
  // be empty and are dropped with their keys. PreToolUse was never the GUI's and is left as it
  // was.
  left["hooks"] = parse(R"({"PreToolUse":[)" + json::write_compact(mine) + R"(],"SessionEnd":[)" +
                        json::write_compact(mine) + R"(],"Stop":[)" + json::write_compact(mine) + "]}");
  EXPECT_EQ(*h.read(".claude/settings.json"), json::write_pretty(left));
  EXPECT_EQ(h.backups(".claude").size(), 2u);

  // Removing from a file that holds only the GUI's hooks deletes "hooks".
  h.write(".codex/hooks.json", R"({"hooks":)" + installed_hooks(h.local, Client::codex) + R"(,"x":[]})");
  ASSERT_TRUE(h.local.change_hooks(false, Client::codex).has_value());
  EXPECT_EQ(*h.read(".codex/hooks.json"), "{\n  \"x\": []\n}");
}

TEST(Hooks, ChangesRefuseWhatTheyCannotOwn) {
  testing::McpHome h;
  const std::string custom = R"({"hooks":{"Stop":[{"hooks":[{"type":"command","command":"/usr/local/bin/TOVU hook claude"}]}]}})";
  h.write(".claude/settings.json", custom);
  // A custom file is refused in both directions: install would add a second call of the tool, and
  // remove would have to delete an entry the GUI did not write.
  for (bool install : {true, false}) EXPECT_EQ(h.local.change_hooks(install, Client::claude).error().message, kReview);
  h.write(".cursor/hooks.json", R"({"version":2})");
  EXPECT_EQ(h.local.change_hooks(true, Client::cursor).error().message, kUnsupportedVersion);
  // The Codex documents get one step further each time: a repeated key, valid JSON that is no
  // object, "hooks" that is no object, and an event that is no list. Each step has its own
  // message.
  h.write(".codex/hooks.json", R"({"a":1,"a":2})");
  EXPECT_EQ(h.local.change_hooks(true, Client::codex).error().message, kInvalidFile);
  h.write(".codex/hooks.json", "[1]");
  EXPECT_EQ(h.local.change_hooks(true, Client::codex).error().message, kNotAnObject);
  h.write(".codex/hooks.json", R"({"hooks":[]})");
  EXPECT_EQ(h.local.change_hooks(true, Client::codex).error().message, kInvalidHooks);
  h.write(".codex/hooks.json", R"({"hooks":{"Stop":1}})");
  EXPECT_EQ(h.local.change_hooks(true, Client::codex).error().message, kNotAList);
  // Nothing was rewritten and nothing backed up.
  EXPECT_EQ(h.read(".claude/settings.json"), custom);
  EXPECT_TRUE(h.backups(".claude").empty());
  EXPECT_TRUE(h.backups(".codex").empty());
  // A hook folder that cannot be made (root may write anywhere but /proc).
  h.local.codex_home = "/proc/tovu-none/codex";
  EXPECT_EQ(h.local.change_hooks(true, Client::codex).error().message, kCannotCreateDirectory);
}

TEST(Hooks, AFileChangedBetweenReadAndWriteKeepsTheOtherWritersContent) {
  testing::McpHome h;
  for (bool existed : {true, false}) {
    // Clearing the folder also clears the backup of the round before, so the count at the end
    // belongs to this round alone.
    std::filesystem::remove_all(h.home / ".codex");
    if (existed) h.write(".codex/hooks.json", R"({"mine":true})");
    // plan reads the file and keeps what it saw; apply writes later and must notice that the file
    // is no longer the same. In the second round what it saw was no file, so one that has appeared
    // since counts as a change too.
    auto edit = plan(h.local, true, Client::codex);
    ASSERT_TRUE(edit.has_value()) << edit.error().message;
    h.write(".codex/hooks.json", R"({"theirs":true})");
    auto applied = apply(*edit);
    ASSERT_FALSE(applied.has_value());
    EXPECT_FALSE(applied.error().message.empty());
    EXPECT_EQ(h.read(".codex/hooks.json"), R"({"theirs":true})");
    // The backup of the bytes read stays.
    EXPECT_EQ(h.backups(".codex").size(), existed ? 1u : 0u);
  }
}

TEST(Hooks, TheCommandLineReachesTheToolThroughAShellWithExactlyItsArguments) {
  for (std::string folder : {"with space", "it's", "$(touch pwned)", "back`touch pwned`tick", "semi;colon",
                             "line\nfeed"}) {
    // The odd folder name becomes part of the tool's path, which is the part of the command line
    // that the shell could misread.
    testing::McpHome h(folder + "/TOVU.app");
    const auto record = h.root() / "argv";
    h.write(h.local.cli, "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done > '" + record.native() + "'\n");
    ::chmod(h.local.cli.c_str(), 0755);
    // Claude is left out because its entry hands over the arguments as a list, without a quoted
    // command line.
    for (Client client : {Client::codex, Client::cursor}) {
      // Without this, the record of the client before could be read in place of a call that never
      // came.
      std::filesystem::remove(record);
      // The shell runs in the root folder with a PATH that finds touch, so a command substitution
      // that got through the quoting would leave its file just where the last check looks.
      process::Command shell{.program = "/bin/sh", .arguments = {"-c", command_line(h.local, client)},
                             .environment = {{"PATH", "/usr/bin:/bin"}}, .working_directory = h.root()};
      auto outcome = process::run(shell, 10s);
      ASSERT_TRUE(outcome.has_value());
      EXPECT_TRUE(outcome->exit.success()) << folder;
      EXPECT_EQ(h.read(record), "hook|" + std::string(wire_name(client)) + "|") << folder;
      EXPECT_FALSE(std::filesystem::exists(h.root() / "pwned")) << folder;
    }
  }
}

}  // namespace
}  // namespace tovu::desktop::mcp_setup::hooks
