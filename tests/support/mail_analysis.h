// Mail analyses that the mail store's tests file and read back: an ordinary
// one of a category, a promotion and a verification-code mail.
#ifndef TOVU_TESTS_SUPPORT_MAIL_ANALYSIS_H_
#define TOVU_TESTS_SUPPORT_MAIL_ANALYSIS_H_

#include <string>

#include "domain/mail_policy/analysis.h"

namespace tovu::testing {

inline domain::mail_policy::Analysis analysis(const std::string& category, const std::string& summary = "A note") {
  domain::mail_policy::Analysis a;
  a.presentation = domain::model::jobs::MailPresentation{"", "Title", "Sender", ""};
  a.basis = "body";
  a.category = category;
  a.summary = summary;
  a.reason = "Because";
  a.evidence = "Quoted";
  return a;
}

inline domain::mail_policy::Analysis promotion() {
  domain::mail_policy::Analysis a = analysis("low", "A sale");
  a.purpose = domain::mail_policy::Purpose{"promotion", "Big sale today", false};
  return a;
}

inline domain::mail_policy::Analysis verification() {
  domain::mail_policy::Analysis a = analysis("action", "Your login code");
  a.purpose = domain::mail_policy::Purpose{"verification_code", "code 123456", false};
  return a;
}

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_MAIL_ANALYSIS_H_
