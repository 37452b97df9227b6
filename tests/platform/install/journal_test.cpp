/*
 * Covers the journal as text on disk: writing and reading it back, the checks on its members, its
 * size limits and the rules for the paths in it, plus the login preference read from the
 * configuration. The fixture holds a minimal journal without optional members, and full() copies
 * it and fills them in. The journal tests start from one of the two, change something and look at
 * the outcome. Text goes to disk through save(), or through write_private when it has to be
 * malformed or oversized.
 */
#include "platform/install/journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "platform/deployment/deployment.h"
#include "storage/private_files.h"
#include "support/package_fixture.h"

namespace tovu::platform::install {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStagingUuid = "5f0c6a3e-2b1d-4c8e-9f7a-0d1e2f3a4b5c";
constexpr const char* kPreviousUuid = "c3b2a190-8e7d-4f6c-a5b4-392817065f4e";

std::string registration(const fs::path& app, std::string_view extra = "") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
         "\t<key>Label</key>\n\t<string>TOVU</string>\n"
         "\t<key>ProgramArguments</key>\n\t<array>\n\t\t<string>" +
         (app / "Contents/MacOS/tovu-desktop").string() +
         "</string>\n\t</array>\n"
         "\t<key>RunAtLoad</key>\n\t<true/>\n" +
         std::string(extra) + "</dict>\n</plist>\n";
}

class JournalTest : public ::testing::Test {
 protected:
  JournalTest() {
    testing::make_bundle(app());
    auto binding = testing::bind(dir_.path(), data(), app(), false, true);
    binding.phase = "changing";
    journal_.phase = std::string(kStaging);
    journal_.source = dir_.path() / "v2/TOVU.app";
    journal_.stage = parent() / (std::string(".tovu-install-") + kStagingUuid) / "TOVU.app";
    journal_.previous = parent() / (std::string("TOVU.previous-") + kPreviousUuid + ".app");
    journal_.backup = dir_.path() / "backup";
    journal_.new_binding = binding;
  }
  fs::path parent() const { return dir_.path() / "Applications"; }
  fs::path app() const { return parent() / "TOVU.app"; }
  fs::path data() const { return dir_.path() / "d"; }
  fs::path file() const { return data() / kJournalPath; }
  Journal full() const {
    Journal journal = journal_;
    // Starts as a copy of the new binding, so installation id, database id and application agree;
    // the path check refuses a journal in which they differ.
    journal.old_binding = journal_.new_binding;
    journal.old_binding->phase = "ready";
    journal.old_binding->build_id = "build-0";
    journal.old_identity = package::SigningIdentity{std::nullopt, std::string(64, 'a')};
    journal.legacy_agent =
        LegacyAgent{journal_.new_binding.login_home / kLegacyAgentPath, registration(app())};
    journal.login_enabled = true;
    return journal;
  }
  std::string paths_message(const Journal& journal) const {
    auto checked = journal_paths(journal);
    return checked ? "ok" : checked.error().message;
  }

  testing::ShortTempDir dir_;
  Journal journal_;
};

void expect_same(const Journal& a, const Journal& b) {
  EXPECT_EQ(a.phase, b.phase);
  EXPECT_EQ(a.source, b.source);
  EXPECT_EQ(a.stage, b.stage);
  EXPECT_EQ(a.previous, b.previous);
  EXPECT_EQ(a.backup, b.backup);
  EXPECT_EQ(a.old_binding, b.old_binding);
  EXPECT_EQ(a.old_identity.has_value(), b.old_identity.has_value());
  // A failed EXPECT doesn't stop the function, so this guard keeps an empty optional from being
  // dereferenced when just one side has an identity.
  if (a.old_identity && b.old_identity) {
    EXPECT_EQ(a.old_identity->team_id, b.old_identity->team_id);
    EXPECT_EQ(a.old_identity->code_hash, b.old_identity->code_hash);
  }
  EXPECT_EQ(a.new_binding, b.new_binding);
  EXPECT_EQ(a.legacy_agent, b.legacy_agent);
  EXPECT_EQ(a.login_enabled, b.login_enabled);
}

