#include "support/fakes/native_ui.h"

namespace tovu::testing::fakes {

json::Value FakeNativeUi::unlocked() {
  json::Object snapshot;
  snapshot["locked"] = false;
  snapshot["output_muted"] = false;
  return json::Value(std::move(snapshot));
}

void FakeNativeUi::set_locked(bool locked) {
  std::lock_guard lock(mutex_);
  snapshot_ = unlocked();
  snapshot_["locked"] = locked;
}

void FakeNativeUi::set_snapshot(json::Value snapshot) {
  std::lock_guard lock(mutex_);
  snapshot_ = std::move(snapshot);
}

void FakeNativeUi::refuse_captions(bool refuse) {
  std::lock_guard lock(mutex_);
  refuse_ = refuse;
}

void FakeNativeUi::reset_calls() {
  std::lock_guard lock(mutex_);
  shown_.clear();
  hides_ = 0;
  finished_.clear();
}

std::vector<json::Value> FakeNativeUi::shown() const {
  std::lock_guard lock(mutex_);
  return shown_;
}

int FakeNativeUi::hides() const {
  std::lock_guard lock(mutex_);
  return hides_;
}

std::vector<std::string> FakeNativeUi::finished() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

json::Value FakeNativeUi::snapshot() {
  std::lock_guard lock(mutex_);
  return snapshot_;
}

Result<void> FakeNativeUi::show_caption(const json::Value& payload) {
  std::lock_guard lock(mutex_);
  if (refuse_) return fail("caption panel refused");
  shown_.push_back(payload);
  return {};
}

void FakeNativeUi::hide_caption() {
  std::lock_guard lock(mutex_);
  ++hides_;
}

void FakeNativeUi::finish_caption(std::string_view job_id) {
  std::lock_guard lock(mutex_);
  finished_.emplace_back(job_id);
}

}  // namespace tovu::testing::fakes
