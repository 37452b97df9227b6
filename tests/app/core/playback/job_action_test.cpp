// The job actions, manual play and the reminders of playback on the real
// core and its SQLite store.
#include "app/core/playback/job_action.h"

#include "app/core/playback/playback_fixture.h"
#include "storage/db/withheld_codes.h"
#include "support/source_record.h"

namespace tovu::app::core::playback {
namespace {

using testing::PlaybackTest;
using JobActions = PlaybackTest;

TEST_F(JobActions, SkipStopsTheJobAndLeavesAFinishedOneAlone) {
  const auto id = make_job([](Job& job) { job.status = "playing"; });
  set_current(id);
  EXPECT_EQ(act(id, "skip"), "ok");
  EXPECT_EQ(stored(id).status, "skipped");
  EXPECT_EQ(output->stops, 1);
  EXPECT_FALSE(runtime()->playback.job_id);

  const auto done = make_job([](Job& job) { job.status = "completed"; });
  const auto before = stored(done).updated_at;
  EXPECT_EQ(act(done, "skip"), "ok");
  EXPECT_EQ(stored(done).updated_at, before);
  EXPECT_EQ(output->stops, 1);
}

TEST_F(JobActions, RefusalsOfTheActionTable) {
  const auto plain = make_job();
  const auto deleted = make_job([](Job& job) { job.deleted = true; });
  struct Case {
    std::string id;
    std::string action;
    std::string answer;
  };
  const Case cases[] = {
      {plain, "reminder", "未知任务操作"},
      {plain, "Play", "未知任务操作"},
      {plain, "caption-time", "未知任务操作"},  // 12 bytes: no caption answer
      {deleted, "skip", "记录已删除"},
      {deleted, "unhandled", "记录已删除"},
      {plain, "snooze", "仅可延后未完成的提醒"},
      {plain, "archive", "请先停止播报，再归档或删除记录"},
      {"missing", "skip", "任务不存在"},
  };
  for (const Case& c : cases) EXPECT_EQ(act(c.id, c.action), c.answer) << c.action;
}

// A member of a return briefing is played through the briefing, but may
// still be skipped.
TEST_F(JobActions, AReturnBriefingMemberIsNotPlayedOnItsOwn) {
  const auto briefing = make_job([](Job& job) { job.kind = "briefing"; });
  const auto member = make_job([](Job& job) { job.status = "failed"; });
  auto linked = run(core().db().call([briefing, member](storage::db::Connection& connection) {
    return storage::db::execute(connection,
                                "INSERT INTO briefing_members(briefing_job_id,original_job_id,episode_id,ordinal) "
                                "VALUES(?1,?2,'timeline:e',0)",
                                {briefing, member});
  }));
  ASSERT_TRUE(linked) << linked.error().message;
  for (const char* action : {"play", "retry", "replay", "play_original"}) {
    EXPECT_EQ(act(member, action), "消息已归入返回简报，请播放该简报") << action;
  }
  EXPECT_EQ(stored(member).status, "failed");
  EXPECT_EQ(act(member, "skip"), "ok");
  EXPECT_EQ(stored(member).status, "skipped");
}

TEST_F(JobActions, SnoozeMovesAnOpenReminderTenMinutesOn) {
  const auto reminder = make_job([](Job& job) {
    job.kind = "reminder";
    job.status = "playing";
  });
  set_current(reminder);
  runtime()->manual_grant = reminder;
  runtime()->granted_jobs.insert(reminder);
  const auto before = domain::model::now_ms();
  EXPECT_EQ(act(reminder, "snooze"), "ok");
  auto job = stored(reminder);
  EXPECT_EQ(job.status, "queued");
  EXPECT_GE(job.ready_at, before + 600'000);
  EXPECT_LE(job.ready_at, domain::model::now_ms() + 600'000);
  EXPECT_FALSE(runtime()->playback.job_id);
  EXPECT_FALSE(runtime()->manual_grant);
  EXPECT_FALSE(runtime()->granted_jobs.contains(reminder));

  for (auto shape : {std::function<void(Job&)>([](Job& j) { j.kind = "reminder"; j.handled = true; }),
                     std::function<void(Job&)>([](Job& j) { j.kind = "reminder"; j.status = "cancelled"; })}) {
    EXPECT_EQ(act(make_job(shape), "snooze"), "仅可延后未完成的提醒");
  }
}

TEST_F(JobActions, CancelHandledAndUnhandled) {
  const auto reminder = make_job([](Job& job) {
    job.kind = "reminder";
    job.status = "completed";
  });
  EXPECT_EQ(act(reminder, "cancel"), "ok");
  EXPECT_EQ(stored(reminder).status, "cancelled");

  const auto finished = make_job([](Job& job) { job.status = "completed"; });
  EXPECT_EQ(act(finished, "cancel"), "ok");
  EXPECT_EQ(stored(finished).status, "completed");
  EXPECT_EQ(output->stops, 0);

  const auto current = make_job([](Job& job) { job.status = "playing"; });
  set_current(current);
  EXPECT_EQ(act(current, "unhandled"), "ok");
  EXPECT_EQ(runtime()->playback.job_id, current);
  EXPECT_EQ(act(current, "handled"), "ok");
  EXPECT_FALSE(runtime()->playback.job_id);
  EXPECT_TRUE(stored(current).handled);
  EXPECT_EQ(stored(current).status, "interrupted");
}

TEST_F(JobActions, ArchiveRestoreAndDeleteARecord) {
  const auto id = make_job([](Job& job) { job.status = "completed"; });
  EXPECT_EQ(act(id, "archive"), "ok");
  EXPECT_TRUE(stored(id).archived);
  EXPECT_EQ(act(id, "restore"), "ok");
  EXPECT_FALSE(stored(id).archived);
  EXPECT_EQ(act(id, "delete"), "ok");
  auto raw = stored(id);
  EXPECT_TRUE(raw.deleted);
  EXPECT_TRUE(raw.handled);
  EXPECT_EQ(act(id, "restore"), "记录已删除");
}

TEST_F(JobActions, PlayGrantsAWaitingJobInPlace) {
  const auto id = make_job([](Job& job) {
    job.status = "failed";
    job.error = "boom";
  });
  runtime()->paused = true;
  EXPECT_EQ(act(id, "play"), "ok");
  auto job = stored(id);
  EXPECT_EQ(job.status, "queued");
  EXPECT_FALSE(job.error);
  EXPECT_EQ(runtime()->manual_grant, id);
  EXPECT_FALSE(runtime()->paused);

  const auto other = make_job([](Job& job) { job.status = "playing"; });
  set_current(other);
  EXPECT_EQ(act(id, "play"), "已有内容正在播放，请先暂停或结束");
  // Without spoken parts left, "replay" makes a replay, refused while anything plays.
  EXPECT_EQ(act(id, "replay"), "请先结束当前播放再重播");
}

// "play" of the job that is being heard says so and leaves it as it is; a
// paused one goes on.
TEST_F(JobActions, PlayOfTheJobThatPlaysSaysSoAndLetsAPausedOneGoOn) {
  const auto id = make_job([](Job& job) { job.status = "playing"; });
  set_current(id);
  EXPECT_EQ(act(id, "play"), "这条消息正在播放");
  EXPECT_EQ(stored(id).status, "playing");
  EXPECT_FALSE(runtime()->manual_grant);
  runtime()->paused = true;  // held at the user's pause
  EXPECT_EQ(act(id, "play"), "ok");
  EXPECT_EQ(runtime()->manual_grant, id);
  EXPECT_FALSE(runtime()->paused);
  runtime()->manual_grant.reset();
  runtime()->playback.status = "paused";
  EXPECT_EQ(act(id, "play"), "ok");
  EXPECT_EQ(runtime()->manual_grant, id);
}

TEST_F(JobActions, PlayOfAFinishedJobMakesAReplay) {
  const auto id = make_job([](Job& job) { job.status = "completed"; });
  set_current(id);
  EXPECT_EQ(act(id, "replay"), "请先结束当前播放再重播");
  runtime()->playback = {};
  ui->set_snapshot(json::Value::object());  // no "locked": counts as locked
  EXPECT_EQ(act(id, "play"), "请先解锁电脑");
  set_locked(false);
  EXPECT_EQ(act(id, "play"), "ok");
  const auto grant = runtime()->manual_grant;
  ASSERT_TRUE(grant);
  EXPECT_NE(*grant, id);
  EXPECT_EQ(stored(*grant).replay_of, id);
  EXPECT_EQ(stored(id).status, "completed");

  // Deleting the original stops its replay while that is being delivered.
  set_current(*grant);
  EXPECT_EQ(act(id, "delete"), "ok");
  EXPECT_FALSE(runtime()->playback.job_id);
  EXPECT_EQ(output->stops, 1);

  const auto handled = make_job([](Job& job) { job.handled = true; });
  EXPECT_EQ(act(handled, "play"), "事项已处理，请使用重播");
  const auto silent = make_job([](Job& job) {
    job.status = "completed";
    job.text = " ";
  });
  EXPECT_EQ(act(silent, "replay"), "摘要尚未生成，请重试摘要或明确选择播放原文");
}

TEST_F(JobActions, PlayOriginalMakesAGrantedSpeakItemWithinTheBudget) {
  const auto event = make_job([&](Job& job) {
    job.kind = "event";
    job.original_text = std::string(10'000 - 3, 'x') + "原文本";
    job.title = "标题";
  });
  EXPECT_EQ(act(event, "play_original"), "ok");
  const auto grant = runtime()->manual_grant;
  ASSERT_TRUE(grant);
  auto item = stored(*grant);
  EXPECT_EQ(item.kind, "speak");
  EXPECT_EQ(item.source_id, "local-ui");
  EXPECT_EQ(item.title, "原文 · 标题");
  EXPECT_NE(item.event_ids, stored(event).event_ids);  // from a webhook source: its own event

  // An event of a notification source: the new item names the same events.
  auto text = testing::source_record("playback-notifications", "notification").to_text();
  auto saved = run(core().db().call([text](storage::db::Connection& connection) {
    return storage::db::execute(connection, "INSERT OR REPLACE INTO sources(id,data) VALUES('playback-notifications',?1)",
                                {text});
  }));
  ASSERT_TRUE(saved) << saved.error().message;
  edit(event, [](Job& job) { job.source_id = "playback-notifications"; });
  EXPECT_EQ(act(event, "play_original"), "ok");
  ASSERT_TRUE(runtime()->manual_grant);
  EXPECT_EQ(stored(*runtime()->manual_grant).event_ids, stored(event).event_ids);

  const auto over = make_job([](Job& job) {
    job.kind = "event";
    job.original_text = std::string(10'001, 'x');
  });
  EXPECT_EQ(act(over, "play_original"), "原文超过手动播报预算，完整正文已保留；请使用简报与详细要点");
  EXPECT_EQ(act(make_job(), "play_original"), "请从原消息中选择播放原文");
  set_current(event);
  EXPECT_EQ(act(over, "play_original"), "请先结束当前播放");
}

// The original read out again never holds a code of its message: neither
// the one the message labels nor one TOVU found named (kept back with its
// event); it says a word for a code in the window's language where each
// stood. The new item's title shows them masked, while the message's own
// original keeps them. A mail's sender is named by name alone, in English
// in an English reading; entities are read as their characters and a link
// by its words.
TEST_F(JobActions, PlayOriginalSaysTheCodeInPlaceOfEachCodeOfItsMessage) {
  const auto event_of = [&](const std::string& title, const std::string& body, std::vector<std::string> kept_codes) {
    const auto event = make_job(
        [&](Job& job) {
          job.kind = "event";
          job.title = title;
          job.original_text = body;
        },
        body);
    const std::string event_id = stored(event).event_ids.front();
    auto kept = run(core().db().call([event_id, kept_codes](storage::db::Connection& connection) {
      return storage::db::withheld_codes::add_for_event(connection, event_id, kept_codes);
    }));
    EXPECT_TRUE(kept) << kept.error().message;
    return event;
  };
  const std::string login =
      "发件人：Example Login <no-reply@example.com>\n登录验证码：482913。Kod: 551219\n请在10分钟内完成登录。";
  const std::string sign_in = "Use this code to finish signing in:\n551294\nIt expires in 10 minutes.";
  const std::string laid_out =
      "发件人：Velmora <no-reply@velmora.example>\nYour code: G-482913\n[Help](<https://help.example/a?b=1>) &middot; "
      "Privacy";
  const auto login_event = event_of("Kod: 551219", login, {"551219"});
  const auto sign_in_event = event_of("Your sign-in code 551294", sign_in, {"551294"});
  const auto laid_out_event = event_of("Sign in", laid_out, {});
  struct Case {
    std::string event;
    std::string language;
    std::string spoken;
    std::string title;
  };
  const Case cases[] = {
      {login_event, "zh", "发件人：Example Login\n登录验证码：验证码。Kod: 验证码\n请在10分钟内完成登录。",
       "原文 · Kod: ••••••"},
      {login_event, "en", "From: Example Login\n登录验证码：the code。Kod: the code\n请在10分钟内完成登录。",
       "原文 · Kod: ••••••"},
      {laid_out_event, "en", "From: Velmora\nYour code: the code\nHelp · Privacy", "原文 · Sign in"},
      {sign_in_event, "en", "Use this code to finish signing in:\nthe code\nIt expires in 10 minutes.",
       "原文 · Your sign-in code ••••••"},
      {sign_in_event, "zh", "Use this code to finish signing in:\n验证码\nIt expires in 10 minutes.",
       "原文 · Your sign-in code ••••••"},
  };
  for (const Case& c : cases) {
    core().settings().lock_anyway()->output_language = c.language;
    reset();
    EXPECT_EQ(act(c.event, "play_original"), "ok") << c.language;
    ASSERT_TRUE(runtime()->manual_grant);
    const Job item = stored(*runtime()->manual_grant);
    EXPECT_EQ(item.text, c.spoken) << c.language;
    EXPECT_EQ(item.title, c.title) << c.language;
    for (const std::string& text : {item.text, item.original_text, item.title}) {
      for (const char* code : {"482913", "551219", "551294"}) EXPECT_EQ(text.find(code), std::string::npos) << text;
      EXPECT_EQ(item.text.find("no-reply@"), std::string::npos) << item.text;
    }
  }
  core().settings().lock_anyway()->output_language = "zh";
  EXPECT_EQ(stored(login_event).original_text, login);
  EXPECT_EQ(stored(sign_in_event).original_text, sign_in);
}

}  // namespace
}  // namespace tovu::app::core::playback
