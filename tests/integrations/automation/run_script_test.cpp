// The script runner with real child processes: small /bin/sh scripts in a
// temporary folder, what they receive (input line, arguments, environment),
// what comes back (outputs, exit status), and the limits that kill the
// program's whole group.
#include "integrations/automation/run_script.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/runtime/runtime.h"
#include "base/runtime/timer.h"
#include "support/process_state.h"

namespace tovu::integrations::automation {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using domain::model::jobs::AutomationRule;

// Gives each test a fresh folder for its scripts and a runtime of its own. A test writes a script,
// wraps it in a rule and calls run, then looks at the result and at the files the script left in
// the folder.
class RunScript : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so it needs a writable string and not a
    // literal.
    std::string pattern = "/tmp/tovu-run-script-XXXXXX";
    dir_ = ::mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A /bin/sh script with `body`, written with `mode`.
  fs::path script(const std::string& name, const std::string& body, mode_t mode = 0755) {
    const fs::path path = dir_ / name;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement.
    // Linux refuses to execute a file that is still open for writing.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    ::chmod(path.c_str(), mode);
    return path;
  }
  static AutomationRule rule_for(const fs::path& path, std::uint64_t timeout = 10) {
    AutomationRule rule;
    rule.id = "r1";
    rule.name = "n";
    rule.trigger = "message.received";
    rule.enabled = true;
    rule.executable = path.string();
    rule.timeout_seconds = timeout;
    return rule;
  }
  // The title holds quotes and non-ASCII text, so a test that compares the input line also covers
  // escaping. The keys are added out of alphabetical order on purpose of the sorting check.
  static json::Value event() {
    json::Value document = json::Value::object();
    document["event"] = json::Value(std::string("message.received"));
    document["source_id"] = json::Value(nullptr);
    document["data"] = json::Value::object();
    document["data"]["title"] = json::Value(std::string("账单 \"due\""));
    return document;
  }
  // Blocks the test thread until the run is over. The default document is built anew for each
  // call, so a test may change its own copy freely.
  Result<ScriptOutput> run(AutomationRule rule, json::Value document = event()) {
    return runtime::block_on(*runtime_, run_script(*runtime_, std::move(rule), std::move(document)));
  }
  // A file that does not exist reads as empty text, which pid_in relies on while it waits.
  std::string read(const std::string& name) const {
    std::ifstream in(dir_ / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The pid a script wrote to the file, once it is there.
  pid_t pid_in(const std::string& name) const {
    // Waits up to 200 times 10 ms, about two seconds. If the file stays empty, stol throws and the
    // test fails instead of going on with a made-up pid.
    for (int tries = 0; tries < 200 && read(name).empty(); ++tries) std::this_thread::sleep_for(10ms);
    return static_cast<pid_t>(std::stol(read(name)));
  }
  // Whether the process has ended (a zombie counts as ended).
  static bool gone(pid_t pid) { return testing::has_ended(pid); }
  // A killed process may take a moment to disappear, so this polls for up to about three seconds
  // before it gives the final answer.
  static bool gone_soon(pid_t pid) {
    for (int tries = 0; tries < 300 && !gone(pid); ++tries) std::this_thread::sleep_for(10ms);
    return gone(pid);
  }

  fs::path dir_;
  std::unique_ptr<runtime::Runtime> runtime_ = std::move(*runtime::Runtime::create());
};

TEST_F(RunScript, RefusesBadSettingsAndOversizedInputWithoutStartingAProgram) {
  const fs::path marker = dir_ / "started";
  // The script would create the marker file if it ever ran, so the check at the end of the test
  // shows that no refused run got as far as starting it.
  const fs::path good = script("good.sh", "touch " + marker.string());
  AutomationRule missing = rule_for(dir_ / "missing.sh");
  missing.args.assign(40, "a");  // the missing file is reported first
  AutomationRule slow = rule_for(good, 121);
  json::Value big = event();
  // {"data":"x…"} is 11 bytes around its text: one byte over the bound.
  big["data"] = json::Value(std::string(kMaxInputBytes - 10, 'x'));
  // Both other keys have to go, or the document would be longer than the byte count above allows
  // for and would no longer test the exact edge.
  big.as_object()->erase("event");
  big.as_object()->erase("source_id");
  struct Case {
    AutomationRule rule;
    json::Value document;
    std::string message;
  };
  const std::vector<Case> cases = {
      {missing, event(), "找不到所选脚本，请重新选择"},
      {slow, event(), "执行时限应为 1–120 秒"},
      {rule_for(good), big, std::string(kInputTooLarge)},
  };
  for (const Case& c : cases) {
    auto ran = run(c.rule, c.document);
    ASSERT_FALSE(ran) << c.message;
    EXPECT_EQ(ran.error().message, c.message);
  }
  EXPECT_FALSE(fs::exists(marker));
}

TEST_F(RunScript, TheProgramReadsOneLineOfSortedCompactJson) {
  // cat returns only at the end of its input, so the word done in the output also shows that the
  // runner closed the pipe after writing the line.
  const fs::path copy = script("copy.sh", "cat > " + (dir_ / "in").string() + "; printf done");
  auto ran = run(rule_for(copy));
  ASSERT_TRUE(ran) << ran.error().message;
  EXPECT_EQ(ran->standard_output, "done");
  EXPECT_EQ(read("in"), "{\"data\":{\"title\":\"账单 \\\"due\\\"\"},\"event\":\"message.received\",\"source_id\":null}\n");

  // A document of exactly the bound is written whole, with its line feed.
  const fs::path count = script("count.sh", "wc -c | tr -d ' '");
  json::Value full = json::Value::object();
  // The 11 bytes around the text bring the document to exactly kMaxInputBytes. With the line feed
  // the script counts 131073 bytes, which puts the bound at 131072 without the line feed.
  full["data"] = json::Value(std::string(kMaxInputBytes - 11, 'x'));
  ran = run(rule_for(count), full);
  ASSERT_TRUE(ran) << ran.error().message;
  EXPECT_EQ(ran->standard_output, "131073\n");
}

TEST_F(RunScript, ArgumentsArriveLiterallyAndTheEnvironmentHoldsOnlyTheListedVariables) {
  // Each argument is printed in its own brackets, so one that was split, joined or dropped shows
  // up, and an empty one still appears as [].
  const fs::path echo = script("args.sh", "cat >/dev/null; for a in \"$@\"; do printf '[%s]' \"$a\"; done");
  AutomationRule rule = rule_for(echo);
  // Had a shell expanded the second argument, the file named injected would exist afterwards.
  rule.args = {"a;b", "$(touch " + (dir_ / "injected").string() + ")", "'q' \"d\"", "", "`id`"};
  auto ran = run(rule);
  ASSERT_TRUE(ran) << ran.error().message;
  std::string expected;
  for (const auto& arg : rule.args) expected += "[" + arg + "]";
  EXPECT_EQ(ran->standard_output, expected);
  EXPECT_FALSE(fs::exists(dir_ / "injected"));

  // The environment the program was started with (the shell adds PWD to
  // its own later).
  ::setenv("TOVU_LOCAL_API_TOKEN", "secret-token", 1);
  ::setenv("LANG", "C.UTF-8", 1);
  ::setenv("HOME", "/root", 1);
  ::unsetenv("TMPDIR");
  // /proc/$$/environ holds the variables as they were when the shell was started, separated by
  // zero bytes, which tr turns into lines.
  ran = run(rule_for(script("env.sh", "cat >/dev/null; tr '\\0' '\\n' < /proc/$$/environ")));
  ASSERT_TRUE(ran) << ran.error().message;
  std::set<std::string> seen;
  std::istringstream lines(ran->standard_output);
  for (std::string line; std::getline(lines, line);) seen.insert(line);
  std::set<std::string> wanted;
  // A listed variable that is not set, as TMPDIR here, must be absent and not passed on empty. The
  // token set above is not in the list, so its arrival would make the two sets differ.
  for (const char* name : {"PATH", "HOME", "TMPDIR", "LANG", "LC_ALL", "SystemRoot", "WINDIR", "TEMP", "TMP",
                           "USERPROFILE"}) {
    if (const char* value = std::getenv(name)) wanted.insert(std::string(name) + "=" + value);
  }
  EXPECT_EQ(seen, wanted);
  EXPECT_TRUE(wanted.contains("LANG=C.UTF-8"));
  ::unsetenv("TOVU_LOCAL_API_TOKEN");
}

TEST_F(RunScript, OutputsAndExitStatus) {
  struct Case {
    std::string body;
    std::string output;
    std::string error;
    std::optional<int> code;
  };
  // A stream of 65536 bytes is still accepted whole; the limits test sends one byte more. The byte
  // 377 is not valid UTF-8 and comes back as the three-byte replacement character. Its literal is
  // split because the b after it would be read as another hex digit.
  const std::vector<Case> cases = {
      {"printf a; printf b >&2", "a", "b", 0},
      {"head -c 65536 /dev/zero | tr '\\0' x", std::string(65536, 'x'), "", 0},
      {"head -c 65536 /dev/zero | tr '\\0' y >&2", "", std::string(65536, 'y'), 0},
      {"printf 'a\\377b'", "a\xEF\xBF\xBD" "b", "", 0},
      {"echo out; exit 7", "out\n", "", 7},
      {"kill -9 $$", "", "", std::nullopt},
  };
  for (const Case& c : cases) {
    // Each reads its input first: one that exits before taking it refuses it.
    auto ran = run(rule_for(script("out.sh", "cat >/dev/null; " + c.body)));
    // A non-zero exit or a death by signal is still a completed run with outputs, not an error of
    // the runner.
    ASSERT_TRUE(ran) << c.body << ": " << ran.error().message;
    EXPECT_EQ(ran->standard_output, c.output) << c.body;
    EXPECT_EQ(ran->standard_error, c.error) << c.body;
    EXPECT_EQ(ran->code, c.code) << c.body;
    // An empty code never equals 0, so the program killed by a signal counts as unsuccessful like
    // the one that exits with 7.
    EXPECT_EQ(ran->success, c.code == 0) << c.body;
  }
}

TEST_F(RunScript, TheLimitsKillTheWholeGroup) {
  // Each script leaves a grandchild, whose pid it writes first.
  const std::string grandchild = "cat >/dev/null; sleep 30 & echo $! > " + (dir_ / "pid").string() + "; ";
  struct Case {
    std::string body;
    std::uint64_t timeout;
    std::string message;
  };
  // The first two rows reach their time limit, one with the script still running and one after it
  // has exited. The last two pass the output bound by one byte, once on each stream, and have ten
  // seconds so that the time limit does not come first.
  const std::vector<Case> cases = {
      {grandchild + "sleep 30", 1, "Script exceeded its 1 second timeout; process was stopped"},
      // The grandchild holds the output open after the script ended.
      {grandchild + "exit 0", 2, timeout_message(2)},
      {grandchild + "head -c 65537 /dev/zero", 10, std::string(kOutputTooLarge)},
      {grandchild + "head -c 65537 /dev/zero >&2", 10, std::string(kOutputTooLarge)},
  };
  for (const Case& c : cases) {
    // A pid left by the case before would satisfy pid_in at once, and the test would then look at
    // a process that is already dead.
    fs::remove(dir_ / "pid");
    const auto started = std::chrono::steady_clock::now();
    auto ran = run(rule_for(script("limit.sh", c.body), c.timeout));
    ASSERT_FALSE(ran) << c.body;
    EXPECT_EQ(ran.error().message, c.message);
    // The sleeps last 30 seconds, so a run that waited for them instead of killing them would miss
    // this limit in every row.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(c.timeout) + 2s);
    EXPECT_TRUE(gone_soon(pid_in("pid"))) << c.body;
  }
  EXPECT_EQ(timeout_message(30), "Script exceeded its 30 second timeout; process was stopped");
}

TEST_F(RunScript, ADroppedRunKillsTheGroupAndACompleteRunLeavesDetachedChildren) {
  const fs::path slow = script("slow.sh", "echo $$ > " + (dir_ / "self").string() +
                                              "; sleep 30 & echo $! > " + (dir_ / "pid").string() + "; wait");
  // The outer limit of 500 ms ends well before the rule's own 10 seconds, so it is the dropped
  // task that has to clean up here and not the runner's timeout.
  auto bounded = runtime::block_on(
      *runtime_, runtime::with_timeout(run_script(*runtime_, rule_for(slow), event()), 500ms));
  EXPECT_FALSE(bounded.has_value());
  EXPECT_TRUE(gone_soon(pid_in("self")));
  EXPECT_TRUE(gone_soon(pid_in("pid")));

  // A background child that let go of the pipes runs on.
  fs::remove(dir_ / "pid");
  // All three standard streams of the sleep point to /dev/null, so the output pipes close when the
  // shell exits and the run can complete. In the limits test the sleep keeps them open, and that
  // run ends in a timeout.
  const fs::path detach =
      script("detach.sh", "cat >/dev/null; sleep 30 </dev/null >/dev/null 2>&1 & echo $! > " + (dir_ / "pid").string());
  auto ran = run(rule_for(detach));
  ASSERT_TRUE(ran) << ran.error().message;
  const pid_t left = pid_in("pid");
  EXPECT_FALSE(gone(left));
  ::kill(left, SIGKILL);
}

TEST_F(RunScript, AProgramThatRefusesItsInputEndsTheRun) {
  json::Value big = event();
  big["data"] = json::Value(std::string(100000, 'x'));  // more than a pipe holds
  // The first script closes its input but lives on for five seconds; the others exit without
  // reading. Even exit status 0 is reported as a refusal, because the input was not delivered in
  // full.
  for (const std::string body : {"exec 0<&-; sleep 5", "exit 3", "exit 0"}) {
    auto ran = run(rule_for(script("refuse.sh", body)), big);
    ASSERT_FALSE(ran) << body;
    EXPECT_EQ(ran.error().message, kInputRefused) << body;
  }
}

TEST_F(RunScript, StartFailuresAndLinks) {
  const fs::path garbage = dir_ / "garbage";
  // The file has its execute bits but neither a #! line nor a binary format, so it passes the
  // check on the rule and fails only when the system tries to start it.
  std::ofstream(garbage) << "not a program\n";
  ::chmod(garbage.c_str(), 0755);
  auto ran = run(rule_for(garbage));
  ASSERT_FALSE(ran);
  EXPECT_TRUE(ran.error().message.starts_with("Could not start script: Exec format error")) << ran.error().message;

  // Only others may execute: the check passes; whether the owner may start it
  // is the system's answer.
  ran = run(rule_for(script("others.sh", "cat >/dev/null; printf ok", 0701)));
  if (::geteuid() == 0) {
    ASSERT_TRUE(ran) << ran.error().message;
    EXPECT_EQ(ran->standard_output, "ok");
  } else {
    ASSERT_FALSE(ran);
    EXPECT_TRUE(ran.error().message.starts_with("Could not start script: Permission denied")) << ran.error().message;
  }

  // The rule names only the link; the output shows that the target behind it was run.
  const fs::path target = script("target.sh", "cat >/dev/null; printf linked");
  fs::create_symlink(target, dir_ / "link");
  ran = run(rule_for(dir_ / "link"));
  ASSERT_TRUE(ran) << ran.error().message;
  EXPECT_EQ(ran->standard_output, "linked");
}

}  // namespace
}  // namespace tovu::integrations::automation
