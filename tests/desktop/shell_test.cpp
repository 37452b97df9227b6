#include <gtest/gtest.h>

#include "support/program.h"

namespace tovu {
namespace {

constexpr const char* kClientIdentity =
    R"({"build_id":"mac-V67kcU","contract":1,"desktop":true,"frontend_embedded":false,)"
    R"("identifier":"com.vantorq.tovu.release.client","installation_contract":1,)"
    R"("package_version":"0.1.0-beta.4","product":"TOVU","role":"client","standalone":true})"
    "\n";

TEST(DesktopShell, RuntimeRoleAnywhereAfterTheProgramNamePrintsTheIdentity) {
  for (const auto& args : {std::vector<std::string>{"--runtime-role"},
                           std::vector<std::string>{"--other", "--runtime-role"},
                           std::vector<std::string>{"--runtime-role", "x"}}) {
    const auto outcome = testing::run_program("TOVUClient", args);
    EXPECT_EQ(outcome.exit.code, 0);
    EXPECT_EQ(outcome.output, kClientIdentity);
  }
}

}  // namespace
}  // namespace tovu
