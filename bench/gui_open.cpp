// The GUI's cold open and its quit after use.
//
// gui_open, as a user starts it: the real tovu-service runs
// (--background, its GUI bundle given), the GUI is not running, and
// `tovu service open` asks the service to open it. Each round measures from
// just before that command:
//   - gui_start_s: the TOVUClient process exists (/proc start time);
//   - web_start_s: its WebKitWebProcess exists;
//   - mapped_s: its top-level window is mapped;
//   - painted_s: the sidebar's navigation is drawn in it (pixels of the
//     window's left column differing from its background), the time of
//     the round.
// The GUI is then killed (SIGKILL, so the service keeps running) and the
// next round starts once it and its web processes are gone. Target:
// painted_s <= 1 (Release). Ten rounds: median, min, max.
//
// gui_quit: the service started, the GUI opened, its sidebar's pages
// opened in turn and spoken items submitted, then "Quit TOVU"; the times
// from the quit to the window hidden, the service gone and the GUI gone
// (the round's time). Ten rounds.
//
// It needs an X display without a window manager and a session bus:
//   xvfb-run -a -s "-screen 0 1280x900x24" dbus-run-session -- build/release/bench_gui_open
// TOVU_BENCH_PROGRAMS names another directory with tovu-service, tovu and
// TOVUClient (an older build, for a comparison).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/json/parse.h"
#include "base/process/process.h"
#include "platform/package/layout.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kRoundLimit = 30s;
// Where the sidebar's page buttons stand in the window (the page's frame
// at 1100 x 760, English): Workspace, Queue, History, Connections,
// Reminders, Automations, Settings.
constexpr int kNavY[] = {142, 180, 218, 256, 294, 347, 385};

std::string programs_dir() {
  const char* other = std::getenv("TOVU_BENCH_PROGRAMS");
  return other ? std::string(other) : std::string(TOVU_LIBEXEC_DIR);
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Seconds since boot, on the clock /proc's start times count in.
double boot_seconds() {
  timespec now{};
  ::clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A process's start (seconds since boot) and its parent, from /proc.
struct Stat {
  pid_t parent = 0;
  double started = 0;
};
std::optional<Stat> stat_of(pid_t pid) {
  const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  Stat found;
  for (int i = 3; fields >> field; ++i) {
    if (i == 4) found.parent = static_cast<pid_t>(std::stol(field));
    if (i == 22) {
      found.started = static_cast<double>(std::stoull(field)) / static_cast<double>(::sysconf(_SC_CLK_TCK));
      return found;
    }
  }
  return std::nullopt;
}

std::string name_of(pid_t pid) {
  std::string comm = read_file("/proc/" + std::to_string(pid) + "/comm");
  while (!comm.empty() && comm.back() == '\n') comm.pop_back();
  return comm;
}

// Processes named `name` (as /proc/<pid>/comm shows it, cut to 15 bytes).
std::vector<pid_t> processes_named(std::string_view name) {
  std::vector<pid_t> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string pid = entry.path().filename().string();
    if (pid.empty() || !std::all_of(pid.begin(), pid.end(), ::isdigit)) continue;
    if (name_of(std::stoi(pid)) == name.substr(0, 15)) found.push_back(std::stoi(pid));
  }
  return found;
}

// Running: neither gone nor a zombie (a detached GUI's reaper may take its
// time, which is not the GUI's).
bool alive(pid_t pid) {
  const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  const auto close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z' && stat[close + 2] != 'X';
}

// The top-level window titled "TOVU" and the pid it names, if mapped.
struct Window {
  ::Window id = 0;
  pid_t pid = 0;
};
std::optional<Window> tovu_window(Display* display) {
  ::Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return std::nullopt;
  std::optional<Window> found;
  const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    char* title = nullptr;
    if (!XFetchName(display, children[i], &title) || title == nullptr) continue;
    const bool ours = std::string_view(title) == "TOVU";
    XFree(title);
    if (!ours) continue;
    Window window{.id = children[i]};
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, children[i], pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &left,
                           &data) == Success &&
        data != nullptr) {
      if (items == 1) window.pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
      XFree(data);
    }
    found = window;
  }
  if (children) XFree(children);
  return found;
}

