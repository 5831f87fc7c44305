// The whole road in the real emulator: a program compiled, its snapshot run by Fuse the way
// the editor's Run starts it, under a virtual X server, and a screenshot that shows it.
#include <gtest/gtest.h>
// After GoogleTest: Xlib's macros (Bool, None, Status) would reach into its headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "emulator.h"
#include "machinetools.h"
#include "programs.h"

extern char** environ;

namespace spectrum {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A child process started without a shell, ended with SIGTERM (then SIGKILL) when the test ends.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { Stop(); }

    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               posix_spawn_file_actions_t* actions = nullptr) {
        std::vector<char*> args, envp;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        return posix_spawnp(&pid_, argv[0].c_str(), actions, nullptr, args.data(), envp.data()) == 0;
    }
    bool Running() {
        if (pid_ <= 0) return false;
        if (waitpid(pid_, &status_, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        return true;
    }
    // How an ended child ended, for a failure message.
    std::string Ending() const {
        if (WIFEXITED(status_)) return "exit status " + std::to_string(WEXITSTATUS(status_));
        if (WIFSIGNALED(status_)) return "signal " + std::to_string(WTERMSIG(status_));
        return "unknown";
    }
    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        for (int i = 0; i < 50 && Running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
    int status_ = 0;
};

bool OnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        const size_t colon = dirs.find(':', start);
        const std::string dir = dirs.substr(start, colon == std::string::npos ? colon : colon - start);
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
        if (colon == std::string::npos) return false;
        start = colon + 1;
    }
}

// Starts Xvfb on a display of its own choosing; "" when it does not come up.
std::string StartXvfb(Child& server) {
    int fds[2];
    if (pipe(fds) != 0) return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const bool started = server.Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "640x480x24",
                                       "-nolisten", "tcp"},
                                      {"PATH=" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "")}, &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const auto end = Clock::now() + std::chrono::seconds(20);
    char c;
    while (started && Clock::now() < end && poll(&p, 1, 500) >= 0) {
        if (!(p.revents & (POLLIN | POLLHUP))) continue;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    return number.empty() ? "" : ":" + number;
}

// The screen of the X display as RGB.
bool CaptureScreen(const std::string& display, std::vector<uint8_t>& rgb, int& width, int& height) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return false;
    const Window root = DefaultRootWindow(d);
    XWindowAttributes attributes;
    XGetWindowAttributes(d, root, &attributes);
    width = attributes.width;
    height = attributes.height;
    XImage* image = XGetImage(d, root, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes,
                              ZPixmap);
    if (!image) {
        XCloseDisplay(d);
        return false;
    }
    rgb.resize(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            uint8_t* out = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            out[0] = static_cast<uint8_t>((pixel & image->red_mask) >> 16);
            out[1] = static_cast<uint8_t>((pixel & image->green_mask) >> 8);
            out[2] = static_cast<uint8_t>(pixel & image->blue_mask);
        }
    }
    XDestroyImage(image);
    XCloseDisplay(d);
    return true;
}

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    long count = 0;
    void Add(int x, int y) {
        left = std::min(left, x), top = std::min(top, y);
        right = std::max(right, x), bottom = std::max(bottom, y);
        ++count;
    }
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};

// Where the pixels of one pure colour (only its own channels lit) lie.
Box FindColour(const std::vector<uint8_t>& rgb, int width, int height, bool r, bool g, bool b) {
    Box box;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            const bool lit[3] = {p[0] > 150, p[1] > 150, p[2] > 150};
            const bool dark[3] = {p[0] < 60, p[1] < 60, p[2] < 60};
            const bool want[3] = {r, g, b};
            bool match = true;
            for (int k = 0; k < 3; ++k) match = match && (want[k] ? lit[k] : dark[k]);
            if (match) box.Add(x, y);
        }
    }
    return box;
}

