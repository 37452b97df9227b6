// The presentation of one mail as translated for display: the texts a
// client shows in place of the mail's own title, sender and body.
#ifndef TOVU_DOMAIN_MODEL_JOBS_MAIL_PRESENTATION_H_
#define TOVU_DOMAIN_MODEL_JOBS_MAIL_PRESENTATION_H_

#include <string>

namespace tovu::domain::model::jobs {

struct MailPresentation {
  std::string event_id;  // the event (the mail) presented
  std::string title;
  std::string sender;
  std::string body;  // empty where a presentation is handed out without it

  bool operator==(const MailPresentation&) const = default;
};

}  // namespace tovu::domain::model::jobs

#endif  // TOVU_DOMAIN_MODEL_JOBS_MAIL_PRESENTATION_H_
