/*
 * Checks the tray from the inside out: first the plain functions that turn state into texts, menus
 * and codes, then PNG decoding, then the slot behind create, update and release. The decoding
 * tests build their images in memory with libpng, so the expected bytes are known exactly. For the
 * slot, a factory hands out a fake item that writes what it is told into a log owned by the
 * fixture; the tests read that log and fire the stored events as a desktop would. The slot
 * outlives a single test, so it has to be released after each one.
 */
#include "platform/tray/tray.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <map>

namespace tovu::platform::tray {
namespace {

namespace native = ::tovu::native;

// The first fact that holds picks the text, in the order temporarily muted, muted, paused,
// playing, hold. The pending count shows just when none of them holds: a hold with open = 4 gives
// "Holding speech" without a number. The review count follows any state, so muted with open = 1
// and review = 1 gives "Muted · 1 to review". A hold's own text appears in Chinese but not in
// English.
TEST(TrayTexts, TheStatusLineFollowsTheFirstMatchingRuleInBothLanguages) {
  struct Case {
    StatusFacts facts;
    std::string en;
    std::string zh;
  };
  const std::vector<Case> cases = {
      {{.temporarily_muted = true, .muted = true, .playing = true}, "Temporarily muted", "状态：临时静音中"},
      {{.muted = true, .paused = true}, "Muted", "状态：已静音"},
      {{.paused = true, .playing = true}, "Paused", "状态：已暂停"},
      {{.paused = true}, "Paused", "状态：已暂停"},
      {{.playing = true, .hold = "静音时段"}, "Speaking", "状态：播报中"},
      {{.hold = "静音时段", .open = 4}, "Holding speech", "状态：静音时段"},
      {{.open = 3}, "Ready · 3 pending", "状态：在场 · 3 条待播"},
      {{}, "Ready", "状态：在场"},
      {{.review = 2}, "Ready · 2 to review", "状态：在场 · 2 条待确认"},
      {{.muted = true, .open = 1, .review = 1}, "Muted · 1 to review", "状态：已静音 · 1 条待确认"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(status_text("en", c.facts), c.en);
    // Chinese is the fallback: an unsupported or empty language gives the same text as "zh".
    for (const char* language : {"zh", "ja", ""}) EXPECT_EQ(status_text(language, c.facts), c.zh) << language;
  }
  // The text shown before the first update differs from the idle status text, "Ready".
  EXPECT_EQ(initial_status("en"), "Status: Ready");
  EXPECT_EQ(initial_status("zh"), "状态：就绪");
}

// "id:label:enabled" for every entry, "-" for a separator, children after ">".
std::vector<std::string> flat(const Menu& menu) {
  std::vector<std::string> out;
  for (const auto& item : menu) {
    if (item.separator) {
      out.push_back("-");
      continue;
    }
    out.push_back(item.id + ":" + item.label + ":" + (item.enabled ? "on" : "off"));
    // Goes one level deep and leaves out a child's enabled state, so the expectations below do not
    // cover it.
    for (const auto& child : item.children) out.push_back(">" + child.id + ":" + child.label);
  }
  return out;
}

TEST(TrayTexts, TheMenuShowsTheStateItsEntriesAndTheirEnabledStates) {
  const TrayState idle{.language = "en", .status = "Ready"};
  // With nothing playing or paused there is nothing to pause or skip, so both entries are off. The
  // submenu's parent has an empty id, hence the leading colon.
  EXPECT_EQ(flat(*build_menu(idle, false)),
            (std::vector<std::string>{"status:Ready:off", "-", "show:Open TOVU:on", "check:Check messages and speak:on",
                                      "pause:Pause speech:off", "skip:Skip current speech:off", "-", "mute:Mute:on",
                                      ":Mute temporarily:on", ">mute_30m:For 30 minutes", ">mute_1h:For 1 hour",
                                      ">mute_today:Until end of today", "-", "quit:Quit TOVU:on"}));
  // Paused keeps the pause entry on, now as "resume", while skip needs playing. Muted swaps the
  // mute label for its reverse. The second argument of build_menu marks the isolated test in the
  // "show" label.
  const TrayState paused{.language = "zh", .status = "状态：已暂停", .paused = true, .muted = true};
  EXPECT_EQ(flat(*build_menu(paused, true)),
            (std::vector<std::string>{"status:状态：已暂停:off", "-", "show:打开 TOVU（隔离测试）:on",
                                      "check:检查消息并播报:on", "pause:继续播报:on", "skip:跳过当前播报:off", "-",
                                      "mute:取消静音并恢复播报:on", ":临时静音:on", ">mute_30m:30 分钟",
                                      ">mute_1h:1 小时", ">mute_today:直到今天结束", "-", "quit:退出应用:on"}));
  const TrayState playing{.language = "en", .status = "Speaking", .playing = true};
  const auto menu = flat(*build_menu(playing, true));
  EXPECT_EQ(menu[2], "show:Open TOVU (isolated test):on");
  EXPECT_EQ(menu[4], "pause:Pause speech:on");
  EXPECT_EQ(menu[5], "skip:Skip current speech:on");
}

// The tooltip appends the open count itself, so a status that already names it shows the number
// twice. The isolated form leaves the status out and keeps the bare count.
TEST(TrayTexts, TooltipsRepeatTheCountOrNameTheIsolatedService) {
  EXPECT_EQ(tooltip({.language = "en", .status = "Ready · 3 pending", .open = 3}, false),
            "TOVU · Ready · 3 pending · 3 pending");
  EXPECT_EQ(tooltip({.language = "zh", .status = "状态：在场", .open = 0}, false), "TOVU · 状态：在场 · 0 条尚未播完");
  EXPECT_EQ(tooltip({.language = "en", .status = "Ready", .open = 5}, true), "TOVU QA · 5");
  EXPECT_EQ(initial_tooltip(false), "TOVU");
  EXPECT_EQ(initial_tooltip(true), "TOVU — isolated Service test");
}

TEST(TrayTexts, MenuEntriesAndClicksRaiseTheirCodes) {
  // Code 4 belongs to no entry here. The status line and an unknown id such as "replay" give no
  // code instead of a default.
  const std::map<std::string, std::optional<int>> entries = {
      {"show", 0}, {"check", 1}, {"pause", 2}, {"skip", 3}, {"mute", 5}, {"mute_30m", 6},
      {"mute_1h", 7}, {"mute_today", 8}, {"quit", 9}, {"status", std::nullopt}, {"replay", std::nullopt}};
  for (const auto& [id, code] : entries) EXPECT_EQ(menu_action(id), code) << id;
  // A primary click does the same as the "show" entry; the other clicks raise nothing.
  EXPECT_EQ(icon_action(native::ItemClick::primary), 0);
  EXPECT_EQ(icon_action(native::ItemClick::secondary), std::nullopt);
  EXPECT_EQ(icon_action(native::ItemClick::context), std::nullopt);
}

// ---- decoding ----

std::vector<std::uint8_t> encode(png_uint_32 format, const std::vector<std::uint8_t>& pixels, int width, int height,
                                 const std::vector<std::uint8_t>& colormap = {}) {
  png_image image;
  // libpng's simplified API needs the structure zeroed before use, its opaque pointer above all.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = format;
  // The format's colour map has four bytes an entry: 8 bytes make 2 entries.
  image.colormap_entries = static_cast<png_uint_32>(colormap.size() / 4);
  png_alloc_size_t size = 0;
  // This macro takes the image and the size by name, not by address, and writes no image; it just
  // measures. The stride 0 means tightly packed rows.
  EXPECT_TRUE(png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, colormap.empty() ? nullptr : colormap.data()));
  std::vector<std::uint8_t> out(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0,
                                        colormap.empty() ? nullptr : colormap.data()));
  // The second call stores the number of bytes it really wrote, so the buffer is fitted to it.
  out.resize(size);
  return out;
}

TEST(TrayIcons, EveryColourTypeDecodesToRgba) {
  // Two pixels each: the expected RGBA bytes after decoding.
  struct Case {
    const char* name;
    std::vector<std::uint8_t> png;
    std::vector<std::uint8_t> rgba;
  };
  // Grey is copied into all three colours and a missing alpha becomes 255. A transparent pixel
  // keeps its colour: {10, 0} becomes {10, 10, 10, 0}. The palette case uses the indices 1, 0, so
  // the entries must come out in swapped order, which a decoder that ignored the indices would
  // miss.
  const std::vector<Case> cases = {
      {"grey", encode(PNG_FORMAT_GRAY, {10, 200}, 2, 1), {10, 10, 10, 255, 200, 200, 200, 255}},
      {"grey with alpha", encode(PNG_FORMAT_GA, {10, 0, 200, 128}, 2, 1), {10, 10, 10, 0, 200, 200, 200, 128}},
      {"rgb", encode(PNG_FORMAT_RGB, {1, 2, 3, 4, 5, 6}, 2, 1), {1, 2, 3, 255, 4, 5, 6, 255}},
      {"rgba", encode(PNG_FORMAT_RGBA, {212, 155, 248, 255, 0, 0, 0, 0}, 2, 1), {212, 155, 248, 255, 0, 0, 0, 0}},
      {"palette with transparency",
       encode(PNG_FORMAT_RGBA_COLORMAP, {1, 0}, 2, 1, {9, 8, 7, 0, 212, 155, 248, 255}),
       {212, 155, 248, 255, 9, 8, 7, 0}},
  };
  for (const auto& c : cases) {
    auto icon = decode_png(c.png);
    ASSERT_TRUE(icon) << c.name << ": " << icon.error().message;
    EXPECT_EQ(icon->width, 2) << c.name;
    EXPECT_EQ(icon->height, 1) << c.name;
    EXPECT_EQ(icon->rgba, c.rgba) << c.name;
  }
}

TEST(TrayIcons, ABrokenImageIsRefusedByWhereItBreaks) {
  auto good = encode(PNG_FORMAT_RGBA, std::vector<std::uint8_t>(4 * 4 * 4, 7), 4, 4);
  auto header = good;
  // The 8 signature bytes and the 4 bytes of the chunk's length come first, so its name starts at
  // offset 12.
  header[12] = 'X';  // the IHDR chunk's name
  EXPECT_EQ(decode_png(header).error().message, kInvalidImage);
  EXPECT_EQ(decode_png(std::vector<std::uint8_t>{1, 2, 3}).error().message, kInvalidImage);
  auto cut = good;
  // The closing IEND chunk takes 12 of the 20 bytes, so 8 are missing from the chunk before it.
  // The header is still whole, which is why the error differs from the one above.
  cut.resize(good.size() - 20);  // the pixel data ends early
  EXPECT_EQ(decode_png(cut).error().message, kUndecodableImage);
}

TEST(TrayIcons, TheTwoIconsAre36PixelsAndThePendingOneIsViolet) {
  for (bool pending : {false, true}) {
    auto icon = decode_icon(pending);
    ASSERT_TRUE(icon) << icon.error().message;
    EXPECT_EQ(icon->width, 36);
    EXPECT_EQ(icon->height, 36);
    bool found = false;
    for (std::size_t i = 0; i < icon->rgba.size(); i += 4) {
      const std::vector<std::uint8_t> pixel(icon->rgba.begin() + i, icon->rgba.begin() + i + 4);
      const std::vector<std::uint8_t> wanted = pending ? std::vector<std::uint8_t>{212, 155, 248, 255}
                                                       : std::vector<std::uint8_t>{255, 255, 255, 255};
      // One opaque pixel of the exact colour is enough; blended edge pixels do not count.
      found = found || pixel == wanted;
    }
    EXPECT_TRUE(found) << pending;
  }
}

// ---- the slot on a fake facility ----

struct FakeItemLog {
  native::StatusItemSpec spec;
  native::StatusItemEvents events;
  // Counts calls after creation; the first menu and icon arrive in `spec` and are not included.
  int menus = 0;
  int icons = 0;
  std::vector<std::string> tooltips;
  native::StatusIcon icon;
  bool refuse_tooltip = false;
};

// The slot takes ownership of the item, so the fake keeps its record in a log it merely points to
// and the test can still read.
class FakeItem final : public native::StatusItem {
 public:
  explicit FakeItem(FakeItemLog* log) : log_(log) {}
  bool set_menu(std::vector<native::MenuItem>) override { return ++log_->menus, true; }
  bool set_icon(const native::StatusIcon& icon) override {
    log_->icon = icon;
    return ++log_->icons, true;
  }
  bool set_tooltip(const std::string& text) override {
    // Recorded before the answer, so a refused tooltip is in the list too.
    log_->tooltips.push_back(text);
    return !log_->refuse_tooltip;
  }

