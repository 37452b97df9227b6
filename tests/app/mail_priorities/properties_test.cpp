// The properties of what a mail is (support/mail_priorities/properties.h),
// each checked with a fixed seed and a bounded count (TOVU_PROPERTY_SEED,
// TOVU_PROPERTY_COUNT raise them); RapidCheck shrinks a failing mail to its
// smallest form. With TOVU_PROPERTY_TALLY set, each property first counts
// how many of `count` drawn mails break it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/mail_priorities/properties.h"

namespace tovu::testing::mail_priorities {
namespace {

std::uint64_t from_env(const char* name, std::uint64_t fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::strtoull(value, nullptr, 10) : fallback;
}

void check(const std::string& name) {
  const std::uint64_t seed = from_env("TOVU_PROPERTY_SEED", 124);
  const int count = static_cast<int>(from_env("TOVU_PROPERTY_COUNT", 120));
  const NamedProperty& p = priority_property(name);
  if (std::getenv("TOVU_PROPERTY_TALLY") != nullptr) tally(p.name, mail_of(p.shapes), p.property, seed, count);
  if (const auto failed = shrunk_failure(p, seed, count)) ADD_FAILURE() << *failed;
}

TEST(MailPriorities, ARealEventIsNeverSilenced) { check("event_heard"); }

TEST(MailPriorities, NoEventIsSaidThatTheMailDoesNotReport) { check("no_invented_event"); }

TEST(MailPriorities, EveryCodeMailATruthfulAnswerGroundsHasItsPanel) { check("panel_for_code_mail"); }

TEST(MailPriorities, ANumberOfAnotherKindIsNeverACodePanel) { check("no_false_panel"); }

TEST(MailPriorities, LiveAndAReviewDecideAlike) { check("decided_alike"); }

}  // namespace
}  // namespace tovu::testing::mail_priorities
