// The mail rules over one large mail, as the mail worker applies them to
// every message: is the proposed code fresh, may the summary be spoken,
// is it a promotion or a verification mail, does it hold a notice (read
// sentence by sentence once it holds a notice word), what is it once read.
// Bodies reach
// 2,228,224 bytes; the time must grow linearly with the body (2 MiB at most
// about 2.5 times 1 MiB).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "domain/content/source_quote.h"
#include "domain/mail_policy/codes.h"
#include "domain/mail_policy/framing.h"
#include "domain/mail_policy/fresh_code.h"
#include "domain/mail_policy/notice.h"
#include "domain/mail_policy/promotion.h"
#include "domain/mail_policy/reading.h"
#include "domain/mail_policy/withheld.h"
#include "domain/mail_review/verdict.h"

namespace {

using tovu::domain::mail_policy::Analysis;
using tovu::domain::mail_policy::CodeCandidate;
using tovu::domain::mail_policy::MailMessage;

constexpr std::int64_t kMailDate = 1'794'614'400'000;  // Sat, 14 Nov 2026 08:00:00 +0800

// Words of four to ten letters, now and then a number, an order number, a
// code keyword with a lower-case word after it, and line breaks.
std::string body_of(std::size_t bytes) {
  std::string body = "您的验证码是482913，5分钟内有效。\n";
  std::uint32_t state = 12345;
  const auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return state >> 8;
  };
  while (body.size() < bytes) {
    const std::uint32_t pick = next() % 100;
    if (pick < 2) {
      body += "订单号 " + std::to_string(10'000'000 + next() % 80'000'000) + " ";
    } else if (pick < 3) {
      body += "verification code: ";
    } else if (pick < 6) {
      body += std::to_string(1000 + next() % 9000) + " ";
    } else if (pick < 8) {
      body += "\n";
    } else {
      const std::size_t length = 4 + next() % 7;
      for (std::size_t i = 0; i < length; ++i) body.push_back(static_cast<char>('a' + next() % 26));
      body.push_back(' ');
    }
  }
  return body;
}

MailMessage mail_of(std::size_t bytes) {
  return MailMessage{.uid = 1, .subject = "登录验证", .from = "Bank <no-reply@bank.example>",
                     .date = "Sat, 14 Nov 2026 08:00:00 +0800", .body = body_of(bytes)};
}