// Whether the window's left column (the sidebar, below the menu strip)
// holds drawn marks: pixels far from its most common colour.
bool sidebar_drawn(Display* display, ::Window window) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.width < 200 || attributes.height < 480)
    return false;
  XImage* image = XGetImage(display, window, 8, 60, 170, 400, AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  std::map<unsigned long, int> counts;
  std::vector<unsigned long> pixels;
  pixels.reserve(170 * 400);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 170; ++x) pixels.push_back(XGetPixel(image, x, y));
  XDestroyImage(image);
  for (unsigned long pixel : pixels) ++counts[pixel];
  const unsigned long common = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                                 return a.second < b.second;
                               })->first;
  int marks = 0;
  for (unsigned long pixel : pixels) {
    int most = 0;
    for (int shift : {0, 8, 16})
      most = std::max(most, std::abs(static_cast<int>((pixel >> shift) & 0xff) - static_cast<int>((common >> shift) & 0xff)));
    if (most > 60) ++marks;
  }
  return marks > 400;
}

int run_cli(const fs::path& data_dir, std::vector<std::string> args, const std::string& input = {},
            std::string* output = nullptr) {
  tovu::process::Command command;
  command.program = programs_dir() + "/tovu";
  command.arguments = {"--data-dir", data_dir.string()};
  command.arguments.insert(command.arguments.end(), args.begin(), args.end());
  command.environment = tovu::process::copy_environment({"PATH", "HOME", "LANG", "DISPLAY", "DBUS_SESSION_BUS_ADDRESS"});
  if (!input.empty()) command.input = tovu::process::InputBytes{input};
  command.output = tovu::process::Capture{};
  command.error = tovu::process::Capture{};
  auto outcome = tovu::process::run(command, 30s);
  if (output && outcome) *output = outcome->output;
  return outcome && outcome->exit.code ? *outcome->exit.code : -1;
}

// Marks the first-run guide done (a settings write names the revision it
// changes and a request key of its own).
bool finish_guide(const fs::path& data_dir) {
  static int writes = 0;
  std::string got;
  if (run_cli(data_dir, {"settings", "get"}, {}, &got) != 0) return false;
  auto settings = tovu::json::parse(got);
  const tovu::json::Value* revision = settings ? settings->find("revision") : nullptr;
  if (revision == nullptr || !revision->as_u64()) return false;
  return run_cli(data_dir,
                 {"settings", "update", "--params-stdin", "--expected-revision", std::to_string(*revision->as_u64()),
                  "--request-key", "bench-guide-" + std::to_string(::getpid()) + "-" + std::to_string(++writes)},
                 R"({"patch":{"onboarding_completed":true}})") == 0;
}

