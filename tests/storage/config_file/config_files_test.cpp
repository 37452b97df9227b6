/*
 * Runs ConfigFiles against real files in temporary directories and compares what its calls return
 * with the bytes on disk. A seed stands for the database contents; it fills the files on a first
 * start, and opening the same directory again plays a later start. Tests then save, delete, undo
 * or damage the files between calls. The common thread is that a refused operation leaves the
 * files as they were. Refusals are compared by their exact message, which outcome extracts from a
 * result, with "ok" for success.
 */
#include "storage/config_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/json/parse.h"
#include "storage/config_file/security.h"
#include "storage/config_file_fixture.h"
#include "storage/db_fixture.h"

namespace {

namespace cf = tovu::storage::config_file;
namespace fs = std::filesystem;
using cf::ConfigFiles;
using tovu::domain::model::jobs::Source;
using tovu::testing::outcome;
using tovu::testing::read_file;
using tovu::testing::TempDir;
using tovu::testing::write_file;

// The shared answer of saves, restore and restore_security when the bytes on disk are not the ones
// the service expects.
constexpr const char* kHandEdited = "配置文件已被外部修改；未覆盖，请重新载入后保存";

// The config text has to be valid JSON, because the parse result is dereferenced unchecked. Fields
// not set here, summary_enabled among them, keep their defaults.
Source source(std::string id, std::string kind, const std::string& config = "{}") {
  Source s;
  s.id = std::move(id);
  // Built from s.id, since id has already been moved from.
  s.name = "Name " + s.id;
  s.kind = std::move(kind);
  s.enabled = true;
  s.sensitivity = "normal";
  s.config = *tovu::json::parse(config);
  s.created_at = 1700000000000;
  return s;
}

// lstat describes a link itself instead of its target. The mask drops the file type and keeps the
// permission bits; a missing file gives 0, which cannot pass for the expected 0600.
unsigned mode_of(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// A minimal hand-written config.toml with the given extra text.
std::string config_text(const std::string& rest = "") {
  // The extra text has to come last: it may start a table such as [settings], and in TOML any key
  // after a table header belongs to that table and no longer to the root.
  return "schema_version = 1\nmail_ai_default_migrated = true\nsources = []\n" + rest;
}

// Each test gets its own root, and the fixture itself does not create the data directory below it.
// Tests that need a file there before opening put it there themselves.
class ConfigFilesTest : public ::testing::Test {
 protected:
  fs::path dir() const { return root_.path() / "data"; }
  fs::path config() const { return dir() / "config.toml"; }
  fs::path security() const { return dir() / "security.json"; }

  // Hands back the raw result, for tests that expect a refusal. Calling it again in one test acts
  // as another start on the same files.
  tovu::Result<cf::SharedConfigFiles> open(ConfigFiles::Seed seed = {}) {
    return ConfigFiles::open(dir(), std::move(seed), tovu::testing::open_env(dir()));
  }
  // ADD_FAILURE records the error but does not stop the test, and a null pointer comes back.
  // Callers therefore need an ASSERT before they use the result.
  cf::SharedConfigFiles opened(ConfigFiles::Seed seed = {}) {
    auto files = open(std::move(seed));
    if (!files) ADD_FAILURE() << files.error().message;
    return files ? *files : nullptr;
  }

  TempDir root_;
};

TEST_F(ConfigFilesTest, FirstStartCreatesTheSetFromTheDatabase) {
  ConfigFiles::Seed seed;
  seed.settings.theme = "dark";
  seed.sources = {source("my-hook", "webhook"), source("work", "mail")};
  seed.history_password_hash = "$argon2id$history";
  seed.source_token_hashes = {{"my-hook", "hash-1"}};
  auto files = opened(seed);
  ASSERT_TRUE(files);

  auto checkpoint = files->checkpoint();
  ASSERT_TRUE(checkpoint);
  const cf::Document& document = checkpoint->document;
  EXPECT_TRUE(document.client_theme_pending);
  EXPECT_TRUE(document.mail_ai_default_migrated);
  EXPECT_EQ(document.settings, seed.settings);
  ASSERT_EQ(document.sources.size(), 2u);
  // The variable name comes from the source id: my-hook is put in upper case, its dash becomes an
  // underscore, and the result goes between TOVU_SOURCE_ and _TOKEN.
  EXPECT_EQ(*document.sources[0].config.find("token_env")->as_string(), "TOVU_SOURCE_MY_HOOK_TOKEN");
  EXPECT_TRUE(document.sources[1].summary_enabled);  // the one-time switch-on, a second write
  // The checkpoint image is the exact file text. Later saves and restores depend on this match to
  // notice a hand edit.
  EXPECT_EQ(read_file(config()), checkpoint->image);

  const cf::Security expected{seed.history_password_hash, seed.source_token_hashes};
  EXPECT_EQ(read_file(security()), expected.to_json_text());
  EXPECT_EQ(read_file(dir() / "files-initialized"), "1\n");
  EXPECT_EQ(files->revision_key().size(), 69u);
  // The key is stored without a line feed at its end. One would make the next start refuse the
  // file, as the revision key test shows.
  EXPECT_EQ(read_file(dir() / "revision.key"), files->revision_key());
  EXPECT_EQ(mode_of(config()), 0600u);
  EXPECT_EQ(mode_of(security()), 0600u);
  EXPECT_TRUE(files->theme_pending());

  // From now on the files are the reference: a second start reads them as
  // they are, whatever the database holds.
  const std::string bytes = read_file(config());
  // The test gives up its handle first, so the second open has to work from the files.
  files.reset();
  ConfigFiles::Seed other;
  other.settings.theme = "light";
  other.history_password_hash = "other";
  auto again = opened(other);
  ASSERT_TRUE(again);
  EXPECT_EQ(read_file(config()), bytes);
  EXPECT_EQ(again->settings()->theme, "dark");
  EXPECT_EQ(*again->history_hash(), seed.history_password_hash);
}

// Once the set has been created, a missing member is an error and is not filled in again from the
// seed. Contrast this with a directory that holds nothing but a hand-written config.toml, which
// does open.
TEST_F(ConfigFilesTest, AMigratedSetIsNeverRebuilt) {
  ASSERT_TRUE(opened());
  const std::string config_bytes = read_file(config());
  for (const fs::path& gone : {security(), config()}) {
    SCOPED_TRACE(gone.filename().native());
    const std::string kept = read_file(gone);
    fs::remove(gone);
    EXPECT_EQ(outcome(open()), cf::kFilesMissing);
    EXPECT_FALSE(fs::exists(gone));
    // Put back so that the next round misses exactly one file.
    write_file(gone, kept);
  }
  EXPECT_EQ(read_file(config()), config_bytes);
}

// Each case starts with config.toml as the only file in a new directory, so the outcome depends on
// its text and on the seed.
TEST_F(ConfigFilesTest, OpensHandWrittenFilesOrLeavesThemUntouched) {
  struct Case {
    const char* name;
    std::string text;
    // Decides the outcome when the text has no sources key. With local-ui alone the list may count
    // as empty, but any further source, such as x, would silently vanish, so opening is refused.
    std::vector<Source> database_sources;
    std::string answer;
  };
  const Case cases[] = {
      {"no sources key, only the built-in source in the database",
       "schema_version = 1\nmail_ai_default_migrated = true\n", {source("local-ui", "local")}, "ok"},
      {"no sources key, another source in the database",
       "schema_version = 1\nmail_ai_default_migrated = true\n", {source("x", "local")},
       std::string(cf::kNoSourcesKey)},
      {"no version", "mail_ai_default_migrated = true\nsources = []\n", {}, "ok"},
      {"version 2", "schema_version = 2\nsources = []\n", {}, "config.toml 版本不受支持；未修改文件"},
      {"not UTF-8", config_text("# \xc3\n"), {}, "config.toml 必须为 UTF-8"},
      {"syntax", config_text("[settings\n"), {}, "config.toml 语法无效；未修改文件，内容已隐藏"},
      {"wrong type", config_text("[settings]\nmuted = 1\n"), {}, "config.toml 字段类型无效；未修改文件"},
      {"settings check", config_text("[settings]\nidle_seconds = 5\n"), {},
       "保留天数或检测时间超出允许范围"},
      {"secret in a source",
       "schema_version = 1\nmail_ai_default_migrated = true\n"
       "[[sources]]\nid = 'm'\nname = 'M'\nkind = 'mail'\nenabled = true\nsensitivity = "
       "'normal'\nsummary_enabled = true\ncreated_at = 1\n[sources.config]\npassword = 'p'\n",
       {}, "来源秘密不能直接写入 config.toml，请使用 .env 变量引用"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir root;
    const fs::path data = root.path() / "data";
    write_file(data / "config.toml", c.text);
    ConfigFiles::Seed seed;
    seed.sources = c.database_sources;
    auto files = ConfigFiles::open(data, seed, tovu::testing::open_env(data));
    EXPECT_EQ(outcome(files), c.answer);
    if (files) {
      // This holds for the local-ui case too: the built-in source is accepted but not copied into
      // the document.
      EXPECT_TRUE((*files)->checkpoint()->document.sources.empty());
      // A hand-written file without the pending key leaves nothing for a client to confirm, unlike
      // a set created from the database.
      EXPECT_FALSE((*files)->theme_pending());
    } else {
      // The checks run before anything is written, so a refusal neither touches the text nor
      // leaves a security.json behind.
      EXPECT_EQ(read_file(data / "config.toml"), c.text);
      EXPECT_FALSE(fs::exists(data / "security.json"));
    }
  }
}

TEST_F(ConfigFilesTest, AnEmptyShortcutsTableGivesTheDefaultShortcuts) {
  // Just the header, with no entries. Read key by key like a filled table, it would leave the
  // actions without a shortcut.
  write_file(config(), config_text("[settings.shortcuts]\n"));
  auto files = opened();
  ASSERT_TRUE(files);
  EXPECT_EQ(files->settings()->shortcuts, tovu::domain::model::settings::ShortcutSettings{});
  // Written back, the table holds every combination, so it reads the same.
  ASSERT_TRUE(files->save_settings_intent(*files->settings(), false));
  EXPECT_NE(read_file(config()).find("toggle_mute = "), std::string::npos);
}

// A key that is already on disk is used byte for byte, without trimming, or refused. A bad one is
// not replaced by a generated key.
TEST_F(ConfigFilesTest, TheRevisionKeyMustBeAPlainText) {
  struct Case {
    const char* name;
    std::string key;
    const char* answer;
  };
  // Exactly the shortest accepted length. The cases that append to it are 33 or 34 bytes long, so
  // their content is what fails, not their length.
  const std::string valid(32, 'k');
  const Case cases[] = {
      {"32 bytes", valid, "ok"},
      {"256 bytes", std::string(256, 'k'), "ok"},
      {"31 bytes", std::string(31, 'k'), "Invalid revision key"},
      {"a line feed after a valid key", valid + "\n", "Invalid revision key"},
      {"a C1 control", valid + "\xc2\x85", "Invalid revision key"},
      {"not UTF-8", valid + "\xff", "Invalid revision key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir root;
    const fs::path data = root.path() / "data";
    write_file(data / "revision.key", c.key);
    auto files = ConfigFiles::open(data, {}, tovu::testing::open_env(data));
    EXPECT_EQ(outcome(files), c.answer);
    if (files) {
      EXPECT_EQ((*files)->revision_key(), c.key);
    }
  }
}

TEST_F(ConfigFilesTest, FilesAreReadWithoutFollowingLinksAndMadePrivate) {
  // A symbolic link in the place of config.toml is refused, not followed.
  write_file(root_.path() / "elsewhere.toml", config_text());
  fs::create_directories(dir());
  fs::create_symlink(root_.path() / "elsewhere.toml", config());
  // The target holds a valid config, so the link alone causes the refusal.
  EXPECT_FALSE(open());
  EXPECT_FALSE(fs::exists(security()));
  fs::remove(config());

  // A readable file becomes 0600; a hard link to it keeps its old content
  // once the service rewrites the file.
  write_file(config(), config_text());
  fs::permissions(config(), fs::perms(0644));
  fs::create_hard_link(config(), root_.path() / "linked.toml");
  auto files = opened();
  ASSERT_TRUE(files);
  EXPECT_EQ(mode_of(config()), 0600u);
  auto settings = *files->settings();
  settings.theme = "light";
  ASSERT_TRUE(files->save_settings_intent(settings, false));
  // Both names shared one file at first. Writing in place would show through this second name, so
  // the old bytes prove that the save put a new file under config.toml.
  EXPECT_EQ(read_file(root_.path() / "linked.toml"), config_text());
  EXPECT_NE(read_file(config()), config_text());
}

TEST_F(ConfigFilesTest, AHandEditIsNeverOverwritten) {
  auto files = opened();
  ASSERT_TRUE(files);
  // A TOML comment changes no setting, yet it is enough for a refusal: the comparison is on bytes,
  // not on meaning.
  const std::string edited = read_file(config()) + "# mine\n";
  write_file(config(), edited);
  auto settings = *files->settings();
  settings.theme = "dark";
  EXPECT_EQ(outcome(files->save_settings_intent(settings, false)), kHandEdited);
  EXPECT_EQ(outcome(files->save_source(source("l", "local"))), kHandEdited);
  EXPECT_EQ(read_file(config()), edited);
  // The refused change does not reach the state in memory either; the theme is still the default.
  EXPECT_EQ(files->settings()->theme, "system");
}

TEST_F(ConfigFilesTest, SavesChangeACopyAndWriteItWhole) {
  auto files = opened();
  ASSERT_TRUE(files);
  auto saved = files->save_source(source("b-hook", "webhook"));
  ASSERT_TRUE(saved) << saved.error().message;
  // The returned source is the stored form, with the variable name already filled in.
  EXPECT_EQ(*saved->config.find("token_env")->as_string(), "TOVU_SOURCE_B_HOOK_TOKEN");
  ASSERT_TRUE(files->save_source(source("a", "local")));
  auto renamed = source("b-hook", "webhook");
  renamed.name = "Renamed";
  // The id decides between adding and replacing, so this changes the existing b-hook entry.
  ASSERT_TRUE(files->save_source(renamed));
  // Notification sources are taken as they are, sorted in.
  ASSERT_TRUE(files->save_notification_sources(
      std::vector<Source>{source("0-note", "notification", R"({"bundle_id":"com.x"})")}));

  // The first handle is still open, but the new one reads the disk, so what follows checks the
  // written file and not the memory of the first.
  auto reopened = opened();
  ASSERT_TRUE(reopened);
  const auto state = reopened->checkpoint();
  ASSERT_TRUE(state);
  std::vector<std::string> ids;
  for (const Source& s : state->document.sources) ids.push_back(s.id);
  // Sorted by id, not by time of saving: b-hook was saved first and 0-note last. This is why index
  // 2 below is b-hook.
  EXPECT_EQ(ids, (std::vector<std::string>{"0-note", "a", "b-hook"}));
  EXPECT_EQ(state->document.sources[2].name, "Renamed");

  // A second notification source for the same application is refused.
  EXPECT_EQ(outcome(files->save_source(source("n2", "notification", R"({"bundle_id":"com.x"})"))),
            cf::kBundleTaken);
  // Replacing the same source with its own bundle is fine.
  EXPECT_TRUE(files->save_source(source("0-note", "notification", R"({"bundle_id":"com.x"})")));

  const std::string before = read_file(config());
  // Deleting an unknown id succeeds and leaves the file alone.
  EXPECT_EQ(outcome(files->delete_source("nobody")), "ok");
  EXPECT_EQ(read_file(config()), before);
  ASSERT_TRUE(files->delete_source("a"));
  // Of the three sources, 0-note and b-hook remain; the refused n2 was never added.
  EXPECT_EQ(files->checkpoint()->document.sources.size(), 2u);

  // A value TOML cannot hold refuses the save and changes nothing.
  const std::string kept = read_file(config());
  EXPECT_EQ(outcome(files->save_source(source("z", "local", R"({"n":null})"))),
            "无法编码 config.toml；配置包含不支持的类型");
  EXPECT_EQ(read_file(config()), kept);
  // Image and file still agree after the failed save, otherwise the next save would mistake the
  // file for a hand edit.
  EXPECT_EQ(files->checkpoint()->image, kept);
}

// A new set starts with the theme "system" and the pending flag on. Saving "system" again with
// clear off keeps the flag; clear on, or a different theme such as "dark", drops it.
TEST_F(ConfigFilesTest, ThePendingThemeClearsWhenAClientConfirmsOrChangesIt) {
  struct Case {
    const char* name;
    const char* theme;
    bool clear;
    bool pending_after;
  };
  const Case cases[] = {
      {"same theme, no confirmation", "system", false, true},
      {"same theme, confirmed", "system", true, false},
      {"another theme", "dark", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir root;
    auto files = tovu::testing::open_config_files(root.path());
    ASSERT_TRUE(files->theme_pending());
    auto settings = *files->settings();
    settings.theme = c.theme;
    ASSERT_TRUE(files->save_settings_intent(settings, c.clear));
    EXPECT_EQ(files->theme_pending(), c.pending_after);
    EXPECT_EQ(files->settings()->theme, c.theme);
  }
}

TEST_F(ConfigFilesTest, RestoreGoesBackOrSetsTheLatch) {
  auto files = opened();
  ASSERT_TRUE(files);
  auto checkpoint = files->checkpoint();
  ASSERT_TRUE(checkpoint);
  ASSERT_TRUE(files->save_source(source("a", "local")));
  ASSERT_TRUE(files->restore(*checkpoint));
  // The restore brings back the same bytes, not merely an equal document.
  EXPECT_EQ(read_file(config()), checkpoint->image);
  EXPECT_TRUE(files->checkpoint()->document.sources.empty());
  EXPECT_FALSE(files->index_diverged());

  // When the file changed by hand meanwhile, the restore cannot tell what
  // holds: the latch stops every later save until the next start.
  ASSERT_TRUE(files->save_source(source("a", "local")));
  write_file(config(), read_file(config()) + "# mine\n");
  EXPECT_EQ(outcome(files->restore(*checkpoint)), kHandEdited);
  EXPECT_TRUE(files->index_diverged());
  auto settings = *files->settings();
  for (auto answer : {outcome(files->save_settings_intent(settings, false)),
                      outcome(files->save_source(source("b", "local"))),
                      outcome(files->delete_source("a")),
                      outcome(files->save_notification_sources({}))}) {
    // The file still carries the hand edit, yet the answer is not the hand-edit text. The latch is
    // therefore tested before the bytes are compared.
    EXPECT_EQ(answer, "配置与运行索引尚未同步，请重新启动后检查");
  }
  EXPECT_TRUE(opened());  // a new set begins clear
}

TEST_F(ConfigFilesTest, BrokenLocksAnswerTheirTexts) {
  auto files = opened();
  ASSERT_TRUE(files);
  // Taken while the state lock still works, because the restore further down needs a checkpoint to
  // pass in.
  auto checkpoint = files->checkpoint();
  ASSERT_TRUE(checkpoint);
  cf::ConfigFilesFaults::break_security_lock(*files);
  EXPECT_EQ(outcome(files->save_history_hash("h")), "历史保护配置正在保存");
  EXPECT_EQ(outcome(files->save_token_hash("a", "h")), "保护配置正在保存");
  // The undo is made up and matches no file. The lock message shows that the lock is tried before
  // the file is compared.
  EXPECT_EQ(outcome(files->restore_security({"a", "b"})), "保护配置正在保存");
  EXPECT_TRUE(files->token_hashes());  // reads take no lock

  cf::ConfigFilesFaults::break_state_lock(*files);
  const std::string unavailable = "配置状态不可用";
  EXPECT_EQ(outcome(files->checkpoint()), unavailable);
  EXPECT_EQ(outcome(files->settings()), unavailable);
  EXPECT_EQ(outcome(files->restore(*checkpoint)), unavailable);
  EXPECT_EQ(outcome(files->save_settings_intent({}, false)), unavailable);
  EXPECT_EQ(outcome(files->save_source(source("a", "local"))), unavailable);
  // A plain bool has no room for an error, so a broken lock reads as "not pending", although this
  // new set does have a pending theme.
  EXPECT_FALSE(files->theme_pending());
}

TEST_F(ConfigFilesTest, SecurityIsReadAfreshAndChangedWithItsUndo) {
  auto files = opened();
  ASSERT_TRUE(files);
  // Two layers: the result says whether the file could be read, and the empty optional inside says
  // that no hash is set.
  EXPECT_EQ(*files->history_hash(), std::nullopt);
  ASSERT_TRUE(files->save_history_hash("hash-h"));
  EXPECT_EQ(*files->history_hash(), "hash-h");

  auto change = files->save_token_hash("b", "hash-b");
  ASSERT_TRUE(change);
  // This second save also makes the undo in change out of date, which the refusal further down
  // relies on.
  ASSERT_TRUE(files->save_token_hash("a", "hash-a"));
  EXPECT_EQ(*files->token_hashes(), (std::map<std::string, std::string>{{"a", "hash-a"}, {"b", "hash-b"}}));
  // Entries are sorted by key although b was saved before a, and no line feed ends the text.
  EXPECT_EQ(read_file(security()),
            "{\n  \"history_password_hash\": \"hash-h\",\n  \"source_token_hashes\": {\n    \"a\": "
            "\"hash-a\",\n    \"b\": \"hash-b\"\n  }\n}");

  auto removed = files->remove_token_hash("a");
  ASSERT_TRUE(removed);
  ASSERT_TRUE(removed->has_value());
  const std::string after_removal = read_file(security());
  auto nothing = files->remove_token_hash("a");
  ASSERT_TRUE(nothing);
  // Removing an absent hash is a success without an undo, and the file is not rewritten.
  EXPECT_FALSE(nothing->has_value());
  EXPECT_EQ(read_file(security()), after_removal);
  // The first star opens the result, the second the optional that holds the undo.
  ASSERT_TRUE(files->restore_security(std::move(**removed)));
  EXPECT_EQ(files->token_hashes()->count("a"), 1u);

  // An undo whose file changed since refuses.
  EXPECT_EQ(outcome(files->restore_security(*change)), kHandEdited);

  struct Case {
    const char* name;
    std::string bytes;
    const char* answer;
  };
  const Case cases[] = {
      {"not JSON", "{", "security.json 无效；为保护历史访问已停止操作"},
      {"not an object", "[]", "security.json 缺少保护字段；未重置历史访问或令牌"},
      {"a key missing", R"({"history_password_hash":null})",
       "security.json 缺少保护字段；未重置历史访问或令牌"},
      {"a wrong type", R"({"history_password_hash":1,"source_token_hashes":{}})",
       "security.json 字段类型无效"},
      {"a hash of the wrong type", R"({"history_password_hash":null,"source_token_hashes":{"a":1}})",
       "security.json 字段类型无效"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Overwritten behind the open handle, which notices because it reads the file again on each
    // call.
    write_file(security(), c.bytes);
    EXPECT_EQ(outcome(files->history_hash()), c.answer);
    EXPECT_EQ(outcome(files->save_token_hash("a", "h")), c.answer);
    // A save reads the file before it changes it, so broken content stops it and stays in place
    // for repair.
    EXPECT_EQ(read_file(security()), c.bytes);
    EXPECT_EQ(outcome(open()), c.answer);
  }
  // The wording depends on the caller: history calls and token calls name the missing file
  // differently. The saves do not create it anew, since the calls after them still find it
  // missing.
  fs::remove(security());
  EXPECT_EQ(outcome(files->history_hash()), "历史保护配置缺失");
  EXPECT_EQ(outcome(files->save_history_hash("h")), "历史保护配置缺失");
  EXPECT_EQ(outcome(files->token_hashes()), "保护配置缺失");
  EXPECT_EQ(outcome(files->save_token_hash("a", "h")), "保护配置缺失");
}

}  // namespace
