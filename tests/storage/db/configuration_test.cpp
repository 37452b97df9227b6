/*
 * Drives saving, deleting and start-up indexing of sources against a real database, and checks
 * that the row, config.toml, security.json and .env change together or go back together. Helpers
 * run a store call inside a control request and reduce its result to a text; the tests then read
 * rows and files directly to confirm it. A repeated start() acts as a restart: it closes the
 * database and opens the files afresh, so hand edits meant to be accepted are written before it.
 * The breaker is armed after the set-up saves, because the next commit uses it up.
 */
#include "storage/db/configuration.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/digest.h"
#include "domain/model/jobs/job.h"
#include "domain/model/jobs/source.h"
#include "storage/config_file/security.h"
#include "storage/db/config_store_fixture.h"
#include "storage/db/job_rows.h"
#include "storage/db/tokens.h"

namespace {

namespace db = tovu::storage::db;
using tovu::Result;
using tovu::domain::model::jobs::Job;
using tovu::domain::model::jobs::Source;
using tovu::testing::await;
using tovu::testing::outcome;
using tovu::testing::read_file;
using tovu::testing::Request;
using tovu::testing::write_file;

constexpr const char* kConflict = "CONFIGURATION_CONFLICT: Configuration changed; reload before saving";
// Returned by store calls, reads included, once a failed restore has left the files and the index
// apart.
constexpr const char* kLatch = "配置与运行索引不一致，已停止使用旧索引；请重启后检查";
// Long enough to get a hint, which is its last four characters, WXYZ.
constexpr const char* kToken = "tok-0123456789abcdef-WXYZ";  // 25 characters

// Uses the store's own hash function. The managed-token test compares a row with
// digest::sha256_hex as well, so the other expectations built on this helper rest on an
// independent value.
std::string sha256(const std::string& text) { return db::token_hash(text); }

class SourceStore : public tovu::testing::ConfigStoreTest {
 protected:
  // The lambda captures by reference, which works because in_request hands back the finished
  // result, so the arguments outlive the call. The default request carries no operation and no
  // expected revision, which leaves the conflict check out.
  Result<Source> save(const Source& s, std::optional<std::string> token = std::nullopt,
                      const Request& request = {}) {
    return in_request<Result<Source>>(request, [&] { return database().save_source(s, token); });
  }
  // Gives "ok" or the error message, so that one comparison covers both the refusal and its
  // wording.
  std::string saved(const Source& s, std::optional<std::string> token = std::nullopt,
                    const Request& request = {}) {
    return outcome(save(s, std::move(token), request));
  }
  std::string remove(const std::string& id, const Request& request = {}) {
    return outcome(in_request<Result<void>>(request, [&] { return database().delete_source(id); }));
  }
  std::string sync() { return outcome(await(database().sync_sources())); }

