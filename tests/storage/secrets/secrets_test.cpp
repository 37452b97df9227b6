/*
 * Tests reading, writing and locating secrets through the installed environment store, together
 * with the record of legacy items. Each test first writes its files into a temporary directory,
 * then runs its checks in a child process that sets the data directory, opens the store and
 * installs it, in that order. Mismatches come back as text, and an empty string means that
 * everything matched. The process environment is passed in as a list, so the tests do not depend
 * on the variables of the machine.
 */
#include "storage/secrets/secrets.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "storage/child_process.h"
#include "storage/env_file/store.h"
#include "storage/legacy_credentials/state.h"
#include "storage/paths.h"
#include "support/record_text.h"

namespace tovu::storage::secrets {
namespace {

namespace fs = std::filesystem;
using tovu::testing::in_child;
using tovu::testing::outcome;

// Collects the mismatches of checks made in a child process.
class Checks {
 public:
  // Keeps only the label of a failed check, so a report reads like "summary value; mail:b origin;
  // ". Checks go on after a mismatch, and one run can report several.
  template <class A, class B>
  void eq(const A& actual, const B& expected, std::string_view what) {
    if (!(actual == expected)) report_ += std::string(what) + "; ";
  }
  std::string report() const { return report_; }

 private:
  std::string report_;
};

// An error, a value and an absent secret stay distinct, and the brackets make kept blanks visible,
// as in "[ k ]".
std::string value_of(const Result<std::optional<std::string>>& result) {
  if (!result) return "error: " + result.error().message;
  return result->has_value() ? "[" + **result + "]" : "none";
}

// Reads in binary so that bytes compare exactly. A file that cannot be opened gives an empty
// string and not an error.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Each test runs in a child process of its own: the service data directory
// and the process-wide store are set once per process.
class Secrets : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the final
    // path is known only after the call.
    std::string pattern = (fs::temp_directory_path() / "tovu-secrets-XXXXXX").native();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // Truncates, so a second call with the same name replaces the file; it must come before run()
  // for the child to open its store on the new content.
  void write(std::string_view name, const std::string& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary | std::ios::trunc) << bytes;
  }

  // Runs `body` in a child whose data directory is dir_ and whose store,
  // unless `install` is false, is opened there with `process`.
  std::string run(env_file::Variables process, const std::function<void(Checks&)>& body, bool install = true) const {
    // A setup step that fails returns its own text, which differs from the expected "" and so
    // fails the test with its reason. The body then never runs against a half-prepared process.
    return in_child([&]() -> std::string {
      if (!paths::set_service_data_dir(dir_)) return "data directory not set";
      if (install) {
        auto store = env_file::EnvStore::open(dir_, process, {});
        if (!store) return "store: " + store.error().message;
        if (!env_file::set_global(*store)) return "store not installed";
      }
      Checks checks;
      body(checks);
      return checks.report();
    });
  }

  fs::path dir_;
};

TEST_F(Secrets, BeforeTheStoreIsInstalledNothingIsAvailable) {
  EXPECT_EQ(run(
                {},
                [](Checks& c) {
                  // Every name in this list maps to a variable, so without a store the answer is
                  // "unavailable" and not "missing", which would claim that no value exists.
                  for (const std::string_view name : {"minimax", "minimax_global", "minimax_cn", "minimax_custom",
                                                      "summary", "summary_fallback", "tts_openai", "calendar_ics",
                                                      "mail:a"}) {
                    c.eq(get_secret_origin(name), kUnavailable, name);
                  }
                  c.eq(get_secret_origin("unknown"), kMissing, "unknown name");
                  c.eq(get_secret_origin(""), kMissing, "empty name");
                  c.eq(value_of(get_secret("summary")), "error: 环境配置尚未初始化", "get");
                  c.eq(outcome(set_secret("summary", "k")), "环境配置尚未初始化", "set");
                  // The name is checked before the store: an unknown one gives its own error even
                  // while nothing is installed.
                  c.eq(value_of(get_secret("unknown")), "error: 未知凭据类型", "unknown get");
                  c.eq(environment_secret("TOVU_SUMMARY_API_KEY"), std::nullopt, "environment");
                },
                false),
            "");
}

