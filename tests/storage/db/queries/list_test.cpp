// The message list: bounds, the three search statements, filters, keyset
// paging with the scan budget, excerpts and the reduced list items, the
// codes they mask and that no search finds; the summaries of chosen jobs,
// the snapshot's job list and the last completed message.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "domain/query/queries.h"
#include "storage/db/connection.h"
#include "storage/db/queries/list.h"
#include "storage/db/queries/queries_fixture.h"
#include "storage/db/withheld_codes.h"

namespace {

namespace db = tovu::storage::db;
namespace queries = tovu::storage::db::queries;
using tovu::domain::model::jobs::Job;
using tovu::testing::await;
using tovu::testing::compact;
using tovu::testing::quoted;

// Counts pieces, not bytes, so the excerpt cases can be written in characters whatever their UTF-8
// length.
std::string repeated(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// list gives the raw page for checks on single fields; ids flattens a page, its cursor or its
// error message into one string, so one comparison covers the rows, their order and whether more
// follow.
class MessageList : public tovu::testing::QueriesTest {
 protected:
  tovu::Result<queries::MessagePage> list(queries::MessageQuery query) {
    return await(db().list_messages(std::move(query)));
  }
  // The ids of the page, then "next=<created_at>,<id>" or "next=null".
  std::string ids(queries::MessageQuery query) {
    auto page = list(std::move(query));
    if (!page) return page.error().message;
    std::string out;
    for (const auto& item : page->items) out += item.id + " ";
    // The cursor is the pair of created_at and id of a row, written as "next=16,j0006"; the id is
    // needed because several rows can share a time.
    out += page->next ? "next=" + std::to_string(page->next->first) + "," + page->next->second
                      : "next=null";
    return out;
  }
  // Limit, view and filters stay unset, so a search made here runs with the defaults.
  static queries::MessageQuery search(const std::string& term) {
    queries::MessageQuery query;
    query.search = term;
    return query;
  }
};

TEST_F(MessageList, QueriesOutsideTheBoundsTouchNothing) {
  // A limit may be 1 to 100 and a search up to 256 bytes; the text is measured as given, so 257
  // spaces are refused although a blank search means no search. Replacing three letters by "邮",
  // three bytes in UTF-8, keeps that row at 256 bytes. View names are matched with their case:
  // "All" is refused.
  const struct {
    std::optional<std::uint64_t> limit;
    std::optional<std::string> search;
    std::optional<std::string> view;
    bool accepted;
  } cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, true},
      {0, std::nullopt, std::nullopt, false},
      {1, std::nullopt, std::nullopt, true},
      {100, std::nullopt, std::nullopt, true},
      {101, std::nullopt, std::nullopt, false},
      {std::nullopt, std::string(256, ' '), std::nullopt, true},
      {std::nullopt, std::string(257, ' '), std::nullopt, false},
      {std::nullopt, std::string(256, 'a').replace(0, 3, "邮"), std::nullopt, true},
      {std::nullopt, std::nullopt, "history", true},
      {std::nullopt, std::nullopt, "pending", true},
      {std::nullopt, std::nullopt, "unhandled", true},
      {std::nullopt, std::nullopt, "all", true},
      {std::nullopt, std::nullopt, "All", false},
  };
  for (const auto& c : cases) {
    queries::MessageQuery query;
    query.limit = c.limit;
    query.search = c.search;
    query.view = c.view;
    const std::string outcome = tovu::testing::outcome(list(query));
    // The refusal is matched by its beginning, leaving the rest of the message free to change.
    EXPECT_TRUE(c.accepted ? outcome == "ok" : outcome.starts_with("Invalid message query bounds: ")) << outcome
        << c.limit.value_or(0) << " " << c.search.value_or("").size() << " " << c.view.value_or("");
  }
}

