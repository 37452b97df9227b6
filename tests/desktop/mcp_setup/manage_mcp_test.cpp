// manage_mcp through a GuiClient against a real tovu-service child, on a
// temporary home with stub codex and claude programs that record their
// arguments, environment and working directory and write or remove their
// entry as told.
#include "desktop/mcp_setup/manage_mcp.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "app/commands/commands.h"
#include "base/json/parse.h"
#include "base/json/write.h"
#include "control/shared_client.h"
#include "desktop/mcp_setup/status.h"
#include "support/fake_shell.h"
#include "support/mcp_home.h"
#include "support/service_process.h"

namespace tovu::desktop::mcp_setup {
namespace {

using namespace std::chrono_literals;

// A stub client program: records its call, then acts on the mode file
// beside the log ("ok" by default: add or remove the entry).
std::string stub(const testing::McpHome& h, std::string_view name) {
  const std::string root = h.root().native();
  // Everything the stub reads or writes sits beside it under this prefix: for codex that is
  // codex.calls, codex.env, codex.mode and codex.sleeper. The paths go into the script as absolute
  // ones, because its working directory and environment are what the tests check.
  const std::string self = root + "/" + std::string(name);
  std::string add;
  std::string remove;
  if (name == "codex") {
    // The call is `mcp add tovu -- <cli> mcp`, so the tool's path is $5. The tools are named by
    // full path since PATH holds only the test's bin folder; printf is built into the shell. The
    // raw string leaves \n for printf to turn into line ends.
    add = R"(/bin/mkdir -p "$CODEX_HOME"; printf '[mcp_servers.tovu]\ncommand = "%s"\nargs = ["mcp"]\n' "$5" > "$CODEX_HOME/config.toml")";
    remove = R"(/bin/rm -f "$CODEX_HOME/config.toml")";
  } else {
    // Claude's call has `--scope user` before the name, which moves the tool's path from $5 to $7.
    add = R"(printf '{"mcpServers":{"tovu":{"type":"stdio","command":"%s","args":["mcp"],"env":{}}}}' "$7" > "$HOME/.claude.json")";
    // Removing keeps the file and an empty mcpServers, while the codex stub deletes its whole
    // file. Both must read as having no entry.
    remove = R"(printf '{"mcpServers":{}}' > "$HOME/.claude.json")";
  }
  // The call log is appended to, so a second run shows up as extra lines; the environment file is
  // overwritten. Both are written before the mode is looked at, so a failing run is logged too. In
  // hang mode the shell starts a child, notes its process id and waits, which leaves two processes
  // to be killed. $2 is the verb for both clients.
  return "#!/bin/sh\n"
         "{ printf 'cwd=%s\\n' \"$PWD\"; for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; done; } >> '" + self + ".calls'\n"
         "/usr/bin/env > '" + self + ".env'\n"
         "mode=ok\n"
         "[ -f '" + self + ".mode' ] && read mode < '" + self + ".mode'\n"
         "case \"$mode\" in\n"
         "  fail) exit 3 ;;\n"
         "  nothing) exit 0 ;;\n"
         "  hang) /bin/sleep 30 & echo $! > '" + self + ".sleeper'; wait; exit 0 ;;\n"
         "esac\n"
         "case \"$2\" in\n"
         "  add) " + add + " ;;\n"
         "  remove) " + remove + " ;;\n"
         "esac\n";
}

// A missing file gives the same empty list as an empty one. The final line counts with or without
// its line end: "a\nb" and "a\nb\n" both give a and b.
std::vector<std::string> lines(const std::optional<std::string>& text, std::string_view prefix = "") {
  std::vector<std::string> found;
  if (!text) return found;
  std::size_t start = 0;
  while (start < text->size()) {
    std::size_t end = text->find('\n', start);
    if (end == std::string::npos) end = text->size();
    std::string line = text->substr(start, end - start);
    if (line.starts_with(prefix)) found.push_back(line);
    start = end + 1;
  }
  return found;
}

class ManageMcp : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order: the client goes before the runtime it was created on,
  // and the child process before the directory it works in. Keep this order when adding a member.
  struct Service {
    testing::ShortTempDir dir;
    std::unique_ptr<testing::ServiceProcess> process;
    std::unique_ptr<runtime::Runtime> runtime = std::move(*runtime::Runtime::create());
    std::shared_ptr<app::gui_client::GuiClient> client;
  };
  // Runs once for the suite, so the tests share one service and one client. What a test changes
  // belongs in its own McpHome.
  static void SetUpTestSuite() {
    service_ = new Service;
    // The name is kept to one letter because the socket path below it has to fit a Unix socket
    // address, about 108 bytes on Linux.
    const auto data = service_->dir.path() / "d";
    std::filesystem::create_directories(service_->dir.path() / "r");
    service_->process = std::make_unique<testing::ServiceProcess>(std::vector<std::string>{
        "--data-dir", data.string(), "--resources", (service_->dir.path() / "r").string(), "--background",
        "--no-workers"});
    // A started child is not yet a listening one, so this tries the owner socket until a
    // connection succeeds, and closes each one it gets. Only then is the client created.
    ASSERT_TRUE(testing::eventually([&] {
      const int fd = testing::connect_unix(data / "control/owner.sock");
      if (fd < 0) return false;
      ::close(fd);
      return true;
    }));
    service_->client = app::gui_client::GuiClient::create(
        *service_->runtime, data, app::gui_client::Options{.connect = control::shared_connector(*service_->runtime)});
  }
  static void TearDownTestSuite() {
    // The client is stopped while the runtime and the child still exist; the delete then takes
    // them down in member order.
    service_->client->stop();
    delete service_;
  }

