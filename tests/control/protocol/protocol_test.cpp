/*
 * Tests the control connection from the bytes up: length-prefixed frames on a socket pair, the
 * parsing and validation of requests, the splitting of large responses into chunks and their
 * reassembly, the writer that shares a stream between senders, and the mapping of failures to what
 * a client is told. A response that fits one frame goes out whole; a larger one becomes numbered
 * chunks that a decoder must receive in order, and the decoder keeps state between frames. The
 * socket tests use a fresh connected pair, and a writer that has closed stays closed.
 */
#include "control/protocol.h"

#include <boost/asio/local/connect_pair.hpp>
#include <boost/asio/write.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "base/runtime/runtime.h"
#include "control/framed_writer.h"
#include "control/server/errors.h"
#include "domain/ui_language/message.h"

namespace tovu::control {
namespace {

namespace asio = boost::asio;

// The four-byte length that precedes a payload, highest byte first. header(5) is 00 00 00 05.
std::string header(std::uint32_t n) {
  // Each cast keeps the low eight bits of the shifted number. Building the string from a list of
  // characters keeps the zero bytes, which a C string would end at.
  return std::string{static_cast<char>(n >> 24), static_cast<char>(n >> 16),
                     static_cast<char>(n >> 8), static_cast<char>(n)};
}

// A connected pair of streams with a runtime to drive them. A test that needs a clean stream makes
// a new one, since a failed read leaves bytes behind.
struct Sockets {
  // Declared first because both streams are built on its executor. Members are destroyed in
  // reverse, so the streams also go before the runtime does.
  std::unique_ptr<runtime::Runtime> runtime = std::move(*runtime::Runtime::create());
  Stream a{runtime->executor()};
  Stream b{runtime->executor()};
  Sockets() { asio::local::connect_pair(a, b); }
  template <class T>
  T run(asio::awaitable<T> task) {
    // Blocks the test's thread until the task is done, which lets the tests be written as plain
    // sequences of steps.
    return runtime::block_on(*runtime, std::move(task));
  }
  // Writes the bytes on `a` from a thread of its own (they may exceed the
  // socket buffer), closes it and reads one frame from `b`.
  Result<std::optional<std::string>> read_after(const std::string& bytes) {
    // The thread uses `bytes` and `a` by reference, so it has to be joined before this method
    // returns.
    std::thread writer([&] {
      boost::system::error_code ignored;
      // Errors are ignored because the reader may refuse a frame by its length and leave the rest
      // unread. What matters is the result of the read.
      asio::write(a, asio::buffer(bytes), ignored);
      // Ending the send side gives the reader an end of stream. Without it a frame that was cut
      // short would keep the reader waiting and never fail.
      a.shutdown(Stream::shutdown_send, ignored);
    });
    auto frame = run(read_frame(b));
    // Joined only after the read: joining first could block for good on a payload larger than the
    // socket buffer, as nobody would be draining it.
    writer.join();
    return frame;
  }
};

TEST(ReadFrame, LengthEdgesAndEarlyEnds) {
  {
    Sockets s;
    // The extra byte shows that a length of 0 is refused for itself and not because the stream
    // ended.
    auto zero = s.read_after(header(0) + "x");
    ASSERT_FALSE(zero.has_value());
    EXPECT_EQ(zero.error().message, kInvalidFrameLength);
  }
  {
    Sockets s;
    auto one = s.read_after(header(1) + "7");
    ASSERT_TRUE(one.has_value() && *one);
    EXPECT_EQ(**one, "7");
  }
  {
    Sockets s;
    // The largest payload allowed, kMaxFrame bytes. It is one digit followed by spaces, which JSON
    // permits after a value.
    std::string payload(kMaxFrame, ' ');
    payload[0] = '1';
    auto largest = s.read_after(header(kMaxFrame) + payload);
    ASSERT_TRUE(largest.has_value() && *largest);
    EXPECT_EQ((*largest)->size(), kMaxFrame);
  }
  {
    Sockets s;
    // Only the header is sent. If the reader waited for the payload before judging the length,
    // this would fail with kEarlyEof instead.
    auto over = s.read_after(header(kMaxFrame + 1));
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error().message, kInvalidFrameLength);
  }
  {
    Sockets s;
    // The stream ends after two of the four length bytes. An end inside the header is an error,
    // unlike an end before it.
    auto cut = s.read_after(header(5).substr(0, 2));
    ASSERT_FALSE(cut.has_value());
    EXPECT_EQ(cut.error().message, kEarlyEof);
  }
  {
    Sockets s;
    // The header promises five bytes and two arrive, so the end falls inside the payload.
    auto cut = s.read_after(header(5) + "ab");
    ASSERT_FALSE(cut.has_value());
    EXPECT_EQ(cut.error().message, kEarlyEof);
  }
  {
    Sockets s;
    auto clean = s.read_after(header(1) + "1");
    ASSERT_TRUE(clean.has_value());
    // The second read finds the stream ended exactly between frames. That is a success without a
    // frame, which is how a caller tells a peer that has finished from a broken one.
    auto end = s.run(read_frame(s.b));
    ASSERT_TRUE(end.has_value());
    EXPECT_FALSE(end->has_value());
  }
}

TEST(WriteFrame, RefusesEmptyAndOversizedValuesWithoutWriting) {
  Sockets s;
  // The two quotes around the text make kMaxFrame + 2 bytes, so the value is over the limit
  // although the text alone is not.
  auto big = s.run(write_frame(s.b, json::Value(std::string(kMaxFrame, 'a'))));
  ASSERT_FALSE(big.has_value());
  EXPECT_EQ(big.error().message, kFrameLimit);
  // The refusal must leave the stream usable. A small frame fits in the socket buffer, so it can
  // be written before anybody reads.
  ASSERT_TRUE(s.run(write_frame(s.b, json::Value(7))).has_value());
  // Closing the writing side lets the last read below report an end, which proves that nothing
  // follows the 7.
  s.b.close();
  auto frame = s.run(read_frame(s.a));
  ASSERT_TRUE(frame.has_value() && *frame);
  EXPECT_EQ(**frame, "7");  // nothing of the refused value went out
  auto end = s.run(read_frame(s.a));
  EXPECT_TRUE(end.has_value() && !*end);
}

// Whether the payload parses and validates as a request.
bool accepted(std::string_view payload) {
  // Parsing and validation are separate steps, and validate runs only on a request that parsed.
  // The result does not tell which of the two refused.
  auto request = Request::from_frame(payload);
  return request && request->validate();
}

TEST(Request, ParsesAndValidatesEachRule) {
  struct Case {
    std::string payload;
    bool ok;
  };
  // A method name of 128 characters is accepted and one of 129 is not; the rows below try both.
  const std::string m128(128, 'm');
  // The rows differ from a valid request in one point each. In a raw string `\t` is a JSON escape,
  // so the method holds a control character only once parsed. A key given twice is refused among
  // the request's own members, but allowed inside the params.
  const std::vector<Case> cases = {
      {R"({"jsonrpc":"2.0","id":1,"method":"x"})", true},
      {R"({"jsonrpc":"2.0","id":-5,"method":"x","params":{}})", true},
      {R"({"jsonrpc":"2.0","id":"abc","method":"x","request_key":"k","expected_revision":0})", true},
      {R"({"jsonrpc":"2.0","id":1,"method":"x","request_key":null,"expected_revision":null})", true},
      {R"({"jsonrpc":"2.0","id":1,"method":")" + m128 + R"("})", true},
      {R"({"jsonrpc":"2.0","id":1,"method":")" + m128 + R"(m"})", false},
      {R"({"jsonrpc":"2.0","id":1,"method":"a\tb"})", false},
      {"{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"a\xc2\x85\"}", false},  // U+0085
      {R"({"jsonrpc":"2.0","id":1,"method":""})", false},
      {R"({"jsonrpc":"2.0","id":1.0,"method":"x"})", false},
      {R"({"jsonrpc":"2.0","id":null,"method":"x"})", false},
      {R"({"jsonrpc":"2.0","id":[1],"method":"x"})", false},
      {R"({"jsonrpc":"2.0","id":true,"method":"x"})", false},
      {R"({"jsonrpc":"1.0","id":1,"method":"x"})", false},
      {R"({"jsonrpc":"2.0","method":"x"})", false},
      {R"({"jsonrpc":"2.0","id":1})", false},
      {R"({"id":1,"method":"x"})", false},
      {R"({"jsonrpc":"2.0","id":1,"method":"x","extra":1})", false},
      {R"({"jsonrpc":"2.0","id":1,"method":"x","id":2})", false},
      {R"({"jsonrpc":"2.0","id":1,"method":"x","params":{"a":{"b":1,"b":2}}})", true},
      {R"({"jsonrpc":"2.0","id":1,"method":"x","params":{"a":1,"a":2}})", true},
      {R"({"jsonrpc":"2.0","id":1,"method":"x","params":{},"params":{}})", false},
      {R"({"jsonrpc":"2.0","id":1,"method":"x","params":[1]})", false},
      {R"({"jsonrpc":"2.0","id":1,"method":"x","params":"p"})", false},
      {R"({"jsonrpc":"2.0","id":1,"method":"x","expected_revision":-1})", false},
      {R"({"jsonrpc":"2.0","id":1,"method":"x","expected_revision":1.5})", false},
      {R"({"jsonrpc":"2.0","id":1,"method":"x","expected_revision":1e2})", false},
      {R"({"jsonrpc":"2.0","id":1,"method":"x","request_key":""})", false},
      {R"({"jsonrpc":"2.0","id":1,"method":"x","request_key":5})", false},
      {R"({"jsonrpc":"2.0","id":1,"method":"x"} x)", false},
      {"{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"x\"} \t\r\n", true},
      {"{\"jsonrpc\":\"2.0\",\"id\":\"\xff\",\"method\":\"x\"}", false},  // invalid UTF-8
      {"[1]", false},
  };
  for (const auto& c : cases) EXPECT_EQ(accepted(c.payload), c.ok) << c.payload;
  auto plain = Request::from_frame(R"({"jsonrpc":"2.0","id":1,"method":"x"})");
  ASSERT_TRUE(plain.has_value());
  // Absent params read as null and not as an empty object, so code that uses them has to expect
  // both.
  EXPECT_TRUE(plain->params.is_null());
  // Inside the members a key given twice keeps its last value.
  auto twice = Request::from_frame(R"({"jsonrpc":"2.0","id":1,"method":"x","params":{"text":"a","text":"b"}})");
  ASSERT_TRUE(twice.has_value());
  // Written back out, one `text` is left, so the earlier value is gone and not merely hidden.
  EXPECT_EQ(json::write_compact(twice->params), R"({"text":"b"})");
}

TEST(Request, AcceptsNesting127AndRefuses128) {
  // The request object and the params object are two levels, and the arrays make up the rest. For
  // 127 levels that is 125 opening brackets, for 128 it is 126.
  auto nested = [](int levels) {
    return R"({"jsonrpc":"2.0","id":1,"method":"x","params":{"a":)" + std::string(levels - 2, '[') +
           std::string(levels - 2, ']') + "}}";
  };
  EXPECT_TRUE(accepted(nested(127)));
  EXPECT_FALSE(accepted(nested(128)));
}

// Builds a response whose compact text is exactly `size` bytes, for tests at the edges of the
// limits. The size must be at least 36, or the subtraction wraps around.
json::Value response_of_size(std::size_t size) {
  // {"id":1,"jsonrpc":"2.0","result":"..."} has 36 bytes around the text.
  const std::string frame = R"({"id":1,"jsonrpc":"2.0","result":""})";
  // The letter r needs no escape in JSON, so each one adds exactly one byte to the text.
  return success(json::Value(1), json::Value(std::string(size - frame.size(), 'r')));
}

TEST(ResponseFrames, SendsWholeUpTo1MiBAndChunksAbove) {
  // Exactly kMaxFrame bytes still go out as one frame, and the call after it has to report that
  // there is nothing more.
  auto whole = ResponseFrames::create(response_of_size(kMaxFrame));
  ASSERT_TRUE(whole.has_value());
  auto first = whole->next();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->size(), kMaxFrame);
  EXPECT_FALSE(whole->next());

