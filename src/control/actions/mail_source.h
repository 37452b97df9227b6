// The handlers of the mail source rows: the mail editor's setup, a spoken
// mail's original read again from its server (and its summary made again
// from the fresh text), and a mail job's key points prepared in the
// background. Same conventions as actions.h.
#ifndef TOVU_CONTROL_ACTIONS_MAIL_SOURCE_H_
#define TOVU_CONTROL_ACTIONS_MAIL_SOURCE_H_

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

}  // namespace tovu::control::actions

#endif  // TOVU_CONTROL_ACTIONS_MAIL_SOURCE_H_
