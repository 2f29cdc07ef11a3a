#include "app/ResourceLists.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

#include "app/ResourceManager.h"
#include "core/Settings.h"
#include "core/SettingsGroup.h"
#include "graphics/AnimatedTexture.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Surface.h"
#include "log/SubSystemLogClient.h"
#include "misc/FilePak.h"
#include "misc/NumberCast.h"
#include "platform/ImageLimits.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "sound/AudioManager.h"

namespace tarn::core {
namespace {

using graphics::CAnimatedTexture;
using graphics::CFont;
using graphics::CSurface;
using graphics::CTexture;

// Splits at every separator, keeping empty pieces.
std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator) {
  std::vector<std::wstring> pieces;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::wstring::npos; start = at + 1)
    pieces.push_back(text.substr(start, at - start));
  pieces.push_back(text.substr(start));
  return pieces;
}

// The leading number of the text, 0 when there is none ("x" reads as 0).
int LeadingInt(const std::wstring& text) {
  const double value = std::wcstod(text.c_str(), nullptr);
  return misc::NumberCast<int>(std::trunc(value));
}

// Scans up to count integers separated by blanks; the first that does not scan ends the scan
// and leaves it and the rest unchanged.
void ScanInts(const std::wstring& text, int* out, int count) {
  const wchar_t* at = text.c_str();
  for (int i = 0; i < count; ++i) {
    wchar_t* end = nullptr;
    const long value = std::wcstol(at, &end, 10);
    if (end == at) return;
    out[i] = misc::ClampToInt(value);
    at = end;
  }
}

bool Contains(const std::wstring& text, const wchar_t* word) {
  return text.find(word) != std::wstring::npos;
}

// The "flags" of the enclosing element when it has that id.
std::wstring EnclosingFlags(const CSettingsGroup& element, const wchar_t* enclosingId) {
  const CSettingsGroup* parent = element.GetParent();
  return parent && parent->GetId() == enclosingId ? parent->GetValue(L"flags") : std::wstring();
}

// The keys that each kind of entry reads.
const std::vector<std::wstring>& KeysOf(const std::wstring& kind) {
  static const std::vector<std::wstring> image{L"id", L"file", L"cols", L"rows", L"anim_type", L"frame_delay",
                                               L"frame_map"};
  static const std::vector<std::wstring> font{L"id", L"color", L"file", L"image"};
  static const std::vector<std::wstring> sound{L"id",     L"file",     L"group_template", L"max_concurrent_sound_play",
                                               L"balance", L"volume",  L"priority",       L"repeat",
                                               L"concurrent_sound_play_delay", L"speed"};
  return kind == L"image" ? image : kind == L"font" ? font : sound;
}

// Logs that an entry lacks a key it needs, with the keys it has that its kind does not read:
// as often as not the needed key, misspelt.
void ReportMissingKey(const CSettingsGroup& entry, const wchar_t* key, const wchar_t* consequence) {
  const std::vector<std::wstring>& known = KeysOf(entry.GetId());
  std::wstring unread;
  for (unsigned i = 0; i < entry.EnumAttributes(); ++i) {
    const std::wstring& name = entry.GetAttribute(i);
    if (std::find(known.begin(), known.end(), name) == known.end()) unread += (unread.empty() ? L"" : L", ") + name;
  }
  GetLog().LogFormat(Error, L"<%s id=\"%s\"> has no %s: %s%s%s%s", entry.GetId(), entry.GetValue(L"id"), key,
                     consequence, unread.empty() ? L"" : L" (it has ", unread,
                     unread.empty() ? L"" : std::wstring(L", which no ") + entry.GetId() + L" entry reads)");
}

std::wstring FullPath(const std::wstring& relative) {
  return misc::CurrentDirectoryPrefix() + relative;
}