  auto chunked = ResponseFrames::create(response_of_size(kMaxFrame + 1));
  ASSERT_TRUE(chunked.has_value());
  std::vector<json::Value> frames;
  while (auto frame = chunked->next()) frames.push_back(*json::parse(*frame));
  // Four chunks of 262144 content bytes hold the first 1 MiB, and the one byte left over needs a
  // fifth.
  ASSERT_EQ(frames.size(), 5u);
  const json::Value& last = *frames[4].find("chunk");
  EXPECT_EQ(*last.find("total"), json::Value(5));
  EXPECT_EQ(*last.find("index"), json::Value(4));
  // That last byte takes two characters, because the data is written as hexadecimal digits. A full
  // chunk therefore has twice as many characters as content bytes.
  EXPECT_EQ(last.find("data")->as_string()->size(), 2u);

  // One decoder must see all the frames in order, since the content is gathered in it from call to
  // call.
  ResponseDecoder decoder;
  std::optional<json::Value> complete;
  for (auto& frame : frames) {
    auto step = decoder.accept(frame);
    ASSERT_TRUE(step.has_value()) << step.error().message;
    // A step without a value means that more chunks are needed. Only the last one should yield the
    // response.
    if (*step) complete = std::move(**step);
  }
  ASSERT_TRUE(complete);
  EXPECT_EQ(*complete, response_of_size(kMaxFrame + 1));
  // The decoder must drop what it gathered once the response is handed over, or it could not take
  // the next one.
  EXPECT_EQ(decoder.pending_bytes(), 0u);
}

