#include "integrations/mail/original_read.h"

#include <sys/socket.h>

namespace tovu::integrations::mail::history {

OriginalReadCancel::~OriginalReadCancel() {
  state_->generation.fetch_add(1, std::memory_order_seq_cst);
  auto entries = state_->registry.lock();
  if (!entries) return;  // poisoned: nothing can be trusted in it
  for (const auto& [id, descriptor] : **entries) ::shutdown(descriptor, SHUT_RDWR);
}

}  // namespace tovu::integrations::mail::history
