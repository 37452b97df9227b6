/*
 * Checks the path of a global shortcut from its text in the settings to the action it sets off.
 * The first tests need no registry: validate turns the settings into bindings or an error, and
 * parse gives the identifier by which two spellings are found equal. The registry tests put a fake
 * hot-key manager under start, apply and stop, then look at what was grabbed and released, and in
 * which order. Key presses are played by calling the event callback that the registry handed to
 * the fake. The registry is reached through free functions and outlives a test, so each test must
 * start and stop it.
 */
#include "app/shortcuts/shortcuts.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace tovu::app::shortcuts {
namespace {

using Settings = domain::model::settings::ShortcutSettings;

// The outcome of validate: "ok <n>" with the number of bindings, or the error.
std::string verdict(const Settings& settings) {
  // Folding both outcomes into one string lets a table row hold a single expected value.
  auto bindings = validate(settings);
  return bindings ? "ok " + std::to_string(bindings->size()) : bindings.error().message;
}

// Each action is written out as unset because a default ShortcutSettings has all five bound; the
// count in "ok 1" is then that of the one text under test.
Settings only_mute(std::optional<std::string> text) {
  Settings settings{.check_and_speak = std::nullopt,
                    .toggle_mute = std::move(text),
                    .toggle_pause = std::nullopt,
                    .skip_current = std::nullopt,
                    .replay_last = std::nullopt};
  return settings;
}

TEST(Shortcuts, TheGrammarAndTheChecksReadEveryTextAsTheDesktopWould) {
  struct Case {
    std::optional<std::string> text;
    std::string expected;
  };
  // A text that cannot be read and a readable one without a sufficient modifier give different
  // errors: "Control+Alt" has no key and "Control+K+L" has two, while "K" and "Shift+O" read well,
  // but Shift alone is not enough. An unset text is no error and gives no binding, unlike an empty
  // one.
  const std::vector<Case> cases = {
      {"Shift+O", std::string(kNeedsModifier)},
      {"Cmd+Shift+K", "ok 1"},
      {"ctrl + alt + k", "ok 1"},
      {"Control+Alt", std::string(kInvalid)},
      {"Control+K+L", std::string(kInvalid)},
      {"", std::string(kInvalid)},
      {"Control++K", std::string(kInvalid)},
      {"Control+Alt+ ", std::string(kInvalid)},
      {"K", std::string(kNeedsModifier)},
      {" K", std::string(kInvalid)},  // a key alone is read untrimmed
      {"Control+Hyper+K", std::string(kInvalid)},
      {"Option+F24", "ok 1"},
      {"CommandOrControl+KeyA", "ok 1"},
      {"Super+Digit7", "ok 1"},
      {"Alt+ArrowLeft", "ok 1"},
      {"Alt+Numpad3", "ok 1"},
      {"Alt+;", "ok 1"},
      {"Alt+Backquote", "ok 1"},
      {"Alt+PageDown", "ok 1"},
      {"Alt+MediaPlayPause", "ok 1"},
      {"Alt+AudioVolumeUp", "ok 1"},
      {std::nullopt, "ok 0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(verdict(only_mute(c.text)), c.expected) << (c.text ? *c.text : "(none)");
  }
}

TEST(Shortcuts, DefaultsGiveFiveBindingsInActionOrderAndDisabledGivesNone) {
  auto bindings = validate(Settings{});
  ASSERT_TRUE(bindings) << bindings.error().message;
  ASSERT_EQ(bindings->size(), 5u);
  const std::vector<std::string> keys = {"o", "m", "p", "Right", "Left"};
  for (std::size_t i = 0; i < 5; ++i) {
    // A binding's action is its position in the order mute, pause and so on take in the settings:
    // 1 is mute, 2 pause, 3 skip. The later tests index the list by it.
    EXPECT_EQ((*bindings)[i].action, i);
    EXPECT_EQ((*bindings)[i].key.keysym, keys[i]);
    EXPECT_EQ((*bindings)[i].key.modifiers, native::kHotKeyControl | native::kHotKeyAlt | native::kHotKeyShift);
  }
  // The switch wins over the texts, which still hold their defaults here.
  EXPECT_EQ(verdict(Settings{.enabled = false}), "ok 0");
}

TEST(Shortcuts, TheSameCombinationTwiceIsRefusedWhateverItsSpelling) {
  Settings settings = only_mute("Control+Alt+P");
  // Differs from the first text in modifier order, in the name of Control and in letter case, yet
  // means the same keys.
  settings.toggle_pause = "Alt+Ctrl+p";
  EXPECT_EQ(verdict(settings), kNotDistinct);
  settings.toggle_pause = "Alt+Ctrl+KeyP";
  EXPECT_EQ(verdict(settings), kNotDistinct);
  settings.toggle_pause = "Alt+Ctrl+Shift+P";
  EXPECT_EQ(verdict(settings), "ok 2");
  // The key's aliases share one identifier; different keys do not.
  EXPECT_EQ(parse("Alt+Esc")->id, parse("alt+escape")->id);
  // The digit row and the number pad are separate keys, though both type a 1.
  EXPECT_NE(parse("Alt+1")->id, parse("Alt+Num1")->id);
}

TEST(Shortcuts, ConflictCodesAreRecognisedAndNothingElse) {
  EXPECT_EQ(conflict_code("shortcut_conflict_skip_current"), "shortcut_conflict_skip_current");
  EXPECT_EQ(conflict_code("Invalid global shortcut"), std::nullopt);
  // The prefix alone is not enough; an action's name must follow it.
  EXPECT_EQ(conflict_code("shortcut_conflict_"), std::nullopt);
}

// A hot-key manager that records what is grabbed and refuses what it is told.
struct FakeKeys {
  std::set<std::uint32_t> grabbed;
  std::vector<std::string> calls;  // "grab <id>" / "release <id>"
  // Ids put in these two sets make the matching call fail, as if another program held the keys or
  // the system declined.
  std::set<std::uint32_t> refuse_grab;
  std::set<std::uint32_t> refuse_release;
  // Takes an id and whether the key went down (true) or up (false); tests call it to play the
  // keyboard.
  native::HotKeyEvents events;
};

// The registry owns the manager, so what the tests must see and steer is kept outside it, in
// FakeKeys, which has to outlive it.
class FakeManager final : public native::HotKeys {
 public:
  explicit FakeManager(FakeKeys* keys) : keys_(keys) {}
  // Drops the grabs with the manager, but leaves the record of calls and the refusals.
  ~FakeManager() override { keys_->grabbed.clear(); }
  bool grab(std::uint32_t id, const native::HotKey&) override {
    keys_->calls.push_back("grab " + std::to_string(id));
    // An id already held is refused as well, so applying an unchanged list succeeds only if the
    // registry does not grab its combinations again.
    if (keys_->refuse_grab.contains(id) || keys_->grabbed.contains(id)) return false;
    keys_->grabbed.insert(id);
    return true;
  }
  bool release(std::uint32_t id) override {
    keys_->calls.push_back("release " + std::to_string(id));
    if (keys_->refuse_release.contains(id)) return false;
    // True only if the id was held; a stray release counts as a failure.
    return keys_->grabbed.erase(id) == 1;
  }

 private:
  FakeKeys* keys_;
};

class ShortcutRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must be set before start, so that the registry gets the fake and no real keys are grabbed.
    set_manager_factory([this](native::HotKeyEvents events) {
      keys.events = std::move(events);
      return std::make_unique<FakeManager>(&keys);
    });
    ASSERT_TRUE(start([this](std::size_t action) { actions.push_back(action); }));
  }
  void TearDown() override {
    // Stopping comes first, while `keys` is still alive, because the manager points to it. The
    // empty factory then brings back the real one.
    stop();
    set_manager_factory({});
  }