// 16 MiB split into 64 chunks is 262144 bytes each, with none left over.
TEST(ResponseFrames, SixteenMiBMakes64ChunksAndOneByteMoreIsRefused) {
  auto largest = ResponseFrames::create(response_of_size(kMaxContent));
  ASSERT_TRUE(largest.has_value());
  int count = 0;
  while (largest->next()) ++count;
  EXPECT_EQ(count, 64);
  // The limit applies when the frames are created, before any of them can be sent, so a client
  // never gets the start of a response that cannot be finished.
  auto over = ResponseFrames::create(response_of_size(kMaxContent + 1));
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error().message, kContentLimit);
}

// Collects the parsed frames of a response. The response must be within kMaxContent, because the
// result of create is used without a check.
std::vector<json::Value> chunks_of(const json::Value& response) {
  auto frames = ResponseFrames::create(response);
  std::vector<json::Value> out;
  while (auto frame = frames->next()) out.push_back(*json::parse(*frame));
  return out;
}

// Feeds frames until one is refused and returns that message, or "" when all were taken. The
// decoder is the caller's and keeps its state afterwards; the frames are a copy, so they can be
// moved out.
std::string decode_failure(ResponseDecoder& decoder, std::vector<json::Value> frames) {
  for (auto& frame : frames) {
    auto step = decoder.accept(std::move(frame));
    if (!step) return step.error().message;
  }
  return "";
}

