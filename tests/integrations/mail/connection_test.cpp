// The configuration check and the failure texts every IMAP step shares.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "integrations/mail/connection.h"
#include "support/capture.h"

namespace tovu::integrations::mail {
namespace {

using domain::model::jobs::MailConfig;

// Fills just the three fields set here, so the mailbox, port, auth_mode and secret_env keep the
// defaults of MailConfig. The "as is" case below therefore also holds those defaults to be
// acceptable.
MailConfig valid() {
  MailConfig config;
  config.id = "source-1";
  config.host = "imap.example.com";
  config.username = "alice@example.com";
  return config;
}

TEST(ValidateConfig, RefusesEachFieldWithItsText) {
  constexpr const char* kRequired = "Mail source ID, host, username, and mailbox are required";
  constexpr const char* kAuth = "IMAP auth_mode must be password or xoauth2";
  constexpr const char* kHost = "IMAP host or TLS port is invalid";
  constexpr const char* kUser = "IMAP username or mailbox is invalid";
  constexpr const char* kEnv = "Mail secret environment variable must use a TOVU_ name";
  struct Case {
    const char* name;
    // A plain function pointer suffices because the lambdas in the table capture nothing.
    void (*change)(MailConfig&);
    const char* error;  // null: accepted
  };
  // Each case makes at most one change to an accepted configuration, so a refusal can be laid to
  // that change. Pairs mark the edges: a host of 253 bytes passes and one of 254 does not. A
  // mailbox of " , " holds separators and blanks but no name, so it counts as missing (kRequired),
  // while a line feed between two names does not separate them and makes the mailbox invalid
  // (kUser).
  const std::vector<Case> cases = {
      {"as is", [](MailConfig&) {}, nullptr},
      {"blank id", [](MailConfig& c) { c.id = "  "; }, kRequired},
      {"blank host", [](MailConfig& c) { c.host = "\t"; }, kRequired},
      {"no folder", [](MailConfig& c) { c.mailbox = " , "; }, kRequired},
      {"xoauth2 in mixed case", [](MailConfig& c) { c.auth_mode = "XOAuth2"; }, nullptr},
      {"password", [](MailConfig& c) { c.auth_mode = "PASSWORD"; }, nullptr},
      {"xoauth2 with a space", [](MailConfig& c) { c.auth_mode = " xoauth2"; }, kAuth},
      {"port 0", [](MailConfig& c) { c.port = 0; }, kHost},
      {"trailing slash", [](MailConfig& c) { c.host = "imap.example.com/"; }, kHost},
      {"inner space", [](MailConfig& c) { c.host = "imap example.com"; }, kHost},
      {"no-break space", [](MailConfig& c) { c.host = "imap\u00a0example.com"; }, kHost},
      {"at sign", [](MailConfig& c) { c.host = "user@imap.example.com"; }, kHost},
      {"254 bytes", [](MailConfig& c) { c.host = std::string(254, 'a'); }, kHost},
      {"253 bytes", [](MailConfig& c) { c.host = std::string(253, 'a'); }, nullptr},
      {"control in the user", [](MailConfig& c) { c.username = "al\x7fice"; }, kUser},
      {"C1 control in the folder", [](MailConfig& c) { c.mailbox = "IN\u0085BOX"; }, kUser},
      {"line feeds between folders", [](MailConfig& c) { c.mailbox = "INBOX\nSent"; }, kUser},
      {"long user", [](MailConfig& c) { c.username = std::string(1025, 'a'); }, kUser},
      {"TOVU_ alone", [](MailConfig& c) { c.secret_env = "TOVU_"; }, nullptr},
      {"no secret variable", [](MailConfig& c) { c.secret_env.clear(); }, nullptr},
      {"hyphen", [](MailConfig& c) { c.secret_env = "TOVU_MAIL-1"; }, kEnv},
      {"other prefix", [](MailConfig& c) { c.secret_env = "IMAP_PASSWORD"; }, kEnv},
  };
  for (const Case& c : cases) {
    // A fresh configuration for each case keeps one change from leaking into the next.
    MailConfig config = valid();
    c.change(config);
    auto checked = validate_config(config);
    if (c.error == nullptr) {
      EXPECT_TRUE(checked) << c.name << ": " << checked.error().message;
    } else {
      // Must stop here on an unexpected success, since the next line reads error(), which exists
      // only on a failure.
      ASSERT_FALSE(checked) << c.name;
      EXPECT_EQ(checked.error().message, c.error) << c.name;
    }
  }
}

TEST(Classify, NamesTheCategoryOfEachErrorKindAndLogsIt) {
  using Kind = ClientError::Kind;
  struct Case {
    std::string label;
    // Filled as kind, errno value and an empty last member. The errno value decides the text just
    // for Kind::io: EAGAIN and ETIMEDOUT give the timeout text, while 0 and ECONNRESET give the
    // broken connection text.
    ClientError error;
    std::string category;
  };
  // The label is part of the decision, not only of the output. Kind::no under "认证" advises
  // checking the account and authorization code, but under "XOAUTH2 认证" it gives the general
  // refusal about permissions and folders. Renaming a stage can thus change its advice.
  const std::vector<Case> cases = {
      {"收取邮件", {Kind::io, EAGAIN, {}}, "网络超时，请检查网络或代理"},
      {"收取邮件", {Kind::io, ETIMEDOUT, {}}, "网络超时，请检查网络或代理"},
      {"收取邮件", {Kind::io, 35, {}}, "网络连接中断，请重试"},  // a macOS EAGAIN is nothing here
      {"收取邮件", {Kind::io, ECONNRESET, {}}, "网络连接中断，请重试"},
      {"收取邮件", {Kind::io, 0, {}}, "网络连接中断，请重试"},
      {"收取邮件", {Kind::tls, 0, {}}, "TLS 握手或证书校验失败"},
      {"收取邮件", {Kind::tls_handshake, 0, {}}, "TLS 握手或证书校验失败"},
      {"收取邮件", {Kind::bad, 0, {}}, "服务器返回 BAD，拒绝了命令（IMAP_SERVER_BAD）"},
      {"认证", {Kind::no, 0, {}}, "服务器拒绝认证，请检查账号、专用授权码及 IMAP 是否已启用"},
      {"XOAUTH2 认证", {Kind::no, 0, {}}, "服务器拒绝请求，请检查邮箱权限或文件夹设置"},
      {"收取邮件", {Kind::connection_lost, 0, {}}, "网络连接中断，请重试"},
      {"收取邮件", {Kind::parse, 0, {}}, "客户端无法解析服务器协议响应（IMAP_PARSE）"},
      {"认证", {Kind::validation, 0, {}}, "参数格式无效"},
      {"收取邮件", {Kind::other, 0, {}}, "协议处理失败"},
  };
  for (const Case& c : cases) {
    // Created inside the loop and before the call, so it holds the line of this case alone. The
    // comparison with a vector of one element then also fails on a second line.
    testing::LogCapture log;
    EXPECT_EQ(protocol::classify(c.label, c.error), "IMAP " + c.label + "：" + c.category);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"IMAP_ERROR stage=" + c.label + " category=" + c.category});
  }
}

