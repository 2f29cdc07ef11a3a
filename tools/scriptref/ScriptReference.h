#pragma once
// The reference of the script API (docs/script-api.md), made from what the Lua hosts publish
// when the game registers them, read back at run time, and from the lines of the reference
// kept beside each registration (corvane/Docs.h).
#include <string>
#include <vector>

namespace tarn::lua {
class CLua;
}

namespace scriptref {

// A host to describe and the words that mark what only it publishes.
struct DescribedHost {
  tarn::lua::CLua* host;
  const char* only;
};

struct Reference {
  std::string text;                   // the Markdown reference
  std::vector<std::string> problems;  // published names without a line, lines without a name
};

// Describes what the hosts publish beyond Lua's standard libraries and LuaFileSystem.
Reference Describe(const std::vector<DescribedHost>& hosts);

// The game's own hosts, registered as the game registers them: the host "main" and a level
// host (with the game's classes that "__QEBindGame" gives it).
Reference DescribeGameHosts();

// The command that writes docs/script-api.md anew.
extern const char* const kRemakeCommand;

}  // namespace scriptref
