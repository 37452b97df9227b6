/*
 * Checks the rules a script setting has to meet before it is accepted, using real files with
 * chosen permission bits. Each test builds a valid rule for a file in its own folder, then spoils
 * one part of it and compares the outcome as text, where "ok" stands for acceptance. No script is
 * started here; only the verdict on the rule is examined.
 */
#include "integrations/automation/validate_script.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/record_text.h"

namespace {

namespace fs = std::filesystem;
using tovu::domain::model::jobs::AutomationRule;
using tovu::integrations::automation::validate_script;
using tovu::testing::outcome;

class ValidateScript : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep parallel runs apart. The folder is removed before it
    // is created, since an aborted run with the same process id may have left files behind.
    dir_ = fs::temp_directory_path() /
           ("tovu-validate-script-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path script(const std::string& name, mode_t mode) {
    fs::path path = dir_ / name;
    std::ofstream(path) << "#!/bin/sh\nexit 0\n";
    ::chmod(path.c_str(), mode);
    return path;
  }

  AutomationRule rule_for(const fs::path& path) {
    AutomationRule rule;
    rule.id = "r1";
    rule.name = "n";
    rule.trigger = "summary.ready";
    rule.enabled = true;
    rule.executable = path.string();
    rule.timeout_seconds = 30;
    return rule;
  }

  fs::path dir_;
};

TEST_F(ValidateScript, AcceptsAnExecutableFile) {
  EXPECT_EQ(outcome(validate_script(rule_for(script("run.sh", 0700)))), "ok");
  // Any one execute bit will do, and a link to the script is followed.
  fs::path others = script("others.sh", 0601);
  EXPECT_EQ(outcome(validate_script(rule_for(others))), "ok");
  fs::create_symlink(others, dir_ / "link.sh");
  EXPECT_EQ(outcome(validate_script(rule_for(dir_ / "link.sh"))), "ok");
}

TEST_F(ValidateScript, RefusesInTheOrderOfItsChecks) {
  const fs::path good = script("run.sh", 0755);
  const fs::path plain = script("plain.sh", 0644);
  struct Case {
    const char* what;
    AutomationRule rule;
    std::string message;
  };
  AutomationRule relative = rule_for("run.sh");
  AutomationRule empty = rule_for("");
  AutomationRule missing = rule_for(dir_ / "missing.sh");
  // Folders normally carry execute bits as well, so a check of the bits alone would let this one
  // through.
  AutomationRule folder = rule_for(dir_);
  AutomationRule not_executable = rule_for(plain);
  // A file without execute bits is reported before its arguments.
  not_executable.args.assign(33, "a");
  AutomationRule many = rule_for(good);
  many.args.assign(33, "a");
  AutomationRule long_arg = rule_for(good);
  long_arg.args = {"a", std::string(4097, 'x')};
  AutomationRule limits = rule_for(good);
  // Exactly 32 arguments of 4096 bytes each are accepted, while 33 arguments or one of 4097 bytes
  // are refused. No smaller limit on the total applies, as these add up to 131072 bytes.
  limits.args.assign(32, std::string(4096, 'x'));
  AutomationRule no_time = rule_for(good);
  no_time.timeout_seconds = 0;
  AutomationRule long_time = rule_for(good);
  long_time.timeout_seconds = 121;
  const Case cases[] = {
      {"relative", relative, "请选择脚本或填写完整路径"},
      {"empty", empty, "请选择脚本或填写完整路径"},
      {"missing", missing, "找不到所选脚本，请重新选择"},
      {"folder", folder, "请选择文件，不能选择文件夹"},
      {"not executable", not_executable, "所选文件没有执行权限，请先为脚本添加执行权限"},
      {"33 arguments", many, "脚本参数过多或过长"},
      {"long argument", long_arg, "脚本参数过多或过长"},
      {"at the limits", limits, "ok"},
      {"timeout 0", no_time, "执行时限应为 1–120 秒"},
      {"timeout 121", long_time, "执行时限应为 1–120 秒"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcome(validate_script(c.rule)), c.message) << c.what;
  }
}

}  // namespace
