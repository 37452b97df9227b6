// Cleaning an AI summary before it is spoken: trimmed, and without one
// leading provenance phrase such as "根据提供的信息：" that the service was
// told not to write.
#ifndef TOVU_DOMAIN_SPOKEN_SUMMARY_H_
#define TOVU_DOMAIN_SPOKEN_SUMMARY_H_

#include <string>
#include <string_view>

namespace tovu::domain::spoken {

// A phrase is removed only when a line feed, ",", ":", "。", "，" or "："
// follows it and something remains after those separators; otherwise the
// next phrase is tried, and at last the trimmed text is kept whole.
std::string clean_summary(std::string_view text);

}  // namespace tovu::domain::spoken

#endif  // TOVU_DOMAIN_SPOKEN_SUMMARY_H_
