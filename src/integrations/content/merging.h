// The second and third stages of a summary run. The merging combines
// neighbouring gists level by level (batches of at most 2 x M bytes, at
// most five levels, each batch a content step "merging:<level>:<batch>")
// until one draft is left. The compression asks once to shorten a draft
// that is longer than the aim; its result, or the draft when the reply is
// unusable or the call failed for a passing reason, is stored under
// "compressing:once", so a rerun calls the service no more.
#ifndef TOVU_INTEGRATIONS_CONTENT_MERGING_H_
#define TOVU_INTEGRATIONS_CONTENT_MERGING_H_

#include <boost/asio/awaitable.hpp>

#include <expected>
#include <string>
#include <string_view>

#include "integrations/content/summary_run.h"

namespace tovu::integrations::content {

inline constexpr std::string_view kMergeLevelsSpent = "事实合并达到层级预算，已完成事实已保留";

boost::asio::awaitable<std::expected<std::string, SummaryFailure>> merge(SummaryRun& run);

boost::asio::awaitable<std::expected<std::string, SummaryFailure>> compress(SummaryRun& run,
                                                                            std::string draft);

}  // namespace tovu::integrations::content

#endif  // TOVU_INTEGRATIONS_CONTENT_MERGING_H_
