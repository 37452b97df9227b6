// The fixed prompt texts of the summary pipeline, each sent byte for byte:
// the style texts, the system texts of extraction, merging and compression,
// and the correction texts of a step whose reply failed its check. The
// texts shared with the classification live in services/ai/prompts.h.
#ifndef TOVU_INTEGRATIONS_CONTENT_PROMPTS_H_
#define TOVU_INTEGRATIONS_CONTENT_PROMPTS_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace tovu::integrations::content::prompts {

// 233 bytes, beginning with a blank.
inline constexpr std::string_view kDetailedStyle =
    " Style preference: DETAILED. Provide a fuller spoken summary (2–4 clear sentences when warranted) "
    "retaining important figures, background context, sender nuances, and step-by-step action items "
    "while remaining natural for listening.";
// 154 bytes, beginning with a blank.
inline constexpr std::string_view kConciseStyle =
    " Style preference: CONCISE. Keep each spoken summary ultra-brief (ideally 1 short sentence): core "
    "fact plus required action or deadline only, zero filler.";

// The style text of the summary settings' style; empty for any other.
std::string_view style_text(std::string_view style);
// 500 characters for the tag "en", 180 for any other.
std::size_t aim(std::string_view language);

std::string extraction_system(std::string_view language, std::string_view style);
std::string merge_system(std::string_view language, std::string_view style);
std::string compression_system(std::string_view language, std::string_view style);
// The correction system text of the stage "extracting" or "merging".
std::string correction_system(std::string_view stage, std::string_view system,
                              std::string_view message);

}  // namespace tovu::integrations::content::prompts

#endif  // TOVU_INTEGRATIONS_CONTENT_PROMPTS_H_
