// Whether a mail comes from a person rather than from a service's machine:
// a colleague who asks the reader to sign in with a code writes a person's
// mail, heard like any other, never a silent code mail.
//
// A person's mail names its sender in its address ("Anna Berg
// <anna.berg@example.test>", "Tom Becker <tom@example.test>", "刘芳
// <liu.fang@example.test>"): the address's local part is a word of a
// display name of two words or more, a one-word display name the mail is
// signed with ("Maya <maya@example.test>" and a line "Maya"), or a given
// name or its initial and a family name parted by a dot, and none of it is a machine's word ("no-reply",
// "security", "notifications"); no word of the display name stands in the
// domain (a service's name is its domain's: "Nordvik <nordvik@nordvik.test>")
// or names a team, and the mail is not signed as its domain's team with no
// line that signs the person ("Anna Berg <anna.berg@lumora.test>" above
// "The Lumora team" alone is the service's; "The sales team" is a
// colleague's own). A person's mail may end with its
// company's footer, and come with no display name
// ("anna.berg@example.test").
//
//   from_person({1, "Q1 report", "Anna Berg <anna.berg@brenmark.test>", date, "Hi Maya, ..."}) == true
//   from_person({1, "Your code", "Nordvik <no-reply@nordvik.test>", date, "Your code is 482913."}) == false
#ifndef TOVU_DOMAIN_MAIL_POLICY_SENDER_H_
#define TOVU_DOMAIN_MAIL_POLICY_SENDER_H_

#include <string_view>
#include <vector>

#include "domain/mail_policy/mail_message.h"

namespace tovu::domain::mail_policy {

bool from_person(const MailMessage& message);

// The parts of the local part of the sender's address, as written, parted
// by dots, underscores, hyphens and plus signs ("482913" of "Nordvik
// <482913@notify.example>", "otp" and "5512" of "otp+5512@…"; of a bare
// address too); none where `from` holds no address.
std::vector<std::string_view> address_parts(std::string_view from);

}  // namespace tovu::domain::mail_policy

#endif  // TOVU_DOMAIN_MAIL_POLICY_SENDER_H_
