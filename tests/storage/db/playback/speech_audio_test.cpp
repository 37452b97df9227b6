// The speech audio cache and the planning of spoken parts on a real
// database with seeded jobs and audio rows.
#include "storage/db/speech_audio.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "domain/model/jobs/job.h"
#include "storage/db/playback/store_fixture.h"

namespace {

namespace db = tovu::storage::db;
namespace speech_audio = tovu::storage::db::speech_audio;
using tovu::Result;
using tovu::domain::model::jobs::Job;
using tovu::domain::model::jobs::SpeechPart;
using tovu::domain::model::jobs::SpeechProgress;
using tovu::testing::await;
using tovu::testing::make_job;
using tovu::testing::outcome;
using tovu::testing::sql_literal;

using Rows = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

// store takes its limits as an argument so that eviction can be tried with sizes of a few bytes;
// the other cases go through the store's own calls and their built-in limits.
class SpeechAudio : public tovu::testing::StoreTest {
 protected:
  // Writes the row directly, without the budget or the job's status being checked, so tests can
  // seed audio that store would refuse or evict for.
  void put_audio(const std::string& job, const std::string& key, std::int64_t size) {
    sql("INSERT INTO speech_audio VALUES(" + sql_literal(job) + "," + sql_literal(key) +
        ",zeroblob(" + std::to_string(size) + "))");
  }
  std::string store(const std::string& job, const std::string& key, std::size_t size,
                    speech_audio::Limits limits) {
    const Bytes audio(size, 7);
    return outcome(on_thread(
        [=](db::Connection& c) { return speech_audio::store(c, job, key, audio, limits); }));
  }
  // Lists the rows as job:part:size in a fixed order, so one comparison shows both what was stored
  // and what was evicted.
  Rows cached() {
    return rows(
        "SELECT job_id||':'||part_key||':'||length(audio) FROM speech_audio ORDER BY "
        "job_id,part_key");
  }
  Result<SpeechProgress> plan(const std::string& job, const std::string& scope,
                              std::vector<SpeechPart> parts, std::int64_t token = 0,
                              std::optional<std::string> welcome = std::nullopt) {
    return await(db().plan_speech(job, scope, std::move(parts), token, std::move(welcome)));
  }
};

// The key is made from scope and text together, so the same words under another scope have a
// different key and do not match the older audio.
SpeechPart part(const std::string& scope, const std::string& text) {
  return {text, speech_audio::part_key(scope, text), false};
}

// Marks welcome parts with "*", so that one list shows text, order and kind.
std::vector<std::string> texts(const std::vector<SpeechPart>& parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.push_back((p.welcome ? "*" : "") + p.text);
  return out;
}

// The lookup tries the replay's own row first and then that of the job it repeats.
TEST_F(SpeechAudio, AReplayHearsTheAudioOfItsJobUntilItHasItsOwn) {
  put(make_job("orig", "event", "completed"));
  Job replay = make_job("replay", "speak", "queued");
  replay.replay_of = "orig";
  put(replay);
  sql("INSERT INTO speech_audio VALUES('orig','k',x'01')");
  EXPECT_EQ(await(db().cached_audio("replay", "k")), Result<std::optional<Bytes>>(Bytes{1}));
  // A part cached under neither job is an empty value, not an error.
  EXPECT_EQ(await(db().cached_audio("replay", "other")), Result<std::optional<Bytes>>());
  EXPECT_EQ(outcome(await(db().store_audio("replay", "k", {2}))), "ok");
  // The second store under the same key succeeds but changes nothing: the bytes stay 2.
  EXPECT_EQ(outcome(await(db().store_audio("replay", "k", {3}))), "ok");
  EXPECT_EQ(await(db().cached_audio("replay", "k")), Result<std::optional<Bytes>>(Bytes{2}));
  EXPECT_EQ(await(db().cached_audio("orig", "k")), Result<std::optional<Bytes>>(Bytes{1}));

  // A part the player rejected goes under both jobs.
  EXPECT_EQ(outcome(await(db().drop_audio_part("replay", "k"))), "ok");
  // Had the original's row been left, the fallback would deliver the rejected bytes again.
  EXPECT_EQ(await(db().cached_audio("replay", "k")), Result<std::optional<Bytes>>());
  EXPECT_EQ(outcome(await(db().drop_audio_part("replay", "k"))), "ok");
}

// Such jobs will not be spoken, so audio that arrives late is dropped quietly: the call answers
// "ok" and no row appears. An unknown job is an error.
TEST_F(SpeechAudio, FinishedDeletedAndHandledJobsStoreNothing) {
  std::vector<Job> jobs;
  for (const char* status : {"completed", "skipped", "expired", "cancelled"}) {
    jobs.push_back(make_job(status, "event", status));
  }
  jobs.push_back(make_job("deleted", "event", "queued"));
  jobs.back().deleted = true;
  jobs.push_back(make_job("handled", "event", "queued"));
  jobs.back().handled = true;
  for (const Job& job : jobs) {
    put(job);
    EXPECT_EQ(outcome(await(db().store_audio(job.id, "k", {1}))), "ok") << job.id;
  }
  EXPECT_EQ(cached(), Rows{});
  EXPECT_EQ(outcome(await(db().store_audio("missing", "k", {1}))), "任务不存在");
}

// 20 * 1024 * 1024 = 20,971,520 bytes fit; one byte more is refused, and the part stored before is
// untouched.
TEST_F(SpeechAudio, ThePartLimitIsTwentyMebibytes) {
  put(make_job("job", "event", "queued"));
  EXPECT_EQ(outcome(await(db().store_audio("job", "fits", Bytes(20'971'520, 1)))), "ok");
  EXPECT_EQ(outcome(await(db().store_audio("job", "over", Bytes(20'971'521, 1)))),
            speech_audio::kOverBudget);
  EXPECT_EQ(cached(), Rows{"job:fits:20971520"});
}

// Budget 100 bytes, parts up to 50: the finished job updated longest ago
// goes first with all its parts (ties by id, a job without updated_at by
// its row's created_at); unfinished jobs and the job itself are never
// evicted, but its parts that its plan no longer holds are.
TEST_F(SpeechAudio, EvictsFinishedJobsOldestFirstThenStalePartsOfTheJob) {
  const speech_audio::Limits limits{100, 50};
  struct Seed {
    const char* id;
    const char* status;
    std::int64_t updated_at;
  };
  // Five jobs of 20 bytes fill the budget of 100 exactly. The order of eviction is b and c (both
  // 200, by id), e (250), a (300); d is the oldest but still queued.
  for (const Seed& seed :
       {Seed{"a", "completed", 300}, Seed{"b", "skipped", 200}, Seed{"c", "cancelled", 200},
        Seed{"d", "queued", 100}, Seed{"e", "expired", 0}}) {
    Job job = make_job(seed.id, "event", seed.status);
    job.updated_at = seed.updated_at;
    put(job);
    put_audio(seed.id, "k", 20);
  }
  // Without its updated_at, e is placed by created_at, 250, between c and a. The 0 it was seeded
  // with would have put it first.
  sql("UPDATE jobs SET created_at=250,data=json_remove(data,'$.updated_at') WHERE id='e'");
  Job target = make_job("j", "event", "playing");
  // The plan holds k1 and k3, which makes k2, k4 and k5 stale parts of the same job once stored.
  target.speech.parts = {{"One", "k1", false}, {"Three", "k3", false}};
  put(target);

  // The steps build on each other. k1: 100 + 30 evicts b and c, leaving 90. k2: 120 evicts e,
  // leaving 100. k3: 130 evicts a, and at 110 also the stale k2, leaving 80. k4 fits at 100. k5:
  // 130 drops k4, but 110 is still too much; it is refused, and k4 stays evicted.
  const struct {
    const char* key;
    std::size_t size;
    std::string answer;
    Rows left;
  } steps[] = {
      {"k1", 30, "ok", {"a:k:20", "d:k:20", "e:k:20", "j:k1:30"}},
      {"k2", 30, "ok", {"a:k:20", "d:k:20", "j:k1:30", "j:k2:30"}},
      {"k3", 30, "ok", {"d:k:20", "j:k1:30", "j:k3:30"}},
      {"k4", 20, "ok", {"d:k:20", "j:k1:30", "j:k3:30", "j:k4:20"}},
      {"k5", 30, std::string(speech_audio::kOverBudget), {"d:k:20", "j:k1:30", "j:k3:30"}},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(store("j", step.key, step.size, limits), step.answer) << step.key;
    EXPECT_EQ(cached(), step.left) << step.key;
  }
}

TEST_F(SpeechAudio, APartExactlyFillingTheBudgetEvictsNothing) {
  const speech_audio::Limits limits{100, 100};
  put(make_job("old", "event", "completed"));
  put(make_job("j", "event", "queued"));
  // 60 + 40 = 100 meets the budget without exceeding it, so the finished job, though open to
  // eviction, is kept.
  put_audio("old", "k", 60);
  EXPECT_EQ(store("j", "k", 40, limits), "ok");
  EXPECT_EQ(cached(), (Rows{"j:k:40", "old:k:60"}));
  // One byte above the part limit is refused before anything could be gained by evicting.
  EXPECT_EQ(store("j", "big", 101, limits), std::string(speech_audio::kOverBudget));
}

TEST_F(SpeechAudio, APlanStaysWhileTheScopeStays) {
  put(make_job("job", "event", "queued", "AB"));
  auto first = plan("job", "s1", {part("s1", "A"), part("s1", "B")});
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_EQ(first->key, "s1");
  EXPECT_EQ(first->text_key, speech_audio::text_key("zh", "AB"));
  EXPECT_EQ(texts(first->parts), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(first->next, 0u);
  // With the scope unchanged the parts passed in are ignored, so a repeated request cannot shift a
  // plan that may be half spoken.
  auto again = plan("job", "s1", {part("s1", "other")});
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *first);
  EXPECT_EQ(stored("job").speech, *first);
  EXPECT_EQ(outcome(plan("missing", "s1", {})), "任务不存在");
}

TEST_F(SpeechAudio, ANewScopeResumesAfterWhatWasSpokenWhenTheTextStays) {
  Job job = make_job("job", "event", "interrupted", "HelloWorld!");
  job.speech.key = "s1";
  job.speech.text_key = speech_audio::text_key("zh", job.text);
  // With next at 2 the welcome and "Hello" are spoken, which is five characters of the job's text.
  // The welcome does not count towards them.
  job.speech.parts = {{"Hi", "kw", true}, part("s1", "Hello"), part("s1", "World!")};
  job.speech.next = 2;
  job.speech.welcome_token = 5;
  put(job);
  // The new cut puts "Hel" and "loWorld!" in parts: the part that straddles
  // the spoken position keeps its unspoken rest.
  auto resumed = plan("job", "s2", {part("s2", "Hel"), part("s2", "loWorld!")});
  ASSERT_TRUE(resumed) << resumed.error().message;
  // "Hel" lies within the five spoken characters, and "loWorld!" is cut after "lo". The spoken
  // text becomes one part, "Hello", and "World!" remains to be said.
  EXPECT_EQ(texts(resumed->parts), (std::vector<std::string>{"*Hi", "Hello", "World!"}));
  // The spoken welcome keeps its old key, whereas the text parts get keys of the new scope.
  EXPECT_EQ(resumed->parts[0].key, "kw");
  EXPECT_EQ(resumed->parts[1].key, speech_audio::part_key("s2", "Hello"));
  EXPECT_EQ(resumed->parts[2].key, speech_audio::part_key("s2", "World!"));
  EXPECT_EQ(resumed->next, 2u);
  EXPECT_FALSE(resumed->welcome_token);

  // Changed text (or language) starts again from the first part.
  Job changed = stored("job");
  changed.output_language = "en";
  put(changed);
  // With the language changed, the spoken position no longer means anything: the old parts, the
  // welcome included, are gone and next is 0.
  auto restarted = plan("job", "s3", {part("s3", "HelloWorld!")});
  ASSERT_TRUE(restarted);
  EXPECT_EQ(texts(restarted->parts), std::vector<std::string>{"HelloWorld!"});
  EXPECT_EQ(restarted->next, 0u);
}

TEST_F(SpeechAudio, ARebuiltPlanOfMoreThanSixtyFourPartsIsRefused) {
  Job job = make_job("job", "event", "queued", std::string(65, 'x'));
  job.speech.key = "s1";
  job.speech.parts = {part("s1", "kept")};
  put(job);
  std::vector<SpeechPart> parts;
  for (int i = 0; i < 65; ++i) parts.push_back(part("s2", "x"));
  EXPECT_EQ(outcome(plan("job", "s2", parts)), speech_audio::kPlanOverBudget);
  // The refusal leaves the earlier plan in place instead of an empty or shortened one.
  EXPECT_EQ(stored("job").speech, job.speech);
  parts.pop_back();
  // 64 parts pass, and the welcome makes 65: the limit applies to the cut text, before a welcome
  // is added.
  auto fits = plan("job", "s2", parts, 1, "Welcome");
  ASSERT_TRUE(fits) << fits.error().message;
  EXPECT_EQ(fits->parts.size(), 65u);
}

TEST_F(SpeechAudio, AWelcomePartIsInsertedOncePerToken) {
  Job job = make_job("job", "event", "queued", "AB");
  put(job);
  auto first = plan("job", "s", {part("s", "A"), part("s", "B")}, 1, "Welcome");
  ASSERT_TRUE(first);
  EXPECT_EQ(texts(first->parts), (std::vector<std::string>{"*Welcome", "A", "B"}));
  EXPECT_EQ(first->parts[0].key, speech_audio::part_key("s", "Welcome"));
  EXPECT_EQ(first->welcome_token, 1);
  // The same token means this welcome is already in the plan, so nothing is inserted a second
  // time.
  auto same = plan("job", "s", {}, 1, "Welcome");
  ASSERT_TRUE(same);
  EXPECT_EQ(*same, *first);

  // Speaking on: the spoken welcome stays; a new token replaces only an
  // unspoken one, at the position reached.
  Job speaking = stored("job");
  // "*Welcome" and "A" are spoken. "Old" is put at index 2, the next to be said, as a welcome not
  // yet heard.
  speaking.speech.next = 2;
  speaking.speech.parts.insert(speaking.speech.parts.begin() + 2, {"Old", "ko", true});
  put(speaking);
  auto second = plan("job", "s", {}, 2, "Back");
  ASSERT_TRUE(second);
  // "Back" takes the place of "Old" at position 2, while the welcome already spoken remains part
  // of the record.
  EXPECT_EQ(texts(second->parts), (std::vector<std::string>{"*Welcome", "A", "*Back", "B"}));
  EXPECT_EQ(second->welcome_token, 2);
  // Without a welcome the unspoken "Back" is removed, but the token stays 2.
  auto without = plan("job", "s", {});
  ASSERT_TRUE(without);
  EXPECT_EQ(texts(without->parts), (std::vector<std::string>{"*Welcome", "A", "B"}));
  EXPECT_EQ(without->welcome_token, 2);
}

// A plan that lost its parts (a replay once copied its empty plan back onto
// its job) is planned again under the same scope.
TEST_F(SpeechAudio, AnEmptyPlanIsRebuiltUnderTheSameScope) {
  // Scope and text key both match the request, so the empty list of parts is the one reason left
  // to plan again.
  Job job = make_job("job", "event", "completed", "AB");
  job.speech.key = "s";
  job.speech.text_key = speech_audio::text_key("zh", "AB");
  put(job);
  auto rebuilt = plan("job", "s", {part("s", "A"), part("s", "B")});
  ASSERT_TRUE(rebuilt);
  EXPECT_EQ(texts(rebuilt->parts), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(rebuilt->next, 0u);
}

}  // namespace
