/*
 * Opens stores on prepared directories and checks what is accepted, which permissions result and
 * how lookups answer. Variables passed as the process environment outrank the file, and a separate
 * launch map only resolves references inside it. The MiniMax tests go further: a key is answered
 * only for the service origin it belongs to. The last test installs the process-wide store, which
 * works once per process, so other tests here pass their stores around directly.
 */
#include "storage/env_file/store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>

#include "base/digest.h"
#include "base/json/write.h"
#include "fixture.h"
#include "storage/env_file/override_entry.h"

namespace tovu::storage::env_file {
namespace {

using EnvStoreOpen = EnvFileTest;
using EnvStoreLookup = EnvFileTest;

TEST_F(EnvStoreOpen, AMissingFileIsAnEmptyStoreAndIsNotCreated) {
  auto store = open_store();
  ASSERT_TRUE(store);
  EXPECT_EQ(mode_of(dir_), 0700u);  // the data directory is made private
  EXPECT_FALSE(fs::exists(env_path()));
  EXPECT_EQ(store->get("TOVU_SUMMARY_API_KEY"), std::nullopt);
  // The first write creates the file, and it is readable by its owner only from the start of its
  // use.
  EXPECT_EQ(outcome(store->set_value("TOVU_SUMMARY_API_KEY", "k", false)), "ok");
  EXPECT_EQ(read_env(), "TOVU_SUMMARY_API_KEY=\"k\"\n");
  EXPECT_EQ(mode_of(env_path()), 0600u);
}

TEST_F(EnvStoreOpen, AnExistingFileIsReadAndMadeOwnerOnly) {
  write_env("\xEF\xBB\xBFTOVU_A=1\r\nexport TOVU_B='two words'\n");
  // Readable by everyone before the open, so the mode checked below comes from opening alone;
  // nothing is written in this test.
  ASSERT_EQ(::chmod(env_path().c_str(), 0644), 0);
  auto store = open_store();
  ASSERT_TRUE(store);
  EXPECT_EQ(mode_of(env_path()), 0600u);
  EXPECT_EQ(store->get("TOVU_A"), "1");
  EXPECT_EQ(store->get("TOVU_B"), "two words");
}

TEST_F(EnvStoreOpen, RefusesFilesItMustNotTrust) {
  struct Case {
    std::string name;
    // Builds the offending state from nothing, because the loop clears the data directory before
    // each call.
    std::function<void()> arrange;
    std::string message;
  };
  const Case cases[] = {
      {"syntax", [&] { write_env("TOVU_A=\"secret-value\n"); }, ".env 语法无效；内容已隐藏，请检查引号和换行"},
      {"not UTF-8", [&] { write_env("TOVU_A=\xff\n"); }, "Environment document must be UTF-8"},
      {"over 1 MiB", [&] { write_env("A=" + std::string(kDocumentLimit - 1, 'x')); }, "配置文件类型或大小异常"},
      {"symbolic link",
       [&] {
         // Called only to create the data directory; the empty file is removed again to make room
         // for the link.
         write_env("");
         fs::remove(env_path());
         std::ofstream(root_ / "elsewhere") << "TOVU_A=1\n";
         fs::create_symlink(root_ / "elsewhere", env_path());
       },
       "无法读取配置文件；请检查权限和文件类型"},
      {"directory link",
       [&] {
         fs::create_directories(root_ / "real");
         fs::create_directory_symlink(root_ / "real", dir_);
       },
       "配置目录类型无效；不会跟随符号链接"},
  };
  for (const Case& c : cases) {
    std::error_code ignored;
    // remove_all does not follow links, so for a linked directory it deletes the link and leaves
    // the target alone.
    fs::remove_all(dir_, ignored);
    fs::remove(dir_, ignored);
    c.arrange();
    // Opened directly, since the fixture's helper would record each expected refusal as a test
    // failure.
    auto store = EnvStore::open(dir_, {}, {});
    EXPECT_EQ(outcome(store), c.message) << c.name;
  }
  // Exactly 1 MiB is accepted.
  fs::remove(dir_);
  // `A=` and the filler add up to exactly the limit. The refused row above has one filler byte
  // more.
  write_env("A=" + std::string(kDocumentLimit - 2, 'x'));
  EXPECT_EQ(outcome(EnvStore::open(dir_, {}, {})), "ok");
}

TEST_F(EnvStoreOpen, AHardLinkedFileIsReadAndReplacedByANewFile) {
  write_env("TOVU_A=old\n");
  // The second name shares the file's contents. Writing in place would change what both names
  // show, so the old text under `other-name` proves that the store put a new file under `.env`.
  fs::create_hard_link(env_path(), root_ / "other-name");
  auto store = open_store();
  ASSERT_TRUE(store);
  EXPECT_EQ(store->get("TOVU_A"), "old");
  ASSERT_EQ(outcome(store->set_value("TOVU_A", "new", false)), "ok");
  EXPECT_EQ(read_env(), "TOVU_A=\"new\"\n");
  std::ifstream other(root_ / "other-name");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(other), {}), "TOVU_A=old\n");
}