TEST_F(JournalTest, SavedJournalsReadBackWithAndWithoutOptionalMembers) {
  // A missing journal is success with an empty value, not an error.
  EXPECT_EQ(read_journal(data()).value(), std::nullopt);
  // The full journal comes last, so the text checks after the loop look at the file it left
  // behind.
  for (const Journal& journal : {journal_, full()}) {
    ASSERT_TRUE(save(journal).has_value());
    auto read = read_journal(data());
    ASSERT_TRUE(read.has_value()) << read.error().message;
    ASSERT_TRUE(read->has_value());
    expect_same(**read, journal);
    struct stat info {};
    ASSERT_EQ(::stat(file().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  }
  const std::string text = testing::read_file(file());
  EXPECT_TRUE(text.starts_with("{\n  \"schema\": 1,\n  \"phase\": \"staging\",\n  \"source\": "));
  EXPECT_NE(text.back(), '\n');
  EXPECT_NE(text.find("\"team_id\": null"), std::string::npos);
}

TEST_F(JournalTest, MembersMissingOrExtraOrOfTheWrongKindAreRefused) {
  const std::string text = *encode(journal_);
  ASSERT_NE(text.find("\"old_binding\": null"), std::string::npos);
  struct Case {
    std::string from, to;
    bool reads;
  };
  // Leaving out old_binding reads as having none, but an extra member, a number in place of a bool
  // or a misspelled backup is refused. The phase "finishing" still reads, so the reader doesn't
  // hold the phase to a list of known names.
  const Case cases[] = {
      {"  \"old_binding\": null,\n", "", true},
      {"  \"login_enabled\": false", "  \"login_enabled\": false,\n  \"note\": 1", false},
      {"  \"login_enabled\": false", "  \"login_enabled\": 0", false},
      {"\"phase\": \"staging\"", "\"phase\": \"finishing\"", true},
      {"\"backup\": ", "\"backups\": ", false},
  };
  for (const Case& c : cases) {
    std::string changed = text;
    // Each from must occur in the encoded text. Otherwise find returns npos and replace throws
    // std::out_of_range.
    changed.replace(changed.find(c.from), c.from.size(), c.to);
    testing::write_private(file(), changed);
    auto read = read_journal(data());
    if (c.reads) {
      ASSERT_TRUE(read.has_value()) << c.to;
      EXPECT_FALSE((*read)->old_binding.has_value());
    } else {
      ASSERT_FALSE(read.has_value()) << c.to;
      EXPECT_EQ(read.error().message, kInvalidJournal) << c.to;
    }
  }
}

TEST_F(JournalTest, TheReaderTakesExactly131072Bytes) {
  std::string text = *encode(journal_);
  // Trailing spaces are valid JSON white space, so they bring the text to exactly kJournalLimit
  // without altering the journal. One more byte is refused, and the error is the one the file
  // reader itself gives.
  text.append(kJournalLimit - text.size(), ' ');
  testing::write_private(file(), text);
  EXPECT_TRUE(read_journal(data()).has_value());
  testing::write_private(file(), text + " ");
  auto refused = read_journal(data());
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), storage::private_files::read(file(), kJournalLimit).error());
}

TEST_F(JournalTest, AJournalTooLargeToReadBackIsNeverWritten) {
  ASSERT_TRUE(save(journal_).has_value());
  const std::string before = testing::read_file(file());
  Journal large = full();
  // The longest phase, as the driver's first journal is sized.
  large.phase = std::string(kNewPublished);
  large.legacy_agent->bytes = std::string(kLegacyAgentLimit, '\xff');
  auto saved = save(large);
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error().message, kCannotEncodeJournal);
  // A failed save must leave the earlier journal byte for byte as it was, so there is still one to
  // read.
  EXPECT_EQ(testing::read_file(file()), before);

  Journal foreign = journal_;
  // The byte 0xff can't occur in UTF-8, so this short journal is refused for its content rather
  // than its size.
  foreign.source = dir_.path() / "\xff/TOVU.app";
  EXPECT_EQ(save(foreign).error().message, kCannotEncodeJournal);
}

TEST_F(JournalTest, AFirstJournalMustLeaveRoomForTheLongestPhase) {
  // Each added letter lengthens the encoded text by one byte, so padding by a target size less
  // base reaches that size exactly.
  const std::size_t base = encode(journal_)->size();
  Journal journal = journal_;
  // "staging" is six bytes shorter than "new_published": a text three bytes
  // under the limit now would be three over it at publication.
  journal.source = journal_.source.string() + std::string(kJournalLimit - 3 - base, 'a');
  ASSERT_EQ(encode(journal)->size(), kJournalLimit - 3);
  auto refused = fits_every_phase(journal);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, kCannotEncodeJournal);
  // Six bytes below the limit is the closest fit: with "new_published" the text grows from
  // kJournalLimit - 6 to exactly kJournalLimit, which is still accepted.
  journal.source = journal_.source.string() + std::string(kJournalLimit - 6 - base, 'a');
  EXPECT_TRUE(fits_every_phase(journal).has_value());
}

