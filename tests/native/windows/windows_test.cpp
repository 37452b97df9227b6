// The bridge's own windows on a real X server: where they map, what the
// clipboard holds and what a click reports. A program of its own, because
// the toolkit is set up once per process, on the display it finds first.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "TovuNative/caption.h"
#include "TovuNative/caption_hud.h"
#include "TovuNative/code_alert.h"
#include "TovuNative/code_alerts.h"
#include "TovuNative/testing.h"
#include "TovuNative/ui_text.h"
#include "native/desktop_servers.h"
#include "platform/native/language.h"

namespace {

namespace native = tovu::native;
namespace desktop = tovu::testing::desktop;
using namespace std::chrono_literals;

desktop::XServer* server = nullptr;

class OwnWindows : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The code panel's mark lies in the Resources of the program's bundle,
    // as the package has it (the panel reads it once, at its first
    // drawing); this program's bundle is the build tree.
    const std::filesystem::path resources = std::filesystem::path(TOVU_TEST_BINARY_DIR) / "Resources";
    std::filesystem::create_directories(resources);
    std::filesystem::copy_file(std::filesystem::path(TOVU_TEST_SOURCE_DIR) / "TovuNative/resources/code-alert-mark.png",
                               resources / "code-alert-mark.png", std::filesystem::copy_options::overwrite_existing);
    if (server != nullptr) return;
    // GTK keeps its display until the process ends, so the server outlives
    // every test and is stopped at exit; the display's loss then reads as
    // the session ending, which at exit means nothing.
    server = new desktop::XServer();
    std::atexit([] {
      std::signal(SIGTERM, SIG_IGN);
      delete server;
    });
  }
  void SetUp() override {
    if (!server->ready()) GTEST_SKIP() << "no X server";
    native::testing::use_fake();
  }
};

// The position and size of the visible window with that title.
struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};

std::optional<Geometry> window_geometry(const std::string& title) {
  auto found = server->xdotool({"search", "--onlyvisible", "--name", title, "getwindowgeometry"});
  std::smatch m;
  static const std::regex shape(R"(Position: (-?\d+),(-?\d+)[\s\S]*Geometry: (\d+)x(\d+))");
  if (!std::regex_search(found.output, m, shape)) return std::nullopt;
  return Geometry{std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
}

// Runs `work` on a helper thread while the main loop serves the windows.
template <class F>
void with_loop_running(F work) {
  std::thread helper([&] {
    work();
    tovu_session_stop();
  });
  tovu_session_run();
  helper.join();
}

std::int64_t wall_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

TEST_F(OwnWindows, TheCodePanelMapsTopRightAndTheCodeIsOnTheClipboard) {
  const std::string json = R"({"code":"A1B2C3","expires_at":)" + std::to_string(wall_ms() + 60000) +
                           R"(,"id":"mail:x11","source":"Bank","subject":"Sign in"})";
  ASSERT_EQ(tovu_code_alert_present(json.c_str()), 1);
  std::optional<Geometry> geometry;
  std::string clipboard;
  with_loop_running([&] {
    desktop::eventually([&] { return (geometry = window_geometry("TOVU verification code")).has_value(); });
    auto read = desktop::run_tool("/usr/bin/xclip", {"-o", "-selection", "clipboard"},
                                  desktop::with_path({{"DISPLAY", std::getenv("DISPLAY")}}));
    clipboard = read.output;
  });
  ASSERT_TRUE(geometry);
  // Xvfb's screen is 640 x 480 and has no panels: the work area is all of it.
  EXPECT_EQ(geometry->x, 640 - 384 - 16);
  EXPECT_EQ(geometry->y, 16);
  EXPECT_EQ(geometry->width, 384);
  EXPECT_EQ(geometry->height, 192);
  EXPECT_EQ(clipboard, "A1B2C3");
  native::code_alerts().hide_all();
}

// The screen's pixels as 8-bit RGB, row by row (ImageMagick's import).
struct Screen {
  int width = 0;
  std::string rgb;
  std::array<int, 3> at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return {static_cast<unsigned char>(rgb[i]), static_cast<unsigned char>(rgb[i + 1]),
            static_cast<unsigned char>(rgb[i + 2])};
  }
};
Screen screen() {
  desktop::TempDir dir("tovu-screen");
  const std::string file = (dir.path / "screen.rgb").string();
  desktop::run_tool("/usr/bin/import", {"-window", "root", "-depth", "8", "rgb:" + file},
                    desktop::with_path({{"DISPLAY", std::getenv("DISPLAY")}}));
  std::ifstream in(file, std::ios::binary);
  return Screen{640, std::string(std::istreambuf_iterator<char>(in), {})};
}

// Colours as the screen holds them, within the rounding of 8-bit channels.
bool near(const std::array<int, 3>& a, const std::array<int, 3>& b) {
  for (std::size_t i = 0; i < 3; ++i) {
    if (std::abs(a[i] - b[i]) > 2) return false;
  }
  return true;
}

