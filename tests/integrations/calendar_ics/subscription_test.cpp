// The subscription's front door: the document check, the cache's lifetime,
// the address libcurl is handed, and one download from the HTTPS fake read
// into today's events.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "base/time/civil.h"
#include "domain/calendar_ics/address.h"
#include "integrations/calendar_ics/address.h"
#include "integrations/calendar_ics/cache.h"
#include "integrations/calendar_ics/document.h"
#include "integrations/calendar_ics/ics.h"
#include "integrations/services/http/client.h"
#include "support/fakes/http_server.h"

namespace tovu::integrations::calendar_ics {
namespace {

using namespace std::chrono_literals;

TEST(ValidateIcsDocument, AcceptsCompleteCalendarsAndNamesWhatIsWrong) {
  struct Case {
    std::string document;
    std::string message;  // empty: valid
  };
  // A byte order mark and blank lines before the calendar are skipped, letter case does not
  // matter, and text after the end is ignored. If the first line with content is something else,
  // the document is no calendar, even when one follows. A missing end, or no content at all,
  // counts as incomplete.
  const Case cases[] = {
      {"\xEF\xBB\xBF\r\n  \r\n\tbegin:vcalendar\r\nVERSION:2.0\r\nEnd:VCalendar  \r\n", ""},
      {"BEGIN:VCALENDAR\nEND:VCALENDAR\n<html>anything after the end</html>", ""},
      {"<!DOCTYPE html>\n<html><body>Sign in</body></html>\n", std::string(kNotCalendar)},
      {"VERSION:2.0\nBEGIN:VCALENDAR\nEND:VCALENDAR\n", std::string(kNotCalendar)},
      {"BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:cut", std::string(kIncompleteCalendar)},
      {"", std::string(kIncompleteCalendar)},
      {"\xEF\xBB\xBF \n\n", std::string(kIncompleteCalendar)},
  };
  for (const Case& c : cases) {
    auto checked = validate_ics_document(c.document);
    if (c.message.empty()) {
      EXPECT_TRUE(checked) << c.document;
    } else {
      ASSERT_FALSE(checked) << c.document;
      EXPECT_EQ(checked.error().message, c.message);
    }
  }
}

TEST(SubscriptionCache, EntryServesItsOwnKeyForLessThanFiveMinutes) {
  // The clock value is passed in, so the test can move five minutes ahead without sleeping.
  const auto stored = std::chrono::steady_clock::now();
  store_cached("key-a", "BEGIN:VCALENDAR", stored);
  EXPECT_EQ(cached("key-a", stored + 299s), "BEGIN:VCALENDAR");
  // The lifetime excludes its upper edge: the entry is served at 299 seconds and gone at 300.
  EXPECT_FALSE(cached("key-a", stored + 300s));
  EXPECT_FALSE(cached("key-b", stored + 1s));
  // One second after storing, the entry would still be served, so the miss that follows is due to
  // the clearing alone.
  clear_cache();
  EXPECT_FALSE(cached("key-a", stored + 1s));
}

// Returns the host that libcurl's own URL parser finds, or an empty string if it rejects the
// address. Nothing is sent over the network.
std::string curl_host(const std::string& address) {
  CURLU* handle = curl_url();
  std::string host;
  if (curl_url_set(handle, CURLUPART_URL, address.c_str(), 0) == CURLUE_OK) {
    char* part = nullptr;
    if (curl_url_get(handle, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
      host = part;
      // libcurl allocates the part and leaves it to the caller, so it is copied first and then
      // released with curl_free.
      curl_free(part);
    }
  }
  curl_url_cleanup(handle);
  return host;
}

TEST(DownloadAddress, LibcurlContactsTheHostTheCheckSaw) {
  struct Case {
    std::string address;
    std::string host;  // what the check and the status label saw
  };
  // Each address is one that two parsers could read differently. The last @ ends the user part, so
  // good.example is the host. %61 decodes to the letter a. In 0x7f.1 the first number is 127 and
  // the last one fills the remaining three bytes, which gives 127.0.0.1.
  const Case cases[] = {
      {"http://127.0.0.1\\@example.com/c.ics", "127.0.0.1"},
      {"https://user@evil.example@good.example/c.ics", "good.example"},
      {"https://ex%61mple.com/c.ics", "example.com"},
      {"https://B\xC3\xBC" "cher.Example/c.ics", "xn--bcher-kva.example"},
      {"https://0x7f.1:8443/c.ics", "127.0.0.1"},
      {" webcal://Cal.Example/a b.ics ", "cal.example"},
  };
  for (const Case& c : cases) {
    auto address = download_address(c.address);
    ASSERT_TRUE(address) << c.address;
    EXPECT_EQ(domain::calendar_ics::ics_host_label(c.address), c.host) << c.address;
    EXPECT_EQ(curl_host(*address), c.host) << c.address << " -> " << *address;
  }
  // The typed text itself would have sent libcurl elsewhere.
  EXPECT_EQ(curl_host("http://127.0.0.1\\@example.com/c.ics"), "example.com");
  // The backslash is rewritten as a slash, which ends the host there and leaves the @ as plain
  // path text.
  EXPECT_EQ(*download_address("http://127.0.0.1\\@example.com/c.ics"), "http://127.0.0.1/@example.com/c.ics");
  EXPECT_EQ(*download_address(" webcal://Cal.Example/a b.ics "), "https://cal.example/a%20b.ics");
}

TEST(DownloadAddress, KeepsNoSubscriptionAndTheAddressChecks) {
  // Blank text is a success with an empty address, not an error, so callers have to test for it
  // before they download.
  EXPECT_EQ(*download_address("  "), "");
  // Plain http is refused for this host, although the table above has it accepted for 127.0.0.1.
  auto refused = download_address("http://example.com/a.ics");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "日历订阅链接仅支持 https:// 或 webcal://");
}

// One GET through the provider client, as the calendar tick makes it.
struct Download {
  long status = 0;
  std::string body;
  services::http::TransferEnd end;
};

// Runs one transfer and waits for its end. The callbacks write to locals of this function through
// references, so it may return only after the end callback has run or abort has come back.
Download fetch(const services::http::ClientHandle& client, const std::string& address) {
  Download result;
  std::mutex mutex;
  std::condition_variable done_cv;
  bool done = false;
  services::http::TransferSpec spec;
  spec.url = address;
  spec.get = true;
  spec.on_headers_done = [&](long status, std::int64_t) {
    // Status and body are written without the mutex. The end callback takes it afterwards, and the
    // waiting thread reads them only once it has seen done under the same mutex.
    result.status = status;
    return true;
  };
  spec.on_body = [&](std::string_view chunk) {
    result.body.append(chunk);
    return true;
  };
  const std::uint64_t transfer = client->start(std::move(spec), [&](services::http::TransferEnd end) {
    std::lock_guard lock(mutex);
    result.end = end;
    done = true;
    // Notifying while the lock is held keeps the waiting thread from returning, and destroying the
    // condition variable, in the middle of this call.
    done_cv.notify_all();
  });
  {
    // The inner block releases the lock before abort is called. The end callback needs the mutex,
    // so waiting for it with the lock held could hang.
    std::unique_lock lock(mutex);
    if (done_cv.wait_for(lock, 10s, [&] { return done; })) return result;
  }
  client->abort(transfer);  // returns once the callbacks are done with `result`
  return result;
}

std::int64_t utc_ms(int year, int month, int day, int hour, int minute) {
  return *timefmt::from_civil({{year, month, day}, hour, minute, 0, 0}, 0);
}

TEST(SubscriptionDownload, FeedFromHttpsIsCheckedAndListsTodaysInstances) {
  // A proxy set in the environment could otherwise draw the requests away from the local server.
  testing::fakes::clear_proxy_environment();
  const auto ca = testing::fakes::TestCa::create();
  testing::fakes::HttpServer server({.tls = ca});
  server.push(testing::fakes::Reply::text(200,
                                          "BEGIN:VCALENDAR\r\n"
                                          "X-WR-CALNAME:Team\r\n"
                                          "BEGIN:VEVENT\r\n"
                                          "UID:standup\r\n"
                                          "SUMMARY:Stand-up\r\n"
                                          "DTSTART;TZID=Europe/Berlin:20240310T090000\r\n"
                                          "DTEND;TZID=Europe/Berlin:20240310T091500\r\n"
                                          "RRULE:FREQ=DAILY;COUNT=3\r\n"
                                          "END:VEVENT\r\n"
                                          "BEGIN:VEVENT\r\n"
                                          "UID:sync\r\n"
                                          "SUMMARY:Sync with New York\r\n"
                                          "DTSTART;TZID=America/New_York:20240227T090000\r\n"
                                          "DURATION:PT1H\r\n"
                                          "RRULE:FREQ=WEEKLY\r\n"
                                          "END:VEVENT\r\n"
                                          "END:VCALENDAR\r\n"));
  // The replies are queued in order, so the first download gets the calendar and the second this
  // page, both with status 200.
  server.push(testing::fakes::Reply::text(200, "<html><body>Please sign in</body></html>"));
  // The client is given the test authority's certificate, so the connection to the fake server can
  // be verified like any other HTTPS connection.
  auto client = services::http::build_client({.timing = {}, .ca_pem = ca.ca_pem}).value();
  auto address = download_address(server.base_url() + "/c.ics");
  ASSERT_TRUE(address);

  const Download feed = fetch(client, *address);
  ASSERT_EQ(feed.end.curl_code, 0);
  ASSERT_EQ(feed.status, 200);
  ASSERT_TRUE(validate_ics_document(feed.body));
  // Tuesday 12 March 2024, 10:30 in Berlin (UTC+1): New York is already on
  // daylight time, Berlin is not.
  const auto events = parse_ics_today(feed.body, {2024, 3, 12}, 3600, utc_ms(2024, 3, 12, 9, 30));
  ASSERT_EQ(events.size(), 2u);
  // The daily rule has three instances, on 10, 11 and 12 March, so this is the last one. 09:00 in
  // Berlin is 08:00 UTC. It is listed although it ended before the current time of 09:30 UTC.
  EXPECT_EQ(events[0], (CalendarEvent{"standup", "Stand-up", utc_ms(2024, 3, 12, 8, 0), utc_ms(2024, 3, 12, 8, 15),
                                      false, false, "Team"}));
  // The weekly rule starts on 27 February and reaches 12 March in its third instance. At the start
  // 09:00 in New York was 14:00 UTC; after the change on 10 March it is 13:00 UTC, so the offset
  // has to be worked out for each instance.
  EXPECT_EQ(events[1], (CalendarEvent{"sync", "Sync with New York", utc_ms(2024, 3, 12, 13, 0),
                                      utc_ms(2024, 3, 12, 14, 0), false, false, "Team"}));

  // The status alone would let a sign-in page pass as a calendar. A download that failed with no
  // body would be reported as incomplete instead, so the message also shows that the page arrived.
  const Download page = fetch(client, *address);
  auto refused = validate_ics_document(page.body);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, kNotCalendar);
}

}  // namespace
}  // namespace tovu::integrations::calendar_ics
