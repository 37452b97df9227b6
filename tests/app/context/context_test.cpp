/*
 * Checks the request context that a Scope puts in force on its thread: the free functions read the
 * innermost open Scope, and each has a fixed answer for when there is none. Closing a Scope brings
 * back the one around it. Ending a session changes what the active readers say while the Scope
 * stays open.
 */
#include "app/context.h"

#include <gtest/gtest.h>

#include <thread>

namespace tovu::app::context {
namespace {

Call source_write(std::string id, std::uint64_t revision) {
  Call call;
  call.operation_id = "op-1";
  call.expected_configuration = ExpectedConfiguration{"source", std::move(id), revision};
  // The connection test reads this 7 back after the session has ended.
  call.session.id.bytes[0] = 7;
  call.session.gui = true;
  return call;
}

TEST(RequestContext, OutsideARequestEveryReaderGivesItsNoRequestAnswer) {
  EXPECT_EQ(operation_id(), std::nullopt);
  EXPECT_EQ(expected_revision(), std::nullopt);
  EXPECT_EQ(expected_configuration("source", "a"), std::nullopt);
  EXPECT_FALSE(operation_call("op").has_value());
  // No connection has ended here, so this reader answers true with no request at all.
  EXPECT_TRUE(request_active());
  EXPECT_EQ(active_session_id(), std::nullopt);
  EXPECT_FALSE(active_session_is_gui());
  EXPECT_FALSE(session().has_value());
}

TEST(RequestContext, ExpectedConfigurationAnswersOnlyTheNamedItem) {
  Scope scope(source_write("b", 4));
  EXPECT_EQ(expected_configuration("source", "b"), 4u);
  // Kind and ID must both match: the scope names source b, so source a and credential b get
  // nothing, not revision 4.
  EXPECT_EQ(expected_configuration("source", "a"), std::nullopt);
  EXPECT_EQ(expected_configuration("credential", "b"), std::nullopt);
  EXPECT_EQ(operation_id(), "op-1");
}

TEST(RequestContext, ScopesNestAndEndWithTheirThread) {
  {
    Scope outer(source_write("a", 1));
    {
      auto inner_call = operation_call("op-2");
      ASSERT_TRUE(inner_call);
      Scope inner(std::move(*inner_call));
      EXPECT_EQ(operation_id(), "op-2");
      EXPECT_EQ(expected_configuration("source", "a"), 1u);  // copied from the outer call
      // A thread started inside both scopes still sees neither, since a scope counts for its own
      // thread.
      std::thread other([] { EXPECT_EQ(operation_id(), std::nullopt); });
      other.join();
    }
    EXPECT_EQ(operation_id(), "op-1");
  }
  EXPECT_EQ(operation_id(), std::nullopt);
}

TEST(RequestContext, AnEndedConnectionKeepsItsHandleButIsNoLongerActive) {
  Scope scope(source_write("a", 1));
  ASSERT_TRUE(active_session_id().has_value());
  EXPECT_TRUE(active_session_is_gui());
  session()->end();  // copies share the live flag
  EXPECT_FALSE(request_active());
  EXPECT_EQ(active_session_id(), std::nullopt);
  EXPECT_FALSE(active_session_is_gui());
  ASSERT_TRUE(session().has_value());
  EXPECT_EQ(session()->id.bytes[0], 7);
}

}  // namespace
}  // namespace tovu::app::context