TEST_F(EnvStoreOpen, ReferencesReadTheInjectedLaunchEnvironment) {
  // `TOVU_B` receives the already expanded `TOVU_A`, and the unset name yields nothing, which
  // leaves the colon at the end. The injected map keeps the result independent of the real HOME.
  write_env("TOVU_A=$HOME/x\nTOVU_B=${TOVU_A}:$UNSET\n");
  auto store = open_store({}, {{"HOME", "/launch/home"}});
  ASSERT_TRUE(store);
  EXPECT_EQ(store->get("TOVU_A"), "/launch/home/x");
  EXPECT_EQ(store->get("TOVU_B"), "/launch/home/x:");
}

TEST_F(EnvStoreLookup, TheLaunchEnvironmentWinsOverTheFile) {
  write_env("TOVU_A=file-a\nTOVU_B=file-b\nTOVU_C=\"  \"\n");
  // `TOVU_P` is set but empty. That still counts as defined by the process, as its origin shows
  // below.
  auto store = open_store({{"TOVU_A", "process-a"}, {"TOVU_P", ""}});
  ASSERT_TRUE(store);
  EXPECT_EQ(store->get("TOVU_A"), "process-a");
  // Looks past the override and answers what the file defines.
  EXPECT_EQ(store->file_value("TOVU_A"), "file-a");
  EXPECT_EQ(store->origin("TOVU_A"), kProcessEnv);
  EXPECT_EQ(store->entry("TOVU_A"), (Entry{"process-a", "process_env"}));
  EXPECT_EQ(store->get("TOVU_B"), "file-b");
  EXPECT_EQ(store->origin("TOVU_B"), kEnvFile);
  EXPECT_EQ(store->entry("TOVU_B"), (Entry{"file-b", "env_file"}));
  EXPECT_EQ(store->get("TOVU_C"), "  ");  // values are answered as stored
  EXPECT_EQ(store->origin("TOVU_P"), kProcessEnv);
  EXPECT_EQ(store->file_value("TOVU_P"), std::nullopt);
  EXPECT_EQ(store->get("TOVU_NONE"), std::nullopt);
  EXPECT_EQ(store->origin("TOVU_NONE"), std::nullopt);
  EXPECT_EQ(store->entry("TOVU_NONE"), std::nullopt);
}

TEST_F(EnvStoreLookup, ABrokenValuesLockHidesTheFileExceptFromEntry) {
  write_env("TOVU_B=file-b\n");
  auto store = open_store({{"TOVU_A", "process-a"}});
  ASSERT_TRUE(store);
  EnvStoreFaults::break_values_lock(*store);
  EXPECT_EQ(store->get("TOVU_A"), "process-a");
  // The failure looks just like an undefined variable here. Only `entry` still finds the value, so
  // the two kinds of lookup can disagree in this state.
  EXPECT_EQ(store->get("TOVU_B"), std::nullopt);
  EXPECT_EQ(store->file_value("TOVU_B"), std::nullopt);
  EXPECT_EQ(store->origin("TOVU_B"), std::nullopt);
  EXPECT_EQ(store->entry("TOVU_B"), (Entry{"file-b", "env_file"}));
  // Changes need the values lock as well and are refused before anything is written, as the
  // unchanged file confirms.
  EXPECT_EQ(outcome(store->compare_change_with_undo("TOVU_B", std::nullopt, std::string("x"))), "环境配置不可用");
  EXPECT_EQ(outcome(store->stage_change_with_companion("TOVU_B", std::string("file-b"), std::string("x"),
                                                       std::nullopt)),
            "环境配置不可用");
  EXPECT_EQ(read_env(), "TOVU_B=file-b\n");
}

