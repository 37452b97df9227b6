/*
 * Checks how TOVU_ variables are validated, captured from the launch environment and laid over the
 * settings. The first tests hand their variables straight to the functions; the later ones use a
 * temporary directory whose .env file is paired with a map of launch values, two names being in
 * both so that precedence shows. Tests that set real variables or install the global store run in
 * a forked child, because such state would leak into later tests. The child returns a text of
 * failures, and empty means that all held.
 */
#include "storage/config/environment.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/json/write.h"
#include "storage/child_process.h"
#include "storage/config/overrides.h"
#include "storage/config/patch.h"
#include "storage/env_file/store.h"
#include "support/record_text.h"

namespace tovu::storage::config {
namespace {

namespace fs = std::filesystem;
using domain::model::settings::Settings;
using tovu::testing::in_child;
using tovu::testing::outcome;

// Feeds the check from a map instead of the real environment and gives "ok" or the error message.
// A missing name is nullopt, which differs from a name present with an empty value.
std::string checked(const env_file::Variables& variables) {
  return outcome(check_environment([&variables](std::string_view name) -> std::optional<std::string> {
    auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  }));
}

// The expected message names the variable, says its type or range is invalid and adds that the
// value is not shown. Comparing the whole text therefore also proves that the value does not leak
// into it.
std::string invalid(std::string_view variable) {
  return "环境变量 " + std::string(variable) + " 的类型或范围无效；值未显示";
}

TEST(CheckEnvironment, NumbersAndTheSwitchMustHoldUsableValues) {
  // The switch is matched exactly: "TRUE", "yes" and "1 " are refused, while a blank value passes.
  const std::string enabled = "TOVU_API_ENABLED 必须为 true/false 或 1/0";
  struct Case {
    env_file::Variables variables;
    std::string expected;
  };
  const Case cases[] = {
      {{}, "ok"},
      {{{"TOVU_MINIMAX_SPEED", "0.5"}, {"TOVU_MINIMAX_PITCH", "-12"}, {"TOVU_API_PORT", "1"}}, "ok"},
      {{{"TOVU_MINIMAX_SPEED", "2"}, {"TOVU_MINIMAX_PITCH", "+12"}, {"TOVU_API_PORT", "65535"}}, "ok"},
      {{{"TOVU_MINIMAX_SPEED", " "}, {"TOVU_MINIMAX_PITCH", ""}, {"TOVU_API_PORT", "\t"}}, "ok"},
      {{{"TOVU_MINIMAX_SPEED", "0.49"}}, invalid("TOVU_MINIMAX_SPEED")},
      {{{"TOVU_MINIMAX_SPEED", "nan"}}, invalid("TOVU_MINIMAX_SPEED")},
      {{{"TOVU_MINIMAX_SPEED", "inf"}}, invalid("TOVU_MINIMAX_SPEED")},
      {{{"TOVU_MINIMAX_SPEED", "1.0 "}}, invalid("TOVU_MINIMAX_SPEED")},
      {{{"TOVU_MINIMAX_PITCH", "13"}}, invalid("TOVU_MINIMAX_PITCH")},
      {{{"TOVU_MINIMAX_PITCH", "1.5"}}, invalid("TOVU_MINIMAX_PITCH")},
      {{{"TOVU_API_PORT", "0"}}, invalid("TOVU_API_PORT")},
      {{{"TOVU_API_PORT", " 8080"}}, invalid("TOVU_API_PORT")},
      {{{"TOVU_API_PORT", "65536"}}, invalid("TOVU_API_PORT")},
      // In order: speed, pitch, port, then the switch.
      {{{"TOVU_API_PORT", "x"}, {"TOVU_MINIMAX_PITCH", "x"}, {"TOVU_API_ENABLED", "x"}},
       invalid("TOVU_MINIMAX_PITCH")},
      {{{"TOVU_API_PORT", "x"}, {"TOVU_API_ENABLED", "x"}}, invalid("TOVU_API_PORT")},
      {{{"TOVU_API_ENABLED", "0"}}, "ok"},
      {{{"TOVU_API_ENABLED", "false"}}, "ok"},
      {{{"TOVU_API_ENABLED", "  "}}, "ok"},
      {{{"TOVU_API_ENABLED", "yes"}}, enabled},
      {{{"TOVU_API_ENABLED", "TRUE"}}, enabled},
      {{{"TOVU_API_ENABLED", "1 "}}, enabled},
  };
  for (const Case& c : cases) {
    std::string names;
    // The brackets make blanks and trailing spaces visible when a row fails.
    for (const auto& [name, value] : c.variables) names += name + "=[" + value + "] ";
    EXPECT_EQ(checked(c.variables), c.expected) << names;
  }
}

// Covers which names are managed and which values are usable. Blank values, control characters,
// invalid UTF-8 and an entry without "=" are dropped; a mail account name may hold letters, digits
// and underscores, but not be empty or hold a dash.
TEST(CaptureOverrides, KeepsUsableValuesOfManagedVariablesOnly) {
  // The limit counts the value without its name: 32768 bytes are kept, one more drops the
  // variable.
  const std::string longest = "TOVU_SUMMARY_API_KEY=" + std::string(32768, 'k');
  const std::string too_long = "TOVU_OPENAI_TTS_API_KEY=" + std::string(32769, 'k');
  const std::vector<std::string> entries = {
      "TOVU_API_PORT=9000",
      "TOVU_MINIMAX_BASE_URL= https://x.example ",  // kept whole
      "TOVU_MINIMAX_API_KEY_ORIGIN=https://api.minimax.io",
      "TOVU_CALENDAR_ICS_URL=https://cal.example/a.ics",
      "TOVU_MAIL_WORK_1_PASSWORD=secret",
      "TOVU_MAIL_a_PASSWORD=lower",
      "TOVU_MAIL__PASSWORD=nothing between",
      "TOVU_MAIL_A-B_PASSWORD=dash",
      "TOVU_SUMMARY_API_KEY_ORIGIN=https://gw.example",  // not taken from the launch environment
      "TOVU_LOCAL_API_TOKEN=token",
      "PATH=/usr/bin",
      "TOVU_MINIMAX_MODEL=   ",
      "TOVU_MINIMAX_VOICE_ID=a\tb",
      "TOVU_SUMMARY_MODEL=a\xC2\x85z",  // U+0085
      "TOVU_API_HOST=\xFF",
      "TOVU_SUMMARY_BASE_URL",  // no "="
      "TOVU_API_ENABLED=first",
      "TOVU_API_ENABLED=last",
      longest,
      too_long,
  };
  // Built in the shape of environ, with a null pointer at the end. The pointers refer to the
  // strings in entries, which must stay unchanged until the capture is done.
  std::vector<const char*> environment;
  for (const std::string& entry : entries) environment.push_back(entry.c_str());
  environment.push_back(nullptr);

  // Whole maps are compared, so an extra variable fails as surely as a missing one. The repeated
  // switch shows that the last entry wins.
  const env_file::Variables expected = {
      {"TOVU_API_ENABLED", "last"},
      {"TOVU_API_PORT", "9000"},
      {"TOVU_CALENDAR_ICS_URL", "https://cal.example/a.ics"},
      {"TOVU_MAIL_WORK_1_PASSWORD", "secret"},
      {"TOVU_MAIL_a_PASSWORD", "lower"},
      {"TOVU_MINIMAX_API_KEY_ORIGIN", "https://api.minimax.io"},
      {"TOVU_MINIMAX_BASE_URL", " https://x.example "},
      {"TOVU_SUMMARY_API_KEY", std::string(32768, 'k')},
  };
  EXPECT_EQ(capture_overrides(environment.data()), expected);
  EXPECT_TRUE(capture_overrides(nullptr).empty());
}

// The variables are set in the child only, so the test program's own environment stays as it was.
TEST(CaptureOverrides, ReadsTheProcessEnvironment) {
  EXPECT_EQ(in_child([] {
              ::setenv("TOVU_SUMMARY_MODEL", "gpt-5", 1);
              ::setenv("TOVU_NOT_MANAGED", "x", 1);
              const env_file::Variables captured = capture_process_overrides();
              std::string report;
              // Looks for two names instead of comparing the whole map, since the surrounding
              // environment may hold managed variables of its own.
              if (captured.find("TOVU_SUMMARY_MODEL") == captured.end())
                report += "managed variable missing; ";
              if (captured.contains("TOVU_NOT_MANAGED")) report += "unmanaged variable kept; ";
              return report;
            }),
            "");
}

// A data directory with a `.env` file.
class EnvironmentStore : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so it needs a writable string, and the path is
    // taken from that string afterwards.
    std::string pattern = (fs::temp_directory_path() / "tovu-config-XXXXXX").native();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // The pitch of 13 lies outside -12 to 12, which gives validation something to report. The
    // stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a store opens it.
    std::ofstream(dir_ / ".env", std::ios::binary)
        << "TOVU_MINIMAX_MODEL=file-model\nTOVU_API_HOST=0.0.0.0\nTOVU_API_PORT=7000\n"
           "TOVU_MINIMAX_PITCH=13\nTOVU_SUMMARY_MODEL=gpt-x\n";
  }
  void TearDown() override {
    // The error_code overload keeps a failed removal from throwing.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // Gives null after recording the failure, so callers must check. ASSERT macros cannot be used
  // here because the function returns a value.
  std::shared_ptr<env_file::EnvStore> open_store() const {
    auto store = env_file::EnvStore::open(dir_, process_, {});
    EXPECT_TRUE(store) << store.error().message;
    return store ? *store : nullptr;
  }

  // Reads the raw bytes, so that an exact restoration of the file can be checked.
  std::string env_text() const {
    std::ifstream in(dir_ / ".env", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  fs::path dir_;
  // Stands in for the launch environment. Both names are also in the .env file with other values,
  // 9000 against 7000 for the port.
  const env_file::Variables process_ = {{"TOVU_API_PORT", "9000"}, {"TOVU_MINIMAX_MODEL", "proc-model"}};
};

// Needs a process in which no global store is installed. With none, applying and filtering change
// nothing, and validation succeeds.
TEST_F(EnvironmentStore, BeforeTheStoreIsInstalledNothingIsOverridden) {
  EXPECT_EQ(in_child([] {
              std::string report;
              Settings settings;
              apply_environment(settings);
              if (!(settings == Settings{})) report += "settings changed; ";
              if (!validate_environment()) report += "validate_environment failed; ";
              // A supported name fails because the store is not initialized, an unsupported one
              // because it cannot be cleared; the name is thus judged even without a store.
              if (outcome(clear_file_override("TOVU_API_HOST")) != "环境配置尚未初始化") report += "clear; ";
              if (outcome(clear_file_override("TOVU_SUMMARY_API_KEY")) != "不支持移除此覆盖项")
                report += "name; ";
              auto change = filter_settings_patch(json::Value(json::Object{{"theme", "dark"}}));
              if (!change || json::write_compact(*change) != R"({"theme":"dark"})") report += "filter; ";
              if (!active_overrides().empty()) report += "overrides listed; ";
              return report;
            }),
            "");
}

// With the store installed, the functions that take no store argument must find it. Failures are
// collected in the report, so one run shows them all.
TEST_F(EnvironmentStore, TheInstalledStoreSuppliesTheOverrides) {
  EXPECT_EQ(
      in_child([this] {
        std::string report;
        // The installation ends with the child. The explicit std::string gives both returns of the
        // lambda the same type.
        if (!env_file::set_global(open_store())) return std::string("store not installed");
        Settings settings;
        apply_environment(settings);
        if (settings.speech.model != "proc-model") report += "the launch value comes first; ";
        if (settings.server.port != 9000) report += "port; ";
        if (settings.server.host != "0.0.0.0" || settings.summary.model != "gpt-x") report += "file; ";
        // The out-of-range pitch is still applied; only the separate validation below rejects it.
        if (settings.speech.pitch != 13) report += "pitch; ";
        if (outcome(validate_environment()) != invalid("TOVU_MINIMAX_PITCH")) report += "validate; ";

        // The patch repeats the overridden host and port. Both are removed so that they are not
        // saved as the user's own settings, and the emptied "server" object remains.
        auto change = filter_settings_patch(json::Value(
            json::Object{{"server", json::Value(json::Object{{"host", "0.0.0.0"}, {"port", 9000}})}}));
        if (!change || json::write_compact(*change) != R"({"server":{}})") report += "filter; ";

        std::string listed;
        for (const json::Value& entry : active_overrides()) listed += json::write_compact(entry) + "\n";
        // The comparison fixes the order as well as the content. The model and the port, present
        // in both sources, are listed as coming from the launch process.
        if (listed != R"({"field":"speech.model","origin":"process_env","variable":"TOVU_MINIMAX_MODEL"})"
                      "\n"
                      R"({"field":"speech.pitch","origin":"env_file","variable":"TOVU_MINIMAX_PITCH"})"
                      "\n"
                      R"({"field":"summary.model","origin":"env_file","variable":"TOVU_SUMMARY_MODEL"})"
                      "\n"
                      R"({"field":"server.host","origin":"env_file","variable":"TOVU_API_HOST"})"
                      "\n"
                      R"({"field":"server.port","origin":"process_env","variable":"TOVU_API_PORT"})"
                      "\n") {
          report += "listed: " + listed;
        }
        // The message says that the launch process supplies this item, so editing .env cannot
        // override it.
        if (outcome(clear_file_override("TOVU_API_PORT")) != "此项由启动进程提供，不能通过修改 .env 覆盖") {
          report += "clear; ";
        }
        return report;
      }),
      "");
}

// The store is passed in and not installed globally, so no child is needed. The file's port 7000
// wins here although the launch value is 9000.
TEST_F(EnvironmentStore, FileOverridesIgnoreTheLaunchEnvironment) {
  auto store = open_store();
  ASSERT_TRUE(store);
  Settings settings;
  apply_file_environment(settings, *store);
  EXPECT_EQ(settings.speech.model, "file-model");
  EXPECT_EQ(settings.server.port, 7000);
  EXPECT_EQ(settings.server.host, "0.0.0.0");
}

// Clearing must reach both the store and the file on disk, and undoing it must bring back the file
// byte for byte.
TEST_F(EnvironmentStore, ClearingAFileOverrideCanBeUndone) {
  auto store = open_store();
  ASSERT_TRUE(store);
  const std::string before = env_text();
  auto undo = clear_file_override(*store, "TOVU_API_HOST");
  ASSERT_TRUE(undo) << undo.error().message;
  EXPECT_EQ(store->get("TOVU_API_HOST"), std::nullopt);
  EXPECT_EQ(env_text().find("TOVU_API_HOST"), std::string::npos);
  ASSERT_TRUE(store->undo(*undo));
  EXPECT_EQ(store->get("TOVU_API_HOST"), "0.0.0.0");
  EXPECT_EQ(env_text(), before);

  // Refused although the .env file has a line for this name too, since the launch value would
  // still apply.
  EXPECT_EQ(outcome(clear_file_override(*store, "TOVU_MINIMAX_MODEL")),
            "此项由启动进程提供，不能通过修改 .env 覆盖");
  EXPECT_EQ(outcome(clear_file_override(*store, "TOVU_SUMMARY_API_KEY")), "不支持移除此覆盖项");
  // The two refused calls must leave the file untouched.
  EXPECT_EQ(env_text(), before);
}

}  // namespace
}  // namespace tovu::storage::config
