// The IMAP client against a real Dovecot on loopback.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/runtime/runtime.h"
#include "integrations/mail/history.h"
#include "integrations/mail/stages.h"
#include "integrations/mail/tasks.h"
#include "support/capture.h"
#include "support/fakes/dovecot.h"
#include "support/fakes/test_ca.h"
#include "integrations/mail/imap_harness.h"

namespace tovu::integrations::mail {
namespace {

using domain::mail_policy::MailMessage;
using testing::fakes::Dovecot;
using testing::fakes::TestCa;
namespace harness = testing::imap;

// GoogleTest builds a new fixture object for each test, so each one starts with its own CA, server
// and empty mailboxes. That is why the tests can count on the first saved message having UID 1.
class DovecotTest : public ::testing::Test {
 protected:
  // Runs after the members are built, so ca_ exists and the server is already constructed with its
  // certificate. Without the trust step the client would refuse that server, as the "another CA"
  // case further down shows.
  void SetUp() override {
    harness::install_credentials();
    harness::trust(ca_);
  }
  // Must stay declared before server_: members are built in declaration order, and server_ takes
  // ca_ in its initializer.
  TestCa ca_ = TestCa::create();
  Dovecot server_{ca_};
};

TEST_F(DovecotTest, ConnectionTestsAuthenticateAndAnswerWhatTheServerOffers) {
  server_.create_mailbox(Dovecot::kUser, "已发送");
  server_.create_mailbox(Dovecot::kUser, "R&D");
  struct Case {
    const char* name;
    MailConfig config;
    std::string secret;
    std::string expected;
  };
  // The list mixes an ASCII comma with a full-width one, and both must separate names, with the
  // blank after the first dropped. The names also exercise the IMAP mailbox encoding, in which
  // non-ASCII text is encoded and a literal & is written as &-.
  MailConfig three = harness::source(server_.port(), "INBOX, 已发送，R&D");
  MailConfig missing = harness::source(server_.port(), "NoSuchFolder");
  // The folder count is added to the success text for three folders but not for one. A wrong
  // password and a wrong token fail under different stage labels and so carry different advice.
  // The missing folder gets past authentication and fails when the mailbox is opened.
  const std::vector<Case> cases = {
      {"password", harness::source(server_.port()), Dovecot::kPassword, "只读连接验证成功，支持 IDLE"},
      {"wrong password", harness::source(server_.port()), "wrong",
       "IMAP 认证：服务器拒绝认证，请检查账号、专用授权码及 IMAP 是否已启用"},
      {"token", harness::token_source(server_.port()), Dovecot::kToken, "只读连接验证成功，支持 IDLE"},
      {"wrong token", harness::token_source(server_.port()), "ya29.wrong",
       "IMAP XOAUTH2 认证：服务器拒绝请求，请检查邮箱权限或文件夹设置"},
      {"three folders, one Chinese, one with &", three, Dovecot::kPassword,
       "只读连接验证成功，支持 IDLE（已验证 3 个文件夹）"},
      {"missing folder", missing, Dovecot::kPassword,
       "IMAP 只读打开邮箱：服务器拒绝请求，请检查邮箱权限或文件夹设置"},
  };
  for (const Case& c : cases) {
    auto result = run_connection_test(c.config, c.secret);
    // Success text and error text share one column, so a case that succeeds where it should fail
    // shows up as a text mismatch.
    EXPECT_EQ(result ? *result : result.error().message, c.expected) << c.name;
  }
}

// Does not use the fixture, because each case needs a server with a certificate of its own.
TEST(DovecotCertificates, AnotherCaAnExpiredCertificateAnotherNameAndAClosedPortFail) {
  harness::install_credentials();
  const TestCa trusted = TestCa::create();
  struct Case {
    const char* name;
    TestCa served;
    // True makes the client trust the CA that signed the served certificate, leaving the expiry or
    // the name as the one thing wrong. False trusts a different CA, so the chain itself fails.
    bool trust_served;
  };
  const std::vector<Case> cases = {
      {"another CA", TestCa::create(), false},
      {"expired", TestCa::create("DNS:localhost,IP:127.0.0.1", true), true},
      {"another name", TestCa::create("DNS:wrong.example"), true},
  };
  // The server lives for one turn, and the trust is set again each time, replacing what the turn
  // before left behind. The three causes must end in the same text.
  for (const Case& c : cases) {
    Dovecot server(c.served);
    harness::trust(c.trust_served ? c.served : trusted);
    auto result = run_connection_test(harness::source(server.port()), Dovecot::kPassword);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().message, "IMAP TLS 握手或证书校验失败，请检查服务器和网络代理") << c.name;
  }
  // Borrows a port number from a server that is destroyed at the end of the inner block, so
  // nothing listens there any more. The connection then fails at the TCP step, before any
  // certificate is looked at, and the text must say so.
  std::uint16_t closed_port = 0;
  {
    Dovecot gone(trusted);
    closed_port = gone.port();
  }
  auto result = run_connection_test(harness::source(closed_port), Dovecot::kPassword);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "IMAP TCP 连接失败，请检查网络、代理和 TLS 端口");
}