TEST_F(MessageList, TheSearchUsesThePhraseIndexTheSubstringScanOrNothing) {
  // The created_at values fall from 5 to 1, which fixes the order of the answers: the newest comes
  // first. "costs 55 more" is there to catch a percent sign or underscore taken as a LIKE
  // wildcard, since "5%" or "5_" would then match it too.
  Job percent = message("percent", 5, "costs 5% more");
  Job digits = message("digits", 4, "costs 55 more");
  Job quoted_text = message("quoted", 3, "he said \"stop now\" twice");
  Job capital = message("capital", 2, "Éclair ready");
  Job cjk = message("cjk", 1, "明天下午开会讨论预算");
  put_all({percent, digits, quoted_text, capital, cjk});
  const struct {
    std::string term;
    std::string answer;
  } cases[] = {
      {"5%", "percent next=null"},            // the percent sign is no wildcard
      {"5_", "next=null"},                    // nor is the underscore
      {"costs", "percent digits next=null"},  // three characters or more: the phrase index
      {"\"stop now\"", "quoted next=null"},   // one phrase, inner quotes doubled
      {"é", "capital next=null"},             // short terms are lowered as Unicode
      {"ÉCLAIR", "capital next=null"},
      {"开会", "cjk next=null"},
      {"下午开会", "cjk next=null"},
      {"   ", "percent digits quoted capital cjk next=null"},
  };
  for (const auto& c : cases) EXPECT_EQ(ids(search(c.term)), c.answer) << c.term;

  // White space alone counts as no search: the whole list comes back, and without a term there is
  // no hit to make an excerpt from.
  auto blank = list(search("   "));
  ASSERT_TRUE(blank);
  EXPECT_FALSE(blank->items[0].search_excerpt);
  auto hit = list(search("开会"));
  ASSERT_TRUE(hit);
  // The title and the source name are the ones message gives a job by default; the parts are
  // joined by " · ".
  EXPECT_EQ(hit->items[0].search_excerpt, "title · 明天下午开会讨论预算 · Source");
}

TEST_F(MessageList, AHitInAnEventGivesThatEventsExcerpt) {
  // The lambda is called on the spot, so the event is complete before it is stored.
  put_event([] {
    auto event = tovu::testing::event_record("e1", 1);
    event.title = "Invoice";
    event.body = "the amount is 4711 euro";
    event.source = "Billing";
    return event;
  }());
  auto event = tovu::testing::event_record("mixed", 1);
  event.body = "4711 as well";
  put_event(event);
  Job job = message("j", 10, "a summary");
  // The ids are tried against three kinds of event: one without a record, one marked mixed whose
  // body also holds "4711", and one that may be shown. The excerpt has to come from the third, or
  // text withheld by the projection would reach the list.
  job.event_ids = {"missing", "mixed", "e1"};
  put_all({job});
  install_visibility({}, {"mixed"});
  auto page = list(search("4711"));
  ASSERT_TRUE(page);
  ASSERT_EQ(page->items.size(), 1u);
  EXPECT_EQ(page->items[0].search_excerpt, "Invoice · the amount is 4711 euro · Billing");
  // The count is taken from the job's event ids, so the missing and the mixed event are included.
  EXPECT_EQ(page->items[0].member_count, 3u);
}

// A title made from the start of its text is the text's own beginning:
// the excerpt shows it once, never glued to the text it was cut from.
TEST_F(MessageList, AnExcerptKeepsTitleTextAndSourceApart) {
  const std::string text = "External app check: the nightly export has failed again";
  Job job = message("cut", 1, text);
  job.title = text.substr(0, 44);  // "External app check: the nightly export has f"
  job.source_name = "TOVU Agent";
  // The word is in both title and text here, but the title is not the beginning of the text, so
  // both parts stay. The empty source name must not leave a separator at the end.
  Job titled = message("titled", 2, "the build failed");
  titled.title = "Build";
  titled.source_name = "";
  put_all({job, titled});
  auto page = list(search("export"));
  ASSERT_TRUE(page) << page.error().message;
  ASSERT_EQ(page->items.size(), 1u);
  EXPECT_EQ(page->items[0].search_excerpt, text + " · TOVU Agent");
  page = list(search("build"));
  ASSERT_TRUE(page) << page.error().message;
  ASSERT_EQ(page->items.size(), 1u);
  EXPECT_EQ(page->items[0].search_excerpt, "Build · the build failed");
  // An empty part takes its separator with it, and a title equal to the text appears once.
  EXPECT_EQ(queries::excerpt_parts("", "text", "Source"), "text · Source");
  EXPECT_EQ(queries::excerpt_parts("Same", "Same", ""), "Same");
}

