// The outside services a page test may ask page_host to stand up on
// 127.0.0.1, for the service under test to call:
//   chat    fakes::ChatFake: an OpenAI-compatible chat service; answers in
//           the order the test queued them, else HTTP 500.
//   speech  fakes::HttpServer speaking the OpenAI speech wire format: each
//           POST …/audio/speech is answered with a short MP3 unless the test
//           queued another answer.
//   calendar fakes::HttpServer: a GET of a path ending in .ics answers an
//           ICS calendar, any other path the HTML page of a sign-in.
// The test drives a fake with lines {"fake":NAME,...} (see `control`).
#ifndef TOVU_TESTS_PAGE_HOST_LOOPBACK_FAKES_H_
#define TOVU_TESTS_PAGE_HOST_LOOPBACK_FAKES_H_

#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"

namespace tovu::page_host {

class LoopbackFakes {
 public:
  LoopbackFakes();
  ~LoopbackFakes();

  // Starts the fake of that name; false for an unknown name.
  bool start(std::string_view name);

  // {"chat":"http://127.0.0.1:P/v1","speech":"http://127.0.0.1:Q/v1",
  // "calendar":"http://127.0.0.1:R"} for the fakes started.
  json::Value addresses() const;

  // One request of the test, with `fake` naming a started fake:
  //   {"answer":{"status":S,"body":"…"}}  queue a raw answer
  //   {"answer":{"completion":"…"}}       queue a chat completion of that text
  //   {"answer":{"mp3":true}}             queue a short MP3 (speech)
  //   {"requests":true}                   what it was asked, oldest first:
  //                                       [{method,target,authorization,body}]
  Result<json::Value> control(const json::Value& request);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace tovu::page_host

#endif  // TOVU_TESTS_PAGE_HOST_LOOPBACK_FAKES_H_