TEST(ResponseDecoder, RefusesMalformedChunksAndOrder) {
  const auto frames = chunks_of(response_of_size(kMaxFrame + 1));
  // Changes the chunk member of one frame in a copy of the list. The original frames stay intact
  // for the cases that follow.
  auto edit = [&](std::size_t index, auto change) {
    auto copy = frames;
    change(*copy[index].find("chunk"));
    return copy;
  };
  // Each case has a decoder of its own, so chunks left over from one failure cannot cause the
  // next.
  ResponseDecoder d1;
  EXPECT_EQ(decode_failure(d1, {frames[1]}), kInvalidChunked);  // index 1 before 0
  ResponseDecoder d2;
  // A second first chunk while one response is unfinished is refused as a matter of capacity, not
  // as a malformed chunk.
  EXPECT_EQ(decode_failure(d2, {frames[0], frames[0]}), kChunkedCapacity);
  ResponseDecoder d3;
  EXPECT_EQ(decode_failure(d3, edit(0, [](json::Value& c) { c["encoding"] = "base64"; })),
            kInvalidChunked);
  ResponseDecoder d4;
  // Three characters cannot be whole bytes at two digits each, and the last chunk should have two.
  EXPECT_EQ(decode_failure(d4, edit(4, [](json::Value& c) { c["data"] = "abc"; })), kInvalidChunked);
  ResponseDecoder d5;
  // Only the first frame claims 6; the others still say 5. The helper does not tell at which frame
  // the mismatch was found.
  EXPECT_EQ(decode_failure(d5, edit(0, [](json::Value& c) { c["total"] = 6; })), kInvalidChunked);
  // Upper-case digits are accepted.
  ResponseDecoder d6;
  auto upper = edit(4, [](json::Value& c) {
    // The last byte of the content is the closing brace, 7d, so the change gives 7D and really
    // tests a letter. The cast to unsigned char keeps toupper within the values it is defined for.
    std::string& data = *c["data"].as_string();
    for (char& ch : data) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  });
  EXPECT_EQ(decode_failure(d6, upper), "");
  // A reassembled response whose id differs from the chunk frames' id.
  ResponseDecoder d7;
  auto other_id = frames;
  // All frames agree on id 2, so they match each other. The disagreement appears only against the
  // id 1 inside the reassembled text.
  for (auto& frame : other_id) frame["id"] = 2;
  EXPECT_EQ(decode_failure(d7, other_id), kInvalidChunked);
}

