// IndexedFact: a fact of the job's content state with its position in the
// state's `facts` list, the unit reading points cite as evidence.
#ifndef TOVU_INTEGRATIONS_READING_INDEXED_FACT_H_
#define TOVU_INTEGRATIONS_READING_INDEXED_FACT_H_

#include <cstdint>

#include "domain/model/jobs/content_state.h"

namespace tovu::integrations::reading {

struct IndexedFact {
  std::uint64_t index = 0;  // from 0, in the content state's list
  domain::model::jobs::Fact fact;

  bool operator==(const IndexedFact&) const = default;
};

}  // namespace tovu::integrations::reading

#endif  // TOVU_INTEGRATIONS_READING_INDEXED_FACT_H_
