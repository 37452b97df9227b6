// The page's agent_control command: the actions it reads, the answers of
// agent.focus it takes as a terminal session, the focus script's process
// and its outcomes (stub programs and tovu-osascript), and the whole road
// against the real service: test signals, dismissal, and the focus of an
// activity that a hook reported from a terminal.
#include "desktop/agent_control/agent_control.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "control/shared_client.h"
#include "desktop/page.h"
#include "domain/agent/signal.h"
#include "integrations/agent_hooks/signals.h"
#include "support/fake_shell.h"
#include "support/scripted_gui.h"
#include "support/service_process.h"
#include "support/tovu_process.h"

namespace tovu::desktop {
namespace {

using namespace std::chrono_literals;

// Text that does not parse records a failure but does not end the test; the caller goes on with a
// null value.
json::Value parse(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? std::move(*value) : json::Value();
}

// A file that cannot be opened reads as an empty string. The process check further down relies on
// this: an ended process has no /proc entry left, so its stat reads as empty.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Folds both sides of a result into one string, so that a table can hold values and failures in
// one column. Success gives `{"ok":true}`, a failure `!No terminal identity`; JSON text cannot
// begin with "!", so the two never mix.
std::string outcome_text(const Result<json::Value>& outcome) {
  return outcome ? json::write_compact(*outcome) : "!" + outcome.error().message;
}

// Script programs in a temporary directory. A recording stub keeps its
// argument count, each argument, its environment and where its standard
// streams lead in files beside it, then exits with the given status.
struct Stubs {
  testing::ShortTempDir dir;

