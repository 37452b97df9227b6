// The mail setup and mail review methods.
#include <gtest/gtest.h>

#include "domain/record/helpers.h"
#include "support.h"

namespace tovu::control::params::testing {
namespace {

using domain::record::testing::read_text;
using domain::record::testing::text_failure;
using domain::record::testing::value_failure;

constexpr std::string_view kDraft =
    R"({"id": "s1", "name": "Work", "kind": "mail", "enabled": true, "sensitivity": "normal",
        "summary_enabled": true, "config": {"host": "imap.example.com"}, "created_at": 0,
        "extra": 1})";

TEST(MailSetup, ReadsTheDraftAsASource) {
  const auto params = read_as<MailSetupParams>(
      Method::mail_setup,
      std::string(R"({"password": "p", "save": false, "draft": )") + std::string(kDraft) + "}");
  EXPECT_EQ(params.draft.id, "s1");
  EXPECT_EQ(params.draft.revision, 0u);
  EXPECT_EQ(params.draft.token_hint, std::nullopt);
  EXPECT_EQ(params.draft.config, parse(R"({"host": "imap.example.com"})"));
  EXPECT_EQ(params.password, "p");
  EXPECT_FALSE(params.save);
  // Failures of mail_setup are redacted; the record's messages show here.
  EXPECT_EQ(value_failure(R"({"draft": {}, "password": "p", "save": true})",
                          mail_setup_params_table()),
            "missing field `id`");
  EXPECT_EQ(value_failure(R"({"draft": 1, "password": "p", "save": true})",
                          mail_setup_params_table()),
            "invalid type: integer `1`, expected struct Source");
  EXPECT_EQ(value_failure(std::string(R"({"password": "p", "draft": )") + std::string(kDraft) + "}",
                          mail_setup_params_table()),
            "missing field `save`");
}

TEST(MailReview, PlanItemsAndBody) {
  EXPECT_EQ(read_as<PlanMailReviewParams>(
                Method::plan_mail_review,
                R"({"source_id": "s", "from": "2026-01-01", "through": "2026-01-31"})"),
            (PlanMailReviewParams{"s", "2026-01-01", "2026-01-31"}));
  EXPECT_EQ(read_as<MailReviewItemsParams>(Method::get_mail_review_items, R"({"id": "r"})"),
            (MailReviewItemsParams{"r", std::nullopt, std::nullopt}));
  EXPECT_EQ(read_as<MailReviewItemsParams>(
                Method::get_mail_review_items,
                R"({"id": "r", "before": 4294967295, "category": "important"})"),
            (MailReviewItemsParams{"r", 4294967295u, "important"}));
  EXPECT_EQ(read_as<MailReviewBodyParams>(Method::get_mail_review_body, R"({"uid": 7, "id": "r"})"),
            (MailReviewBodyParams{"r", 7}));
  expect_cases({
      {Method::plan_mail_review, R"({"source_id": "s", "from": "2026-01-01"})",
       "missing field `through`"},
      {Method::get_mail_review_items, R"({"id": "r", "before": 4294967296})",
       "invalid value: integer `4294967296`, expected u32"},
      {Method::get_mail_review_body, R"({"uid": 1.0, "id": "a"})",
       "invalid type: floating point `1.0`, expected u32"},
      {Method::get_mail_review_body, R"({"uid": -1, "id": "a"})",
       "invalid value: integer `-1`, expected u32"},
      {Method::get_mail_review_body, R"({"uid": 4294967296, "id": "a"})",
       "invalid value: integer `4294967296`, expected u32"},
      {Method::get_mail_review_body, R"({"uid": "1", "id": "a"})",
       "invalid type: string \"1\", expected u32"},
  });
}

TEST(ReplayMailReviewSummary, TheSharedReaderRules) {
  const ReplayMailReviewSummaryParams ab{"a", "b"};
  EXPECT_EQ(read_as<ReplayMailReviewSummaryParams>(Method::replay_mail_review_summary,
                                                   R"({"id": "a", "request_id": "b"})"),
            ab);
  // Positional arrays never pass the control envelope, but the reader takes
  // them.
  EXPECT_EQ(read_as<ReplayMailReviewSummaryParams>(Method::replay_mail_review_summary,
                                                   R"(["a", "b"])"),
            ab);
  EXPECT_EQ(read_text(R"(["a", "b"])", replay_mail_review_summary_params_table()), ab);
  expect_cases({
      {Method::replay_mail_review_summary, R"({"id": "a", "request_id": "b", "extra": 1})",
       "unknown field `extra`, expected `id` or `request_id`"},
      {Method::replay_mail_review_summary, R"({"ID": "a", "request_id": "b"})",
       "unknown field `ID`, expected `id` or `request_id`"},
      {Method::replay_mail_review_summary, R"({"request_id": "b"})", "missing field `id`"},
      {Method::replay_mail_review_summary, R"(["a"])",
       "invalid length 1, expected struct Params with 2 elements"},
      {Method::replay_mail_review_summary, R"(["a", "b", "c"])",
       "invalid length 3, expected fewer elements in array"},
  });
  EXPECT_EQ(text_failure(R"(["a", "b", "c"])", replay_mail_review_summary_params_table()),
            "trailing characters at line 1 column 12");
  EXPECT_EQ(text_failure(R"({"id": "a", "request_id": "b", "id": "a"})",
                         replay_mail_review_summary_params_table()),
            "duplicate field `id` at line 1 column 35");
}

TEST(MailReview, IdentifierMethods) {
  for (Method method : {Method::mail_drafts_discard, Method::start_mail_review,
                        Method::cancel_mail_review, Method::reuse_mail_review_results,
                        Method::enqueue_mail_review_summary}) {
    EXPECT_EQ(read_as<IdParams>(method, R"({"id": "r"})").id, "r");
    expect_case({method, R"({"id": "r", "source_id": "s"})",
                 "unknown field `source_id`, expected `id`"});
  }
  auto discard = read_params(Method::mail_drafts_discard, parse("{}"));
  ASSERT_FALSE(discard.has_value());
  EXPECT_EQ(discard.error().message, "missing field `id`");
}

TEST(MailOriginal, JobAndEventIdentifiers) {
  for (Method method : {Method::get_mail_original, Method::recover_mail_summary}) {
    EXPECT_EQ(read_as<MailOriginalParams>(method, R"({"job_id": "j", "event_id": "e"})"),
              (MailOriginalParams{"j", "e"}));
    expect_cases({
        {method, R"({"id": "j", "event_id": "e"})",
         "unknown field `id`, expected `job_id` or `event_id`"},
        {method, R"({"job_id": "j"})", "missing field `event_id`"},
    });
  }
}

}  // namespace
}  // namespace tovu::control::params::testing