TEST_F(MessageList, ExcerptsStartThirtyCharactersBeforeTheHit) {
  std::string long_text;
  for (int i = 0; i < 1000; ++i) long_text += static_cast<char>('a' + i % 26);
  // The digits are unique in a text of letters, so the hit is at 100. The excerpt starts 30
  // characters earlier, at 70, and runs for 180, which leaves text on both sides and so a mark at
  // both ends.
  long_text.replace(100, 3, "123");
  // One word of 1000 characters: cut where it falls, marked as cut.
  std::string expected_long = "…" + long_text.substr(70, 180) + "…";
  // Words of a spaced script are cut whole: the excerpt of "word10" in
  // "word00 word01 …" would begin inside "word05" and end inside "word31".
  std::string words;
  std::string expected_words = "…";
  for (int i = 0; i < 60; ++i) {
    char word[8];
    std::snprintf(word, sizeof word, "word%02d", i);
    // A word and its space take seven characters, so word10 starts at 70 and the cut falls at 40,
    // on the last character of word05. The 180 characters end before 220, inside word31, which
    // starts at 217. Both broken words go, and word06 to word30 remain.
    words += std::string(i ? " " : "") + word;
    if (i >= 6 && i <= 30) expected_words += std::string(i > 6 ? " " : "") + word;
  }
  expected_words += "…";
  std::string cjk;
  for (int i = 0; i < 100; ++i) cjk += "字";
  cjk += "目标";
  for (int i = 0; i < 200; ++i) cjk += "尾";
  std::string expected_cjk = "…";
  for (int i = 0; i < 30; ++i) expected_cjk += "字";
  expected_cjk += "目标";
  // The 180 characters are 30 before the hit, 2 of the hit and 148 after it. Without spaces there
  // is no word to keep whole, so the text is cut right there.
  for (int i = 0; i < 148; ++i) expected_cjk += "尾";
  expected_cjk += "…";
  const struct {
    std::string text;
    std::string term;
    std::string excerpt;
  } cases[] = {
      {"0123456789needle and more", "needle", "0123456789needle and more"},
      {long_text, "123", expected_long},
      {words, "word10", expected_words},
      // A cut inside the word that holds the hit goes back to its start.
      {repeated("x", 25) + " prefix" + repeated("y", 40) + "needle", "needle",
       "…prefix" + repeated("y", 40) + "needle"},
      // White space and the parts' separator are dropped at a cut.
      {repeated("字", 3) + " · " + repeated("尾", 27) + "目标", "目标", "…" + repeated("尾", 27) + "目标"},
      {cjk, "目标", expected_cjk},
      // Where lowering shortens the text ("ẞ", 3 bytes, lowers to "ß", 2),
      // the hit's byte position is counted off in characters of the text
      // itself: 200 bytes are reached after 67 of them.
      {repeated("ẞ", 100) + "hit", "hit", "…" + repeated("ẞ", 63) + "hit"},
      {"no such thing", "zzz", "no such thing"},
      {"", "a", ""},
  };
  // In the "prefix" case the hit is at 72 and the cut at 42, among the y's, so it moves back to
  // 26, where the word begins. In the separator case the hit is at 33 and the cut at 3, right on "
  // · ", which is dropped. For "ẞ" the lowered hit is at byte 200; 67 characters of three bytes
  // reach it, the cut falls at 37, and 63 of the 100 remain. Without a hit the excerpt begins at
  // the start of the text.
  for (const auto& c : cases) EXPECT_EQ(queries::excerpt(c.text, c.term), c.excerpt) << c.term;
}

TEST_F(MessageList, PagesGoOnAfterTheCursorWithoutLosingEqualTimes) {
  std::vector<Job> jobs;
  for (int i = 0; i < 130; ++i) {
    char id[8];
    // The zero padding makes the order of the ids as text the same as their numeric order, which
    // the descending checks depend on.
    std::snprintf(id, sizeof id, "j%03d", i);
    jobs.push_back(message(id, 1000 + i / 2));  // pairs share created_at
  }
  put_all(jobs);
  queries::MessageQuery query;
  std::vector<std::string> seen;
  std::vector<std::size_t> sizes;
  // The same query is sent again with just the cursor changed, until a page has no next. No limit
  // is set, so the sizes also show the default of 50.
  for (;;) {
    auto page = list(query);
    ASSERT_TRUE(page);
    sizes.push_back(page->items.size());
    for (const auto& item : page->items) seen.push_back(item.id);
    if (!page->next) break;
    // The cursor names the last item handed out, and the following page starts strictly after it;
    // a cursor on the first unseen row would lose that row.
    EXPECT_EQ(*page->next, (queries::Cursor{page->items.back().created_at, page->items.back().id}));
    query.before = page->next;
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{50, 50, 30}));
  ASSERT_EQ(seen.size(), 130u);
  EXPECT_EQ(seen[0], "j129");
  EXPECT_EQ(seen[1], "j128");  // same created_at: id descending
  EXPECT_EQ(seen[129], "j000");

  // The pages of 50 above end between two pairs, so they don't test a split pair. Here the cursor
  // stands on j129, whose partner j128 has the same time 1064: comparing the time alone would skip
  // it.
  queries::MessageQuery one;
  one.limit = 1;
  one.before = queries::Cursor{1064, "j129"};
  EXPECT_EQ(ids(one), "j128 next=1064,j128");
}