void BM_MailPolicy(benchmark::State& state) {
  const MailMessage message = mail_of(static_cast<std::size_t>(state.range(0)));
  CodeCandidate candidate;
  candidate.code = "482913";
  candidate.evidence = "您的验证码是 482913";
  Analysis analysis;
  analysis.basis = "body";
  analysis.category = "action";
  analysis.summary = std::string(1000, 'x') + " 请查收";
  analysis.reason = "账户通知";
  analysis.evidence = "您的验证码是482913";
  for (auto _ : state) {
    benchmark::DoNotOptimize(tovu::domain::mail_policy::fresh_code(message, candidate, kMailDate + 60'000));
    benchmark::DoNotOptimize(tovu::domain::mail_policy::reject_spoken_codes(message, analysis.summary));
    benchmark::DoNotOptimize(tovu::domain::mail_policy::is_promotion(analysis, &message));
    benchmark::DoNotOptimize(tovu::domain::mail_policy::is_verification_mail(analysis, &message));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The same rules over a mail of one line and one long sentence (a body
// whose line breaks were lost): no rule reads the line or the sentence
// again for each of its tokens.
void BM_MailPolicyOfOneLine(benchmark::State& state) {
  MailMessage message = mail_of(static_cast<std::size_t>(state.range(0)));
  std::replace(message.body.begin(), message.body.end(), '\n', ' ');
  CodeCandidate candidate;
  candidate.code = "482913";
  candidate.evidence = "您的验证码是 482913";
  for (auto _ : state) {
    benchmark::DoNotOptimize(tovu::domain::mail_policy::fresh_code(message, candidate, kMailDate + 60'000));
    benchmark::DoNotOptimize(tovu::domain::mail_policy::reject_spoken_codes(message, "请查收"));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// A notice word in the last sentence: every sentence is read, and what
// stands beside the heading is judged at the end.
void BM_NoticeOfALargeMail(benchmark::State& state) {
  const std::string text = body_of(static_cast<std::size_t>(state.range(0))) + "\n安全提醒：切勿将验证码转发给他人。";
  for (auto _ : state) {
    benchmark::DoNotOptimize(tovu::domain::mail_policy::has_substantive_notice(text));
    benchmark::DoNotOptimize(tovu::domain::mail_policy::says_more_than_code(text));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// What a mail is, decided on a large mail once read (reading.h, verdict.h):
// the quotes of a flagged notice at the end of the body, its framing
// blanked line by line and its codes read once.
void BM_VerdictOfALargeMail(benchmark::State& state) {
  MailMessage message = mail_of(static_cast<std::size_t>(state.range(0)));
  message.body += "\nYour account password was changed today.\nAccount Security, ref 77-31-QK";
  Analysis answer;
  answer.category = "important";
  answer.summary = "Your account password was changed today.";
  answer.reason = "account";
  answer.evidence = "Your account password was changed today";
  answer.purpose = tovu::domain::mail_policy::Purpose{"account", answer.evidence, true};
  for (auto _ : state) {
    const auto mail = tovu::domain::mail_policy::read_mail(message);
    benchmark::DoNotOptimize(tovu::domain::mail_review::judge(mail, answer));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// What a large mail withholds (withheld.h), and each of its texts masked
// (said_codes.h): of 1 and 2 MiB, of a run of digits as long, and of as
// many code lines; the time grows with the size alone.
MailMessage large_mail(int shape, std::size_t bytes) {
  MailMessage message = mail_of(bytes);
  if (shape == 1) message.body = std::string(bytes, '7');
  if (shape == 2) {
    message.body.clear();
    for (int i = 0; message.body.size() < bytes; ++i) {
      message.body += "Verification code: " + std::to_string(100000 + i % 900000) + "\n";
    }
  }
  return message;
}

void BM_WithheldCodesOfALargeMail(benchmark::State& state) {
  const MailMessage message = large_mail(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(tovu::domain::mail_policy::withheld_codes(message));
  state.SetBytesProcessed(state.iterations() * state.range(1));
}

void BM_MaskedLargeMail(benchmark::State& state) {
  const MailMessage message = large_mail(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)));
  const std::vector<std::string> codes = tovu::domain::mail_policy::withheld_codes(message);
  for (auto _ : state) benchmark::DoNotOptimize(tovu::domain::mail_policy::mask_codes(message.body, codes));
  state.SetBytesProcessed(state.iterations() * state.range(1));
}

void BM_MatchSourceQuoteNormalised(benchmark::State& state) {
  const std::string source = body_of(static_cast<std::size_t>(state.range(0)));
  const std::string quote = "5分钟内有效。  \n 您 的";  // not present: the whole text is normalised
  for (auto _ : state) {
    benchmark::DoNotOptimize(tovu::domain::content::match_source_quote(source, quote));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_MailPolicy)->Arg(1 << 20)->Arg(2 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MailPolicyOfOneLine)->Arg(1 << 20)->Arg(2 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoticeOfALargeMail)->Arg(1 << 20)->Arg(2 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VerdictOfALargeMail)->Arg(1 << 20)->Arg(2 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WithheldCodesOfALargeMail)->ArgsProduct({{0, 1, 2}, {1 << 20, 2 << 20}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaskedLargeMail)->ArgsProduct({{0, 2}, {1 << 20, 2 << 20}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchSourceQuoteNormalised)->Arg(1 << 20)->Arg(2 << 20)->Unit(benchmark::kMillisecond);
