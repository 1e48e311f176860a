/*
 * Shows the program's screen in native windows and feeds it keys, in one of three roles: an
 * ordinary window, a screensaver across the monitors, or a preview inside a given parent window.
 * OpenGraphics builds a Windows object, whose window procedure notes keys, exposures and endings
 * as messages arrive. PollKey and AwaitUntil drain those messages, present the screen when the
 * pacer allows and act on the notes, so the program has to keep calling them for the windows to
 * respond. Screen and palette are held by pointer and must outlive the windows.
 */
#include "frontends/win32/win32_frontend.h"

// windows.h first: the other system headers build on its types.
#include <windows.h>

#include <mmsystem.h>
#include <wtsapi32.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "frontends/console/cp866.h"
#include "frontends/console/window_title.h"
#include "frontends/keyboard/pc_keys.h"
#include "frontends/picture/window_geometry.h"
#include "frontends/realtime/present_pacer.h"
#include "frontends/win32/console_text.h"
#include "frontends/win32/gdi_painter.h"
#include "frontends/win32/icon_resource.h"
#include "platform/base/failure.h"

namespace kaleidoscope {

namespace {

constexpr wchar_t kWindowClass[] = L"KaleidoscopeScreen";
constexpr auto kPresentInterval = std::chrono::milliseconds(16);
// A mouse that moves this far from where it was when the saver started ends it; a
// table knocked or a sensor's jitter moves it less.
constexpr int kMouseSlack_px = 4;
// The close button is a key like any other; its bytes are never looked at.
constexpr KeyBytes kCloseButtonKey = CharacterKey(27);

// The keys without a character, as the program reads them.
std::optional<NamedKey> NamedKeyOf(WPARAM virtual_key) {
  switch (virtual_key) {
    case VK_HOME:
      return NamedKey::kHome;
    case VK_UP:
      return NamedKey::kUp;
    case VK_PRIOR:
      return NamedKey::kPageUp;
    case VK_LEFT:
      return NamedKey::kLeft;
    case VK_CLEAR:
      return NamedKey::kCentre;
    case VK_RIGHT:
      return NamedKey::kRight;
    case VK_END:
      return NamedKey::kEnd;
    case VK_DOWN:
      return NamedKey::kDown;
    case VK_NEXT:
      return NamedKey::kPageDown;
    case VK_INSERT:
      return NamedKey::kInsert;
    case VK_DELETE:
      return NamedKey::kDelete;
    default:
      break;
  }
  if (virtual_key >= VK_F1 && virtual_key <= VK_F12) {
    // Relies on the function keys being consecutive in both numberings: VK_F3 is 2 past VK_F1 and
    // so gives the value 2 past kF1.
    return static_cast<NamedKey>(static_cast<int>(NamedKey::kF1) +
                                 static_cast<int>(virtual_key - VK_F1));
  }
  return std::nullopt;
}

KeyModifiers ModifiersNow() {
  // The high bit means held down. GetKeyState answers as of the message being handled, so a
  // modifier released since then still counts for its key.
  return {.shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0,
          .ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0,
          .alt = (GetKeyState(VK_MENU) & 0x8000) != 0};
}

void ReportLine(std::string_view line) {
  // A program started without a console may have no standard error to write to; the line then goes
  // to a debugger.
  if (!WriteLine(STD_ERROR_HANDLE, line)) {
    OutputDebugStringW((Widened(line) + L"\n").c_str());
  }
}

// Call it straight after the failed call, before another system call can replace the error code.
std::string LastError() { return SystemErrorText(GetLastError()); }

// Windows draws its pixels, not the system scaled up on a screen of more than 96
// dots per inch, which would blur every wallpaper: per monitor where the system
// knows how (Windows 10), else for the whole desktop.
void DrawInDevicePixels() {
  using SetContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
  // Looked up at run time, because importing the function directly would stop the program from
  // loading on systems that lack it.
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  const auto set_context = reinterpret_cast<SetContext>(
      reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
  if (set_context != nullptr && set_context(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) return;
  SetProcessDPIAware();
}

}  // namespace

// Everything that lives as long as the windows do. The system keeps this object's address for each
// window, so it must stay where it was allocated; moving the unique_ptr that owns it is fine.
struct Win32Frontend::Windows {
  Win32Role role = Win32Role::kWindow;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  std::vector<HWND> windows;         // one per monitor for a screensaver, else one
  // Runs parallel to `windows`: the same index belongs to the same window.
  std::vector<GdiPainter> painters;  // each window's
  FitMode fit = kDefaultFitMode;
  HWND preview_parent = nullptr;
  HANDLE timer = nullptr;
  // This flag and the two after it tell the destructor what it has to undo, so it also cleans up
  // after an opening that failed halfway.
  bool timer_period_set = false;
  bool cursor_hidden = false;
  bool session_notified = false;
  const Screen* screen = nullptr;
  const Palette* palette = nullptr;
  PresentPacer pacer{kPresentInterval};
  bool redraw = true;  // a window was exposed or resized
  std::optional<POINT> mouse_origin;
  bool ended = false;  // a screensaver's or a preview's ending has come
  bool closed_by_user = false;
  // Filled by HandleWindowMessage and emptied by PollKey, oldest first.
  std::deque<KeyBytes> keys;
  // The window's place before it went full screen, to go back to.
  std::optional<WINDOWPLACEMENT> windowed_placement;

  ~Windows() {
    // Marked first, so that the messages the destruction sends end nothing more.
    for (HWND window : windows) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    // Needs a live window handle, so it comes before the windows are destroyed.
    if (session_notified) WTSUnRegisterSessionNotification(windows.front());
    for (HWND window : windows) DestroyWindow(window);
    if (cursor_hidden) ShowCursor(TRUE);
    if (timer != nullptr) CloseHandle(timer);
    if (timer_period_set) timeEndPeriod(1);
  }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(l);
      // WM_NCCREATE carries the `this` that MakeWindow passed. Messages before it, and those after
      // the destructor clears the pointer, find null and get the default handling.
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<Windows*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr) {
      if (const auto result = self->Handle(window, message, w, l)) return *result;
    }
    return DefWindowProcW(window, message, w, l);
  }

