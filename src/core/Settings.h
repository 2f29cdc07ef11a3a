#pragma once
// A settings tree root: a group with an empty id that loads settings files.
#include <string>
#include <vector>

#include "core/SettingsGroup.h"

namespace tarn::core {

struct SettingsXmlError;
struct SettingsXmlNote;

class CSettings : public CSettingsGroup {
 public:
  CSettings() = default;

  // Appends every top-level element of the file as a child. On failure (the file
  // cannot be opened or mapped, is empty, or is rejected by the reader) logs it, with
  // the line and the reason of a rejection, and returns false; the groups the reader made
  // before it stopped stay in the tree.
  // Markup that the reader had to read around is logged with its line and what became of it.
  bool LoadXml(const std::wstring& path);
  // The same, and tells whether the reader had to read around markup: a file that was
  // damaged (an end tag lost, a file cut short after a tag) and read only in part.
  bool LoadXml(const std::wstring& path, bool& readAround);
  // The same for bytes in memory, without the log lines; a rejection fills error (and keeps
  // what was read before it), and notes
  // receive the markup that was read around.
  bool ParseXml(const char* data, std::size_t length, SettingsXmlError* error = nullptr,
                std::vector<SettingsXmlNote>* notes = nullptr);
};

// Appends to list the folder of mask plus every name that matches the mask's last
// component (case-insensitively), sorted by name.
void FindFiles(std::vector<std::wstring>& list, const std::wstring& mask);
// Loads every match of mask1, or of mask2 when mask1 matches nothing, into tree;
// returns the number of files found.
int LoadXmlMasks(CSettings& tree, const std::wstring& mask1, const std::wstring& mask2);
// Gathers, from the files of maskA then maskB (maskB first unless aFirst), the
// children of their top-level groups named topElement under a new group id added
// to group.
bool LoadXmlFiles(CSettingsGroup& group, const std::wstring& maskA, const std::wstring& maskB,
                  const std::wstring& id, const std::wstring& topElement, bool aFirst);

}  // namespace tarn::core