// The panel as drawn on a screen without a compositor, in Chinese and in
// English: its rounded corners show what lies beneath instead of black
// squares, and its header shows the package's mark beside the source. The
// screens are kept under the build tree (screenshots/).
TEST_F(OwnWindows, TheCodePanelHasRoundCornersAndTheMarkInItsHeader) {
  const std::filesystem::path binary(TOVU_TEST_BINARY_DIR);
  std::filesystem::create_directories(binary / "screenshots");
  const auto display = desktop::with_path({{"DISPLAY", std::getenv("DISPLAY")}});
  // A root of one known colour, so that what shows through is plain.
  desktop::TempDir dir("tovu-root");
  const std::string picture = (dir.path / "root.png").string();
  desktop::run_tool("/usr/local/bin/convert", {"-size", "640x480", "xc:#3080c0", picture}, desktop::with_path({}));
  desktop::run_tool("/usr/bin/display", {"-window", "root", picture}, display);
  const std::array<int, 3> root{0x30, 0x80, 0xc0};
  const std::array<int, 3> background{36, 34, 41};  // 0.14, 0.135, 0.16

  for (const char* language : {"zh", "en"}) {
    SCOPED_TRACE(language);
    auto strings = native::parse_ui_strings(tovu::platform::native::native_strings_json(language));
    ASSERT_TRUE(strings);
    native::apply_ui_strings(std::move(*strings));
    const std::string json = R"({"code":"640319","expires_at":)" + std::to_string(wall_ms() + 60000) +
                             R"(,"id":"mail:corners-)" + language + R"(","source":"Bank","subject":"Sign in"})";
    ASSERT_EQ(tovu_code_alert_present(json.c_str()), 1);
    std::optional<Geometry> geometry;
    Screen shown;
    with_loop_running([&] {
      desktop::eventually([&] { return (geometry = window_geometry("TOVU verification code")).has_value(); });
      std::this_thread::sleep_for(300ms);  // drawn
      shown = screen();
      desktop::run_tool("/usr/bin/import", {"-window", "root", (binary / "screenshots" / (std::string("code-panel-") +
                                                                language + ".png")).string()}, display);
    });
    native::code_alerts().hide_all();
    ASSERT_TRUE(geometry);
    ASSERT_EQ(shown.rgb.size(), 640u * 480u * 3u);
    const int x = geometry->x, y = geometry->y, w = geometry->width, h = geometry->height;
    for (const auto& [cx, cy] : {std::pair{x, y}, std::pair{x + w - 1, y}, std::pair{x, y + h - 1},
                                 std::pair{x + w - 1, y + h - 1}}) {
      EXPECT_TRUE(near(shown.at(cx, cy), root)) << "corner " << cx << "," << cy;
    }
    EXPECT_TRUE(near(shown.at(x + w / 2, y + h - 8), background));
    // The mark fills its 24-point square at (18, 18) with colours of its own.
    int marked = 0;
    for (int my = 18; my < 42; ++my) {
      for (int mx = 18; mx < 42; ++mx) marked += near(shown.at(x + mx, y + my), background) ? 0 : 1;
    }
    EXPECT_GT(marked, 24 * 24 / 4);
  }
  native::apply_ui_strings({});
}

std::vector<std::pair<std::string, std::string>> reports;
void on_report(const char* action, const char* id) { reports.emplace_back(action, id); }

TEST_F(OwnWindows, TheCaptionMapsTopCentreAndAClickOnSkipReportsIt) {
  reports.clear();
  tovu_caption_set_action_callback(on_report);
  ASSERT_EQ(tovu_caption_present(R"({"id":"cap-x11","source":"Mail","text":"Your parcel arrives today",)"
                                 R"("subtitle_only":false,"notice":null,"is_reminder":false,"duration_ms":0})"),
            1);
  std::optional<Geometry> geometry;
  with_loop_running([&] {
    desktop::eventually([&] { return (geometry = window_geometry("TOVU caption")).has_value(); });
    if (!geometry) return;
    // "跳过" sits 166 points from the right edge, 38 from the bottom.
    const int x = geometry->x + geometry->width - 166 + 34;
    const int y = geometry->y + geometry->height - 38 + 13;
    server->xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
    desktop::eventually([&] { return !window_geometry("TOVU caption").has_value(); });
  });
  ASSERT_TRUE(geometry);
  EXPECT_EQ(geometry->width, 520);
  EXPECT_EQ(geometry->x, (640 - 520) / 2);
  EXPECT_EQ(geometry->y, 16);
  EXPECT_EQ(reports, (std::vector<std::pair<std::string, std::string>>{{"skip", "cap-x11"}}));
  tovu_caption_set_action_callback(nullptr);
}

// With a window the finished caption stays up for its countdown (and the
// next item waits for it); only headless does a finish end it at once.
TEST_F(OwnWindows, AFinishedCaptionInAWindowWaitsForItsCountdown) {
  reports.clear();
  tovu_caption_set_action_callback(on_report);
  ASSERT_EQ(tovu_caption_present(R"({"id":"cap-count","source":"Mail","text":"Done",)"
                                 R"("subtitle_only":false,"notice":null,"is_reminder":false,"duration_ms":0})"),
            1);
  bool shown = false;
  bool still_up = false;
  with_loop_running([&] {
    shown = desktop::eventually([&] { return window_geometry("TOVU caption").has_value(); });
    if (!shown) return;
    tovu_caption_finished("cap-count");
    std::this_thread::sleep_for(1s);
    still_up = window_geometry("TOVU caption").has_value();
    tovu_caption_hide();
    desktop::eventually([&] { return !window_geometry("TOVU caption").has_value(); });
  });
  ASSERT_TRUE(shown);
  EXPECT_TRUE(still_up);
  EXPECT_EQ(reports, (std::vector<std::pair<std::string, std::string>>{{"dismissed", "cap-count"}}));
  tovu_caption_set_action_callback(nullptr);
}

}  // namespace