// The parts of the assembled picture and its size; false when it has nothing to show.
// One picture file of an image entry; a file that cannot be loaded is logged with the entry and
// what is left out (the entry, or only the piece).
CSurface* LoadPictureFile(CResourceManager& resources, const CSettingsGroup& entry, const std::wstring& file,
                          bool mipmaps, bool onDemand, const wchar_t* leftOut) {
  CLogReasonCapture reason;
  CSurface* surface = resources.LoadSurface(FullPath(file), mipmaps, onDemand);
  if (!surface) {
    const std::wstring why = reason.TakeReason();
    GetLog().LogFormat(Error, L"The image \"%s\" cannot load its picture \"%s\": %s is left out%s%s%s",
                       entry.GetValue(L"id"), platform::ToLogPath(file), leftOut, why.empty() ? L"" : L" (", why,
                       why.empty() ? L"" : L")");
  }
  return surface;
}

// Whether every number lies within a side of the largest picture the program takes, so that a
// piece's sums (its right edge, the texture's size) cannot overflow.
bool IsWithinAnyPicture(const int* values, int count) {
  return std::all_of(values, values + count, [](int value) {
    return value >= -platform::kMaxImageSide && value <= platform::kMaxImageSide;
  });
}

bool LoadPicture(CResourceManager& resources, const CSettingsGroup& entry, bool mipmaps,
                 bool onDemand, std::vector<CTexture::Part>& parts, int& width, int& height) {
  const std::wstring& file = entry.GetValue(L"file");
  if (!file.empty()) {
    CSurface* surface = LoadPictureFile(resources, entry, file, mipmaps, onDemand, L"it");
    if (!surface) return false;
    width = surface->GetWidth();
    height = surface->GetHeight();
    parts.emplace_back(surface, 0, 0, width, height, misc::Vector<int>(0, 0));
    return true;
  }
  width = height = 0;
  if (!entry.GetChildRef(L"file")) ReportMissingKey(entry, L"file", L"it shows nothing");
  for (const CSettingsGroup* piece = entry.GetFirstChildRef(); piece;
       piece = piece->GetNextSiblingRef()) {
    if (piece->GetId() != L"file") continue;
    CSurface* surface = LoadPictureFile(resources, entry, piece->GetValue(L"path"), mipmaps, onDemand, L"the piece");
    if (!surface) continue;
    int source[4] = {0, 0, surface->GetWidth(), surface->GetHeight()};
    int offset[2] = {0, 0};
    if (piece->IsValue(L"rect")) ScanInts(piece->GetValue(L"rect"), source, 4);
    if (piece->IsValue(L"src_offset")) ScanInts(piece->GetValue(L"src_offset"), offset, 2);
    if (!IsWithinAnyPicture(source, 4) || !IsWithinAnyPicture(offset, 2)) {
      GetLog().LogFormat(Error,
                         L"The image \"%s\" places its piece \"%s\" beyond %d pixels (rect \"%s\", src_offset "
                         L"\"%s\"): the piece is left out",
                         entry.GetValue(L"id"), platform::ToLogPath(piece->GetValue(L"path")),
                         static_cast<int>(platform::kMaxImageSide), piece->GetValue(L"rect"),
                         piece->GetValue(L"src_offset"));
      continue;
    }
    parts.emplace_back(surface, source[0], source[1], source[2], source[3],
                       misc::Vector<int>(offset[0], offset[1]));
    width = std::max(width, offset[0] + source[2]);
    height = std::max(height, offset[1] + source[3]);
  }
  return true;
}

// More frames than any animation needs; cols x rows beyond it is a mistake in the list.
constexpr int kMaxFrames = 65536;

std::vector<float> FrameDelays(const std::wstring& text, int frames) {
  std::vector<std::wstring> pieces = Split(text, L',');
  pieces.resize(static_cast<size_t>(frames), pieces.back());
  std::vector<float> delays;
  for (const std::wstring& piece : pieces)
    delays.push_back(static_cast<float>(std::wcstod(piece.c_str(), nullptr)));
  return delays;
}

std::vector<unsigned> FrameMap(const std::wstring& text, int frames) {
  std::vector<unsigned> map;
  if (text.empty()) {
    for (int f = 0; f < frames; ++f) map.push_back(static_cast<unsigned>(f));
    return map;
  }
  for (const std::wstring& piece : Split(text, L',')) {
    const int index = LeadingInt(piece);
    if (index >= 0 && index < frames) map.push_back(static_cast<unsigned>(index));
  }
  return map;
}

