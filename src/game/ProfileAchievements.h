#pragma once
// The progress of one profile's achievements: each one's progress and completion order,
// and the score earned, kept in the profile's "<GUID>.ach".
#include <string>
#include <unordered_map>

namespace game {

class CAchievements;

struct AchievementProgress {
  int Progress = 0;
  int CompletionNumber = 0;  // 0 while not completed, else the 1-based completion order
};

class CProfileAchievements {
 public:
  explicit CProfileAchievements(const CAchievements& owner);

  // Adds amount (capped at the maximum) and returns the completion number afterwards.
  int AddProgress(const char* id, unsigned amount);
  int GetProgress(const char* id) const;
  int IsCompleted(const char* id) const;
  int GetScore() const { return m_Score; }

  // A file that exists but cannot be read is remembered, so the next Save sets it aside.
  void Load(const std::wstring& path);
  bool Save(const std::wstring& path) const;

 private:
  int NextCompletionNumber() const;

  const CAchievements& m_Owner;
  std::unordered_map<std::string, AchievementProgress> m_AchievementsProgress;
  int m_Score = 0;
  mutable bool m_FileUnreadable = false;
};

}  // namespace game
