#pragma once
// Screenshots of a run: the picture on screen saved as PNG and checked against a reference
// picture, with a picture of the differences when they differ. Problems are told on standard
// error, since they fail the run.
#include <cstddef>
#include <string>

#include "platform/video/VideoSystem.h"

namespace game {

// Saves the last picture presented; false when there is none or it cannot be written.
bool SaveScreenshot(const std::string& path);
// Saves the last picture presented and, when a reference is named, compares the two: false
// when they differ (the differences are then drawn into the shot's name with ".diff.png"),
// or when a picture is missing or cannot be written.
bool TakeShot(const std::string& path, const std::string& reference);

// The pixels that differ in a bright magenta over a dark grey copy of the reference; both
// pictures have the same size. `differing` counts the differing pixels.
tarn::platform::video::Frame DifferencePicture(const tarn::platform::video::Frame& shot,
                                               const tarn::platform::video::Frame& reference,
                                               std::size_t& differing);
// Where the difference picture of a shot goes.
std::string DifferencePath(const std::string& shot);

}  // namespace game
