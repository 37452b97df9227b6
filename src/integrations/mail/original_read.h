// The guard of one re-read of an original mail: the read's connection
// registers its socket in a registry of the guard's own (not the core's),
// and dropping the guard moves the guard's generation on and shuts every
// registered socket down, so a read still blocked on the server fails at
// once ("IMAP refresh requested"). A read that has ended has unregistered
// its socket, and the drop touches nothing.
//
//   history::OriginalReadCancel cancel;
//   auto read = co_await history::read_original(config, cancel.state(), uid_validity, uid);
#ifndef TOVU_INTEGRATIONS_MAIL_ORIGINAL_READ_H_
#define TOVU_INTEGRATIONS_MAIL_ORIGINAL_READ_H_

#include <memory>

#include "integrations/mail/connection.h"

namespace tovu::integrations::mail::history {

// Shared by the guard and the blocking read, which may outlive the guard.
struct OriginalReadState {
  RefreshRegistry registry;
  RefreshGeneration generation{0};
};

class OriginalReadCancel {
 public:
  OriginalReadCancel() : state_(std::make_shared<OriginalReadState>()) {}
  OriginalReadCancel(const OriginalReadCancel&) = delete;
  OriginalReadCancel& operator=(const OriginalReadCancel&) = delete;
  ~OriginalReadCancel();

  const std::shared_ptr<OriginalReadState>& state() const { return state_; }

 private:
  std::shared_ptr<OriginalReadState> state_;
};

}  // namespace tovu::integrations::mail::history

#endif  // TOVU_INTEGRATIONS_MAIL_ORIGINAL_READ_H_
