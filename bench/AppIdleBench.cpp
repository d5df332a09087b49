// What the application costs while nobody uses it, and how quickly its popover answers a click.
//
// The real `pallimor` runs pinned to two cores on the display of scripts/test-env, with its icon in the tray host
// there, a home and runtime folder of its own, and every window but the icon closed (tray only, popover closed):
//   scripts/test-env build/bench/AppIdleBench
// "idleCpuPercent" is its CPU time (user + system, every thread) over 60 s of that, as a share of one core;
// "wakeupsPerSecond" the context switches of all its threads in the same time (each is a wake-up); "rssMB" its
// resident memory at the end. Then the icon is clicked (XTest, as a person would) 20 times: "popoverMs" is the
// median time from the click to the popover being mapped on screen, "popoverMaxMs" the slowest.
//
// Goals: under 0.5 % of one core and under 120 MB idle; the popover within 150 ms.

#include <benchmark/benchmark.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto idleTime = std::chrono::seconds(60);
constexpr int clicks = 20;

struct Reply {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T>
using Owned = std::unique_ptr<T, Reply>;

pid_t spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment) {
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment = extraEnvironment;
    for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    return pid;
}

// utime + stime of every thread, in clock ticks.
long cpuTicks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    auto fields = text.substr(text.rfind(')') + 2);
    std::istringstream in(fields);
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; in >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) {
            stime = std::stol(field);
            break;
        }
    }
    return utime + stime;
}

long statusValue(const fs::path& status, const std::string& key) {
    std::ifstream in(status);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
    return 0;
}

// Context switches of each thread of the process, by thread id.
std::map<std::string, long> contextSwitches(pid_t pid) {
    std::map<std::string, long> switches;
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        switches[task.path().filename().string()] = statusValue(task.path() / "status", "voluntary_ctxt_switches") +
                                                    statusValue(task.path() / "status", "nonvoluntary_ctxt_switches");
    }
    return switches;
}

// The context switches of `pid` over `time`, sampled each second: a thread that ends on the way (the thread
// pool lets idle threads go) keeps what it counted while it was seen.
long contextSwitchesOver(pid_t pid, std::chrono::seconds time) {
    std::map<std::string, std::pair<long, long>> firstAndLast;
    for (auto elapsed = std::chrono::seconds(0); elapsed <= time; elapsed += std::chrono::seconds(1)) {
        for (const auto& [thread, count] : contextSwitches(pid)) {
            auto [it, added] = firstAndLast.try_emplace(thread, count, count);
            it->second.second = count;
        }
        if (elapsed < time) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    long total = 0;
    for (const auto& [thread, counts] : firstAndLast) total += counts.second - counts.first;
    return total;
}

class Display {
public:
    Display() : connection_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
    }
    ~Display() { xcb_disconnect(connection_); }

    xcb_atom_t atom(const std::string& name) {
        auto known = atoms_.find(name);
        if (known != atoms_.end()) return known->second;
        Owned<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, name.size(), name.c_str()), nullptr));
        return atoms_[name] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // The window's title: _NET_WM_NAME, which Qt sets on every window (a tray icon has no WM_NAME).
    std::string name(xcb_window_t window) {
        Owned<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, atom("_NET_WM_NAME"), XCB_ATOM_ANY, 0, 256),
            nullptr));
        if (!reply) return {};
        return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           xcb_get_property_value_length(reply.get()));
    }

    std::optional<uint32_t> pid(xcb_window_t window) {
        Owned<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1),
            nullptr));
        if (!reply || xcb_get_property_value_length(reply.get()) != 4) return std::nullopt;
        return *static_cast<uint32_t*>(xcb_get_property_value(reply.get()));
    }

    bool viewable(xcb_window_t window) {
        Owned<xcb_get_window_attributes_reply_t> reply(
            xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr));
        return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    // Every window below `window`, depth first.
    void descendants(xcb_window_t window, std::vector<xcb_window_t>& found) {
        Owned<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
        if (!tree) return;
        auto* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            found.push_back(children[i]);
            descendants(children[i], found);
        }
    }

    std::vector<xcb_window_t> windowsOf(pid_t pid, bool viewableOnly) {
        std::vector<xcb_window_t> all, ours;
        descendants(root_, all);
        for (auto window : all)
            if (this->pid(window) == uint32_t(pid) && (!viewableOnly || viewable(window))) ours.push_back(window);
        return ours;
    }

    // The centre of a window in root coordinates.
    std::pair<int, int> centre(xcb_window_t window) {
        Owned<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
        Owned<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
            connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr));
        return {at->dst_x + geometry->width / 2, at->dst_y + geometry->height / 2};
    }

    void close(xcb_window_t window) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom("WM_PROTOCOLS");
        message.data.data32[0] = atom("WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(connection_);
    }

    void click(int x, int y) {
        xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, x, y, 0);
        xcb_test_fake_input(connection_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(connection_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(connection_);
    }

    void drain() {
        while (Owned<xcb_generic_event_t> event{xcb_poll_for_event(connection_)}) {
        }
    }

    // Waits for a window called `title` to be mapped; false after `timeout`.
    bool waitForMap(const std::string& title, std::chrono::milliseconds timeout) {
        auto deadline = Clock::now() + timeout;
        while (Clock::now() < deadline) {
            Owned<xcb_generic_event_t> event{xcb_poll_for_event(connection_)};
            if (!event) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY) continue;
            auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event.get());
            if (name(map->window) == title) return true;
        }
        return false;
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    std::map<std::string, xcb_atom_t> atoms_;
};

