// The main thread's shortcut registry: the manager, the registered
// bindings and the keys held down. Touched on the main thread only, between
// main-loop events, so it needs no lock.
#include <algorithm>
#include <set>
#include <utility>

#include "app/shortcuts/shortcuts.h"

namespace tovu::app::shortcuts {
namespace {

// A null manager means not started: apply then refuses and events are dropped. An id is in held
// from its first press until its release, or until the bindings are replaced.
struct Registry {
  std::unique_ptr<native::HotKeys> manager;
  std::vector<Binding> bindings;
  std::set<std::uint32_t> held;
};

Registry& registry() {
  // Allocated once and never deleted, so no destructor runs at process exit while something might
  // still use it.
  static Registry* r = new Registry();
  return *r;
}

ManagerFactory& factory() {
  static ManagerFactory* f = new ManagerFactory();
  return *f;
}

// The event handler's sink: the first start's, for the process.
std::shared_ptr<Sink>& handler_sink() {
  static auto* sink = new std::shared_ptr<Sink>();
  return *sink;
}

std::set<std::uint32_t> ids_of(const std::vector<Binding>& bindings) {
  std::set<std::uint32_t> ids;
  for (const auto& b : bindings) ids.insert(b.id);
  return ids;
}

}  // namespace

Result<void> start(Sink sink) {
  // A later start keeps the first sink and drops its own. With a manager already present, the call
  // then succeeds without touching the bindings.
  if (!handler_sink()) handler_sink() = std::make_shared<Sink>(std::move(sink));
  Registry& r = registry();
  if (r.manager) return {};
  auto events = [](std::uint32_t id, bool pressed) {
    // The sink is looked up per event, and the local shared pointer keeps it alive through the
    // call even if the stored one is reset meanwhile.
    if (auto sink = handler_sink()) handle_event(*sink, id, pressed);
  };
  r.manager = factory() ? factory()(events) : native::make_x11_hotkeys(events);
  if (!r.manager) return fail(std::string(kManagerUnavailable));
  r.bindings.clear();
  r.held.clear();
  return {};
}

// New keys are grabbed before old ones are released, so a conflict leaves the previous list in
// force. Going from {A, B} to {B, C} grabs C, then releases A and never touches B. Requires each
// action to be a valid index into kConflictCodes.
Result<std::vector<Binding>> apply(const std::vector<Binding>& bindings) {
  Registry& r = registry();
  if (!r.manager) return fail(std::string(kManagerNotReady));
  std::vector<Binding> previous = r.bindings;
  const std::set<std::uint32_t> previous_ids = ids_of(previous);
  const std::set<std::uint32_t> new_ids = ids_of(bindings);
  std::vector<std::uint32_t> grabbed;
  auto release_grabbed = [&] {
    for (std::uint32_t id : grabbed) (void)r.manager->release(id);
  };
  for (const Binding& binding : bindings) {
    // An id already grabbed is not grabbed again; if only its action differs, replacing the list
    // below is enough.
    if (previous_ids.contains(binding.id)) continue;
    if (!r.manager->grab(binding.id, binding.key)) {
      release_grabbed();
      return fail(std::string(kConflictCodes[binding.action]));
    }
    grabbed.push_back(binding.id);
  }
  for (const Binding& old : previous) {
    if (new_ids.contains(old.id)) continue;
    if (!r.manager->release(old.id)) {
      release_grabbed();
      // The whole previous list is grabbed again, including ids that were never released, and the
      // results are ignored. The stored bindings have not been changed yet, so they still name the
      // previous list.
      for (const Binding& back : previous) (void)r.manager->grab(back.id, back.key);
      return fail(std::string(kReleaseFailed));
    }
  }
  r.bindings = bindings;
  // A key held during the change may never report its release once its grab is gone; a leftover id
  // would make its next press look like a repeat.
  r.held.clear();
  return previous;
}

void handle_event(const Sink& sink, std::uint32_t id, bool pressed) {
  Registry& r = registry();
  if (!r.manager) return;
  if (!pressed) {
    r.held.erase(id);
    return;
  }
  // Press, press, release, press reaches the sink twice: the second press finds the id already
  // held.
  if (!r.held.insert(id).second) return;  // a repeat while the keys stay down
  const auto found = std::find_if(r.bindings.begin(), r.bindings.end(), [id](const Binding& b) { return b.id == id; });
  if (found != r.bindings.end() && sink) sink(found->action);
}

void stop() {
  Registry& r = registry();
  r.manager.reset();
  r.bindings.clear();
  r.held.clear();
}

void set_manager_factory(ManagerFactory next) {
  // Takes effect at the next start that finds no manager; one already running stays until stop.
  factory() = std::move(next);
  handler_sink().reset();
}

}  // namespace tovu::app::shortcuts