// The parts of the picture that fall into the cell, cut to it and placed relative to it.
std::vector<CTexture::Part> CutCell(const std::vector<CTexture::Part>& parts,
                                    const misc::Rect<int>& cell) {
  std::vector<CTexture::Part> cut;
  for (const CTexture::Part& part : parts) {
    const misc::Rect<int> common = part.GetDestinationRect().GetIntersection(cell);
    if (common.Width <= 0 || common.Height <= 0) continue;
    CTexture::Part piece = part;
    piece.sourceX += common.X - part.destination.X;
    piece.sourceY += common.Y - part.destination.Y;
    piece.width = common.Width;
    piece.height = common.Height;
    piece.destination = misc::Vector<int>(common.X - cell.X, common.Y - cell.Y);
    cut.push_back(std::move(piece));
  }
  return cut;
}

bool BuildTexture(CResourceManager& resources, const CSettingsGroup& entry,
                  CAnimatedTexture& texture) {
  const std::wstring flags = EnclosingFlags(entry, L"group");
  std::vector<CTexture::Part> parts;
  int width = 0;
  int height = 0;
  if (!LoadPicture(resources, entry, Contains(flags, L"mipmaps"), Contains(flags, L"load_on_demand"),
                   parts, width, height))
    return false;
  int cols = std::max(entry.GetInt(L"cols"), 1);
  int rows = std::max(entry.GetInt(L"rows"), 1);
  const long long frameCount = static_cast<long long>(cols) * rows;
  if (frameCount > kMaxFrames) {
    GetLog().LogFormat(Error, L"The image \"%s\" asks for %s frames (cols x rows), more than %d: it is one frame",
                       entry.GetValue(L"id"), std::to_wstring(frameCount), kMaxFrames);
    cols = rows = 1;
  }
  const int frameWidth = width / cols;
  const int frameHeight = height / rows;
  const std::wstring& animType = entry.GetValue(L"anim_type");
  texture.SetSize(frameWidth, frameHeight);
  if ((cols < 2 && rows < 2) || animType == L"none") {
    texture.GetFrames().push_back({CTexture::FromParts(parts), 0.0f});
    texture.UpdateAnimTime();
    return true;
  }
  const int frames = cols * rows;
  const std::vector<float> delays = FrameDelays(entry.GetValue(L"frame_delay"), frames);
  std::vector<unsigned> map = FrameMap(entry.GetValue(L"frame_map"), frames);
  // Both leave an animation that never shows a pixel; say so, as nothing else would.
  if (frameWidth == 0 || frameHeight == 0) {
    GetLog().LogFormat(Warning,
                       L"The image \"%s\" cuts its %ix%i picture into %ix%i frames: every frame is empty",
                       entry.GetValue(L"id"), width, height, cols, rows);
  }
  if (map.empty()) {
    GetLog().LogFormat(Warning,
                       L"The image \"%s\" has a frame_map \"%s\" that names none of its %i frames: it shows nothing",
                       entry.GetValue(L"id"), entry.GetValue(L"frame_map"), frames);
  }
  if (animType == L"once") {
    texture.SetOnce(true);
  } else {
    if (Contains(animType, L"backward")) std::reverse(map.begin(), map.end());
    if (Contains(animType, L"pingpong") && map.size() > 2) {
      // The way back, without the two ends (a range of the map is not inserted into itself).
      const std::vector<unsigned> back(map.rbegin() + 1, map.rend() - 1);
      map.insert(map.end(), back.begin(), back.end());
    }
  }
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) {
      const misc::Rect<int> cell(col * frameWidth, row * frameHeight, frameWidth, frameHeight);
      // The frame spans its whole cell, also where no piece of the picture covers it.
      texture.GetFrames().push_back({CTexture::FromParts(CutCell(parts, cell),
                                                         misc::Rect<int>(0, 0, frameWidth, frameHeight)),
                                     delays[static_cast<size_t>(row * cols + col)]});
    }
  }
  texture.GetFrameMap() = std::move(map);
  texture.UpdateAnimTime();
  return true;
}

using KerningT = std::map<std::uint16_t, std::map<std::uint16_t, int>>;

