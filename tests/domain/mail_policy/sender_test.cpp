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

// A one-word name that is the address is a person's where the mail is
// signed with it, and no one's otherwise; a team's signature with no
// person's makes a personal-looking address a service's.
TEST(FromPerson, KnowsAOneWordNameByTheMailsSignature) {
  struct Case {
    std::string from;
    std::string body;
    bool person;
  };
  const std::vector<Case> cases = {
      {"Maya <maya@brenmark.test>", "Hi Tom,\n\ncan you log in with 482913?\n\nThanks,\nMaya", true},
      {"Maya <maya@brenmark.test>", "Hi Tom,\n\ncan you log in with 482913?\n\nMaya\n\nBrenmark GmbH · © 2027", true},
      {"Maya <maya@brenmark.test>", "Hi Maya,\n\ncan you log in with 482913?\n\nAnna", false},
      {"Sender <sender@example.com>", "Your code is 482913.\n\nThe Sender team", false},
      {"Nordvik <nordvik@nordvik.test>", "Your code is 482913.\n\nNordvik", false},
      {"Maya <no-reply@brenmark.test>", "Your code is 482913.\n\nMaya", false},
      // A personal-looking address under a team's signature is the
      // service's; a person who signs beside a team line stays a person.
      {"Anna Berg <anna.berg@lumora.test>", "Your code is 482913.\n\nThe Lumora team", false},
      {"anna.berg@lumora.test", "Your code is 482913.\n\nIhr Lumora-Team", false},
      {"Anna Berg <anna.berg@brenmark.test>", "can you log in with 482913?\n\nAnna\nBrenmark sales team", true},
      {"Anna Berg <anna.berg@brenmark.test>", "can you log in with 482913?\n\nAnna Berg\nThe sales team", true},
      {"Anna Berg <anna.berg@brenmark.test>", "can you log in with 482913?\n\nThe sales team", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(from_person({1, "Portal", c.from, "", c.body}), c.person) << c.from << " / " << c.body;
  }
}

}  // namespace
}  // namespace tovu::domain::mail_policy
