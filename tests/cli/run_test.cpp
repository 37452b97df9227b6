#include <gtest/gtest.h>

#include "support/program.h"

namespace tovu {
namespace {

constexpr const char* kCliIdentity =
    R"({"build_id":"mac-V67kcU","contract":1,"desktop":true,"installation_contract":1,)"
    R"("package_version":"0.1.0-beta.4","product":"TOVU","role":"cli","standalone":true})"
    "\n";

TEST(CliEntry, RuntimeRoleAsTheOnlyArgumentPrintsTheIdentity) {
  const auto outcome = testing::run_program("tovu", {"--runtime-role"});
  EXPECT_EQ(outcome.exit.code, 0);
  EXPECT_EQ(outcome.output, kCliIdentity);
  EXPECT_EQ(outcome.error, "");
}

TEST(CliEntry, AnyOtherCommandLineIsRefused) {
  for (const auto& args : {std::vector<std::string>{"--runtime-role", "--data-dir", "/x"},
                           std::vector<std::string>{"--bogus"}, std::vector<std::string>{}}) {
    const auto outcome = testing::run_program("tovu", args);
    EXPECT_EQ(outcome.exit.code, 1);
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(outcome.error, "TOVU: Unknown CLI option; use --help\n");
  }
}

}  // namespace
}  // namespace tovu