std::vector<uint8_t> Crop(const std::vector<uint8_t>& rgb, int width, const Box& box) {
    std::vector<uint8_t> out;
    for (int y = box.top; y <= box.bottom; ++y)
        out.insert(out.end(), rgb.begin() + (static_cast<long>(y) * width + box.left) * 3,
                   rgb.begin() + (static_cast<long>(y) * width + box.right + 1) * 3);
    return out;
}

TEST(FuseRunTest, SnapshotShowsTheProgram) {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb (Debian xvfb) is not installed";
    ASSERT_NE(FindEmulator(), "") << kNoEmulatorMessage;
    ASSERT_NE(FindSpectrumRom(), "") << kNoRomMessage;

    // Blue paper over the whole screen, a red border.
    ProgramImage image;
    std::string error;
    ASSERT_TRUE(test::CompileImage(test::FillingProgram(32768, 1, 2), image, error)) << error;
    std::string pattern = (fs::temp_directory_path() / "kovrask-fuse-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    struct RemoveAtEnd {
        fs::path path;
        ~RemoveAtEnd() {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } cleanup{dir};
    std::vector<std::string> command;
    ASSERT_TRUE(PrepareRun(image, (dir / "run.z80").string(), command, error)) << error;

    // Fuse takes a moment to open its window and load the snapshot: look until the picture
    // shows the 256x192 screen (or a multiple) all blue, framed by the red border.
    const auto shows = [](const Box& border, const Box& paper) {
        return paper.count >= 256L * 192 && paper.count == static_cast<long>(paper.Width()) * paper.Height() &&
               paper.Width() * 3 == paper.Height() * 4 && border.left < paper.left && border.top < paper.top &&
               border.right > paper.right && border.bottom > paper.bottom;
    };
    std::vector<uint8_t> rgb;
    int width = 0, height = 0;
    Box border, paper;
    bool shown = false;
    std::string ended;
    // On a loaded machine Fuse now and then fails to set up its display and quits at once;
    // that says nothing of the snapshot, so it gets another go on a new server.
    for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
        Child server;
        const std::string display = StartXvfb(server);
        ASSERT_NE(display, "") << "Xvfb did not start" << (server.Running() ? "" : ": " + server.Ending());

        // A home of its own keeps the user's Fuse settings out; no sound card in CI.
        Child fuse;
        ASSERT_TRUE(fuse.Start(command, {"DISPLAY=" + display, "HOME=" + dir.string(), "SDL_AUDIODRIVER=dummy",
                                         "PATH=" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "")}));
        ended.clear();
        const auto end = Clock::now() + std::chrono::seconds(60);
        while (!shown && ended.empty() && Clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            if (!fuse.Running()) {
                ended = fuse.Ending();
                break;
            }
            if (!CaptureScreen(display, rgb, width, height)) continue;
            border = FindColour(rgb, width, height, true, false, false);
            paper = FindColour(rgb, width, height, false, false, true);
            shown = shows(border, paper);
        }
        fuse.Stop();
        server.Stop();
        if (ended.empty()) break;  // Fuse ran: what it showed is the answer
    }
    ASSERT_TRUE(shown || ended.empty()) << "Fuse ended early three times: " << ended;
    EXPECT_TRUE(shown) << "blue " << paper.count << " pixels in " << paper.left << "," << paper.top << "-"
                       << paper.right << "," << paper.bottom << "; red " << border.count << " pixels in "
                       << border.left << "," << border.top << "-" << border.right << "," << border.bottom;

    // The window as the user sees it; the whole screen when it did not show.
    const std::string picture = (fs::path(KOVRASK_TEST_OUTPUT) / "run-fuse.png").string();
    if (shown) {
        EXPECT_TRUE(test::WritePng(picture, Crop(rgb, width, border), border.Width(), border.Height(), error)) << error;
    } else if (!rgb.empty()) {
        EXPECT_TRUE(test::WritePng(picture, rgb, width, height, error)) << error;
    }
}

}  // namespace
}  // namespace spectrum
