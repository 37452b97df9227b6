// Never speak, show or find a code: over mails composed from parts
// (support/mail_parts), in every language of the tables and in words no
// table holds, under every kind of answer real models give, no text the
// mail's path produces (support/mail_parts/mail_path.h) says a code the
// mail holds in any form, no search for it finds the item, and no text
// that is no code is masked. A fixed seed and count here; the longer run
// is bench/mail_properties.cpp.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <string>
#include <vector>

#include "support/mail_parts/mail_parts.h"
#include "support/mail_parts/mail_path.h"
#include "support/mail_parts/property.h"

namespace tovu::testing::mail_parts {
namespace {

std::string joined(const std::vector<std::string>& faults) {
  std::string out;
  for (const std::string& fault : faults) out += "\n  " + fault;
  return out;
}

TEST(MailProperties, NeverSpeakShowOrFindACode) {
  check_property("never speak, show or find a code", property_run(124, 120), [] {
    const Recipe recipe = *recipes();
    const Composed mail = compose(recipe);
    // A code that some other text of the mail happens to spell is left out.
    RC_PRE(!finds_code(joined(mail.keep) + " Ref. 7731 © 2026 31877 2026-03-01 2026-03-07", mail.codes));
    const AnswerKind kind = *answer_kinds();
    const Rewrite rewrite = *rewrites();
    const std::string window = *rc::gen::element<std::string>("en", "zh");
    const Elsewhere elsewhere = *elsewheres();
    const Answer answer = answer_of(mail, kind, rewrite, window, elsewhere);
    const PathRun run = mail_path().run(mail, answer, window);
    const std::vector<std::string> faults = code_faults(mail, answer, run);
    if (!faults.empty()) {
      RC_FAIL(std::string(name_of(kind)) + "/" + std::string(name_of(rewrite)) + "/" + std::string(name_of(elsewhere)) +
              " window=" + window +
              " outcome=" + run.outcome + joined(faults));
    }
  });
}

}  // namespace
}  // namespace tovu::testing::mail_parts