// A data directory and a GUI bundle that runs the build's TOVUClient, and
// the service on it (--background: it opens no GUI by itself), its
// first-run guide done (the sidebar shows).
struct Setup {
  fs::path root;
  std::optional<tovu::process::Child> service;
  Setup() {
    char name[] = "/tmp/tv-open-XXXXXX";
    if (!::mkdtemp(name)) throw std::runtime_error("mkdtemp");
    root = name;
    fs::create_directories(root / "r");
    fs::create_directories(root / "d");
    const fs::path bundle = root / "TOVUClient.app/Contents";
    fs::create_directories(bundle / "MacOS");
    std::ofstream(bundle / "Info.plist") << tovu::platform::package::info_plist("com.vantorq.tovu.bench.client",
                                                                                 "TOVUClient");
    fs::create_symlink(programs_dir() + "/TOVUClient", bundle / "MacOS/TOVUClient");
  }
  ~Setup() {
    stop_service();
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  fs::path data() const { return root / "d"; }
  void start_service() {
    const fs::path log = data() / "logs/tovu-service.log";
    const std::size_t from = read_file(log).size();
    tovu::process::Command command;
    command.program = programs_dir() + "/tovu-service";
    command.arguments = {"--data-dir", data().string(), "--resources", (root / "r").string(), "--background",
                         "--gui-app", (root / "TOVUClient.app").string()};
    command.environment = tovu::process::copy_environment(
        {"PATH", "HOME", "LANG", "DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS", "PULSE_SERVER"});
    command.output = tovu::process::Discard{};
    command.error = tovu::process::Discard{};
    auto child = tovu::process::spawn(command);
    if (!child) throw std::runtime_error("spawn tovu-service");
    service.emplace(std::move(*child));
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (read_file(log).find("SERVICE_CONTROL_READY", from) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("service not ready");
      std::this_thread::sleep_for(20ms);
    }
    if (!finish_guide(data())) throw std::runtime_error("settings update");
  }
  void stop_service() {
    if (!service) return;
    ::kill(service->pid(), SIGTERM);
    (void)service->wait(tovu::process::Clock::now() + 30s);
    service.reset();
  }
};

// Kills the GUI and waits until it and its web processes are gone.
void end_gui(pid_t gui) {
  std::vector<pid_t> children;
  for (pid_t pid : processes_named("WebKitWebProcess"))
    if (auto s = stat_of(pid); s && s->parent == gui) children.push_back(pid);
  for (pid_t pid : processes_named("WebKitNetworkProcess"))
    if (auto s = stat_of(pid); s && s->parent == gui) children.push_back(pid);
  ::kill(gui, SIGKILL);
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  auto any_alive = [&] {
    if (alive(gui)) return true;
    for (pid_t pid : children)
      if (alive(pid)) return true;
    return false;
  };
  while (any_alive() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
  std::this_thread::sleep_for(300ms);  // the bus lets go of its name
}

// A window that goes between two calls is not an error here.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

double since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One `tovu service open` until the sidebar is drawn; times from `start`.
struct Opened {
  Window window;
  double mapped = -1;
  double painted = -1;
};
std::optional<Opened> open_gui(Display* display, const Setup& setup, std::chrono::steady_clock::time_point start) {
  if (run_cli(setup.data(), {"service", "open"}) != 0) return std::nullopt;
  Opened opened;
  std::optional<Window> window;
  while (since(start) < std::chrono::duration<double>(kRoundLimit).count()) {
    if (!window) {
      window = tovu_window(display);
      if (window) opened.mapped = since(start);
    }
    if (window && sidebar_drawn(display, window->id)) {
      opened.painted = since(start);
      opened.window = *window;
      return opened;
    }
    std::this_thread::sleep_for(2ms);
  }
  if (window && window->pid > 0) end_gui(window->pid);
  return std::nullopt;
}

// Needs an X display and a session bus; false (and the state skipped) without.
Display* open_display(benchmark::State& state) {
  XSetErrorHandler(ignore_x_error);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr || std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
    state.SkipWithError("needs an X display and a session bus (xvfb-run -a dbus-run-session --)");
    for (auto _ : state) {
    }
    return nullptr;
  }
  return display;
}

void gui_open(benchmark::State& state) {
  Display* display = open_display(state);
  if (display == nullptr) return;
  static Setup setup;
  if (!setup.service) setup.start_service();
  for (auto _ : state) {
    if (tovu_window(display)) {
      state.SkipWithError("a TOVU window is already open");
      break;
    }
    const double from = boot_seconds();
    auto opened = open_gui(display, setup, std::chrono::steady_clock::now());
    if (!opened || opened->window.pid <= 0) {
      state.SkipWithError("the window was not painted within the round's limit");
      break;
    }
    double gui_start = -1, web_start = -1;
    if (auto s = stat_of(opened->window.pid)) gui_start = s->started - from;
    for (pid_t pid : processes_named("WebKitWebProcess"))
      if (auto s = stat_of(pid); s && s->parent == opened->window.pid) web_start = s->started - from;
    state.counters["gui_start_s"] = gui_start;
    state.counters["web_start_s"] = web_start;
    state.counters["mapped_s"] = opened->mapped;
    state.counters["painted_s"] = opened->painted;
    state.SetIterationTime(opened->painted);
    end_gui(opened->window.pid);
  }
  XCloseDisplay(display);
}

void click(int x, int y) {
  tovu::process::Command command;
  command.program = "/usr/bin/xdotool";
  command.arguments = {"mousemove", std::to_string(x), std::to_string(y), "click", "1"};
  command.environment = tovu::process::copy_environment({"PATH", "DISPLAY", "XAUTHORITY"});
  command.output = tovu::process::Discard{};
  command.error = tovu::process::Discard{};
  (void)tovu::process::run(command, 10s);
}

// A used GUI's quit ("Quit TOVU", as the menu activates it): the service
// started, the GUI opened, every page of the sidebar opened `kTours`
// times, spoken items submitted, then the quit. Times from the quit:
//   - hidden_s: the window is unmapped;
//   - service_gone_s: the service process has ended;
//   - gone_s: the GUI process has ended (the time of the round).
void gui_quit(benchmark::State& state) {
  constexpr int kTours = 3;
  static int spoken = 0;
  Display* display = open_display(state);
  if (display == nullptr) return;
  static Setup setup;
  for (auto _ : state) {
    setup.start_service();
    auto opened = open_gui(display, setup, std::chrono::steady_clock::now());
    if (!opened || opened->window.pid <= 0) {
      state.SkipWithError("the window was not painted within the round's limit");
      break;
    }
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, opened->window.id, &attributes);
    for (int tour = 0; tour < kTours; ++tour) {
      for (int y : kNavY) {
        click(attributes.x + 90, attributes.y + y);
        std::this_thread::sleep_for(250ms);
      }
      (void)run_cli(setup.data(),
                    {"playback", "speak", "--params-stdin", "--request-key",
                     "bench-speak-" + std::to_string(::getpid()) + "-" + std::to_string(++spoken)},
                    R"({"text":"Lunch is at noon."})");
    }
    const pid_t gui = opened->window.pid;
    const pid_t service = setup.service->pid();
    tovu::process::Command quit;
    quit.program = "/usr/bin/gdbus";
    quit.arguments = {"call", "--session", "--dest", "com.vantorq.tovu.release.client", "--object-path",
                      "/com/vantorq/tovu/release/client", "--method", "org.gtk.Actions.Activate", "quit-tovu", "[]",
                      "{}"};
    quit.environment = tovu::process::copy_environment({"PATH", "DBUS_SESSION_BUS_ADDRESS"});
    quit.output = tovu::process::Discard{};
    quit.error = tovu::process::Discard{};
    const auto start = std::chrono::steady_clock::now();
    (void)tovu::process::run(quit, 10s);
    double hidden = -1, service_gone = -1, gone = -1;
    while ((gone < 0 || service_gone < 0) && since(start) < 60) {
      if (hidden < 0 && !tovu_window(display)) hidden = since(start);
      if (service_gone < 0) {
        auto ended = setup.service->try_wait();
        if (ended && ended->has_value()) service_gone = since(start);
      }
      if (gone < 0 && !alive(gui)) gone = since(start);
      std::this_thread::sleep_for(5ms);
    }
    (void)service;
    if (gone < 0) {
      state.SkipWithError("the GUI did not leave within 60 s");
      end_gui(gui);
      break;
    }
    if (service_gone < 0) setup.stop_service();
    setup.service.reset();
    state.counters["hidden_s"] = hidden;
    state.counters["service_gone_s"] = service_gone;
    state.counters["gone_s"] = gone;
    state.SetIterationTime(gone);
    std::this_thread::sleep_for(300ms);
  }
  XCloseDisplay(display);
}

double smallest(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }
double largest(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }

BENCHMARK(gui_open)
    ->Iterations(1)
    ->Repetitions(10)
    ->ComputeStatistics("min", smallest)
    ->ComputeStatistics("max", largest)
    ->DisplayAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(gui_quit)
    ->Iterations(1)
    ->Repetitions(10)
    ->ComputeStatistics("min", smallest)
    ->ComputeStatistics("max", largest)
    ->DisplayAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
