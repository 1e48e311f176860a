/*
 * Prints ready-made configuration for swayidle and hypridle, choosing by which of them the current
 * user has running. UserRuns answers that from /proc, and PrintIdleDaemonLines asks it about both
 * daemons before it writes either block, since the advice for neither depends on both answers. The
 * given stream is the sole thing written to.
 */
#include "app/setup/idle_daemon_lines.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace kaleidoscope {

namespace {

// Whether one of this user's processes is named `name` (its command's name, as
// /proc/PID/comm gives it).
bool UserRuns(const std::string& name) {
  // With an error code, a /proc that cannot be opened gives an empty walk, so the answer is false.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    struct stat status {};
    // A process may end between the listing and this call; it is passed over like another user's.
    if (stat(entry.path().c_str(), &status) != 0 || status.st_uid != getuid()) continue;
    std::ifstream comm(entry.path() / "comm");
    std::string command;
    // The kernel cuts comm to 15 characters, so a longer `name` would never match; both names
    // asked for have 8.
    if (std::getline(comm, command) && command == name) return true;
  }
  return false;
}

void SwayidleLines(std::ostream& out) {
  out << "In sway's configuration (~/.config/sway/config), the screensaver after five\n"
         "minutes and the lock screen after ten:\n"
         "\n"
         "    exec swayidle -w timeout 300 'kaleidoscope --saver' \\\n"
         "                     timeout 600 'swaylock -f'\n";
}

void HypridleLines(std::ostream& out) {
  out << "In hypridle's configuration (~/.config/hypr/hypridle.conf):\n"
         "\n"
         "    listener {\n"
         "        timeout = 300\n"
         "        on-timeout = kaleidoscope --saver\n"
         "    }\n";
}

}  // namespace

bool IsWaylandSession() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  // An empty value counts as unset.
  return display != nullptr && *display != '\0';
}

int PrintIdleDaemonLines(std::ostream& out) {
  out << "This is a Wayland desktop: Kaleidoscope is its idle daemon's screensaver\n"
         "(kaleidoscope --saver, which is no lock screen). Nothing was changed; add\n"
         "these lines and restart the daemon.\n"
         "\n";
  const bool swayidle = UserRuns("swayidle");
  const bool hypridle = UserRuns("hypridle");
  if (swayidle) SwayidleLines(out);
  if (hypridle) {
    if (swayidle) out << '\n';
    HypridleLines(out);
  }
  if (!swayidle && !hypridle) {
    out << "Neither swayidle nor hypridle runs; install one (sway: swayidle; Hyprland:\n"
           "hypridle) and add its lines.\n"
           "\n";
    SwayidleLines(out);
    out << '\n';
    HypridleLines(out);
  }
  return 0;
}

}  // namespace kaleidoscope