void stopProcess(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

void IdleApplication(benchmark::State& state) {
    const char* executable = std::getenv("PALLIMOR_EXECUTABLE");
    std::string pallimor = executable != nullptr ? executable : "build/app/pallimor";
    char folderTemplate[] = "/tmp/pallimor-idle-XXXXXX";
    fs::path root = mkdtemp(folderTemplate);
    fs::create_directories(root / "home/.config/Pallimor");
    fs::create_directories(root / "run");
    fs::permissions(root / "run", fs::perms::owner_all);
    // A returning user: the first-run window stays closed.
    std::ofstream(root / "home/.config/Pallimor/Pallimor.ini")
        << "[General]\ncom.pallimor.hasCompletedOnboarding=true\n";
    for (auto _ : state) {
        Display display;
        pid_t app = spawn({"taskset", "-c", "0,1", pallimor},
                          {"HOME=" + (root / "home").string(), "XDG_CONFIG_HOME=" + (root / "home/.config").string(),
                           "XDG_DATA_HOME=" + (root / "home/.local/share").string(),
                           "XDG_RUNTIME_DIR=" + (root / "run").string(), "QT_QPA_PLATFORM=xcb"});
        std::optional<xcb_window_t> icon;
        for (int i = 0; i < 300 && !icon; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            for (auto window : display.windowsOf(app, true))
                if (display.name(window) == "Pallimor") icon = window;
        }
        if (!icon) {
            stopProcess(app);
            state.SkipWithError("no tray icon appeared (is a tray host running?)");
            break;
        }
        std::this_thread::sleep_for(std::chrono::seconds(2));
        for (auto window : display.windowsOf(app, true))
            if (window != *icon && display.name(window) != "Pallimor") display.close(window);
        std::this_thread::sleep_for(std::chrono::seconds(3)); // launch work settles

        long ticksBefore = cpuTicks(app);
        long switches = contextSwitchesOver(app, idleTime);
        double seconds = std::chrono::duration<double>(idleTime).count();
        state.counters["idleCpuPercent"] = 100.0 * double(cpuTicks(app) - ticksBefore) / sysconf(_SC_CLK_TCK) / seconds;
        state.counters["wakeupsPerSecond"] = double(switches) / seconds;
        state.counters["rssMB"] = double(statusValue("/proc/" + std::to_string(app) + "/status", "VmRSS")) / 1024.0;

        std::vector<double> latencies;
        auto [x, y] = display.centre(*icon);
        for (int i = 0; i < clicks; ++i) {
            display.drain();
            auto clicked = Clock::now();
            display.click(x, y);
            if (!display.waitForMap("Pallimor Recorder", std::chrono::seconds(5))) break;
            latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - clicked).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            display.click(x, y); // closes it again
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        std::sort(latencies.begin(), latencies.end());
        if (!latencies.empty()) {
            state.counters["popoverMs"] = latencies[latencies.size() / 2];
            state.counters["popoverMaxMs"] = latencies.back();
        }
        state.counters["popoverShown"] = double(latencies.size());
        stopProcess(app);
    }
    fs::remove_all(root);
}

BENCHMARK(IdleApplication)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
