/*
 * Checks how the database saves, loads and fingerprints settings by comparing its answers with the
 * raw meta table and the configuration file. One fixture runs with configuration files attached
 * and the other on a bare database; both compare the stored digest with one rebuilt here. Small
 * helpers flatten results to strings, so a new revision and an error message can be checked the
 * same way. Steps within a test depend on order, because each successful save moves the revision
 * that a later call is compared against.
 */
#include "storage/db/settings_store.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "base/json/write.h"
#include "domain/model/settings/settings.h"
#include "domain/operation.h"
#include "storage/db/config_store_fixture.h"

namespace {

namespace db = tovu::storage::db;
using tovu::Result;
using tovu::domain::model::settings::Settings;
using tovu::json::Value;
using tovu::testing::await;
using tovu::testing::outcome;

constexpr const char* kConflict = "CONFIGURATION_CONFLICT: Settings changed; reload before saving";
// Once the index has diverged, saving, loading and reading the revision all answer with this same
// text.
constexpr const char* kLatch = "配置与运行索引不一致，已停止使用旧索引；请重启后检查";

// The digest of the settings in force, built here from its definition.
std::string expected_fingerprint(const Settings& stored, const Settings& in_force,
                                 const std::map<std::string, std::string>& raw) {
  // These names go into an ordered array, so reordering, adding or dropping one changes the
  // expected digest.
  const char* names[] = {"TOVU_MINIMAX_BASE_URL", "TOVU_MINIMAX_MODEL",   "TOVU_MINIMAX_VOICE_ID",
                         "TOVU_MINIMAX_SPEED",    "TOVU_MINIMAX_PITCH",   "TOVU_SUMMARY_BASE_URL",
                         "TOVU_SUMMARY_MODEL",    "TOVU_API_HOST",        "TOVU_API_PORT",
                         "TOVU_API_ENABLED"};
  tovu::json::Array c;
  for (const char* name : names) {
    auto found = raw.find(name);
    // An unset name still adds a pair, holding a default Value instead of a string, which keeps it
    // distinct from a name set to empty text.
    c.push_back(Value::array({Value(name), found == raw.end() ? Value() : Value(found->second)}));
  }
  // Erases from a copy, leaving the caller's settings whole. Both documents pass through it, so an
  // edit to the address alone gives the same digest.
  auto without_address = [](const Settings& s) {
    Value value = s.persisted_value();
    value.as_object()->erase("calendar_ics_url");
    return value;
  };
  return tovu::domain::operation::fingerprint(
      "settings.effective",
      Value::array({without_address(stored), without_address(in_force), Value(std::move(c))}));
}

class SettingsStore : public tovu::testing::ConfigStoreTest {
 protected:
  // Gives the new revision as decimal text, or the error message. A value in expected must match
  // the current revision.
  std::string save(const Settings& settings, std::optional<std::uint64_t> expected,
                   bool clear_theme = false, bool switched_on = false) {
    auto revision = await(database().save_settings(settings, expected, clear_theme, switched_on));
    return revision ? std::to_string(*revision) : revision.error().message;
  }
  // Reads the table directly, past the store, so it shows what was really written; a missing key
  // reads as "<no row>".
  std::string meta(const std::string& key) { return sql("SELECT value FROM meta WHERE key='" + key + "'"); }
  std::string revision() {
    auto answer = await(database().settings_revision());
    return answer ? std::to_string(*answer) : answer.error().message;
  }
  std::string refresh(const Settings& settings) {
    return outcome(await(database().refresh_settings_fingerprint(settings)));
  }
};

// The store's own behaviour without configuration files, on a database alone.
class SettingsStoreAlone : public ::testing::Test {
 protected:
  void SetUp() override { database_.emplace(tovu::testing::open_database(dir_ / "tovu.sqlite")); }
  void TearDown() override { tovu::testing::close_database(*database_); }
  // Members are destroyed in reverse order, so the database goes before the directory that holds
  // its file; keep this order.
  tovu::testing::TempDir dir_;
  std::optional<db::Database> database_;
};

TEST_F(SettingsStore, ReadsTheRevisionStrictly) {
  // With no row stored yet, the revision reads as 0, which is why first saves expect 0.
  EXPECT_EQ(revision(), "0");
  // Accepted are digits with an optional plus, up to the largest 64-bit value,
  // 18446744073709551615. One more overflows and is refused, as are blanks on either side, a minus
  // sign and a lone plus.
  const std::pair<const char*, const char*> cases[] = {
      {"+5", "5"},
      {"18446744073709551615", "18446744073709551615"},
      {"", "Invalid settings revision"},
      {"-1", "Invalid settings revision"},
      {" 5", "Invalid settings revision"},
      {"5 ", "Invalid settings revision"},
      {"5a", "Invalid settings revision"},
      {"+", "Invalid settings revision"},
      {"18446744073709551616", "Invalid settings revision"},
  };
  for (const auto& [stored, answer] : cases) {
    SCOPED_TRACE(stored);
    exec_sql(std::string("INSERT OR REPLACE INTO meta VALUES('settings_revision','") + stored + "')");
    EXPECT_EQ(revision(), answer);
  }
}

TEST_F(SettingsStore, ASaveComparesAndAdvancesTheRevision) {
  Settings settings;
  settings.theme = "dark";
  EXPECT_EQ(save(settings, 0), "1");
  EXPECT_EQ(meta("settings_revision"), "1");
  settings.theme = "light";
  // The first save moved the revision to 1, so expecting 0 is now stale; the theme in the files
  // must stay "dark".
  EXPECT_EQ(save(settings, 0), kConflict);
  EXPECT_EQ(files_->settings()->theme, "dark");
  EXPECT_EQ(save(settings, std::nullopt), "2");  // no expectation, no check
  EXPECT_EQ(files_->settings()->theme, "light");
  // With files attached the document lives in config.toml only.
  EXPECT_EQ(meta("settings"), "<no row>");
  EXPECT_EQ(meta("settings_fingerprint"), expected_fingerprint(settings, settings, {}));

  // At the 64-bit maximum there is no next revision, so the save fails instead of wrapping to 0,
  // even without an expectation.
  exec_sql("UPDATE meta SET value='18446744073709551615' WHERE key='settings_revision'");
  EXPECT_EQ(save(settings, std::nullopt), "Settings revision exhausted");
}

TEST_F(SettingsStore, TheFingerprintCoversTheOverrides) {
  start({{"TOVU_API_PORT", "abc"}, {"TOVU_SUMMARY_MODEL", "m-2"}});
  Settings settings;
  Settings in_force = settings;
  // Just the model differs in force: "abc" is no port number, so it leaves the settings alone and
  // enters the digest as raw text.
  in_force.summary.model = "m-2";
  ASSERT_EQ(save(settings, 0), "1");
  EXPECT_EQ(meta("settings_fingerprint"),
            expected_fingerprint(settings, in_force,
                                 {{"TOVU_API_PORT", "abc"}, {"TOVU_SUMMARY_MODEL", "m-2"}}));
}

TEST_F(SettingsStore, TheStartRefreshAdvancesOnlyForAChange) {
  Settings settings;
  // A missing fingerprint counts as a change, so the revision goes from 0 to 1; the repeat finds
  // the same digest and stays at 1.
  EXPECT_EQ(refresh(settings), "ok");  // no fingerprint stored yet
  EXPECT_EQ(revision(), "1");
  EXPECT_EQ(refresh(settings), "ok");
  EXPECT_EQ(revision(), "1");
  settings.calendar_ics_url = "https://example.com/cal.ics";
  EXPECT_EQ(refresh(settings), "ok");
  EXPECT_EQ(revision(), "1");  // the calendar address is left out

  // An override that does not even parse still changes the digest.
  start({{"TOVU_API_PORT", "not a port"}});
  EXPECT_EQ(refresh(settings), "ok");
  EXPECT_EQ(revision(), "2");

  exec_sql("UPDATE meta SET value='18446744073709551615' WHERE key='settings_revision'");
  EXPECT_EQ(refresh(settings), "ok");  // unchanged: nothing to advance
  // Starting without the port override changes the digest again, so this refresh needs a next
  // revision and there is none.
  start();
  EXPECT_EQ(refresh(settings), "Settings revision exhausted");
}

TEST_F(SettingsStore, SwitchingNotificationsOnMarksTheMoment) {
  ASSERT_EQ(save(Settings{}, std::nullopt), "1");
  EXPECT_EQ(meta("notification_enabled_at"), "<no row>");
  ASSERT_EQ(save(Settings{}, std::nullopt, false, true), "2");
  EXPECT_NE(meta("notification_enabled_at"), "<no row>");
  // Both rows hold the same value, so the cursor begins at the moment of switching on.
  EXPECT_EQ(meta("notification_cursor"), meta("notification_enabled_at"));
}

TEST_F(SettingsStore, TheOperationIsLinkedToTheSettings) {
  exec_sql("INSERT INTO control_operations(id,principal,request_key,method,fingerprint,state,created_at,"
           "updated_at) VALUES('op-1','owner','k1','update_settings','f','running',1,1)");
  const tovu::testing::Request request{"op-1", std::nullopt};
  // The save takes no operation id; the link comes from the surrounding request, whose "op-1"
  // matches the row inserted above.
  auto revision = in_request<Result<std::uint64_t>>(
      request, [&] { return database().save_settings(Settings{}, std::nullopt, false, false); });
  ASSERT_TRUE(revision);
  EXPECT_EQ(sql("SELECT kind||'/'||resource_id||'/'||relation FROM operation_resources WHERE "
                "operation_id='op-1'"),
            "settings/singleton/result");
}

TEST_F(SettingsStore, AFailedFileWriteRollsTheDatabaseBack) {
  const std::string edited = tovu::testing::read_file(config()) + "# mine\n";
  // The edit happens after the files were loaded. Revision 0 still matches, so the refusal comes
  // from the file check and not from the revision.
  tovu::testing::write_file(config(), edited);
  Settings settings;
  settings.theme = "dark";
  EXPECT_EQ(save(settings, 0), "配置文件已被外部修改；未覆盖，请重新载入后保存");
  EXPECT_EQ(meta("settings_revision"), "<no row>");
  EXPECT_EQ(meta("settings_fingerprint"), "<no row>");
  EXPECT_EQ(tovu::testing::read_file(config()), edited);
  EXPECT_FALSE(files_->index_diverged());
}

TEST_F(SettingsStore, AFailedCommitRestoresTheFileOrSetsTheLatch) {
  const std::string before = tovu::testing::read_file(config());
  Settings settings;
  settings.theme = "dark";
  // The commit fails after the file has been written, so file, theme and revision must all return
  // to their earlier state.
  breaker_.arm();
  EXPECT_EQ(save(settings, 0), "constraint failed");
  EXPECT_EQ(tovu::testing::read_file(config()), before);
  EXPECT_EQ(files_->settings()->theme, "system");
  EXPECT_EQ(meta("settings_revision"), "<no row>");
  EXPECT_FALSE(files_->index_diverged());

  // The file changes by hand while the save is under way: the restore
  // cannot put it back, and nothing may be trusted until the next start.
  breaker_.arm(config());
  EXPECT_EQ(save(settings, 0), "constraint failed");
  EXPECT_TRUE(files_->index_diverged());
  EXPECT_EQ(save(settings, 0), kLatch);
  EXPECT_EQ(revision(), kLatch);
  EXPECT_EQ(outcome(await(database().load_settings())), kLatch);
}

TEST_F(SettingsStore, ALegacyThemeIsAdoptedOnce) {
  // Tells three outcomes apart: an error, an adopted theme, and a success with an empty optional
  // when nothing was pending.
  auto adopt = [&](const std::string& theme, std::uint64_t expected) {
    auto adopted = await(database().adopt_legacy_theme(theme, expected));
    if (!adopted) return adopted.error().message;
    return *adopted ? "adopted " + (*adopted)->theme : std::string("nothing pending");
  };
  ASSERT_TRUE(files_->theme_pending());
  EXPECT_EQ(adopt("dark", 1), "CONFIGURATION_CONFLICT: Settings changed; reload before adopting a legacy theme");
  // The revision matches here, so the theme itself is refused. The theme stays pending, which lets
  // the next call adopt "dark" and advance the revision to 1.
  EXPECT_EQ(adopt("purple", 0), "外观设置无效");
  EXPECT_EQ(adopt("dark", 0), "adopted dark");
  EXPECT_FALSE(files_->theme_pending());
  EXPECT_EQ(files_->settings()->theme, "dark");
  EXPECT_EQ(revision(), "1");
  EXPECT_EQ(adopt("light", 1), "nothing pending");
  EXPECT_EQ(revision(), "1");
  // A stale revision is a conflict even with nothing pending.
  EXPECT_EQ(adopt("light", 0), "CONFIGURATION_CONFLICT: Settings changed; reload before adopting a legacy theme");
}

TEST_F(SettingsStore, MetaCallsUseTheFilesOnceAttached) {
  // Planted directly in the table to show that the store ignores it for this key; it must still
  // read "in-meta" after the write below.
  exec_sql("INSERT INTO meta VALUES('history_password_hash','in-meta')");
  EXPECT_EQ(await(database().meta_value("history_password_hash"))->value_or("none"), "none");
  ASSERT_TRUE(await(database().set_meta_value("history_password_hash", "in-file")));
  EXPECT_EQ(*files_->history_hash(), "in-file");
  EXPECT_EQ(meta("history_password_hash"), "in-meta");
  EXPECT_EQ(await(database().meta_value("history_password_hash"))->value_or("none"), "in-file");
  // Other keys stay in the table.
  ASSERT_TRUE(await(database().set_meta_value("other", "v")));
  EXPECT_EQ(meta("other"), "v");

  Settings settings;
  settings.salutation = "博士";
  ASSERT_EQ(save(settings, std::nullopt), "1");
  EXPECT_EQ(await(database().load_settings())->salutation, "博士");
}

TEST_F(SettingsStoreAlone, WithoutFilesTheDocumentIsARow) {
  Settings settings;
  settings.theme = "dark";
  auto revision = await(database_->save_settings(settings, 0, false, false));
  ASSERT_TRUE(revision);
  EXPECT_EQ(*revision, 1u);
  const auto file = dir_ / "tovu.sqlite";
  // Without files the whole document is kept as compact JSON in the meta row, which the test with
  // files expects to be absent.
  EXPECT_EQ(tovu::testing::scalar(file, "SELECT value FROM meta WHERE key='settings'"),
            tovu::json::write_compact(settings.persisted_value()));
  EXPECT_EQ(tovu::testing::scalar(file, "SELECT value FROM meta WHERE key='settings_fingerprint'"),
            expected_fingerprint(settings, settings, {}));
  EXPECT_EQ(await(database_->load_settings())->theme, "dark");
  // The same key that goes to the files when they are attached lands in the table here.
  ASSERT_TRUE(await(database_->set_meta_value("history_password_hash", "h")));
  EXPECT_EQ(tovu::testing::scalar(file, "SELECT value FROM meta WHERE key='history_password_hash'"), "h");
}

}  // namespace
