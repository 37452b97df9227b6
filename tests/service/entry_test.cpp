/*
 * Runs the built tovu-service program with several command lines and compares exit code, standard
 * output and standard error exactly, then checks the role-argument function directly, without a
 * process.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "service/entry.h"
#include "support/program.h"

namespace tovu {
namespace {

// Compared byte for byte, so key order, spacing and the single closing newline all count.
constexpr const char* kServiceIdentity =
    R"({"build_id":"mac-V67kcU","contract":1,"desktop":true,"installation_contract":1,)"
    R"("package_version":"0.1.0-beta.4","product":"TOVU","role":"service","standalone":true})"
    "\n";

TEST(ServiceEntry, RuntimeRolePrintsTheIdentityLine) {
  const auto outcome = testing::run_program("tovu-service", {"--runtime-role"});
  EXPECT_EQ(outcome.exit.code, 0);
  EXPECT_EQ(outcome.output, kServiceIdentity);
  EXPECT_EQ(outcome.error, "");
}

TEST(ServiceEntry, EveryOtherCommandLineIsAUsageError) {
  const std::vector<std::vector<std::string>> lines = {
      {"--runtime-role", "--data-dir", "/x"},
      {"--data-dir", "/x", "--runtime-role"},
      {"--runtime-role", "--runtime-role"},
  };
  // Each line holds the role argument, yet none may print the identity: a further argument on
  // either side, even a repeat of the same one, makes it a usage error.
  for (const auto& args : lines) {
    const auto outcome = testing::run_program("tovu-service", args);
    EXPECT_EQ(outcome.exit.code, 1);
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(outcome.error, "TOVU service: " + std::string(service::kUsage) + "\n");
  }
}

// An empty command line is no usage error: it gets as far as the package check and fails there.
TEST(ServiceEntry, TheLauncherOutsideAPackageGivesTheBindingError) {
  const auto outcome = testing::run_program("tovu-service", {});
  EXPECT_EQ(outcome.exit.code, 1);
  EXPECT_EQ(outcome.output, "");
  EXPECT_EQ(outcome.error, "TOVU service: Executable is not in a Service package\n");
}

TEST(ServiceEntry, RuntimeRoleOnlyAsTheSingleArgument) {
  using Args = std::vector<std::string>;
  EXPECT_TRUE(main::runtime_role_requested(Args{"--runtime-role"}, "--runtime-role"));
  EXPECT_FALSE(main::runtime_role_requested(Args{}, "--runtime-role"));
  EXPECT_FALSE(main::runtime_role_requested(Args{"--runtime-role", "x"}, "--runtime-role"));
  EXPECT_FALSE(main::runtime_role_requested(Args{"x", "--runtime-role"}, "--runtime-role"));
}

}  // namespace
}  // namespace tovu
