#include "control/framed_writer.h"

#include <cerrno>

#include "base/json/write.h"
#include "base/runtime/timer.h"

namespace tovu::control {

FramedWriter::FramedWriter(Stream write_half, std::chrono::steady_clock::duration limit)
    : slot_(std::move(write_half)), limit_(limit) {}

void FramedWriter::mark_closed() {
  if (!closed_.exchange(true, std::memory_order_acq_rel)) closed_signal_.notify();
}

void FramedWriter::drop_stream() {
  if (!slot_) return;
  boost::system::error_code ignored;
  slot_->shutdown(Stream::shutdown_send, ignored);
  slot_->close(ignored);
  slot_.reset();
}

void FramedWriter::close() {
  mark_closed();
  // The stream itself goes with the next send, or with the writer; a send
  // in flight finds the flag set after its write.
  if (auto held = lock_.try_lock()) drop_stream();
}

boost::asio::awaitable<Result<void>> FramedWriter::send(const json::Value& value) {
  const std::string text = json::write_compact(value);
  co_return co_await send_text(text);
}

boost::asio::awaitable<Result<void>> FramedWriter::send_text(std::string_view frame) {
  auto held = co_await runtime::with_timeout(lock_.lock(), limit_);
  if (!held) {
    mark_closed();
    co_return fail(std::string(kWriteBackpressure), ETIMEDOUT);
  }
  if (is_closed() || !slot_) {
    drop_stream();
    co_return fail(std::string(kConnectionClosed), EPIPE);
  }
  // A send dropped while its frame is on the way leaves the stream unusable.
  struct Abandon {
    FramedWriter* writer;
    bool armed = true;
    ~Abandon() {
      if (!armed) return;
      writer->mark_closed();
      writer->drop_stream();
    }
  } abandon{this};
  auto written = co_await runtime::with_timeout(write_frame_text(*slot_, frame), limit_);
  if (!written) co_return fail(std::string(kWriteBackpressure), ETIMEDOUT);
  if (!*written) co_return fail(std::move(written->error()));
  abandon.armed = false;
  if (is_closed()) {
    drop_stream();
    co_return fail(std::string(kConnectionClosed), EPIPE);
  }
  co_return Result<void>{};
}

}  // namespace tovu::control