  // The stream is a temporary that closes at the end of its statement, so the program is complete
  // and no longer open for writing when it is run; Linux refuses to execute a file that is still
  // open for writing. Writing the same name again replaces the program.
  std::filesystem::path write(const std::string& name, const std::string& body) {
    const std::filesystem::path path = dir.path() / name;
    std::ofstream(path) << "#!/bin/sh\n" << body;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
  }
  // All recording stubs of one directory share the same seen.* files, so a later run overwrites
  // what an earlier one left, whatever its exit status.
  std::filesystem::path recording(int status) {
    const std::string seen = (dir.path() / "seen.").string();
    // `printf '%s'` adds no newline, so the tests can compare the files exactly. Inside `$(...)`
    // the shell still expands `$$` to the pid of the script itself, so the links show the script's
    // own streams and not the pipe of the substitution.
    return write("exit" + std::to_string(status),
                 "printf '%s' \"$#\" > '" + seen + "argc'\n"
                 "printf '%s' \"$1\" > '" + seen + "1'\n"
                 "printf '%s' \"$2\" > '" + seen + "2'\n"
                 "printf '%s' \"$3\" > '" + seen + "3'\n"
                 "env > '" + seen + "env'\n"
                 "fds=\"$(readlink /proc/$$/fd/0) $(readlink /proc/$$/fd/1) $(readlink /proc/$$/fd/2)\"\n"
                 "printf '%s' \"$fds\" > '" + seen + "fds'\n"
                 "exit " + std::to_string(status) + "\n");
  }
  // The argument after the script (the session), or "<not run>".
  std::string session_seen() {
    // The stub writes seen.argc first on every run, so its presence is the mark that a script ran.
    const std::filesystem::path argc = dir.path() / "seen.argc";
    if (!std::filesystem::exists(argc)) return "<not run>";
    std::string session = read_file(dir.path() / "seen.3");
    // Removing the mark makes each call report only a run since the last call. The file seen.3
    // stays behind and means nothing without the mark.
    std::filesystem::remove(argc);
    return session;
  }
};

// One UUID in both cases: the tests feed in the upper-case form and expect the script to get the
// lower-case one, which shows that the text is rewritten on the way and not just passed on.
constexpr std::string_view kUpper = "0F8FAD5B-D9CB-469F-A165-70867728950E";
constexpr std::string_view kLower = "0f8fad5b-d9cb-469f-a165-70867728950e";

// The command as the page calls it, through the command table, with this
// focus script.
Result<json::Value> command(runtime::Runtime& runtime, const std::shared_ptr<app::gui_client::GuiClient>& client,
                            std::string_view args, FocusScript script) {
  // There is no desktop in this context, so the actions must work with the client and the focus
  // script alone.
  const app::commands::Context context{
      .core = client, .desktop = nullptr, .agent_control = agent_control_command(std::move(script))};
  return runtime::block_on(runtime, app::commands::run(*app::commands::find("agent_control"), context, parse(args)));
}

TEST(AgentControl, AChangeThatIsNoActionFailsBeforeAnythingIsSent) {
  struct Case {
    std::string_view args;
    std::string_view reason;
  };
  // The second row has an id under `ID`, which still counts as missing: field names match by exact
  // case. The last two rows are changes that are no objects at all, so they fail before an action
  // is looked for.
  const Case cases[] = {
      {R"({"change":{"action":"focus"}})", "missing field `id`"},
      {R"({"change":{"action":"dismiss","ID":"a"}})", "missing field `id`"},
      {R"({"change":{"action":"focus","id":7}})", "invalid type: integer `7`, expected a string"},
      {R"({"change":{"action":"open","id":"a"}})",
       "unknown variant `open`, expected one of `test`, `dismiss`, `focus`"},
      {R"({"change":{"id":"a"}})", "missing field `action`"},
      {R"({"change":"test"})", "invalid type: string \"test\", expected internally tagged enum AgentAction"},
      {R"({"change":null})", "invalid type: null, expected internally tagged enum AgentAction"},
  };
  testing::ScriptedGui gui;
  Stubs stubs;
  // What the service is asked besides the client's own heartbeats and events.
  auto asked = [&gui] {
    // Heartbeats and event polls go on in the background while the cases run. Counting them would
    // make the comparison below depend on timing.
    std::size_t count = 0;
    for (const auto& r : gui.fake.received()) {
      if (r.method() != "gui.heartbeat" && !r.method().starts_with("events.")) ++count;
    }
    return count;
  };
  // The client has already talked to the service by now, so the check is against this count and
  // not against zero.
  const std::size_t before = asked();
  for (const Case& c : cases) {
    auto outcome = command(*gui.runtime, gui.client, c.args, {.program = stubs.recording(0)});
    EXPECT_EQ(outcome_text(outcome),
              "!" + app::commands::invalid_argument("agent_control", "change", c.reason))
        << c.args;
  }
  // No connection test, no request, no script.
  EXPECT_EQ(asked(), before);
  // One look after the loop covers every row, because all the stubs write their mark in the same
  // directory.
  EXPECT_EQ(stubs.session_seen(), "<not run>");
  // Without a `change` the table's own reading refuses it.
  EXPECT_EQ(outcome_text(command(*gui.runtime, gui.client, "{}", {})),
            "!" + app::commands::invalid_argument("agent_control", "change", "missing field `change`"));
}

TEST(AgentControl, TheFocusAnswerNamesTheSessionTheScriptGets) {
  struct Case {
    std::string answer;   // of agent.focus
    std::string outcome;  // value, or "!" + failure text
    std::string session;  // what the script was given
  };
  const std::string upper(kUpper), lower(kLower);
  // An answer without a string `terminal` has no identity; a string that is no UUID is an invalid
  // one. Braces and missing hyphens are accepted, and the script still gets the hyphenated
  // lower-case form. In the joined rows the raw literal ends right after the opening quote of the
  // value: `{"terminal":"` + upper + `"}`.
  const Case cases[] = {
      {R"({"terminal":null})", "!No terminal identity", "<not run>"},
      {R"({})", "!No terminal identity", "<not run>"},
      {R"({"terminal":5})", "!No terminal identity", "<not run>"},
      {R"(["terminal"])", "!No terminal identity", "<not run>"},
      {R"({"terminal":"abc"})", "!Invalid session identity", "<not run>"},
      {R"({"terminal":""})", "!Invalid session identity", "<not run>"},
      {R"({"terminal":")" + upper + "x\"}", "!Invalid session identity", "<not run>"},
      {R"({"terminal":")" + upper + "\"}", R"({"ok":true})", lower},
      {R"({"terminal":"{)" + upper + "}\"}", R"({"ok":true})", lower},
      {R"({"terminal":"0f8fad5bd9cb469fa16570867728950e"})", R"({"ok":true})", lower},
      {"error:unavailable:Agent service unavailable", "!unavailable: Agent service unavailable", "<not run>"},
  };
  testing::ScriptedGui gui;
  Stubs stubs;
  const FocusScript script{.program = stubs.recording(0)};
  for (const Case& c : cases) {
    // Replaces the scripted answer, so each row's focus request gets its own.
    gui.answers->set("agent.focus", c.answer);
    // The extra field `x` must neither fail the command nor travel on; the check after the loop
    // reads the request that was sent.
    auto outcome = command(*gui.runtime, gui.client, R"({"change":{"action":"focus","id":"act-1","x":1}})", script);
    EXPECT_EQ(outcome_text(outcome), c.outcome) << c.answer;
    // Reading the session also clears the mark, so a row that expects "<not run>" cannot trip over
    // the script run of the row before.
    EXPECT_EQ(stubs.session_seen(), c.session) << c.answer;
  }
  // Only "id" goes to the service.
  EXPECT_EQ(json::write_compact(gui.last("agent.focus").params()), R"({"id":"act-1"})");
}