TEST_F(MessageList, HiddenRowsUseUpTheBudgetAndMoveTheCursor) {
  std::vector<Job> jobs;
  std::set<std::string> hidden;
  for (int i = 0; i < 1030; ++i) {
    char id[8];
    std::snprintf(id, sizeof id, "j%04d", i);
    jobs.push_back(message(id, 10 + i));
    // Of the 1030 jobs, j0006 to j1029 are hidden, exactly the 1024 rows that one plain page may
    // read.
    if (i >= 6) hidden.insert(id);  // the 1024 newest
  }
  put_all(jobs);
  install_visibility(hidden);
  // 1024 rows read, all hidden: an empty page that goes on after the last.
  EXPECT_EQ(ids({}), "next=16,j0006");
  // Carrying on from the cursor of the empty page reaches the six visible rows. A client must
  // therefore go by the cursor and not take an empty page for the end of the list.
  queries::MessageQuery rest;
  rest.before = queries::Cursor{16, "j0006"};
  EXPECT_EQ(ids(rest), "j0005 j0004 j0003 j0002 j0001 j0000 next=null");
  // Searching reads up to 4096 rows and finds them on the first page.
  EXPECT_EQ(ids(search("title")), "j0005 j0004 j0003 j0002 j0001 j0000 next=null");
}

TEST_F(MessageList, FiltersAndViews) {
  // The times fall from 10 to 4 in the order the jobs are written here, so the expected lists
  // below keep that order.
  Job queued = message("queued", 10);
  queued.status = "queued";
  Job handled = message("handled", 9);
  handled.status = "queued";
  handled.handled = true;
  Job archived = message("archived", 8);
  archived.status = "completed";
  archived.archived = true;
  Job expiring = message("expiring", 7);
  expiring.status = "queued";
  // One millisecond after the epoch is long past, so the job has run out although its status still
  // says "queued". The status filter goes on listing it, while the pending view leaves it out.
  expiring.expires_at = 1;
  Job later = message("later", 6);
  later.status = "failed";
  later.expires_at = 4'102'444'800'000;  // 2100
  Job expired = message("expired", 5);
  expired.status = "expired";
  Job other_source = message("other", 4);
  // The job has one source of its own and another through its event; the source filter finds it by
  // either.
  other_source.source_id = "elsewhere";
  other_source.event_ids = {"ev"};
  auto event = tovu::testing::event_record("ev", 1);
  event.source_id = "via-event";
  put_event(event);
  put_all({queued, handled, archived, expiring, later, expired, other_source});
  // The record's status decides "expired", not the column.
  sql("UPDATE jobs SET status='queued' WHERE id='expired'");

  // Takes a function that fills in a fresh query, so that no filter carries over from one check to
  // the next.
  const auto with = [](auto set) {
    queries::MessageQuery query;
    set(query);
    return query;
  };
  EXPECT_EQ(ids(with([](auto& q) { q.status = "expired"; })), "expired next=null");
  EXPECT_EQ(ids(with([](auto& q) { q.status = "queued"; })), "queued handled expiring next=null");
  EXPECT_EQ(ids(with([](auto& q) { q.handled = true; })), "handled next=null");
  EXPECT_EQ(ids(with([](auto& q) { q.archived = true; })), "archived next=null");
  EXPECT_EQ(ids(with([](auto& q) { q.archived = false; q.handled = false; q.limit = 3; })),
            "queued expiring later next=6,later");
  // A job can be in more than one view: "later" has failed but not run out, so it is both pending
  // and history. The unhandled view drops just the handled job and keeps archived and expired
  // ones.
  EXPECT_EQ(ids(with([](auto& q) { q.view = "pending"; })), "queued later other next=null");
  EXPECT_EQ(ids(with([](auto& q) { q.view = "unhandled"; })),
            "queued archived expiring later expired other next=null");
  EXPECT_EQ(ids(with([](auto& q) { q.view = "history"; })), "archived later next=null");
  EXPECT_EQ(ids(with([](auto& q) { q.source_id = "via-event"; })), "other next=null");
  EXPECT_EQ(ids(with([](auto& q) { q.source_id = "elsewhere"; })), "other next=null");
}