KerningT ReadKerning(const CSettingsGroup& metrics) {
  KerningT kerning;
  const std::wstring& pairsText = metrics.GetValue(L"KernPairs");
  if (pairsText.empty()) return kerning;
  const std::vector<std::wstring> pairs = Split(pairsText, L' ');
  std::vector<std::wstring> data = Split(metrics.GetValue(L"KernData"), L' ');
  data.resize(pairs.size());
  for (size_t i = 0; i < pairs.size(); ++i) {
    const std::wstring& pair = pairs[i];
    if (pair.size() < 2 || static_cast<std::uint32_t>(pair[0]) > 0xFFFF ||
        static_cast<std::uint32_t>(pair[1]) > 0xFFFF)
      continue;
    kerning[static_cast<std::uint16_t>(pair[1])][static_cast<std::uint16_t>(pair[0])] =
        LeadingInt(data[i]);
  }
  return kerning;
}

// One "Char" group as a glyph; false (logged) when its code or width does not convert.
bool ReadGlyph(const CSettingsGroup& group, const CFont& font, std::uint16_t& code,
               CFont::CharInfo& glyph) {
  const std::wstring& text = group.GetValue(L"Code");
  bool valid = text.size() <= 1 && (text.empty() || static_cast<std::uint32_t>(text[0]) <= 0xFFFF);
  if (valid) {
    try {
      glyph.Width = group.GetInt(L"Width");
    } catch (const std::exception&) {
      valid = false;
    }
  }
  if (!valid) {
    GetLog().LogFormat(Error, L"Font '%s': character \"%s\" skipped, its Code or Width is not valid",
                       font.Name, text);
    return false;
  }
  code = text.empty() ? 0 : static_cast<std::uint16_t>(text[0]);
  int corners[4] = {0, 0, 0, 0};
  ScanInts(group.GetValue(L"Rect"), corners, 4);
  glyph.Rect = misc::Rect<int>(corners[0], corners[1], std::int64_t{corners[2]} - corners[0],
                               std::int64_t{corners[3]} - corners[1] + 1);
  return true;
}

void ReadMetrics(const CSettingsGroup& metrics, CFont& font) {
  int padding[4] = {font.Padding.Left, font.Padding.Top, font.Padding.Right, font.Padding.Bottom};
  ScanInts(metrics.GetValue(L"Padding"), padding, 4);
  font.Padding = {padding[0], padding[2], padding[1], padding[3]};
  metrics.ReadInt(L"Space", font.SpaceWidth);
  metrics.ReadInt(L"PixHeight", font.PixHeight);
  // Metrics beyond int's range (a damaged file) stop at its ends rather than wrap round.
  const std::int64_t height = std::int64_t{font.PixHeight} - font.Padding.Top - font.Padding.Bottom;
  font.PixHeight = misc::ClampToInt(height);
  metrics.ReadInt(L"Baseline", font.Baseline);
  const std::int64_t baseline = std::int64_t{font.PixHeight} - font.Baseline;
  font.Baseline = misc::ClampToInt(baseline);
  if (font.PixHeight != height || font.Baseline != baseline) {
    GetLog().LogFormat(Warning, L"Font '%s': its line height or baseline, worked out of PixHeight, Baseline and Padding, "
                                L"lies beyond the numbers a font can hold and stops at their end", font.Name);
  }
  // Text is drawn in lines of this height, so none of it would show, and nothing else says why.
  if (font.PixHeight <= 0) {
    GetLog().LogFormat(Warning, L"Font '%s': PixHeight less the top and bottom padding leaves its lines %i pixels "
                                L"high: its text shows nothing", font.Name, font.PixHeight);
  }
  metrics.ReadInt(L"SymbolGap", font.SymbolGap);
  metrics.ReadInt(L"LineGap", font.LineSpacing);
}