TEST(Stages, GuardedStagesTurnAThrowIntoTheInternalFaultTextAndWorkerErrorsNameTheirKind) {
  testing::LogCapture log;
  // The return type has to be written out: the body only throws, so it would be deduced as void.
  // The text "secret payload" must show up neither in the message checked below nor in the log.
  auto thrown = protocol::guarded_stage("收取邮件", []() -> Result<int> { throw std::runtime_error("secret payload"); });
  ASSERT_FALSE(thrown);
  EXPECT_EQ(thrown.error().message, "IMAP 程序内部异常（收取邮件），不是已确认的密码错误；请保留此阶段信息");
  // A returned failure, unlike a throw, keeps its own message unchanged for the caller. The log
  // gets just the stage name and "response omitted".
  auto failed = protocol::plain_stage("邮箱测试", []() -> Result<int> { return fail("IMAP 文件夹名称无效"); });
  EXPECT_EQ(failed.error().message, "IMAP 文件夹名称无效");
  EXPECT_EQ(protocol::worker_error("后台工作线程", protocol::TaskFailure::panicked),
            "IMAP 后台工作线程：内部异常，请重试；重复出现时请反馈此阶段信息");
  EXPECT_EQ(protocol::worker_error("读取邮件标题", protocol::TaskFailure::cancelled),
            "IMAP 读取邮件标题：任务被取消，请重试；重复出现时请反馈此阶段信息");
  // One capture spans the four calls, so the lines must come in call order with nothing between
  // them.
  const std::vector<std::string> lines = {
      "IMAP_INTERNAL_PANIC stage=收取邮件; panic payload redacted",
      "IMAP_OPERATION_FAILED stage=邮箱测试; response omitted",
      "IMAP_WORKER_ERROR action=后台工作线程 kind=内部异常; payload redacted",
      "IMAP_WORKER_ERROR action=读取邮件标题 kind=任务被取消; payload redacted",
  };
  EXPECT_EQ(log.lines(), lines);
}

}  // namespace
}  // namespace tovu::integrations::mail