  // A request from a client that last saw `id` at `revision`. The save or delete is refused when
  // the stored revision has moved on.
  static Request expecting(const std::string& id, std::uint64_t revision,
                           std::optional<std::string> operation = std::nullopt) {
    return Request{std::move(operation), tovu::context::ExpectedConfiguration{"source", id, revision}};
  }
  // The column is pasted into the query as it stands. An SQL null reads as "NULL" and an absent
  // row as "<no row>", so the tests can tell a source without a token from one that was never
  // stored.
  std::string row(const std::string& id, const std::string& column) {
    return sql("SELECT " + column + " FROM sources WHERE id='" + id + "'");
  }
  // Revisions have their own table and outlast the source row: after a delete this still answers
  // with a number.
  std::string revision_of(const std::string& id) {
    return sql("SELECT revision FROM configuration_revisions WHERE kind='source' AND id='" + id + "'");
  }
  // A failed read is recorded as a test failure and then looks like an absent source, so callers
  // that dereference the result rely on the row being there.
  std::optional<Source> stored(const std::string& id) {
    auto s = await(database().source(id));
    EXPECT_TRUE(s) << s.error().message;
    return s ? *s : std::nullopt;
  }
  // Reads the document held in memory, not the file on disk, and keeps its order. The checkpoint
  // stays in a local variable so that what it owns lives through the loop.
  std::vector<std::string> configured_ids() {
    std::vector<std::string> ids;
    const auto state = files_->checkpoint();
    for (const Source& s : state->document.sources) ids.push_back(s.id);
    return ids;
  }
  std::map<std::string, std::string> security_hashes() { return *files_->token_hashes(); }
  // Writes the job row directly on the database thread. A failed assertion leaves only this
  // helper, and the calling test goes on.
  void add_job(const std::string& id, const std::string& source_id, const std::string& status) {
    Job job;
    job.id = id;
    job.source_id = source_id;
    job.kind = "event";
    job.status = status;
    job.title = "Title";
    job.text = "Text";
    job.priority = "normal";
    job.sensitivity = "normal";
    job.created_at = 100;
    job.ready_at = 100;
    ASSERT_TRUE(database().call_blocking([&](db::Connection& c) { return db::write_job(c, job); }));
  }
  // Gives "status/wait_reason", for example "queued/-". The ifnull is needed because joining a
  // null with || would turn the whole text into a null.
  std::string job_state(const std::string& id) {
    return sql("SELECT json_extract(data,'$.status')||'/'||ifnull(json_extract(data,'$.wait_reason'),'-')"
               " FROM jobs WHERE id='" + id + "'");
  }
};

// The fixture sends the sensitivity as "private", so reading back "normal" shows that the store
// sets it itself. The returned source must equal the one read from the row, revision included.
TEST_F(SourceStore, ANewSourceWithoutToken) {
  auto s = save(source("plain", "local"));
  ASSERT_TRUE(s) << s.error().message;
  EXPECT_EQ(s->revision, 1u);
  EXPECT_EQ(s->sensitivity, "normal");
  EXPECT_FALSE(s->token_hint.has_value());
  EXPECT_EQ(row("plain", "token_hash"), "NULL");
  EXPECT_EQ(revision_of("plain"), "1");
  EXPECT_EQ(*stored("plain"), *s);
  EXPECT_EQ(configured_ids(), std::vector<std::string>{"plain"});
  // Saved again unchanged, it keeps its revision.
  EXPECT_EQ(save(source("plain", "local"))->revision, 1u);
}

// Without a token_env in its config the source gets a variable named after its id, in capitals and
// with the hyphen turned into an underscore. The token itself goes to .env, while the row and
// security.json get its hash.
TEST_F(SourceStore, AManagedTokenGoesToTheEnvironmentFileAndIsHashedTwice) {
  auto s = save(source("my-hook", "webhook"), std::string(kToken));
  ASSERT_TRUE(s) << s.error().message;
  EXPECT_EQ(*s->config.find("token_env")->as_string(), "TOVU_SOURCE_MY_HOOK_TOKEN");
  EXPECT_EQ(s->token_hint, "WXYZ");
  EXPECT_NE(read_file(env_file()).find("TOVU_SOURCE_MY_HOOK_TOKEN="), std::string::npos);
  EXPECT_EQ(env_->get("TOVU_SOURCE_MY_HOOK_TOKEN"), kToken);
  // The hash is the plain SHA-256 of the token.
  EXPECT_EQ(row("my-hook", "token_hash"), tovu::digest::sha256_hex(kToken));
  EXPECT_EQ(security_hashes().at("my-hook"), sha256(kToken));
  EXPECT_EQ(s->revision, 1u);

  // Saved again without a token while the variable still holds it: the same
  // hash and hint, no new revision.
  auto again = save(source("my-hook", "webhook"));
  // This save names no variable either, so the store has to find the same one again from the id. A
  // changed config, hash or hint would show up as revision 2.
  ASSERT_TRUE(again);
  EXPECT_EQ(again->token_hint, "WXYZ");
  EXPECT_EQ(again->revision, 1u);
  EXPECT_EQ(row("my-hook", "token_hash"), sha256(kToken));
}

TEST_F(SourceStore, TokenHintsOfShortTokensAreLeftOut) {
  // The limit and the hint count characters, not bytes: the last token has 16 characters in 48
  // bytes, and its hint is four whole characters. At 15 characters the token is still accepted and
  // hashed, but gets no hint.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"0123456789abcdef", "cdef"},       // 16 characters
      {"0123456789abcde", std::nullopt},  // 15
      {"令牌令牌令牌令牌令牌令牌令牌令牌", "令牌令牌"},
  };
  // A new id for each case, so that no case saves over the source of the one before.
  int n = 0;
  for (const auto& [token, hint] : cases) {
    SCOPED_TRACE(token);
    auto s = save(source("hook-" + std::to_string(n++), "webhook"), token);
    ASSERT_TRUE(s) << s.error().message;
    EXPECT_EQ(s->token_hint, hint);
    EXPECT_EQ(row(s->id, "token_hash"), sha256(token));
  }
}

