#include "control/framed_writer.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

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
  // in flight finds the flag set after its write and drops it then.
  if (auto held = lock_.try_lock()) drop_stream();
}

boost::asio::awaitable<Result<void>> FramedWriter::send(const json::Value& value) {
  const std::string text = json::write_compact(value);
  co_return co_await send_text(text);
}

boost::asio::awaitable<Result<void>> FramedWriter::send_text(std::string_view frame) {
  std::optional<runtime::AsyncMutex::Guard> held = lock_.try_lock();
  if (!held) {
    auto waited = co_await runtime::with_timeout(lock_.lock(), limit_);
    if (!waited) {
      mark_closed();
      co_return fail(std::string(kWriteBackpressure), ETIMEDOUT);
    }
    held = std::move(*waited);
  }
  if (is_closed() || !slot_) {
    drop_stream();
    co_return fail(std::string(kConnectionClosed), EPIPE);
  }
  if (frame.empty() || frame.size() > kMaxFrame) {
    mark_closed();
    drop_stream();
    co_return fail(std::string(kFrameLimit), EINVAL);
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
  // The frame goes out at once when the socket takes it; only the rest, if
  // any, waits for the socket under the time limit.
  const std::string wire = frame_bytes(frame);
  boost::system::error_code error;
  slot_->non_blocking(true, error);
  std::size_t sent = 0;
  while (!error && sent < wire.size()) {
    sent += slot_->write_some(boost::asio::buffer(wire.data() + sent, wire.size() - sent), error);
  }
  if (error && error != boost::asio::error::would_block && error != boost::asio::error::try_again) {
    co_return fail(error.message(), error.value());
  }
  if (sent < wire.size()) {
    auto rest = [](Stream& stream, std::string_view bytes) -> boost::asio::awaitable<Result<void>> {
      auto [failed, written] = co_await boost::asio::async_write(
          stream, boost::asio::buffer(bytes), boost::asio::as_tuple(boost::asio::use_awaitable));
      (void)written;
      if (failed) co_return fail(failed.message(), failed.value());
      co_return Result<void>{};
    };
    auto written = co_await runtime::with_timeout(
        rest(*slot_, std::string_view(wire).substr(sent)), limit_);
    if (!written) co_return fail(std::string(kWriteBackpressure), ETIMEDOUT);
    if (!*written) co_return fail(std::move(written->error()));
  }
  abandon.armed = false;
  // Closed while the frame was on its way: the frame went out whole, so the
  // send succeeded; only the stream goes now.
  if (is_closed()) drop_stream();
  co_return Result<void>{};
}

}  // namespace tovu::control