  Options options(std::chrono::milliseconds deadline = 10s) {
    // The directory handed in is ignored and h.local is read at the time of the call. A test can
    // therefore edit h.local, such as its search path, and the next call works with the edit.
    return Options{.local = [this](const std::filesystem::path&) -> Result<Local> { return h.local; },
                   .client_deadline = deadline};
  }
  // Empty text stands for JSON null, which manage_mcp takes as "not given". Other text must be
  // valid JSON, since the parse result is used unchecked.
  static json::Value value(std::string_view text) { return text.empty() ? json::Value() : *json::parse(text); }
  Result<json::Value> call(std::string_view change, std::string_view hook = "") {
    return call_with(options(), change, hook);
  }
  Result<json::Value> call_with(Options given, std::string_view change, std::string_view hook = "") {
    // Blocks the calling thread until the whole operation has finished, so files can be checked
    // right after it returns.
    return runtime::block_on(*service_->runtime, manage_mcp(service_->client, value(change), value(hook), given));
  }
  // Folds success and failure into one string for a single comparison. The leading "!" keeps an
  // error message from being mistaken for a status: "installed" is a status, "!MCP configuration
  // changed" a refusal.
  std::string status(const Result<json::Value>& report, std::string_view client) {
    if (!report) return "!" + report.error().message;
    return *report->find(client)->as_string();
  }

