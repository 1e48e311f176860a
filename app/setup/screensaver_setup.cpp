/*
 * Edits the user's XScreenSaver settings so that their list of screensavers holds this program.
 * SetUpScreensaver first finds the daemon, the home folder and the command to list, then works out
 * the whole new text in memory, from the user's file or from the system defaults, and writes to
 * disk last. So a failure in any of the earlier steps leaves the user's files untouched. ReadWhole
 * and RealPath report failure through errno, which callers must use before another call changes
 * it.
 */
#include "app/setup/screensaver_setup.h"

#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "app/setup/xscreensaver_settings.h"
#include "frontends/headless/output_file.h"

namespace kaleidoscope {

namespace {

constexpr int kExitFailed = 1;

// Where Xt looks for an application's defaults, XScreenSaver's among them.
constexpr const char* kAppDefaultsFiles[] = {
    "/etc/X11/app-defaults/XScreenSaver",
    "/usr/share/X11/app-defaults/XScreenSaver",
    "/usr/lib/X11/app-defaults/XScreenSaver",
};

// Walks PATH in order and gives the first match. Empty parts, which a shell takes as the current
// folder, are skipped: "/usr/bin::/bin" tries two folders.
std::optional<std::string> FindOnPath(std::string_view name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  std::string_view folders(path);
  while (true) {
    const std::size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    if (!folder.empty()) {
      std::string candidate = std::string(folder) + "/" + std::string(name);
      struct stat status {};
      // A folder can pass the X_OK test too, so the file type is checked first.
      if (stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
          access(candidate.c_str(), X_OK) == 0) {
        return candidate;
      }
    }
    if (colon == std::string_view::npos) return std::nullopt;
    folders.remove_prefix(colon + 1);
  }
}

std::optional<std::string> RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) return std::nullopt;
  return std::string(resolved);
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The daemon's home folder is where it reads ~/.xscreensaver: HOME, or the
// password database's when HOME is not set.
struct Home {
  std::string folder;
  // Whether messages may say ~, which a shell expands from HOME; otherwise the undo command has to
  // spell out the path.
  bool from_environment = false;
};

std::optional<Home> FindHome() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return Home{.folder = home, .from_environment = true};
  const passwd* user = getpwuid(getuid());
  if (user == nullptr || user->pw_dir == nullptr || *user->pw_dir == '\0') return std::nullopt;
  return Home{.folder = user->pw_dir};
}