TEST_F(Secrets, ValuesCountOnlyWithACharacterAfterTrimming) {
  // The quotes in the file keep the blanks, so the summary value reaches the reader as three
  // spaces and the fallback as " k ".
  write(".env",
        "TOVU_SUMMARY_API_KEY=\"   \"\nTOVU_SUMMARY_FALLBACK_API_KEY=\" k \"\n"
        "TOVU_MAIL_WORK_BOX_PASSWORD=pw\nTOVU_OPENAI_TTS_API_KEY=file\n");
  // TOVU_OPENAI_TTS_API_KEY is also set in the file, to "file", which shows that the process value
  // wins.
  EXPECT_EQ(run({{"TOVU_OPENAI_TTS_API_KEY", "proc"}, {"TOVU_CALENDAR_ICS_URL", " "}},
                [](Checks& c) {
                  struct Case {
                    std::string_view name;
                    std::string value;
                    std::string_view origin;
                  };
                  // Value and origin are judged separately: the blank calendar address yields no
                  // value, yet its origin stays process_env. For invalid or unknown names
                  // get_secret fails, while get_secret_origin has no error to give and answers
                  // "missing".
                  const Case cases[] = {
                      {"summary", "none", "missing"},             // blank in the file
                      {"summary_fallback", "[ k ]", "env_file"},  // handed out untrimmed
                      {"mail:work.box", "[pw]", "env_file"},
                      {"tts_openai", "[proc]", "process_env"},
                      {"calendar_ics", "none", "process_env"},  // the launch environment, even blank
                      {"minimax", "none", "missing"},
                      {"Summary", "error: 未知凭据类型", "missing"},
                      {"", "error: Invalid secret name", "missing"},
                      {"summary\t", "error: Invalid secret name", "missing"},
                  };
                  for (const Case& k : cases) {
                    c.eq(value_of(get_secret(k.name)), k.value, std::string(k.name) + " value");
                    c.eq(get_secret_origin(k.name), k.origin, std::string(k.name) + " origin");
                  }
                  c.eq(value_of(get_secret(std::string(201, 'x'))), "error: Invalid secret name", "long name");
                  // Takes the variable name and not the secret name, and treats a blank value like
                  // an absent one.
                  c.eq(environment_secret("TOVU_OPENAI_TTS_API_KEY"), std::optional<std::string>("proc"), "env");
                  c.eq(environment_secret("TOVU_SUMMARY_API_KEY"), std::nullopt, "env blank");
                  c.eq(environment_secret("TOVU_NOT_A_SECRET"), std::nullopt, "env absent");
                }),
            "");
}

TEST_F(Secrets, AWaitingLegacyItemIsNeverReportedMissing) {
  // Covers the states one by one: "pending" and "failed" both wait, "migrated" does not. mail:b is
  // pending too, but has a target variable, which the .env below fills.
  write("legacy-credentials.json",
        R"({"items":{"summary":"pending","mail:a":"failed","mail:b":"pending","minimax":"migrated"},)"
        R"("targets":{"mail:b":"TOVU_OTHER"}})");
  write(".env", "TOVU_SUMMARY_FALLBACK_API_KEY=x\nTOVU_OTHER=moved\n");
  EXPECT_EQ(run({},
                [](Checks& c) {
                  const std::string waiting = "error: 旧凭据尚未迁移；请显式迁移一次或在界面填写新值";
                  // Reading a waiting item is an error and not "none", so that a caller does not
                  // take the secret for one never set.
                  c.eq(value_of(get_secret("summary")), waiting, "summary value");
                  c.eq(get_secret_origin("summary"), kLegacyPending, "summary origin");
                  c.eq(get_secret_origin("mail:a"), kLegacyPending, "mail:a origin");
                  // Its target has a value, so mail:b no longer waits.
                  c.eq(value_of(get_secret("mail:b")), "none", "mail:b value");
                  c.eq(get_secret_origin("mail:b"), kMissing, "mail:b origin");
                  c.eq(get_secret_origin("minimax"), kMissing, "minimax origin");
                }),
            "");
  // A record that cannot be read counts every absent secret as waiting.
  write("legacy-credentials.json", "{not json");
  // A second child is needed, since the first one's store and data directory cannot be set again
  // in the same process.
  EXPECT_EQ(run({},
                [](Checks& c) {
                  c.eq(get_secret_origin("tts_openai"), kLegacyPending, "origin");
                  // The record matters only for absent secrets; a value in the file is reported as
                  // usual even when the record is unreadable.
                  c.eq(get_secret_origin("summary_fallback"), kEnvFile, "present");
                }),
            "");
}

