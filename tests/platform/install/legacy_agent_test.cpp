/*
 * These tests build property lists as text and check which ones are accepted as the earlier login
 * registration of the application. One test hands the bytes straight to the check; the other puts
 * a file under a temporary home and reads it through the lookup, which also judges the file
 * itself. Both take their accepted text from the fixture, so it names the same application path
 * that is passed to the code under test.
 */
#include "platform/install/legacy_agent.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/package_fixture.h"

namespace tovu::platform::install {
namespace {

namespace fs = std::filesystem;

std::string plist_of(std::string_view entries) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + std::string(entries) +
         "</dict>\n</plist>\n";
}

std::string entries(std::string_view label, std::string_view arguments, std::string_view run) {
  return "<key>Label</key><string>" + std::string(label) + "</string>\n<key>ProgramArguments</key><array>" +
         std::string(arguments) + "</array>\n<key>RunAtLoad</key>" + std::string(run) + "\n";
}

class LegacyAgentTest : public ::testing::Test {
 protected:
  fs::path home() const { return dir_.path() / "home"; }
  // No test creates this bundle on disk, so a registration is accepted on the path it names alone.
  fs::path app() const { return dir_.path() / "Applications/TOVU.app"; }
  fs::path file() const { return home() / kLegacyAgentPath; }
  std::string program() const { return "<string>" + (app() / "Contents/MacOS/tovu-desktop").string() + "</string>"; }
  std::string known() const { return plist_of(entries("TOVU", program(), "<true/>")); }
  // Folds the three outcomes into one string: the error's message, "none" when the lookup succeeds
  // without a file, or "found". On success it also checks that the path and bytes returned are
  // those of the file on disk.
  std::string found() const {
    auto agent = legacy_agent(home(), app());
    if (!agent) return agent.error().message;
    if (!*agent) return "none";
    EXPECT_EQ((*agent)->path, file());
    EXPECT_EQ((*agent)->bytes, testing::read_file(file()));
    return "found";
  }
  testing::ShortTempDir dir_;
};

TEST_F(LegacyAgentTest, OnlyTheExactKnownRegistrationIsAccepted) {
  // The bundle name and the path inside it equal the accepted ones; just the parent directory
  // differs, so a comparison of the file name alone would let it through.
  const std::string other_program = "<string>" + (dir_.path() / "Other/TOVU.app/Contents/MacOS/tovu-desktop").string() +
                                    "</string>";
  struct Case {
    const char* name;
    std::string bytes;
    std::string_view message;
  };
  // An empty message means accepted. Text that parses to a dictionary with other content gives the
  // "differs" message, while a top-level array or plain text gives the "needs review" one.
  const Case cases[] = {
      {"known", known(), ""},
      {"keys in another order",
       plist_of("<key>RunAtLoad</key><true/>\n<key>Label</key><string>TOVU</string>\n<key>ProgramArguments</key>"
                "<array>" +
                program() + "</array>\n"),
       ""},
      {"fourth key", plist_of(entries("TOVU", program(), "<true/>") + "<key>KeepAlive</key><true/>\n"),
       kLegacyAgentDiffers},
      {"other label", plist_of(entries("TOVU.desktop", program(), "<true/>")), kLegacyAgentDiffers},
      {"two arguments", plist_of(entries("TOVU", program() + "<string>--hidden</string>", "<true/>")),
       kLegacyAgentDiffers},
      {"not at load", plist_of(entries("TOVU", program(), "<false/>")), kLegacyAgentDiffers},
      {"label as integer", plist_of(entries("TOVU", program(), "<integer>1</integer>")), kLegacyAgentDiffers},
      {"another application", plist_of(entries("TOVU", other_program, "<true/>")), kLegacyAgentDiffers},
      {"array at top", "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><array/></plist>", kLegacyAgentNeedsReview},
      {"not a property list", "Label=TOVU", kLegacyAgentNeedsReview},
  };
  for (const Case& c : cases) {
    auto checked = check_legacy_registration(c.bytes, app());
    EXPECT_EQ(checked ? "" : checked.error().message, c.message) << c.name;
  }
}

TEST_F(LegacyAgentTest, TheFileMustBeAPrivateSingleLinkOfTheUser) {
  fs::create_directories(home());
  EXPECT_EQ(found(), "none");
  testing::write_private(file(), known());
  EXPECT_EQ(found(), "found");

  // A second hard link raises the link count to 2 while content and mode stay the same, so the
  // refusal comes from the link alone. It is removed again so that the next step meets a file with
  // one link.
  fs::create_hard_link(file(), dir_.path() / "second");
  EXPECT_EQ(found(), kUnsafeLegacyAgent);
  fs::remove(dir_.path() / "second");

  // With the file acceptable again, the empty argument array is what gets refused.
  testing::write_private(file(), plist_of(entries("TOVU", "", "<true/>")));
  EXPECT_EQ(found(), kLegacyAgentDiffers);

  // A symbolic link is refused before its target is judged.
  testing::write_private(dir_.path() / "elsewhere.plist", known());
  fs::remove(file());
  fs::create_symlink(dir_.path() / "elsewhere.plist", file());
  EXPECT_NE(found(), "found");
  EXPECT_EQ(testing::read_file(dir_.path() / "elsewhere.plist"), known());
}

}  // namespace
}  // namespace tovu::platform::install
