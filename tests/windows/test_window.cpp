// A small Windows program for tests/scripts/windows.sh, built with the same
// toolchain as the program, that does on Windows what the test cannot do from
// outside:
//
//   test_window parent W H X Y TRIGGER   a W x H window at (X, Y) to preview in: prints
//                                        its handle in decimal, then destroys it once the
//                                        file TRIGGER exists, and ends
//   test_window find TITLE               exit code 0 if a visible window has that title
//   test_window client CLASS             prints "X Y W H", the client area on the screen
//                                        of the window of that class; exit code 1 if none
//   test_window title CLASS              prints the title of the window of that class
//                                        (UTF-8)
//   test_window icon FILE SIZE OUT       writes icon 1 of the program FILE, as the system
//                                        loads it at SIZE x SIZE, to OUT as a PPM picture;
//                                        exit code 1 if the file has no such icon
//   test_window monitors                 prints "LEFT TOP RIGHT BOTTOM" of each monitor
//   test_window cursor                   prints "shown" or "hidden": the cursor of the
//                                        window in front, as GetCursorInfo reports it
//   test_window on-top X Y               makes a window of its own at (X, Y), puts it
//                                        in front, and prints the class of the window
//                                        the point (X, Y) then shows
//   test_window child TITLE              prints "CLASS W H" of the first child of the
//                                        window with that title; exit code 1 if none
//   test_window close TITLE              asks the window with that title to close, as
//                                        the system does (WM_CLOSE)
//   test_window lock TITLE               tells the window with that title that the
//                                        session is locking (WM_WTSSESSION_CHANGE)
#include <windows.h>

#include <wtsapi32.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string trigger_path;

LRESULT CALLBACK ParentProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_TIMER:
      if (GetFileAttributesA(trigger_path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        DestroyWindow(window);
      }
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, w, l);
  }
}

int Parent(int width, int height, int x, int y) {
  WNDCLASSA window_class{};
  window_class.lpfnWndProc = ParentProcedure;
  window_class.hInstance = GetModuleHandleA(nullptr);
  window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  window_class.lpszClassName = "KaleidoscopeTestParent";
  RegisterClassA(&window_class);
  const HWND window = CreateWindowExA(0, window_class.lpszClassName, "preview parent",
                                      WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, x, y, width, height,
                                      nullptr, nullptr, window_class.hInstance, nullptr);
  if (window == nullptr) return 1;
  std::printf("%llu\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)));
  std::fflush(stdout);
  SetTimer(window, 1, 50, nullptr);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}

int Client(const char* window_class) {
  const HWND window = FindWindowA(window_class, nullptr);
  if (window == nullptr || !IsWindowVisible(window)) return 1;
  RECT client{};
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  std::printf("%ld %ld %ld %ld\n", origin.x, origin.y, client.right, client.bottom);
  return 0;
}

// The first child of the window with that title: its class and its size.
int Child(const char* title) {
  const HWND parent = FindWindowA(nullptr, title);
  const HWND child = parent != nullptr ? GetWindow(parent, GW_CHILD) : nullptr;
  if (child == nullptr) return 1;
  char name[64] = {};
  GetClassNameA(child, name, sizeof name);
  RECT client{};
  GetClientRect(child, &client);
  std::printf("%s %ld %ld\n", name, client.right, client.bottom);
  return 0;
}

int Title(const char* window_class) {
  const HWND window = FindWindowA(window_class, nullptr);
  if (window == nullptr) return 1;
  wchar_t title[256] = {};
  GetWindowTextW(window, title, 256);
  char utf8[1024] = {};
  WideCharToMultiByte(CP_UTF8, 0, title, -1, utf8, sizeof utf8, nullptr, nullptr);
  std::printf("%s\n", utf8);
  return 0;
}

int Icon(const char* file, int size, const char* out) {
  const HMODULE program =
      LoadLibraryExA(file, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (program == nullptr) return 1;
  const auto icon =
      static_cast<HICON>(LoadImageA(program, MAKEINTRESOURCEA(1), IMAGE_ICON, size, size, 0));
  ICONINFO parts{};
  if (icon == nullptr || !GetIconInfo(icon, &parts)) return 1;
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = size;
  format.bmiHeader.biHeight = -size;  // top row first
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  std::string pixels(static_cast<std::size_t>(size) * size * 4, '\0');
  const HDC screen = GetDC(nullptr);
  const int rows =
      GetDIBits(screen, parts.hbmColor, 0, size, pixels.data(), &format, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (rows != size) return 1;
  FILE* picture = std::fopen(out, "wb");
  if (picture == nullptr) return 1;
  std::fprintf(picture, "P6\n%d %d\n255\n", size, size);
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    const char rgb[3] = {pixels[i + 2], pixels[i + 1], pixels[i]};
    std::fwrite(rgb, 1, 3, picture);
  }
  return std::fclose(picture) == 0 ? 0 : 1;
}

int Monitors() {
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR, HDC, LPRECT area, LPARAM) -> BOOL {
        std::printf("%ld %ld %ld %ld\n", area->left, area->top, area->right, area->bottom);
        return TRUE;
      },
      0);
  return 0;
}