TEST_F(Secrets, SetSecretWritesTheFileAndMarksTheItemMigrated) {
  write("legacy-credentials.json", R"({"attempted":true,"items":{"summary":"pending"}})");
  EXPECT_EQ(run({{"TOVU_OPENAI_TTS_API_KEY", "proc"}},
                [this](Checks& c) {
                  // A blank value counts as success without any change: the .env file is not even
                  // created.
                  c.eq(outcome(set_secret("summary", "  ")), "ok", "blank value");
                  c.eq(fs::exists(dir_ / ".env"), false, "blank value writes nothing");
                  // The blanks around the value are stored and read back, which is why the file
                  // line is quoted.
                  c.eq(outcome(set_secret("summary", " new key ")), "ok", "set");
                  c.eq(value_of(get_secret("summary")), "[ new key ]", "read back");
                  c.eq(get_secret_origin("summary"), kEnvFile, "origin");
                  c.eq(read_file(dir_ / ".env"), std::string("TOVU_SUMMARY_API_KEY=\" new key \"\n"), "file");
                  auto record = legacy_credentials::State::decode(read_file(dir_ / "legacy-credentials.json"));
                  // The item moves from "pending" to "file_present", and the other member,
                  // attempted, has to survive the rewrite.
                  c.eq(record.has_value() && record->items["summary"] == "file_present" && record->attempted, true,
                       "record");
                  // A write to the file would have no effect while the launch environment sets the
                  // variable, so it is refused with a message.
                  c.eq(outcome(set_secret("tts_openai", "k")),
                       "TOVU_OPENAI_TTS_API_KEY 由进程环境覆盖；未修改 .env，请在启动环境中调整", "launch");
                  c.eq(outcome(set_secret("mail:x", "bell\x07")), "凭据过长或含不支持的控制字符", "value");
                  c.eq(outcome(set_secret("nope", "k")), "未知凭据类型", "unknown");
                  // The name is checked before the shortcut for blank values, otherwise this call
                  // would answer "ok".
                  c.eq(outcome(set_secret("", "  ")), "Invalid secret name", "name before value");
                }),
            "");
}

TEST_F(Secrets, AFailedMigrationMarkIsOnlyLogged) {
  // Not valid JSON, so the mark cannot be written to the record after the value is saved.
  write("legacy-credentials.json", "{broken");
  EXPECT_EQ(run({},
                [this](Checks& c) {
                  ::testing::internal::CaptureStderr();
                  // The value is already in the file by then, so the failed mark does not turn the
                  // call into an error.
                  c.eq(outcome(set_secret("minimax", "secret-value")), "ok", "set");
                  const std::string log = ::testing::internal::GetCapturedStderr();
                  // Comparing the whole output also proves that the secret value is not written to
                  // the log.
                  c.eq(log, std::string("LEGACY_MIGRATION_MARK_FAILED; file value remains authoritative\n"), "log");
                  // A record that cannot be parsed is left as it is and not replaced by a new one.
                  c.eq(read_file(dir_ / "legacy-credentials.json"), std::string("{broken"), "record untouched");
                  c.eq(get_secret_origin("minimax"), kEnvFile, "origin");
                }),
            "");
}

}  // namespace
}  // namespace tovu::storage::secrets
