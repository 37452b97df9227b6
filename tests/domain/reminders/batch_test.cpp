/*
 * Feeds whole reminder batches to Batch::validate at a fixed time and checks either the normalised
 * batch or the exact message of the first failing check. The tests share good_batch(), which
 * passes as it stands, and change a copy of it; one test instead starts from a batch with many
 * faults and mends them in turn. Results are compared as strings through message_of(), where "ok"
 * stands for success. Messages are matched word for word, so rewording one in the validator means
 * changing it here too.
 */
#include "domain/reminders/batch.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "test_support.h"

namespace tovu::domain::reminders {
namespace {

using namespace testing;

// The present for all tests here, equal to midnight UTC. Whether a reminder still lies in the
// future is judged against it, not against the system clock.
const std::int64_t kNow = ms("2026-11-14T08:00:00+08:00");

PlanInput plan(std::string key, Schedule schedule, End end = {}) {
  // Title and text carry spaces, a tab and a newline on purpose, so a plan made here passes only
  // if validation trims before it checks, and a test can see that the trimmed form is what comes
  // back.
  return PlanInput{std::move(key), " 晨会 ", "\t记得开会\n", std::move(schedule), std::move(end)};
}

Batch good_batch() {
  Batch batch;
  batch.version = 1;
  batch.batch_id = "batch-1";
  batch.anchors = {{"wake", "07:00"}};
  // Other tests reach these plans by index: 0 is once, 1 is daily, 2 is interval. The daily times
  // are out of order, hold 08:00 twice and use the anchor wake, so they exercise sorting, merging
  // and lookup together. Keep all three plans valid, since the limit cases change one thing and
  // expect the rest to pass.
  batch.plans = {
      plan("once", once("2026-11-15T08:00:00+08:00")),
      plan("daily", daily("Asia/Shanghai", "2026-11-01", {"21:30", "@wake", "08:00", "08:00"}), {10, std::nullopt}),
      plan("interval", interval("2026-11-14T00:00:00Z", 90), {std::nullopt, "2027-01-01T00:00:00Z"}),
  };
  return batch;
}

std::string message_of(const Result<Batch>& result) { return result ? "ok" : result.error().message; }

TEST(BatchValidate, NormalisesTitlesTextsAndDailyTimes) {
  auto validated = Batch::validate(good_batch(), kNow);
  // Has to be an ASSERT: the lines below dereference the result, which is only allowed when it
  // holds a batch.
  ASSERT_TRUE(validated.has_value()) << validated.error().message;

  // Built from the same input, so whatever is not changed below must come back as it was,
  // including the instants, which keep their written offsets.
  Batch expected = good_batch();
  for (PlanInput& p : expected.plans) {
    p.title = "晨会";
    p.text = "记得开会";
  }
  // @wake is replaced by 07:00 from the anchors, the two 08:00 become one, and the list is sorted.
  std::get<Schedule::Daily>(expected.plans[1].schedule.kind).times = {"07:00", "08:00", "21:30"};
  EXPECT_EQ(*validated, expected);
}

TEST(BatchValidate, KeepsTextsAsWrittenAndSortsThemAsTexts) {
  Batch batch = good_batch();
  // The keys differ only by a leading space and count as different, because keys are not trimmed.
  // The time 9:00 is accepted without a leading zero and kept that way, so comparing as text puts
  // 10:00 first: 1 is below 9.
  batch.plans = {plan(" a", daily("Asia/Shanghai", "2026-11-01", {"9:00", "10:00"})),
                 plan("a", daily("Asia/Shanghai", "2026-11-01", {"@wake", "07:00"}))};
  auto validated = Batch::validate(std::move(batch), kNow);
  ASSERT_TRUE(validated.has_value()) << validated.error().message;
  EXPECT_EQ(validated->plans[0].key, " a");
  EXPECT_EQ(std::get<Schedule::Daily>(validated->plans[0].schedule.kind).times,
            (std::vector<std::string>{"10:00", "9:00"}));
  // The anchor resolves to 07:00 and then merges with the 07:00 already there, so repeats are
  // removed after the lookup, not before.
  EXPECT_EQ(std::get<Schedule::Daily>(validated->plans[1].schedule.kind).times, (std::vector<std::string>{"07:00"}));
}

// A batch that breaks every check; mending one fault at a time walks
// through the messages in the order the checks run.
TEST(BatchValidate, ChecksRunInOrder) {
  Batch batch;
  batch.version = 2;
  batch.batch_id = "b";
  // The faults are a blank key, a blank title, count 0, an unreadable until and a start one hour
  // before kNow, on top of the wrong version.
  batch.plans = {PlanInput{" ", " ", "t", once("2026-11-14T07:00:00+08:00"), End{0, "bad"}}};
  // Refers into batch.plans, so the vector must not grow or be replaced while the steps run.
  PlanInput& p = batch.plans[0];
  // Fetches the daily schedule anew at each call, since the schedule changes kind midway. std::get
  // throws if it is called before the step that assigns the daily schedule.
  const auto daily_schedule = [&]() -> Schedule::Daily& { return std::get<Schedule::Daily>(p.schedule.kind); };

  struct Step {
    std::function<void()> mend;
    std::string message;
  };
  // Mending a fault uncovers the next message, so the order of the rows is the order of the
  // checks. The unreadable until is reported only after the time zone is right. With the anchor at
  // 13:00 the first reminder is at 13:00 on 14 November: an until of 12:59:59 leaves none, while
  // 13:00:00 still admits it. That message quotes the title already trimmed.
  const std::vector<Step> steps = {
      {[] {}, "请提供 version=1、唯一 batch_id 和 1 到 100 项计划"},
      {[&] { batch.version = 1; }, "每项计划需要不同的 key"},
      {[&] { p.key = "k"; }, "请填写标题和 1 到 1000 字的提醒内容"},
      {[&] { p.title = "  喝水  "; }, "提醒次数应在 1 到 10000 次之间"},
      {[&] { p.end.count = 2; }, "单次提醒不能设置多次结束条件"},
      {[&] { p.schedule = daily("Mars/Olympus", "2026-11-14", {"@nap"}); }, "请先指定相对时间 @nap，不会自动猜测时刻"},
      {[&] { batch.anchors["nap"] = "24:00"; }, "每日时刻无效"},
      {[&] { batch.anchors["nap"] = "13:00"; }, "时区无效，请使用 Asia/Shanghai 等 IANA 时区"},
      {[&] { daily_schedule().timezone = "Asia/Shanghai"; },
       "时间需要包含日期、时刻和时区，例如 2026-11-14T08:00:00+08:00"},
      {[&] { p.end.until = "2026-11-14T12:59:59+08:00"; }, "“喝水”没有未来的提醒时间，请检查开始和结束条件"},
      {[&] { p.end.until = "2026-11-14T13:00:00+08:00"; }, "ok"},
  };
  // The mends add up from step to step. validate gets a copy of the batch, so its normalising does
  // not leak into the next step.
  for (std::size_t i = 0; i < steps.size(); ++i) {
    steps[i].mend();
    EXPECT_EQ(message_of(Batch::validate(batch, kNow)), steps[i].message) << "step " << i;
  }
}

TEST(BatchValidate, Limits) {
  const std::string batch_message = "请提供 version=1、唯一 batch_id 和 1 到 100 项计划";
  const std::string key_message = "每项计划需要不同的 key";
  const std::string content_message = "请填写标题和 1 到 1000 字的提醒内容";
  const std::string count_message = "提醒次数应在 1 到 10000 次之间";
  std::string hundred_chinese;
  // 100 characters but 300 bytes in UTF-8, which tells a limit in characters from one in bytes.
  for (int i = 0; i < 100; ++i) hundred_chinese += "字";

  struct Case {
    const char* name;
    std::function<void(Batch&)> change;
    std::string message;
  };
  // batch_id and key are limited to 120 bytes, untrimmed: 118 letters and three spaces make 121
  // and fail. Title and text are limited to 100 and 1000 characters, counted after trimming. Blank
  // includes the wide space U+3000 and the no-break space U+00A0. A once plan accepts count 1 but
  // not 2. A reminder exactly at kNow still counts as future, one a millisecond earlier does not,
  // and an until equal to the occurrence lets it through.
  const std::vector<Case> cases = {
      {"no plans", [](Batch& b) { b.plans.clear(); }, batch_message},
      {"100 plans",
       [](Batch& b) {
         b.plans.clear();
         for (int i = 0; i < 100; ++i) b.plans.push_back(plan(std::to_string(i), once("2026-11-15T08:00:00Z")));
       },
       "ok"},
      {"101 plans",
       [](Batch& b) {
         // Added to the three plans already there, 98 more make 101. The numeric keys cannot clash
         // with once, daily and interval.
         for (int i = 0; i < 98; ++i) b.plans.push_back(plan(std::to_string(i), once("2026-11-15T08:00:00Z")));
       },
       batch_message},
      {"version 0", [](Batch& b) { b.version = 0; }, batch_message},
      {"batch_id of spaces", [](Batch& b) { b.batch_id = " \u3000\t"; }, batch_message},
      {"batch_id of 120 bytes", [](Batch& b) { b.batch_id = std::string(120, 'b'); }, "ok"},
      {"batch_id of 121 bytes", [](Batch& b) { b.batch_id = std::string(121, 'b'); }, batch_message},
      {"batch_id measured untrimmed", [](Batch& b) { b.batch_id = std::string(118, 'b') + "   "; }, batch_message},
      {"key of 120 bytes",
       [](Batch& b) {
         // 40 characters of three bytes each give exactly 120 bytes.
         b.plans[0].key.clear();
         for (int i = 0; i < 40; ++i) b.plans[0].key += "键";
       },
       "ok"},
      {"key of 121 bytes", [](Batch& b) { b.plans[0].key = std::string(121, 'k'); }, key_message},
      {"blank key", [](Batch& b) { b.plans[1].key = "\u00a0"; }, key_message},
      {"repeated key", [](Batch& b) { b.plans[2].key = "once"; }, key_message},
      {"keys differing by a space", [](Batch& b) { b.plans[2].key = "once "; }, "ok"},
      {"title of 100 Chinese characters", [&](Batch& b) { b.plans[0].title = hundred_chinese; }, "ok"},
      {"title of 101 characters", [&](Batch& b) { b.plans[0].title = hundred_chinese + "字"; }, content_message},
      {"title counted after trimming", [&](Batch& b) { b.plans[0].title = "  " + hundred_chinese + " "; }, "ok"},
      {"text of spaces", [](Batch& b) { b.plans[1].text = "   "; }, content_message},
      {"text of 1000 characters", [](Batch& b) { b.plans[1].text = std::string(1000, 'x'); }, "ok"},
      {"text of 1001 characters", [](Batch& b) { b.plans[1].text = std::string(1001, 'x'); }, content_message},
      {"count 0", [](Batch& b) { b.plans[1].end.count = 0; }, count_message},
      {"count 10000", [](Batch& b) { b.plans[1].end.count = 10000; }, "ok"},
      {"count 10001", [](Batch& b) { b.plans[1].end.count = 10001; }, count_message},
      {"once with count 1", [](Batch& b) { b.plans[0].end.count = 1; }, "ok"},
      {"once with count 2", [](Batch& b) { b.plans[0].end.count = 2; }, "单次提醒不能设置多次结束条件"},
      {"once with until", [](Batch& b) { b.plans[0].end.until = "2026-11-15T08:00:00+08:00"; }, "ok"},
      {"once at now", [](Batch& b) { b.plans[0].schedule = once("2026-11-14T08:00:00+08:00"); }, "ok"},
      {"once one ms before now", [](Batch& b) { b.plans[0].schedule = once("2026-11-14T07:59:59.999+08:00"); },
       "“晨会”没有未来的提醒时间，请检查开始和结束条件"},
      {"until one second before the first occurrence",
       [](Batch& b) { b.plans[0].end.until = "2026-11-15T07:59:59+08:00"; },
       "“晨会”没有未来的提醒时间，请检查开始和结束条件"},
      {"missing anchor", [](Batch& b) { std::get<Schedule::Daily>(b.plans[1].schedule.kind).times[1] = "@sleep"; },
       "请先指定相对时间 @sleep，不会自动猜测时刻"},
      {"empty anchor name", [](Batch& b) { std::get<Schedule::Daily>(b.plans[1].schedule.kind).times[1] = "@"; },
       "请先指定相对时间 @，不会自动猜测时刻"},
      {"anchor name untrimmed", [](Batch& b) { std::get<Schedule::Daily>(b.plans[1].schedule.kind).times[1] = "@wake "; },
       "请先指定相对时间 @wake ，不会自动猜测时刻"},
      {"30 times, 10 distinct",
       [](Batch& b) {
         auto& times = std::get<Schedule::Daily>(b.plans[1].schedule.kind).times;
         times.clear();
         // Gives 10:00 to 19:00, each three times.
         for (int i = 0; i < 30; ++i) times.push_back("1" + std::to_string(i % 10) + ":00");
       },
       "ok"},
      {"interval period", [](Batch& b) { std::get<Schedule::Interval>(b.plans[2].schedule.kind).every_minutes = 0; },
       "重复间隔应在 1 分钟到 365 天之间"},
      {"the first failing plan wins",
       [](Batch& b) {
         // Within one plan the key is checked before the text, yet the text error of plan 1 wins
         // over the repeated key of plan 2. Plans are therefore checked one after another in full,
         // not one check across all of them.
         b.plans[1].text = "";
         b.plans[2].key = "once";
       },
       content_message},
  };
  for (const Case& c : cases) {
    // A fresh batch for each case, so the changes do not add up as they do in ChecksRunInOrder.
    Batch batch = good_batch();
    c.change(batch);
    EXPECT_EQ(message_of(Batch::validate(std::move(batch), kNow)), c.message) << c.name;
  }
}

}  // namespace
}  // namespace tovu::domain::reminders
