// Writes the reference of the script API (docs/script-api.md) to the file given, from what the
// game's Lua hosts publish; lists the published names without a line of the reference and the
// lines that describe nothing published, and fails when there are any.
#include <cstdio>
#include <fstream>

#include "ScriptReference.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: scriptref FILE.md\n");
    return 2;
  }
  const scriptref::Reference reference = scriptref::DescribeGameHosts();
  std::ofstream(argv[1], std::ios::binary) << reference.text;
  for (const std::string& problem : reference.problems) std::fprintf(stderr, "%s\n", problem.c_str());
  return reference.problems.empty() ? 0 : 1;
}
