// One message opened: its detail, the pages of its events within the count
// and byte bounds, and the windows of its original text, each follow-up
// tied to the revision the detail showed.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "storage/db/queries/messages.h"
#include "storage/db/queries/queries_fixture.h"

namespace {

namespace queries = tovu::storage::db::queries;
using tovu::domain::model::jobs::EventRecord;
using tovu::domain::model::jobs::Job;
using tovu::testing::await;
using tovu::testing::compact;
using tovu::testing::event_record;

// The count is in pieces, not bytes: 32000 times "原", three bytes in UTF-8, makes 96000 bytes. The
// window tests rely on this to show that the limit counts characters. A count of 0 gives the empty
// text.
std::string chars(const std::string& piece, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += piece;
  return out;
}

// job_of stores the events but hands the job back unstored, so a test can still change it and must
// then put it itself. page and detail_error turn failures into text that a table can compare,
// while detail is for jobs expected to open.
class MessageDetail : public tovu::testing::QueriesTest {
 protected:
  // A job at revision 500 made of the given events (stored with them).
  Job job_of(const std::string& id, std::vector<EventRecord> events) {
    Job job = message(id, 100, "spoken");
    // A follow-up must name this updated_at as its revision. page defaults to the same 500, and
    // the tables use 499 and 501 for a client whose detail no longer matches.
    job.updated_at = 500;
    // The order of event_ids fixes the positions that pages count from 0.
    for (auto& event : events) {
      job.event_ids.push_back(event.id);
      put_event(event);
    }
    return job;
  }
  // The event ids of a page, then "next=<n>" or "next=null"; or the failure.
  std::string page(const std::string& id, std::uint64_t at, std::int64_t revision = 500) {
    auto events = await(db().message_events(id, at, revision));
    if (!events) return events.error().message;
    std::string out;
    for (const auto& event : events->events) out += event.id + " ";
    return out + (events->next ? "next=" + std::to_string(*events->next) : "next=null");
  }
  tovu::json::Value detail(const std::string& id) {
    auto answer = await(db().message_detail(id));
    // GoogleTest reports the thrown message as a failure of the running test; a fatal ASSERT can't
    // be used in a helper that returns a value.
    if (!answer) throw std::runtime_error(answer.error().message);
    return *answer;
  }
  std::string detail_error(const std::string& id) {
    auto answer = await(db().message_detail(id));
    return answer ? "ok" : answer.error().message;
  }
};

TEST_F(MessageDetail, AJobWithoutEventsShowsItsOriginalInWindows) {
  // One window holds 32000 characters. At exactly that length nothing is left and the next offset
  // is null; one more character leaves a second window that starts at 32000.
  const struct {
    std::size_t length;
    const char* original_next;
  } cases[] = {{0, "null"}, {32000, "null"}, {32001, "32000"}};
  for (const auto& c : cases) {
    const std::string id = "j" + std::to_string(c.length);
    Job job = job_of(id, {});
    job.original_text = chars("原", c.length);
    put(job);
    auto shown = detail(id);
    EXPECT_EQ(compact(shown["events"]), "[]");
    EXPECT_EQ(compact(shown["events_next"]), "null");
    EXPECT_EQ(compact(shown["original_next"]), c.original_next);
    EXPECT_EQ(compact(shown["revision"]), "500");
    EXPECT_EQ(*shown["job"]["original_text"].as_string(), chars("原", std::min<std::size_t>(c.length, 32000)));
    EXPECT_EQ(compact(shown["job"]["original_available"]), c.length > 0 ? "true" : "false");
    EXPECT_EQ(compact(shown["job"]["detail_loaded"]), "true");
  }
}

TEST_F(MessageDetail, TextWindowsFollowTheOffsetUpToTheLargestOne) {
  Job job = job_of("j", {});
  job.original_text = chars("a", 32001);
  put(job);
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  // Offsets from 2^63 on no longer fit a signed 64-bit integer, and kMax - 31999 plus a window of
  // 32000 wraps round to 0. Such offsets must read as past the end, with empty text and no next
  // window, rather than start again at the front.
  constexpr std::uint64_t k2p63 = std::uint64_t{1} << 63;
  const struct {
    std::uint64_t offset;
    std::int64_t revision;
    std::string text;
    std::string next;
  } cases[] = {
      {0, 500, chars("a", 32000), "32000"},
      {32000, 500, "a", "null"},
      {32001, 500, "", "null"},
      {1'000'000, 500, "", "null"},
      {k2p63 - 2, 500, "", "null"},
      {k2p63 - 1, 500, "", "null"},
      {k2p63, 500, "", "null"},
      {kMax - 31999, 500, "", "null"},
      {kMax, 500, "", "null"},
      {0, 499, "CONTENT_CHANGED", ""},
      {kMax, 501, "CONTENT_CHANGED", ""},
  };
  for (const auto& c : cases) {
    auto window = await(db().message_text("j", c.offset, c.revision));
    // In a failing row `text` holds the expected message and `next` is not looked at. The last row
    // combines a wrong revision with an offset far past the end: the change is still what gets
    // reported.
    if (!window) {
      EXPECT_EQ(window.error().message, c.text) << c.offset;
      continue;
    }
    EXPECT_EQ(window->text, c.text) << c.offset;
    EXPECT_EQ(compact(window->to_json()["next"]), c.next) << c.offset;
    EXPECT_EQ(window->revision, 500);
  }
  Job exact = job_of("exact", {});
  exact.original_text = chars("字", 32000);
  put(exact);
  auto whole = await(db().message_text("exact", 0, 500));
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->text, exact.original_text);
  EXPECT_FALSE(whole->next);
  EXPECT_EQ(await(db().message_text("missing", 0, 500)).error().message, "Query returned no rows");
}