TEST_F(DovecotTest, PollsTakeABaselineThenCollectNewMailWithoutChangingFlags) {
  server_.save(Dovecot::kUser, "INBOX", harness::message("old", "before the baseline"));
  const MailConfig config = harness::source(server_.port());
  // Without a cursor the poll fetches nothing and just notes where the folder stands: the one old
  // message has UID 1, so last_uid becomes 1. Mail from before the baseline is never handed out.
  auto first = run_poll(config, std::nullopt);
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_TRUE(first->baseline_reset);
  EXPECT_TRUE(first->messages.empty());
  EXPECT_EQ(first->cursor.last_uid, 1u);
  EXPECT_TRUE(first->idle_supported);

  // These get UIDs 2 to 54. One poll takes at most 50 of them, so the second poll returns 2 to 51
  // with more_pending set, and the third returns the remaining 52 to 54 and clears it.
  for (int i = 0; i < 53; ++i) server_.save(Dovecot::kUser, "INBOX", harness::message("new" + std::to_string(i), "body " + std::to_string(i)));
  auto second = run_poll(config, first->cursor);
  ASSERT_TRUE(second) << second.error().message;
  EXPECT_FALSE(second->baseline_reset);
  // Stops the test on a wrong count, because front() on an empty vector is undefined.
  ASSERT_EQ(second->messages.size(), 50u);
  EXPECT_EQ(second->messages.front().uid, 2u);
  EXPECT_EQ(second->messages.front().subject, "new0");
  EXPECT_EQ(second->messages.front().body, "body 0\r\n");
  EXPECT_EQ(second->cursor.last_uid, 51u);
  EXPECT_TRUE(second->more_pending);

  // Each poll goes on from the cursor of the one before. Passing an older cursor would fetch the
  // same messages again.
  auto third = run_poll(config, second->cursor);
  ASSERT_TRUE(third) << third.error().message;
  EXPECT_EQ(third->messages.size(), 3u);
  EXPECT_EQ(third->cursor.last_uid, 54u);
  EXPECT_FALSE(third->more_pending);

  // An IMAP fetch of a message body sets \Seen unless it is asked for as a peek. Checking after
  // three polls, through the server's own tool, shows that the reads left the user's unread marks
  // alone.
  const std::string flags = server_.doveadm({"fetch", "-u", Dovecot::kUser, "flags", "mailbox", "INBOX", "all"});
  EXPECT_EQ(flags.find("\\Seen"), std::string::npos) << flags;

  // UIDs have meaning only together with their UIDVALIDITY. After this change the old cursor at
  // UID 54 says nothing about the folder, so the poll must take a new baseline and give a notice
  // instead of going on from 54.
  server_.doveadm({"mailbox", "update", "-u", Dovecot::kUser, "--uid-validity", "4242", "INBOX"});
  auto reset = run_poll(config, third->cursor);
  ASSERT_TRUE(reset) << reset.error().message;
  EXPECT_TRUE(reset->baseline_reset);
  EXPECT_EQ(reset->cursor.uid_validity, 4242u);
  ASSERT_TRUE(reset->notice);
  EXPECT_TRUE(reset->notice->starts_with("IMAP UIDVALIDITY changed."));
}