TEST(ResponseDecoder, ErrorResponseReplacesUnfinishedChunksButSuccessDoesNot) {
  const auto frames = chunks_of(response_of_size(kMaxFrame + 1));
  ResponseDecoder decoder;
  ASSERT_TRUE(decoder.accept(frames[0]).has_value());
  // A complete error response with the same id may arrive in the middle of the chunks. It is
  // handed over at once, and the gathered content is dropped.
  auto error = decoder.accept(server::error(json::Value(1), "x", "y"));
  ASSERT_TRUE(error.has_value() && *error);
  EXPECT_EQ(decoder.pending_bytes(), 0u);
  // Taking index 0 again proves the reset: with chunks still pending it would fail, as the
  // repeated first chunk does in the test above.
  ASSERT_TRUE(decoder.accept(frames[0]).has_value());
  // A success in the same position is refused, because the chunks before it were never completed.
  auto ordinary = decoder.accept(success(json::Value(1), json::Value(true)));
  ASSERT_FALSE(ordinary.has_value());
  EXPECT_EQ(ordinary.error().message, kIncompleteChunked);
}

TEST(FramedWriter, BackpressureClosesTheWriterForGood) {
  Sockets s;
  // The writer takes over stream b, so from here on the test touches only a. The 50 ms are how
  // long a send may wait before it gives up.
  auto writer = std::make_shared<FramedWriter>(std::move(s.b), std::chrono::milliseconds(50));
  s.run([](std::shared_ptr<FramedWriter> writer) -> asio::awaitable<void> {
    // Holding the writer's lock plays the part of another send that does not finish.
    auto held = co_await writer->lock_for_testing().lock();
    auto blocked = co_await writer->send(json::Value(1));
    // EXPECT and not ASSERT inside the coroutine: an ASSERT expands to a plain return statement,
    // which a coroutine may not contain.
    EXPECT_FALSE(blocked.has_value());
    EXPECT_EQ(blocked.error().message, kWriteBackpressure);
    held.release();
    // The lock is free again, yet the send fails with a different message: the timeout closed the
    // writer, and a free lock does not reopen it.
    auto later = co_await writer->send(json::Value(2));
    EXPECT_FALSE(later.has_value());
    EXPECT_EQ(later.error().message, kConnectionClosed);
    EXPECT_TRUE(writer->is_closed());
  }(writer));
  // The peer sees the stream end without any frame.
  auto end = s.run(read_frame(s.a));
  ASSERT_TRUE(end.has_value());
  EXPECT_FALSE(end->has_value());
}

