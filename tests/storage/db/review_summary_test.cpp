// The two texts of a review's result: the spoken summary (at most three
// mails within the budget of its language, the tail that points to the
// review) and the Chinese detail text (one line for each of the first 20
// mails that are not "low").
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "domain/content/chunks.h"
#include "domain/mail_review/review_run.h"
#include "storage/db/review_delivery.h"

namespace tovu::storage::db::review_delivery {
namespace {

using domain::mail_policy::Analysis;
using domain::mail_policy::MailMessage;
using domain::mail_policy::Purpose;

// Written out in full, while the other cases build this text with header(). It equals header(0, 2,
// 0, 0, 0), so a slip in that helper cannot go unseen in every case.
constexpr const char* kHeaderZero =
    "本次邮件回顾：Mail，2024-01-01至2024-01-31。已分析0封，失败2封。其中0封包含行动相关内容，0封重要通"
    "知，0封仅依据标题和发件人。以下是历史邮件记录，不表示事项目前仍未处理，旧验证码不应继续使用。";
constexpr const char* kTailZh = "其余事项请查看本次回顾结果。";
// The leading space matters: the tail is appended straight to the sentence before it, with no line
// feed. The Chinese tail needs none.
constexpr const char* kTailEn = " See the review for the remaining items.";

// The source name and both dates appear literally in the expected texts, so a change here has to
// be made in header() and in the spoken openings as well.
domain::mail_review::ReviewRun run(const std::string& language = "zh") {
  domain::mail_review::ReviewRun r;
  r.id = "run";
  r.output_language = language;
  r.source_name = "Mail";
  r.from = "2024-01-01";
  r.through = "2024-01-31";
  return r;
}

// The defaults fit line() and item_zh(): a readable date, a body basis and no deadline. The detail
// text shows the sender as the message has it, with the address, while the spoken text uses the
// short name Ann.
SummaryMember member(std::uint32_t uid, const std::string& category,
                     const std::string& summary = "Pay the invoice") {
  SummaryMember m;
  m.uid = uid;
  m.message = MailMessage{uid, "Invoice", "Ann <ann@example.com>", "Mon, 1 Jan 2024 10:00:00 +0000",
                          "Please pay"};
  m.analysis.presentation = domain::model::jobs::MailPresentation{"", "Title", "Ann", ""};
  m.analysis.basis = "body";
  m.analysis.category = category;
  m.analysis.summary = summary;
  m.analysis.reason = "Because";
  m.analysis.evidence = "Quoted";
  return m;
}

// Being low keeps this mail out of the detail text, and its purpose keeps it out of the spoken
// one. It still counts among the reviewed mails.
SummaryMember promotion(std::uint32_t uid) {
  SummaryMember m = member(uid, "low", "A sale");
  m.analysis.purpose = Purpose{"promotion", "Big sale today", false};
  return m;
}

// The category is action, so this mail is listed in the detail text and counted as an action mail,
// yet its purpose keeps it from being spoken.
SummaryMember verification(std::uint32_t uid) {
  SummaryMember m = member(uid, "action", "Your login code");
  m.analysis.purpose = Purpose{"verification_code", "code 123456", false};
  return m;
}

// The expected detail line for a mail with a body basis and no deadline. It adds the full stop
// after the summary itself, so pass a summary without one.
std::string line(std::uint32_t uid, const std::string& summary = "Pay the invoice") {
  return "历史记录《Invoice》，发件人 Ann <ann@example.com>：" + summary + "。依据邮件片段。依据：Quoted。来源 UID " +
         std::to_string(uid) + "。";
}

// Holds for mails dated 2024-01-01 and signed Ann. It brings its own full stop but not the line
// feed before an item, which the cases add.
std::string item_zh(const std::string& summary = "Pay the invoice") {
  return "在2024-01-01的历史邮件中，收到署名 Ann 的邮件，里面说：" + summary + "。";
}

// Five counts of one type are easy to swap: analysed, failed, action, important, header-only. For
// a promotion, a verification mail and an action mail with one failure, the call is header(3, 1,
// 2, 0, 0), because the verification mail is an action mail too.
std::string header(std::size_t analysed, std::size_t failed, std::size_t action,
                   std::size_t important, std::size_t headers) {
  return "本次邮件回顾：Mail，2024-01-01至2024-01-31。已分析" + std::to_string(analysed) + "封，失败" +
         std::to_string(failed) + "封。其中" + std::to_string(action) + "封包含行动相关内容，" +
         std::to_string(important) + "封重要通知，" + std::to_string(headers) +
         "封仅依据标题和发件人。以下是历史邮件记录，不表示事项目前仍未处理，旧验证码不应继续使用。";
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A case with a check may leave spoken or detail empty to skip the comparison of that text. A text
// that is not empty is compared even then, so a case can fix one text in full and probe the other.
struct Case {
  std::string name;
  domain::mail_review::ReviewRun run;
  std::vector<SummaryMember> members;
  std::uint64_t failed = 0;
  std::string spoken;  // the whole text, unless `check` is given
  std::string detail;  // the whole text, unless `check` is given
  std::function<void(const SummaryTexts&)> check = nullptr;
};

TEST(ReviewSummary, ComposesTheSpokenSummaryAndTheDetailText) {
  std::vector<Case> cases;
  // With nothing to list, the detail text is still the header and the blank line after it. The
  // spoken text names the two failures although no mail was analysed.
  cases.push_back({"no members", run(), {}, 2,
                   "回顾了2024-01-01至2024-01-31的0封邮件。其中另有2封暂未能分析。",
                   std::string(kHeaderZero) + "\n\n"});
  // With no failures the spoken text drops that sentence altogether, whereas the detail header
  // still shows its zero.
  cases.push_back({"no members in English, nothing failed", run("en"), {}, 0,
                   "Reviewed 0 historical emails from 2024-01-01 to 2024-01-31.",
                   header(0, 0, 0, 0, 0) + "\n\n"});
  // The count of three includes both low mails, and no tail points to them: low mails are not
  // candidates that were left out.
  cases.push_back({"low members are counted but neither listed nor spoken",
                   run(),
                   {member(9, "low"), member(8, "important"), member(7, "low")},
                   0,
                   "回顾了2024-01-01至2024-01-31的3封邮件。\n" + item_zh(),
                   header(3, 0, 0, 1, 0) + "\n\n" + line(8)});
  // Both texts count the three mails reviewed; the spoken one says that two
  // of them are not read out.
  cases.push_back(
      {"promotions and verification mails are listed but never spoken; an action mail warns",
       run(),
       {promotion(5), verification(4), member(3, "action")},
       1,
       "回顾了2024-01-01至2024-01-31的3封邮件。其中2封为推广或验证码邮件，不播报。其中另有1封暂未能分析。以下请求"
       "来自历史邮件，不代表现在仍待处理。\n" +
           item_zh(),
       header(3, 1, 2, 0, 0) + "\n\n" + line(4, "Your login code") + "\n\n" + line(3)});
  // The warning about historical requests appears although the one mail read out is merely
  // important. It comes from the verification mail, which has the category action and is itself
  // not spoken.
  cases.push_back({"promotions and verification mails in English", run("en"),
                   {promotion(5), verification(4), member(3, "important")}, 1,
                   "Reviewed 3 historical emails from 2024-01-01 to 2024-01-31. Promotions and verification codes, "
                   "not read out: 2. Another 1 could not be analyzed. These historical requests may already have "
                   "been handled.\n In a historical email dated 2024-01-01, an email signed Ann says: Pay the invoice.",
                   header(3, 1, 1, 1, 0) + "\n\n" + line(4, "Your login code") + "\n\n" + line(3)});
  // Exactly at the limit of three, so nothing remains for the tail to point to. Items and lines
  // keep the order in which the members were passed.
  cases.push_back({"three candidates: three items and no tail",
                   run(),
                   {member(3, "important"), member(2, "action"), member(1, "important")},
                   0,
                   "回顾了2024-01-01至2024-01-31的3封邮件。以下请求来自历史邮件，不代表现在仍待处理。\n" +
                       item_zh() + "\n" + item_zh() + "\n" + item_zh(),
                   header(3, 0, 1, 2, 0) + "\n\n" + line(3) + "\n\n" + line(2) + "\n\n" + line(1)});
  // One candidate above the limit brings the tail, which follows the third item without a line
  // feed. The limit is for speech alone: the detail text lists all four.
  cases.push_back({"four candidates: three items and the tail",
                   run(),
                   {member(4, "important"), member(3, "important"), member(2, "important"),
                    member(1, "important")},
                   0,
                   "回顾了2024-01-01至2024-01-31的4封邮件。\n" + item_zh() + "\n" + item_zh() + "\n" +
                       item_zh() + kTailZh,
                   header(4, 0, 0, 4, 0) + "\n\n" + line(4) + "\n\n" + line(3) + "\n\n" + line(2) +
                       "\n\n" + line(1)});
  {
    std::vector<SummaryMember> many;
    // The counter is unsigned, so the loop has to stop at 1; a test for zero or more would hold
    // forever.
    for (std::uint32_t uid = 25; uid >= 1; --uid) many.push_back(member(uid, "important"));
    cases.push_back({"25 members: 20 lines, and the tail although three items fit",
                     run(),
                     many,
                     0,
                     "",
                     "",
                     [](const SummaryTexts& texts) {
                       EXPECT_EQ(count_of(texts.detail, "历史记录《"), 20u);
                       EXPECT_NE(texts.detail.find(line(6)), std::string::npos);
                       EXPECT_EQ(texts.detail.find(line(5)), std::string::npos);
                       // One line feed goes before each item and none before the tail, so three of
                       // them mean three items.
                       EXPECT_EQ(count_of(texts.spoken, "\n"), 3u);
                       EXPECT_TRUE(texts.spoken.ends_with(item_zh() + kTailZh)) << texts.spoken;
                     }});
  }
  // The Chinese budget: the summary so far, the item and 100 within 540.
  const std::string fits_zh = std::string(374, 'x') + "。";
  // The opening has 30 characters, the words before the summary 35, and the fitting summary 375
  // with its full stop. That makes 440, and with the 100 held back exactly 540; one more x gives
  // 541. The line feed is not counted, and the unit is characters, as bytes would come to far
  // more.
  const std::string over_zh = std::string(375, 'x') + "。";
  // Shared by both cases, since either summary is longer than 220. The cut takes away the
  // summary's own full stop, and the line gets one again.
  const std::string detail_cut = header(1, 0, 0, 1, 0) + "\n\n" + line(1, std::string(220, 'x'));
  cases.push_back({"a Chinese item that fits the 540 budget exactly; the detail cuts it to 220",
                   run(), {member(1, "important", fits_zh)}, 0,
                   "回顾了2024-01-01至2024-01-31的1封邮件。\n在2024-01-01的历史邮件中，收到署名 Ann 的邮件，里面说：" + fits_zh,
                   detail_cut});
  // An item over the budget is dropped whole, not shortened for speech. What is left is the
  // opening with the tail directly behind it.
  cases.push_back({"a Chinese item one character over the budget gives way to the tail", run(),
                   {member(1, "important", over_zh)}, 0,
                   std::string("回顾了2024-01-01至2024-01-31的1封邮件。") + kTailZh, detail_cut});
  // The opening has 59 characters, the words before the summary 66, and this summary 975 with its
  // full stop: 1,100, and with 100 more exactly 1,200. Neither the line feed nor the space that
  // begins the item is counted.
  const std::string fits_en = std::string(974, 'x') + ".";
  const std::string over_en = std::string(975, 'x') + ".";
  const std::string opening_en = "Reviewed 1 historical emails from 2024-01-01 to 2024-01-31.";
  cases.push_back({"an English item is measured against 1,200", run("en"),
                   {member(1, "important", fits_en)}, 0, "", "",
                   [&](const SummaryTexts& texts) {
                     // Capturing by reference works here because these strings live in the test
                     // body itself, which outlasts the loop that runs the checks.
                     EXPECT_EQ(texts.spoken, opening_en +
                                                 "\n In a historical email dated 2024-01-01, an email "
                                                 "signed Ann says: " +
                                                 fits_en);
                   }});
  cases.push_back({"an English item over 1,200 gives way to the tail", run("en"),
                   {member(1, "important", over_en)}, 0, "", "",
                   [&](const SummaryTexts& texts) { EXPECT_EQ(texts.spoken, opening_en + kTailEn); }});
  {
    SummaryMember undated = member(1, "important");
    // No day can be read from this, so the item speaks of an earlier historical mail without a
    // date and is still read out.
    undated.message.date = "sometime last week";
    SummaryMember iso = member(2, "important");
    // In UTC this moment is already 04:30 on 3 January, so a conversion would make the spoken date
    // 2024-01-03 instead of 2024-01-02.
    iso.message.date = "2024-01-02T23:30:00-05:00";  // its own day, not UTC's
    // The mail with uid 1 is passed first and stays first in both texts, though it has the lower
    // uid and no readable date: the members are not sorted again.
    cases.push_back({"an unparsable date, and an RFC 3339 date in its own offset", run(),
                     {undated, iso}, 0,
                     "回顾了2024-01-01至2024-01-31的2封邮件。\n在此前的历史邮件中，收到署名 Ann 的邮件，里面说："
                     "Pay the invoice。\n在2024-01-02的历史邮件中，收到署名 Ann 的邮件，里面说：Pay the invoice。",
                     header(2, 0, 0, 2, 0) + "\n\n" + line(1) + "\n\n" + line(2)});
    cases.push_back({"an unparsable date in English", run("en"), {undated}, 0,
                     "Reviewed 1 historical emails from 2024-01-01 to 2024-01-31.\n In a historical "
                     "email, an email signed Ann says: Pay the invoice.",
                     header(1, 0, 0, 1, 0) + "\n\n" + line(1)});
  }
  {
    SummaryMember headers = member(1, "action");
    headers.analysis.basis = "headers";
    headers.analysis.deadline = "Friday";
    // Without a presentation the spoken sender comes from the message, where the address is left
    // off and Ann remains.
    headers.analysis.presentation.reset();  // the sender is the message's own
    SummaryMember deadline = member(2, "important");
    // Runs of white space become one space and the ends are trimmed, which gives Next Monday in
    // the expected line.
    deadline.analysis.deadline = "  Next\n Monday ";
    cases.push_back(
        {"a header-only member with a deadline shows no deadline; another shows its own", run(),
         {headers, deadline}, 0,
         "回顾了2024-01-01至2024-01-31的2封邮件。以下请求来自历史邮件，不代表现在仍待处理。\n在2024-01-01的历"
         "史邮件中，收到署名 Ann 的邮件，里面说：Pay the invoice。仅有标题和发件人，正文暂不可用。\n" +
             item_zh(),
         header(2, 0, 1, 1, 1) +
             "\n\n历史记录《Invoice》，发件人 Ann <ann@example.com>：Pay the "
             "invoice。仅依据标题和发件人，需核对原邮件。依据：Quoted。来源 UID 1。\n\n历史记录《Invoice》，"
             "发件人 Ann <ann@example.com>：Pay the invoice。依据邮件片段；原邮件截止提示：Next "
             "Monday。依据：Quoted。来源 UID 2。"});
    // The spoken text is compared in full, and the check adds one look at the detail text, whose
    // Chinese note about the missing body stays the same in an English run.
    cases.push_back({"a header-only member in English", run("en"), {headers}, 0,
                     "Reviewed 1 historical emails from 2024-01-01 to 2024-01-31. These historical "
                     "requests may already have been handled.\n In a historical email dated "
                     "2024-01-01, an email signed Ann says: Pay the invoice. Only the subject and "
                     "sender were available.",
                     "", [](const SummaryTexts& texts) {
                       EXPECT_TRUE(texts.detail.find("仅依据标题和发件人，需核对原邮件。") != std::string::npos);
                     }});
  }
  cases.push_back({"any language but \"en\" speaks Chinese", run("ja"), {member(1, "important")}, 0,
                   "回顾了2024-01-01至2024-01-31的1封邮件。\n" + item_zh(),
                   header(1, 0, 0, 1, 0) + "\n\n" + line(1)});
  cases.push_back({"the detail text is Chinese in English too", run("en"), {member(1, "important")},
                   0, "", "", [](const SummaryTexts& texts) {
                     EXPECT_EQ(texts.detail, header(1, 0, 0, 1, 0) + "\n\n" + line(1));
                   }});
  {
    SummaryMember long_subject = member(1, "important");
    std::string subject;
    // Ten pairs of 9 and 8 characters make the 170. Folding turns each pair into 14 characters
    // including the space after it, so seven pairs give 98 and the first two letters of the next
    // Subject complete 100. The folding therefore comes before the cut.
    for (int i = 0; i < 20; ++i) subject += i % 2 ? "第二行内容\r\n\t" : "Subject  ";
    long_subject.message.subject = subject;  // 170 characters
    const std::string folded = "Subject 第二行内容 Subject 第二行内容 Subject 第二行内容 Subject 第二行内容 Subject 第二行内容 Subject 第二行内容 Subject 第二行内容 Su";
    // The expected subject is captured by value because it belongs to this inner block, which ends
    // before the loop calls the check.
    cases.push_back({"a long subject with line breaks becomes one line of 100 characters", run(),
                     {long_subject}, 0, "", "", [folded](const SummaryTexts& texts) {
                       const std::string expected =
                           "历史记录《" + folded + "》，发件人 Ann <ann@example.com>：";
                       EXPECT_NE(texts.detail.find(expected), std::string::npos) << texts.detail;
                     }});
  }
  {
    SummaryMember long_source = member(1, "important");
    auto r = run();
    r.source_name = std::string(90, 's') + "\n";
    cases.push_back({"the source name is cut to 80 characters", r, {long_source}, 0, "", "",
                     [](const SummaryTexts& texts) {
                       // The comma and the first date must follow the 80th letter directly, so
                       // neither the ten letters above the limit nor the line feed may show.
                       EXPECT_TRUE(texts.detail.starts_with("本次邮件回顾：" + std::string(80, 's') +
                                                            "，2024-01-01"))
                           << texts.detail;
                     }});
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases run only after the whole list is built, and the trace adds the case name to each
    // failure, since all of them share the same expectations.
    const SummaryTexts texts = summary(c.run, c.members, c.failed);
    if (c.check) c.check(texts);
    if (!c.check || !c.spoken.empty()) {
      EXPECT_EQ(texts.spoken, c.spoken);
    }
    if (!c.check || !c.detail.empty()) {
      EXPECT_EQ(texts.detail, c.detail);
    }
  }
}

// A summary, deadline or quote that ends its own sentence gets no second
// full stop, and a verification mail that is listed shows no code.
TEST(ReviewSummary, TheDetailLineEndsEachSentenceOnceAndMasksCodes) {
  // Three different sentence ends are tried in one line: a Latin full stop in the summary, an
  // exclamation mark in the deadline and a Chinese full stop in the quote.
  SummaryMember english = member(2, "important", "The invoice is due.");
  english.analysis.evidence = "请于本周五前还款。";
  english.analysis.deadline = "Friday!";
  SummaryMember code = verification(1);
  // The same code stands in the subject, the body and the quote. The line shows subject and quote,
  // each with one dot for each of the six digits, while the words around the code stay.
  code.message.subject = "Your code is 640319";
  code.message.body = "Your verification code is 640319.";
  code.analysis.evidence = "Your verification code is 640319";
  const SummaryTexts texts = summary(run("en"), std::vector<SummaryMember>{english, code}, 0);
  EXPECT_EQ(texts.detail,
            header(2, 0, 1, 1, 0) +
                "\n\n历史记录《Invoice》，发件人 Ann <ann@example.com>：The invoice is due.依据邮件片段；原邮件截止提"
                "示：Friday!依据：请于本周五前还款。来源 UID 2。\n\n历史记录《Your code is ••••••》，发件人 Ann "
                "<ann@example.com>：Your login code。依据邮件片段。依据：Your verification code is ••••••。来源 UID 1。");
  // Looks through the whole text, so a code that slipped into another part of the line would be
  // caught too.
  EXPECT_EQ(texts.detail.find("640319"), std::string::npos);

  // A code labelled in the mail's own language is masked the same way.
  SummaryMember german = verification(3);
  // The label is part of a longer German word here, and the run is in English; the masking must
  // not depend on the run's language.
  german.message.subject = "Ihr Bestätigungscode: 551204";
  german.message.body = "Ihr Bestätigungscode: 551204";
  german.analysis.evidence = "Ihr Bestätigungscode: 551204";
  const SummaryTexts masked = summary(run("en"), std::vector<SummaryMember>{german}, 0);
  EXPECT_NE(masked.detail.find("《Ihr Bestätigungscode: ••••••》"), std::string::npos) << masked.detail;
  EXPECT_EQ(masked.detail.find("551204"), std::string::npos) << masked.detail;
}

// A mail without a subject is listed under the label the review page gives
// it, never as an empty quote.
TEST(ReviewSummary, AMailWithoutSubjectIsListedAsSuch) {
  // An empty subject and one made only of white space must give the same label, so the test for a
  // missing subject has to look at the folded text.
  for (const std::string subject : {"", " \r\n\t "}) {
    SummaryMember untitled = member(1, "important");
    untitled.message.subject = subject;
    const SummaryTexts texts = summary(run("en"), std::vector<SummaryMember>{untitled}, 0);
    EXPECT_NE(texts.detail.find("\n\n历史记录《无主题》，发件人 Ann <ann@example.com>：Pay the invoice。"),
              std::string::npos)
        << texts.detail;
    EXPECT_EQ(texts.detail.find("《》"), std::string::npos) << texts.detail;
  }
}

// Speech cuts the summary into sentences and drops its line feeds: every
// sentence still ends before the next begins, apart by a space in English.
TEST(ReviewSummary, TheSpokenSentencesStayApartWhenCutForSpeech) {
  // The header-only mail goes first because its item has a second sentence, which puts one more
  // boundary ahead of the next item. Four candidates in all also bring in the tail.
  SummaryMember headers = member(2, "action");
  headers.analysis.basis = "headers";
  const std::vector<SummaryMember> members{headers, member(1, "important"), member(3, "important"),
                                           member(4, "important")};
  // Sends the spoken text through speech_parts with a limit of 1,200 and expects a single part. If
  // the cutting fails or gives nothing, it returns an empty string, so the comparison fails
  // instead of reading a part that is not there.
  const auto spoken_as = [&](const std::string& language) {
    const SummaryTexts texts = summary(run(language), members, 0);
    auto parts = domain::content::speech_parts(texts.spoken, 1200);
    EXPECT_TRUE(parts) << texts.spoken;
    EXPECT_EQ(parts ? parts->size() : 0u, 1u);
    return parts && !parts->empty() ? parts->front() : std::string();
  };
  // No line feed is left in the expected text. The space that each English item begins with is
  // what now separates it from the sentence before; without it the full stop would touch the next
  // word.
  EXPECT_EQ(spoken_as("en"),
            "Reviewed 4 historical emails from 2024-01-01 to 2024-01-31. These historical requests may already have "
            "been handled. In a historical email dated 2024-01-01, an email signed Ann says: Pay the invoice. Only "
            "the subject and sender were available. In a historical email dated 2024-01-01, an email signed Ann "
            "says: Pay the invoice. In a historical email dated 2024-01-01, an email signed Ann says: Pay the "
            "invoice. See the review for the remaining items.");
  // Chinese sentences join with no space between them, so the items and the tail follow one
  // another directly.
  EXPECT_EQ(spoken_as("zh"),
            "回顾了2024-01-01至2024-01-31的4封邮件。以下请求来自历史邮件，不代表现在仍待处理。在2024-01-01的历史邮件中，"
            "收到署名 Ann 的邮件，里面说：Pay the invoice。仅有标题和发件人，正文暂不可用。" +
                item_zh() + item_zh() + kTailZh);
}

}  // namespace
}  // namespace tovu::storage::db::review_delivery

namespace tovu::storage::db::review_delivery {
namespace {

// A review speaks of a mail days old as of the day it was sent: its words
// for today, and the days beside it, read from that day; a mail of today
// keeps them.
TEST(ReviewSummary, AMailOfAnotherDayIsNeverSaidToBeOfToday) {
  // Builds a review of one important mail with the given date and summary and returns just its
  // spoken text, so a call differs from the next only in language, date and wording.
  const auto spoken = [](const std::string& language, const std::string& date, const std::string& summary_text) {
    SummaryMember old = member(1, "important", summary_text);
    old.message.date = date;
    return summary(run(language), std::vector<SummaryMember>{old}, 0).spoken;
  };
  const std::string days_old = "Mon, 1 Jan 2024 10:00:00 +0000";
  // Three words change: Today becomes That day with its capital kept, tomorrow becomes the day
  // after, and yesterday becomes the day before. The punctuation around them stays.
  const std::string en = spoken("en", days_old, "Today you signed in; tomorrow the link expires, as it did yesterday.");
  EXPECT_NE(en.find("says: That day you signed in; the day after the link expires, as it did the day before."),
            std::string::npos)
      << en;
  // Chinese has no spaces between words, so the replacements have to be found inside running text.
  const std::string zh = spoken("zh", days_old, "您今天在新设备上登录，明天链接失效。");
  EXPECT_NE(zh.find("里面说：您当天在新设备上登录，次日链接失效。"), std::string::npos) << zh;
  // Words that only hold the letters stay ("todays" is no word of the day).
  EXPECT_NE(spoken("en", days_old, "Todays meeting moved.").find("Todays meeting moved."), std::string::npos);
  // A mail dated today keeps its words.
  const std::time_t now = std::time(nullptr);
  char today[64];
  // The time is formatted in UTC to agree with the written offset of +0000; local time under that
  // offset could name another day. The result takes 31 characters and fits the buffer with its
  // closing zero.
  std::strftime(today, sizeof today, "%a, %d %b %Y %H:%M:%S +0000", std::gmtime(&now));
  EXPECT_NE(spoken("en", today, "Today you signed in.").find("says: Today you signed in."), std::string::npos);
}

}  // namespace
}  // namespace tovu::storage::db::review_delivery