  static Service* service_;
  // GoogleTest builds a new fixture object for each test, so every test starts with its own home,
  // unlike the shared service_.
  testing::McpHome h;
};

ManageMcp::Service* ManageMcp::service_ = nullptr;

TEST_F(ManageMcp, NoChangeAnswersTheReportAndNoPackageAnswersSo) {
  auto report = call("");
  ASSERT_TRUE(report.has_value()) << report.error().message;
  // With neither change nor hook the call only reports, and the result must equal the report built
  // directly from the same Local.
  EXPECT_EQ(*report, *mcp_setup::report(h.local));
  // The service's data directory has no binding.
  auto refused = runtime::block_on(*service_->runtime, manage_mcp(service_->client, json::Value(), json::Value()));
  EXPECT_EQ(refused.error().message, kNoInstalledPackage);
  auto from_page = runtime::block_on(*service_->runtime, page_command(service_->client, json::Value(), json::Value()));
  EXPECT_EQ(from_page.error().message, kNoInstalledPackage);
  // The context's own failure is the answer.
  Options failing{.local = [](const std::filesystem::path&) -> Result<Local> { return fail(std::string(kCliMissing)); }};
  EXPECT_EQ(call_with(failing, "").error().message, kCliMissing);
}

TEST_F(ManageMcp, AnUnreachableServiceIsTheAnswer) {
  testing::ShortTempDir empty;
  auto offline = app::gui_client::GuiClient::create(
      *service_->runtime, empty.path(), app::gui_client::Options{.connect = control::shared_connector(*service_->runtime)});
  // The failure is first taken from the client itself, so the test can require the same message
  // from manage_mcp without spelling it out. The change passed below is well formed, which leaves
  // the connection as the reason for failing.
  auto check = runtime::block_on(*service_->runtime, offline->ensure_service());
  ASSERT_FALSE(check.has_value());
  auto answer = runtime::block_on(*service_->runtime, manage_mcp(offline, json::Value(), value(R"(["claude",true])"),
                                                                 options()));
  EXPECT_EQ(answer.error().message, check.error().message);
  EXPECT_FALSE(h.read(".claude/settings.json").has_value());
  offline->stop();
}

TEST_F(ManageMcp, MalformedChangesFailBeforeAnythingElse) {
  // In turn: an unknown client, a missing install, an array of three where the short form has two,
  // and a value that is neither object nor array.
  for (std::string_view change : {R"({"client":"vim","install":true})", R"({"client":"codex"})", "[1,2,3]", "5"}) {
    auto answer = call(change);
    ASSERT_FALSE(answer.has_value()) << change;
    EXPECT_TRUE(answer.error().message.starts_with("Command manage_mcp: invalid argument `change`: "))
        << answer.error().message;
  }
  // The same check applies to the hook, here without a client, and the message names the argument
  // at fault.
  auto hook = call("", R"({"install":true})");
  EXPECT_TRUE(hook.error().message.starts_with("Command manage_mcp: invalid argument `hook`: ")) << hook.error().message;
}

TEST_F(ManageMcp, InstallsAndRemovesWithTheClientsOwnPrograms) {
  struct Case {
    std::string client;
    std::vector<std::string> add;
    std::vector<std::string> remove;
    std::string variable;  // name=value
  };
  // The tool's path must appear in the arguments exactly as h.local holds it, after the "--" that
  // ends the client's own options.
  const std::string cli = h.local.cli;
  const Case cases[] = {
      {"codex", {"mcp", "add", "tovu", "--", cli, "mcp"}, {"mcp", "remove", "tovu"},
       "CODEX_HOME=" + h.local.codex_home.native()},
      {"claude", {"mcp", "add", "--scope", "user", "tovu", "--", cli, "mcp"},
       {"mcp", "remove", "--scope", "user", "tovu"}, "CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC=1"},
  };
  for (const Case& c : cases) {
    h.program(c.client, stub(h, c.client));
    const auto log = h.root() / (c.client + ".calls");
    const auto env = h.root() / (c.client + ".env");
    // Installing uses the object form of a change and removing below uses the array form, so both
    // spellings are covered.
    auto installed = call(R"({"client":")" + c.client + R"(","install":true})");
    EXPECT_EQ(status(installed, c.client), "installed");
    std::vector<std::string> expected{"cwd=" + h.home.native()};
    for (const std::string& word : c.add) expected.push_back("arg=" + word);
    // The whole log is compared, so this also proves a single run: codex gives one cwd line and
    // six arg lines, and a second run would add seven more.
    EXPECT_EQ(lines(h.read(log)), expected) << c.client;
    const auto variables = lines(h.read(env));
    auto has = [&](const std::string& line) { return std::ranges::find(variables, line) != variables.end(); };
    EXPECT_TRUE(has("HOME=" + h.home.native())) << c.client;
    EXPECT_TRUE(has("PATH=" + h.bin.native())) << c.client;
    EXPECT_TRUE(has(c.variable)) << c.client;
    // No variable starting with TOVU_ may reach the client program.
    for (const std::string& line : variables) EXPECT_FALSE(line.starts_with("TOVU_")) << line;

    // The stub appends to its log, so the install's lines must go before the removal is compared.
    std::filesystem::remove(log);
    auto removed = call(R"([")" + c.client + R"(",false])");
    EXPECT_EQ(status(removed, c.client), "available");
    expected = {"cwd=" + h.home.native()};
    for (const std::string& word : c.remove) expected.push_back("arg=" + word);
    EXPECT_EQ(lines(h.read(log)), expected) << c.client;
  }
}

TEST_F(ManageMcp, CursorsFileIsWrittenHere) {
  // This folder is what makes Cursor count as present; without it the status after removing would
  // be "missing" and not "available".
  std::filesystem::create_directories(h.home / "Applications/Cursor.app");
  auto installed = call(R"({"client":"cursor","install":true})");
  EXPECT_EQ(status(installed, "cursor"), "installed");
  // The expected text pins the exact output: two-space indent, "args" before "command", and no
  // line end after the last brace.
  const std::string expected = "{\n  \"mcpServers\": {\n    \"tovu\": {\n      \"args\": [\n        \"mcp\"\n      ],\n"
                               "      \"command\": \"" + h.local.cli + "\"\n    }\n  }\n}";
  EXPECT_EQ(h.read(".cursor/mcp.json"), expected);
  struct stat info {};
  ::stat((h.home / ".cursor/mcp.json").c_str(), &info);
  // The mask leaves the permission bits alone: the owner may read and write, group and others get
  // nothing.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Installing over an entry that is already there is refused, not treated as a success with
  // nothing to do.
  EXPECT_EQ(status(call(R"({"client":"cursor","install":true})"), "cursor"), "!MCP configuration changed");

  auto removed = call(R"({"client":"cursor","install":false})");
  EXPECT_EQ(status(removed, "cursor"), "available");
  EXPECT_EQ(h.read(".cursor/mcp.json"), "{\n  \"mcpServers\": {}\n}");
  // Neither write leaves a backup in .cursor, unlike the hook changes to .claude.
  EXPECT_TRUE(h.backups(".cursor").empty());

  // An entry with one more member is not ours to remove; a file that is not an object is not ours to write.
  h.write(".cursor/mcp.json", R"({"mcpServers":{"tovu":{"command":")" + h.local.cli + R"(","args":["mcp"],"x":1}}})");
  EXPECT_EQ(status(call(R"({"client":"cursor","install":false})"), "cursor"), "!MCP configuration changed");
  // manage_mcp refused this with its own message; calling write_cursor directly shows that it
  // checks the file again by itself.
  EXPECT_EQ(h.local.write_cursor(false).error().message, kCursorChanged);
  h.write(".cursor/mcp.json", R"({"mcpServers":[]})");
  EXPECT_EQ(h.local.write_cursor(true).error().message, kInvalidMcpServers);
  // A repeated key cannot survive being parsed and written back, so the file is refused and its
  // bytes must stay as they were.
  h.write(".cursor/mcp.json", R"({"a":1,"a":1})");
  EXPECT_EQ(h.local.write_cursor(true).error().message, kInvalidCursorConfig);
  EXPECT_EQ(h.read(".cursor/mcp.json"), R"({"a":1,"a":1})");
  // The number is one below the smallest 64-bit signed integer, -9223372036854775808. The file is
  // refused and not rewritten with a changed number.
  h.write(".cursor/mcp.json", R"({"mcpServers":{},"n":-9223372036854775809})");
  EXPECT_EQ(h.local.write_cursor(true).error().message, kInvalidCursorConfig);
  EXPECT_EQ(h.read(".cursor/mcp.json"), R"({"mcpServers":{},"n":-9223372036854775809})");
  // A linked .cursor folder is not read; a home where no folder can be made.
  std::filesystem::rename(h.home / ".cursor", h.home / "cursor-real");
  // The same folder is still reachable through the link, so the link itself is what makes the read
  // fail.
  std::filesystem::create_directory_symlink(h.home / "cursor-real", h.home / ".cursor");
  EXPECT_EQ(h.local.write_cursor(true).error().message, kCannotReadCursor);
  // /proc belongs to the kernel and takes no new folders, not even from root, so creating .cursor
  // fails whoever runs the test.
  h.local.home = "/proc/tovu-none";
  EXPECT_EQ(h.local.write_cursor(true).error().message, kCannotCreateCursorFolder);
}

TEST_F(ManageMcp, HookChangesAndRemovingLeavesTheFileAsItWas) {
  const std::string before = R"({"theme":"dark"})";
  h.write(".claude/settings.json", before);
  // No claude program is placed in this home: a hook change edits the settings file and needs no
  // client program.
  auto installed = call("", R"({"client":"claude","install":true})");
  ASSERT_TRUE(installed.has_value()) << installed.error().message;
  EXPECT_EQ(*installed->find("hooks")->find("claude")->find("status")->as_string(), "installed");
  auto removed = call("", R"({"client":"claude","install":false})");
  ASSERT_TRUE(removed.has_value()) << removed.error().message;
  EXPECT_EQ(*removed->find("hooks")->find("claude")->find("status")->as_string(), "available");
  // The content comes back, but not the layout: the one-line input returns indented by two spaces.
  EXPECT_EQ(h.read(".claude/settings.json"), "{\n  \"theme\": \"dark\"\n}");
  // Two changes, two backups: installing and removing each add one.
  EXPECT_EQ(h.backups(".claude").size(), 2u);
  // With the hooks gone, a second removal has nothing to take out and is refused.
  EXPECT_EQ(call("", R"({"client":"claude","install":false})").error().message,
            "Review the existing TOVU hooks before making changes");
}

TEST_F(ManageMcp, RefusalsRunNoProgram) {
  // The stub would work if called, so the absence of its log at the end proves that none of the
  // calls in this test started it.
  h.program("codex", stub(h, "codex"));
  const auto log = h.root() / "codex.calls";
  // Both given, whatever they hold.
  EXPECT_EQ(call(R"({"client":"codex","install":true})", R"({"client":"cursor","install":false})").error().message,
            kChooseOne);
  // Not available: a hand-made entry, then a file that cannot be read.
  h.write(".codex/config.toml", "[mcp_servers.tovu]\ncommand = \"tovu\"\nargs = [\"mcp\"]\n");
  // An entry running plain `tovu` is one the user made, so installing must not replace it.
  EXPECT_EQ(call(R"({"client":"codex","install":true})").error().message, kConfigurationChanged);
  h.write(".codex/config.toml", "[mcp_servers");
  EXPECT_EQ(call(R"({"client":"codex","install":true})").error().message, kConfigurationChanged);
  // With a file that cannot be parsed, removing is refused just like installing.
  EXPECT_EQ(call(R"({"client":"codex","install":false})").error().message, kConfigurationChanged);
  std::filesystem::remove(h.home / ".codex/config.toml");
  // Missing: no claude program.
  EXPECT_EQ(call(R"({"client":"claude","install":true})").error().message, kConfigurationChanged);
  EXPECT_FALSE(h.read(log).has_value());
  EXPECT_FALSE(h.read(".claude/settings.json").has_value());
  EXPECT_FALSE(h.read(".cursor/mcp.json").has_value());
}

TEST_F(ManageMcp, ProgramsThatDoNotDoTheirWork) {
  h.program("codex", stub(h, "codex"));
  // Exit code 0 with no entry written: success is judged by looking at the configuration
  // afterwards, not by the exit code alone.
  h.write(h.root() / "codex.mode", "nothing\n");
  EXPECT_EQ(call(R"({"client":"codex","install":true})").error().message, kNotVerified);
  h.write(h.root() / "codex.mode", "fail\n");
  // Here the program ends with exit code 3, which has a message of its own.
  EXPECT_EQ(call(R"({"client":"codex","install":true})").error().message, kUpdateFailed);
  h.program("codex", "not a program");
  // A file without a #! line is nothing the kernel can execute, so this is a failure to start,
  // told apart from a bad exit code.
  EXPECT_EQ(call(R"({"client":"codex","install":true})").error().message, kClientFailed);
  // PATH separates its folders with colons, so "a:b" would be read as two folders. Such a search
  // path is refused.
  h.local.search_path.insert(h.local.search_path.begin(), h.root() / "a:b");
  EXPECT_EQ(call(R"({"client":"codex","install":true})").error().message, kInvalidClientPath);
}

TEST_F(ManageMcp, AHangingProgramIsKilledAtTheDeadlineWhileTheNextCallWaits) {
  h.program("claude", stub(h, "claude"));
  h.write(h.root() / "claude.mode", "hang\n");
  // Both results begin as failures, so a thread that never stored its answer cannot pass for a
  // success.
  Result<json::Value> first = fail("not run");
  Result<json::Value> second = fail("not run");
  std::chrono::steady_clock::time_point first_done;
  std::chrono::steady_clock::time_point second_done;
  // Taken before the thread exists, so the time measured includes the full 1500 ms deadline.
  const auto started = std::chrono::steady_clock::now();
  std::thread hanging([&] {
    first = call_with(options(1500ms), R"({"client":"claude","install":true})");
    first_done = std::chrono::steady_clock::now();
  });
  // The sleeper file appears only once the stub is running, so the second call is sure to start
  // while the first is in progress.
  ASSERT_TRUE(testing::eventually([&] { return h.read(h.root() / "claude.sleeper").has_value(); }, 10s));
  std::thread refresh([&] {
    second = call("");
    second_done = std::chrono::steady_clock::now();
  });
  // The threads write the results and times without a lock; joining both first is what allows
  // reading them below.
  hanging.join();
  refresh.join();
  EXPECT_EQ(first.error().message, kClientTimedOut);
  EXPECT_GE(first_done - started, 1500ms);
  ASSERT_TRUE(second.has_value()) << second.error().message;
  // The refresh runs no program, yet must not finish before the hanging call: calls take turns,
  // and the first one's timeout does not spoil the second.
  EXPECT_GE(second_done, first_done);
  // The program's whole group went: its own child too.
  const pid_t sleeper = std::stoi(*h.read(h.root() / "claude.sleeper"));
  // Killing the shell alone would leave the sleep running for 30 seconds, far beyond the 5 allowed
  // here. No readable stat line means the process is gone; state Z after the name in parentheses
  // means it is dead and only waiting to be collected.
  EXPECT_TRUE(testing::eventually([&] {
    std::ifstream stat("/proc/" + std::to_string(sleeper) + "/stat");
    std::string line;
    return !std::getline(stat, line) || line.find(") Z ") != std::string::npos;
  }, 5s));
}

TEST_F(ManageMcp, ThePageCommandReachesIt) {
  // The handler is set to pass the test's options; without them manage_mcp would look for an
  // installed package and fail.
  const app::commands::Context context{
      .core = service_->client,
      .desktop = nullptr,
      .manage_mcp = [this](std::shared_ptr<app::gui_client::GuiClient> core, json::Value change, json::Value hook) {
        return manage_mcp(std::move(core), std::move(change), std::move(hook), options());
      }};
  // Goes through the command table by name, as the page does. The null change counts as not given;
  // otherwise change and hook together would be refused.
  auto answer = runtime::block_on(
      *service_->runtime,
      app::commands::run(*app::commands::find("manage_mcp"), context,
                         *json::parse(R"({"hook":{"client":"codex","install":true},"change":null})")));
  ASSERT_TRUE(answer.has_value()) << answer.error().message;
  EXPECT_EQ(*answer->find("hooks")->find("codex")->find("status")->as_string(), "installed");
  EXPECT_TRUE(h.read(".codex/hooks.json").has_value());
}

}  // namespace
}  // namespace tovu::desktop::mcp_setup