 private:
  FakeItemLog* log_;
};

class TraySlot : public ::testing::Test {
 protected:
  void SetUp() override {
    set_item_factory([this](native::StatusItemSpec spec, native::StatusItemEvents events) {
      log.spec = std::move(spec);
      log.events = std::move(events);
      return std::make_unique<FakeItem>(&log);
    });
  }
  void TearDown() override {
    // Releases the item first, while the log it points to exists, then removes the factory, whose
    // lambda holds this fixture's address.
    release();
    set_item_factory({});
  }
  FakeItemLog log;
  std::vector<int> codes;
};

TEST_F(TraySlot, CreationShowsTheInitialStateAndForwardsGestures) {
  EXPECT_EQ(update({}).error().message, kNotReady);
  ASSERT_TRUE(create("en", true, [this](int code) { codes.push_back(code); }));
  EXPECT_EQ(log.spec.id, "tovu-service");
  EXPECT_EQ(log.spec.tooltip, "TOVU — isolated Service test");
  EXPECT_EQ(log.spec.menu.front().label, "Status: Ready");
  EXPECT_EQ(log.spec.icon.width, 36);
  // "quit" gives 9 and the primary click 0; "status" and the context click are dropped before they
  // reach the handler.
  log.events.chosen("quit");
  log.events.chosen("status");
  log.events.clicked(native::ItemClick::primary);
  log.events.clicked(native::ItemClick::context);
  EXPECT_EQ(codes, (std::vector<int>{9, 0}));
}

TEST_F(TraySlot, CountsSwitchTheIconAndOnlyDisplayedChangesRebuildTheMenu) {
  ASSERT_TRUE(create("en", false, [](int) {}));
  // The same text that creation showed, so this update finds no displayed change and sends just
  // the tooltip.
  TrayState state{.language = "en", .status = "Status: Ready"};
  ASSERT_TRUE(update(state));
  EXPECT_EQ(log.menus, 0);
  EXPECT_EQ(log.icons, 0);
  EXPECT_EQ(log.tooltips.back(), "TOVU · Status: Ready · 0 pending");

  state.open = 3;  // pending: the violet icon, the same menu
  ASSERT_TRUE(update(state));
  EXPECT_EQ(log.menus, 0);
  EXPECT_EQ(log.icons, 1);
  EXPECT_EQ(log.icon.rgba, decode_icon(true)->rgba);
  state.open = 5;
  state.review = 1;
  ASSERT_TRUE(update(state));
  // Going from 3 to 5 keeps the item pending, so the icon is not sent again.
  EXPECT_EQ(log.icons, 1);

  state.status = "Ready · 5 pending · 1 to review";
  ASSERT_TRUE(update(state));
  EXPECT_EQ(log.menus, 1);
  state.open = 0;
  state.review = 0;  // idle again
  // The status text is left as it was, so the icon changes back without a menu rebuild.
  ASSERT_TRUE(update(state));
  EXPECT_EQ(log.icons, 2);
  EXPECT_EQ(log.icon.rgba, decode_icon(false)->rgba);
  state.muted = true;
  ASSERT_TRUE(update(state));
  // One rebuild came from the new status text, the other from muted.
  EXPECT_EQ(log.menus, 2);
  // Six updates, six tooltips: unlike menu and icon, the tooltip is sent on every update here.
  EXPECT_EQ(log.tooltips.size(), 6u);

  // A refused tooltip fails, the state stays stored: no second rebuild.
  log.refuse_tooltip = true;
  state.paused = true;
  EXPECT_EQ(update(state).error().message, kTooltipUpdateFailed);
  log.refuse_tooltip = false;
  ASSERT_TRUE(update(state));
  // The refused update had already rebuilt the menu for `paused`; the repeated one finds the
  // stored state equal, so the count stays at 3.
  EXPECT_EQ(log.menus, 3);
}

TEST_F(TraySlot, ARefusedItemIsUnavailable) {
  // A factory that returns null must leave no half-made item behind, so a later update still
  // reports not ready.
  set_item_factory([](native::StatusItemSpec, native::StatusItemEvents) { return nullptr; });
  EXPECT_EQ(create("zh", false, [](int) {}).error().message, kUnavailable);
  EXPECT_EQ(update({}).error().message, kNotReady);
}

}  // namespace
}  // namespace tovu::platform::tray
