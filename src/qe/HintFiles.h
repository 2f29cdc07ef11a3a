#pragma once
// Where a level's hint file lives. A game may ship its hint files in its own folder ("hints\"
// and the level id); the generator writes them into the player's data folder ("hints" beside
// "saves"), which can be written when the game's folder cannot. A reader takes the newer of
// the two, and the other one when it refuses the newer (a player's file made before the game
// changed the level, for one).
#include <string>
#include <vector>

namespace qe {

// The player's hint folder: "hints" in the application's data folder, or the folder set for
// tests; empty when there is neither.
std::wstring PlayerHintsFolder();
// Empty restores the application's data folder.
void SetPlayerHintsFolder(const std::wstring& folder);

// Where the generator writes the level's file: the player's folder (made when missing), or the
// game's own folder when there is no player's folder.
std::wstring HintFileToWrite(const std::wstring& levelId);
// The player's and the game's file for the level that exist, the newer first.
std::vector<std::wstring> HintFilesToRead(const std::wstring& levelId);
// Where the generator's text log of its search goes: "hints.log" beside the files it writes.
std::wstring HintLogToWrite();

}  // namespace qe