TEST_F(MessageDetail, EventPagesArePositionsOfTheJobAsTheClientSawIt) {
  put(job_of("j", {event_record("e1", 1), event_record("e2", 2), event_record("e3", 3)}));
  Job deleted = job_of("deleted", {});
  deleted.deleted = true;
  put(deleted);
  // A position equal to the number of events is a valid, empty end page, so 3 answers next=null
  // while 4 is refused. The revision is compared first: position 4 with revision 501 gives
  // CONTENT_CHANGED, not the cursor error. A deleted job answers like a missing one.
  const struct {
    const char* id;
    std::uint64_t at;
    std::int64_t revision;
    std::string answer;
  } cases[] = {
      {"j", 0, 500, "e1 next=1"},
      {"j", 1, 500, "e2 next=2"},
      {"j", 2, 500, "e3 next=null"},
      {"j", 3, 500, "next=null"},
      {"j", 4, 500, "Invalid source cursor"},
      {"j", std::numeric_limits<std::uint64_t>::max(), 500, "Invalid source cursor"},
      {"j", 0, 499, "CONTENT_CHANGED"},
      {"j", 4, 501, "CONTENT_CHANGED"},
      {"missing", 0, 500, "Query returned no rows"},
      {"deleted", 0, 500, "Query returned no rows"},
  };
  for (const auto& c : cases) EXPECT_EQ(page(c.id, c.at, c.revision), c.answer) << c.id << " " << c.at;

  auto shown = detail("j");
  // The detail already brings the first page, so the follow-up starts at position 1.
  EXPECT_EQ(compact(shown["events_next"]), "1");
  EXPECT_EQ(*shown["job"]["original_text"].as_string(), "");  // the events carry the content
}