TEST_F(DovecotTest, AMessageWithAnOversizedHeaderIsSetAsideAndThePollMovesPastIt) {
  // The baseline is taken while the folder is empty, so the huge message becomes UID 1 and the
  // ordinary one UID 2.
  const MailConfig config = harness::source(server_.port());
  auto baseline = run_poll(config, std::nullopt);
  ASSERT_TRUE(baseline) << baseline.error().message;
  // Starts at 15 bytes and grows by 82 a line, so it passes 131072 after 1599 fillers, at 131133
  // bytes. The size comes from many short lines, not from one long line.
  std::string huge = "Subject: huge\r\n";
  while (huge.size() <= 131072) huge += "X-Filler: " + std::string(70, 'x') + "\r\n";
  server_.save(Dovecot::kUser, "INBOX", huge + "\r\nbody\r\n");
  server_.save(Dovecot::kUser, "INBOX", harness::message("after", "fine"));

  auto poll = run_poll(config, baseline->cursor);
  ASSERT_TRUE(poll) << poll.error().message;
  // The poll ends at the message it set aside: the cursor moves to UID 1 and more_pending asks for
  // another poll. If the cursor stayed behind, each later poll would meet the same message and
  // never reach UID 2.
  ASSERT_TRUE(poll->set_aside);
  EXPECT_EQ(poll->set_aside->uid, 1u);
  EXPECT_EQ(poll->set_aside->category, body::SetAside::header_limit);
  EXPECT_EQ(poll->cursor.last_uid, 1u);
  EXPECT_TRUE(poll->more_pending);

  auto next = run_poll(config, poll->cursor);
  ASSERT_TRUE(next) << next.error().message;
  ASSERT_EQ(next->messages.size(), 1u);
  EXPECT_EQ(next->messages[0].subject, "after");
}

TEST_F(DovecotTest, BodiesComeFromTheBestTextPartWithoutAttachments) {
  // The readable text lies two levels down, in the plain part of the alternative inside the mixed
  // message. The HTML version, the text/plain part marked as an attachment and the enclosed
  // message must not leak into the body. The gb2312 part must come out as UTF-8.
  const std::string multipart =
      "Subject: parts\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
      "--b1\r\nContent-Type: multipart/alternative; boundary=\"b2\"\r\n\r\n"
      "--b2\r\nContent-Type: text/plain; charset=gb2312\r\nContent-Transfer-Encoding: base64\r\n\r\n"
      "xOO6ww==\r\n"
      "--b2\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<p>html</p>\r\n--b2--\r\n"
      "--b1\r\nContent-Type: text/plain; name=\"notes.txt\"\r\nContent-Disposition: attachment\r\n\r\n"
      "attached text\r\n"
      "--b1\r\nContent-Type: message/rfc822\r\n\r\nSubject: inner\r\n\r\ninner body\r\n--b1--\r\n";
  // The style content has to vanish, and the link has to survive as text with its address.
  const std::string html_only =
      "Subject: html\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
      "<html><head><style>p{}</style></head><body><p>Hello <a href=\"https://example.com/\">site</a></p></body>"
      "</html>\r\n";
  // Has no text part at all, so the reader must give a fixed placeholder in place of an empty
  // body.
  const std::string attachment_only =
      "Subject: file\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
      "--b\r\nContent-Type: application/pdf\r\nContent-Transfer-Encoding: base64\r\n\r\nJVBERi0=\r\n--b--\r\n";
  // A subject of a megabyte: its header is over the read limit.
  std::string subject;
  while (subject.size() < 1000000) subject += " a very long subject\r\n";
  // The saving order fixes the UIDs used below: 1 is the multipart, 2 the overlong header, 3 the
  // HTML and 4 the attachment.
  server_.save(Dovecot::kUser, "INBOX", multipart);
  server_.save(Dovecot::kUser, "INBOX", "Subject:" + subject + "Content-Type: text/plain\r\n\r\nlong\r\n");
  server_.save(Dovecot::kUser, "INBOX", html_only);
  server_.save(Dovecot::kUser, "INBOX", attachment_only);

  auto range = run_history_range(harness::source(server_.port()), harness::every_day());
  ASSERT_TRUE(range) << range.error().message;
  ASSERT_EQ(range->uids, (std::vector<std::uint32_t>{1, 2, 3, 4}));
  std::vector<std::uint32_t> with_vanished = range->uids;
  // No message has UID 99, as when a mail is deleted between the range check and the read. It must
  // be passed over silently: it appears neither among the messages nor in set_aside.
  with_vanished.push_back(99);
  // Both reads set the long one aside and go on with the rest.
  auto bodies = run_read_history(harness::source(server_.port()), range->uid_validity, with_vanished);
  ASSERT_TRUE(bodies) << bodies.error().message;
  // The results do not run parallel to the requested UIDs. UID 2 is set aside and 99 is gone, so
  // index 1 holds UID 3 and index 2 holds UID 4.
  ASSERT_EQ(bodies->messages.size(), 3u);
  EXPECT_EQ(bodies->messages[0].body, "你好");
  EXPECT_NE(bodies->messages[1].body.find("Hello [site](<https://example.com/>)"), std::string::npos)
      << bodies->messages[1].body;
  EXPECT_EQ(bodies->messages[2].body, "[No readable text body. Attachments were not fetched.]");
  ASSERT_EQ(bodies->set_aside.size(), 1u);
  EXPECT_EQ(bodies->set_aside[0].uid, 2u);
  EXPECT_EQ(bodies->set_aside[0].reason, "邮件头超过读取上限，无法完整读取标题");

  auto headers = run_history_headers(harness::source(server_.port()), range->uid_validity, with_vanished);
  ASSERT_TRUE(headers) << headers.error().message;
  ASSERT_EQ(headers->messages.size(), 3u);
  EXPECT_EQ(headers->messages[0].subject, "parts");
  EXPECT_EQ(headers->messages[1].subject, "html");
  // The header read leaves the body empty even for a message that has one.
  EXPECT_TRUE(headers->messages[0].body.empty());
  ASSERT_EQ(headers->set_aside.size(), 1u);
  EXPECT_EQ(headers->set_aside[0].uid, 2u);
  EXPECT_EQ(headers->set_aside[0].reason, "邮件头超过读取上限，无法完整读取标题");

  // UIDs from another UIDVALIDITY may name different mails, so the whole read is refused and no
  // partial result is returned.
  auto stale = run_history_headers(harness::source(server_.port()), range->uid_validity + 1, range->uids);
  ASSERT_FALSE(stale);
  EXPECT_EQ(stale.error().message, "邮箱版本已改变，请重新检查范围");
  // A valid range without mail is a success with an empty list, not an error.
  auto empty = run_history_range(harness::source(server_.port()), *history::range_search("2000-01-01", "2000-12-31"));
  ASSERT_TRUE(empty) << empty.error().message;
  EXPECT_TRUE(empty->uids.empty());
}