bool LoadSound(sound::CAudioManager* audio, const CSettingsGroup& entry) {
  const std::wstring& id = entry.GetValue(L"id");
  const bool onDemand = Contains(EnclosingFlags(entry, L"sound_group"), L"load_on_demand");
  // Every key converts before the type is made, so a bad one leaves no half-set type.
  const int maxConcurrent = entry.GetInt(L"max_concurrent_sound_play");
  const float balance = entry.GetFloat(L"balance");
  const float volume = entry.GetFloat(L"volume");
  const int priority = entry.GetInt(L"priority");
  const int repeat = entry.GetInt(L"repeat");
  const float delay = entry.GetFloat(L"concurrent_sound_play_delay");
  const float speed = entry.GetFloat(L"speed");
  if (entry.GetValue(L"file").empty()) {
    ReportMissingKey(entry, L"file", L"it is left out");
    return false;
  }
  if (entry.GetValue(L"group_template").empty())
    GetLog().LogFormat(Error, L"Sound '%s' names no group_template: it belongs to no volume group, so no volume "
                           L"setting of the options reaches it", id);
  std::wstring failure;  // why a file that is there is no sound, said here with the entry
  if (!audio || !audio->LoadSound(id, entry.GetValue(L"group_template"), entry.GetValue(L"file"),
                                  maxConcurrent, onDemand, &failure)) {
    GetLog().LogFormat(Error, L"Cannot load sound '%s' (file \"%s\")%s%s", id,
                       platform::ToLogPath(entry.GetValue(L"file")), failure.empty() ? L"" : L": ", failure);
    return false;
  }
  audio->SetBalance(id, balance, 0.0f, 0.0f);
  audio->SetVolume(id, volume, 0.0f, 0.0f);
  audio->SetPriority(id, priority);
  audio->SetRepeatCount(id, repeat);
  audio->SetConcurrentSoundPlayDelay(id, delay);
  audio->SetSpeed(id, speed);
  return true;
}

// True when the entry could be loaded and is registered now.
bool LoadNewEntry(CResourceManager& resources, sound::CAudioManager* audio, const CSettingsGroup& element,
                  const std::wstring& id) {
  const std::wstring& kind = element.GetId();
  if (kind == L"image") {
    CAnimatedTexture texture;
    return BuildTexture(resources, element, texture) && resources.AddTexture(id, std::move(texture));
  }
  if (kind == L"font") {
    CFont font;
    return LoadFont(resources, element, font) && resources.AddFont(id, std::move(font));
  }
  return LoadSound(audio, element);
}

// Whether the id of an entry's kind is registered.
bool IsTaken(CResourceManager& resources, sound::CAudioManager* audio, const CSettingsGroup& element,
             const std::wstring& id) {
  const std::wstring& kind = element.GetId();
  return kind == L"image" ? resources.GetTexture(id) != nullptr
         : kind == L"font" ? resources.GetFont(id) != nullptr
                           : audio && audio->IsSound(id);
}

// An entry whose id is registered already: no mistake when it is the entry that registered it
// (its list is loaded again).
bool IsLoaded(CResourceManager& resources, sound::CAudioManager* audio, const CSettingsGroup& element,
              const std::wstring& id) {
  const std::wstring& kind = element.GetId();
  const bool loaded = IsTaken(resources, audio, element, id);
  if (loaded && !resources.IsRememberedEntry(element)) {
    const wchar_t* name = kind == L"image" ? L"Texture" : kind == L"font" ? L"Font" : L"Sound";
    GetLog().LogFormat(Warning, L"%s \"%s\" already loaded. (Another <%s id=\"%s\"> is left out.)", name, id, kind, id);
  }
  return loaded;
}

// An entry that failed has said why: loading its list again tries it once more without a word,
// so that a file the author has put right since is taken.
void RetryLeftOut(CResourceManager& resources, sound::CAudioManager* audio, const CSettingsGroup& element,
                  const std::wstring& id) {
  if (IsTaken(resources, audio, element, id)) return;
  CLogReasonCapture quiet;
  bool loaded = false;
  try {
    loaded = LoadNewEntry(resources, audio, element, id);
  } catch (const std::exception&) {
    // A value that is no number stays so; it was said the first time.
  }
  if (!loaded) {
    quiet.TakeReason();
    return;
  }
  resources.ForgetLeftOut(element);
  resources.RememberEntry(element);
}

void LoadEntry(CResourceManager& resources, sound::CAudioManager* audio,
               const CSettingsGroup& element, const std::wstring& id) {
  if (resources.IsLeftOutEntry(element)) {
    RetryLeftOut(resources, audio, element, id);
    return;
  }
  if (IsLoaded(resources, audio, element, id)) return;
  if (LoadNewEntry(resources, audio, element, id))
    resources.RememberEntry(element);
  else
    resources.RememberLeftOut(element);
}

}  // namespace

