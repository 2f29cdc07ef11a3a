#include "game/ProfileAchievements.h"

#include <algorithm>
#include <limits>

#include "core/Settings.h"
#include "game/Achievements.h"
#include "game/Persistence.h"
#include "log/SubSystemLogClient.h"
#include "misc/NumberCast.h"
#include "misc/XmlElement.h"
#include "misc/XmlWriter.h"
#include "platform/Path.h"

namespace game {
namespace {

// Scripts may hand over no text at all; it names no achievement.
const char* Key(const char* id) { return id ? id : ""; }

void Check(bool condition, const char* expression, int line) {
  if (!condition) ReportAssertion(expression, "achievements", line);
}

}  // namespace

CProfileAchievements::CProfileAchievements(const CAchievements& owner) : m_Owner(owner) {
  for (const auto& entry : owner.GetSettings()) m_AchievementsProgress.emplace(entry.first, AchievementProgress());
}

int CProfileAchievements::AddProgress(const char* id, unsigned amount) {
  id = Key(id);
  auto progress = m_AchievementsProgress.find(id);
  Check(progress != m_AchievementsProgress.end(), "progress != m_AchievementsProgress.end()", 19);
  if (progress == m_AchievementsProgress.end()) return 0;
  const CAchievements::AchievementSettings& settings = m_Owner.GetAchievementSettings(id);
  AchievementProgress& entry = progress->second;
  Check(entry.Progress <= settings.MaxProgress, "progress->second.Progress <= settings.MaxProgress", 23);
  // A file of another version of the game may hold an achievement completed under another maximum
  // (it stays completed, and its score is not counted again) or a progress past a maximum since
  // lowered (the next progress completes it). A maximum of 0 or less is never reached.
  if (entry.CompletionNumber != 0 || entry.Progress == settings.MaxProgress || settings.MaxProgress <= 0)
    return entry.CompletionNumber;
  // In 64 bits: a script's amount reaches 2^32 - 1.
  const long long sum = static_cast<long long>(entry.Progress) + amount;
  entry.Progress = sum > settings.MaxProgress ? settings.MaxProgress : static_cast<int>(sum);
  if (entry.Progress == settings.MaxProgress) {
    // Scores of the definitions, or one read from a damaged file, may be near the ends of int.
    m_Score = tarn::misc::ClampToInt(static_cast<long long>(m_Score) + settings.Score);
    entry.CompletionNumber = NextCompletionNumber();
  }
  return entry.CompletionNumber;
}

// One after the last completion: the count of completed achievements, unless an achievement that
// was completed is no longer defined and left its number behind.
int CProfileAchievements::NextCompletionNumber() const {
  int last = 0;
  for (const auto& other : m_AchievementsProgress) last = std::max(last, other.second.CompletionNumber);
  return last == std::numeric_limits<int>::max() ? last : last + 1;
}

int CProfileAchievements::GetProgress(const char* id) const {
  id = Key(id);
  auto progress = m_AchievementsProgress.find(id);
  Check(progress != m_AchievementsProgress.end(), "progress != m_AchievementsProgress.end()", 121);
  return progress == m_AchievementsProgress.end() ? 0 : progress->second.Progress;
}

int CProfileAchievements::IsCompleted(const char* id) const {
  id = Key(id);
  auto progress = m_AchievementsProgress.find(id);
  Check(progress != m_AchievementsProgress.end(), "progress != m_AchievementsProgress.end()", 128);
  if (progress == m_AchievementsProgress.end()) return 0;
  const int max_progress = m_Owner.GetAchievementSettings(id).MaxProgress;
  Check(progress->second.Progress <= max_progress && progress->second.CompletionNumber >= 0,
        "progress->second.Progress <= max_progress && progress->second.CompletionNumber >= 0", 131);
  return progress->second.CompletionNumber;
}

void CProfileAchievements::Load(const std::wstring& path) {
  const ReadingFile reading(path);
  tarn::core::CSettings tree;
  const LoadResult result = LoadSettingsFile(tree, path, L"Achievements");
  m_FileUnreadable = result == LoadResult::Unreadable;
  Check(result == LoadResult::Loaded, "success", 174);
  const tarn::core::CSettingsGroup& root = tree.GetFirstChild();
  Check(root.GetId() == L"Achievements", "root.GetId() == L\"Achievements\"", 177);
  Check(root.IsValue(L"score"), "root.IsValue(L\"score\")", 180);
  ReadIntValue(root, L"score", m_Score);
  for (auto* ach = root.GetFirstChildRef(); ach; ach = ach->GetNextSiblingRef()) {
    Check(ach->GetId() == L"ach", "ach->GetId() == L\"ach\"", 187);
    Check(ach->IsValue(L"id"), "ach->IsValue(L\"id\")", 188);
    Check(ach->IsValue(L"progress"), "ach->IsValue(L\"progress\")", 189);
    Check(ach->IsValue(L"completion"), "ach->IsValue(L\"completion\")", 190);
    auto entry = m_AchievementsProgress.find(ach->GetNarrowString(L"id"));
    if (entry == m_AchievementsProgress.end()) {
      // Written by a version of the game that defined it: the player would miss it there.
      tarn::core::GetLog().LogFormat(
          tarn::core::Warning, L"%s: the achievement \"%s\" is not defined; its progress is dropped at the next save",
          tarn::platform::ToLogPath(path), ach->GetValue(L"id"));
      continue;
    }
    ReadIntValue(*ach, L"progress", entry->second.Progress);
    ReadIntValue(*ach, L"completion", entry->second.CompletionNumber);
  }
}

bool CProfileAchievements::Save(const std::wstring& path) const {
  tarn::misc::CXmlWriter writer(true);
  {
    tarn::misc::CXmlElement root(writer, "Achievements");
    root.Attr("score", m_Score);
    for (const auto& [id, progress] : m_AchievementsProgress) {
      tarn::misc::CXmlElement ach(root, "ach");
      ach.Attr("id", tarn::misc::XmlEscapeAnsi(id));
      ach.Attr("progress", progress.Progress);
      ach.Attr("completion", progress.CompletionNumber);
    }
  }
  return SaveDocument(writer, path, m_FileUnreadable);
}

}  // namespace game