TEST_F(SourceStore, AReferencedTokenIsOnlyChecked) {
  // Opens everything again with the variable in the launch environment, which a reference may
  // point to.
  start({{"TOVU_SHARED_TOKEN", kToken}});
  const Source ref = source("ref", "webhook", R"({"token_env":"TOVU_SHARED_TOKEN","token_mode":"reference"})");
  // A token given along with a reference has to equal the variable's value. A different one is
  // refused before a row exists, and the equal one below is accepted without being written to .env
  // or security.json.
  EXPECT_EQ(saved(ref, std::string("other-token-value")), "令牌由环境引用提供；未覆盖");
  EXPECT_EQ(row("ref", "data"), "<no row>");
  auto s = save(ref, std::string(kToken));
  ASSERT_TRUE(s) << s.error().message;
  EXPECT_EQ(row("ref", "token_hash"), sha256(kToken));
  EXPECT_FALSE(std::filesystem::exists(env_file()));
  EXPECT_EQ(security_hashes().count("ref"), 0u);

  // The number 1 is not a variable name, so the reference counts as absent even though the key is
  // there.
  EXPECT_EQ(saved(source("ref2", "webhook", R"({"token_mode":"reference","token_env":1})"),
                  std::string(kToken)),
            "令牌引用缺失");

  // Without the variable the referenced token is gone.
  start();
  // Saving without a token is no error when the variable is unset. The row loses its hash, so the
  // value from before the restart no longer counts.
  auto unset = save(ref);
  ASSERT_TRUE(unset);
  EXPECT_EQ(row("ref", "token_hash"), "NULL");
  EXPECT_FALSE(unset->token_hint.has_value());
}

TEST_F(SourceStore, TokensThatCannotBeStoredAreRefused) {
  // This is the name the store derives for the id "pinned". The launch environment already holds
  // it, so a new token in .env would not take effect, and the save is refused.
  start({{"TOVU_SOURCE_PINNED_TOKEN", kToken}});
  EXPECT_EQ(saved(source("pinned", "webhook"), std::string("0123456789abcdefghij")),
            "该来源令牌由进程环境覆盖；未重新生成");
  EXPECT_EQ(saved(source("blank", "webhook"), std::string("   ")), "ok");
  EXPECT_EQ(row("blank", "token_hash"), "NULL");  // white space is no token
  // The config here is an array, not an object. The save fails and leaves no row behind.
  EXPECT_EQ(saved(source("odd", "webhook", "[1]"), std::string(kToken)),
            "config.toml 来源标识、类型或配置无效；未修改文件");
  EXPECT_EQ(row("odd", "data"), "<no row>");
}

