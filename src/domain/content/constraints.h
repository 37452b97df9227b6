// Plain-text guards of what a summary must not lose, with no model:
//
// `critical_facts` finds the constraint sentences of a source (a sentence
// with an ASCII digit or a term such as "must", "deadline", "不得" or "截止")
// and answers each as a Fact of kind "critical_source" with its offsets.
// `preserves_constraints` tells whether a rewrite keeps every number of its
// source and, when the source has one, some negation and some condition
// term. `prose_language` tells whether a text looks written in a language:
// for "zh" it holds a CJK ideograph (U+4E00 to U+9FFF), for any other code
// an ASCII letter. All pure and linear in the texts.
#ifndef TOVU_DOMAIN_CONTENT_CONSTRAINTS_H_
#define TOVU_DOMAIN_CONTENT_CONSTRAINTS_H_

#include <string_view>
#include <vector>

#include "domain/model/jobs/content_state.h"

namespace tovu::domain::content {

inline constexpr std::string_view kCriticalSourceKind = "critical_source";

std::vector<model::jobs::Fact> critical_facts(std::string_view event_id, std::string_view text);

bool preserves_constraints(std::string_view source, std::string_view rewrite);

bool prose_language(std::string_view text, std::string_view language);

}  // namespace tovu::domain::content

#endif  // TOVU_DOMAIN_CONTENT_CONSTRAINTS_H_