TEST_F(MessageList, ItemsAreReducedJobs) {
  // "one" goes over the limits of a list item: its title of 310 is cut to 300 and its original of
  // 500 to a preview of 240. "two" carries two presentations where "one" has a single one, because
  // the list treats these cases differently.
  Job one = message("one", 3);
  one.title = std::string(310, 't');
  one.original_text = std::string(500, 'o');
  one.event_ids = {"a", "b"};
  one.summary_event_ids = {"a"};
  one.mail_presentations = {{"a", "Title", "Sender", "Body"}};
  one.content.stage = "ready";
  one.content.completed_steps = 4;
  one.content.input_key = "key";
  Job two = message("two", 2, std::string(300, 'x'));
  two.mail_presentations = {{"a", "A", "S", "B"}, {"b", "B", "S", "B"}};
  one.delivery_mode = "subtitle_only";
  Job replay = message("replay", 1);
  // The replay is not a row of its own, but its delivery mode still decides how a run of it counts
  // in the history of "one".
  replay.replay_of = "one";
  replay.delivery_mode = "subtitle_only";
  Job deleted = message("deleted", 1);
  deleted.deleted = true;
  Job member = message("member", 1);
  Job hidden = message("hidden", 1);
  put_all({one, two, replay, deleted, member, hidden});
  // Being a member of the briefing "one" takes this job out of the list. With the replay, the
  // deleted and the hidden job gone as well, two items are left.
  sql("INSERT INTO briefing_members(briefing_job_id,original_job_id,episode_id,ordinal) "
      "VALUES('one','member','episode',0)");
  install_visibility({"hidden"});
  // "one" was shown as captions by its own delivery and by a muted replay,
  // and heard once by a replay since gone (an open run counts for nothing).
  sql("INSERT INTO playback_runs VALUES('own','one','one','k',1,2,2),('muted','one','replay','k',3,4,4),"
      "('heard','one','gone','k',5,6,6),('open','one','replay','k',7,NULL,NULL)");

  auto page = list({});
  ASSERT_TRUE(page);
  ASSERT_EQ(page->items.size(), 2u);
  const auto& first = page->items[0];
  EXPECT_EQ(first.title.size(), 300u);
  EXPECT_EQ(first.preview, std::string(240, 'o'));
  EXPECT_EQ(first.member_count, 2u);
  const std::string json = compact(first.to_json());
  // Most entries are bare names that must not occur at all. For input_key the pair with its value
  // is searched, so the check is about the stored "key" and not about the field name.
  for (const char* gone : {"\"original_text\"", "\"event_ids\"", "\"summary_event_ids\"",
                           "\"speech\"", "\"input_key\":\"key\"", "completed_times", "last_success"}) {
    EXPECT_EQ(json.find(gone), std::string::npos) << gone;
  }
  // What a row names the message by: heard once, shown as captions twice;
  // the snapshot's row of the same message says the same.
  EXPECT_NE(json.find(R"("playback_history":{"captions":2,"successes":1})"), std::string::npos) << json;
  auto rows = await(db().message_summaries({"one"}));
  ASSERT_TRUE(rows) << rows.error().message;
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_NE(compact((*rows)[0].to_json()).find(R"("playback_history":{"captions":2,"successes":1})"), std::string::npos);
  // A single presentation stays in the item with its body blanked; the two of the second job are
  // left out altogether, as the empty array below shows.
  EXPECT_NE(json.find(R"("mail_presentations":[{"body":"","event_id":"a","sender":"Sender","title":"Title"}])"),
            std::string::npos);
  EXPECT_NE(json.find(R"("completed_steps":4)"), std::string::npos);
  EXPECT_NE(json.find(R"("detail_loaded":false)"), std::string::npos);
  EXPECT_NE(json.find(R"("search_excerpt":null)"), std::string::npos);
  EXPECT_NE(json.find("\"text\":\"" + std::string(240, 'o') + "\""), std::string::npos);
  const std::string second = compact(page->items[1].to_json());
  EXPECT_NE(second.find(R"("mail_presentations":[])"), std::string::npos);
  EXPECT_NE(second.find(R"("playback_history":{"captions":0,"successes":0})"), std::string::npos);
  EXPECT_EQ(page->items[1].preview, std::string(240, 'x'));
}

