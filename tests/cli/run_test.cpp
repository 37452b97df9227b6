#include "cli/run.h"

#include <gtest/gtest.h>

#include "cli/options.h"
#include "support/program.h"
#include "support/service_process.h"
#include "support/tovu_process.h"

namespace tovu {
namespace {

constexpr const char* kCliIdentity =
    R"({"build_id":"mac-V67kcU","contract":1,"desktop":true,"installation_contract":1,)"
    R"("package_version":"0.1.0-beta.4","product":"TOVU","role":"cli","standalone":true})"
    "\n";

using testing::run_tovu;

TEST(CliEntry, RuntimeRoleAsTheOnlyArgumentPrintsTheIdentity) {
  const auto outcome = testing::run_program("tovu", {"--runtime-role"});
  EXPECT_EQ(outcome.exit.code, 0);
  EXPECT_EQ(outcome.output, kCliIdentity);
  EXPECT_EQ(outcome.error, "");
}

TEST(CliEntry, FailuresAreOneLineWithStatusOne) {
  const auto outcome = run_tovu({"--bogus", "--help"});
  EXPECT_EQ(outcome.exit.code, 1);
  EXPECT_EQ(outcome.output, "");
  EXPECT_EQ(outcome.error, "TOVU: Unknown CLI option; use --help\n");
}

TEST(CliRun, CommandLinesAreCheckedBeforeAnythingIsTouched) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"--runtime-role", "--data-dir", "/x"}, "Unknown CLI option; use --help"},
      {{"--bogus", "--help"}, "Unknown CLI option; use --help"},
      {{}, "Executable is not in a Service package"},
      {{"settings", "get"}, "Executable is not in a Service package"},
      {{"--data-dir", "rel", "settings", "get", "--params-stdin"}, "Data directory must be absolute"},
      {{"--data-dir", "/d", "hook", "Claude", "--count", "1"}, "Unknown hook client"},
      {{"--data-dir", "/d", "service", "cleanup-package"}, "Unknown command; use --help"},
      {{"--data-dir", "/d", "service", "install", "--package", "/p", "--target-app", "/a"}, "Package path is missing"},
      {{"--data-dir", "/d", "service", "reconcile-install"}, "Recovery path is missing or inaccessible"},
      {{"--data-dir", "/d", "service", "rollback", "--package", "/p"}, "No installed owner to roll back"},
      {{"--data-dir", "/d", "service", "install", "--target-app", "/a"}, "Installation requires --package"},
      {{"--data-dir", "/d", "service", "install", "--package", "/p"}, "Installation requires explicit --target-app"},
      {{"--data-dir", "/d", "service", "migrate"}, "Migration requires --legacy-data-dir"},
      {{"--data-dir", "/d", "service", "backup", "--legacy-data-dir", "/l"},
       "--legacy-data-dir applies only to service migrate"},
      {{"--data-dir", "/d", "service", "backup"}, "Recovery path is missing or inaccessible"},
      {{"--data-dir", "/d", "service", "start", "--no-start"},
       "Package/install options apply only to Service installation commands"},
      {{"service", "package-check", "--no-start"}, "Installation options do not apply to package inspection"},
      {{"service", "package-check", "--no-workers"}, "Package check requires --package"},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const auto& arg : c.args) trace += arg + " ";
    auto ran = cli::run(c.args);
    ASSERT_FALSE(ran) << trace;
    EXPECT_EQ(ran.error().message, c.error) << trace;
  }
}

TEST(CliEntry, HelpPrintsTheUsageAndStopsLooking) {
  const auto outcome = run_tovu({"--help", "--bogus"});
  EXPECT_EQ(outcome.exit.code, 0);
  EXPECT_EQ(outcome.output, cli::usage() + "\n");
  EXPECT_TRUE(outcome.output.starts_with("TOVU CLI\n\ntovu --data-dir ABSOLUTE FAMILY ACTION"));
  EXPECT_NE(outcome.output.find("diagnostics: get\n\nOn macOS, installed packages"), std::string::npos);
  EXPECT_TRUE(outcome.output.ends_with(" Device authorization may display native UI.\n\n"));
  EXPECT_EQ(run_tovu({"-h"}).output, outcome.output);
}

TEST(CliEntry, HookModeAlwaysAnswersTheAgent) {
  testing::ShortTempDir stopped;
  const std::string stop = R"({"hook_event_name":"Stop","session_id":"s","turn_id":"t"})";
  for (const auto& args : {std::vector<std::string>{"hook", "claude"},
                           std::vector<std::string>{"--data-dir", stopped.path().string(), "hook", "claude"},
                           std::vector<std::string>{"--data-dir", "rel", "hook", "claude"}}) {
    const auto outcome = run_tovu(args, stop);
    EXPECT_EQ(outcome.exit.code, 0);
    EXPECT_EQ(outcome.output, "{}\n");
    EXPECT_EQ(outcome.error, "TOVU: notification was not delivered\n");
  }
  // A payload with nothing to announce sends nothing and is no failure.
  const auto ignored = run_tovu({"--data-dir", stopped.path().string(), "hook", "claude"},
                                R"({"hook_event_name":"SubagentStop","session_id":"s"})");
  EXPECT_EQ(ignored.output, "{}\n");
  EXPECT_EQ(ignored.error, "");
}

