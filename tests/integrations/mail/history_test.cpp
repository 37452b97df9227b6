// Search dates of a history range and header records read with GMime.
#include "integrations/mail/history.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <vector>

#include "integrations/mail/mime.h"

namespace tovu::integrations::mail::history {
namespace {

TEST(HistoryDates, RangesAndTheirSearchDates) {
  struct Case {
    // Both days belong to the range. The second search date is the day after the last one, because
    // IMAP's BEFORE leaves out the day it names: through 2024-02-29 becomes 01-Mar-2024.
    std::string_view from, through;
    Result<SearchDates> expected;
  };
  // The longest accepted range is 366 days, counting both ends. 2024-01-01 to 2024-12-31 is
  // exactly that in a leap year, and so is 2023-01-01 to 2024-01-01, while one day more is
  // refused. Days that do not exist, such as 2023-02-29, and months without two digits are errors
  // of the field they stand in, not of the range.
  const Case cases[] = {
      {"2024-02-29", "2024-02-29", SearchDates{"29-Feb-2024", "01-Mar-2024"}},
      {"2024-03-05", "2024-12-31", SearchDates{"05-Mar-2024", "01-Jan-2025"}},
      {"2024-01-01", "2024-12-31", SearchDates{"01-Jan-2024", "01-Jan-2025"}},
      {"2023-01-01", "2024-01-01", SearchDates{"01-Jan-2023", "02-Jan-2024"}},
      {"2024-01-01", "2025-01-01", fail(std::string(kRangeInvalid))},
      {"2024-05-02", "2024-05-01", fail(std::string(kRangeInvalid))},
      {"2024-13-01", "2024-12-01", fail(std::string(kFromInvalid))},
      {"2024-1-01", "2024-12-01", fail(std::string(kFromInvalid))},
      {"2024-01-01", "yesterday", fail(std::string(kThroughInvalid))},
      {"2023-02-29", "2023-03-01", fail(std::string(kFromInvalid))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + std::string(c.through));
    EXPECT_EQ(history_dates(c.from, c.through), c.expected);
  }
}

// The searches of a range: by written date two days wider on either side,
// by arrival on its days.
TEST(HistoryDates, ARangeIsSearchedByWrittenDateAndByArrival) {
  const auto search = range_search("2024-02-28", "2024-03-01");
  ASSERT_TRUE(search);
  // The arrival dates come first, then the written ones. Two days before 28 February is the 26th;
  // two days after 1 March is the 3rd, and the excluded end day makes it the 4th. The last two
  // values are the days asked for, unwidened.
  EXPECT_EQ(*search, (RangeSearch{SearchDates{"28-Feb-2024", "02-Mar-2024"}, SearchDates{"26-Feb-2024", "04-Mar-2024"},
                                  {2024, 2, 28}, {2024, 3, 1}}));
  EXPECT_EQ(range_search("2024-13-01", "2024-12-01"), fail(std::string(kFromInvalid)));
  EXPECT_EQ(range_search("2024-01-01", "2025-01-01"), fail(std::string(kRangeInvalid)));
}

// A mail is a member on the day its Date shows in the local zone, whatever
// day it was written on or reached the server; one without a readable
// Date, on the day it arrived.
TEST(HistoryDates, MembersAreTheMailsWhoseOwnDateShowsInTheRange) {
  const char* saved = std::getenv("TZ");
  // Copied at once, because the setenv calls below may invalidate the pointer from getenv.
  // Afterwards saved serves only to tell whether TZ was set.
  const std::string keep = saved ? saved : "";
  const auto search = range_search("2026-12-27", "2026-12-27");
  ASSERT_TRUE(search);
  using domain::mail_policy::MailMessage;
  // Mail 3 shows the 28th in Shanghai, so it is no member there although it arrived in the range,
  // but it is one in UTC at 16:10 on the 27th. Mails 5 and 6 have no usable date and depend on
  // arrival, which just 5 has.
  const std::vector<MailMessage> headers = {
      {1, "", "", "Sat, 26 Dec 2026 20:00:00 -0800", ""},  // 27 Dec 04:00 UTC
      {2, "", "", "Sun, 27 Dec 2026 23:30:00 +0800", ""},
      {3, "", "", "Mon, 28 Dec 2026 00:10:00 +0800", ""},  // 27 Dec 16:10 UTC
      {4, "", "", "Sun, 27 Dec 2026 20:00:00 -0800", ""},  // 28 Dec 04:00 UTC
      {5, "", "", "", ""},
      {6, "", "", "yesterday", ""},
      {9, "", "", "Sun, 27 Dec 2026 01:00:00 +0800", ""},  // 26 Dec 17:00 UTC
  };
  // A mail without a header record is treated like one without a date: 7 arrived in the range and
  // is kept, 8 did not and is dropped.
  const std::vector<std::uint32_t> found = {1, 2, 3, 4, 5, 6, 7, 8, 9};  // 7 and 8 without a header
  const std::vector<std::uint32_t> arrived = {3, 5, 7};
  const struct {
    const char* zone;
    std::vector<std::uint32_t> members;
  } cases[] = {
      {"Asia/Shanghai", {1, 2, 5, 7, 9}},
      {"UTC", {1, 2, 3, 5, 7}},
      {"America/Los_Angeles", {2, 3, 4, 5, 7}},
  };
  for (const auto& c : cases) {
    ::setenv("TZ", c.zone, 1);
    ::tzset();
    // An EXPECT, so that a failed zone does not skip restoring TZ below for the tests that follow.
    EXPECT_EQ(members_in_range(found, headers, arrived, *search), c.members) << c.zone;
  }
  // Unset and empty must be kept apart: with glibc an empty TZ means UTC, while an unset one means
  // the system's zone.
  if (saved) {
    ::setenv("TZ", keep.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

// IMAP dates need English month names, which strftime would take from the current locale. The day
// is padded to two digits and the year to four, as 987 becoming 0987 shows.
TEST(HistoryDates, MonthNamesDoNotFollowTheLocale) {
  EXPECT_EQ(imap_date({2026, 5, 9}), "09-May-2026");
  EXPECT_EQ(imap_date({987, 10, 31}), "31-Oct-0987");
}

// Field names match in any case, and the first of two equal fields wins, so the lower-case subject
// beats "second". A missing Date gives an empty string.
TEST(HeaderMessage, FirstFieldsDecoded) {
  const auto message = header_message(
      42,
      "subject: =?gb2312?B?suLK1NPKvP4=?=\r\n"
      "Subject: second\r\n"
      "From: =?UTF-8?Q?Caf=C3=A9?= <cafe@example.com>\r\n"
      "X-Long: a\r\n folded\r\n\r\n");
  EXPECT_EQ(message.uid, 42u);
  EXPECT_EQ(message.subject, "测试邮件");
  EXPECT_EQ(message.from, "Café <cafe@example.com>");
  EXPECT_EQ(message.date, "");
  EXPECT_EQ(message.body, "");
}

// Unencoded bytes are kept if they form valid UTF-8 and read as GB18030 otherwise. The first
// header also lacks a final line break, and its last field must still be read.
TEST(HeaderMessage, RawEightBitHeadersFallBackToGb18030) {
  const auto utf8 = header_message(1, "Subject: \xE6\xB5\x8B\xE8\xAF\x95\r\nDate: Tue, 5 Mar 2024 10:00:00 +0800");
  EXPECT_EQ(utf8.subject, "测试");
  EXPECT_EQ(utf8.date, "Tue, 5 Mar 2024 10:00:00 +0800");
  EXPECT_EQ(header_message(1, "Subject: \xB2\xE2\xCA\xD4\r\n").subject, "测试");
  EXPECT_EQ(header_message(7, ""), (domain::mail_policy::MailMessage{7, "", "", "", ""}));
}

// The envelope line that mbox files keep before a header is passed over;
// a field named From, however spaced before its colon, is not.
TEST(HeaderMessage, AnMboxFromLineBeforeTheFieldsIsPassedOver) {
  const std::string fields = "Subject: =?UTF-8?B?5rWL6K+V?=\r\nFrom: Ann <ann@example.com>\r\n";
  struct Case {
    std::string header;
    std::string subject, from;
  };
  // A colon alone cannot tell the two kinds of line apart, since the time in an envelope line has
  // colons too. "From : Bob" is a real field and, being the first From, wins over Ann. An envelope
  // line with nothing after it leaves the fields empty.
  const Case cases[] = {
      {fields, "测试", "Ann <ann@example.com>"},
      {"From ann@example.com Tue Mar  5 10:00:00 2024\r\n" + fields, "测试", "Ann <ann@example.com>"},
      {"From MAILER-DAEMON Tue Mar  5 10:00:00 2024\n" + fields, "测试", "Ann <ann@example.com>"},
      {"From ann@example.com\r\n", "", ""},
      {"From : Bob <bob@example.com>\r\n" + fields, "测试", "Bob <bob@example.com>"},
  };
  for (const Case& c : cases) {
    const auto message = header_message(3, c.header);
    EXPECT_EQ(message.subject, c.subject) << c.header;
    EXPECT_EQ(message.from, c.from) << c.header;
  }
}

// Parameter names are lowered, but the type, subtype and values keep their case. The pieces name*0
// and name*1 are joined into one value, so three written parameters become two.
TEST(Mime, ContentTypeParameters) {
  const auto type = mime::parse_content_type(
      "text/HTML; CharSet=\"gb2312\"; name*0=\"a\"; name*1=\"b.txt\"");
  ASSERT_TRUE(type);
  EXPECT_EQ(type->type, "text");
  EXPECT_EQ(type->subtype, "HTML");
  ASSERT_EQ(type->params.size(), 2u);
  EXPECT_EQ(type->params[0], (std::pair<std::string, std::string>{"charset", "gb2312"}));
  EXPECT_EQ(type->params[1].second, "ab.txt");
}

}  // namespace
}  // namespace tovu::integrations::mail::history