TEST_F(DovecotTest, IdleWakesOnNewMailTimesOutQuietlyAndEndsAtARefresh) {
  RefreshRegistry registry;
  // The wait is given the value 5 as the generation it belongs to. A refresh raises the counter,
  // which makes that value out of date.
  RefreshGeneration generation{5};
  const MailConfig config = harness::source(server_.port());

  // The delay lets the wait get as far as listening before the mail arrives, and the limit of 20
  // seconds leaves ample room after it.
  std::thread saver([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    server_.save(Dovecot::kUser, "INBOX", harness::message("wake", "up"));
  });
  auto woken = run_idle_wait(config, registry, generation, 5, 20);
  // Joined before the first ASSERT, which would return from the test on failure. Destroying a
  // thread that is still joinable ends the whole process.
  saver.join();
  ASSERT_TRUE(woken) << woken.error().message;
  EXPECT_EQ(*woken, IdleOutcome::changed);
  // The wait must take its socket out of the registry when it ends. An entry left behind would let
  // a later refresh shut down a descriptor number that by then belongs to something else.
  EXPECT_TRUE(registry.lock_anyway()->empty());

  // Keep-alives ("* OK Still here", every 2 s here) do not end the wait.
  const auto started = std::chrono::steady_clock::now();
  // Three seconds is longer than the keep-alive interval, so at least one such line can arrive
  // during the wait. The lower bound on the elapsed time shows that it did not cut the wait short.
  auto quiet = run_idle_wait(config, registry, generation, 5, 3);
  ASSERT_TRUE(quiet) << quiet.error().message;
  EXPECT_EQ(*quiet, IdleOutcome::timed_out);
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));

  // An entry in the registry is the sign that the wait has connected and registered its socket.
  // Shutting down before that would find nothing to interrupt.
  std::thread refresher([&] {
    while (registry.lock_anyway()->empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Raised before the sockets are shut down, so a wait woken by the loss of its connection
    // already finds 6 in place of its 5. It can then report a change instead of a network error.
    generation.fetch_add(1);
    auto entries = registry.lock_anyway();
    // Uses shutdown and not close: it wakes the blocked reader but leaves the descriptor open, for
    // the waiting side to close.
    for (const auto& [id, fd] : *entries) ::shutdown(fd, SHUT_RDWR);
  });
  auto refreshed = run_idle_wait(config, registry, generation, 5, 20);
  refresher.join();
  ASSERT_TRUE(refreshed) << refreshed.error().message;
  EXPECT_EQ(*refreshed, IdleOutcome::changed);
  EXPECT_TRUE(registry.lock_anyway()->empty());
}


