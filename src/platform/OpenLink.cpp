/*
 * Checks an address against the allowed schemes and hands it, as UTF-8, to whichever launcher is
 * installed. The default launcher spawns the program found on PATH with SIGPIPE reset to its
 * default action, and reaps it on a detached thread. The launcher is kept in one function-local
 * static, so SetLinkLauncher and OpenLink always share the same object.
 */
#include "platform/OpenLink.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cwctype>
#include <thread>

#include "platform/Text.h"

extern char** environ;

namespace tarn::platform {
namespace {

bool StartDetached(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  // posix_spawnp wants non-const pointers; they point into argv's strings, which outlive the spawn
  // call.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  // The game ignores SIGPIPE; the handler starts with the default, as programs expect.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, args[0], nullptr, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (failed != 0) return false;
  // Reap the handler whenever it ends, so that no zombie stays behind.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return true;
}

LinkLauncherT& Launcher() {
  static LinkLauncherT launcher = &StartDetached;
  return launcher;
}

bool HasScheme(const std::wstring& address, const std::wstring& scheme) {
  // An address no longer than the scheme is refused, so "mailto:" alone is no link.
  if (address.size() <= scheme.size()) return false;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    if (static_cast<wchar_t>(std::towlower(static_cast<wint_t>(address[i]))) != scheme[i]) return false;
  }
  return true;
}

}  // namespace

bool IsOpenableLink(const std::wstring& address) {
  for (const wchar_t c : address) {
    // Any byte below 0x20 or DEL anywhere, such as a newline or tab, makes the whole address
    // unopenable.
    if (c < 0x20 || c == 0x7F) return false;
  }
  return HasScheme(address, L"http://") || HasScheme(address, L"https://") || HasScheme(address, L"mailto:");
}

bool OpenLink(const std::wstring& address) {
  return IsOpenableLink(address) && Launcher()({"xdg-open", WideToUtf8(address)});
}

// An empty function restores StartDetached, so Launcher() never holds a null callable.
void SetLinkLauncher(LinkLauncherT launcher) { Launcher() = launcher ? std::move(launcher) : &StartDetached; }

}  // namespace tarn::platform