// A frame already on its way when the writer closes (the reader of a
// shared connection ends while a request is being written) goes out whole
// and its send succeeds; the next send fails and the peer sees the end.
TEST(FramedWriter, AFrameOnItsWayWhenTheWriterClosesIsFinished) {
  Sockets s;
  auto writer = std::make_shared<FramedWriter>(std::move(s.b), std::chrono::seconds(10));
  // 900002 bytes with the quotes, which stays under the frame limit of 1 MiB.
  const std::string text = json::write_compact(json::Value(std::string(900'000, 'x')));
  // Shared with the coroutine, which may outlive any local it would refer to. It stays empty until
  // the send returns, so an empty value means the send never finished.
  auto outcome = std::make_shared<std::optional<Result<void>>>();
  // The writer, text and outcome are passed as parameters, which are copied into the coroutine.
  // Captures would live in the lambda object, which is gone once this statement ends while the
  // coroutine runs on.
  auto sending = s.runtime->spawn(
      [](std::shared_ptr<FramedWriter> writer, std::string text,
         std::shared_ptr<std::optional<Result<void>>> outcome) -> asio::awaitable<void> {
        *outcome = co_await writer->send_text(text);
      }(writer, text, outcome),
      "send");
  // The frame is on its way once its first bytes reach the peer (holding
  // the writer alone is not enough: a close between taking it and the first
  // write finds the writer closed). It is larger than the socket takes, so
  // the send then holds the writer until the peer reads.
  boost::system::error_code unread;
  // The order of the two checks matters: the lock is tried only after bytes have arrived, so the
  // loop does not take the writer from a send that has yet to start.
  while (s.a.available(unread) == 0 || writer->lock_for_testing().try_lock()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  writer->close();
  // Reading drains the socket, which is what allows the blocked send to go on and finish.
  auto frame = s.run(read_frame(s.a));
  (void)sending.join_blocking();
  ASSERT_TRUE(frame.has_value() && frame->has_value());
  EXPECT_EQ(**frame, text);
  // Looked at only after the join above, so the coroutine has stored its result by now.
  ASSERT_TRUE(outcome->has_value());
  EXPECT_TRUE(outcome->value().has_value()) << outcome->value().error().message;
  // The close applies to whatever comes after the frame in flight: this send is refused, and the
  // peer then reads an end and no second frame.
  auto later = s.run(writer->send(json::Value(2)));
  ASSERT_FALSE(later.has_value());
  EXPECT_EQ(later.error().message, kConnectionClosed);
  auto end = s.run(read_frame(s.a));
  ASSERT_TRUE(end.has_value());
  EXPECT_FALSE(end->has_value());
}

TEST(ActionFailure, MapsKnownTextsAndHidesTheRest) {
  using server::errors::action_failure;
  // The texts are literals, which live as long as the program, so views are enough here.
  struct Case {
    std::string_view action, failure, code, message;
  };
  // The same failure text may pass for one action and be hidden for another, so rows come in
  // pairs. Codes in front are cut off: `JOB_PLAYING: ` goes and the sentence stays. Near misses
  // must be hidden: a lost final letter, an added full stop, or `HTTP sk-1` where `HTTP 422`
  // passes. A hidden text always becomes action_failed with one fixed message, so an unexpected
  // failure cannot carry its details to a client.
  const Case cases[] = {
      {"update_settings", "Global shortcuts must be distinct", "shortcut_duplicate",
       "Global shortcuts must be distinct"},
      {"update_settings", "全局热键不能使用同一个组合键", "shortcut_duplicate",
       "Global shortcuts must be distinct"},
      {"update_settings", "shortcut_conflict_toggle_mute", "shortcut_conflict_toggle_mute",
       "Global shortcut unavailable"},
      {"create_reminder", "请选择未来一年内的提醒时间", "invalid_reminder_time",
       "Choose a time in the next year."},
      {"create_reminder_batch", "请选择未来一年内的提醒时间", "action_failed",
       "Action failed; inspect redacted service diagnostics"},
      {"save_source", "CONFIGURATION_CONFLICT: Settings changed; reload before saving",
       "configuration_conflict", "Settings changed; reload before saving"},
      {"save_source", "CONFIGURATION_CONFLICT", "configuration_conflict",
       "Settings changed; reload before saving"},
      {"save_source", "CONFIGURATION_CONFLIC", "action_failed",
       "Action failed; inspect redacted service diagnostics"},
      {"save_secret", "CONFIGURATION_FILE_CHANGED", "configuration_file_changed",
       "Configuration file changed externally; restart the Service and reload before saving"},
      // A refused calendar link and a listener that did not start say why
      // and what to do; the same words from another action do not pass.
      {"secrets.set", "CALENDAR_REFUSED: 这个链接返回的不是日历（ICS），链接未保存。请粘贴日历服务提供的 ICS 直链。",
       "calendar_refused", "这个链接返回的不是日历（ICS），链接未保存。请粘贴日历服务提供的 ICS 直链。"},
      {"save_source", "CALENDAR_REFUSED: 无法读取这个日历链接，链接未保存。请稍后重试。", "action_failed",
       "Action failed; inspect redacted service diagnostics"},
      {"update_settings", "设置已保存，但监听尚未生效：无法监听 127.0.0.1:17654：端口已被其他程序占用。", "listener_not_ready",
       "设置已保存，但监听尚未生效：无法监听 127.0.0.1:17654：端口已被其他程序占用。"},
      {"presence_action", "已存在身份档案，请先移除后再重新录入", "identity_already_enrolled",
       "已有身份档案，请使用立即核验"},
      {"job_action", "请先解锁历史消息", "action_failed",
       "Action failed; inspect redacted service diagnostics"},
      // A manual play's own refusal says what to do first; a store's text
      // and the same words from another action do not pass.
      {"job_action", "请从原消息中选择播放原文", "job_action_refused", "请从原消息中选择播放原文"},
      {"job_action", "请先解锁电脑", "job_action_refused", "请先解锁电脑"},
      {"job_action", "这条消息正在播放", "job_action_refused", "这条消息正在播放"},
      {"job_action", "JOB_PLAYING: “Build” is playing; end it first.", "job_action_refused",
       "“Build” is playing; end it first."},
      {"job_action", "原记录不可重播", "action_failed", "Action failed; inspect redacted service diagnostics"},
      {"player_action", "JOB_PLAYING: “Build” is playing; end it first.", "action_failed",
       "Action failed; inspect redacted service diagnostics"},
      {"player_action", "请从原消息中选择播放原文", "action_failed",
       "Action failed; inspect redacted service diagnostics"},
      // A connection test's own fixed words pass; a server's words never do.
      {"test_connection", "Summary response did not contain the required summary and source IDs",
       "connection_test_failed", "Summary response did not contain the required summary and source IDs"},
      {"test_connection", "OpenAI TTS API Key 尚未配置", "connection_test_failed", "OpenAI TTS API Key 尚未配置"},
      {"test_connection", "未知连接类型", "connection_test_failed", "未知连接类型"},
      {"test_connection", "HTTP 401: invalid key sk-live-123", "action_failed",
       "Action failed; inspect redacted service diagnostics"},
      {"test_connection", "AI服务认证失败，请检查密钥或权限", "connection_test_failed", "AI服务认证失败，请检查密钥或权限"},
      {"test_connection", "AI服务拒绝了这次请求（HTTP 422），请检查服务地址和模型", "connection_test_failed",
       "AI服务拒绝了这次请求（HTTP 422），请检查服务地址和模型"},
      {"test_connection", "AI服务拒绝了这次请求（HTTP sk-1），请检查服务地址和模型", "action_failed",
       "Action failed; inspect redacted service diagnostics"},
      {"test_connection", "OpenAI TTS 请求参数或模型无效（HTTP 404）", "connection_test_failed",
       "OpenAI TTS 请求参数或模型无效（HTTP 404）"},
      {"test_connection", "Provider returned HTTP 401", "action_failed",
       "Action failed; inspect redacted service diagnostics"},
      {"test_connection", "Summary response did not contain the required summary and source IDs.", "action_failed",
       "Action failed; inspect redacted service diagnostics"},
      {"save_source", "未知连接类型", "action_failed", "Action failed; inspect redacted service diagnostics"},
      // So do a review plan's own words and an IMAP failure's category; a
      // storage error does not.
      {"plan_mail_review", "请选择不超过366天的有效日期范围", "mail_review_failed", "请选择不超过366天的有效日期范围"},
      {"plan_mail_review", "范围内超过5000封邮件，请缩小日期范围；尚未读取正文或调用AI", "mail_review_failed",
       "范围内超过5000封邮件，请缩小日期范围；尚未读取正文或调用AI"},
      {"plan_mail_review", "IMAP 认证：服务器拒绝认证，请检查账号、专用授权码及 IMAP 是否已启用", "mail_review_failed",
       "服务器拒绝认证，请检查账号、专用授权码及 IMAP 是否已启用"},
      {"plan_mail_review", "IMAP 历史邮件查询：网络超时，请检查网络或代理", "mail_review_failed",
       "网络超时，请检查网络或代理"},
      {"plan_mail_review", "认证：服务器拒绝认证，请检查账号、专用授权码及 IMAP 是否已启用", "action_failed",
       "Action failed; inspect redacted service diagnostics"},
      {"plan_mail_review", "no such table: mail_reviews", "action_failed",
       "Action failed; inspect redacted service diagnostics"},
      {"start_mail_review", "请选择不超过366天的有效日期范围", "action_failed",
       "Action failed; inspect redacted service diagnostics"},
      // A refusal of the request's parameters says what was wrong, for any
      // action; only the exact code makes one.
      {"create_source", "INVALID_PARAMS: Invalid action parameters: kind: unknown source kind `x`", "invalid_params",
       "Invalid action parameters: kind: unknown source kind `x`"},
      {"get_reminders", "INVALID_PARAMS: Invalid reminder query: limit: invalid type", "invalid_params",
       "Invalid reminder query: limit: invalid type"},
      {"create_source", "INVALID_PARAMS Invalid action parameters", "action_failed",
       "Action failed; inspect redacted service diagnostics"},
      {"create_source", "invalid_params: kind", "action_failed", "Action failed; inspect redacted service diagnostics"},
  };
  // The words the page shows as they stand read in the English window too,
  // through the page's table.
  constexpr std::string_view kWorded[] = {"job_action_refused", "connection_test_failed", "mail_review_failed",
                                          "identity_already_enrolled"};
  // Looks for a byte from E4 to E9, the first byte in UTF-8 of the characters U+4000 to U+9FFF.
  // The character 未, for example, is E6 9C AA. Continuation bytes end at BF and cannot match, and
  // curly quotes begin with E2, so “Build” is playing counts as English.
  const auto chinese = [](std::string_view text) {
    return std::ranges::any_of(text, [](char c) { return static_cast<unsigned char>(c) >= 0xE4 && static_cast<unsigned char>(c) <= 0xE9; });
  };
  for (const auto& c : cases) {
    // Code and message are compared together, since a right code with the wrong text could still
    // show a client what should be hidden.
    EXPECT_EQ(action_failure(c.action, c.failure), (ControlError{c.code, c.message})) << c.failure;
    if (std::ranges::find(kWorded, c.code) != std::end(kWorded) && chinese(c.message)) {
      // A text that comes back unchanged has no English wording. A new Chinese message under one
      // of the codes in kWorded therefore needs an entry in the translations before this passes.
      EXPECT_NE(domain::ui_language::translate_message("en", c.message), c.message) << c.message;
    }
  }
  // The code has to match in full: one letter less gives the general message.
  EXPECT_EQ(server::errors::message_content("CONTENT_CHANGED"), server::errors::kContentChanged);
  EXPECT_EQ(server::errors::message_content("CONTENT_CHANGE"), server::errors::kMessageContent);
}

}  // namespace
}  // namespace tovu::control