TEST_F(DovecotTest, IdleEndsAtOnceWhenTheFolderIsAlreadyPastTheCursor) {
  RefreshRegistry registry;
  RefreshGeneration generation{5};
  const MailConfig config = harness::source(server_.port());
  // Taken from an empty folder, so the mail saved next is UID 1 and lies just past this cursor.
  auto polled = run_poll(config, std::nullopt);
  ASSERT_TRUE(polled) << polled.error().message;
  const MailCursor at_top = polled->cursor;
  // Mail that came in between the poll and the wait.
  server_.save(Dovecot::kUser, "INBOX", harness::message("between", "polls"));
  struct Case {
    const char* name;
    MailCursor cursor;
  };
  // The second cursor already covers UID 1, since its last_uid is one higher. Only the differing
  // UIDVALIDITY can end that wait, which keeps the two reasons apart.
  const std::vector<Case> cases = {
      {"a later UID", at_top},
      {"another UIDVALIDITY", MailCursor{at_top.uid_validity + 1, at_top.last_uid + 1}},
  };
  for (const Case& c : cases) {
    const auto started = std::chrono::steady_clock::now();
    auto waited = run_idle_wait(config, registry, generation, 5, 20, c.cursor);
    ASSERT_TRUE(waited) << c.name << ": " << waited.error().message;
    EXPECT_EQ(*waited, IdleOutcome::changed) << c.name;
    // The allowed wait is 20 seconds, so ending in under 2 shows that the folder was compared with
    // the cursor before settling down to listen. Without that comparison, mail arriving between a
    // poll and the wait would go unnoticed until something else came.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << c.name;
  }
  // A cursor at the folder's top waits for news as before.
  auto caught_up = run_poll(config, at_top);
  ASSERT_TRUE(caught_up) << caught_up.error().message;
  const auto started = std::chrono::steady_clock::now();
  // The counterpart to the cases above: with the cursor moved past the new mail, the comparison
  // finds no difference and the wait runs its full 2 seconds.
  auto quiet = run_idle_wait(config, registry, generation, 5, 2, caught_up->cursor);
  ASSERT_TRUE(quiet) << quiet.error().message;
  EXPECT_EQ(*quiet, IdleOutcome::timed_out);
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
}
// A range's searches find a mail by the day its Date field names, two days
// more on either side, and by the day it reached the server; a mail
// without a Date only by the latter.
TEST_F(DovecotTest, AHistoryRangeFindsMailByItsOwnDateAndByArrival) {
  // An empty date leaves the whole field out, which differs from sending a Date field with nothing
  // in it.
  const auto dated = [](const std::string& subject, const std::string& date) {
    return "From: Sender <sender@example.com>\r\nSubject: " + subject + "\r\n" +
           (date.empty() ? std::string() : "Date: " + date + "\r\n") + "Content-Type: text/plain\r\n\r\nbody\r\n";
  };
  // At noon UTC the calendar day is the same in zones less than twelve hours away, so the arrival
  // day does not hinge on where the test runs.
  const std::int64_t march_9 = 1709985600;  // noon UTC
  const std::int64_t march_6 = 1709726400;
  // Written on the 5th, on the 2nd and on the 12th, and on the 6th without a
  // Date, all arriving on the 9th; written on the 20th and arriving on the 6th.
  server_.deliver(Dovecot::kUser,
                  {dated("fifth", "Tue, 5 Mar 2024 10:00:00 +0000"), dated("second", "Sat, 2 Mar 2024 10:00:00 +0000"),
                   dated("twelfth", "Tue, 12 Mar 2024 10:00:00 +0000"), dated("undated", ""),
                   dated("late", "Wed, 20 Mar 2024 10:00:00 +0000")},
                  {march_9, march_9, march_9, march_9, march_6});
  // Returns the UIDs found by either search, then those found by arrival. For the 4th to the 6th,
  // UIDs 1 and 2 match by written date and UID 5 by its arrival on the 6th, which gives {1, 2, 5}
  // and {5}. The checks inside are EXPECT because ASSERT returns without a value, which a lambda
  // with a result cannot do.
  const auto range = [&](std::string_view from, std::string_view through) {
    auto search = history::range_search(from, through);
    EXPECT_TRUE(search);
    auto found = run_history_range(harness::source(server_.port()), *search);
    EXPECT_TRUE(found) << found.error().message;
    return std::pair{found->uids, found->arrived};
  };
  using Uids = std::vector<std::uint32_t>;
  // The 4th to the 6th: written the 2nd to the 8th, or arriving on those days.
  EXPECT_EQ(range("2024-03-04", "2024-03-06"), std::pair(Uids{1, 2, 5}, Uids{5}));
  // The 9th alone: written the 7th to the 11th, or arriving that day.
  EXPECT_EQ(range("2024-03-09", "2024-03-09"), std::pair(Uids{1, 2, 3, 4}, Uids{1, 2, 3, 4}));
  // The 14th to the 18th: written the 12th to the 20th.
  EXPECT_EQ(range("2024-03-14", "2024-03-18"), std::pair(Uids{3, 5}, Uids{}));
}