  // Dereferences the result unchecked, so the settings must be valid.
  std::vector<Binding> bindings(const Settings& settings) { return *validate(settings); }
  std::set<std::uint32_t> ids(const Settings& settings) {
    std::set<std::uint32_t> out;
    for (const auto& b : bindings(settings)) out.insert(b.id);
    return out;
  }

  FakeKeys keys;
  std::vector<std::size_t> actions;
};

TEST_F(ShortcutRegistry, ApplyBeforeStartIsRefused) {
  stop();
  EXPECT_EQ(apply({}).error().message, kManagerNotReady);
}

TEST_F(ShortcutRegistry, OnlyTheChangedBindingIsRegisteredAndReleased) {
  ASSERT_TRUE(apply(bindings(Settings{})));
  // Forgets the five grabs of the first apply, so that only the calls for the change are compared.
  keys.calls.clear();
  Settings changed;
  changed.skip_current = "Control+Alt+Shift+N";
  auto previous = apply(bindings(changed));
  ASSERT_TRUE(previous) << previous.error().message;
  EXPECT_EQ(*previous, bindings(Settings{}));
  const auto old_skip = bindings(Settings{})[3].id;
  const auto new_skip = bindings(changed)[3].id;
  // The new combination is grabbed before the old one is released, so a refusal comes while the
  // old one is still held. The four unchanged bindings cause no call.
  EXPECT_EQ(keys.calls, (std::vector<std::string>{"grab " + std::to_string(new_skip), "release " + std::to_string(old_skip)}));
  EXPECT_EQ(keys.grabbed, ids(changed));
  // Disabled: every combination is released.
  ASSERT_TRUE(apply(bindings(Settings{.enabled = false})));
  EXPECT_TRUE(keys.grabbed.empty());
}