TEST(AgentControl, TheScriptRunsAloneWithACleanEnvironmentAndItsStatusIsTheAnswer) {
  testing::ScriptedGui gui;
  gui.answers->set("agent.focus", R"({"terminal":")" + std::string(kUpper) + "\"}");
  Stubs stubs;
  const std::string focus = R"({"change":{"action":"focus","id":"a"}})";

  ::setenv("TOVU_PROBE_SECRET", "do-not-pass", 1);
  // The variable is in this process's environment for the whole call, so a child that simply
  // inherited the environment would show it in seen.env.
  auto ok = command(*gui.runtime, gui.client, focus, {.program = stubs.recording(0)});
  ::unsetenv("TOVU_PROBE_SECRET");
  EXPECT_EQ(outcome_text(ok), R"({"ok":true})");
  // "-e", the script, the session: the session is never part of the script.
  EXPECT_EQ(read_file(stubs.dir.path() / "seen.argc"), "3");
  EXPECT_EQ(read_file(stubs.dir.path() / "seen.1"), "-e");
  EXPECT_EQ(read_file(stubs.dir.path() / "seen.2"), focus_script());
  EXPECT_EQ(read_file(stubs.dir.path() / "seen.3"), kLower);
  EXPECT_EQ(focus_script().find(kLower), std::string_view::npos);
  // osascript hands the arguments after the script text to its run handler as `argv`, so item 1
  // there is the stub's third argument, the session.
  EXPECT_NE(focus_script().find("item 1 of argv"), std::string_view::npos);
  const std::string env = read_file(stubs.dir.path() / "seen.env");
  EXPECT_EQ(env.find("TOVU_PROBE_SECRET"), std::string::npos);
  // Also proves that the stub wrote its environment: the check above would pass on an empty file
  // too.
  EXPECT_NE(env.find("PATH="), std::string::npos);
  EXPECT_EQ(read_file(stubs.dir.path() / "seen.fds"), "/dev/null /dev/null /dev/null");

  struct Case {
    std::filesystem::path program;
    std::chrono::milliseconds deadline;
    std::string_view outcome;
  };
  // The hanging stub writes the pid of its background `sleep` here, so the test can follow a
  // grandchild that it did not start itself.
  const std::filesystem::path sleeper_pid = stubs.dir.path() / "sleeper";
  // Three groups of outcomes. A script that ran and ended badly, by status or by signal, asks the
  // user to check the session; one that could not be started reports that iTerm could not be
  // opened; one still running at its deadline reports a timeout. The last stub waits on a 60 s
  // sleep, so at 300 ms both the shell and its child are alive.
  const Case cases[] = {
      {stubs.recording(1), 20s, kCheckItermSession},
      {stubs.write("killed", "kill -9 $$\n"), 20s, kCheckItermSession},
      {FocusScript{}.program, 20s, kCheckItermSession},
      {stubs.dir.path() / "missing", 20s, kUnableToOpenIterm},
      {stubs.write("not-executable", "exit 0\n"), 20s, kUnableToOpenIterm},
      {stubs.write("hangs", "sleep 60 &\necho $! > '" + sleeper_pid.string() + "'\nwait\n"), 300ms,
       kSessionLookupTimedOut},
  };
  // `write` makes every program executable, so the bit is taken away here, before the loop runs
  // it. Without any execute bit even root cannot start the file.
  std::filesystem::permissions(stubs.dir.path() / "not-executable", std::filesystem::perms::owner_read);
  for (const Case& c : cases) {
    auto outcome = command(*gui.runtime, gui.client, focus, {.program = c.program, .deadline = c.deadline});
    EXPECT_EQ(outcome_text(outcome), "!" + std::string(c.outcome)) << c.program;
  }
  // The script's whole process group ends at the deadline.
  const std::string pid = read_file(sleeper_pid);
  // An empty pid would turn the path below into "/proc//stat", which reads as empty and would pass
  // for an ended process.
  ASSERT_FALSE(pid.empty());
  EXPECT_TRUE(testing::eventually([&] {
    // The state letter follows the command name in parentheses, as in "123 (sleep) Z 1". A killed
    // process whose parent is gone stays a zombie until its new parent reaps it, so Z counts as
    // ended just like a missing file.
    const std::string stat = read_file("/proc/" + pid.substr(0, pid.find('\n')) + "/stat");
    return stat.empty() || stat.find(") Z ") != std::string::npos;
  }, 10s));
  // The defaults that the page's calls run with; an absolute path means that PATH has no say in
  // which program starts.
  EXPECT_FALSE(FocusScript{}.program.is_relative());
  EXPECT_EQ(FocusScript{}.deadline, 20s);
}

