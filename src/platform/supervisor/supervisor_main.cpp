#include "platform/supervisor/protocol.h"
#include "platform/supervisor/supervisor.h"

int main() {
  auto dir = tovu::platform::supervisor::state_dir();
  if (!dir) return 1;
  return tovu::platform::supervisor::serve(*dir);
}
