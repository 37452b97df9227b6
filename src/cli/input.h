// Standard input read whole, up to a byte limit: the way parameters,
// secrets and hook payloads reach the command-line tool.
#ifndef TOVU_CLI_INPUT_H_
#define TOVU_CLI_INPUT_H_

#include <cstddef>
#include <optional>
#include <string>

#include "base/error.h"

namespace tovu::cli {

inline constexpr std::size_t kInputLimit = 1048576;

// The bytes of descriptor `fd` to its end, or nothing when there are more
// than `limit` (at most limit + 1 bytes are read); a read error fails.
Result<std::optional<std::string>> read_input(int fd, std::size_t limit = kInputLimit);

}  // namespace tovu::cli

#endif  // TOVU_CLI_INPUT_H_