TEST_F(JournalTest, PathCheckRefusals) {
  EXPECT_EQ(paths_message(journal_), "ok");
  EXPECT_EQ(paths_message(full()), "ok");
  const fs::path other = dir_.path() / "Elsewhere";
  const std::string staging = std::string(".tovu-install-") + kStagingUuid;
  struct Case {
    const char* name;
    std::function<void(Journal&)> change;
    std::string_view message;
  };
  // The paths must be related by name and by place. previous and the staging directory each need
  // their prefix, a UUID and the application's own parent; the old binding must match the new one
  // in installation id, database id and application; and the login item must lie in the login home
  // and run this application.
  const Case cases[] = {
      {"invalid binding", [](Journal& j) { j.new_binding.installation_id = "x"; }, deployment::kInvalidInstalledBinding},
      {"app without parent", [](Journal& j) { j.new_binding.app = "/"; }, kInvalidJournalApp},
      {"stage without parent", [](Journal& j) { j.stage = "TOVU.app"; }, kInvalidStagingPath},
      {"previous not a uuid", [&](Journal& j) { j.previous = parent() / "TOVU.previous-latest.app"; }, kUnrelatedPaths},
      {"previous without suffix",
       [&](Journal& j) { j.previous = parent() / (std::string("TOVU.previous-") + kPreviousUuid); }, kUnrelatedPaths},
      {"previous elsewhere",
       [&](Journal& j) { j.previous = other / (std::string("TOVU.previous-") + kPreviousUuid + ".app"); },
       kUnrelatedPaths},
      {"stage not TOVU.app", [&](Journal& j) { j.stage = parent() / staging / "Other.app"; }, kUnrelatedPaths},
      {"staging not a uuid", [&](Journal& j) { j.stage = parent() / ".tovu-install-x" / "TOVU.app"; }, kUnrelatedPaths},
      {"staging elsewhere", [&](Journal& j) { j.stage = other / staging / "TOVU.app"; }, kUnrelatedPaths},
      {"previous identity", [](Journal& j) { j.old_binding->installation_id = "9d8c7b6a-5f4e-4d3c-8b2a-190817263544"; },
       kIdentityDiffers},
      {"previous database", [](Journal& j) { j.old_binding->database_id = "9d8c7b6a-5f4e-4d3c-8b2a-190817263544"; },
       kIdentityDiffers},
      {"previous app", [&](Journal& j) { j.old_binding->app = other / "TOVU.app"; }, kIdentityDiffers},
      {"previous invalid", [](Journal& j) { j.old_binding->schema = 2; }, deployment::kInvalidInstalledBinding},
      {"login item of another home",
       [&](Journal& j) { j.legacy_agent->path = dir_.path() / "other-home" / kLegacyAgentPath; }, kUnrelatedLoginItem},
      {"login item of another app",
       [&](Journal& j) { j.legacy_agent->bytes = registration(other / "TOVU.app"); }, kLegacyAgentDiffers},
  };
  for (const Case& c : cases) {
    // The full journal is needed because several changes write through old_binding and
    // legacy_agent, which are empty in journal_. A fresh copy keeps one change from reaching the
    // next case.
    Journal journal = full();
    c.change(journal);
    EXPECT_EQ(paths_message(journal), c.message) << c.name;
  }
  // Paths name the same place component by component.
  Journal spelled = full();
  // Joined as strings to keep the doubled slash in the text; std::filesystem::path compares by
  // component, so the parent still equals the application's.
  spelled.previous = parent().string() + "//" + spelled.previous.filename().string();
  spelled.stage = parent().string() + "/" + staging + "//TOVU.app";
  EXPECT_EQ(paths_message(spelled), "ok");
}

TEST_F(JournalTest, LoginPreferenceOfThePreparedConfiguration) {
  // Has to run before the loop, whose first case creates config.toml.
  EXPECT_EQ(login_preference(data()).error().message, kConfigurationMissing);
  struct Case {
    std::string config;
    std::string result;
  };
  // Of these inputs just the boolean true under [settings] turns the preference on. A string,
  // another table, a settings that isn't a table and an empty file give false, while text that
  // doesn't parse, or holds a byte invalid in UTF-8, is an error instead of false.
  const Case cases[] = {
      {"[settings]\nautostart = true\n", "true"},
      {"[settings]\nautostart = false\n", "false"},
      {"[settings]\nautostart = \"yes\"\n", "false"},
      {"[other]\nautostart = true\n", "false"},
      {"settings = 1\n", "false"},
      {"", "false"},
      {"[settings\n", std::string(kInvalidConfiguration)},
      {"[settings]\nname = \"\xff\"\n", std::string(kInvalidConfiguration)},
  };
  for (const Case& c : cases) {
    testing::write_private(data() / "config.toml", c.config);
    auto wanted = login_preference(data());
    EXPECT_EQ(wanted ? (*wanted ? "true" : "false") : wanted.error().message, c.result) << c.config;
  }
}

}  // namespace
}  // namespace tovu::platform::install