TEST_F(SourceStore, ASourceMayNotBindAProviderKeyOrASetting) {
  // The refusal does not depend on the mode: two configs ask for a reference and the middle one
  // gives no mode. The mail source below shows that secret_env is checked like token_env.
  const char* configs[] = {R"({"token_env":"TOVU_SUMMARY_API_KEY","token_mode":"reference"})",
                           R"({"token_env":"TOVU_API_PORT"})",
                           R"({"token_env":"TOVU_MINIMAX_API_KEY_ORIGIN","token_mode":"reference"})"};
  for (const char* config : configs) {
    SCOPED_TRACE(config);
    EXPECT_EQ(saved(source("h", "webhook", config)), "来源变量引用无效或重复；未保存");
  }
  EXPECT_EQ(saved(source("m", "mail", R"({"secret_env":"TOVU_OPENAI_TTS_API_KEY"})")),
            "来源变量引用无效或重复；未保存");
  EXPECT_EQ(row("h", "data"), "<no row>");
  EXPECT_TRUE(configured_ids().empty());

  // A file edited by hand to bind one opens, but the start refuses to index it.
  std::string text = read_file(config());
  // TOML does not let [[sources]] extend an array already written as `sources = []`, so that line
  // has to go first. Its 13 characters include the line break; if the text were not found, erase
  // would throw.
  text.erase(text.find("sources = []\n"), 13);
  text += "[[sources]]\nid = 'h'\nname = 'H'\nkind = 'webhook'\nenabled = true\n"
          "sensitivity = 'normal'\nsummary_enabled = false\ncreated_at = 1\n"
          "[sources.config]\ntoken_env = 'TOVU_SUMMARY_API_KEY'\n";
  write_file(config(), text);
  // The files are read when they are opened, so the edit has to be on disk before this call.
  // Opening succeeds, and the refusal comes from the sync that follows.
  start();
  EXPECT_EQ(sync(), "来源变量引用无效或重复；未保存");
  EXPECT_EQ(row("h", "data"), "<no row>");

  // A source that an older installation already indexed with such a
  // variable keeps starting: only a new or changed binding is refused.
  ASSERT_TRUE(database().call_blocking([](db::Connection& c) -> Result<void> {
    // Puts the row in past the store's checks, with the same binding as the edited file.
    // json('true') yields a JSON boolean, where a plain 'true' would be stored as a string.
    return db::execute(c,
                       "INSERT INTO sources(id, token_hash, data) VALUES('h', NULL, json_object("
                       "'revision',1,'id','h','name','H','kind','webhook','enabled',json('true'),"
                       "'sensitivity','normal','summary_enabled',json('false'),'token_hint',NULL,"
                       "'config',json_object('token_env','TOVU_SUMMARY_API_KEY'),'created_at',1))",
                       {});
  }));
  // The same file was refused a moment ago. The row now present is the difference, since its
  // binding equals the one in the file.
  EXPECT_EQ(sync(), "ok");
}

TEST_F(SourceStore, AStaleRevisionIsAConflict) {
  // The two operations have to exist as running before a request can name them. One is used for
  // the refused save and the other for the accepted one.
  exec_sql("INSERT INTO control_operations(id,principal,request_key,method,fingerprint,state,created_at,"
           "updated_at) VALUES('op-7','owner','k7','save_source','f','running',1,1),"
           "('op-8','owner','k8','save_source','f','running',1,1)");
  ASSERT_EQ(saved(source("s", "local")), "ok");
  Source renamed = source("s", "local");
  renamed.name = "Renamed";
  ASSERT_EQ(saved(renamed, std::nullopt, expecting("s", 1)), "ok");  // now at 2
  const std::string before = row("s", "data");
  Source again = renamed;
  again.name = "Again";
  // The client still expects revision 1 while the source is at 2. The row is compared as a whole,
  // so neither the name nor the revision may have moved.
  EXPECT_EQ(saved(again, std::nullopt, expecting("s", 1, "op-7")), kConflict);
  EXPECT_EQ(row("s", "data"), before);
  // The intent of the refused request stays linked.
  EXPECT_EQ(sql("SELECT relation FROM operation_resources WHERE operation_id='op-7'"), "intent");
  EXPECT_EQ(remove("s", expecting("s", 1)), kConflict);
  EXPECT_NE(row("s", "data"), "<no row>");

  // With the current revision the same change passes, and the operation ends up linked twice: as
  // what it meant to change and as what it changed.
  ASSERT_EQ(saved(again, std::nullopt, expecting("s", 2, "op-8")), "ok");
  EXPECT_EQ(sql("SELECT group_concat(relation) FROM (SELECT relation FROM operation_resources "
                "WHERE operation_id='op-8' ORDER BY relation)"),
            "intent,result");
}

