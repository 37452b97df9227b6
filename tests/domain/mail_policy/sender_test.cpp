// Whose mail it is: a person's, which is heard like any other, or a
// service's machine's.
#include "domain/mail_policy/sender.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovu::domain::mail_policy {
namespace {

TEST(FromPerson, KnowsAPersonByTheNameTheAddressCarries) {
  struct Case {
    std::string from;
    bool person;
  };
  const std::vector<Case> cases = {
      {"Anna Berg <anna.berg@brenmark.test>", true},
      {"Tom Becker <tom@example.test>", true},
      {"Katrin Vogel <k.vogel@brenmark.test>", true},
      {"刘芳 <liu.fang@brenmark.test>", true},
      {"Joanna Wiśniewska <j.wisniewska@brenmark.test>", true},
      {"anna.berg@brenmark.test", true},
      // A service: its name is its domain's, a machine's word, a team.
      {"Nordvik <no-reply@nordvik.test>", false},
      {"Nordvik <nordvik@nordvik.test>", false},
      {"Nordvik Security <security@nordvik.test>", false},
      {"Karst Bank <online@karstbank.test>", false},
      {"Brisco Pay <pay@brisco.test>", false},
      {"Support Team <support@acme.test>", false},
      {"Acme Accounts <accounts.alerts@acme.test>", false},
      {"no.reply@acme.test", false},
      {"Zentria <ucet@zentria.test>", false},
      {"Anna from Nordvik <anna@nordvik.test>", false},
      {"Sender <sender@example.com>", false},
      {"Maya <maya@example.test>", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(from_person({1, "Q1 report", c.from, "", "Hi Maya,\n\ncan you log in with 482913?\n\nAnna"}), c.person)
        << c.from;
  }
}

}  // namespace
}  // namespace tovu::domain::mail_policy
