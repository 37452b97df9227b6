// The gates a walk asked, kept for the next pass: only the lists whose jobs
// were asked about stay alive with them.
#include "app/scheduler/gate_rechecks.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tovu::app::scheduler {
namespace {

using Jobs = std::vector<GateRechecks::Job>;

std::shared_ptr<const Jobs> page(const char* id) {
  GateRechecks::Job job;
  job.id = id;
  return std::make_shared<const Jobs>(Jobs{job});
}

TEST(GateRechecks, OnlyTheListsOfCheckedJobsStayAlive) {
  GateRechecks rechecks;
  GateRechecks::Source source;
  source.id = "s";
  auto first = page("a");
  auto second = page("b");
  auto third = page("c");
  auto last = page("d");
  rechecks.start(first);
  rechecks.keep(first->front(), source, true);
  rechecks.also(second);
  rechecks.also(third);
  rechecks.keep(third->front(), source, false);
  rechecks.also(last);
  EXPECT_EQ(first.use_count(), 2);
  EXPECT_EQ(second.use_count(), 1);
  EXPECT_EQ(third.use_count(), 2);
  EXPECT_EQ(last.use_count(), 2);  // the list the walk is on
  rechecks.start(page("e"));
  EXPECT_EQ(first.use_count(), 1);
  EXPECT_EQ(third.use_count(), 1);
}

}  // namespace
}  // namespace tovu::app::scheduler
