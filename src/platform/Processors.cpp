#include "platform/Processors.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace tarn::platform {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Keeps the lower of two quotas, 0 standing for none.
void KeepLowest(double& lowest, double quota) {
  if (quota > 0 && (lowest == 0 || quota < lowest)) lowest = quota;
}

// The lowest quota set on the control group at `path` below `root` or on any group above
// it, in processors; 0 when none is.
double LowestQuota(const std::string& root, std::string path, bool v2) {
  double lowest = 0;
  for (;;) {
    const std::string folder = root + path;
    const std::string text =
        v2 ? ReadFile(folder + "/cpu.max")
           : ReadFile(folder + "/cpu.cfs_quota_us") + " " + ReadFile(folder + "/cpu.cfs_period_us");
    KeepLowest(lowest, QuotaProcessors(text.c_str()));
    if (path.empty() || path == "/") return lowest;
    path.erase(path.find_last_of('/'));
  }
}

// The CPU quota of this process's control groups (v2, and v1's cpu controller), in
// processors; 0 when none is set or none can be read.
double CgroupQuota() {
  double lowest = 0;
  std::istringstream lines(ReadFile("/proc/self/cgroup"));
  for (std::string line; std::getline(lines, line);) {
    // "0::/path" (v2) or "4:cpu,cpuacct:/path" (v1).
    const std::size_t first = line.find(':'), second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    if (line.compare(0, first, "0") == 0 && controllers.empty()) {
      KeepLowest(lowest, LowestQuota("/sys/fs/cgroup", path, true));
    }
    std::istringstream names(controllers);
    for (std::string name; std::getline(names, name, ',');) {
      if (name == "cpu") KeepLowest(lowest, LowestQuota("/sys/fs/cgroup/" + controllers, path, false));
    }
  }
  return lowest;
}

}  // namespace

double QuotaProcessors(const char* text) {
  long long quota = 0, period = 0;
  if (std::sscanf(text, "%lld %lld", &quota, &period) != 2 || quota <= 0 || period <= 0) return 0;
  return static_cast<double>(quota) / static_cast<double>(period);
}

int UsableProcessors() {
  int count = 0;
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) count = CPU_COUNT(&allowed);
  if (count <= 0) count = static_cast<int>(std::thread::hardware_concurrency());
  const double quota = CgroupQuota();
  if (quota > 0) count = std::min(count, static_cast<int>(std::ceil(quota)));
  return std::max(count, 1);
}

}  // namespace tarn::platform
