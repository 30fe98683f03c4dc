/*
 * Spawns a program as a child process with a rebuilt environment and its output sent to files,
 * then polls for its end; separately, it searches an X server for windows and asks one to close.
 * m_pid links the process methods: Start fills it, WaitForExit resets it to -1 once the child is
 * reaped, and the destructor kills whatever is still running. The window functions share no state
 * with ProgramRun: each opens its own X connection, and a ForeignWindow carries the window id from
 * WaitForWindows to RequestClose.
 */
#include "tests/src/shell/programrun_support.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <cstring>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace lmtest {

namespace {

using Clock = std::chrono::steady_clock;

// The test's environment with the program's own home and XDG folders.
std::vector<std::string> ProgramEnvironment(const TempDir& home)
{
    std::vector<std::string> env;
    std::string asanOptions = "ASAN_OPTIONS=";
    for (char** entry = environ; *entry; ++entry) {
        // Inherited ASAN_OPTIONS are kept and extended, since the later setting wins:
        // "ASAN_OPTIONS=abort_on_error=1" ends up as
        // "ASAN_OPTIONS=abort_on_error=1:detect_leaks=0". HOME and every XDG_ variable are
        // dropped, so none of the tester's own folders reach the program by these names.
        const std::string item = *entry;
        if (item.rfind("ASAN_OPTIONS=", 0) == 0)
            asanOptions = item + ":";
        else if (item.rfind("HOME=", 0) != 0 && item.rfind("XDG_", 0) != 0)
            env.push_back(item);
    }
    // GTK, fontconfig and D-Bus keep allocations until exit: a sanitizer build
    // would report them and change the exit code.
    env.push_back(asanOptions + "detect_leaks=0");
    env.push_back("HOME=" + home.Path());
    env.push_back("XDG_CONFIG_HOME=" + home.File(".config"));
    env.push_back("XDG_CACHE_HOME=" + home.File(".cache"));
    env.push_back("XDG_RUNTIME_DIR=" + home.File("run"));
    return env;
}

// The pointers lead into the strings themselves, so texts must outlive them and must not grow or
// change afterwards. The closing null is the end mark that posix_spawn expects of both lists.
std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

wxString WindowTitle(Display* display, Window window)
{
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    wxString title;
    // The length counts 32-bit units, so 1024 reads up to 4096 bytes of title. A window without
    // this property yields an empty title.
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        title = wxString::FromUTF8(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    return title;
}

long WindowPid(Display* display, Window window)
{
    const Atom netPid = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(display, window, netPid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        // Xlib hands back format 32 items as an array of long, even where long has 64 bits, hence
        // the cast to long rather than to a 32-bit type.
        if (count == 1 && format == 32)
            pid = *reinterpret_cast<long*>(data);
        XFree(data);
    }
    return pid;
}

// Looks only at direct children of the root window, and an empty prefix matches each viewable one.
std::vector<ForeignWindow> FindWindows(Display* display, const wxString& titlePrefix)
{
    std::vector<ForeignWindow> found;
    Window root = DefaultRootWindow(display), parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return found;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        const wxString title = WindowTitle(display, children[i]);
        if (!title.StartsWith(titlePrefix))
            continue;
        ForeignWindow window;
        window.id = children[i];
        window.title = title;
        // The position is relative to the parent, which is the root here, so these are screen
        // coordinates.
        window.rect = wxRect(attributes.x, attributes.y, attributes.width, attributes.height);
        window.pid = WindowPid(display, children[i]);
        XSizeHints hints;
        long supplied = 0;
        // Without a minimum size hint, minSize keeps its default.
        if (XGetWMNormalHints(display, children[i], &hints, &supplied) && (hints.flags & PMinSize))
            window.minSize = wxSize(hints.min_width, hints.min_height);
        found.push_back(window);
    }
    if (children)
        XFree(children);
    return found;
}

} // namespace

ProgramRun::ProgramRun()
{
    // These names must match the folders ProgramEnvironment points the XDG variables to.
    for (const char* dir : {".config", ".cache", "run"})
        mkdir(m_home.File(dir).c_str(), 0700);
}

ProgramRun::~ProgramRun()
{
    // The m_pid test comes first because kill and waitpid give -1 a wider meaning than one
    // process. WaitForExit(0) reaps a child that has already ended; otherwise the blocking waitpid
    // after SIGKILL leaves no zombie, and the process is gone before m_home is destroyed.
    if (m_pid > 0 && WaitForExit(0) < 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
}

// Entries keep the order of the calls, so the earlier of two with the same name wins. An
// ASAN_OPTIONS given here also hides the one that turns leak detection off.
void ProgramRun::SetEnvironment(const std::string& name, const std::string& value)
{
    m_extraEnvironment.push_back(name + "=" + value);
}

bool ProgramRun::Start(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv{m_program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> env = ProgramEnvironment(m_home);
    // The first entry of a name is the one a program sees: added ones win.
    env.insert(env.begin(), m_extraEnvironment.begin(), m_extraEnvironment.end());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Files, unlike pipes, cannot fill up and block the program while nobody reads. O_TRUNC
    // discards the output of an earlier Start.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, m_home.File("stdout").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, m_home.File("stderr").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Taken only after both vectors are complete, as a later insert could move the strings.
    std::vector<char*> argvPointers = Pointers(argv);
    std::vector<char*> envPointers = Pointers(env);
    const int result =
        posix_spawn(&m_pid, argv[0].c_str(), &actions, nullptr, argvPointers.data(), envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, with 0 for success.
    return result == 0;
}

int ProgramRun::WaitForExit(int timeoutMs)
{
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            m_pid = -1;
            // A program ended by a signal reports 128 plus its number, as in a shell: SIGKILL, 9,
            // gives 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        // Checked after the poll, so a timeout of 0 still looks once. A failing waitpid also gives
        // -1, without waiting out the time.
        if (done < 0 || Clock::now() >= end)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string ProgramRun::Stdout() const
{
    return ReadFileBytes(m_home.File("stdout"));
}

std::string ProgramRun::Stderr() const
{
    return ReadFileBytes(m_home.File("stderr"));
}

// Returns the first search that finds something, so windows appearing later are not in it. An
// empty result can also mean that no display could be opened.
std::vector<ForeignWindow> WaitForWindows(const wxString& titlePrefix, int timeoutMs)
{
    DisplayPtr display(XOpenDisplay(nullptr));
    if (!display)
        return {};
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        std::vector<ForeignWindow> found = FindWindows(display.get(), titlePrefix);
        if (!found.empty() || Clock::now() >= end)
            return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void RequestClose(const ForeignWindow& window)
{
    DisplayPtr display(XOpenDisplay(nullptr));
    if (!display)
        return;
    XEvent event;
    std::memset(&event, 0, sizeof(event));
    event.xclient.type = ClientMessage;
    event.xclient.window = window.id;
    event.xclient.message_type = XInternAtom(display.get(), "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display.get(), "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window. It is only a
    // request: the program decides whether to close.
    XSendEvent(display.get(), window.id, False, NoEventMask, &event);
    XFlush(display.get());
}

} // namespace lmtest
