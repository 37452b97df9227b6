// The handlers of the mail source rows: the mail editor's setup, a spoken
// mail's original read again from its server (and its summary made again
// from the fresh text), and a mail job's key points prepared in the
// background. Same conventions as actions.h.
#ifndef TOVU_CONTROL_ACTIONS_MAIL_SOURCE_H_
#define TOVU_CONTROL_ACTIONS_MAIL_SOURCE_H_

#include <expected>
#include <string>

#include "control/actions/actions.h"

namespace tovu::control::actions {

// ---- mail_setup.cpp ----
// Tests (save false) or saves and activates a mail source draft with the
// typed authorization code; answers {"saved","activated","success","message"}.
Task<Answer> mail_setup(Core& core, params::MailSetupParams params);

// ---- mail_original.cpp ----
// The MailMessage {"uid","subject","from","date","body"} read from the server.
Task<Answer> get_mail_original(Core& core, params::MailOriginalParams params);
// Claims the job for a re-read, reads the original and queues the summary
// again with it; a failed read or requeue leaves the job failed with
// "summary_needs_attention". Answers the message.
Task<Answer> recover_mail_summary(Core& core, params::MailOriginalParams params);

// ---- reading_points.cpp ----
// Starts the job's key-point reading in the background unless its current
// reading is kept (ready; failed without `retry`; pending for less than
// 90 s); answers null at once.
Task<Answer> prepare_reading_points(Core& core, params::PrepareReadingPointsParams params);
// One AI request of a reading run: waits while a summary attempt is
// registered (polling every second), refuses a job that became sender-only
// or settings changed since the run's credentials fingerprint, then sends
// the request under the stage "reading_points" and the run's attempt.
Task<std::expected<json::Value, std::string>> reading_request_step(Core& core, std::string job_id,
                                                                   std::string fingerprint, std::string attempt,
                                                                   std::string system, json::Value input);

}  // namespace tovu::control::actions

#endif  // TOVU_CONTROL_ACTIONS_MAIL_SOURCE_H_