TEST_F(MessageList, AJobRefusedForHoldingACodeShowsNoOriginalText) {
  auto event = tovu::testing::event_record("mail", 1);
  event.title = "Your sign-in code";
  event.body = "Your code is 571204. It is valid for 5 minutes.";
  put_event(event);
  Job refused = message("refused", 5, "");
  refused.status = "failed";
  refused.error = "摘要包含验证码，未播报；请重试整理";
  refused.title = "Your sign-in code";
  refused.original_text = event.body;
  refused.event_ids = {"mail"};
  // The copy keeps the error and the event and changes the status. Its empty preview shows that
  // the recorded refusal decides, not the status "failed".
  Job retried = refused;  // refused once, waiting for its next summary
  retried.id = "retried";
  retried.created_at = 4;
  retried.status = "pending_summary";
  Job other = message("other", 3, "");
  other.status = "failed";
  other.error = "AI整理失败";
  other.original_text = "an original without a code";
  put_all({refused, retried, other});

  auto page = list({});
  ASSERT_TRUE(page) << page.error().message;
  ASSERT_EQ(page->items.size(), 3u);
  EXPECT_EQ(page->items[0].preview, "");
  EXPECT_EQ(page->items[1].preview, "");
  EXPECT_EQ(page->items[2].preview, "an original without a code") << "other failures keep their preview";
  auto by_code = list(search("571204"));
  ASSERT_TRUE(by_code) << by_code.error().message;
  EXPECT_TRUE(by_code->items.empty()) << "a masked code is no search key";
  // These words are in the event's body next to the code, so both jobs are found and their
  // excerpts are cut from the very text that holds it.
  auto searched = list(search("valid for"));
  ASSERT_TRUE(searched) << searched.error().message;
  ASSERT_EQ(searched->items.size(), 2u);
  for (const auto& item : searched->items) {
    // A missing excerpt counts as empty and passes. The message reads the optional directly, which
    // is fine because it is evaluated after a failure, when there was an excerpt to find the code
    // in.
    EXPECT_EQ(item.search_excerpt.value_or("").find("571204"), std::string::npos) << *item.search_excerpt;
  }
  auto summaries = await(db().message_summaries({"refused"}));
  ASSERT_TRUE(summaries) << summaries.error().message;
  ASSERT_EQ(summaries->size(), 1u);
  EXPECT_EQ(compact((*summaries)[0].to_json()).find("571204"), std::string::npos);
  // The snapshot hands out whole jobs, original text included, so the masking has to be checked on
  // that path too.
  auto jobs = await(db().visible_jobs());
  ASSERT_TRUE(jobs) << jobs.error().message;
  for (const Job& job : *jobs) {
    EXPECT_EQ(job.original_text.find("571204"), std::string::npos) << job.id;
  }
}

