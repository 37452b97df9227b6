// The one way replies reach a control connection: whole frames, one at a
// time, from any number of request tasks.
//
//   auto writer = std::make_shared<control::FramedWriter>(std::move(write_half));
//   auto sent = co_await writer->send_text(frame);
//
// A send waits at most 5 s for the writer and writes within 5 s. A wait or
// write that times out, a failed write or a send abandoned mid-frame closes
// the writer for good (the write half is dropped), so a partial frame is
// never followed by another. Once closed every later send fails with
// "Control connection closed" (a send whose frame was already on its way
// finishes it and succeeds); `closed()` is raised for whoever watches.
#ifndef TOVU_CONTROL_FRAMED_WRITER_H_
#define TOVU_CONTROL_FRAMED_WRITER_H_

#include <boost/asio/awaitable.hpp>

#include <atomic>
#include <chrono>
#include <optional>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"
#include "base/runtime/async_lock.h"
#include "base/runtime/change_signal.h"
#include "control/protocol.h"

namespace tovu::control {

inline constexpr std::string_view kWriteBackpressure = "Control write backpressure";
inline constexpr std::string_view kConnectionClosed = "Control connection closed";

class FramedWriter {
 public:
  explicit FramedWriter(Stream write_half,
                        std::chrono::steady_clock::duration limit = std::chrono::seconds(5));
  FramedWriter(const FramedWriter&) = delete;
  FramedWriter& operator=(const FramedWriter&) = delete;

  boost::asio::awaitable<Result<void>> send(const json::Value& value);
  boost::asio::awaitable<Result<void>> send_text(std::string_view frame);

  // Closes the writer (used by the connection when it ends).
  void close();
  bool is_closed() const { return closed_.load(std::memory_order_acquire); }
  // Raised once when the writer closes.
  const runtime::ChangeSignal& closed() const { return closed_signal_; }

  // The lock that serializes frames; exposed so that tests can hold it.
  const runtime::AsyncMutex& lock_for_testing() const { return lock_; }

 private:
  void mark_closed();
  void drop_stream();  // with the lock held

  runtime::AsyncMutex lock_;
  std::optional<Stream> slot_;  // guarded by lock_
  std::atomic<bool> closed_{false};
  runtime::ChangeSignal closed_signal_;
  std::chrono::steady_clock::duration limit_;
};

}  // namespace tovu::control

#endif  // TOVU_CONTROL_FRAMED_WRITER_H_
