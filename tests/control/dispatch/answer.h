// A dispatcher call on the test program's control server core, as text:
// "ok <compact JSON>" or "err <text>".
#ifndef TOVU_TESTS_CONTROL_DISPATCH_ANSWER_H_
#define TOVU_TESTS_CONTROL_DISPATCH_ANSWER_H_

#include <string>
#include <string_view>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "control/dispatch.h"
#include "support/control_server.h"

namespace tovu::control::dispatch {

inline std::string answer(std::string_view method, std::string_view params_text) {
  auto& server = testing::ControlServer::get();
  auto params = params_text.empty() ? json::Value(nullptr) : *json::parse(params_text);
  auto answered = server.run(dispatch(*server.state().core, std::string(method), std::move(params)));
  if (!answered) return "err " + answered.error().message;
  return "ok " + json::write_compact(*answered);
}

}  // namespace tovu::control::dispatch

#endif  // TOVU_TESTS_CONTROL_DISPATCH_ANSWER_H_