// Alerts whose code is masked, however it became known: kept for the mail
// before the job was written (a live decision), kept for the mail or for
// the event after it was written (a review's analysis, a summary saved
// later), or labelled by a mail settled as holding a code. No search
// finds one by its code or any part of its digits; its other words find it,
// its excerpt masked, and its row, summary and snapshot job mask the code.
// A number that is no masked code stays a search key.
TEST_F(MessageList, AMaskedCodeIsNoSearchKeyWheneverItBecameKnown) {
  sql("INSERT INTO mail_ledger(key,account,mailbox,uid_validity,uid) VALUES('m-live','a','INBOX',1,1),"
      "('m-review','a','INBOX',1,2)");
  // The event is stored at once, but the job is just returned; this lets a code be kept before or
  // after the job is written. The length of the city sets the time: Berlin gives 16, Paris 15 and
  // Rome 14, hence the order live, review, later. A null mail leaves the event without a mail
  // identity.
  const auto alert = [&](const std::string& id, const std::string& city, const char* mail) {
    auto event = tovu::testing::event_record("e-" + id, 1);
    event.title = "Security alert: new sign-in from " + city;
    event.body = "Security alert: new sign-in from " + city + ". If this was you, your code is 551266.";
    if (mail) event.mail_identity = mail;
    put_event(event);
    Job job = message(id, 10 + static_cast<std::int64_t>(city.size()), "A new sign-in from " + city + ".");
    job.title = "Your code is 551266";
    job.original_text = event.body;
    job.event_ids = {event.id};
    return job;
  };
  const auto keep = [&](std::function<tovu::Result<void>(db::Connection&)> add) {
    // The write runs on the database's thread inside a transaction. `add` is captured by value, so
    // that thread works on its own copy.
    auto kept = on_thread([add](db::Connection& c) { return db::transaction(c, [&] { return add(c); }); });
    ASSERT_TRUE(kept) << kept.error().message;
  };
  const std::vector<std::string> code = {"551266"};
  // This code is known before the job exists; the two calls after put_all add theirs to jobs
  // already written and indexed, whose rows must then be masked afterwards.
  keep([&](db::Connection& c) { return db::withheld_codes::add_for_mail(c, "m-live", code); });
  put_all({alert("live", "Berlin", "m-live"), alert("review", "Paris", "m-review"), alert("later", "Rome", nullptr)});
  keep([&](db::Connection& c) { return db::withheld_codes::add_for_mail(c, "m-review", code); });
  keep([&](db::Connection& c) { return db::withheld_codes::add_for_event(c, "e-later", code); });
  auto event = tovu::testing::event_record("e-settled", 1);
  event.title = "Sign in to Example";
  event.body = "Your verification code is 551266. It expires in Madrid time.";
  put_event(event);
  Job settled = message("settled", 5, "");
  settled.status = "skipped";
  // No code is kept for this job's event. The wait reason marks it as holding one, and the code
  // has to be masked on that ground alone.
  settled.wait_reason = "summary_holds_code";
  settled.title = "Sign in to Example";
  settled.original_text = event.body;
  settled.event_ids = {event.id};
  // "551" is also the start of the masked code. The invoice shows that such a number is still
  // found where it is ordinary text, without bringing the alerts along.
  put_all({settled, message("invoice", 1, "Invoice 551 is due.")});

  const struct {
    std::string term;
    std::string found;
  } cases[] = {
      {"551266", "next=null"},       {"55126", "next=null"},         {"51266", "next=null"},
      {"5512", "next=null"},         {"1266", "next=null"},          {"266", "next=null"},
      {"126", "next=null"},          {"66", "next=null"},            {"6", "next=null"},
      {"551", "invoice next=null"},  {"55", "invoice next=null"},    {"berlin", "live next=null"},
      {"paris", "review next=null"}, {"rome", "later next=null"},    {"madrid", "settled next=null"},
      {"sign-in", "live review later next=null"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ids(search(c.term)), c.found) << c.term;
    auto page = list(search(c.term));
    ASSERT_TRUE(page) << page.error().message;
    for (const auto& item : page->items) {
      // Prints the excerpts to the test log; nothing is checked by it.
      std::printf("MASKED_CODE_SEARCH term=\"%s\" item=%s excerpt=\"%s\"\n", c.term.c_str(), item.id.c_str(),
                  item.search_excerpt.value_or("").c_str());
      // Four digits are searched instead of six, so a code masked only in part fails as well. The
      // invoice's "551" is too short to match.
      EXPECT_EQ(compact(item.to_json()).find("5512"), std::string::npos) << c.term << ": " << compact(item.to_json());
      if (item.id != "invoice" && item.id != "settled") {
        EXPECT_NE(item.search_excerpt.value_or("").find("••••••"), std::string::npos) << c.term;
      }
    }
  }
  auto page = list({});
  ASSERT_TRUE(page) << page.error().message;
  ASSERT_EQ(page->items.size(), 5u);
  for (const auto& item : page->items) {
    EXPECT_EQ(compact(item.to_json()).find("5512"), std::string::npos) << compact(item.to_json());
  }
  auto summaries = await(db().message_summaries({"live", "review", "later", "settled"}));
  ASSERT_TRUE(summaries) << summaries.error().message;
  ASSERT_EQ(summaries->size(), 4u);
  for (const auto& item : *summaries) {
    EXPECT_EQ(compact(item.to_json()).find("5512"), std::string::npos) << compact(item.to_json());
  }
  auto jobs = await(db().visible_jobs());
  ASSERT_TRUE(jobs) << jobs.error().message;
  // The whole record is searched as text, because the code stands in the title as well as in the
  // original.
  for (const Job& job : *jobs) EXPECT_EQ(job.to_text().find("5512"), std::string::npos) << job.to_text();
  // Masking the answers would not be enough: a code left in the index could still be matched, so
  // the stored rows are checked directly.
  EXPECT_EQ(value("SELECT count(*) FROM jobs_fts WHERE content LIKE '%5512%'"), "0");
}

// A history indexed before its codes were masked is indexed again when the
// database opens: its rows mask the codes from then on.
TEST_F(MessageList, RowsIndexedBeforeTheMaskingAreMadeAgainAtOpen) {
  sql("INSERT INTO mail_ledger(key,account,mailbox,uid_validity,uid) VALUES('m1','a','INBOX',1,1)");
  auto event = tovu::testing::event_record("e1", 1);
  event.body = "Security alert: new sign-in from Berlin. If this was you, your code is 551266.";
  event.mail_identity = "m1";
  put_event(event);
  auto kept = on_thread([](db::Connection& c) { return db::withheld_codes::add_for_mail(c, "m1", {"551266"}); });
  ASSERT_TRUE(kept) << kept.error().message;
  Job job = message("alert", 10, "A new sign-in from Berlin.");
  job.event_ids = {"e1"};
  put_all({job});
  // The row and marker an older layout made: the text as stored.
  sql("DELETE FROM jobs_fts; DELETE FROM jobs_fts_indexed; INSERT INTO jobs_fts(job_id,content) "
      "VALUES('alert','title\na new sign-in from berlin.\nsource\nsecurity alert: new sign-in from berlin. If this "
      "was you, your code is 551266.'); INSERT INTO jobs_fts_indexed(rowid,job_id) SELECT rowid,job_id FROM "
      "jobs_fts; UPDATE meta SET value='5' WHERE key='fts5_index_version';");
  // Makes sure the plain code really is in the index before the database opens again; otherwise
  // the count of 0 at the end would prove nothing.
  ASSERT_EQ(value("SELECT count(*) FROM jobs_fts WHERE content LIKE '%551266%'"), "1");
  // The same file is closed and opened again, since the rows are made anew at open. The first
  // handle has to be closed before another takes its place.
  tovu::testing::close_database(*handle_);
  handle_.emplace(tovu::testing::open_database(file()));
  EXPECT_EQ(ids(search("551266")), "next=null");
  EXPECT_EQ(ids(search("berlin")), "alert next=null");
  EXPECT_EQ(value("SELECT count(*) FROM jobs_fts WHERE content LIKE '%551266%'"), "0");
}