TEST_F(ShortcutRegistry, ARefusedCombinationGivesItsConflictCodeAndLeavesTheOldList) {
  ASSERT_TRUE(apply(bindings(only_mute("Control+Alt+M"))));
  Settings next;  // the defaults: the fourth (skip) is taken by another program
  keys.refuse_grab.insert(bindings(next)[3].id);
  auto refused = apply(bindings(next));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "shortcut_conflict_skip_current");
  // Comparing the whole set also shows that no combination of the refused list stayed grabbed.
  EXPECT_EQ(keys.grabbed, ids(only_mute("Control+Alt+M")));
  // The old list is still the registered one: a press of it acts.
  keys.events(bindings(only_mute("Control+Alt+M"))[0].id, true);
  EXPECT_EQ(actions, (std::vector<std::size_t>{1}));
}

TEST_F(ShortcutRegistry, AReleaseFailureRestoresThePreviousBindings) {
  const auto old = bindings(only_mute("Control+Alt+M"));
  ASSERT_TRUE(apply(old));
  // The new combination is grabbed by the time this release fails, so it must be let go again for
  // the set to match the old list.
  keys.refuse_release.insert(old[0].id);
  auto failed = apply(bindings(only_mute("Control+Alt+N")));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, kReleaseFailed);
  EXPECT_EQ(keys.grabbed, ids(only_mute("Control+Alt+M")));
}

TEST_F(ShortcutRegistry, AHeldCombinationActsOnceAndAgainAfterItsRelease) {
  ASSERT_TRUE(apply(bindings(Settings{})));
  const auto pause = bindings(Settings{})[2].id;
  // Five presses without a release are what a keyboard's auto-repeat looks like.
  for (int repeat = 0; repeat < 5; ++repeat) keys.events(pause, true);
  EXPECT_EQ(actions, (std::vector<std::size_t>{2}));
  keys.events(pause, false);
  keys.events(pause, true);
  EXPECT_EQ(actions, (std::vector<std::size_t>{2, 2}));
  keys.events(0xdead, true);  // not bound: nothing
  EXPECT_EQ(actions.size(), 2u);
  // A new list empties the held set: the next press acts.
  ASSERT_TRUE(apply(bindings(Settings{})));
  keys.events(pause, true);
  EXPECT_EQ(actions.size(), 3u);
}

}  // namespace
}  // namespace tovu::app::shortcuts