TEST(AgentControl, TwoFocusCallsRunTheirScriptsAtOnce) {
  testing::ScriptedGui gui;
  gui.answers->set("agent.focus", R"({"terminal":")" + std::string(kUpper) + "\"}");
  Stubs stubs;
  // Each script waits until both have started.
  const std::string marks = (stubs.dir.path() / "marks").string();
  // Must exist before the scripts start, since `touch` does not create directories.
  std::filesystem::create_directory(marks);
  // Each script leaves a file named after its pid and polls until it counts two. It gives up with
  // status 3 after 400 sleeps of 0.02 s, about 8 s and well inside the 20 s deadline. If the calls
  // ran one after the other, the first would give up; its mark stays, so the second would still
  // succeed, which is why both outcomes are checked.
  const FocusScript script{
      .program = stubs.write("meet", "touch '" + marks + "'/$$\ni=0\n"
                                     "while [ \"$(ls '" + marks + "' | wc -l)\" -lt 2 ]; do\n"
                                     "  i=$((i+1)); [ $i -gt 400 ] && exit 3; sleep 0.02\ndone\n"),
      .deadline = 20s};
  const std::string focus = R"({"change":{"action":"focus","id":"a"}})";
  // Each thread writes only its own result, and both are read after the joins, so no lock is
  // needed.
  Result<json::Value> first, second;
  std::thread a([&] { first = command(*gui.runtime, gui.client, focus, script); });
  std::thread b([&] { second = command(*gui.runtime, gui.client, focus, script); });
  a.join();
  b.join();
  EXPECT_EQ(outcome_text(first), R"({"ok":true})");
  EXPECT_EQ(outcome_text(second), R"({"ok":true})");
  EXPECT_EQ(gui.fake.received("agent.focus").size(), 2u);
}

TEST(AgentControl, TheStandInFindsNoSession) {
  process::Command command{.program = testing::program_path("tovu-osascript"),
                           .arguments = {"-e", std::string(focus_script()), std::string(kLower)}};
  command.error = process::Capture{};
  auto outcome = process::run(command, 10s);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->exit.code, 1);
  EXPECT_EQ(outcome->error, "Session not found\n");
}

