// The IMAP client against a scripted server: the answers a real server
// never gives, and what the client puts on the wire.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/base64.h"
#include "integrations/mail/stages.h"
#include "integrations/mail/utf7.h"
#include "support/capture.h"
#include "support/fakes/imap_fake.h"
#include "support/fakes/test_ca.h"
#include "integrations/mail/imap_harness.h"

namespace tovu::integrations::mail {
namespace {

using testing::fakes::ImapFake;
using testing::fakes::TestCa;
namespace harness = testing::imap;

// Created on first use and shared by all tests, so the authority that signs for the fake servers
// is the same one that SetUp tells the client to trust.
const TestCa& ca() {
  static const TestCa value = TestCa::create();
  return value;
}

class ClientTest : public ::testing::Test {
 protected:
  // Runs before each test, so a test that needs another duration calls trust again in its body, as
  // the one with the large literal does.
  void SetUp() override {
    harness::install_credentials();
    harness::trust(ca(), std::chrono::milliseconds(500));
  }
};

// Compares whole lines, so extra text in a log line, such as quoted server output, makes the check
// fail.
bool logged(const testing::LogCapture& log, const std::string& line) {
  for (const std::string& seen : log.lines()) {
    if (seen == line) return true;
  }
  return false;
}

// Success and failure texts share one column without a prefix; the tables tell them apart by their
// wording alone.
std::string result_text(const Result<std::string>& result) { return result ? *result : result.error().message; }

TEST_F(ClientTest, LoginArgumentsAreQuotedOrSentAsLiteralsAndLineBreaksAreRefused) {
  struct Case {
    const char* name;
    std::string secret;
    std::vector<std::string> sent;  // the commands up to LOGIN
    std::string answer;
  };
  // The Cyrillic password has six letters of two bytes each, so its literal announces {12}: bytes,
  // not characters. The carriage return row would otherwise smuggle a second command onto the
  // wire. The NUL row passes the length 9 because a string built from the bare literal would end
  // at "pass".
  const std::vector<Case> cases = {
      {"quote and backslash", "pa\"ss\\word", {"A1 LOGIN \"alice\" \"pa\\\"ss\\\\word\""}, "只读连接验证成功，支持 IDLE"},
      {"8-bit", "пароль", {"A1 LOGIN \"alice\" {12}\r\nпароль"}, "只读连接验证成功，支持 IDLE"},
      {"carriage return", "pass\r\nA2 DELETE INBOX", {}, "IMAP 认证：参数格式无效"},
      {"NUL", std::string("pass\0word", 9), {}, "IMAP 认证：参数格式无效"},
  };
  for (const Case& c : cases) {
    // A new server and connection for each row, so command tags start again at A1.
    ImapFake server(ca(), {});
    EXPECT_EQ(result_text(run_connection_test(harness::source(server.port()), c.secret)), c.answer) << c.name;
    const auto commands = server.commands();
    // Only the beginning is compared, as more commands follow a successful login. The min keeps
    // the range inside the vector when fewer commands arrived, which then shows as a mismatch.
    const std::vector<std::string> head(commands.begin(), commands.begin() + std::min(commands.size(), c.sent.size()));
    EXPECT_EQ(head, c.sent) << c.name;
    // With nothing expected, the comparison above holds for any traffic, so the absence of
    // commands is checked on its own.
    if (c.sent.empty()) {
      EXPECT_TRUE(commands.empty()) << c.name;
    }
  }
}

TEST_F(ClientTest, Xoauth2SendsTheCredentialsOnceAndAnswersTheErrorChallengeEmpty) {
  // The server asks for the credentials, answers them with a second challenge that carries the
  // error, and sends the tagged NO only after the client has replied to that challenge.
  ImapFake server(ca(), {{"AUTHENTICATE", "+ \r\n"},
                         {"CONTINUATION 1", "+ eyJzdGF0dXMiOiI0MDEifQ==\r\n"},
                         {"CONTINUATION 2", "%TAG% NO [AUTHENTICATIONFAILED] bad\r\n"}});
  MailConfig config = harness::token_source(server.port());
  EXPECT_EQ(result_text(run_connection_test(config, "tok")),
            "IMAP XOAUTH2 认证：服务器拒绝请求，请检查邮箱权限或文件夹设置");
  // The last entry is the empty reply to the error challenge; a client that repeated the
  // credentials would show them here twice. The string literal is split after \x01 because the "a"
  // of "auth" is a hex digit and would become part of the escape.
  const std::vector<std::string> sent = {"A1 AUTHENTICATE XOAUTH2",
                                         base64::encode("user=bob\x01" "auth=Bearer tok\x01\x01"), ""};
  EXPECT_EQ(server.commands(), sent);

  // The byte \x01 separates the fields of the credentials, so a token containing it could add a
  // second user field. It must be refused before any command goes out.
  ImapFake untouched(ca(), {});
  config.port = untouched.port();
  EXPECT_EQ(result_text(run_connection_test(config, "tok\x01user=eve")), "IMAP XOAUTH2 认证：参数格式无效");
  EXPECT_TRUE(untouched.commands().empty());
}

TEST_F(ClientTest, CapabilityLinesLoseTrailingSpacesOnlyAfterCapability) {
  testing::LogCapture log;
  // Three spaces before the line break, which the log line below must count.
  ImapFake server(ca(), {{"CAPABILITY", "* CAPABILITY IMAP4rev1 IDLE   \r\n%TAG% OK done\r\n"}});
  EXPECT_EQ(result_text(run_connection_test(harness::source(server.port()), "pw")), "只读连接验证成功，支持 IDLE");
  EXPECT_TRUE(logged(log, "IMAP_CAPABILITY_COMPAT trailing_spaces=3"));

  // The same line in answer to EXAMINE gets no such tolerance and fails to parse.
  ImapFake elsewhere(ca(), {{"EXAMINE", "* CAPABILITY IMAP4rev1 IDLE   \r\n%TAG% OK done\r\n"}});
  EXPECT_EQ(result_text(run_connection_test(harness::source(elsewhere.port()), "pw")),
            "IMAP 只读打开邮箱：无法解析服务器响应");

  // An overlong line ends as an interrupted connection, not as a parse error.
  ImapFake long_line(ca(), {{"CAPABILITY", "* CAPABILITY IMAP4rev1 X" + std::string(65537, 'a') + "\r\n%TAG% OK done\r\n"}});
  EXPECT_EQ(result_text(run_connection_test(harness::source(long_line.port()), "pw")),
            "IMAP 查询服务器能力：网络连接中断，请重试");
}

TEST_F(ClientTest, ExamineAnswersOpenTheFolderOrNameWhatWasWrong) {
  // Used by the untagged NO row, which has to open the folder and so needs both values.
  const std::string status = "* OK [UIDVALIDITY 7] ok\r\n* OK [UIDNEXT 1] ok\r\n";
  struct Case {
    const char* name;
    std::string examine;
    std::string answer;
  };
  // A tagged OK doesn't rescue an answer with PREAUTH, BYE or FETCH in it, whereas an untagged NO
  // is only a warning. NO and BAD on the tagged line have separate texts, as do a server that goes
  // silent and one that drops the connection halfway through a line.
  const std::vector<Case> cases = {
      {"untagged NO", "* NO odd\r\n" + status + "%TAG% OK done\r\n", "只读连接验证成功，支持 IDLE"},
      {"PREAUTH", "* PREAUTH hi\r\n%TAG% OK done\r\n", "IMAP 只读打开邮箱：收到不兼容的服务器响应"},
      {"BYE", "* BYE going\r\n%TAG% OK done\r\n", "IMAP 只读打开邮箱：服务器关闭了连接"},
      {"FETCH", "* 1 FETCH (UID 3)\r\n%TAG% OK done\r\n", "IMAP 只读打开邮箱：收到不兼容的服务器响应"},
      {"NO", "%TAG% NO [NONEXISTENT] no\r\n", "IMAP 只读打开邮箱：服务器拒绝请求，请检查邮箱权限或文件夹设置"},
      {"BAD", "%TAG% BAD what\r\n", "IMAP 只读打开邮箱：服务器返回 BAD，拒绝了命令（IMAP_SERVER_BAD）"},
      {"silent", "%STALL%", "IMAP 只读打开邮箱：网络超时，请检查网络或代理"},
      {"dropped mid-response", "* 3 EXISTS\r\n* OK [UIDVAL%DROP%", "IMAP 只读打开邮箱：网络连接中断，请重试"},
  };
  for (const Case& c : cases) {
    // The capture starts anew for each row and before the server, so a warning found below belongs
    // to this row.
    testing::LogCapture log;
    ImapFake server(ca(), {{"EXAMINE", c.examine}});
    EXPECT_EQ(result_text(run_connection_test(harness::source(server.port()), "pw")), c.answer) << c.name;
    // The name is a const char*; without the string_view the comparison would be between pointers,
    // not text.
    if (std::string_view(c.name) == "untagged NO") {
      EXPECT_TRUE(logged(log, "IMAP_EXAMINE_WARNING untagged status; server text redacted"));
    }
  }
}

TEST_F(ClientTest, FolderNamesGoOutInModifiedUtf7AndQuoted) {
  ImapFake server(ca(), {});
  // One setting holds several folders, separated by commas; the space after each comma is not part
  // of the name, as the commands below show.
  const MailConfig config = harness::source(server.port(), "已发送, a\"b\\c, R&D");
  EXPECT_EQ(result_text(run_connection_test(config, "pw")), "只读连接验证成功，支持 IDLE（已验证 3 个文件夹）");
  const auto commands = server.commands();
  // Guards the indexes below, which reach up to 3.
  ASSERT_GE(commands.size(), 4u);
  // Three characters are three UTF-16 units, six bytes, and so eight base64 characters between "&"
  // and "-".
  EXPECT_EQ(commands[1], "A2 EXAMINE \"&XfJT0ZAB-\"");
  // Quoting comes on top of the encoding: quote and backslash are plain ASCII to modified UTF-7
  // and get their escapes from the IMAP string.
  EXPECT_EQ(commands[2], "A3 EXAMINE \"a\\\"b\\\\c\"");
  EXPECT_EQ(commands[3], "A4 EXAMINE \"R&-D\"");

  struct Case {
    const char* name;
    std::string folder;
    std::string encoded;
  };
  // A run is encoded as UTF-16 without padding: ü is two bytes and gives the three characters
  // "APw", while the clef outside the BMP is a surrogate pair of four bytes and gives six. The
  // comma in "U,BTFw" stands where ordinary base64 has a slash, since the slash can separate
  // folder levels.
  const std::vector<Case> cases = {
      {"ASCII", "INBOX", "INBOX"},
      {"ampersand", "&", "&-"},
      {"Chinese", "已发送", "&XfJT0ZAB-"},
      {"mixed", "Entwürfe", "Entw&APw-rfe"},
      {"outside the BMP", "𝄞x", "&2DTdHg-x"},
      {"tilde and slash", "~peter/mail/台北/日本語", "~peter/mail/&U,BTFw-/&ZeVnLIqe-"},
  };
  for (const Case& c : cases) EXPECT_EQ(mailbox_utf7(c.folder), c.encoded) << c.name;
}

// A FETCH answer of one message: its structure and header.
std::string metadata(std::uint32_t uid, const std::string& structure, const std::string& header) {
  // The literal announces the header's length in bytes and must match it exactly; otherwise the
  // client would take the closing parenthesis for header text or header text for syntax. The
  // tagged OK is included, so this is a complete answer.
  return "* 1 FETCH (UID " + std::to_string(uid) + " BODYSTRUCTURE " + structure + " BODY[HEADER]<0> {" +
         std::to_string(header.size()) + "}\r\n" + header + ")\r\n%TAG% OK done\r\n";
}

TEST_F(ClientTest, PollsStepOverWhatTheServerGetsWrong) {
  // With the cursor at UID 100 and UIDNEXT 105, the poll covers UIDs 101 to 104. That is why rows
  // that finish cleanly end with last=104 even when no message was found.
  const std::string examine = "* 3 EXISTS\r\n* OK [UIDVALIDITY 7] ok\r\n* OK [UIDNEXT 105] ok\r\n%TAG% OK done\r\n";
  const std::string plain = "(\"text\" \"plain\" (\"charset\" \"utf-8\") NIL NIL \"7bit\" 5 1)";
  const std::string header = "Subject: hi\r\n\r\n";
  // The fake picks its answer by the command text, so these two strings also pin the exact items
  // and byte limits that the client asks for: first structure and header, then the chosen part.
  const std::string meta_fetch = "UID FETCH 101 (UID BODYSTRUCTURE BODY.PEEK[HEADER]<0.131072>)";
  const std::string text_fetch = "UID FETCH 101 (UID BODY.PEEK[1.MIME]<0.131072> BODY.PEEK[1]<0.2097152>)";
  // One byte more than the 2097152 asked for, from a server that ignores the requested range.
  const std::string big(2097153, 'a');
  struct Case {
    const char* name;
    ImapFake::Script script;
    std::string expected;  // the outcome in short, or the failure text
  };
  // A message that can't be taken is set aside and the poll stops at it: with 101 and 103 found, a
  // bad 101 gives last=101 and more=1, and 103 is left for the next poll. UIDs that were not asked
  // for are ignored. The header row returns exactly 131072 bytes with no empty line, so its end
  // was not reached. Without UIDNEXT the client asks for the UID of the last message, number 4 by
  // EXISTS, and uses it as the top of the window.
  const std::vector<Case> cases = {
      {"outside the window", {{"UID SEARCH", "* SEARCH 50 200\r\n%TAG% OK done\r\n"}}, "last=104 more=0 messages="},
      {"other UIDs", {{"UID SEARCH", "* SEARCH 101\r\n%TAG% OK done\r\n"}, {"UID FETCH", "* 1 FETCH (UID 555)\r\n%TAG% OK done\r\n"}},
       "last=104 more=0 messages="},
      {"no header, empty part",
       {{"UID SEARCH", "* SEARCH 101\r\n%TAG% OK done\r\n"},
        {meta_fetch, "* 1 FETCH (UID 101 BODYSTRUCTURE (\"text\" \"plain\" NIL NIL NIL \"7bit\" 0 0))\r\n%TAG% OK done\r\n"}},
       "last=104 more=0 messages=101:[No readable text body. Attachments were not fetched.]"},
      {"plain text",
       {{"UID SEARCH", "* SEARCH 101\r\n%TAG% OK done\r\n"},
        {meta_fetch, metadata(101, plain, header)},
        {text_fetch, "* 1 FETCH (UID 101 BODY[1.MIME]<0> NIL BODY[1]<0> {5}\r\nhello)\r\n%TAG% OK done\r\n"}},
       "last=104 more=0 messages=101:hello"},
      {"unknown attribute",
       {{"UID SEARCH", "* SEARCH 101 103\r\n%TAG% OK done\r\n"}, {meta_fetch, "* 1 FETCH (UID 101 X-ODD 1)\r\n%TAG% OK done\r\n"}},
       "last=101 more=1 messages= set_aside=101:parse"},
      {"two body extensions",
       {{"UID SEARCH", "* SEARCH 101\r\n%TAG% OK done\r\n"},
        {meta_fetch, "* 1 FETCH (UID 101 BODYSTRUCTURE (\"text\" \"plain\" NIL NIL NIL \"7bit\" 5 1 NIL NIL NIL NIL 1 2))\r\n"
                     "%TAG% OK done\r\n"}},
       "last=101 more=1 messages= set_aside=101:parse"},
      {"bad literal",
       {{"UID SEARCH", "* SEARCH 101\r\n%TAG% OK done\r\n"}, {meta_fetch, "* 1 FETCH (UID 101 BODY[HEADER] {x}\r\n%TAG% OK done\r\n"}},
       "last=101 more=1 messages= set_aside=101:parse"},
      {"header over the limit",
       {{"UID SEARCH", "* SEARCH 101\r\n%TAG% OK done\r\n"}, {meta_fetch, metadata(101, plain, std::string(131072, 'h'))}},
       "last=101 more=1 messages= set_aside=101:header_limit"},
      {"text over the limit",
       {{"UID SEARCH", "* SEARCH 101\r\n%TAG% OK done\r\n"},
        {meta_fetch, metadata(101, plain, header)},
        {text_fetch, "* 1 FETCH (UID 101 BODY[1]<0> {" + std::to_string(big.size()) + "}\r\n" + big + ")\r\n%TAG% OK done\r\n"}},
       "last=101 more=1 messages= set_aside=101:text_limit"},
      {"search refused", {{"UID SEARCH", "%TAG% NO no\r\n"}}, "Could not search for new IMAP messages"},
      {"no UIDVALIDITY", {{"EXAMINE", "* OK [UIDNEXT 5] ok\r\n%TAG% OK done\r\n"}}, "IMAP server did not supply a valid UIDVALIDITY"},
      {"UIDVALIDITY 0", {{"EXAMINE", "* OK [UIDVALIDITY 0] ok\r\n* OK [UIDNEXT 5] ok\r\n%TAG% OK done\r\n"}},
       "IMAP server did not supply a valid UIDVALIDITY"},
      {"UIDNEXT backwards", {{"EXAMINE", "* OK [UIDVALIDITY 7] ok\r\n* OK [UIDNEXT 90] ok\r\n%TAG% OK done\r\n"}},
       "IMAP UIDNEXT moved backwards without a UIDVALIDITY change; collection is paused until the server state is "
       "consistent"},
      {"top by FETCH", {{"EXAMINE", "* 4 EXISTS\r\n* OK [UIDVALIDITY 7] ok\r\n%TAG% OK done\r\n"},
                        {"FETCH 4 UID", "* 4 FETCH (UID 100)\r\n%TAG% OK done\r\n"}},
       "last=100 more=0 messages="},
      {"top by FETCH without UID", {{"EXAMINE", "* 4 EXISTS\r\n* OK [UIDVALIDITY 7] ok\r\n%TAG% OK done\r\n"},
                                    {"FETCH 4 UID", "* 4 FETCH (FLAGS ())\r\n%TAG% OK done\r\n"}},
       "IMAP server did not supply a message UID"},
  };
  for (const Case& c : cases) {
    ImapFake::Script script = c.script;
    // Adds the usual EXAMINE answer only where the row has none; try_emplace leaves a row's own
    // answer alone, which an assignment would overwrite.
    script.try_emplace("EXAMINE", examine);
    ImapFake server(ca(), script);
    // The 7 equals the UIDVALIDITY in the scripts, so the stored UID 100 still applies.
    auto poll = run_poll(harness::source(server.port()), MailCursor{7, 100});
    std::string got;
    if (!poll) {
      got = poll.error().message;
    } else {
      // more_pending is a flag and prints as 0 or 1.
      got = "last=" + std::to_string(poll->cursor.last_uid) + " more=" + std::to_string(poll->more_pending) +
            " messages=";
      for (const auto& message : poll->messages) got += std::to_string(message.uid) + ":" + message.body;
      if (poll->set_aside) {
        got += " set_aside=" + std::to_string(poll->set_aside->uid) + ":" +
               std::string(body::set_aside_name(poll->set_aside->category));
      }
    }
    EXPECT_EQ(got, c.expected) << c.name;
    const auto commands = server.commands();
    const bool logged_out = !commands.empty() && commands.back().ends_with("LOGOUT");
    // Rows that expect a result must end with LOGOUT, including those set aside for a header or
    // text limit. Failed polls and those with an unparsable response must end without it.
    EXPECT_EQ(logged_out, c.expected.starts_with("last=") && c.expected.find(":parse") == std::string::npos) << c.name;
  }
  ImapFake window(ca(), {{"EXAMINE", examine}, {"UID SEARCH", "* SEARCH\r\n%TAG% OK done\r\n"}});
  ASSERT_TRUE(run_poll(harness::source(window.port()), MailCursor{7, 100}));
  // The search runs from the UID after the cursor to the one before UIDNEXT. Tags count from 1 and
  // the vector from 0, so index 3 holds A4.
  EXPECT_EQ(window.commands().at(3), "A4 UID SEARCH UID 101:104");
}

std::string search_of(std::uint32_t count) {
  std::string line = "* SEARCH";
  // Lists the UIDs from high to low, so a result that begins with 1 proves that the client sorted
  // them. The unsigned counter ends the loop when it reaches 0.
  for (std::uint32_t uid = count; uid >= 1; --uid) line += " " + std::to_string(uid);
  return line + "\r\n%TAG% OK done\r\n";
}

TEST_F(ClientTest, HistoryRangesAndHeadersKeepTheirLimits) {
  struct RangeCase {
    const char* name;
    ImapFake::Script script;
    std::string expected;
  };
  // The limit is inclusive: 5000 messages pass and 5001 fail the whole range instead of being cut
  // down.
  const std::vector<RangeCase> ranges = {
      {"5000 pass, sorted", {{"UID SEARCH", search_of(5000)}}, "5000 from 1"},
      {"5001 fail", {{"UID SEARCH", search_of(5001)}}, "范围内超过5000封邮件，请缩小日期范围；尚未读取正文或调用AI"},
      {"no UIDVALIDITY", {{"EXAMINE", "* OK [UIDNEXT 5] ok\r\n%TAG% OK done\r\n"}}, "邮箱没有提供有效的UIDVALIDITY"},
      {"search refused", {{"UID SEARCH", "%TAG% NO no\r\n"}},
       "IMAP 历史邮件查询：服务器拒绝请求，请检查邮箱权限或文件夹设置"},
  };
  for (const RangeCase& c : ranges) {
    ImapFake server(ca(), c.script);
    // First and last day are the same, the smallest range there is.
    auto range = run_history_range(harness::source(server.port()), *history::range_search("2024-03-05", "2024-03-05"));
    const std::string got = range ? std::to_string(range->uids.size()) + " from " + std::to_string(range->uids.front())
                                  : range.error().message;
    EXPECT_EQ(got, c.expected) << c.name;
    if (std::string_view(c.name) == "5000 pass, sorted") {
      // The search by sent date is wider than the chosen day by two days on each side: from 5 - 2
      // = 3 March, up to but not including 6 + 2 = 8 March.
      EXPECT_EQ(server.commands().at(2), "A3 UID SEARCH SENTSINCE 03-Mar-2024 SENTBEFORE 08-Mar-2024");
      // BEFORE excludes the day it names, so a range of one day ends on the day after.
      EXPECT_EQ(server.commands().at(3), "A4 UID SEARCH SINCE 05-Mar-2024 BEFORE 06-Mar-2024");
    }
  }

  // The four bytes taken off are put back as the two line breaks, which makes the header exactly
  // 131072 bytes with its empty line as the last thing in it.
  std::string exact(131072 - 4, 'h');
  exact += "\r\n\r\n";
  // Just as long, but without the empty line, so the client can't know whether the header went on.
  const std::string cut(131072, 'h');
  // Leaves out the tagged OK, unlike metadata above, so that several messages can be joined into
  // one answer.
  const auto header_item = [](std::uint32_t uid, const std::string& header) {
    return "* 1 FETCH (UID " + std::to_string(uid) + " BODY[HEADER]<0> {" + std::to_string(header.size()) + "}\r\n" +
           header + ")\r\n";
  };
  struct HeaderCase {
    const char* name;
    std::string fetched;
    std::string expected;
  };
  // Each row asks for UIDs 1 and 2. In the first, UID 9 is dropped and the missing UID 2 is no
  // error. In the second, the cut header costs only its own message and UID 2 is still read. A
  // FETCH for a requested UID without any header fails the whole call.
  const std::vector<HeaderCase> headers = {
      {"exactly the limit with its empty line, another UID ignored",
       header_item(1, exact) + header_item(9, "Subject: x\r\n\r\n") + "%TAG% OK done\r\n", "1 headers"},
      {"the limit without the empty line, set aside", header_item(1, cut) + header_item(2, "Subject: x\r\n\r\n") +
       "%TAG% OK done\r\n", "1 headers, 1 set aside: 邮件头超过读取上限，无法完整读取标题"},
      {"no header", "* 1 FETCH (UID 1 FLAGS ())\r\n%TAG% OK done\r\n", "服务器没有返回邮件头，请重试"},
  };
  for (const HeaderCase& c : headers) {
    ImapFake server(ca(), {{"UID FETCH", c.fetched}});
    auto read = run_history_headers(harness::source(server.port()), 7, {1, 2});
    std::string got = read ? std::to_string(read->messages.size()) + " headers" : read.error().message;
    if (read && !read->set_aside.empty()) {
      got += ", " + std::to_string(read->set_aside.size()) + " set aside: " + std::string(read->set_aside[0].reason);
    }
    EXPECT_EQ(got, c.expected) << c.name;
  }
  // An answer with no FETCH at all still succeeds, so both batches are sent and can be inspected.
  ImapFake batches(ca(), {{"UID FETCH", "%TAG% OK done\r\n"}});
  std::vector<std::uint32_t> uids;
  // One more than a batch holds, which forces a second command with a single UID.
  for (std::uint32_t uid = 1; uid <= 51; ++uid) uids.push_back(uid);
  ASSERT_TRUE(run_history_headers(harness::source(batches.port()), 7, uids));
  const auto commands = batches.commands();
  ASSERT_GE(commands.size(), 4u);
  EXPECT_TRUE(commands[2].starts_with("A3 UID FETCH 1,2,3,"));
  EXPECT_TRUE(commands[2].ends_with(",50 (UID BODY.PEEK[HEADER]<0.131072>)"));
  EXPECT_EQ(commands[3], "A4 UID FETCH 51 (UID BODY.PEEK[HEADER]<0.131072>)");
}

TEST_F(ClientTest, ALiteralOfTwoMebibytesArrivesWholeOverManySmallWrites) {
  // Base64 grows the text by a third, so about 1.5 million bytes become about 2 million: close to
  // the fetch limit but under it, as the assertion below makes sure.
  std::string html = "<p>";
  while (html.size() < 1500000) html += "line of text ";
  html += "end</p>";
  const std::string encoded = base64::encode(html);
  ASSERT_LT(encoded.size(), 2097152u);
  // The declared size equals the literal that is sent, so the part doesn't count as cut.
  const std::string structure =
      "(\"text\" \"html\" (\"charset\" \"utf-8\") NIL NIL \"base64\" " + std::to_string(encoded.size()) + " 1)";
  ImapFake server(ca(),
                  {{"UID SEARCH", "* SEARCH 101\r\n%TAG% OK done\r\n"},
                   {"EXAMINE", "* OK [UIDVALIDITY 7] ok\r\n* OK [UIDNEXT 102] ok\r\n%TAG% OK done\r\n"},
                   {"UID FETCH 101 (UID BODYSTRUCTURE BODY.PEEK[HEADER]<0.131072>)",
                    metadata(101, structure, "Subject: big\r\n\r\n")},
                   {"UID FETCH 101 (UID BODY.PEEK[1.MIME]<0.131072> BODY.PEEK[1]<0.2097152>)",
                    "* 1 FETCH (UID 101 BODY[1]<0> {" + std::to_string(encoded.size()) + "}\r\n" + encoded +
                        ")\r\n%TAG% OK done\r\n"}},
                  ImapFake::kGreeting, 1000);
  // Replaces the 500 milliseconds from SetUp for this larger transfer.
  harness::trust(ca(), std::chrono::seconds(10));
  auto poll = run_poll(harness::source(server.port()), MailCursor{7, 100});
  ASSERT_TRUE(poll) << poll.error().message;
  ASSERT_EQ(poll->messages.size(), 1u);
  EXPECT_TRUE(poll->messages[0].body.starts_with("line of text line of text"));
  // Ending in "end" shows that the last bytes arrived and were decoded, that the closing tag is
  // gone, and that no truncation note was added.
  EXPECT_TRUE(poll->messages[0].body.ends_with("end"));
}

TEST_F(ClientTest, IdleRefusedOrMissingAndARefreshBeforeRegistration) {
  RefreshRegistry registry;
  RefreshGeneration generation{1};
  ImapFake refused(ca(), {{"IDLE", "%TAG% NO not now\r\n"}});
  // A server that offers IDLE but refuses the command is a failure, unlike one that doesn't list
  // it.
  auto no = run_idle_wait(harness::source(refused.port()), registry, generation, 1, 5);
  ASSERT_FALSE(no);
  EXPECT_EQ(no.error().message, "Could not start IMAP IDLE");

  ImapFake plain(ca(), {{"CAPABILITY", "* CAPABILITY IMAP4rev1\r\n%TAG% OK done\r\n"}});
  auto unsupported = run_idle_wait(harness::source(plain.port()), registry, generation, 1, 5);
  ASSERT_TRUE(unsupported) << unsupported.error().message;
  // A missing capability is an ordinary outcome, which lets a caller tell it from an error.
  EXPECT_EQ(*unsupported, IdleOutcome::unsupported);
  // Both waits have returned by now, and neither may leave an entry behind.
  EXPECT_TRUE(registry.lock_anyway()->empty());

  // The 1 is the generation this waiter has seen; it matches the counter until the test raises it
  // below.
  auto interrupt = IdleInterrupt::create("source-1", registry, generation, 1);
  ASSERT_TRUE(interrupt);
  // Only the beginning is checked, as more follows the source's name.
  EXPECT_TRUE(interrupt->id().starts_with("source-1:"));
  int pair[2];
  // A connected pair stands in for the network: what happens to the first end can be observed on
  // the second.
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  ASSERT_TRUE(interrupt->register_socket(pair[0]));
  EXPECT_EQ(registry.lock_anyway()->size(), 1u);
  // Stands for a refresh requested after the waiter read the generation but before it registered
  // its socket.
  generation.fetch_add(1);
  // Registering must compare generations again. If it only stored the socket, the refresh that had
  // already happened would go unnoticed and the wait would run on.
  auto late = interrupt->register_socket(pair[0]);
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error().message, "IMAP refresh requested");
  char byte;
  // A read of 0 bytes is end of file, so the refused registration shut the socket down itself. Had
  // it been left open, this read would block. The test still closes both descriptors.
  EXPECT_EQ(::read(pair[1], &byte, 1), 0);  // shut down
  ::close(pair[0]);
  ::close(pair[1]);
}

}  // namespace
}  // namespace tovu::integrations::mail
