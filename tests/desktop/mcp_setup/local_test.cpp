// The local integration context: the binding it needs, the tool check, the
// Codex home and search path rules, the program search, the careful reader
// of the agents' files and the reading of a change.
#include "desktop/mcp_setup/local.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "base/json/parse.h"
#include "domain/record/record.h"
#include "platform/deployment/deployment.h"
#include "storage/private_files.h"
#include "support/mcp_home.h"

namespace tovu::desktop::mcp_setup {
namespace {

// A complete binding that the encoder accepts; the tests copy it and change one field. It is
// marked as development, which is why Local::installed refuses it even in the ready phase, while
// from_binding takes it.
platform::deployment::Binding binding_for(const testing::McpHome& h, const std::filesystem::path& data_dir) {
  return platform::deployment::Binding{.schema = 1,
                                       .installation_id = "0b6d43f6-7f1d-4f6a-9d0e-1f2a3b4c5d6e",
                                       .phase = "ready",
                                       .data_dir = data_dir,
                                       .app = h.app,
                                       .login_home = h.home,
                                       .database_id = "7a1c2e3d-4b5f-4a6b-8c7d-9e0f1a2b3c4d",
                                       .build_id = "build-1",
                                       .version = "0.1.0",
                                       .team_id = std::nullopt,
                                       .code_hash = std::string(64, 'a'),
                                       .development = true};
}

TEST(Local, InstalledNeedsAReadyProductionBinding) {
  testing::McpHome h;
  const auto data_dir = h.root() / "data";
  ASSERT_TRUE(storage::private_files::directory(data_dir / "control").has_value());
  EXPECT_EQ(Local::installed(data_dir).error().message, kNoInstalledPackage);  // no binding

  for (std::string phase : {"ready", "changing"}) {  // development bindings, the tool present
    auto binding = binding_for(h, data_dir);
    binding.phase = phase;
    // Each phase is written to a path with no file, so the binding of the phase before does not
    // stand in the way.
    std::filesystem::remove(data_dir / platform::deployment::kBindingPath);
    ASSERT_TRUE(storage::private_files::write(data_dir / platform::deployment::kBindingPath, *binding.encode(),
                                              std::nullopt)
                    .has_value());
    // The binding reads back well, so the refusal that follows comes from the rule of
    // Local::installed and not from a broken file.
    ASSERT_TRUE(platform::deployment::read(data_dir).has_value());
    EXPECT_EQ(Local::installed(data_dir).error().message, kNoInstalledPackage) << phase;
  }
  // A binding that cannot be read answers the reader's message.
  std::filesystem::remove(data_dir / platform::deployment::kBindingPath);
  h.write(data_dir / platform::deployment::kBindingPath, "{}");
  ::chmod((data_dir / platform::deployment::kBindingPath).c_str(), 0600);
  // An unreadable binding is told apart from a missing one: the message is passed on and not
  // replaced by kNoInstalledPackage.
  EXPECT_EQ(Local::installed(data_dir).error().message, platform::deployment::kInvalidBinding);
}

TEST(Local, TheToolMustBeARegularFileReachedDirectly) {
  testing::McpHome h;
  const auto binding = binding_for(h, h.root() / "data");
  // The empty second argument stands for a process in which neither the Codex home nor the search
  // path is set.
  auto local = Local::from_binding(binding, {});
  ASSERT_TRUE(local.has_value()) << local.error().message;
  EXPECT_EQ(local->cli, (h.app / "Contents/MacOS/tovu").native());
  EXPECT_EQ(local->home, h.home);

  const auto tool = h.app / "Contents/MacOS/tovu";
  // The tool is moved and not deleted, so that the link made next has a regular file to lead to.
  // That case is then refused for the link alone.
  std::filesystem::rename(tool, h.root() / "real-tovu");
  EXPECT_EQ(Local::from_binding(binding, {}).error().message, kCliMissing);  // missing
  std::filesystem::create_symlink(h.root() / "real-tovu", tool);
  EXPECT_EQ(Local::from_binding(binding, {}).error().message, kCliMissing);  // a symbolic link
  // remove takes away the link and not the file it leads to, which frees the name for the folder.
  std::filesystem::remove(tool);
  std::filesystem::create_directory(tool);
  EXPECT_EQ(Local::from_binding(binding, {}).error().message, kCliMissing);  // a folder

  // A tool path that is not UTF-8.
  auto odd = binding;
  // The escape ends after ff because O is no hexadecimal digit. A regular file is then put at this
  // path, so the check for the tool is met and only the encoding of the path is left to refuse.
  odd.app = h.root() / "T\xffOVU.app";
  std::filesystem::create_directories(odd.app / "Contents/MacOS");
  h.write(odd.app / "Contents/MacOS/tovu", "");
  EXPECT_EQ(Local::from_binding(odd, {}).error().message, kInvalidCliPath);
}

TEST(Local, CodexHomeAndSearchPathFollowTheProcessVariables) {
  testing::McpHome h;
  const auto binding = binding_for(h, h.root() / "data");
  // Unset, empty and relative values all fall back to .codex in the login home; only an absolute
  // path is taken as it stands.
  for (std::optional<std::string> codex_home : {std::optional<std::string>(), std::optional<std::string>(""),
                                                std::optional<std::string>("rel/codex")}) {
    EXPECT_EQ(Local::from_binding(binding, {.codex_home = codex_home})->codex_home, h.home / ".codex");
  }
  EXPECT_EQ(Local::from_binding(binding, {.codex_home = "/srv/codex"})->codex_home, "/srv/codex");

  // Of the four parts, the empty one and the relative "bin" are dropped, since both would depend
  // on the current folder. The two absolute ones come first in their order and the six fixed
  // folders follow, eight in all. /opt/homebrew/bin appears twice because repeats are kept.
  auto local = Local::from_binding(binding, {.path = "/usr/bin::bin:/opt/homebrew/bin"});
  ASSERT_TRUE(local.has_value());
  const std::vector<std::filesystem::path> expected{"/usr/bin",
                                                    "/opt/homebrew/bin",
                                                    h.home / ".local/bin",
                                                    h.home / ".npm-global/bin",
                                                    "/opt/homebrew/bin",
                                                    "/usr/local/bin",
                                                    "/Applications/Codex.app/Contents/Resources",
                                                    h.home / "Applications/Codex.app/Contents/Resources"};
  EXPECT_EQ(local->search_path, expected);
  // Without a path variable only the six fixed folders remain.
  EXPECT_EQ(Local::from_binding(binding, {})->search_path.size(), 6u);
}

TEST(Local, ProgramsAreTheFirstRegularFileThroughLinks) {
  testing::McpHome h;
  const auto first = h.root() / "first";
  const auto linked = h.root() / "linked";
  std::filesystem::create_directories(first / "codex");  // a folder is no program
  std::filesystem::create_directories(linked);
  h.write(h.root() / "elsewhere/claude-real", "");
  // The link is followed to see that it ends at a regular file, but the answer is the path of the
  // link and not its target.
  std::filesystem::create_symlink(h.root() / "elsewhere/claude-real", linked / "claude");
  h.program("claude", "");
  h.program("codex", "");
  // The order decides: claude is in both `linked` and the bin folder, and the earlier one wins.
  // For codex the folder of that name in `first` is passed over and the search goes on to the bin
  // folder.
  h.local.search_path = {first, linked, h.bin};
  EXPECT_EQ(h.local.program(Client::claude), linked / "claude");
  EXPECT_EQ(h.local.program(Client::codex), h.bin / "codex");
  EXPECT_EQ(h.local.program(Client::cursor), std::nullopt);
  EXPECT_FALSE(h.local.present(Client::cursor));
  // Cursor counts as present through its application folder in the home, even though the search
  // for a program finds nothing.
  std::filesystem::create_directories(h.home / "Applications/Cursor.app");
  EXPECT_TRUE(h.local.present(Client::cursor));
}

TEST(Local, ServerEntriesNameTheTool) {
  testing::McpHome h;
  const std::string cli = h.local.cli;
  // The entries are compared as parsed values, so the order of members does not matter. Claude's
  // form has the type and an empty environment in addition; the other two clients share the
  // shorter form.
  EXPECT_EQ(h.local.server_entry(Client::claude),
            *json::parse(R"({"type":"stdio","command":")" + cli + R"(","args":["mcp"],"env":{}})"));
  for (Client client : {Client::codex, Client::cursor}) {
    EXPECT_EQ(h.local.server_entry(client), *json::parse(R"({"command":")" + cli + R"(","args":["mcp"]})"));
  }
  EXPECT_EQ(Local::mcp_args(), std::vector<std::string>{"mcp"});
}

TEST(Local, ConfigFilesAreReadCarefully) {
  testing::McpHome h;
  // The result has two layers: the outer one fails when a file cannot be accepted, the inner one
  // is empty when there is no file. A missing file is therefore no error, not even when its folder
  // is missing too.
  EXPECT_EQ(*read_config(h.home / "absent.json"), std::nullopt);
  EXPECT_EQ(*read_config(h.home / "no-folder/absent.json"), std::nullopt);
  // The limit itself is still allowed and one byte more is refused. The full file is also the
  // target of the link below, so the link fails for being one and not for its size.
  const auto full = h.write("full.json", std::string(kConfigLimit, ' '));
  EXPECT_EQ(read_config(full)->value().size(), kConfigLimit);
  const auto over = h.write("over.json", std::string(kConfigLimit + 1, ' '));
  EXPECT_FALSE(read_config(over).has_value());
  std::filesystem::create_symlink(full, h.home / "link.json");
  EXPECT_FALSE(read_config(h.home / "link.json").has_value());
  EXPECT_FALSE(read_config(h.home).has_value());  // a folder
  // A linked folder holding the file fails; a linked home above it is not examined.
  h.write("real/.cursor/mcp.json", "{}");
  // Both paths lead to the same mcp.json. Here the link is the folder directly holding the file,
  // which is refused; further down it is the home above that folder, which is accepted.
  std::filesystem::create_directory_symlink(h.home / "real/.cursor", h.home / ".cursor");
  EXPECT_FALSE(read_config(h.home / ".cursor/mcp.json").has_value());
  std::filesystem::create_directory_symlink(h.home / "real", h.root() / "linked-home");
  EXPECT_EQ(*read_config(h.root() / "linked-home/.cursor/mcp.json"), std::optional<std::string>("{}"));
}

TEST(Local, ChangesReadFromObjectsOrPairs) {
  struct Case {
    std::string_view text;
    std::optional<Change> change;  // none: refused
  };
  // The client may be a text or an object with one member named after it, and the pair form takes
  // client and install by position. Members that are not known, such as "note", are ignored. A
  // missing member, an unknown client or a text in place of a boolean refuses the change.
  const Case cases[] = {
      {R"({"client":"codex","install":true})", Change{Client::codex, true}},
      {R"({"install":false,"client":"cursor","note":1})", Change{Client::cursor, false}},
      {R"({"client":{"claude":null},"install":true})", Change{Client::claude, true}},
      {R"(["claude",false])", Change{Client::claude, false}},
      {R"({"client":"codex"})", std::nullopt},
      {R"({"client":"vim","install":true})", std::nullopt},
      {R"({"client":"codex","install":"yes"})", std::nullopt},
      {R"(["codex"])", std::nullopt},
      {R"("codex")", std::nullopt},
  };
  for (const Case& c : cases) {
    auto read = domain::record::from_value(*json::parse(c.text), change_table());
    // This has to be fatal: if a text that should be refused were read, the comparisons below
    // would look into an empty `change`.
    ASSERT_EQ(read.has_value(), c.change.has_value()) << c.text;
    if (read) {
      EXPECT_EQ(read->client, c.change->client) << c.text;
      EXPECT_EQ(read->install, c.change->install) << c.text;
    }
  }
  // From text, a member given twice is refused.
  EXPECT_FALSE(domain::record::from_text(R"({"client":"codex","install":true,"install":false})", change_table()));
}

}  // namespace
}  // namespace tovu::desktop::mcp_setup