TEST_F(SourceStore, ARefusedFileWriteTakesTheEnvironmentBack) {
  ASSERT_EQ(saved(source("n1", "notification", R"({"bundle_id":"com.chat"})")), "ok");
  // Two notification sources may not share a bundle_id, even under different ids. Neither a row
  // nor a revision may remain from the refused save.
  EXPECT_EQ(saved(source("n2", "notification", R"({"bundle_id":"com.chat"})")),
            "此通知应用已添加；未重复保存");
  EXPECT_EQ(row("n2", "data"), "<no row>");
  EXPECT_EQ(revision_of("n2"), "<no row>");

  // config.toml refuses (edited by hand): the token written to .env is taken back.
  const std::string edited = read_file(config()) + "# mine\n";
  write_file(config(), edited);
  // The file no longer matches what the store last read or wrote, so it refuses to overwrite it.
  // The added line has to survive.
  EXPECT_EQ(saved(source("hook", "webhook"), std::string(kToken)),
            "配置文件已被外部修改；未覆盖，请重新载入后保存");
  EXPECT_EQ(env_->get("TOVU_SOURCE_HOOK_TOKEN"), std::nullopt);
  EXPECT_EQ(read_file(env_file()).find("TOVU_SOURCE_HOOK_TOKEN"), std::string::npos);
  EXPECT_EQ(row("hook", "data"), "<no row>");
  EXPECT_EQ(read_file(config()), edited);
  // Everything was taken back, so files and index still agree and later calls are not stopped.
  EXPECT_FALSE(files_->index_diverged());
}

TEST_F(SourceStore, AFailedSecurityWriteTakesConfigAndEnvironmentBack) {
  const std::string config_before = read_file(config());
  // Breaks the file behind the store's back, without a restart, so that the save with a token
  // fails on security.json.
  write_file(security(), "not json");
  EXPECT_EQ(saved(source("hook", "webhook"), std::string(kToken)),
            "security.json 无效；为保护历史访问已停止操作");
  EXPECT_EQ(read_file(config()), config_before);
  // The document in memory has to go back as well, not just the file, or the next save would write
  // the refused source out.
  EXPECT_TRUE(files_->checkpoint()->document.sources.empty());
  EXPECT_EQ(env_->get("TOVU_SOURCE_HOOK_TOKEN"), std::nullopt);
  EXPECT_EQ(row("hook", "data"), "<no row>");
  EXPECT_FALSE(files_->index_diverged());
}

TEST_F(SourceStore, AValueTomlCannotHoldRollsTheSaveBack) {
  // TOML has no null, and its integers are commonly held in 64 signed bits: 9223372036854775808 is
  // one above the largest, 9223372036854775807. Both are valid JSON, so they fail only at the
  // encoding.
  const char* configs[] = {R"({"token_env":"TOVU_SOURCE_X_TOKEN","extra":null})",
                           R"({"token_env":"TOVU_SOURCE_X_TOKEN","big":9223372036854775808})"};
  for (const char* config_json : configs) {
    SCOPED_TRACE(config_json);
    EXPECT_EQ(saved(source("x", "webhook", config_json), std::string(kToken)),
              "无法编码 config.toml；配置包含不支持的类型");
    EXPECT_EQ(row("x", "data"), "<no row>");
    EXPECT_EQ(revision_of("x"), "<no row>");
    EXPECT_EQ(env_->get("TOVU_SOURCE_X_TOKEN"), std::nullopt);
    EXPECT_TRUE(configured_ids().empty());
    EXPECT_EQ(security_hashes().count("x"), 0u);
  }
}

