// The one failure value of the system.
//
// Every operation that can fail returns Result<T>, a std::expected whose error
// is an Error: the fixed message that the caller reports (user-facing texts in
// Chinese or English, diagnostics in English), for failures of the operating
// system the errno behind it, and for failures of the service's own store the
// kind of that fault. Nothing throws across a module boundary.
#ifndef TOVU_BASE_ERROR_H_
#define TOVU_BASE_ERROR_H_

#include <expected>
#include <string>
#include <utility>

namespace tovu {

// Why the service's own store (its database file, or the file system under
// it) failed a storage call: set where the storage engine sees the failure,
// so that a caller tells a fault of the store from a refusal of its request.
enum class StoreFault { none, no_space, read_only, io_error, damaged, cannot_open };

struct Error {
  std::string message;
  int os_error = 0;  // errno of a failed system call, 0 otherwise
  StoreFault store_fault = StoreFault::none;

  Error() = default;
  explicit Error(std::string message_text, int errno_value = 0)
      : message(std::move(message_text)), os_error(errno_value) {}

  bool operator==(const Error&) const = default;
};

template <class T = void>
using Result = std::expected<T, Error>;

// `return fail("text");` in a function returning Result<T>.
inline std::unexpected<Error> fail(std::string message, int errno_value = 0) {
  return std::unexpected<Error>(std::in_place, std::move(message), errno_value);
}
inline std::unexpected<Error> fail(Error error) {
  return std::unexpected<Error>(std::move(error));
}

}  // namespace tovu

#endif  // TOVU_BASE_ERROR_H_