TEST_F(MessageList, SummariesOfChosenJobsKeepTheirOrder) {
  Job deleted = message("deleted", 1);
  deleted.deleted = true;
  put_all({message("a", 1), message("b", 2), deleted, message("hidden", 3)});
  // The id is a number where a job needs text, so the row exists but can't be read as a job.
  sql("INSERT INTO jobs(id,source_id,status,created_at,ready_at,data) VALUES('broken','src','queued',1,1,'{\"id\":1}')");
  install_visibility({"hidden"});
  // Ids that are missing, deleted, unreadable or hidden are passed over without failing the call.
  // A caller can get fewer items than it asked for and must match them by id, not by position.
  auto items = await(db().message_summaries({"b", "missing", "deleted", "broken", "hidden", "a"}));
  ASSERT_TRUE(items) << items.error().message;
  std::string out;
  for (const auto& item : *items) out += item.id + " ";
  EXPECT_EQ(out, "b a ");
  auto none = await(db().message_summaries({}));
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST_F(MessageList, TheSnapshotListHoldsEveryVisibleJobNewestFirst) {
  Job replay = message("replay", 9);
  replay.replay_of = "a";
  put_all({message("a", 1), message("b", 3), message("hidden", 2), replay});
  install_visibility({"hidden"});
  auto jobs = await(db().visible_jobs());
  ASSERT_TRUE(jobs);
  ASSERT_EQ(jobs->size(), 2u);
  EXPECT_EQ((*jobs)[0].id, "b");
  EXPECT_EQ((*jobs)[1].id, "a");
  sql("INSERT INTO jobs(id,source_id,status,created_at,ready_at,data) VALUES('broken','src','queued',1,1,'{\"id\":1}')");
  // Here one unreadable row fails the whole list, unlike the summaries of chosen jobs, which pass
  // over it.
  EXPECT_FALSE(await(db().visible_jobs()));
}

TEST_F(MessageList, TheLastCompletedMessage) {
  // Gives the id, "none" when no job qualifies, or the error message, so a failed query can't be
  // mistaken for an empty answer.
  const auto last = [&] {
    auto id = await(db().last_completed_job_id());
    return id ? id->value_or("none") : id.error().message;
  };
  Job failed = message("failed", 1, "text");
  failed.status = "failed";
  Job blank = message("blank", 1, "   ");
  blank.status = "completed";
  blank.updated_at = 900;
  Job replay = message("replay", 1, "text");
  replay.status = "completed";
  replay.replay_of = "x";
  replay.updated_at = 900;
  // None of these may count: one failed, one has nothing but spaces as text, one is a replay. The
  // last two have the late time 900, so they would win over the jobs added below if they were let
  // in.
  put_all({failed, blank, replay});
  EXPECT_EQ(last(), "none");
  Job a = message("a", 1, "text");
  a.status = "completed";
  a.updated_at = 50;
  Job b = message("b", 1, "text");
  b.status = "completed";
  b.updated_at = 50;
  // Its time 99 is later than the 50 of the other two, and its id is larger, so it would be the
  // answer if deleted jobs were considered.
  Job deleted = message("z", 1, "text");
  deleted.status = "completed";
  deleted.updated_at = 99;
  deleted.deleted = true;
  put_all({a, b, deleted});
  EXPECT_EQ(last(), "b");  // equal times: the larger id
  // Without updated_at in the data the row's created_at orders it.
  sql("UPDATE jobs SET created_at=60, data=json_remove(data,'$.updated_at') WHERE id='a'");
  // Now 60 from the row stands against the 50 in the data of "b", so "a" wins on time although its
  // id is the smaller one.
  EXPECT_EQ(last(), "a");
}

}  // namespace