TEST(CliEntry, StandardInputIsBoundedAndNeverRepeated) {
  testing::ShortTempDir stopped;
  const std::string dir = stopped.path().string();
  // 1,048,576 bytes of JSON: a string padded by spaces.
  std::string exact = "\"secret\"" + std::string(1048576 - 8, ' ');
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string error;
  };
  const Case cases[] = {
      {{"--data-dir", dir, "call", "x", "--params-stdin"}, exact + " ", "Input exceeds control limit"},
      {{"--data-dir", dir, "call", "x", "--params-stdin"}, "{\"password\":\"hunter2\"", "Invalid input JSON; contents hidden"},
      {{"--data-dir", dir, "no", "such", "--params-stdin"}, "{}", "Unknown command; use --help"},
      {{"--data-dir", dir, "settings", "get", "--unlock-stdin"}, R"({"params":{}})", "Unlock input requires password"},
      {{"--data-dir", dir, "settings", "get", "--unlock-stdin"}, R"({"password":1})", "Unlock input requires password"},
      {{"--data-dir", dir, "hook", "claude", "--count", "1"}, exact + " ", "Oversized hook payload"},
      {{"--data-dir", dir, "hook", "claude", "--count", "1"}, "{\"secret\"", "Invalid hook input"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const auto outcome = run_tovu(c.args, c.input);
    EXPECT_EQ(outcome.exit.code, 1);
    EXPECT_EQ(outcome.error, "TOVU: " + c.error + "\n");
  }
  // Exactly the limit is read and parsed; the failure is the service's.
  for (const auto& args : {std::vector<std::string>{"--data-dir", dir, "call", "x", "--params-stdin"},
                           std::vector<std::string>{"--data-dir", dir, "hook", "claude", "--count", "1"}}) {
    const auto outcome = run_tovu(args, exact);
    EXPECT_EQ(outcome.exit.code, args[2] == "hook" ? 0 : 1);
    EXPECT_EQ(outcome.error.find("exceeds"), std::string::npos);
    EXPECT_EQ(outcome.error.find("Oversized"), std::string::npos);
  }
}

TEST(CliOptions, ParsesStrictlyLeftToRight) {
  struct Case {
    std::vector<std::string> args;
    std::string error;  // empty: parses
  };
  const Case refused[] = {
      {{"--data-dir", "--help"}, "--data-dir requires a value"},
      {{"--data-dir", ""}, "--data-dir requires a value"},
      {{"--data-dir"}, "--data-dir requires a value"},
      {{"--expected-revision", "-3"}, "--expected-revision requires a value"},
      {{"--count", "+"}, "Invalid event count"},
      {{"--count", "12a"}, "Invalid event count"},
      {{"--count", " 1"}, "Invalid event count"},
      {{"--count", "18446744073709551616"}, "Invalid event count"},
      {{"--expected-revision", "1.0"}, "Invalid expected revision"},
      {{"--launcher-pid", "4294967296"}, "Invalid launcher PID"},
      {{"--data-dir=/x"}, "Unknown CLI option; use --help"},
      {{"-hv"}, "Unknown CLI option; use --help"},
      {{"--runtime-role"}, "Unknown CLI option; use --help"},
  };
  for (const Case& c : refused) {
    auto parsed = cli::parse_options(c.args);
    ASSERT_FALSE(parsed) << c.error;
    EXPECT_EQ(parsed.error().message, c.error);
  }
  auto parsed = cli::parse_options(std::vector<std::string>{
      "--count", "+7", "--data-dir", "/a", "x", "", "--data-dir", "/b", "--expected-revision", "18446744073709551615",
      "--unlock-stdin", "--launcher-pid", "0", "y"});
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->count, 7u);
  EXPECT_EQ(parsed->data_dir, "/b");
  EXPECT_EQ(parsed->expected_revision, 18446744073709551615u);
  EXPECT_TRUE(parsed->params_stdin);
  EXPECT_EQ(parsed->launcher_pid, 0u);
  EXPECT_EQ(parsed->words, (std::vector<std::string>{"x", "", "y"}));
  EXPECT_EQ(cli::parse_options(std::vector<std::string>{"--count", "0"})->count, 0u);
  EXPECT_TRUE(cli::parse_options(std::vector<std::string>{"--help", "--bogus"})->help);
  // Bytes that are not UTF-8 are only compared.
  EXPECT_EQ(cli::parse_options(std::vector<std::string>{"\xff\xfe"})->words.size(), 1u);
}

TEST(CliOptions, ForeignOptionsAreRefusedInOrder) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"--legacy-executable", "/e", "--retry-identity-registration", "--retry-identity-removal", "--launcher-pid",
        "1"},
       "Launcher PID applies only to Windows interactive uninstall"},
      {{"--legacy-executable", "/e", "--retry-identity-registration", "--retry-identity-removal"},
       "Identity removal retry applies only to Windows service reconcile-uninstall"},
      {{"--legacy-credentials-dir", "/c", "--retry-identity-registration"},
       "Identity registration retry applies only to Windows service reconcile-install"},
      {{"--legacy-credentials-dir", "/c"},
       "Legacy executable/credential-directory options apply only to Windows migration"},
  };
  for (const Case& c : cases) {
    auto refused = cli::refuse_foreign_options(*cli::parse_options(c.args));
    ASSERT_FALSE(refused) << c.error;
    EXPECT_EQ(refused.error().message, c.error);
  }
}

}  // namespace
}  // namespace tovu
