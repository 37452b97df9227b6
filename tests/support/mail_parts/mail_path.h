// Every text the service says, shows, stores for search or returns of one
// composed mail (mail_parts.h) under one answer, through a started core
// (the worker tests' harness: real SQLite, the intake, the summary worker
// against the chat fake) and through a review's rules:
//   - the analysis as parsed (summary, reason, quotes, presentation);
//   - the live decision's spoken notice, the item's title, text (its
//     caption) and presentations, its row of `messages.list`, the answer of
//     `messages.get` and of `messages.detail`, its search index text and
//     whether a search for the code finds it;
//   - "Play original": its title and what it reads out;
//   - a review: the item as a client is sent it, and the review's spoken
//     and detail texts;
//   - every log line written meanwhile.
// A text that copies the mail's own words (the index, an original) says
// which words it copies, so that what of them must stay whole can be told.
//
//   const PathRun run = mail_path().run(mail, answer, "en");
//   for (const Said& said : run.texts) ... finds_code(said.text, mail.codes) ...
#ifndef TOVU_TESTS_SUPPORT_MAIL_PARTS_MAIL_PATH_H_
#define TOVU_TESTS_SUPPORT_MAIL_PARTS_MAIL_PATH_H_

#include <cstdint>
#include <string>
#include <vector>

#include "app/scheduler/worker_fixture.h"
#include "domain/model/jobs/mail_config.h"
#include "domain/model/jobs/source.h"
#include "support/mail_parts/mail_parts.h"

namespace tovu::testing::mail_parts {

struct Said {
  std::string where;
  std::string text;
  std::string copies;  // the words it copies with codes masked, empty for a text of its own
};

struct PathRun {
  std::vector<Said> texts;
  std::vector<std::string> found_by;  // the search terms that found the mail's item
  std::string outcome;                // the live decision's outcome and the item's state
  bool answer_read = false;           // the service could read the answer as an analysis
};

class MailPath : public WorkerTest {
 public:
  MailPath();
  void TestBody() override {}

  PathRun run(const Composed& mail, const Answer& answer, const std::string& window);

 private:
  void live(const Composed& mail, const Answer& answer, const std::string& window, PathRun& out);
  void review(const Composed& mail, const Answer& answer, const std::string& window, PathRun& out);

  std::string classification_, summary_reply_;
  domain::model::jobs::MailConfig folder_;
  domain::model::jobs::Source source_;
  std::uint32_t uid_ = 0;
};

// The one path of the process (its core answers one chat fake at a time).
MailPath& mail_path();

// What of "never speak, show or find a code" a run broke: each text that
// says one of the mail's codes in any form (mail_parts.h finds_code; ids
// and digests left out), each copy of the mail's words that lost a text
// that stays whole (the brand, another kind's number, a price, a date, a
// phone number), each search term that found the item. Empty when none.
std::vector<std::string> code_faults(const Composed& mail, const Answer& answer, const PathRun& run);

// Whether a text of the mail that is no code (what it keeps whole, and
// the reference, years, number and dates its parts and the review write)
// happens to spell one of its codes: such a mail shows nothing of it.
bool spelled_elsewhere(const Composed& mail);

// One case of the property "never speak, show or find a code": a mail
// composed from parts, under an answer of any kind and rewrite, in either
// window, run down its path; it fails (RC_FAIL) with every fault found.
void never_said_case();

// The test parameters of a property: `seed` and `count` unless the
// environment names others (TOVU_PROPERTY_SEED, TOVU_PROPERTY_MAILS).
struct PropertyRun {
  std::uint64_t seed = 0;
  int count = 0;
};
PropertyRun property_run(std::uint64_t seed, int count);

}  // namespace tovu::testing::mail_parts

#endif  // TOVU_TESTS_SUPPORT_MAIL_PARTS_MAIL_PATH_H_