TEST_F(DovecotTest, AnOriginalIsReReadAgainstItsUidValidityAndItsRegistrationEnds) {
  server_.save(Dovecot::kUser, "INBOX", harness::message("original", "the text"));
  const MailConfig config = harness::source(server_.port());
  auto range = run_history_range(config, harness::every_day());
  ASSERT_TRUE(range) << range.error().message;
  RefreshRegistry registry;
  RefreshGeneration generation{3};
  struct Case {
    const char* name;
    std::uint32_t uid_validity;
    std::uint32_t uid;
    std::string expected;
  };
  // The folder holds one message, UID 1, so UID 7 stands for a mail that is gone. In the last case
  // the UID exists but the UIDVALIDITY does not match, and that must win over finding a message
  // under the same number.
  const std::vector<Case> cases = {
      {"found", range->uid_validity, 1, "the text\r\n"},
      {"gone", range->uid_validity, 7, "邮件已从服务器移除，无法加载正文"},
      {"another UIDVALIDITY", range->uid_validity + 1, 1, "邮箱版本已改变，请重新检查日期范围；没有修改实时游标"},
  };
  for (const Case& c : cases) {
    // Created anew for each case because it is moved into the read, which then owns the
    // registration. The registry must be empty after the failures too, not just after a successful
    // read.
    auto interrupt = IdleInterrupt::create(config.id, registry, generation, 3);
    ASSERT_TRUE(interrupt);
    auto original = run_read_original(config, std::move(*interrupt), c.uid_validity, c.uid);
    EXPECT_EQ(original ? original->body : original.error().message, c.expected) << c.name;
    EXPECT_TRUE(registry.lock_anyway()->empty()) << c.name;
  }
}