// The real service on a fresh data directory with the GUI's client on it.
struct LiveService {
  // The members below are initialised before this body runs, so the directory, the data path and
  // the runtime are ready here; the service and the client are filled in step by step.
  LiveService() {
    std::filesystem::create_directories(dir.path() / "r");
    service = std::make_unique<testing::ServiceProcess>(std::vector<std::string>{
        "--data-dir", data.string(), "--resources", (dir.path() / "r").string(), "--background", "--no-workers"});
    // Waits for an accepted connection and not just for the socket file, so that the client's
    // first connection finds a service that listens.
    EXPECT_TRUE(testing::eventually([&] {
      const int fd = testing::connect_unix(data / "control/owner.sock");
      if (fd < 0) return false;
      ::close(fd);
      return true;
    }));
    client = app::gui_client::GuiClient::create(
        *runtime, data, app::gui_client::Options{.connect = control::shared_connector(*runtime)});
    client->observe_window(app::gui_client::WindowState{.visible = true, .focused = true, .minimized = false},
                           nullptr);
    client->start(std::make_shared<testing::FakeShell>());
    // Returning only once the client is subscribed lets the tests call the page right away.
    EXPECT_TRUE(testing::eventually([&] { return client->subscribed(); }, 10s));
  }
  ~LiveService() {
    // The client stops first, so it is not left calling a service that is shutting down; `wait`
    // then keeps the process from outliving its data directory.
    client->stop();
    service->signal(SIGTERM);
    service->wait();
  }
  // The page's call through the shell's command path (the GUI's own agent
  // session control, tovu-osascript).
  Result<json::Value> page(std::string_view name, std::string_view args = "{}") {
    // Unlike in `command` above, no agent control is given here, so a focus goes through the GUI's
    // own script runner.
    const app::commands::Context context{.core = client, .desktop = nullptr};
    return runtime::block_on(*runtime, run_command(context, std::string(name), parse(args)));
  }
  // The snapshot's agent activity of `key` = `value` in `list`.
  json::Value activity(std::string_view list, std::string_view key, std::string_view value) {
    // Takes a new snapshot on each call, so a change made just before is looked up in current
    // data.
    auto snapshot = page("get_snapshot");
    EXPECT_TRUE(snapshot.has_value()) << snapshot.error().message;
    const json::Value* items = snapshot ? snapshot->find(list) : nullptr;
    // A missing list and a list without a match both give null, so callers test for absence with
    // `is_null`. Of several matches the first in the list wins.
    if (!items || !items->as_array()) return json::Value();
    for (const json::Value& item : *items->as_array()) {
      const json::Value* found = item.find(key);
      if (found && found->as_string() && *found->as_string() == value) return item;
    }
    return json::Value();
  }
  // A signal of `client` built from a hook payload, sent as the hook would.
  void receive(domain::agent::Client agent, std::string_view payload, std::optional<std::string> terminal) {
    // `terminal` stands for what the hook would have found in its environment; nullopt is a hook
    // that ran in no known terminal.
    auto signal = integrations::agent_hooks::from_payload(agent, parse(payload),
                                                          integrations::agent_hooks::occurred_now(), terminal);
    // ASSERT leaves only this method, not the test that called it, so the caller runs on after a
    // failure here.
    ASSERT_TRUE(signal.has_value()) << payload;
    json::Object params;
    params.emplace("signal", signal->to_json_value());
    auto received = runtime::block_on(*runtime, client->request("agent.receive", json::Value(std::move(params))));
    ASSERT_TRUE(received.has_value()) << received.error().message;
  }
  // An activity without a string id gives an empty string.
  static std::string id_of(const json::Value& activity) {
    const json::Value* id = activity.find("id");
    return id && id->as_string() ? *id->as_string() : std::string();
  }

  // The order of the members matters. `data` is built from `dir`, and destruction runs backwards:
  // the client goes before the runtime it uses, and the directory goes last.
  testing::ShortTempDir dir;
  const std::filesystem::path data = dir.path() / "d";
  std::unique_ptr<testing::ServiceProcess> service;
  std::unique_ptr<runtime::Runtime> runtime = std::move(*runtime::Runtime::create());
  std::shared_ptr<app::gui_client::GuiClient> client;
};

// Joins the text without escaping, so the id must hold no quotes or backslashes.
// `change("dismiss", "x")` gives `{"change":{"action":"dismiss","id":"x"}}`.
std::string change(std::string_view action, const std::string& id) {
  return R"({"change":{"action":")" + std::string(action) + R"(","id":")" + id + "\"}}";
}