TEST_F(MessageDetail, NotificationEventsComeInTensWithinTheByteBound) {
  std::vector<EventRecord> events;
  for (int i = 0; i < 25; ++i) {
    auto event = event_record("n" + std::to_string(i), i);
    event.source_kind = "";  // filled from the source
    event.source_id = "notes";
    events.push_back(event);
  }
  sql(R"(INSERT INTO sources(id,data) VALUES('notes','{"kind":"notification"}'))");
  put(job_of("j", events));
  // The part after the last space is the cursor. With 25 events the cursors run 10, 20 and null,
  // the last page holding the remaining five.
  EXPECT_EQ(page("j", 0).substr(page("j", 0).rfind(' ') + 1), "next=10");
  EXPECT_EQ(page("j", 10).substr(page("j", 10).rfind(' ') + 1), "next=20");
  EXPECT_EQ(page("j", 20), "n20 n21 n22 n23 n24 next=null");

  // A source that is gone leaves the kind empty: pages of one.
  auto orphan = event_record("o1", 1);
  orphan.source_kind = "";
  orphan.source_id = "gone";
  put(job_of("orphans", {orphan, event_record("o2", 2)}));
  EXPECT_EQ(page("orphans", 0), "o1 next=1");

  // Titles and bodies over 256000 bytes: the first event alone, the next
  // one starts the following page.
  auto big = event_record("big", 1);
  big.source_kind = "notification";
  big.body = std::string(300'000, 'b');
  auto small = event_record("small", 2);
  small.source_kind = "notification";
  auto filler = event_record("fill", 3);
  filler.source_kind = "notification";
  filler.body = std::string(256'000, 'f');
  // The event that would take a page over the bound waits for the next one: "small" has room, but
  // "fill" brings 256000 bytes of body by itself. An event too large on its own is still sent, or
  // the cursor could not get past it.
  put(job_of("sizes", {big, small, filler, event_record("last", 4)}));
  EXPECT_EQ(page("sizes", 0), "big next=1");
  EXPECT_EQ(page("sizes", 1), "small next=2");
  EXPECT_EQ(page("sizes", 2), "fill next=3");
  EXPECT_EQ(page("sizes", 3), "last next=null");
}

TEST_F(MessageDetail, PresentationsGoWithTheirEvents) {
  // One event, one presentation without an event id: shown with it.
  Job single = job_of("single", {event_record("s1", 1)});
  // The fields are event id, title, sender and body. With a single event in the job, the empty id
  // leaves no doubt where the presentation belongs.
  single.mail_presentations = {{"", "Übersetzt", "Sender", "Body"}};
  put(single);
  auto page_of_one = await(db().message_events("single", 0, 500));
  ASSERT_TRUE(page_of_one);
  ASSERT_EQ(page_of_one->presentations.size(), 1u);
  EXPECT_EQ(page_of_one->presentations[0].title, "Übersetzt");
  EXPECT_EQ(page_of_one->presentations[0].body, "Body");

  // The stored presentation belongs to an event of a later page: the
  // detail carries it without its body.
  Job later = job_of("later", {event_record("l1", 1), event_record("l2", 2)});
  later.mail_presentations = {{"l2", "Second", "Sender", "Long body"}};
  put(later);
  auto shown = detail("later");
  EXPECT_EQ(compact(shown["job"]["mail_presentations"]),
            R"([{"body":"","event_id":"l2","sender":"Sender","title":"Second"}])");
  EXPECT_EQ(compact(shown["job"]["presentation_count"]), "1");
  // Position 1 is l2, so this page brings the body that the detail left blank.
  auto second = await(db().message_events("later", 1, 500));
  ASSERT_TRUE(second);
  ASSERT_EQ(second->presentations.size(), 1u);
  EXPECT_EQ(second->presentations[0].body, "Long body");
  EXPECT_EQ(compact(second->to_json()).substr(0, 10), R"({"events":)");
}

TEST_F(MessageDetail, TheProjectionHidesJobsAndMarksMixedEvents) {
  put(job_of("mixed", {event_record("m1", 1)}));
  put(job_of("hidden", {}));
  // The first set hides jobs, the second marks events as mixed. A hidden job is refused with a
  // message of its own, unlike a missing one; a mixed event keeps its place in the job, but fixed
  // notices replace its title and body.
  install_visibility({"hidden"}, {"m1"});
  EXPECT_EQ(detail_error("hidden"), "Message hidden by current policy");
  auto shown = detail("mixed");
  auto& first = (*shown["events"].as_array())[0];
  EXPECT_EQ(*first["title"].as_string(), "需要核对的历史邮件");
  EXPECT_EQ(*first["body"].as_string(),
            "部分原始成员已按邮件类型隐藏，请查看原文核对其余事项。");
  EXPECT_EQ(detail_error("missing"), "Query returned no rows");
}

}  // namespace
