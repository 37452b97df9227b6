/*
 * Stands in for the native layer by holding what a test sets and recording what is called on it,
 * all behind one mutex, so a test can set and read while another thread makes the calls. The
 * setters replace the state that the overrides answer from, and the overrides append to or count
 * in the records. The vector getters return copies taken under the lock, so later calls do not
 * change a result already in hand.
 */
#include "support/fakes/native_ui.h"

namespace tovu::testing::fakes {

json::Value FakeNativeUi::default_snapshot() {
  json::Value snapshot = json::Value::object();
  snapshot["locked"] = false;
  snapshot["output_muted"] = false;
  return snapshot;
}

void FakeNativeUi::set_snapshot(json::Value snapshot) {
  std::lock_guard lock(mutex_);
  snapshot_ = std::move(snapshot);
}

void FakeNativeUi::refuse_captions(bool refuse) {
  std::lock_guard lock(mutex_);
  refuse_ = refuse;
}

void FakeNativeUi::set_caption_pending(bool pending) {
  std::lock_guard lock(mutex_);
  pending_ = pending;
}

std::vector<app::host::Caption> FakeNativeUi::captions() const {
  std::lock_guard lock(mutex_);
  return captions_;
}

std::vector<std::string> FakeNativeUi::finished() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

int FakeNativeUi::hides() const {
  std::lock_guard lock(mutex_);
  return hides_;
}

// Clears settings and records under one lock, so no other thread sees a half-reset fake.
void FakeNativeUi::reset() {
  std::lock_guard lock(mutex_);
  snapshot_ = default_snapshot();
  refuse_ = false;
  pending_ = false;
  captions_.clear();
  finished_.clear();
  hides_ = 0;
  snapshots_ = 0;
}

json::Value FakeNativeUi::snapshot() {
  std::lock_guard lock(mutex_);
  ++snapshots_;
  return snapshot_;
}

int FakeNativeUi::snapshots() const {
  std::lock_guard lock(mutex_);
  return snapshots_;
}

bool FakeNativeUi::show_caption(const app::host::Caption& caption) {
  std::lock_guard lock(mutex_);
  // A refused caption is not recorded.
  if (refuse_) return false;
  captions_.push_back(caption);
  return true;
}

void FakeNativeUi::hide_caption() {
  std::lock_guard lock(mutex_);
  ++hides_;
}

void FakeNativeUi::finish_caption(const std::string& job_id) {
  std::lock_guard lock(mutex_);
  finished_.push_back(job_id);
}

bool FakeNativeUi::caption_pending() {
  std::lock_guard lock(mutex_);
  return pending_;
}

}  // namespace tovu::testing::fakes