int Cursor() {
  CURSORINFO cursor{};
  cursor.cbSize = sizeof cursor;
  if (!GetCursorInfo(&cursor)) return 1;
  const bool shown = (cursor.flags & CURSOR_SHOWING) != 0 && cursor.hCursor != nullptr;
  std::printf("%s\n", shown ? "shown" : "hidden");
  return 0;
}

// A plain window of this program's, put in front as a program that starts does,
// then what the point shows: the screensaver stays above it when it is topmost.
int OnTop(int x, int y) {
  WNDCLASSA window_class{};
  window_class.lpfnWndProc = DefWindowProcA;
  window_class.hInstance = GetModuleHandleA(nullptr);
  window_class.lpszClassName = "KaleidoscopeTestOnTop";
  RegisterClassA(&window_class);
  const HWND window =
      CreateWindowExA(0, window_class.lpszClassName, "on top", WS_POPUP | WS_VISIBLE, x - 50,
                      y - 50, 100, 100, nullptr, nullptr, window_class.hInstance, nullptr);
  if (window == nullptr) return 1;
  SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  const DWORD until = GetTickCount() + 300;
  MSG message;
  while (GetTickCount() < until) {
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    Sleep(10);
  }
  const HWND shown = WindowFromPoint({x, y});
  char name[64] = {};
  if (shown != nullptr) GetClassNameA(GetAncestor(shown, GA_ROOT), name, sizeof name);
  std::printf("%s\n", name);
  DestroyWindow(window);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "parent" && argc == 7) {
    trigger_path = argv[6];
    return Parent(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
  }
  if (command == "find" && argc == 3) {
    const HWND window = FindWindowA(nullptr, argv[2]);
    return window != nullptr && IsWindowVisible(window) ? 0 : 1;
  }
  if (command == "client" && argc == 3) return Client(argv[2]);
  if (command == "title" && argc == 3) return Title(argv[2]);
  if (command == "cursor" && argc == 2) return Cursor();
  if (command == "monitors" && argc == 2) return Monitors();
  if (command == "icon" && argc == 5) return Icon(argv[2], std::atoi(argv[3]), argv[4]);
  if (command == "on-top" && argc == 4) return OnTop(std::atoi(argv[2]), std::atoi(argv[3]));
  if (command == "child" && argc == 3) return Child(argv[2]);
  if (command == "close" && argc == 3) {
    const HWND window = FindWindowA(nullptr, argv[2]);
    return window != nullptr && PostMessageA(window, WM_CLOSE, 0, 0) ? 0 : 1;
  }
  if (command == "lock" && argc == 3) {
    const HWND window = FindWindowA(nullptr, argv[2]);
    return window != nullptr && PostMessageA(window, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0) ? 0
                                                                                                : 1;
  }
  std::fputs(
      "usage: test_window parent W H X Y TRIGGER | find TITLE | client CLASS | title CLASS |"
      " icon FILE SIZE OUT | monitors | cursor | on-top X Y | child TITLE | close TITLE | lock "
      "TITLE\n",
      stderr);
  return 2;
}