TEST_F(SourceStore, AFailedCommitRestoresEveryFile) {
  ASSERT_EQ(saved(source("hook", "webhook"), std::string("first-token-0123456789")), "ok");
  const std::string config_before = read_file(config());
  const std::string security_before = read_file(security());
  const std::string env_before = read_file(env_file());
  // Armed after the first save, so that it hits the replacement of the token and there is an
  // earlier state to return to.
  breaker_.arm();
  // A commit hook that returns non-zero makes SQLite roll back and report a constraint error,
  // which is where this text comes from.
  EXPECT_EQ(saved(source("hook", "webhook"), std::string(kToken)), "constraint failed");
  EXPECT_EQ(read_file(config()), config_before);
  EXPECT_EQ(read_file(security()), security_before);
  EXPECT_EQ(read_file(env_file()), env_before);
  EXPECT_EQ(env_->get("TOVU_SOURCE_HOOK_TOKEN"), "first-token-0123456789");
  EXPECT_EQ(row("hook", "token_hash"), sha256("first-token-0123456789"));
  EXPECT_FALSE(files_->index_diverged());
}

TEST_F(SourceStore, ARestoreThatFailsStopsEveryLaterCall) {
  // The hook appends its line inside the commit, after the store has written config.toml. The
  // restore then finds a file that is not its own and must not overwrite it, so the save cannot be
  // fully undone.
  breaker_.arm(config());  // config.toml changes by hand during the commit
  EXPECT_EQ(saved(source("hook", "webhook"), std::string(kToken)), "constraint failed");
  EXPECT_TRUE(files_->index_diverged());
  // The environment file and security.json were still taken back.
  EXPECT_EQ(env_->get("TOVU_SOURCE_HOOK_TOKEN"), std::nullopt);
  EXPECT_EQ(security_hashes().count("hook"), 0u);
  EXPECT_EQ(saved(source("other", "local")), kLatch);
  EXPECT_EQ(remove("hook"), kLatch);
  EXPECT_EQ(sync(), kLatch);
  // Plain reads are stopped too, since the rows may no longer describe what the files hold.
  EXPECT_EQ(outcome(await(database().sources())), kLatch);
}

TEST_F(SourceStore, ATokenReplacedByNoneIsForgottenBySecurity) {
  ASSERT_EQ(saved(source("hook", "webhook"), std::string(kToken)), "ok");
  ASSERT_EQ(security_hashes().count("hook"), 1u);
  // The source now references someone else's variable: the managed token is
  // replaced, and security.json must not keep its hash.
  start({{"TOVU_THEIRS", "their-token-0123456789"}});
  // The reference matches the launch environment, so the row gets the hash of the other token. A
  // hash left in security.json would be picked up by a later sync.
  auto switched = save(source("hook", "webhook", R"({"token_env":"TOVU_THEIRS","token_mode":"reference"})"));
  ASSERT_TRUE(switched) << switched.error().message;
  EXPECT_EQ(row("hook", "token_hash"), sha256("their-token-0123456789"));
  EXPECT_EQ(security_hashes().count("hook"), 0u);
  // Back to a managed token without giving one, its variable gone: no token.
  write_file(env_file(), "");
  start();
  // Neither the variable nor security.json has a token to offer now, and the hash in the row is
  // not kept as a fallback.
  ASSERT_EQ(saved(source("hook", "webhook")), "ok");
  EXPECT_EQ(row("hook", "token_hash"), "NULL");
  // The next start must not bring the old bearer token back.
  start();
  EXPECT_EQ(sync(), "ok");
  EXPECT_EQ(row("hook", "token_hash"), "NULL");
}

