// The IMAP client's hot paths, against the test suite's loopback Dovecot
// and scripted server: one 10 MiB message fetched (its 2 MiB HTML part
// only), 1000 new mails of about 20 KiB collected by successive polls, and
// a 2 MiB and a 4 MiB literal through the client's read loop.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/base64.h"
#include "integrations/mail/connection.h"
#include "integrations/mail/fetch.h"
#include "integrations/mail/stages.h"
#include "integrations/mail/transport.h"
#include "storage/env_file/store.h"
#include "support/fakes/dovecot.h"
#include "support/fakes/imap_fake.h"
#include "support/fakes/test_ca.h"

namespace {

using namespace tovu;
using testing::fakes::Dovecot;
using testing::fakes::ImapFake;
using testing::fakes::TestCa;
using integrations::mail::MailConfig;

// The process-wide store holds the password the polls log in with.
const TestCa& ca() {
  static const TestCa value = [] {
    static char dir[] = "/tmp/tovu-bench-mail-XXXXXX";
    if (::mkdtemp(dir) != nullptr) {
      auto store = storage::env_file::EnvStore::open(dir, {{"TOVU_IMAP_PASSWORD", Dovecot::kPassword}}, {});
      if (store) (void)storage::env_file::set_global(*store);
    }
    TestCa made = TestCa::create();
    integrations::mail::TransportSettings settings;
    settings.ca_pem = made.ca_pem;
    integrations::mail::set_transport_settings(settings);
    return made;
  }();
  return value;
}

MailConfig source(std::uint16_t port) {
  MailConfig config;
  config.id = "bench";
  config.host = "127.0.0.1";
  config.port = port;
  config.username = Dovecot::kUser;
  config.secret_env = "TOVU_IMAP_PASSWORD";
  return config;
}

std::string base64_lines(const std::string& bytes) {
  const std::string flat = base64::encode(bytes);
  std::string out;
  for (std::size_t at = 0; at < flat.size(); at += 76) out += flat.substr(at, 76) + "\r\n";
  return out;
}

// A 2 MiB base64 HTML part and 8 MiB of attachments.
std::string ten_mib_message() {
  std::string html = "<html><body>";
  while (html.size() < 1500000) html += "<p>A paragraph of the newsletter with <a href=\"https://example.com/\">a link</a></p>\n";
  html += "</body></html>";
  std::string attachment(4 * 1024 * 1024 * 3 / 4, 'z');
  std::string message =
      "Subject: big\r\nFrom: a@example.com\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
      "--b\r\nContent-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
      base64_lines(html);
  for (int i = 0; i < 2; ++i) {
    message += "--b\r\nContent-Type: application/octet-stream; name=\"file" + std::to_string(i) +
               ".bin\"\r\nContent-Disposition: attachment\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
               base64_lines(attachment);
  }
  return message + "--b--\r\n";
}

void BM_FetchTenMiBMessage(benchmark::State& state) {
  Dovecot server(ca());
  server.save(Dovecot::kUser, "INBOX", ten_mib_message());
  auto session = integrations::mail::connect_authenticated(source(server.port()), nullptr, Dovecot::kPassword);
  if (!session || !integrations::mail::protocol::examine(*session, "INBOX")) {
    state.SkipWithError("no session");
    return;
  }
  std::uint64_t read = 0;
  for (auto _ : state) {
    const std::uint64_t before = session->bytes_read();
    auto message = integrations::mail::body::fetch_message(*session, 1);
    if (!message || !*message || (*message)->body.size() < 100000) state.SkipWithError("no body");
    read = session->bytes_read() - before;
  }
  state.counters["MiB_read"] = static_cast<double>(read) / (1024 * 1024);
}
BENCHMARK(BM_FetchTenMiBMessage)->Unit(benchmark::kMillisecond);

void BM_PollThousandMails(benchmark::State& state) {
  Dovecot server(ca());
  std::vector<std::string> mails;
  for (int i = 0; i < 1000; ++i) {
    std::string body;
    while (body.size() < 20000) body += "Line " + std::to_string(body.size()) + " of mail " + std::to_string(i) + ".\r\n";
    mails.push_back("Subject: mail " + std::to_string(i) + "\r\nFrom: a@example.com\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + body);
  }
  server.deliver(Dovecot::kUser, mails);
  const MailConfig config = source(server.port());
  auto baseline = integrations::mail::connect_authenticated(config, nullptr, Dovecot::kPassword);
  auto status = baseline ? integrations::mail::protocol::examine(*baseline, "INBOX")
                         : tovu::Result<integrations::mail::MailboxStatus>(tovu::fail("no session"));
  if (!status || !status->uid_validity) {
    state.SkipWithError("no baseline");
    return;
  }
  std::size_t collected = 0;
  int polls = 0;
  for (auto _ : state) {
    collected = 0;
    polls = 0;
    integrations::mail::MailCursor cursor{*status->uid_validity, 0};
    while (true) {
      auto poll = integrations::mail::run_poll(config, cursor);
      if (!poll) {
        state.SkipWithError(poll.error().message.c_str());
        break;
      }
      ++polls;
      collected += poll->messages.size();
      cursor = poll->cursor;
      if (!poll->more_pending) break;
    }
  }
  state.counters["mails"] = static_cast<double>(collected);
  state.counters["polls"] = polls;
}
BENCHMARK(BM_PollThousandMails)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LiteralThroughReadLoop(benchmark::State& state) {
  const std::size_t size = static_cast<std::size_t>(state.range(0)) * 1024 * 1024;
  const std::string literal(size, 'q');
  ImapFake server(ca(), {{"UID FETCH", "* 1 FETCH (UID 5 BODY[1]<0> {" + std::to_string(size) + "}\r\n" + literal +
                                           ")\r\n%TAG% OK done\r\n"}});
  auto session = integrations::mail::connect_authenticated(source(server.port()), nullptr, "pw");
  if (!session) {
    state.SkipWithError("no session");
    return;
  }
  for (auto _ : state) {
    auto fetched = session->uid_fetch("5", "(UID BODY.PEEK[1]<0.4194304>)");
    if (!fetched || fetched->items.size() != 1) state.SkipWithError("no literal");
    benchmark::DoNotOptimize(fetched);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_LiteralThroughReadLoop)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