namespace {

bool BuildFont(CResourceManager& resources, const CSettingsGroup& entry, CFont& font) {
  font.Name = entry.GetValue(L"id");
  if (entry.IsValue(L"color")) font.Color = graphics::ParseColor(entry.GetValue(L"color"));
  CSettings properties;
  const std::wstring& file = entry.GetValue(L"file");
  if (file.empty()) {
    ReportMissingKey(entry, L"file", L"it is left out");
    return false;
  }
  if (entry.GetValue(L"image").empty()) {
    ReportMissingKey(entry, L"image", L"it is left out");
    return false;
  }
  if (!properties.LoadXml(FullPath(file))) {
    GetLog().LogFormat(Error, L"Cannot find '%s' font's properties file '%s'", font.Name, platform::ToLogPath(file));
    return false;
  }
  const std::wstring& image = entry.GetValue(L"image");
  font.Texture = resources.GetTexture(image);
  if (!font.Texture) {
    GetLog().LogFormat(Error, L"Cannot find '%s' font's texture '%s'", font.Name, image);
    return false;
  }
  const CSettingsGroup& data = properties.GetChild(L"data");
  const CSettingsGroup& metrics = data.GetChild(L"Font");
  KerningT kerning = ReadKerning(metrics);
  int chars = 0;
  for (const CSettingsGroup* c = data.GetFirstChildRef(); c; c = c->GetNextSiblingRef()) {
    if (c->GetId() != L"Char") continue;
    ++chars;
    std::uint16_t code = 0;
    CFont::CharInfo glyph;
    if (!ReadGlyph(*c, font, code, glyph)) continue;
    const auto found = kerning.find(code);
    if (found != kerning.end()) glyph.Kerning = found->second;
    font.Glyphs[code] = std::move(glyph);
  }
  // A misspelt or misplaced Char element leaves a font that draws only blanks, and nothing else says why.
  if (chars == 0)
    GetLog().LogFormat(Warning, L"Font '%s': its properties file '%s' has no <Char> element under <data>: its text "
                                L"shows nothing", font.Name, platform::ToLogPath(file));
  ReadMetrics(metrics, font);
  return font.BuildCharTable();
}

}  // namespace

bool LoadFont(CResourceManager& resources, const CSettingsGroup& entry, CFont& font) {
  try {
    return BuildFont(resources, entry, font);
  } catch (const std::exception& error) {
    GetLog().LogFormat(Error, L"Font '%s' skipped: %S", entry.GetValue(L"id"),
                       error.what());
    return false;
  }
}

void LoadResources(CResourceManager& resources, sound::CAudioManager* audio,
                   const CSettingsGroup& group) {
  for (const CSettingsGroup* child = group.GetFirstChildRef(); child;
       child = child->GetNextSiblingRef()) {
    if (child->GetFirstChildRef()) LoadResources(resources, audio, *child);
    LoadResource(resources, audio, *child);
  }
}

void LoadResource(CResourceManager& resources, sound::CAudioManager* audio,
                  const CSettingsGroup& element) {
  const std::wstring& id = element.GetValue(L"id");
  const std::wstring& kind = element.GetId();
  const bool entry = kind == L"image" || kind == L"font" || kind == L"sound";
  if (id.empty()) {
    // Nothing can name an entry without an id: it would be lost without a word.
    if (entry)
      GetLog().LogFormat(Warning, L"<%s file=\"%s\"> has no id: it is left out", kind, element.GetValue(L"file"));
    return;
  }
  if (!entry) {
    // A misspelt entry: an element with an id and a file that no loader reads.
    if (element.IsValue(L"file"))
      GetLog().LogFormat(Warning, L"<%s id=\"%s\" file=\"%s\"> is no image, font or sound entry: it is left out",
                         kind, id, element.GetValue(L"file"));
    return;
  }
  resources.IncrementLoadedCount();
  try {
    LoadEntry(resources, audio, element, id);
  } catch (const std::exception& error) {
    GetLog().LogFormat(Error, L"Resource %s \"%s\" skipped: %S", kind, id,
                       error.what());
    resources.RememberLeftOut(element);
  }
}

}  // namespace tarn::core
