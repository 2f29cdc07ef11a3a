#pragma once
// How many processors this process may keep busy at once.

namespace tarn::platform {

// The processors of the process's affinity mask, lowered to the CPU quota of its control
// group (rounded up) when one is set; at least 1.
int UsableProcessors();

// A CPU quota in processors from the text of a cgroup v2 "cpu.max" file ("max 100000" or
// "150000 100000"), or of the v1 pair cpu.cfs_quota_us and cpu.cfs_period_us given as
// "QUOTA PERIOD" (a quota of -1: none); 0 when the text sets no quota.
double QuotaProcessors(const char* text);

}  // namespace tarn::platform