TEST_F(SourceStore, DeletingRemovesTheSourceEverywhere) {
  ASSERT_EQ(saved(source("hook", "webhook"), std::string(kToken)), "ok");
  ASSERT_EQ(saved(source("keep", "local")), "ok");
  // Two unfinished jobs, a completed one and a job of another source: the delete may cancel only
  // the first two.
  add_job("q1", "hook", "queued");
  add_job("q2", "hook", "pending_summary");
  add_job("done", "hook", "completed");
  add_job("other", "keep", "queued");
  exec_sql("INSERT INTO reminder_plans VALUES('p1','hook','{\"cancelled\":false,\"next_at\":5}');"
           "INSERT INTO meta VALUES('mail_draft:hook','{}')");
  EXPECT_EQ(remove("hook", expecting("hook", 1)), "ok");
  EXPECT_EQ(row("hook", "data"), "<no row>");
  // Deleting counts as a change and moves the revision from 1 to 2. The number is kept, so the
  // source created again below gets 3 and old numbers are not used twice.
  EXPECT_EQ(revision_of("hook"), "2");
  EXPECT_EQ(job_state("q1"), "cancelled/来源已删除");
  EXPECT_EQ(job_state("q2"), "cancelled/来源已删除");
  EXPECT_EQ(job_state("done"), "completed/-");
  EXPECT_EQ(job_state("other"), "queued/-");
  // json_extract gives 1 for a JSON true, so "1/null" means a cancelled plan whose next time was
  // cleared.
  EXPECT_EQ(sql("SELECT json_extract(data,'$.cancelled')||'/'||ifnull(json_extract(data,'$.next_at'),'null') "
                "FROM reminder_plans"),
            "1/null");
  EXPECT_EQ(sql("SELECT COUNT(*) FROM meta WHERE key='mail_draft:hook'"), "0");
  EXPECT_EQ(configured_ids(), std::vector<std::string>{"keep"});
  EXPECT_EQ(security_hashes().count("hook"), 0u);

  // An id without a row: success, a new revision, the file written again.
  const std::string before = read_file(config());
  EXPECT_EQ(remove("ghost"), "ok");
  EXPECT_EQ(revision_of("ghost"), "1");
  EXPECT_EQ(read_file(config()), before);
  // Created again, a source continues from its old revision.
  EXPECT_EQ(save(source("hook", "local"))->revision, 3u);
}

TEST_F(SourceStore, AFailedDeleteCommitPutsTheFilesBack) {
  ASSERT_EQ(saved(source("hook", "webhook"), std::string(kToken)), "ok");
  const std::string config_before = read_file(config());
  const std::string security_before = read_file(security());
  // The delete has changed both files by the time the commit fails, so they have to get the source
  // and its hash back.
  breaker_.arm();
  EXPECT_EQ(remove("hook"), "constraint failed");
  EXPECT_EQ(read_file(config()), config_before);
  EXPECT_EQ(read_file(security()), security_before);
  EXPECT_NE(row("hook", "data"), "<no row>");
  EXPECT_FALSE(files_->index_diverged());
}

