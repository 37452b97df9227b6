/*
 * Drives the env file store through changes and checks the bytes on disk, the values that lookups
 * answer, and the message of a refused call. A direct change takes effect at once and can hand
 * back an undo record. A staged change writes the file first and reaches lookups only on publish;
 * rollback or destruction puts the file back. Later assertions in a test build on the file and
 * memory left by earlier ones, so their order matters. Two-thread tests and deliberately broken
 * locks show which calls wait or fail.
 */
#include "storage/env_file/changes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "fixture.h"
#include "storage/env_file/store.h"

namespace tovu::storage::env_file {
namespace {

using EnvChanges = EnvFileTest;

constexpr std::string_view kConflict = "CONFIGURATION_CONFLICT: Credential changed before saving";

// The outer optional says whether to check at all, the inner one what must be there.
// `expect("old")` demands that value and `expect(std::nullopt)` demands that the variable is
// undefined, while a bare `std::nullopt` at the call skips the check.
std::optional<Expectation> expect(std::optional<std::string> value) { return Expectation{std::move(value)}; }

TEST_F(EnvChanges, ChangeNowWritesAndUndoPutsBothLayersBack) {
  // The CRLF on the first line and the unquoted value make it visible if a change or an undo
  // normalises more than the definition it targets.
  write_env("# keep\r\nTOVU_A=old # note\nTOVU_B=b\n");
  auto store = open_store();
  // The quote and the dollar have to be escaped in the file. An unescaped `$x` would be taken for
  // a reference when the file is next read.
  auto undo = store->compare_change_with_undo("TOVU_A", expect("old"), std::string("new \"$x\""));
  ASSERT_TRUE(undo) << undo.error().message;
  EXPECT_EQ(read_env(), "# keep\r\nTOVU_A=\"new \\\"\\$x\\\"\" # note\nTOVU_B=b\n");
  EXPECT_EQ(store->get("TOVU_A"), "new \"$x\"");
  EXPECT_EQ(undo->previous_value, "old");
  EXPECT_EQ(undo->previous_document, "# keep\r\nTOVU_A=old # note\nTOVU_B=b\n");

  // Undo brings back the exact earlier bytes, including the missing quotes around `old`, and
  // resets the value in memory in the same call.
  ASSERT_EQ(outcome(store->undo(*undo)), "ok");
  EXPECT_EQ(read_env(), "# keep\r\nTOVU_A=old # note\nTOVU_B=b\n");
  EXPECT_EQ(store->get("TOVU_A"), "old");

  // A removal without expectation, undone.
  auto removal = store->compare_change_with_undo("TOVU_B", std::nullopt, std::nullopt);
  ASSERT_TRUE(removal);
  EXPECT_EQ(read_env(), "# keep\r\nTOVU_A=old # note\n");
  EXPECT_EQ(store->get("TOVU_B"), std::nullopt);
  ASSERT_EQ(outcome(store->undo(*removal)), "ok");
  EXPECT_EQ(store->get("TOVU_B"), "b");
}

TEST_F(EnvChanges, UndoOfTheFirstWriteRemovesTheFileOnlyWhileItIsUnchanged) {
  auto store = open_store();
  // With no file yet, the expected absence holds and the change creates the file.
  // `previous_document` is then empty, and undoing deletes the file instead of leaving an empty
  // one behind.
  auto undo = store->compare_change_with_undo("TOVU_A", expect(std::nullopt), std::string("v"));
  ASSERT_TRUE(undo);
  EXPECT_EQ(undo->previous_document, std::nullopt);
  ASSERT_EQ(outcome(store->undo(*undo)), "ok");
  EXPECT_FALSE(fs::exists(env_path()));
  EXPECT_EQ(store->get("TOVU_A"), std::nullopt);

  auto again = store->compare_change_with_undo("TOVU_A", std::nullopt, std::string("v"));
  ASSERT_TRUE(again);
  // The added line makes the file differ from what the change wrote. Deleting it now would lose
  // the hand edit, so the undo is refused and both the file and the value in memory stay.
  write_env(read_env() + "# edited by hand\n");
  EXPECT_EQ(outcome(store->undo(*again)), "文件已变更；未删除");
  EXPECT_EQ(store->get("TOVU_A"), "v");  // the value stays with the file
  EXPECT_TRUE(fs::exists(env_path()));
}

TEST_F(EnvChanges, RefusedChangesLeaveFileAndValuesAlone) {
  // `TOVU_M` ends in a backslash directly before the line feed. The reader drops that backslash
  // and still sees `TOVU_N` as a definition of its own, which the last lookups of this test
  // confirm.
  const std::string original = "TOVU_A=a\nexport\tTOVU_T=tab\nTOVU_M=old\\\nTOVU_N=neighbour\n";
  struct Case {
    std::string name;
    std::string variable;
    std::optional<Expectation> expected;
    std::optional<std::string> value;
    std::string message;
  };
  const Case cases[] = {
      {"launch environment", "TOVU_P", std::nullopt, "v", "TOVU_P 由进程环境覆盖；未修改 .env"},
      {"expectation", "TOVU_A", expect("other"), "v", std::string(kConflict)},
      {"expected absence", "TOVU_A", expect(std::nullopt), "v", std::string(kConflict)},
      {"name", "TOVU-A", std::nullopt, "v", "受管理变量名无效"},
      {"value", "TOVU_A", std::nullopt, "bell\x07", "凭据过长或含不支持的控制字符"},
      // `export` and a TAB is read, but not rewritten: the old definition
      // would stay in force.
      {"unrecognised definition", "TOVU_T", std::nullopt, "v", "环境变量编码校验失败"},
      // The rewrite would take the next line with the one it replaces.
      {"neighbour", "TOVU_M", std::nullopt, "v", "环境变量编码校验失败"},
  };
  write_env(original);
  auto store = open_store({{"TOVU_P", "p"}});
  // One store serves every row, so the bytes are compared after each refusal; a row that wrote
  // something is reported under its own name.
  for (const Case& c : cases) {
    EXPECT_EQ(outcome(store->compare_change_with_undo(c.variable, c.expected, c.value)), c.message) << c.name;
    EXPECT_EQ(read_env(), original) << c.name;
  }
  EXPECT_EQ(store->get("TOVU_A"), "a");
  EXPECT_EQ(store->get("TOVU_M"), "old");
  EXPECT_EQ(store->get("TOVU_N"), "neighbour");
}

TEST_F(EnvChanges, AHandEditIsSeenWhenTheServiceNextChangesTheFile) {
  write_env("TOVU_A=a\nTOVU_B=b\n");
  auto store = open_store();
  // The file now says `edited` while memory still holds `a`. Changing `TOVU_A` is refused even
  // without an expectation, and also when the caller expects `a`, because the file and memory
  // disagree about that variable.
  write_env("TOVU_A=edited\nTOVU_B=b\n# note\n");
  EXPECT_EQ(store->get("TOVU_A"), "a");  // read once, at open
  EXPECT_EQ(outcome(store->compare_change_with_undo("TOVU_A", std::nullopt, std::string("x"))),
            "CONFIGURATION_FILE_CHANGED: Restart the Service and reload the edited configuration");
  EXPECT_EQ(outcome(store->stage_change_with_companion("TOVU_A", std::string("a"), std::string("x"), std::nullopt)),
            "CONFIGURATION_FILE_CHANGED: Restart the Service and reload before saving");
  // An edit of another variable does not block a change, and survives it.
  EXPECT_EQ(outcome(store->compare_change_with_undo("TOVU_B", expect("b"), std::string("c"))), "ok");
  // The edited line and the added note are still there, so the rewrite starts from the file's
  // current bytes and not from the document as it was at open.
  EXPECT_EQ(read_env(), "TOVU_A=edited\nTOVU_B=\"c\"\n# note\n");
}

TEST_F(EnvChanges, AStagedChangeIsInvisibleUntilPublished) {
  write_env("TOVU_A=old\n");
  auto store = open_store();
  // The change and its companion reach the file in one step, but lookups keep answering the old
  // state until publish. A caller can thus finish other work in between and still go back.
  auto staged = store->stage_change_with_companion("TOVU_A", std::string("old"), std::string("new"),
                                                   Companion{"TOVU_A_ORIGIN", std::string("https://x.example")});
  ASSERT_TRUE(staged) << staged.error().message;
  EXPECT_EQ(read_env(), "TOVU_A=\"new\"\nTOVU_A_ORIGIN=\"https://x.example\"\n");
  EXPECT_EQ(store->get("TOVU_A"), "old");
  EXPECT_EQ(store->get("TOVU_A_ORIGIN"), std::nullopt);
  // Published on another thread than the one that staged it.
  std::thread([&] { staged->publish(); }).join();
  // Publishing ends the staged change. Its destructor then has nothing to roll back.
  EXPECT_FALSE(staged->is_open());
  EXPECT_EQ(store->get("TOVU_A"), "new");
  EXPECT_EQ(store->get("TOVU_A_ORIGIN"), "https://x.example");

  // A companion without value is removed with the change.
  auto removal = store->stage_change_with_companion("TOVU_A", std::string("new"), std::string(""),
                                                    Companion{"TOVU_A_ORIGIN", std::nullopt});
  ASSERT_TRUE(removal);
  removal->publish();
  // An empty string is a value and not a removal: `TOVU_A` stays defined as `""`, while the
  // companion, given `std::nullopt`, loses its line.
  EXPECT_EQ(read_env(), "TOVU_A=\"\"\n");
  EXPECT_EQ(store->get("TOVU_A"), "");
  EXPECT_EQ(store->get("TOVU_A_ORIGIN"), std::nullopt);
}

TEST_F(EnvChanges, RollbackRestoresTheFileWhileItHoldsWhatWasStaged) {
  auto store = open_store();
  {
    // Absence is the expected state here, which holds because there is no file. Rolling back must
    // therefore delete the file that staging created.
    auto staged = store->stage_change_with_companion("TOVU_A", std::nullopt, std::string("v"), std::nullopt);
    ASSERT_TRUE(staged);
    EXPECT_TRUE(fs::exists(env_path()));
    EXPECT_EQ(outcome(staged->rollback()), "ok");
    EXPECT_FALSE(fs::exists(env_path()));  // there was no file before
    EXPECT_EQ(outcome(staged->rollback()), "ok");  // finished: nothing more to do
  }
  write_env("TOVU_A=a\n");
  store = open_store();
  auto staged = store->stage_change_with_companion("TOVU_A", std::string("a"), std::string("b"), std::nullopt);
  ASSERT_TRUE(staged);
  // The staged line is still intact and only a comment was added, yet rollback refuses. It
  // compares the whole document, since writing the old bytes back would wipe out the comment.
  write_env("TOVU_A=\"b\"\n# hand edit\n");
  EXPECT_EQ(outcome(staged->rollback()), "配置文件已被外部修改；未覆盖，请重新载入后保存");
  EXPECT_EQ(read_env(), "TOVU_A=\"b\"\n# hand edit\n");
  EXPECT_EQ(store->get("TOVU_A"), "a");
  // The save lock is free again.
  EXPECT_EQ(outcome(store->set_value("TOVU_C", "c", false)), "ok");
}

TEST_F(EnvChanges, ADroppedStagedChangeRollsBackAndLogsOnlyItsFailure) {
  write_env("TOVU_A=a\n");
  auto store = open_store();
  {
    // Leaving the block without publish or rollback makes the destructor restore the file.
    auto staged = store->stage_change_with_companion("TOVU_A", std::string("a"), std::string("secret-1"), std::nullopt);
    ASSERT_TRUE(staged);
  }
  EXPECT_EQ(read_env(), "TOVU_A=a\n");

  testing::internal::CaptureStderr();
  {
    auto staged = store->stage_change_with_companion("TOVU_A", std::string("a"), std::string("secret-2"), std::nullopt);
    ASSERT_TRUE(staged);
    // This edit makes the rollback in the destructor fail. A destructor cannot return a result, so
    // the log line is the only report of it.
    write_env("TOVU_A=\"secret-2\" # touched\n");
  }
  const std::string log = testing::internal::GetCapturedStderr();
  // Comparing the entire output proves that neither the variable's name nor the staged value
  // `secret-2` gets into the log.
  EXPECT_EQ(log, "STAGED_ENV_ROLLBACK_FAILED; detail=redacted\n");
  EXPECT_EQ(store->get("TOVU_A"), "a");
  EXPECT_EQ(outcome(store->set_value("TOVU_B", "b", false)), "ok");  // lock released
}

TEST_F(EnvChanges, StagingRefusesWithItsOwnMessages) {
  const std::string original = "TOVU_A=a\nexport\tTOVU_T=tab\n";
  write_env(original);
  auto store = open_store({{"TOVU_P", "p"}});
  // The expected `p` matches what lookups answer, so the refusal comes from the launch environment
  // check and not from a conflict.
  EXPECT_EQ(outcome(store->stage_change_with_companion("TOVU_P", std::string("p"), std::string("v"), std::nullopt)),
            "Credential is controlled by the launch environment");
  // The expected value is a plain optional here, so the check cannot be skipped: `std::nullopt`
  // demands absence, and `TOVU_A` is defined.
  EXPECT_EQ(outcome(store->stage_change_with_companion("TOVU_A", std::nullopt, std::string("v"), std::nullopt)),
            kConflict);
  EXPECT_EQ(outcome(store->stage_change_with_companion("TOVU_T", std::string("tab"), std::string("v"), std::nullopt)),
            "环境变量编码校验失败；未保存");
  // The companion has to pass the same encoding check as the main variable. When it fails, the
  // otherwise valid change of `TOVU_A` is not written either.
  EXPECT_EQ(outcome(store->stage_change_with_companion("TOVU_A", std::string("a"), std::string("v"),
                                                       Companion{"TOVU_T", std::string("w")})),
            "环境变量编码校验失败；未保存");
  EXPECT_EQ(read_env(), original);
  // The companion is not checked against the launch environment.
  auto staged = store->stage_change_with_companion("TOVU_A", std::string("a"), std::string("v"),
                                                   Companion{"TOVU_P", std::string("file-p")});
  ASSERT_TRUE(staged);
  staged->publish();
  EXPECT_EQ(store->get("TOVU_P"), "p");
  EXPECT_EQ(store->file_value("TOVU_P"), "file-p");
}

TEST_F(EnvChanges, ASecondChangeWaitsForTheStagedOne) {
  write_env("TOVU_A=0\n");
  auto store = open_store();
  // A staged change keeps the save lock from here until it is published, rolled back or dropped.
  auto first = store->stage_change_with_companion("TOVU_A", std::string("0"), std::string("1"), std::nullopt);
  ASSERT_TRUE(first);
  std::atomic<bool> second_done{false};
  std::string second_outcome;
  std::thread second([&] {
    // The expected `1` becomes true only once the first change is published. Had the comparison
    // run before the wait, memory would still hold `0` and the outcome would be a conflict.
    auto staged = store->stage_change_with_companion("TOVU_A", std::string("1"), std::string("2"), std::nullopt);
    second_outcome = outcome(staged);
    if (staged) staged->publish();
    second_done = true;
  });
  // Gives the second thread time to reach the lock. If it starts late, the check below still
  // passes but proves less.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(second_done.load());
  EXPECT_EQ(store->get("TOVU_A"), "0");  // lookups do not wait
  first->publish();
  // The join has to come before `second_outcome` is read, because that string has no
  // synchronisation of its own.
  second.join();
  EXPECT_EQ(second_outcome, "ok");
  EXPECT_EQ(store->get("TOVU_A"), "2");
  EXPECT_EQ(read_env(), "TOVU_A=\"2\"\n");
}

TEST_F(EnvChanges, SetValueWritesDirectlyOrKeepsWhatIsThere) {
  write_env("TOVU_A=a\n");
  auto store = open_store({{"TOVU_P", "p"}});
  // Edited after the open, so memory holds `a` and the file `edited` when the next call decides
  // whether the variable is absent.
  write_env("TOVU_A=edited\n");
  // Only if absent: the file's value stays and becomes the value in memory.
  EXPECT_EQ(store->set_value("TOVU_A", "x", true).value(), false);
  EXPECT_EQ(read_env(), "TOVU_A=edited\n");
  EXPECT_EQ(store->get("TOVU_A"), "edited");
  // With the flag set, a variable of the launch environment counts as present and the answer is a
  // plain `false`. Without the flag the same call is an error.
  EXPECT_EQ(store->set_value("TOVU_P", "x", true).value(), false);
  EXPECT_EQ(outcome(store->set_value("TOVU_P", "x", false)), "TOVU_P 由进程环境覆盖；未修改 .env，请在启动环境中调整");
  // Without the flag no expectation is checked.
  EXPECT_EQ(store->set_value("TOVU_A", "y", false).value(), true);
  EXPECT_EQ(store->set_value("TOVU_B", "b", true).value(), true);
  EXPECT_EQ(read_env(), "TOVU_A=\"y\"\nTOVU_B=\"b\"\n");
  EXPECT_EQ(store->get("TOVU_A"), "y");
  EXPECT_EQ(store->get("TOVU_B"), "b");
}

TEST_F(EnvChanges, ValuesWithEveryEscapeReadBackAfterARestart) {
  auto store = open_store();
  const std::string value = "q\"d$b\\l\nt\tc\r#'\xE4\xB8\xAD ";
  ASSERT_EQ(outcome(store->set_value("TOVU_A", value, false)), "ok");
  EXPECT_EQ(store->get("TOVU_A"), value);
  // A new store has only the file to go by, so this covers the escaping and the parsing. The
  // lookup before it could be answered from memory alone.
  EXPECT_EQ(open_store()->get("TOVU_A"), value);
}

TEST_F(EnvChanges, ABrokenSaveLockRefusesEveryChange) {
  write_env("TOVU_A=a\n");
  auto store = open_store();
  // The undo record is taken while the lock still works, so that the later refusal of `undo` can
  // only come from the broken lock.
  auto undo = store->compare_change_with_undo("TOVU_A", std::nullopt, std::string("b"));
  ASSERT_TRUE(undo);
  EnvStoreFaults::break_save_lock(*store);
  constexpr std::string_view kBusy = "环境文件正在保存";
  EXPECT_EQ(outcome(store->compare_change_with_undo("TOVU_A", std::nullopt, std::string("c"))), kBusy);
  EXPECT_EQ(outcome(store->undo(*undo)), kBusy);
  EXPECT_EQ(outcome(store->stage_change_with_companion("TOVU_A", std::string("b"), std::string("c"), std::nullopt)),
            kBusy);
  EXPECT_EQ(outcome(store->set_value("TOVU_A", "c", false)), kBusy);
  EXPECT_EQ(store->get("TOVU_A"), "b");
}

TEST_F(EnvChanges, LeasesCountTheUsersOfAVariable) {
  auto store = open_store();
  // No definition is needed for a lease: the store is empty, and a name that was not leased simply
  // counts as unused.
  EXPECT_EQ(store->in_use("TOVU_MAIL_A_PASSWORD").value(), false);
  auto first = store->lease("TOVU_MAIL_A_PASSWORD");
  ASSERT_TRUE(first);
  {
    auto second = store->lease("TOVU_MAIL_A_PASSWORD");
    ASSERT_TRUE(second);
    EXPECT_EQ(store->in_use("TOVU_MAIL_A_PASSWORD").value(), true);
  }
  EXPECT_EQ(store->in_use("TOVU_MAIL_A_PASSWORD").value(), true);  // one user left
  {
    // Moving hands the lease over without adding a user. `first` is still in scope when `moved`
    // ends, yet the variable is free afterwards, so the moved-from object no longer counts.
    CredentialLease moved = std::move(*first);
    EXPECT_EQ(moved.name(), "TOVU_MAIL_A_PASSWORD");
  }
  EXPECT_EQ(store->in_use("TOVU_MAIL_A_PASSWORD").value(), false);
  // A lease does not block a change of its variable.
  auto lease = store->lease("TOVU_MAIL_A_PASSWORD");
  EXPECT_EQ(outcome(store->set_value("TOVU_MAIL_A_PASSWORD", "pw", false)), "ok");

  // The last lease is still alive at this point, so its destructor also runs against the broken
  // lock at the end of the test.
  EnvStoreFaults::break_lease_lock(*store);
  EXPECT_EQ(outcome(store->lease("TOVU_MAIL_B_PASSWORD")), "Credential usage state unavailable");
  EXPECT_EQ(outcome(store->in_use("TOVU_MAIL_A_PASSWORD")), "Credential usage state unavailable");
  EXPECT_EQ(outcome(store->hold_leases()), "Credential usage state unavailable");
}

TEST_F(EnvChanges, NoLeaseBeginsWhileTheTableIsHeld) {
  auto store = open_store();
  auto first = store->lease("TOVU_MAIL_A_PASSWORD");
  ASSERT_TRUE(first);
  std::atomic<bool> leased{false};
  // Declared outside the block because the thread can finish only after the hold is gone. Joining
  // it inside the block would wait forever.
  std::thread other;
  {
    auto hold = store->hold_leases();
    ASSERT_TRUE(hold);
    EXPECT_TRUE(hold->leased("TOVU_MAIL_A_PASSWORD"));
    EXPECT_FALSE(hold->leased("TOVU_MAIL_B_PASSWORD"));
    other = std::thread([&] {
      auto second = store->lease("TOVU_MAIL_B_PASSWORD");
      leased = second.has_value();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(leased.load());  // waits for the hold
  }
  other.join();
  EXPECT_TRUE(leased.load());
}

}  // namespace
}  // namespace tovu::storage::env_file
