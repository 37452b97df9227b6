/*
 * Runs the per-user supervisor and its client in a temporary folder, and checks the property lists
 * and login files that feed them. A definition goes as text through bootstrap into a loaded job;
 * print, kickstart and bootout then address it by domain and label, and the lines in its output
 * file tell how often it ran. Client and supervisor meet on a socket under XDG_RUNTIME_DIR, which
 * belongs to the whole process, so the tests that set it must not run side by side in one process.
 * The login-item tests publish into a made-up home folder and read the files back.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <thread>

#include "platform/plist.h"
#include "platform/supervisor/client.h"
#include "platform/supervisor/supervisor.h"
#include "platform/supervisor_managed.h"
#include "support/launchctl_wrapper.h"
#include "support/package_fixture.h"

namespace tovu::platform {
namespace {

using namespace std::chrono_literals;

// Only the script is escaped for XML, because shell text may hold characters such as & or <; label
// and out go in as they are and must be free of them. SuccessfulExit false asks for a restart only
// after a failed exit, and the throttle of 1 second keeps the wait for that restart short.
std::string job_plist(std::string_view label, std::string_view script, std::string_view out) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
         "\t<key>Label</key>\n\t<string>" + std::string(label) + "</string>\n"
         "\t<key>ProgramArguments</key>\n\t<array>\n\t\t<string>/bin/sh</string>\n\t\t<string>-c</string>\n"
         "\t\t<string>" + plist::escape(script) + "</string>\n\t</array>\n"
         "\t<key>RunAtLoad</key>\n\t<true/>\n"
         "\t<key>KeepAlive</key>\n\t<dict>\n\t\t<key>SuccessfulExit</key>\n\t\t<false/>\n\t</dict>\n"
         "\t<key>ThrottleInterval</key>\n\t<integer>1</integer>\n"
         "\t<key>ExitTimeOut</key>\n\t<integer>5</integer>\n"
         "\t<key>StandardOutPath</key>\n\t<string>" + std::string(out) + "</string>\n"
         "</dict>\n</plist>\n";
}

// Gives each test a socket of its own: the constructor points XDG_RUNTIME_DIR at dir_, and both
// the requests made in this process and the programs it starts find the supervisor through that
// variable. dir_ is a member, so it exists before the constructor body runs and is removed only
// after the destructor body has finished.
class Supervisor : public ::testing::Test {
 protected:
  Supervisor() { ::setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1); }
  // The socket is looked for first because a request with no supervisor serving would start one
  // just to be told that nothing is loaded.
  ~Supervisor() override {
    // Whatever a failed test left loaded ends with its supervisor.
    if (std::filesystem::exists(socket())) (void)supervisor::request({"bootout", domain() + "/" + label_});
    ::unsetenv("XDG_RUNTIME_DIR");
  }
  std::string domain() const { return "gui/" + std::to_string(::geteuid()); }
  std::filesystem::path out() const { return dir_.path() / "job.out"; }
  std::filesystem::path socket() const { return dir_.path() / "tovu-supervisor/supervisor.sock"; }
  // Sends the request from this process instead of through the client program, so a test sees the
  // exact status and output. A request that gets no reply is recorded as a failure and gives
  // status -1 with empty output, so the caller can go on without a check of its own.
  supervisor::Reply ask(std::vector<std::string> argv) {
    auto reply = supervisor::request(argv);
    EXPECT_TRUE(reply.has_value()) << (reply ? "" : reply.error().message);
    return reply ? *reply : supervisor::Reply{-1, ""};
  }
  // Counts newlines, as the scripts echo one line at each start: "run\nrun\n" gives 2. This relies
  // on a restarted job appending to its output file; an emptied file would never show more than
  // one run.
  std::size_t runs() const {
    const std::string text = testing::read_file(out());
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  }
  // The socket's path lies under this folder, and a Unix socket address has room for only about a
  // hundred bytes, so the folder's own path has to be short.
  testing::ShortTempDir dir_;
  // The destructor boots out this label alone, so a test should give it to any job that could stay
  // loaded after a failure.
  std::string label_ = "com.vantorq.tovu.release.service.test";
};

TEST_F(Supervisor, StartsAJobRestartsItAfterACrashAndStopsIt) {
  // Its presence tells the script that the first run is over. It lies outside the job, so it
  // outlasts the crash, and only one run exits with 3.
  const auto marker = dir_.path() / "crashed";
  // First run: crash; later runs: keep running.
  const std::string script = "echo run; if [ ! -e '" + marker.string() + "' ]; then touch '" + marker.string() +
                             "'; exit 3; fi; exec sleep 60";
  const auto definition = dir_.path() / "agent.plist";
  testing::write_file(definition, job_plist(label_, script, out().string()));

  // Through the client program, which starts the supervisor.
  supervisor_managed::System system(testing::program_path("tovu-launchctl"), 20s);
  // Here true means that the command was carried out and false that it was refused; a client that
  // can't be started or takes too long gives an error, which equals neither.
  EXPECT_EQ(system.command({"bootstrap", domain(), definition.string()}), true);
  EXPECT_EQ(system.command({"bootstrap", domain(), definition.string()}), false);  // loaded already
  ASSERT_TRUE(testing::eventually([&] { return runs() >= 2; }));
  // The second line is written before the shell becomes sleep, and the supervisor may report the
  // new state a little later, so the state is polled as well.
  EXPECT_TRUE(testing::eventually([&] {
    return ask({"print", domain() + "/" + label_}).output.find("state = running") != std::string::npos;
  }));
  const std::string printed = ask({"print", domain() + "/" + label_}).output;
  // The exit code of the crashed run must still be shown while the next run is alive.
  EXPECT_NE(printed.find("last exit code = 3"), std::string::npos) << printed;
  // The job is running at this point, so kickstart has to succeed on a running job too.
  EXPECT_EQ(system.command({"kickstart", domain() + "/" + label_}), true);

  EXPECT_EQ(ask({"bootout", domain() + "/" + label_}).status, 0);
  // Bootout removes the job itself and does not merely stop its process, so the label is unknown
  // afterwards.
  EXPECT_EQ(ask({"kickstart", domain() + "/" + label_}).status, supervisor::kStatusNoService);
}

TEST_F(Supervisor, UnknownJobsAndDomains) {
  EXPECT_EQ(ask({"kickstart", domain() + "/nothing"}).status, supervisor::kStatusNoService);
  // For an ordinary user gui/0 is another user's domain. For root it is the user's own, and the
  // target becomes gui/0/xy, a label that isn't loaded. Both must give the same status.
  EXPECT_EQ(ask({"print", "gui/0/x" + std::string(::geteuid() == 0 ? "y" : "")}).status,
            supervisor::kStatusNoService);
  EXPECT_EQ(ask({"frobnicate"}).status, supervisor::kStatusUsage);
  // Nothing is loaded: the test's supervisor ends by itself at the latest
  // after a minute; a bootout of a loaded job ends it at once.
  const auto definition = dir_.path() / "agent.plist";
  testing::write_file(definition, job_plist(label_, "exec sleep 60", out().string()));
  EXPECT_EQ(ask({"bootstrap", domain(), definition.string()}).status, 0);
  // This form names the job by its definition file, where the other tests give domain and label as
  // one target.
  EXPECT_EQ(ask({"bootout", domain(), definition.string()}).status, 0);
  // A vanished socket is the sign that the supervisor has ended after losing its last job.
  EXPECT_TRUE(testing::eventually([&] { return !std::filesystem::exists(socket()); }));
}

TEST(SupervisorJob, ReadsTheAgentKeys) {
  auto plist = plist::parse(job_plist("l", "x", "/o"));
  ASSERT_TRUE(plist.has_value());
  auto job = supervisor::job_from_plist(*plist);
  ASSERT_TRUE(job.has_value());
  EXPECT_EQ(job->label, "l");
  EXPECT_EQ(job->program_arguments, (std::vector<std::string>{"/bin/sh", "-c", "x"}));
  EXPECT_TRUE(job->run_at_load);
  EXPECT_EQ(job->keep_alive_successful_exit, false);
  EXPECT_EQ(job->throttle_interval, 1s);
  EXPECT_EQ(job->exit_timeout, 5s);
  EXPECT_EQ(job->standard_out, "/o");
  // A well-formed list with none of the keys is refused instead of giving an empty job.
  EXPECT_FALSE(supervisor::job_from_plist(*plist::parse("<plist><dict/></plist>")).has_value());
}

TEST(SupervisorManaged, TheAgentDefinition) {
  launch::LaunchSpec spec{.data_dir = "/d", .resources = "/a/R", .service_binary = "/a/s",
                          .gui_app = "/a/G.app", .installed = true};
  // With false as the last argument the program's arguments are expected to end in --no-workers.
  auto bytes = supervisor_managed::agent_plist(spec, "com.vantorq.tovu.release.service.id", false);
  ASSERT_TRUE(bytes.has_value());
  auto value = plist::parse(*bytes);
  ASSERT_TRUE(value.has_value());
  auto job = supervisor::job_from_plist(*value);
  ASSERT_TRUE(job.has_value());
  EXPECT_EQ(job->program_arguments,
            (std::vector<std::string>{"/a/s", "--data-dir", "/d", "--resources", "/a/R", "--background", "--gui-app",
                                      "/a/G.app", "--no-workers"}));
  EXPECT_EQ(job->throttle_interval, 10s);
  EXPECT_EQ(job->exit_timeout, 20s);
  EXPECT_EQ(job->standard_error, "/d/logs/service-stderr.log");
  // Looked up in the text and not in the parsed value, so tabs and line breaks count here too.
  EXPECT_NE(bytes->find("\n\t<key>ProcessType</key>\n\t<string>Interactive</string>\n"), std::string::npos);
  EXPECT_TRUE(bytes->starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC"));
}

TEST(SupervisorManaged, AControllerThatHangsIsKilled) {
  testing::ShortTempDir dir;
  const auto hang = dir.path() / "hang";
  // exec puts sleep in the shell's place, so there is a single process to kill; a sleep started as
  // a child could outlive its shell.
  testing::write_file(hang, "#!/bin/sh\nexec sleep 30\n");
  ::chmod(hang.c_str(), 0755);
  supervisor_managed::System system(hang, 100ms);
  // The limit is 100 ms and the program sleeps for 30 s, so the error can only come from the time
  // limit.
  EXPECT_EQ(system.command({"kickstart"}).error().message,
            "Supervisor request timed out; inspect lifecycle before repeating");
  supervisor_managed::System missing(dir.path() / "missing", 100ms);
  // A program that never started has a message of its own: nothing can have reached the
  // supervisor, while after a timeout the outcome is open.
  EXPECT_EQ(missing.command({}).error().message, "Cannot start the per-user supervisor controller");
}

TEST(SupervisorManaged, TheStoredDefinitionIsFixed) {
  testing::ShortTempDir dir;
  const auto app = dir.path() / "TOVU.app";
  testing::make_bundle(app);
  const auto binding = testing::bind(dir.path(), dir.path() / "d", app, true, true);
  ASSERT_TRUE(supervisor_managed::check_definition(binding));
  // Checking again must not disturb an untouched definition; only the edit below makes the check
  // fail.
  ASSERT_TRUE(supervisor_managed::check_definition(binding));
  testing::write_private(dir.path() / "d" / supervisor_managed::kAgentPath, "edited");
  EXPECT_EQ(supervisor_managed::check_definition(binding).error().message,
            "Supervisor definition changed; use offline installation reconciliation");
}

}  // namespace
}  // namespace tovu::platform

namespace tovu::platform {
namespace {

// Publishes into a home folder inside dir_, so the real user's login items are never touched. Only
// the home folder is created up front; Library/LaunchAgents is left for publishing to make, which
// lets a test check when it appears and with which mode.
class LoginItem : public ::testing::Test {
 protected:
  LoginItem() { std::filesystem::create_directories(home()); }
  std::filesystem::path home() const { return dir_.path() / "home"; }
  std::filesystem::path item() const { return home() / "Library/LaunchAgents" / supervisor_managed::kLoginItemName; }
  // The label is part of the text, so two labels give two different definitions; the tests use
  // this to play another installation.
  std::string definition(std::string_view label) const {
    return *supervisor_managed::agent_plist(
        launch::LaunchSpec{.data_dir = "/d", .resources = "/r", .service_binary = "/s"}, label, true);
  }
  // Turns the result into one string, "ok" or the error message, so a failed comparison prints the
  // reason. The same label goes into the argument and the definition, which keeps the two in
  // agreement.
  std::string publish(bool enable, std::string_view label = "L") const {
    auto published = supervisor_managed::publish_login_item(home(), enable, label, definition(label));
    return published ? "ok" : published.error().message;
  }
  testing::ShortTempDir dir_;
};

TEST_F(LoginItem, IsWrittenReplacedAndRemovedOnlyWhenItIsOurs) {
  EXPECT_EQ(publish(false), "ok");  // nothing there: nothing to do
  // Turning off something that was never on must not even create the folder.
  EXPECT_FALSE(std::filesystem::exists(home() / "Library/LaunchAgents"));
  EXPECT_EQ(publish(true), "ok");
  EXPECT_EQ(testing::read_file(item()), definition("L"));
  EXPECT_EQ(std::filesystem::status(home() / "Library/LaunchAgents").permissions(), std::filesystem::perms::owner_all);
  // Publishing the same definition again is accepted and changes nothing that the later steps
  // depend on.
  EXPECT_EQ(publish(true), "ok");
  EXPECT_EQ(publish(true, "Other"), "Existing login item differs; use the installer migration plan");
  // Removal is refused as well: a definition with another label can't take away the item of "L",
  // which the next check finds still in place.
  EXPECT_EQ(publish(false, "Other"), "Existing login item differs; use the installer migration plan");
  EXPECT_TRUE(std::filesystem::exists(item()));
  EXPECT_EQ(publish(false), "ok");
  EXPECT_FALSE(std::filesystem::exists(item()));
  // The folder itself has to stay, since the iterator throws on a missing one. Anything found in
  // it, such as a temporary file from the writing, is a failure.
  for (const auto& entry : std::filesystem::directory_iterator(home() / "Library/LaunchAgents"))
    ADD_FAILURE() << "left behind: " << entry.path();
}

TEST_F(LoginItem, RefusesUnsafeDirectoriesAndForeignFiles) {
  std::filesystem::create_directories(home() / "Library/LaunchAgents");
  ::chmod((home() / "Library/LaunchAgents").c_str(), 0775);
  // Mode 0775 lets the group write, and whoever can write here decides what starts at login. The
  // autostart folder is treated differently and may have this mode.
  EXPECT_EQ(publish(true), "Unsafe login-item directory");
  ::chmod((home() / "Library/LaunchAgents").c_str(), 0700);
  testing::write_file(item(), "not a property list");
  EXPECT_EQ(publish(true), "Existing login item is not a managed TOVU definition");
  // The refusal must leave the foreign file's bytes as they were.
  EXPECT_EQ(testing::read_file(item()), "not a property list");
  EXPECT_EQ(supervisor_managed::publish_login_item(dir_.path() / "missing", true, "L", definition("L")).error().message,
            "Login home directory is unavailable");
}

}  // namespace
}  // namespace tovu::platform

namespace tovu::platform {
namespace {

// desktop-file-validate's verdict on an entry: "" when it passes.
std::string validated(const std::filesystem::path& entry) {
  process::Command command{.program = "/usr/bin/desktop-file-validate", .arguments = {entry.string()}};
  // Both streams are captured so that the validator's complaints can become the returned text.
  command.output = process::Capture{};
  command.error = process::Capture{};
  auto outcome = process::run(command, std::chrono::seconds(30));
  // A validator that can't be started also gives a text that isn't empty, so a machine without it
  // fails the test instead of passing unnoticed.
  if (!outcome) return outcome.error().message;
  // The suffix keeps the result from being empty when the validator fails without printing
  // anything.
  return outcome->exit.success() ? "" : outcome->output + outcome->error + "(failed)";
}

// The leading newline in the search keeps a key such as TryExec from matching. In "[Desktop
// Entry]\nExec=a --login\n" the match is at 15, the value starts 6 further on at 21 and the next
// newline is at 30, so 30 - 15 - 6 = 9 characters are taken. The second search starts at 16 so
// that it doesn't find the first newline again.
std::string exec_line(const std::string& entry) {
  const std::size_t at = entry.find("\nExec=");
  return at == std::string::npos ? "" : entry.substr(at + 6, entry.find('\n', at + 1) - at - 6);
}

TEST(LoginStart, TheEntryStartsTheSupervisorAtLoginAndIsAValidDesktopEntry) {
  testing::ShortTempDir dir;
  // Each program path stands beside the Exec value it must give. A space calls for quotes, and a
  // percent sign is doubled because a single one starts a field code. In the last case two
  // escapings stack up: quoting puts one backslash before the dollar sign, the quote and the
  // backtick, and the entry's string rules double it to two; a backslash becomes two and then
  // four.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/usr/lib/tovu/tovu-supervisor", "/usr/lib/tovu/tovu-supervisor --login"},
      {"/opt/my tovu/tovu-supervisor", "\"/opt/my tovu/tovu-supervisor\" --login"},
      {"/opt/100%/tovu-supervisor", "/opt/100%%/tovu-supervisor --login"},
      {"/opt/a$b\"c`d\\e/tovu-supervisor", "\"/opt/a\\\\$b\\\\\"c\\\\`d\\\\\\\\e/tovu-supervisor\" --login"},
  };
  for (const auto& [program, exec] : cases) {
    const std::string entry = supervisor_managed::autostart_entry(program);
    EXPECT_EQ(exec_line(entry), exec) << program;
    const auto file = dir.path() / "tovu-supervisor.desktop";
    testing::write_file(file, entry);
    EXPECT_EQ(validated(file), "") << program << "\n" << entry;
  }
}

// Watches the second file that publishing writes, the autostart entry, next to the login item.
// Label and definition stay the same throughout, so what changes between calls is the state of the
// files.
class LoginStartItem : public ::testing::Test {
 protected:
  LoginStartItem() { std::filesystem::create_directories(home()); }
  std::filesystem::path home() const { return dir_.path() / "home"; }
  std::filesystem::path entry() const { return home() / supervisor_managed::kAutostartPath; }
  std::filesystem::path item() const { return home() / "Library/LaunchAgents" / supervisor_managed::kLoginItemName; }
  std::string publish(bool enable) const {
    const std::string definition = *supervisor_managed::agent_plist(
        launch::LaunchSpec{.data_dir = "/d", .resources = "/r", .service_binary = "/s"}, "L", true);
    auto published = supervisor_managed::publish_login_item(home(), enable, "L", definition);
    return published ? "ok" : published.error().message;
  }
  testing::ShortTempDir dir_;
};

TEST_F(LoginStartItem, ComesAndGoesWithTheLoginItem) {
  EXPECT_EQ(publish(true), "ok");
  const std::string written = testing::read_file(entry());
  EXPECT_EQ(written, supervisor_managed::autostart_entry(testing::program_path("tovu-supervisor")));
  // This holds as long as the program's path needs no quoting; a build folder with a space in its
  // name would put quotes around it.
  EXPECT_EQ(exec_line(written), testing::program_path("tovu-supervisor") + " --login");
  EXPECT_EQ(validated(entry()), "");
  EXPECT_EQ(std::filesystem::status(home() / ".config/autostart").permissions(), std::filesystem::perms::owner_all);

  // An installation that replaces the login item (the cutover removes the
  // old one, then publishes the new one) keeps the entry.
  std::filesystem::remove(item());
  EXPECT_TRUE(std::filesystem::exists(entry()));
  EXPECT_EQ(publish(true), "ok");
  EXPECT_EQ(testing::read_file(entry()), written);

  // A changed entry is written again; turning login startup off removes
  // it with the login item, and again when the item is already gone.
  testing::write_file(entry(), "[Desktop Entry]\n");
  EXPECT_EQ(publish(true), "ok");
  // Unlike a login item that isn't ours, which is refused, an entry with other contents is simply
  // replaced.
  EXPECT_EQ(testing::read_file(entry()), written);
  EXPECT_EQ(publish(false), "ok");
  EXPECT_FALSE(std::filesystem::exists(item()));
  EXPECT_FALSE(std::filesystem::exists(entry()));
  testing::write_file(entry(), written);
  EXPECT_EQ(publish(false), "ok");
  EXPECT_FALSE(std::filesystem::exists(entry()));
  // The folder stays but must hold nothing, not even a temporary file.
  EXPECT_TRUE(std::filesystem::is_empty(home() / ".config/autostart"));
}

TEST_F(LoginStartItem, RefusesAFolderOthersMayWriteOrOwn) {
  std::filesystem::create_directories(home() / ".config/autostart");
  ::chmod((home() / ".config/autostart").c_str(), 0777);
  EXPECT_EQ(publish(true), "Unsafe login start folder");
  ::chmod((home() / ".config/autostart").c_str(), 0775);  // a private group may write
  EXPECT_EQ(publish(true), "ok");
  // The folder has to go first, so that a plain file can take the name .config.
  std::filesystem::remove_all(home() / ".config");
  testing::write_file(home() / ".config", "not a folder");
  // With a file in the folder's place, turning off is refused just like turning on.
  EXPECT_EQ(publish(false), "Unsafe login start folder");
  EXPECT_EQ(publish(true), "Unsafe login start folder");
}

// The supervisor started at login loads the RunAtLoad definitions of
// HOME/Library/LaunchAgents; started by its client it loads none.
TEST_F(Supervisor, AtLoginItLoadsTheDefinitionsThatRunAtLoad) {
  const auto home = dir_.path() / "home";
  const auto agents = home / "Library/LaunchAgents";
  std::filesystem::create_directories(agents);
  ::chmod(agents.c_str(), 0700);
  auto definition = [&](std::string_view name, std::string_view label, bool run_at_load, mode_t mode = 0600) {
    std::string bytes = job_plist(label, "echo run; exec sleep 60", out().string());
    // The first <true/> is the value of RunAtLoad, the only one in the text, and 7 is its length.
    // KeepAlive already uses <false/> and isn't affected.
    if (!run_at_load) bytes.replace(bytes.find("<true/>"), 7, "<false/>");
    testing::write_file(agents / name, bytes);
    ::chmod((agents / name).c_str(), mode);
  };
  // Only this definition may be loaded. The others each differ in one point: b doesn't run at
  // load, c has the wrong ending, d is a hidden file, e may be written by its group and f can't be
  // parsed.
  definition("a.plist", label_, true);
  definition("b.plist", "b", false);
  definition("c.plist.txt", "c", true);
  definition(".d.plist", "d", true);
  definition("e.plist", "e", true, 0620);
  testing::write_file(agents / "f.plist", "not a property list");

  process::Command command{.program = testing::program_path("tovu-supervisor"), .arguments = {"--login"}};
  // HOME leads the supervisor to the folder prepared above, and XDG_RUNTIME_DIR is the fixture's
  // own, so ask() reaches this very supervisor.
  command.environment = {{"HOME", home.string()}, {"XDG_RUNTIME_DIR", dir_.path().string()}, {"PATH", "/usr/bin:/bin"}};
  // Spawned and not run to its end, because this supervisor goes on serving for as long as its job
  // is loaded.
  auto login = process::spawn(command);
  ASSERT_TRUE(login.has_value());
  // All the definitions write to the same output file, so one loaded by mistake could also push
  // the count past 1.
  ASSERT_TRUE(testing::eventually([&] { return runs() == 1; }));
  EXPECT_NE(ask({"print", domain() + "/" + label_}).output.find("state = running"), std::string::npos);
  for (const std::string other : {"b", "c", "d", "e", "f"})
    EXPECT_EQ(ask({"print", domain() + "/" + other}).status, supervisor::kStatusNoService) << other;

  // Booted out, its last job, the login supervisor ends; the next one,
  // started by the client, does not load the definition again.
  EXPECT_EQ(ask({"bootout", domain() + "/" + label_}).status, 0);
  std::optional<process::Exit> ended;
  ASSERT_TRUE(testing::eventually([&] {
    auto exit = login->try_wait();
    // The outer test asks whether waiting worked, the inner one whether the process has ended. The
    // exit is kept outside the lambda for the check of its code.
    if (exit && *exit) ended = **exit;
    return ended.has_value();
  }));
  EXPECT_EQ(ended->code, 0);
  EXPECT_EQ(ask({"print", domain() + "/" + label_}).status, supervisor::kStatusNoService);
  // A definition loaded again would have added a second line.
  EXPECT_EQ(runs(), 1u);
}

}  // namespace
}  // namespace tovu::platform

namespace tovu::platform {
namespace {

// At login, a supervisor that serves already (started on demand before)
// is handed the definitions that run at load; one it has loaded stays.
TEST_F(Supervisor, AtLoginTheSupervisorThatServesAlreadyLoadsThem) {
  const auto home = dir_.path() / "home";
  const auto agents = home / "Library/LaunchAgents";
  std::filesystem::create_directories(agents);
  ::chmod(agents.c_str(), 0700);
  testing::write_file(agents / "a.plist", job_plist(label_, "echo run; exec sleep 60", out().string()));
  ::chmod((agents / "a.plist").c_str(), 0600);
  EXPECT_EQ(ask({"print", domain() + "/" + label_}).status, supervisor::kStatusNoService);  // starts one

  process::Command command{.program = testing::program_path("tovu-supervisor"), .arguments = {"--login"}};
  command.environment = {{"HOME", home.string()}, {"XDG_RUNTIME_DIR", dir_.path().string()}, {"PATH", "/usr/bin:/bin"}};
  // The first login hands the definition over, and the second finds the job loaded and must leave
  // it alone. Both have to end with 0.
  for (int login = 0; login < 2; ++login) {
    // Run to its end, in contrast to the test above: with another supervisor already serving, the
    // login program hands over and exits.
    auto outcome = process::run(command, std::chrono::seconds(30));
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->exit.code, 0) << login;
  }
  ASSERT_TRUE(testing::eventually([&] { return runs() == 1; }));
  EXPECT_NE(ask({"print", domain() + "/" + label_}).output.find("state = running"), std::string::npos);
  // Gives a second start time to write its line; without the pause the count could be taken too
  // early to notice it.
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(runs(), 1u);
  EXPECT_EQ(ask({"bootout", domain() + "/" + label_}).status, 0);
}

// The unload's fallback against the real supervisor, through the test
// wrapper of its client that fails the first bootout.
TEST_F(Supervisor, UnloadFallsBackToBootstrapAndBootoutWhenTheFirstBootoutFails) {
  const auto app = dir_.path() / "TOVU.app";
  testing::make_bundle(app);
  const auto binding = testing::bind(dir_.path(), dir_.path() / "d", app, true, false);
  ASSERT_TRUE(supervisor_managed::check_definition(binding));
  const std::string definition = (dir_.path() / "d" / supervisor_managed::kAgentPath).string();
  supervisor_managed::System real(testing::program_path("tovu-launchctl"), 20s);
  // The job has to be loaded through the real client first, so that the unload has something to
  // remove.
  ASSERT_EQ(real.command({"bootstrap", domain(), definition}), true);

  supervisor_managed::System wrapper(testing::write_launchctl_wrapper(dir_.path()), 20s);
  ASSERT_TRUE(supervisor_managed::unload(binding, wrapper));
  const std::string target = supervisor_managed::target(binding);
  // The order counts: a bootout that fails, a bootstrap from the stored definition, then a bootout
  // that works.
  EXPECT_EQ(testing::launchctl_calls(dir_.path()),
            "bootout " + target + "\nbootstrap " + domain() + " " + definition + "\nbootout " + target + "\n");
  // The recorded calls show only what was asked for; this asks the supervisor itself whether the
  // job is gone.
  EXPECT_EQ(ask({"print", target}).status, supervisor::kStatusNoService);
}

}  // namespace
}  // namespace tovu::platform