TEST_F(SourceStore, TheStartIndexesWhatTheFilesHold) {
  ASSERT_EQ(saved(source("hook", "webhook"), std::string(kToken)), "ok");
  ASSERT_EQ(saved(source("kept", "local")), "ok");
  // Rows that config.toml does not list: removed, except the built-in source.
  const Source stray = source("x", "local");
  const Source built_in = source("local-ui", "local");
  // Inserted with plain SQL, so config.toml does not know these rows. The source text sits between
  // single quotes and must not contain one.
  exec_sql("INSERT INTO sources VALUES('x',NULL,'" + stray.to_text() + "');"
           "INSERT INTO sources VALUES('local-ui',NULL,'" + built_in.to_text() + "')");
  add_job("stray-job", "x", "queued");
  // The managed token is gone from .env: the row takes security.json's hash.
  write_file(env_file(), "");
  // With .env emptied, security.json is the remaining place that knows the hash of the managed
  // token.
  start();
  EXPECT_EQ(sync(), "ok");
  EXPECT_EQ(row("x", "data"), "<no row>");
  EXPECT_EQ(job_state("stray-job"), "cancelled/来源已删除");
  // Removing the stray row counts as a change and leaves a revision, although the source never had
  // one.
  EXPECT_EQ(revision_of("x"), "1");
  EXPECT_NE(row("local-ui", "data"), "<no row>");
  EXPECT_EQ(row("hook", "token_hash"), sha256(kToken));
  // All source revisions in one text. The second sync finds nothing to change, so a restart by
  // itself must not raise any of them.
  const std::string revisions = sql("SELECT group_concat(id||'='||revision) FROM (SELECT id, revision FROM "
                                    "configuration_revisions WHERE kind='source' ORDER BY id)");
  EXPECT_EQ(sync(), "ok");
  EXPECT_EQ(sql("SELECT group_concat(id||'='||revision) FROM (SELECT id, revision FROM "
                "configuration_revisions WHERE kind='source' ORDER BY id)"),
            revisions);

  // A source edited in config.toml by hand is taken with a new revision.
  std::string text = read_file(config());
  // Both names have 9 characters. The text comes from the fixture, which names a source "Name "
  // plus its id.
  text.replace(text.find("Name kept"), 9, "Kept Name");
  write_file(config(), text);
  start();
  EXPECT_EQ(sync(), "ok");
  EXPECT_EQ(stored("kept")->name, "Kept Name");
  EXPECT_EQ(stored("kept")->revision, 2u);
}

TEST_F(SourceStore, ARowThatDoesNotDecodeStopsTheCall) {
  ASSERT_EQ(saved(source("s", "local")), "ok");
  exec_sql("UPDATE sources SET data='{\"id\":\"s\"}' WHERE id='s'");
  // The stored text {"id":"s"} is 10 characters long, and the absent name is noticed at its
  // closing brace, hence column 10.
  const std::string message = "missing field `name` at line 1 column 10";
  EXPECT_EQ(saved(source("s", "local")), message);
  EXPECT_EQ(remove("s"), message);
  EXPECT_EQ(sync(), message);
  // The row is decoded before anything is written, so revision and file list stay as they were.
  EXPECT_EQ(revision_of("s"), "1");
  EXPECT_EQ(configured_ids(), std::vector<std::string>{"s"});
}

// Uses no fixture, because the fixture would attach the files. The database is closed by hand at
// the end for the same reason.
TEST(SourceStoreAlone, WithoutFilesTheDatabaseIsTheStore) {
  tovu::testing::TempDir dir;
  auto database = tovu::testing::open_database(dir / "tovu.sqlite");
  Source s = tovu::testing::test_source("hook", "webhook");
  auto saved = await(database.save_source(s, std::string(kToken)));
  ASSERT_TRUE(saved) << saved.error().message;
  EXPECT_EQ(saved->revision, 1u);
  EXPECT_EQ(saved->sensitivity, "normal");
  const auto file = dir / "tovu.sqlite";
  EXPECT_EQ(tovu::testing::scalar(file, "SELECT token_hash FROM sources"), sha256(kToken));
  // A save without a token keeps the stored hash.
  ASSERT_TRUE(await(database.save_source(s, std::nullopt)));
  // With no environment file to ask, the row is the only holder of the hash and keeps it. With
  // files attached, a save whose variable is gone clears it.
  EXPECT_EQ(tovu::testing::scalar(file, "SELECT token_hash FROM sources"), sha256(kToken));
  EXPECT_EQ(await(database.sources())->size(), 1u);
  ASSERT_TRUE(await(database.delete_source("hook")));
  EXPECT_EQ(*await(database.source("hook")), std::nullopt);
  // The repeated save changed nothing and stayed at 1, so the delete makes it 2. A single source
  // was used, so the query needs no condition.
  EXPECT_EQ(tovu::testing::scalar(file, "SELECT revision FROM configuration_revisions"), "2");
  EXPECT_TRUE(await(database.sync_sources()));  // nothing to index
  tovu::testing::close_database(database);
}

}  // namespace
