// The facts a reading covers (relevance against each event's footer), the
// fact objects sent to the AI service and the reading key.
#include "integrations/reading/key.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/write.h"
#include "domain/model/jobs/event_record.h"
#include "integrations/reading/relevance.h"

namespace tovu::integrations::reading {
namespace {

using domain::model::jobs::EventRecord;
using domain::model::jobs::Fact;
using domain::model::jobs::Job;

// Finds the quote in the body to fill the fact's byte range, end exclusive. A quote absent from
// the body gets npos as its start and an end that wraps past zero, so a test that uses one must
// set the range itself. The text carries a prefix so that text and quote cannot be mistaken for
// each other in the results.
Fact fact(std::string event_id, std::string_view body, std::string_view quote) {
  Fact f;
  f.event_id = std::move(event_id);
  f.start = body.find(quote);
  f.end = f.start + quote.size();
  f.quote = std::string(quote);
  f.text = "fact " + f.quote;
  f.kind = "fact";
  return f;
}

TEST(Relevant, DropsNoiseAndFooterFacts) {
  EventRecord mail;
  mail.id = "e1";
  mail.body = "Pay 50 by Friday.\n© 2024 Shop\nUnsubscribe: reply STOP\n";
  Job job;
  job.content.facts = {fact("e1", mail.body, "Pay 50 by Friday."),
                       fact("e1", mail.body, "Unsubscribe: reply STOP\n"),
                       fact("e1", mail.body, "© 2024 Shop\nUnsubscribe: reply STOP"),
                       fact("e1", mail.body, "https://example.com/x"),
                       fact("e9", mail.body, "Pay 50")};
  job.content.facts[3].start = 0;  // a noise quote goes whatever its range
  // Keeps the footer range of fact 1, bytes 31 to 55, under words the body does not have there. A
  // footer position counts against a fact just when its quote still matches the body, so this one
  // stays, as index 5.
  Fact moved = job.content.facts[1];
  moved.quote = "Unsubscribe: reply now";  // no longer the body at its range
  job.content.facts.push_back(moved);
  const std::vector<EventRecord> events = {mail};
  const auto kept = relevant(job, events);
  std::vector<std::uint64_t> indices;
  for (const auto& item : kept) indices.push_back(item.index);
  // An index is the fact's position in the job, not in the kept list, so gaps remain where facts
  // were dropped. Fact 4 stays because its event "e9" is not among the events, which leaves no
  // body to look for a footer in.
  EXPECT_EQ(indices, (std::vector<std::uint64_t>{0, 4, 5}));
  // Without events only the noise test applies.
  EXPECT_EQ(relevant(job, {}).size(), 5u);

  const auto objects = fact_objects(kept);
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(json::write_compact(objects[0]),
            R"({"existing_fact":"fact Pay 50 by Friday.","index":0,"kind":"fact","source_quote":"Pay 50 by Friday."})");
}

TEST(ReadingKey, ChangesWithItsInputsOnly) {
  Job job;
  job.text = "spoken";
  job.content.input_key = "input";
  job.content.facts = {fact("e1", "Pay 50", "Pay 50")};
  domain::model::settings::Settings settings;
  settings.summary.model = "m";
  const std::string base = key(job, settings, "fp");
  EXPECT_EQ(base.size(), 64u);
  EXPECT_EQ(base, key(job, settings, "fp"));
  EXPECT_NE(base, key(job, settings, ""));
  auto other_job = job;
  other_job.content.facts[0].text = "changed";
  EXPECT_NE(base, key(other_job, settings, "fp"));
  // Starts again from the unchanged job, so that the spoken text alone can account for the new
  // key.
  other_job = job;
  other_job.text = "other";
  EXPECT_NE(base, key(other_job, settings, "fp"));
  // The unary plus turns the lambdas into plain function pointers. Each lambda has a type of its
  // own, and the braced list needs one common element type to be iterated.
  for (auto change : {+[](domain::model::settings::Settings& s) { s.output_language = "en"; },
                      +[](domain::model::settings::Settings& s) { s.summary.base_url = "http://x/v1"; },
                      +[](domain::model::settings::Settings& s) { s.summary.model = "n"; },
                      +[](domain::model::settings::Settings& s) { s.summary.context_tokens = 1; }}) {
    auto changed = settings;
    change(changed);
    EXPECT_NE(base, key(job, changed, "fp"));
  }
  // The style and the fallback settings stay out of the key, so changing them leaves a job's
  // reading key as it was.
  for (auto same : {+[](domain::model::settings::Settings& s) { s.summary.style = "detailed"; },
                    +[](domain::model::settings::Settings& s) { s.summary.fallback_enabled = true; },
                    +[](domain::model::settings::Settings& s) { s.summary.fallback_model = "f"; }}) {
    auto changed = settings;
    same(changed);
    EXPECT_EQ(base, key(job, changed, "fp"));
  }
}

}  // namespace
}  // namespace tovu::integrations::reading