TEST(AgentControl, TestSignalsAndDismissalThroughTheRealService) {
  LiveService live;
  // Each test is a new event of the client tovu, announced and listed.
  std::vector<std::string> ids;
  for (int i = 0; i < 2; ++i) {
    auto sent = live.page("agent_control", R"({"change":{"action":"test"}})");
    ASSERT_TRUE(sent.has_value()) << sent.error().message;
    EXPECT_EQ(json::write_compact(*sent->find("accepted")), "true");
    // The second round matters here: a repeated test must count as new and not as a repeat of the
    // first.
    EXPECT_EQ(sent->find("duplicate"), nullptr);
    const json::Value test = live.activity("agent_checks", "kind", "test");
    EXPECT_EQ(json::write_compact(*test.find("client")), R"("tovu")");
    EXPECT_EQ(json::write_compact(*test.find("project")), R"("TOVU")");
    // One signal shows up in both lists under the same id.
    EXPECT_EQ(LiveService::id_of(live.activity("agents", "kind", "test")), LiveService::id_of(test));
    ids.push_back(LiveService::id_of(test));
  }
  ASSERT_EQ(ids[0].size(), 64u);
  // `activity` returns the first match, so this also fails if the second lookup still finds the
  // first test at the head of the list.
  EXPECT_NE(ids[0], ids[1]);

  // The service's answers and errors come back as they are.
  Stubs stubs;
  const FocusScript script{.program = stubs.recording(0)};
  // A test signal comes from no terminal tab, so there is no session to focus and the script must
  // not run.
  EXPECT_EQ(outcome_text(command(*live.runtime, live.client, change("focus", ids[1]), script)),
            "!" + std::string(kInvalidSessionIdentity));
  // A permission request is a signal that waits for the user, hence `pending` below. The project
  // name is the last part of `cwd`: "/work/asking" gives "asking".
  live.receive(domain::agent::Client::claude,
               R"({"hook_event_name":"PermissionRequest","session_id":"s-1","cwd":"/work/asking"})", std::nullopt);
  const json::Value asking = live.activity("agents", "project", "asking");
  EXPECT_EQ(json::write_compact(*asking.find("pending")), "true");
  const std::string asking_id = LiveService::id_of(asking);
  EXPECT_EQ(outcome_text(live.page("agent_control", change("dismiss", asking_id))), R"({"ok":true})");
  // Dismissal takes the activity out of the list; the answer alone would not show that.
  EXPECT_TRUE(live.activity("agents", "project", "asking").is_null());
  // The service's error reaches the page as its code, a colon and its message. "x" is refused as a
  // request, while the id of the dismissed activity below is well formed and gets a different
  // error.
  EXPECT_EQ(outcome_text(live.page("agent_control", change("dismiss", "x"))),
            "!invalid_params: Invalid agent request");
  EXPECT_EQ(outcome_text(command(*live.runtime, live.client, change("focus", asking_id), script)),
            "!unavailable: Agent service unavailable");
  // Covers both focus attempts above, since nothing has cleared the mark in between.
  EXPECT_EQ(stubs.session_seen(), "<not run>");

  // A stopped service fails the connection test, with nothing else tried.
  live.service->signal(SIGTERM);
  // Waits until the process has ended; a call made during the shutdown might still be answered.
  live.service->wait();
  auto stopped = live.page("agent_control", R"({"change":{"action":"test"}})");
  ASSERT_FALSE(stopped.has_value());
  EXPECT_TRUE(stopped.error().message.starts_with("Service")) << stopped.error().message;
}

TEST(AgentControl, AHookFromATerminalIsBroughtForward) {
  LiveService live;
  // The hook of a Claude Code session in an iTerm2 tab.
  process::Environment environment = process::copy_environment({"PATH", "LANG", "HOME"});
  // The part before the colon names window, tab and pane. The script below gets the bare UUID, so
  // this prefix has to be dropped on the way.
  environment.emplace_back("ITERM_SESSION_ID", "w0t1p0:" + std::string(kUpper));
  const auto hook = testing::run_tovu(
      {"--data-dir", live.data.string(), "hook", "claude"},
      R"({"hook_event_name":"UserPromptSubmit","session_id":"live-1","turn_id":"t1","cwd":"/work/hooked"})",
      environment);
  ASSERT_EQ(hook.exit.code, 0) << hook.error;
  const json::Value hooked = live.activity("agents", "project", "hooked");
  ASSERT_FALSE(hooked.is_null());
  // The page learns from this flag that the activity has a terminal to bring forward; the terminal
  // came from the hook's environment, not from its payload.
  EXPECT_EQ(json::write_compact(*hooked.find("can_focus")), "true");

  Stubs stubs;
  EXPECT_EQ(outcome_text(command(*live.runtime, live.client, change("focus", LiveService::id_of(hooked)),
                                 {.program = stubs.recording(0)})),
            R"({"ok":true})");
  // Shows the whole road: environment variable, hook, service, focus answer, script argument.
  EXPECT_EQ(stubs.session_seen(), kLower);
  // The GUI's own script runner finds no iTerm2 session here.
  EXPECT_EQ(outcome_text(live.page("agent_control", change("focus", LiveService::id_of(hooked)))),
            "!" + std::string(kCheckItermSession));

  // A terminal the service keeps in upper case reaches the script in lower case.
  live.receive(domain::agent::Client::codex,
               R"({"hook_event_name":"Stop","session_id":"live-2","turn_id":"t2","cwd":"/work/upper"})",
               std::string(kUpper));
  // This activity got its terminal straight from `receive`, without the hook program reading and
  // cutting the variable.
  const json::Value upper = live.activity("agents", "project", "upper");
  ASSERT_FALSE(upper.is_null());
  EXPECT_EQ(outcome_text(command(*live.runtime, live.client, change("focus", LiveService::id_of(upper)),
                                 {.program = stubs.recording(0)})),
            R"({"ok":true})");
  // The earlier read cleared the mark, so this can only be the session of the second script run.
  EXPECT_EQ(stubs.session_seen(), kLower);
}

}  // namespace
}  // namespace tovu::desktop