  // Never throws: the program ends from PollKey or AwaitUntil, outside the system's calls.
  std::optional<LRESULT> Handle(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
      case WM_PAINT: {
        PAINTSTRUCT paint;
        // BeginPaint also marks the window as up to date; without it Windows would go on sending
        // WM_PAINT and DrainMessages would not run dry.
        const HDC dc = BeginPaint(window, &paint);
        PaintWindow(window, dc);
        EndPaint(window, &paint);
        return 0;
      }
      case WM_ERASEBKGND:
        // Non-zero says the background is dealt with, so nothing is filled in before the picture
        // is painted.
        return 1;
      case WM_SIZE:
        redraw = true;
        return 0;
      case WM_DESTROY:
        // A preview goes with its parent.
        if (role == Win32Role::kPreview) ended = true;
        return 0;
      default:
        break;
    }
    // A preview has no input handling of its own; its remaining messages take the default path.
    if (role == Win32Role::kScreensaver) return HandleSaverMessage(message, w);
    if (role == Win32Role::kWindow) return HandleWindowMessage(window, message, w, l);
    return std::nullopt;
  }

  // An ending is just noted in `ended` here; DrainMessages acts on it once the message has been
  // handled.
  std::optional<LRESULT> HandleSaverMessage(UINT message, WPARAM w) {
    switch (message) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN:
      case WM_XBUTTONDOWN:
      case WM_CLOSE:
        ended = true;
        return 0;
      case WM_MOUSEMOVE: {
        POINT now{};
        // Screen coordinates, since positions in the message are relative to whichever monitor's
        // window got it.
        GetCursorPos(&now);
        if (!mouse_origin) {
          // Measured from the starting point, not the last position, so a slow drift adds up. From
          // x = 500, a move to 504 is ignored and 505 ends the saver.
          mouse_origin = now;
        } else if (std::abs(now.x - mouse_origin->x) > kMouseSlack_px ||
                   std::abs(now.y - mouse_origin->y) > kMouseSlack_px) {
          ended = true;
        }
        return 0;
      }
      case WM_SETCURSOR:
        SetCursor(nullptr);
        return TRUE;
      case WM_WTSSESSION_CHANGE:
        if (w == WTS_SESSION_LOCK) ended = true;
        return 0;
      case WM_QUERYENDSESSION:
        ended = true;
        // TRUE agrees to the log-off or shutdown; FALSE would hold it up.
        return TRUE;
      case WM_ENDSESSION:
        // `w` is zero when the session is not ending after all.
        if (w) ended = true;
        return 0;
      case WM_SYSCOMMAND:
        // Another screensaver, or the window menu's moves, while this one runs: none.
        if ((w & 0xFFF0) == SC_SCREENSAVE || (w & 0xFFF0) == SC_MOVE) return 0;
        // The system uses the low four bits of the command itself, so they are masked off before
        // comparing.
        if ((w & 0xFFF0) == SC_CLOSE) {
          ended = true;
          return 0;
        }
        return std::nullopt;
      default:
        return std::nullopt;
    }
  }

  std::optional<LRESULT> HandleWindowMessage(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
      case WM_SETCURSOR:
        // Full screen shows no cursor over the picture; a window shows it.
        if (!windowed_placement || LOWORD(l) != HTCLIENT) return std::nullopt;
        SetCursor(nullptr);
        return TRUE;
      case WM_CHAR:
        // Characters the code page has are their byte; the others count as a key all the same.
        if (w >= 0xD800 && w <= 0xDFFF) return 0;
        {
          // A negative result means that the code page has no such character, and '?' takes its
          // place.
          const int byte = UnicodeToCp866(static_cast<char32_t>(w));
          keys.push_back(CharacterKey(static_cast<uint8_t>(byte >= 0 ? byte : '?')));
        }
        return 0;
      case WM_SYSCHAR:
        // Alt with a letter: the letter's key; Alt+Enter is full screen, handled below.
        if (w == '\r') return 0;
        if (const auto key = AltCharacterKey(static_cast<char>(w))) keys.push_back(*key);
        return 0;
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        // Taken at the key press. The WM_SYSCHAR that TranslateMessage makes of the same press is
        // swallowed above, as the default handling would beep at it.
        if (message == WM_SYSKEYDOWN && w == VK_RETURN) {
          ToggleFullscreen(window);
          return 0;
        }
        // These keys produce no WM_CHAR, so they are queued here and not twice. The keypad sends
        // the same codes with Num Lock off, its 5 being VK_CLEAR.
        if (const auto key = NamedKeyOf(w)) {
          keys.push_back(NamedKeyBytes(*key, ModifiersNow()));
          return 0;
        }
        if (message == WM_SYSKEYDOWN && w != VK_F4) return 0;
        return std::nullopt;
      case WM_CLOSE:
        // Closing asks the program to stop through its key queue and leaves the window standing,
        // since the default handling would destroy it at once. Further clicks add no second key.
        if (!closed_by_user) keys.push_back(kCloseButtonKey);
        closed_by_user = true;
        return 0;
      default:
        return std::nullopt;
    }
  }

  void ToggleFullscreen(HWND window) {
    // `windowed_placement` doubles as the full-screen flag: it holds a value exactly while the
    // window is full screen.
    if (windowed_placement) {
      SetWindowLongPtrW(window, GWL_STYLE, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
      SetWindowPlacement(window, &*windowed_placement);
      // Moves and resizes nothing; SWP_FRAMECHANGED makes Windows work out the frame again, which
      // a change of style alone does not do.
      SetWindowPos(window, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
      windowed_placement.reset();
    } else {
      WINDOWPLACEMENT placement{};
      placement.length = sizeof placement;
      // Taken before the style and size change, or there would be no windowed place to return to.
      GetWindowPlacement(window, &placement);
      MONITORINFO monitor{};
      monitor.cbSize = sizeof monitor;
      GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
      SetWindowLongPtrW(window, GWL_STYLE, WS_POPUP | WS_VISIBLE);
      // rcMonitor is the whole monitor, including the part under the taskbar.
      const RECT& area = monitor.rcMonitor;
      SetWindowPos(window, HWND_TOP, area.left, area.top, area.right - area.left,
                   area.bottom - area.top, SWP_FRAMECHANGED);
      windowed_placement = placement;
    }
    redraw = true;
  }

  void PaintWindow(HWND window, HDC dc) {
    RECT client{};
    GetClientRect(window, &client);
    // Finds the painter by the window's index. A window that is still being created is not in the
    // list yet, so nothing is painted for it.
    for (std::size_t i = 0; i < windows.size(); ++i) {
      if (windows[i] != window) continue;
      painters[i].Paint(dc, client.right - client.left, client.bottom - client.top, *screen,
                        *palette);
    }
  }

  void PresentIfDue() {
    if (!pacer.ShouldPresent(*screen, *palette, redraw)) return;
    // Cleared only once the pacer has agreed, so a request it turns down stays pending for the
    // next call.
    redraw = false;
    for (HWND window : windows) {
      const HDC dc = GetDC(window);
      if (dc == nullptr) continue;
      PaintWindow(window, dc);
      ReleaseDC(window, dc);
    }
    // GDI collects drawing calls in a batch; flushing puts the frame on the screen now and not at
    // some later call.
    GdiFlush();
  }

  // Handles every waiting message, then ends the program if its ending has come.
  void DrainMessages() {
    MSG message;
    // The null window takes in the messages of every window of this thread, and WM_QUIT, which
    // belongs to none.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        ended = true;
        continue;
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    // Catches a parent that went away without this loop seeing the preview's own WM_DESTROY.
    if (role == Win32Role::kPreview && !IsWindow(preview_parent)) ended = true;
    // Does not return when the ending has come, so callers need no check after draining.
    if (ended) EndProgramWithCode(0);
  }

  // Sleeps until `due` (system time, 100 ns) or a message, whichever comes first.
  void SleepUntil(int64_t due_100ns) {
    LARGE_INTEGER due{};
    due.QuadPart = due_100ns;
    // A positive due time is absolute. Setting the timer also replaces whatever a sleep cut short
    // by a message left behind. If it cannot be set, the call returns without sleeping.
    if (SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
      // MWMO_INPUTAVAILABLE also wakes for messages already seen but still queued, which the plain
      // wait would sleep through.
      MsgWaitForMultipleObjectsEx(1, &timer, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
  }

  bool MakeWindow(DWORD extended_style, DWORD style, const RECT& area, HWND parent) {
    const HWND window = CreateWindowExW(
        extended_style, kWindowClass, Widened(kPlainWindowTitle).c_str(), style, area.left,
        area.top, area.right - area.left, area.bottom - area.top, parent, nullptr, instance, this);
    if (window == nullptr) return false;
    // Both lists grow together and only after success, which keeps their indexes matched.
    windows.push_back(window);
    painters.emplace_back(fit);
    return true;
  }
};

Win32Frontend::Win32Frontend(Win32Settings settings)
    : settings_(settings), clock_(settings.start_hundredths) {}

Win32Frontend::~Win32Frontend() = default;

bool Win32Frontend::OpenGraphics(const Screen& screen, const Palette& palette) {
  // Opening again closes the old windows first. The new set is built in a local and handed over at
  // the end, so an early return destroys whatever had been made.
  windows_.reset();
  // Has to come before the first window, as the process's DPI mode is settled by then.
  DrawInDevicePixels();
  auto windows = std::make_unique<Windows>();
  windows->role = settings_.role;
  windows->fit = settings_.fit;
  windows->screen = &screen;
  windows->palette = &palette;
  const auto fail = [](const std::string& what) {
    ReportLine("kaleidoscope: cannot open a window: " + what);
    return false;
  };
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = Windows::Procedure;
  window_class.hInstance = windows->instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // The file's own icon, where it has one; else the system's default.
  window_class.hIcon = LoadIconW(windows->instance, MAKEINTRESOURCEW(KALEIDOSCOPE_ICON));
  window_class.lpszClassName = kWindowClass;
  // The class stays registered after the windows close, so a second opening finds it there, which
  // is no error.
  if (!RegisterClassExW(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return fail("registering its class: " + LastError());
  }
  // The timer's waits end within a millisecond of their due time, not the system's
  // default tick of 15.6 ms.
  windows->timer_period_set = timeBeginPeriod(1) == TIMERR_NOERROR;
  windows->timer = CreateWaitableTimerW(nullptr, FALSE, nullptr);
  if (windows->timer == nullptr) return fail("creating its timer: " + LastError());

  switch (settings_.role) {
    case Win32Role::kScreensaver: {
      std::vector<RECT> monitors;
      EnumDisplayMonitors(
          nullptr, nullptr,
          [](HMONITOR, HDC, LPRECT area, LPARAM list) -> BOOL {
            // The callback captures nothing, as the system's function pointer requires, so the
            // list travels through the LPARAM.
            reinterpret_cast<std::vector<RECT>*>(list)->push_back(*area);
            return TRUE;
          },
          reinterpret_cast<LPARAM>(&monitors));
      if (monitors.empty()) {
        // With no monitor listed, one window covers the whole virtual screen. Its origin can be
        // negative: left -1920 and width 3840 give a right edge of 1920.
        monitors.push_back(
            {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
             GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
             GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)});
      }
      for (const RECT& area : monitors) {
        // Topmost keeps it above ordinary windows, and the tool window style keeps it off the
        // taskbar.
        if (!windows->MakeWindow(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, WS_POPUP | WS_VISIBLE, area,
                                 nullptr)) {
          return fail(LastError());
        }
      }
      POINT cursor{};
      // Taken now because Windows sends a WM_MOUSEMOVE when a window appears under a resting
      // cursor. If this fails, the first such message sets the origin.
      if (GetCursorPos(&cursor)) windows->mouse_origin = cursor;
      windows->cursor_hidden = true;
      ShowCursor(FALSE);
      // Without this registration WM_WTSSESSION_CHANGE does not arrive, and locking the session
      // would not end the saver.
      windows->session_notified =
          WTSRegisterSessionNotification(windows->windows.front(), NOTIFY_FOR_THIS_SESSION) != 0;
      SetForegroundWindow(windows->windows.front());
      SetFocus(windows->windows.front());
      break;
    }
    case Win32Role::kPreview: {
      const HWND parent = reinterpret_cast<HWND>(static_cast<uintptr_t>(settings_.preview_parent));
      RECT area{};
      if (!IsWindow(parent) || !GetClientRect(parent, &area)) {
        return fail("there is no window " + std::to_string(settings_.preview_parent));
      }
      windows->preview_parent = parent;
      // A disabled child takes no mouse or keyboard input. The parent's client area starts at 0,
      // 0, so it serves directly as the child's place.
      if (!windows->MakeWindow(0, WS_CHILD | WS_VISIBLE | WS_DISABLED, area, parent)) {
        return fail(LastError());
      }
      break;
    }
    case Win32Role::kWindow: {
      RECT desktop{};
      // The work area leaves out the taskbar, so the centred window does not lie under it.
      SystemParametersInfoW(SPI_GETWORKAREA, 0, &desktop, 0);
      const int scale = settings_.scale.value_or(
          ScaleForDesktop(desktop.right - desktop.left, desktop.bottom - desktop.top));
      RECT area{0, 0, kScreenWidth_px * scale, kScreenHeight_px * scale};
      // Grows the rectangle by the frame and title bar, so that the area inside keeps exactly the
      // scaled screen size.
      AdjustWindowRectEx(&area, WS_OVERLAPPEDWINDOW, FALSE, 0);
      const int width = area.right - area.left;
      const int height = area.bottom - area.top;
      // Centred: a work area 1920 wide and a window 1296 wide leave 624, half of it 312 on the
      // left. A window too large for the desktop starts at its edge, keeping the title bar within
      // reach.
      const int left = desktop.left + std::max(0, int{desktop.right - desktop.left - width} / 2);
      const int top = desktop.top + std::max(0, int{desktop.bottom - desktop.top - height} / 2);
      if (!windows->MakeWindow(0, WS_OVERLAPPEDWINDOW, {left, top, left + width, top + height},
                               nullptr)) {
        return fail(LastError());
      }
      const HWND window = windows->windows.front();
      ShowWindow(window, SW_SHOWNORMAL);
      // After the window is shown, so the saved placement is the normal one that Alt+Enter goes
      // back to.
      if (settings_.fullscreen) windows->ToggleFullscreen(window);
      SetForegroundWindow(window);
      break;
    }
  }
  windows_ = std::move(windows);
  return true;
}

void Win32Frontend::OpenText(const TextScreen&) {
  // Text goes to the console, so an ordinary window closes; the other two roles keep their picture
  // up.
  if (settings_.role == Win32Role::kWindow) windows_.reset();
}

void Win32Frontend::ShowTextLine(std::string_view cp866) {
  if (settings_.role == Win32Role::kWindow) WriteLine(STD_OUTPUT_HANDLE, Cp866ToUtf8(cp866));
}

KeyBytes Win32Frontend::PollKey() {
  if (!windows_) return {};
  // Messages first, so that a key or an exposure that has just arrived counts in this very call.
  // Presenting here keeps the picture moving while the program draws without sleeping.
  windows_->DrainMessages();
  windows_->PresentIfDue();
  if (windows_->keys.empty()) return {};
  const KeyBytes key = windows_->keys.front();
  windows_->keys.pop_front();
  return key;
}

// May return before the time asked for: for a waiting key, for a message, for a pending frame, or
// after one second at the latest. The caller has to look at the clock again.
void Win32Frontend::AwaitUntil(uint32_t hundredths) {
  int64_t due = clock_.DueTimeOf(hundredths, kOneSecond_100ns);
  // With no window there are no messages to serve, so a timer of its own is enough.
  if (!windows_) {
    const HANDLE timer = CreateWaitableTimerW(nullptr, TRUE, nullptr);
    LARGE_INTEGER when{};
    when.QuadPart = due;
    if (timer != nullptr && SetWaitableTimer(timer, &when, 0, nullptr, nullptr, FALSE)) {
      WaitForSingleObject(timer, INFINITE);
    }
    if (timer != nullptr) CloseHandle(timer);
    return;
  }
  windows_->PresentIfDue();
  windows_->DrainMessages();
  // A key is already waiting, so return at once and let PollKey fetch it.
  if (!windows_->keys.empty()) return;
  // A frame the pacer declined is shown when it may be.
  if (const auto retry = windows_->pacer.RetryAt()) {
    const auto until =
        std::chrono::duration_cast<std::chrono::nanoseconds>(*retry - PresentPacer::Clock::now());
    // The pacer runs on another clock, so the distance is carried over and not the instant. Adding
    // 1 rounds up, lest the wake-up come too soon: 2,550 ns becomes 26 units of 100 ns. A moment
    // already past becomes 0. The frame itself is presented by the next PollKey or AwaitUntil.
    due = std::min(due, Win32Clock::SystemTimeIn(std::max<int64_t>(0, until.count() / 100 + 1)));
  }
  windows_->SleepUntil(due);
  windows_->DrainMessages();
}

void Win32Frontend::WallpaperSeeded(const WallpaperOrigin& origin) {
  // The title bar is all this changes, so the roles without one skip it, as does a window already
  // closed.
  if (settings_.role != Win32Role::kWindow || !windows_) return;
  SetWindowTextW(windows_->windows.front(), Widened(WindowTitle(origin)).c_str());
}

void Win32Frontend::ReportFailure(std::string_view message) {
  // Closes the ordinary window before the message is written, so it does not cover the console.
  if (settings_.role == Win32Role::kWindow) windows_.reset();
  ReportLine("");
  ReportLine(message);
}

}  // namespace kaleidoscope