// Builds the name of the variable that holds the key for one origin: the SHA-256 of scheme, host
// and any port, in uppercase hex. The path is left out, so all URLs of a service share one key.
// The cast to unsigned char is needed because toupper is undefined for negative values.
std::string origin_slot_variable(std::string_view origin) {
  std::string hex = digest::sha256_hex(origin);
  for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return "TOVU_MINIMAX_ORIGIN_" + hex + "_API_KEY";
}

TEST_F(EnvStoreLookup, MinimaxKeysBelongToTheirServiceOrigin) {
  constexpr std::string_view kCn = "https://api.minimaxi.com/v1/t2a_v2";
  constexpr std::string_view kGlobal = "https://api.minimax.io/v1/t2a_v2";
  constexpr std::string_view kOther = "https://other.example:8443/v1/t2a_v2";
  // There are slots for the other and the global origin but none for the China site, so a China
  // row answers `none` unless a process key applies. The site variable in the first line holds
  // `file-site`, a value that must not turn up in any answer.
  const std::string file = "TOVU_MINIMAX_GLOBAL_API_KEY=file-site\n" + origin_slot_variable("https://other.example:8443") +
                           "=file-slot\n" + origin_slot_variable("https://api.minimax.io") + "=file-global\n";
  struct Case {
    std::string name;
    Variables process;
    std::string_view url;
    std::string answer;  // "value origin", "none" or the message
  };
  // An unbound generic key serves the China site, and only while the base URL is unset or points
  // there. With a base URL at `other.example` the same key is withheld and the China lookup gives
  // `none`. An `_ORIGIN` variable binds a key to the origin of its URL, whatever path follows.
  const Case cases[] = {
      {"generic key unbound: China site", {{"TOVU_MINIMAX_API_KEY", "k"}}, kCn, "k process_env"},
      {"generic key unbound: not the global site", {{"TOVU_MINIMAX_API_KEY", "k"}}, kGlobal, "file-global env_file"},
      {"generic key unbound: not another origin", {{"TOVU_MINIMAX_API_KEY", "k"}}, kOther, "file-slot env_file"},
      {"base URL on the China site",
       {{"TOVU_MINIMAX_API_KEY", "k"}, {"TOVU_MINIMAX_BASE_URL", "https://api.minimaxi.com/x"}}, kCn, "k process_env"},
      {"base URL elsewhere", {{"TOVU_MINIMAX_API_KEY", "k"}, {"TOVU_MINIMAX_BASE_URL", "https://other.example/"}}, kCn,
       "none"},
      {"base URL without origin", {{"TOVU_MINIMAX_BASE_URL", "ftp://x"}}, kCn, "无效的 MiniMax 服务地址"},
      {"base URL matters for the China site only", {{"TOVU_MINIMAX_BASE_URL", "ftp://x"}}, kGlobal,
       "file-global env_file"},
      {"bound key", {{"TOVU_MINIMAX_API_KEY", "k"}, {"TOVU_MINIMAX_API_KEY_ORIGIN", "https://other.example:8443/y"}},
       kOther, "k process_env"},
      {"bound key elsewhere",
       {{"TOVU_MINIMAX_API_KEY", "k"}, {"TOVU_MINIMAX_API_KEY_ORIGIN", "https://other.example:8443"}}, kCn, "none"},
      {"bound origin without origin", {{"TOVU_MINIMAX_API_KEY_ORIGIN", "not a url"}}, kGlobal,
       "无效的 MiniMax 服务地址"},
      {"custom key",
       {{"TOVU_MINIMAX_CUSTOM_API_KEY", "c"}, {"TOVU_MINIMAX_CUSTOM_API_KEY_ORIGIN", "https://other.example:8443"}},
       kOther, "c process_env"},
      {"custom origin without origin is passed over",
       {{"TOVU_MINIMAX_CUSTOM_API_KEY", "c"}, {"TOVU_MINIMAX_CUSTOM_API_KEY_ORIGIN", "nope"}}, kOther,
       "file-slot env_file"},
      {"generic before custom",
       {{"TOVU_MINIMAX_API_KEY", "k"},
        {"TOVU_MINIMAX_CUSTOM_API_KEY", "c"},
        {"TOVU_MINIMAX_CUSTOM_API_KEY_ORIGIN", "https://api.minimaxi.com"}},
       kCn, "k process_env"},
      {"site keys", {{"TOVU_MINIMAX_GLOBAL_API_KEY", "g"}, {"TOVU_MINIMAX_CN_API_KEY", "n"}}, kGlobal, "g process_env"},
      {"site keys", {{"TOVU_MINIMAX_GLOBAL_API_KEY", "g"}, {"TOVU_MINIMAX_CN_API_KEY", "n"}}, kCn, "n process_env"},
      {"the file's site variable is never used", {}, kCn, "none"},
      {"URL without origin", {}, "ftp://api.minimax.io", "无效的 MiniMax 服务地址"},
  };
  write_env(file);
  for (const Case& c : cases) {
    auto store = open_store(c.process);
    ASSERT_TRUE(store);
    auto entry = store->minimax_entry(c.url);
    // Three outcomes are told apart: an error, a success without a key, and a key with its origin.
    std::string answer = !entry ? entry.error().message : !*entry ? "none" : (*entry)->value + " " + (*entry)->origin;
    EXPECT_EQ(answer, c.answer) << c.name;
  }
}