// A word for /bin/sh, which the daemon runs each command with.
std::string ShellWord(std::string_view word) {
  // An empty word is not plain: it must become '' or the shell would drop it. Characters outside
  // this list, ~ and the space among them, cause quoting.
  const bool plain = !word.empty() && word.find_first_not_of(
                                          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                          "0123456789_./+,:@%=-") == std::string_view::npos;
  if (plain) return std::string(word);
  std::string quoted = "'";
  for (const char c : word) {
    if (c == '\'') {
      // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one added
      // and a new one opened: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// The command the list gets: the plain name where the daemon finds this very
// program among its own screensavers (the package's link in the folder beside
// the daemon's), else the program's full path.
std::optional<std::string> SaverCommand(const std::string& daemon, std::string& problem) {
  const std::optional<std::string> program = RealPath("/proc/self/exe");
  if (!program) {
    problem = std::string("cannot find this program's own file: ") + std::strerror(errno);
    return std::nullopt;
  }
  const std::optional<std::string> daemon_file = RealPath(daemon);
  if (daemon_file) {
    // For a daemon at /usr/bin/xscreensaver, the two FolderOf calls give /usr, so the link is
    // sought at /usr/libexec/xscreensaver/kaleidoscope.
    const std::string beside =
        FolderOf(FolderOf(*daemon_file)) + "/libexec/xscreensaver/kaleidoscope";
    // A missing link gives an empty optional, which never equals `program`, set by now. A
    // different program of that name fails the comparison as well, and the full path is used.
    if (RealPath(beside) == program) return std::string("kaleidoscope --root");
  }
  if (program->find('\n') != std::string::npos) {
    problem = "this program's path holds a line break, which the list cannot hold";
    return std::nullopt;
  }
  return ShellWord(*program) + " --root";
}

// A whole file, or nothing with errno set; ENOENT when there is none.
std::optional<std::string> ReadWhole(const std::string& path) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return std::nullopt;
  std::string text;
  char buffer[64 * 1024];
  while (true) {
    const ssize_t got = read(descriptor, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // close may change errno, which the caller reads to learn why the read failed.
      const int error = errno;
      close(descriptor);
      errno = error;
      return std::nullopt;
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  close(descriptor);
  return text;
}

bool WriteWhole(const std::string& path, const std::string& shown, std::string_view text,
                std::ostream& err) {
  OutputFile file;
  // The chain stops at the first step that fails, so Commit is not reached unless all the text was
  // written.
  if (!file.Open(path, shown) || !file.Write(text.data(), text.size()) || !file.Commit()) {
    err << "kaleidoscope: " << file.error() << '\n';
    return false;
  }
  return true;
}

}  // namespace

int SetUpScreensaver(std::ostream& out, std::ostream& err) {
  const std::optional<std::string> daemon = FindOnPath("xscreensaver");
  if (!daemon) {
    err << "kaleidoscope: XScreenSaver is not installed (no xscreensaver command on PATH); "
           "install it first, on Debian with: sudo apt install xscreensaver\n";
    return kExitFailed;
  }
  const std::optional<Home> home = FindHome();
  if (!home) {
    err << "kaleidoscope: cannot find your home folder: HOME is not set\n";
    return kExitFailed;
  }
  std::string problem;
  const std::optional<std::string> command = SaverCommand(*daemon, problem);
  if (!command) {
    err << "kaleidoscope: " << problem << '\n';
    return kExitFailed;
  }

  const std::string settings_path = home->folder + "/.xscreensaver";
  const std::string backup_path = settings_path + ".bak";
  const std::string shown = home->from_environment ? "~/.xscreensaver" : ShellWord(settings_path);
  const std::string shown_backup =
      home->from_environment ? "~/.xscreensaver.bak" : ShellWord(backup_path);

  const std::optional<std::string> settings = ReadWhole(settings_path);
  // Only a missing file may lead to a fresh one. Going on after any other error would replace
  // settings that exist but could not be read.
  if (!settings && errno != ENOENT) {
    err << "kaleidoscope: cannot read " << shown << ": " << std::strerror(errno) << '\n';
    return kExitFailed;
  }
  std::optional<ProgramsEdit> edit;
  // Stays empty when the file has no programs setting, so that case takes the path below as a
  // missing file does.
  if (settings) edit = AddToPrograms(*settings, *command);
  if (!edit) {
    // No list of its own: the daemon's default list, which it would take, with the entry.
    std::optional<std::string> defaults;
    std::string defaults_file;
    for (const char* candidate : kAppDefaultsFiles) {
      defaults = ReadWhole(candidate);
      defaults_file = candidate;
      // The first file that can be read decides, even if it turns out to hold no list.
      if (defaults) break;
    }
    const std::optional<std::string> programs =
        defaults ? ProgramsSetting(*defaults) : std::nullopt;
    if (!programs) {
      err << "kaleidoscope: XScreenSaver's defaults hold no list of screensavers ("
          << (defaults ? defaults_file + " has none" : "no " + std::string(kAppDefaultsFiles[0]))
          << "); reinstall xscreensaver\n";
      return kExitFailed;
    }
    std::string text;
    if (settings) {
      text = *settings;
      // The list must start on a line of its own, not at the end of an unfinished one.
      if (!text.empty() && !text.ends_with('\n')) text += '\n';
    } else {
      text = "# XScreenSaver's settings: its own list of screensavers, from " + defaults_file +
             ",\n# with Kaleidoscope added by kaleidoscope --setup-screensaver. Every other\n"
             "# setting has XScreenSaver's default; xscreensaver-settings changes them.\n";
    }
    // The blank line also matters when the user's last line ends in a backslash: it ends that
    // continued setting, which would otherwise swallow the programs line. With the list now in the
    // text, the second AddToPrograms finds it and returns an edit.
    text += "\n" + *programs;
    edit = AddToPrograms(text, *command);
  }

  // Returning before the backup is written keeps a repeated run from replacing the .bak of the
  // original file with the already edited one.
  if (edit->change == ProgramsChange::kNone) {
    out << "Kaleidoscope is already one of your screensavers in " << shown
        << "; nothing changed.\n";
    return 0;
  }
  if (settings) {
    struct stat status {};
    const bool have_mode = stat(settings_path.c_str(), &status) == 0;
    // The backup comes first: if it cannot be written, the settings file is left as it is.
    if (!WriteWhole(backup_path, shown_backup, *settings, err)) return kExitFailed;
    // A copy as private as the file it keeps.
    if (have_mode) chmod(backup_path.c_str(), status.st_mode & 0777);
  }
  if (!WriteWhole(settings_path, shown, edit->text, err)) return kExitFailed;

  const char* done = edit->change == ProgramsChange::kEnabled ? "Turned on" : "Added";
  if (settings) {
    out << done << " Kaleidoscope among your screensavers in " << shown
        << " (the file as it was is " << shown_backup << "); pick it in xscreensaver-settings.\n"
        << "To undo it: cp " << shown_backup << ' ' << shown << '\n';
  } else {
    out << "Wrote " << shown
        << ": XScreenSaver's own screensavers and Kaleidoscope; pick it in "
           "xscreensaver-settings.\n"
        << "To undo it: rm " << shown << '\n';
  }
  return 0;
}

}  // namespace kaleidoscope
