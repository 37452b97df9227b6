// Playback runs, histories and replays on a real database with seeded rows.
#include "storage/db/playback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/context/context.h"
#include "domain/model/jobs/job.h"
#include "storage/db/playback/store_fixture.h"
#include "storage/db/speech_audio.h"
#include "storage/db/tokens.h"

namespace {

namespace db = tovu::storage::db;
using tovu::Result;
using tovu::domain::model::jobs::Job;
using tovu::domain::model::jobs::PlaybackHistory;
using tovu::domain::model::jobs::SpeechPart;
using tovu::testing::await;
using tovu::testing::make_job;
using tovu::testing::outcome;
using tovu::testing::sql_literal;

using Rows = std::vector<std::string>;

// Helpers for the cases below. history and finish call the db::playback functions directly on the
// database thread's connection, while replays go through the store's own replay_job, so both
// layers work on the same rows.
class Playback : public tovu::testing::StoreTest {
 protected:
  // The expectation reports a failed read, and the empty history then returned lets the calling
  // test go on. A test that expects an empty history therefore still fails when the read itself
  // failed.
  PlaybackHistory history(const std::string& owner) {
    auto found = on_thread([owner](db::Connection& c) { return db::playback::history(c, owner); });
    EXPECT_TRUE(found) << found.error().message;
    return found ? *found : PlaybackHistory{};
  }
  // Hands over the job as the caller holds it, which need not equal the stored row. Tests use this
  // to finish a copy with a changed replay_of or run id without writing it first.
  Result<bool> finish(const Job& job) {
    return on_thread([job](db::Connection& c) { return db::playback::finish(c, job); });
  }
  // A replay made the way the control server makes it: inside a request
  // that runs under an operation.
  Result<Job> replay_under(const std::string& operation, const std::string& id) {
    // The operation id travels in the request context, not as an argument of replay_job. Its
    // effect is visible in operation_resources, where the rows are tied to this id.
    tovu::context::Call request;
    request.operation_id = operation;
    return tovu::testing::await_in_request<Result<Job>>(std::move(request),
                                                        [&] { return db().replay_job(id); });
  }
  // The VALUES list names no columns, so its eight values must follow the table's column order.
  // The id also goes into the request key, which keeps the keys of two operations apart.
  void add_operation(const std::string& id) {
    sql("INSERT INTO control_operations VALUES(" + sql_literal(id) + ",'gui','key-" + id +
        "','job_action','fp','running',1,1)");
  }
  // The hex digits become a blob literal, so they must come in pairs: "01" stores one byte. Job
  // and key are quoted by sql_literal, the digits are pasted in as they are.
  void put_audio(const std::string& job, const std::string& key, const std::string& hex) {
    sql("INSERT INTO speech_audio VALUES(" + sql_literal(job) + "," + sql_literal(key) + ",x'" +
        hex + "')");
  }
};

// A completed job whose plan is fully spoken: one part, and next equals the number of parts. Its
// text_key uses "zh", the language that make_job's jobs are planned in, so that changing the text
// or output_language makes the plan stale.
Job spoken_job(const std::string& id) {
  Job job = make_job(id, "event", "completed", "Hello there");
  job.speech.key = "scope";
  job.speech.text_key = db::speech_audio::text_key("zh", job.text);
  job.speech.parts = {{"Hello there", db::speech_audio::part_key("scope", "Hello there"), false}};
  job.speech.next = 1;
  return job;
}

// The numbers given to put_run are the start and then the completion time; std::nullopt leaves the
// run open. The first argument is the run id, followed by the job that owns the run and the job
// that executed it.
TEST_F(Playback, HistoryCountsCompletedRunsAndTheBaseline) {
  put(make_job("fresh", "event", "queued"));
  // A job with no runs and no baseline yields a history of defaults, not an error.
  EXPECT_EQ(history("fresh"), PlaybackHistory{});

  put(make_job("often", "event", "completed"));
  // Completion times run from 1000 to 1024. All 25 runs are counted, but the list of times holds
  // the newest 20, newest first: 1024 down to 1024 - 19 = 1005.
  for (int i = 0; i < 25; ++i) put_run("r" + std::to_string(i), "often", "often", i, 1000 + i);
  // An open run has the latest start of all and still changes neither the count nor the times.
  put_run("open", "often", "often", 99, std::nullopt);
  const PlaybackHistory often = history("often");
  EXPECT_EQ(often.successes, 25u);
  EXPECT_EQ(often.last_success, 1024);
  ASSERT_EQ(often.completed_times.size(), 20u);
  EXPECT_EQ(often.completed_times.front(), 1024);
  EXPECT_EQ(often.completed_times.back(), 1005);
  EXPECT_FALSE(often.earlier_unknown);

  // Runs shown as captions without sound are counted apart: neither heard
  // nor among the heard runs' times. A run whose executor is gone was heard.
  Job shown = make_job("shown", "event", "completed");
  shown.delivery_mode = "subtitle_only";
  put(shown);
  // The executor's delivery_mode decides how a run is counted, not the owner's: "often" has heard
  // runs, and this replay of it is a caption.
  Job muted = make_job("muted-replay", "speak", "completed");
  muted.replay_of = "often";
  muted.delivery_mode = "subtitle_only";
  put(muted);
  Job heard = make_job("heard-replay", "speak", "completed");
  // The opposite mix: the owning job was shown as a caption, its replay was heard.
  heard.replay_of = "shown";
  heard.delivery_mode = "audio";
  put(heard);
  // Completed at 2000, later than each heard run of "often". If captions leaked into the heard
  // runs, last_success would move from 1024 to 2000.
  put_run("r-muted", "often", "muted-replay", 100, 2000);
  put_run("r-shown", "shown", "shown", 1, 10);
  put_run("r-heard", "shown", "heard-replay", 2, 20);
  // No job named "gone-replay" is ever put, so the run has no executor row to read a delivery mode
  // from.
  put_run("r-gone", "shown", "gone-replay", 3, 30);
  const PlaybackHistory with_caption = history("often");
  EXPECT_EQ(with_caption.successes, 25u);
  EXPECT_EQ(with_caption.captions, 1u);
  EXPECT_EQ(with_caption.last_success, 1024);
  EXPECT_EQ(with_caption.completed_times.front(), 1024);
  // Three completed runs: the caption at 10 is counted apart, and the heard ones at 20 and 30 give
  // two successes, listed newest first.
  const PlaybackHistory mixed = history("shown");
  EXPECT_EQ(mixed.successes, 2u);
  EXPECT_EQ(mixed.captions, 1u);
  EXPECT_EQ(mixed.last_success, 30);
  EXPECT_EQ(mixed.completed_times, (std::vector<std::int64_t>{30, 20}));
  // Runs are looked up by owner. This job executed a run of "often" but owns none, so its own
  // history stays empty.
  EXPECT_EQ(history("muted-replay"), PlaybackHistory{});

  put(make_job("legacy", "event", "completed"));
  // A baseline row says that earlier plays may have gone unrecorded. It sets the flag without
  // inventing a success or a time.
  sql("INSERT INTO playback_baselines VALUES('legacy',1)");
  const PlaybackHistory legacy = history("legacy");
  EXPECT_TRUE(legacy.earlier_unknown);
  EXPECT_EQ(legacy.successes, 0u);
  EXPECT_FALSE(legacy.last_success);
}

// Three open runs of one owner start at 10, 20 and 30. The newest one whose executor is not
// deleted supplies the active state and message.
TEST_F(Playback, HistoryShowsTheNewestLiveReplay) {
  put(make_job("owner", "event", "completed"));
  Job waiting = make_job("waiting", "speak", "queued");
  waiting.replay_of = "owner";
  waiting.wait_reason = "等待播放";
  put(waiting);
  Job broken = make_job("broken", "speak", "failed");
  broken.replay_of = "owner";
  broken.error = "合成失败";
  // With both fields set, the error wins over the wait reason.
  broken.wait_reason = "ignored";
  put(broken);
  Job gone = make_job("gone", "speak", "queued");
  gone.replay_of = "owner";
  // Its run starts last, at 30, so it would be chosen if deleted executors were not passed over.
  gone.deleted = true;
  put(gone);
  put_run("r-waiting", "owner", "waiting", 10, std::nullopt);
  put_run("r-broken", "owner", "broken", 20, std::nullopt);
  put_run("r-gone", "owner", "gone", 30, std::nullopt);

  PlaybackHistory shown = history("owner");
  EXPECT_EQ(shown.active_state, "failed");
  EXPECT_EQ(shown.active_error, "合成失败");

  // With the failed replay's run gone, the run started at 10 becomes the newest live one. Its job
  // has no error, so its wait reason is shown in that place.
  sql("DELETE FROM playback_runs WHERE run_id='r-broken'");
  shown = history("owner");
  EXPECT_EQ(shown.active_state, "queued");
  EXPECT_EQ(shown.active_error, "等待播放");
}

// Each refused job has its own reason: being a replay itself, being deleted, having nothing to
// say, or coming from a source whose old texts may not be spoken.
TEST_F(Playback, ReplayRefusesWhatCannotBeSpokenAgain) {
  put_source("quiet", "notification", true);
  Job replay = make_job("a-replay", "speak", "completed");
  replay.replay_of = "other";
  Job deleted = make_job("deleted", "event", "completed");
  deleted.deleted = true;
  Job private_job = make_job("private", "event", "completed");
  // The job is otherwise an ordinary completed event. The refusal comes from the source it points
  // to, so replay_job has to consult the source row as well.
  private_job.source_id = "quiet";
  // The blank text mixes ASCII white space with U+3000, the ideographic space, so a check that
  // trims ASCII alone would take it for speakable text.
  for (const Job& job :
       {replay, deleted, make_job("blank", "event", "completed", " \t\u3000\n"), private_job}) {
    put(job);
  }
  const struct {
    std::string id;
    std::string answer;
  } cases[] = {
      {"a-replay", "原记录不可重播"}, {"deleted", "原记录不可重播"},
      {"blank", "原记录不可重播"},    {"private", "此应用仅播报发件人，旧正文播报不可重播"},
      {"missing", "任务不存在"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome(await(db().replay_job(c.id))), c.answer) << c.id;
  }
  // A refusal must come before a run is recorded or be undone with it: none of the five calls
  // leaves a row.
  EXPECT_EQ(value("SELECT COUNT(*) FROM playback_runs"), "0");
}

TEST_F(Playback, AReplayStartsWithAFreshPlanAndIsReusedWhileLive) {
  Job original = spoken_job("orig");
  // Set so that the empty reading state expected of the replay shows a reset and not a value that
  // was empty all along.
  original.content.reading.state = "ready";
  put(original);
  // Two operations, so that the one that creates the replay can be told from the one that merely
  // receives it.
  add_operation("op-1");
  add_operation("op-2");

  auto first = replay_under("op-1", "orig");
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_NE(first->id, "orig");
  EXPECT_EQ(first->replay_of, "orig");
  EXPECT_EQ(first->kind, "speak");
  EXPECT_EQ(first->source_id, "local-ui");
  EXPECT_EQ(first->status, "queued");
  EXPECT_EQ(first->text, "Hello there");
  EXPECT_EQ(first->content.translation_state, "not_needed");
  EXPECT_EQ(first->content.reading.state, "");
  // Not the original's finished plan: the replay is cut and spoken afresh.
  EXPECT_EQ(first->speech, tovu::domain::model::jobs::SpeechProgress{});
  // The returned job and the stored row agree in every compared field, so a caller can go on with
  // the answer without reading it back.
  EXPECT_EQ(stored(first->id), *first);
  // The run belongs to the original and is executed by the new job. Its text key is the hash of
  // the text, which lets a later request tell whether the replay still fits; the final 1 says the
  // run is open.
  EXPECT_EQ(rows("SELECT job_id||' '||executor_id||' '||text_key||' '||(completed_at IS NULL) FROM "
                 "playback_runs WHERE run_id=" +
                 sql_literal(first->playback_run_id)),
            Rows{"orig " + first->id + " " + db::token_hash("Hello there") + " 1"});

  // The replay is still queued and the text unchanged, so the second request gets the same job and
  // no second run.
  auto second = replay_under("op-2", "orig");
  ASSERT_TRUE(second) << second.error().message;
  EXPECT_EQ(second->id, first->id);
  EXPECT_EQ(value("SELECT COUNT(*) FROM playback_runs"), "1");
  // Both operations are linked to the same job and run: as "created" for the one that made them,
  // as "result" for the one that found them.
  EXPECT_EQ(rows("SELECT operation_id||' '||kind||' '||relation FROM operation_resources ORDER BY "
                 "operation_id,kind"),
            (Rows{"op-1 job created", "op-1 playback_run created", "op-2 job result",
                  "op-2 playback_run result"}));
}

TEST_F(Playback, ACompletedReplayCountsAndTheNextReplayIsNew) {
  put(spoken_job("orig"));
  auto first = await(db().replay_job("orig"));
  ASSERT_TRUE(first);
  // The delivery plans and speaks the replay, then completes it.
  auto plan = await(
      db().plan_speech(first->id, "scope",
                       {{"Hello there", db::speech_audio::part_key("scope", "Hello there"), false}},
                       0, std::nullopt));
  ASSERT_TRUE(plan) << plan.error().message;
  ASSERT_EQ(plan->parts.size(), 1u);
  EXPECT_EQ(outcome(await(db().finish_playback_run(first->id, "scope", 0, false))), "ok");
  // Read again because the plan and the position were written to the stored row. The copy in first
  // still has the empty plan, and finishing that copy would hand an empty plan to the original.
  Job spoken = stored(first->id);
  EXPECT_EQ(finish(spoken), Result<bool>(true));
  // Finishing completes the run and answers true; the job's own status is written separately. Both
  // are needed before the next request.
  spoken.status = "completed";
  put(spoken);
  // The original has the replay's real plan, fully spoken.
  const Job original = stored("orig");
  ASSERT_EQ(original.speech.parts.size(), 1u);
  EXPECT_EQ(original.speech.next, 1u);

  auto second = await(db().replay_job("orig"));
  ASSERT_TRUE(second);
  // A completed replay is no longer live, so it is not reused: the next request gets a new job and
  // a new run.
  EXPECT_NE(second->id, first->id);
  EXPECT_NE(second->playback_run_id, first->playback_run_id);
  Job again = stored(second->id);
  // This replay was never planned, yet its run completes and counts as the second success of the
  // original.
  EXPECT_EQ(finish(again), Result<bool>(true));
  EXPECT_EQ(history("orig").successes, 2u);
}

// Text and output language are changed one after the other. Each change makes the waiting replay
// stale, so asking again cancels and deletes it and makes a new one.
TEST_F(Playback, AReplayOfChangedTextSupersedesTheOldOne) {
  put(spoken_job("orig"));
  auto first = await(db().replay_job("orig"));
  ASSERT_TRUE(first);
  for (const auto& change : {"text", "output_language"}) {
    Job original = stored("orig");
    // The loop variable is a const char*. Wrapping it in std::string compares the characters,
    // where a bare == would compare addresses.
    if (std::string(change) == "text")
      original.text = "Something else";
    else
      original.output_language = "en";
    put(original);
    auto next = await(db().replay_job("orig"));
    ASSERT_TRUE(next) << next.error().message;
    EXPECT_NE(next->id, first->id) << change;
    const Job old = stored(first->id);
    EXPECT_EQ(old.status, "cancelled") << change;
    EXPECT_TRUE(old.deleted) << change;
    // The next round must supersede the replay just made, not the first one, which is already
    // cancelled.
    first = next;
  }
  // One run from the start and one for each change: a superseded replay keeps its run row.
  EXPECT_EQ(value("SELECT COUNT(*) FROM playback_runs"), "3");
}

// The same replay is asked for in two states. A skipped one is reset and queued again, while one
// that is playing keeps its progress.
TEST_F(Playback, AReusedReplayIsRequeuedUnlessItIsBeingSpoken) {
  put(spoken_job("orig"));
  auto made = await(db().replay_job("orig"));
  ASSERT_TRUE(made);
  const std::string run = made->playback_run_id;

  Job skipped = stored(made->id);
  skipped.status = "skipped";
  skipped.error = "old";
  // Two parts with next at 2 make a plan spoken to its end, so the requeue has a position to
  // reset.
  skipped.speech.parts = {{"a", "ka", false}, {"b", "kb", false}};
  skipped.speech.next = 2;
  skipped.content.reading.state = "ready";
  skipped.content.translation_state = "completed";
  put(skipped);
  // Pretends the last part had ended at 5. The requeue must clear this, since completing a run
  // takes over its finished_at and would otherwise record the time of the earlier attempt.
  sql("UPDATE playback_runs SET finished_at=5 WHERE run_id=" + sql_literal(run));
  auto requeued = await(db().replay_job("orig"));
  ASSERT_TRUE(requeued);
  EXPECT_EQ(requeued->id, made->id);
  EXPECT_EQ(requeued->status, "queued");
  EXPECT_FALSE(requeued->error);
  // The position returns to the start but the two parts stay, so the requeued replay speaks the
  // plan it already has.
  EXPECT_EQ(requeued->speech.next, 0u);
  EXPECT_EQ(requeued->speech.parts.size(), 2u);
  EXPECT_EQ(requeued->content.reading.state, "");
  EXPECT_EQ(requeued->content.translation_state, "not_needed");
  EXPECT_EQ(value("SELECT finished_at FROM playback_runs WHERE run_id=" + sql_literal(run)),
            "NULL");

  Job playing = stored(made->id);
  playing.status = "playing";
  // Position and ready_at stand for playback under way. Resetting them would make the voice start
  // over in mid-speech.
  playing.speech.next = 1;
  playing.ready_at = 7;
  playing.content.translation_state = "completed";
  put(playing);
  auto untouched = await(db().replay_job("orig"));
  ASSERT_TRUE(untouched);
  // The whole job is compared, so any further change to a playing replay fails here. The
  // translation state is the one field the request may set back.
  Job expected = playing;
  expected.content.translation_state = "not_needed";
  EXPECT_EQ(*untouched, expected);
}

TEST_F(Playback, FinishAnswersWhetherTheJobMayBeCompleted) {
  put(spoken_job("orig"));
  put(make_job("plain", "event", "playing"));
  // The last argument, 40, is the time the final part ended; the run is finished but not yet
  // completed.
  put_run("run-plain", "plain", "plain", 1, std::nullopt, 40);
  Job plain = stored("plain");
  // The run id is set on this copy and not written back, so finishing must take it from the job it
  // is given.
  plain.playback_run_id = "run-plain";
  EXPECT_EQ(finish(plain), Result<bool>(true));
  // A run completes when its last part ended, and keeps that time.
  EXPECT_EQ(value("SELECT completed_at FROM playback_runs WHERE run_id='run-plain'"), "40");
  // Finishing twice is harmless: the answer stays true and the time already recorded is not
  // replaced.
  EXPECT_EQ(finish(plain), Result<bool>(true));
  EXPECT_EQ(value("SELECT completed_at FROM playback_runs WHERE run_id='run-plain'"), "40");

  Job caption = make_job("caption", "event", "playing");
  caption.delivery_mode = "subtitle_only";
  caption.playback_run_id = "run-caption";
  put(caption);
  // No finished_at here, as a caption has no last spoken part. The run must get a completion time
  // all the same.
  put_run("run-caption", "caption", "caption", 1, std::nullopt);
  EXPECT_EQ(finish(caption), Result<bool>(true));
  // A caption's run completes as well: it was shown, though not heard.
  EXPECT_NE(value("SELECT completed_at FROM playback_runs WHERE run_id='run-caption'"), "NULL");
  EXPECT_EQ(history("caption").captions, 1u);
  EXPECT_EQ(history("caption").successes, 0u);

  // A job without a run has nothing to record, and that must not keep it from being completed.
  Job no_run = make_job("no-run", "event", "playing");
  put(no_run);
  EXPECT_EQ(finish(no_run), Result<bool>(true));

  auto replay = await(db().replay_job("orig"));
  ASSERT_TRUE(replay);
  // A replay whose job stopped being current is cancelled, its run open.
  for (const std::string what : {"deleted", "text", "language", "gone"}) {
    Job original = spoken_job("orig");
    Job finishing = *replay;
    if (what == "deleted") original.deleted = true;
    if (what == "text") original.text = "Edited";
    if (what == "language") original.output_language = "en";
    if (what == "gone") finishing.replay_of = "missing";
    put(original);
    EXPECT_EQ(finish(finishing), Result<bool>(false)) << what;
    put(spoken_job("orig"));
  }
  EXPECT_EQ(value("SELECT completed_at FROM playback_runs WHERE run_id=" +
                  sql_literal(replay->playback_run_id)),
            "NULL");
}

// The replay's plan differs from the original's in scope, text key, welcome token and parts, so
// each value found on the original afterwards must have come from the replay.
TEST_F(Playback, FinishingAReplayGivesItsProgressAndAudioToTheOriginal) {
  Job original = spoken_job("orig");
  put(original);
  auto replay = await(db().replay_job("orig"));
  ASSERT_TRUE(replay);
  Job spoken = *replay;
  spoken.speech.key = "scope-2";
  spoken.speech.text_key = "tk";
  spoken.speech.welcome_token = 9;
  spoken.speech.parts = {{"Welcome", "kw", true}, {"Hello there", "kh", false}};
  spoken.speech.next = 2;
  put(spoken);
  // The part "kh" is cached under both jobs with different bytes, "kw" under the replay alone. The
  // bytes show which copy survives.
  put_audio("orig", "kh", "01");
  put_audio(spoken.id, "kh", "02");
  put_audio(spoken.id, "kw", "03");

  EXPECT_EQ(finish(spoken), Result<bool>(true));
  const Job after = stored("orig");
  EXPECT_EQ(after.speech.key, "scope-2");
  EXPECT_EQ(after.speech.text_key, "tk");
  EXPECT_EQ(after.speech.welcome_token, 9);
  EXPECT_EQ(after.speech.parts, spoken.speech.parts);
  EXPECT_EQ(after.speech.next, 2u);
  // The original keeps its own "kh" (01) and takes over the missing "kw" (03). No row remains
  // under the replay, whose duplicate "kh" (02) is dropped.
  EXPECT_EQ(rows("SELECT job_id||' '||part_key||' '||hex(audio) FROM speech_audio ORDER BY "
                 "job_id,part_key"),
            (Rows{"orig kh 01", "orig kw 03"}));
  EXPECT_NE(value("SELECT completed_at FROM playback_runs WHERE run_id=" +
                  sql_literal(spoken.playback_run_id)),
            "NULL");
}

// Nothing was spoken, so there is no progress or audio worth handing over; the run still completes
// and is counted as a caption.
TEST_F(Playback, AReplayShownAsCaptionsCountsButLeavesTheOriginalsSpeechAndAudio) {
  const Job original = spoken_job("orig");
  put(original);
  put_audio("orig", "kh", "01");
  auto replay = await(db().replay_job("orig"));
  ASSERT_TRUE(replay);
  Job shown = *replay;
  shown.status = "playing";
  shown.delivery_mode = "subtitle_only";
  put(shown);
  // Stored under the replay with a key the original lacks. A hand-over as for a heard replay would
  // make it appear under "orig".
  put_audio(shown.id, "kx", "02");

  EXPECT_EQ(finish(shown), Result<bool>(true));
  EXPECT_EQ(stored("orig").speech, original.speech);
  EXPECT_EQ(rows("SELECT part_key FROM speech_audio WHERE job_id='orig'"), (Rows{"kh"}));
  const PlaybackHistory after = history("orig");
  EXPECT_EQ(after.captions, 1u);
  EXPECT_EQ(after.successes, 0u);
  EXPECT_FALSE(after.last_success);
  // The stored replay still says "playing". Completing its run is what stops it from showing as
  // active.
  EXPECT_FALSE(after.active_state);
}

TEST_F(Playback, FinishPlaybackRunFollowsThePlan) {
  Job job = make_job("job", "event", "playing");
  job.playback_run_id = "run";
  job.speech.key = "scope";
  // Indexes 0 to 2, with the welcome first. The position next moves past a part when its end is
  // reported, and the call answers true once the whole plan is spoken.
  job.speech.parts = {{"Hi", "kw", true}, {"One", "k1", false}, {"Two", "k2", false}};
  put(job);
  put_run("run", "job", "job", 1, std::nullopt);
  auto report = [&](const std::string& key, std::uint64_t index, bool partial) {
    return await(db().finish_playback_run("job", key, index, partial));
  };
  const std::string before = stored("job").to_text();
  // A report for another scope belongs to a plan that has been replaced. It answers false, and
  // comparing the serialized job shows that no field moved.
  EXPECT_EQ(report("old-scope", 0, false), Result<bool>(false));
  EXPECT_EQ(stored("job").to_text(), before);

  // A partly played welcome still counts as spoken; a partly played part
  // does not.
  EXPECT_EQ(report("scope", 0, true), Result<bool>(false));
  EXPECT_EQ(stored("job").speech.next, 1u);
  // The position stays at 1, so the interrupted part remains the next one to speak.
  EXPECT_EQ(report("scope", 1, true), Result<bool>(false));
  EXPECT_EQ(stored("job").speech.next, 1u);
  EXPECT_EQ(report("scope", 1, false), Result<bool>(false));
  // Index 2 is the last part: next becomes 3, the size of the plan, and the run receives its
  // finished_at.
  EXPECT_EQ(report("scope", 2, false), Result<bool>(true));
  EXPECT_EQ(stored("job").speech.next, 3u);
  const std::string finished = value("SELECT finished_at FROM playback_runs WHERE run_id='run'");
  EXPECT_NE(finished, "NULL");

  // Two or more behind: ignored. One behind: the position stands.
  const std::string done = stored("job").to_text();
  // With next at 3, index 1 is two behind and is ignored. Index 2, reported below, is one behind:
  // a repeat of the latest report, which gets the same answer, true.
  EXPECT_EQ(report("scope", 1, false), Result<bool>(false));
  EXPECT_EQ(stored("job").to_text(), done);
  // Moves the time back by 1000 so that a repeat that wrote the current time would show, even if
  // both reports fell on the same clock reading.
  sql("UPDATE playback_runs SET finished_at=finished_at-1000 WHERE run_id='run'");
  const std::string earlier = value("SELECT finished_at FROM playback_runs WHERE run_id='run'");
  EXPECT_EQ(report("scope", 2, false), Result<bool>(true));
  EXPECT_EQ(value("SELECT finished_at FROM playback_runs WHERE run_id='run'"), earlier);
  EXPECT_EQ(outcome(await(db().finish_playback_run("missing", "scope", 0, false))), "任务不存在");
}

TEST_F(Playback, DeletingAJobCancelsItsOpenReplaysAndDropsTheirAudio) {
  put(make_job("orig", "event", "completed"));
  put(make_job("other", "event", "completed"));
  // The first four are final states and must survive; the last four can still lead to playback and
  // must become cancelled.
  const char* statuses[] = {"completed", "cancelled", "skipped", "expired",
                            "queued",    "playing",   "failed",  "interrupted"};
  for (const char* status : statuses) {
    Job replay = make_job(std::string("replay-") + status, "speak", status);
    replay.replay_of = "orig";
    put(replay);
    put_audio(replay.id, "k", "00");
  }
  put_audio("orig", "k", "01");
  put_audio("other", "k", "02");
  ASSERT_EQ(outcome(on_thread(
                [](db::Connection& c) { return db::playback::cancel_for_deleted(c, "orig"); })),
            "ok");
  EXPECT_EQ(
      rows("SELECT id||' '||status FROM jobs WHERE id LIKE 'replay-%' ORDER BY id"),
      (Rows{"replay-cancelled cancelled", "replay-completed completed", "replay-expired expired",
            "replay-failed cancelled", "replay-interrupted cancelled", "replay-playing cancelled",
            "replay-queued cancelled", "replay-skipped skipped"}));
  // Audio goes for the original and for all eight replays, including those whose status is left
  // alone. The unrelated job keeps its row.
  EXPECT_EQ(rows("SELECT job_id FROM speech_audio"), Rows{"other"});
}

TEST_F(Playback, TheDeliveryPlaysAReplayOnlyWhileItsJobIsCurrent) {
  put(spoken_job("orig"));
  auto replay = await(db().replay_job("orig"));
  ASSERT_TRUE(replay);
  // A job that replays nothing has no original to be checked against. This one is not even stored
  // and may still be played.
  EXPECT_EQ(await(db().load_playback_job(make_job("any", "event", "queued"))), Result<bool>(true));
  EXPECT_EQ(await(db().load_playback_job(*replay)), Result<bool>(true));
  Job edited = spoken_job("orig");
  edited.text = "Edited";
  put(edited);
  EXPECT_EQ(await(db().load_playback_job(*replay)), Result<bool>(false));
  // A missing original makes the replay stale in the same way as an edited one: the answer is
  // false, not an error.
  Job orphan = *replay;
  orphan.replay_of = "missing";
  EXPECT_EQ(await(db().load_playback_job(orphan)), Result<bool>(false));

  // Maps a replay to the job it repeats. A job that is no replay gives an empty value, while an
  // unknown id is an error.
  EXPECT_EQ(await(db().current_playback_job(replay->id)),
            Result<std::optional<std::string>>(std::string("orig")));
  EXPECT_EQ(await(db().current_playback_job("orig")), Result<std::optional<std::string>>());
  EXPECT_EQ(outcome(await(db().current_playback_job("missing"))), "任务不存在");
}

TEST_F(Playback, RunRowReadersTellACompletedRunAndATextKey) {
  put(make_job("job", "event", "completed"));
  put_run("done", "job", "job", 1, 50);
  put_run("open", "job", "job", 2, std::nullopt);
  // A completion time needs a match of both run and executor, and a completed run. Otherwise the
  // answer is empty but still a success.
  auto completed = [&](std::string run, std::string executor) {
    return on_thread([run, executor](db::Connection& c) {
      return db::playback::run_completed_at(c, run, executor);
    });
  };
  using Completed = Result<std::optional<std::int64_t>>;
  EXPECT_EQ(completed("done", "job"), Completed(50));
  EXPECT_EQ(completed("done", "other"), Completed());
  EXPECT_EQ(completed("open", "job"), Completed());
  auto key = [&](std::string run) {
    return on_thread([run](db::Connection& c) { return db::playback::query_text_key(c, run); });
  };
  EXPECT_EQ(key("open"), Result<std::string>("key"));
  // Unlike the completion time above, a text key that cannot be found is an error, because each
  // run is expected to have one.
  EXPECT_EQ(outcome(key("none")), db::kNoRows);
}

TEST_F(Playback, ListJsonArgsTakesOneParameterAndReadsAllOrNothing) {
  put(make_job("a", "event", "queued"));
  // The stored JSON holds nothing but an id, so this row can be selected but not decoded into a
  // job.
  sql("INSERT INTO jobs VALUES('bad','src','queued',1,1,'{\"id\":\"bad\"}')");
  auto list = [&](std::string query, std::string argument) {
    return on_thread([query, argument](db::Connection& c) {
      return db::playback::list_json_args(c, query, argument);
    });
  };
  auto one = list("SELECT data FROM jobs WHERE id=?1", "a");
  ASSERT_TRUE(one);
  ASSERT_EQ(one->size(), 1u);
  EXPECT_EQ(one->front().id, "a");
  // One argument is bound, so a query with a second placeholder is refused instead of running with
  // it unbound.
  EXPECT_FALSE(list("SELECT data FROM jobs WHERE id=?1 OR id=?2", "a"));
  // The query reaches the undecodable row. The whole list fails, so a caller never mistakes a
  // partial list for a complete one.
  EXPECT_FALSE(list("SELECT data FROM jobs WHERE source_id=?1", "src"));
}

}  // namespace