TEST_F(EnvStoreLookup, TheProcessWideStoreIsInstalledOnceAndDescribesOverrides) {
  const std::array<std::string_view, 2> field{"speech", "base_url"};
  // Holds only while no store has been installed in this process, so no other test in the same
  // binary may call `set_global`.
  EXPECT_EQ(outcome(global()), "环境配置尚未初始化");
  EXPECT_EQ(override_entry("TOVU_MINIMAX_BASE_URL", field), std::nullopt);

  write_env("TOVU_MINIMAX_BASE_URL=https://file.example\nTOVU_API_HOST=\" \t\"\n");
  auto store = open_store({{"TOVU_API_PORT", "9000"}});
  ASSERT_EQ(outcome(set_global(store)), "ok");
  // The second store is refused and the first one stays, which the pointer comparison below
  // confirms.
  EXPECT_EQ(outcome(set_global(open_store())), "环境配置已初始化");
  ASSERT_TRUE(global());
  EXPECT_EQ(global()->get(), store.get());

  auto entry = override_entry("TOVU_MINIMAX_BASE_URL", field);
  ASSERT_TRUE(entry);
  // The field path is joined with dots. The entry names the variable and where it was set, but
  // does not contain its value.
  EXPECT_EQ(json::write_compact(*entry),
            R"({"field":"speech.base_url","origin":"env_file","variable":"TOVU_MINIMAX_BASE_URL"})");
  const std::array<std::string_view, 2> port{"server", "port"};
  EXPECT_EQ(json::write_compact(*override_entry("TOVU_API_PORT", port)),
            R"({"field":"server.port","origin":"process_env","variable":"TOVU_API_PORT"})");
  const std::array<std::string_view, 2> host{"server", "host"};
  EXPECT_EQ(override_entry("TOVU_API_HOST", host), std::nullopt);  // white space only
  EXPECT_EQ(override_entry("TOVU_MINIMAX_MODEL", field), std::nullopt);
}

}  // namespace
}  // namespace tovu::storage::env_file