// Messages saved from mbox files keep the envelope line before their header.
// Each read of a header (the poll, the history headers and bodies, the
// re-read original) takes the fields after it, as from the same message
// without it.
TEST_F(DovecotTest, AnMboxFromLineBeforeTheHeaderKeepsSubjectAndSender) {
  const std::string header =
      "From: =?UTF-8?Q?Caf=C3=A9?= <cafe@example.com>\r\nTo: alice@example.com\r\n"
      "Subject: =?UTF-8?B?5rWL6K+V?= report\r\nDate: Tue, 05 Mar 2024 10:00:00 +0000\r\n"
      "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n";
  const std::string message = header + "Caf=C3=A9 at noon\r\n";
  const MailConfig config = harness::source(server_.port());
  // Taken before the delivery, so that the poll below sees the three messages as new.
  auto baseline = run_poll(config, std::nullopt);
  ASSERT_TRUE(baseline) << baseline.error().message;
  // The first envelope line ends in CRLF, the second in a bare LF and names no address, and the
  // third message has none and serves as the reference. The three must read the same.
  server_.deliver(Dovecot::kUser, {"From cafe@example.com Tue Mar  5 10:00:00 2024\r\n" + message,
                                   "From MAILER-DAEMON Tue Mar  5 10:00:00 2024\n" + message, message});

  auto poll = run_poll(config, baseline->cursor);
  ASSERT_TRUE(poll) << poll.error().message;
  ASSERT_EQ(poll->messages.size(), 3u);
  auto range = run_history_range(config, harness::every_day());
  ASSERT_TRUE(range) << range.error().message;
  auto headers = run_history_headers(config, range->uid_validity, range->uids);
  ASSERT_TRUE(headers) << headers.error().message;
  ASSERT_EQ(headers->messages.size(), 3u);
  auto bodies = run_read_history(config, range->uid_validity, range->uids);
  ASSERT_TRUE(bodies) << bodies.error().message;
  ASSERT_EQ(bodies->messages.size(), 3u);
  RefreshRegistry registry;
  RefreshGeneration generation{1};
  // One index serves the four reads, which holds because nothing is missing or set aside here and
  // the sizes were checked above.
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    auto interrupt = IdleInterrupt::create(config.id, registry, generation, 1);
    ASSERT_TRUE(interrupt);
    auto original = run_read_original(config, std::move(*interrupt), range->uid_validity, range->uids[i]);
    ASSERT_TRUE(original) << original.error().message;
    // The pointers refer into results that outlive the loop body's checks, so no message is
    // copied.
    for (const MailMessage* read : {&poll->messages[i], &headers->messages[i], &bodies->messages[i], &*original}) {
      EXPECT_EQ(read->subject, "测试 report");
      EXPECT_EQ(read->from, "Café <cafe@example.com>");
      EXPECT_EQ(read->date, "Tue, 05 Mar 2024 10:00:00 +0000");
    }
    // The history headers are left out here because that read returns no body.
    for (const MailMessage* read : {&poll->messages[i], &bodies->messages[i], &*original}) {
      EXPECT_EQ(read->body, "Café at noon\r\n");
    }
  }
}

// Needs its own server, whose capability setting announces IMAP4rev1 without IDLE. The fixture's
// server offers IDLE.
TEST(DovecotWithoutIdle, TheServerIsPolledInstead) {
  harness::install_credentials();
  const TestCa ca = TestCa::create();
  Dovecot server(ca, "imap_capability = IMAP4rev1");
  harness::trust(ca);
  auto verified = run_connection_test(harness::source(server.port()), Dovecot::kPassword);
  EXPECT_EQ(verified.value_or(verified.error().message), "只读连接验证成功，使用定时轮询");
  RefreshRegistry registry;
  RefreshGeneration generation{0};
  auto idle = run_idle_wait(harness::source(server.port()), registry, generation, 0, 5);
  ASSERT_TRUE(idle) << idle.error().message;
  // A missing IDLE is an ordinary outcome and not an error, so a caller can tell "poll instead"
  // from a connection that failed.
  EXPECT_EQ(*idle, IdleOutcome::unsupported);
}

TEST_F(DovecotTest, TheAsynchronousFrontsRunTheTasksOnTheBlockingPool) {
  auto created = runtime::Runtime::create();
  ASSERT_TRUE(created);
  const MailConfig config = harness::source(server_.port());
  // Drives the asynchronous call to its end on the test's own thread, so the result can be checked
  // like that of the direct call.
  auto verified = runtime::block_on(**created, test_connection(config, Dovecot::kPassword));
  EXPECT_EQ(verified.value_or("failed"), "只读连接验证成功，支持 IDLE");

  // Holds 5001 copies of the same UID, so the limit counts entries and not distinct UIDs.
  std::vector<std::uint32_t> too_many(5001, 1);
  auto refused = runtime::block_on(**created, history::read_headers(too_many, config, 1));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "邮件范围过大");
  // An empty list succeeds with no messages, so callers need no special case for a range without
  // mail.
  auto none = runtime::block_on(**created, history::read_headers({}, config, 1));
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->messages.empty());
  // Reading bodies has a much lower limit than reading headers: 51 entries are already too many
  // here, and the refusal has a text of its own.
  std::vector<std::uint32_t> batch(51, 1);
  auto big_batch = runtime::block_on(**created, history::read_bodies(config, batch, 1));
  ASSERT_FALSE(big_batch);
  EXPECT_EQ(big_batch.error().message, "历史读取批次过大");
  (*created)->shutdown(std::chrono::seconds(5));
}

}  // namespace
}  // namespace tovu::integrations::mail
