/*
 * Forwards its arguments to the supervisor and exits with the reply's status, printing the output
 * to stderr when that is nonzero; without a reply it exits 1.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "platform/supervisor/client.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto reply = tovu::platform::supervisor::request(args);
  if (!reply) {
    const std::string line = reply.error().message + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    return 1;
  }
  std::fwrite(reply->output.data(), 1, reply->output.size(), reply->status == 0 ? stdout : stderr);
  return reply->status;
}
