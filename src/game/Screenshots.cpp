/*
 * Takes the picture the video device last presented, writes it as PNG and, when a reference file
 * is named, compares it pixel by pixel with that reference. TakeShot saves first and compares only
 * after a successful save, so a failed write never reaches the comparison. When pixels differ, a
 * difference picture is written at the path DifferencePath derives from the shot; when they match,
 * any such picture left from an earlier run is removed. Each failure is reported on standard error
 * and gives false.
 */
#include "game/Screenshots.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace game {
namespace {

namespace video = tarn::platform::video;

// Marks a differing pixel: the top byte is full, as Dimmed sets it, the byte at bit 8 is zero and
// the bytes at bits 16 and 0 are full.
constexpr std::uint32_t kDifferent = 0xFFFF00FFu;

// A pixel of the reference as a dark grey, so that the differences stand out.
std::uint32_t Dimmed(std::uint32_t pixel) {
  const std::uint32_t sum = ((pixel >> 16) & 0xFFu) + ((pixel >> 8) & 0xFFu) + (pixel & 0xFFu);
  // The sum divided by 9 is the mean of the three channels divided by 3 again, so grey is at most
  // 85: white gives 765 / 9 = 85.
  const std::uint32_t grey = sum / 9;
  // The top byte is forced full whatever the reference pixel held, so the dimmed copy is always
  // opaque.
  return 0xFF000000u | grey << 16 | grey << 8 | grey;
}

bool Save(const video::Frame& frame, const std::string& path) {
  // A zero width or height means nothing has been presented yet, so there is nothing to write.
  if (frame.width == 0 || frame.height == 0) {
    std::fprintf(stderr, "No screenshot: the video device has presented no picture.\n");
    return false;
  }
  if (!video::SavePng(path, frame)) {
    std::fprintf(stderr, "The screenshot could not be written to %s\n", path.c_str());
    return false;
  }
  return true;
}

bool ComparesEqual(const video::Frame& shot, const std::string& path, const std::string& reference) {
  video::Frame expected;
  std::string problem;
  if (!video::LoadPng(reference, expected, problem)) {
    std::fprintf(stderr, "The reference picture %s of the shot %s cannot be read: %s.\n", reference.c_str(),
                 path.c_str(), problem.c_str());
    return false;
  }
  // The sizes must match before comparing, since the difference picture takes the reference's size
  // and pairs the pixels by index.
  if (expected.width != shot.width || expected.height != shot.height) {
    std::fprintf(stderr, "The shot %s is %lux%lu, its reference %s %lux%lu.\n", path.c_str(),
                 static_cast<unsigned long>(shot.width), static_cast<unsigned long>(shot.height), reference.c_str(),
                 static_cast<unsigned long>(expected.width), static_cast<unsigned long>(expected.height));
    return false;
  }
  std::size_t differing = 0;
  const video::Frame difference = DifferencePicture(shot, expected, differing);
  const std::string differencePath = DifferencePath(path);
  // Removal errors are ignored: a difference picture that never existed is the usual case.
  std::error_code ignored;
  if (differing == 0) {
    std::filesystem::remove(differencePath, ignored);  // a picture of an earlier run would mislead
    return true;
  }
  // A failed write only drops the path from the message below; the result is false either way.
  const bool written = video::SavePng(differencePath, difference);
  std::fprintf(stderr, "The shot %s differs from its reference %s in %zu pixels%s%s.\n", path.c_str(),
               reference.c_str(), differing, written ? "; they are marked in " : "",
               written ? differencePath.c_str() : "");
  return false;
}

}  // namespace

bool SaveScreenshot(const std::string& path) { return Save(video::LastPresentedFrame(), path); }

bool TakeShot(const std::string& path, const std::string& reference) {
  const video::Frame frame = video::LastPresentedFrame();
  if (!Save(frame, path)) return false;
  // An empty reference means the shot is only saved; the comparison runs only after a successful
  // save.
  return reference.empty() || ComparesEqual(frame, path, reference);
}

video::Frame DifferencePicture(const video::Frame& shot, const video::Frame& reference, std::size_t& differing) {
  video::Frame difference;
  difference.width = reference.width;
  difference.height = reference.height;
  difference.pixels.resize(reference.pixels.size());
  differing = 0;
  for (std::size_t i = 0; i < reference.pixels.size(); ++i) {
    // An index past the end of the shot's pixels counts as differing instead of reading out of
    // range.
    const bool same = i < shot.pixels.size() && shot.pixels[i] == reference.pixels[i];
    differing += !same;
    difference.pixels[i] = same ? Dimmed(reference.pixels[i]) : kDifferent;
  }
  return difference;
}

std::string DifferencePath(const std::string& shot) {
  const std::string extension = ".png";
  // The match is case-sensitive: "a/b.png" gives "a/b.diff.png", while "a/b.PNG" and "shot" get
  // ".diff.png" appended to the whole name.
  const bool png = shot.size() >= extension.size() &&
                   shot.compare(shot.size() - extension.size(), extension.size(), extension) == 0;
  return (png ? shot.substr(0, shot.size() - extension.size()) : shot) + ".diff.png";
}

}  // namespace game
