/*
 * Builds the loading window's branding from an XML settings file. It loads the file's resource
 * list, lays out logo rows at once, holds single logos back and queues splash slides. Each update
 * fades the front slide in and out by the effect clock and then moves on to the next slide. When
 * the queue is empty, the held logos are added and the widget is done. A beta branding must also
 * have each slide's picture match its given CRC-32, or the application is shut down.
 */
#include "game/Branch.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <filesystem>
#include <system_error>

#include "app/Application.h"
#include "app/ResourceManager.h"
#include "core/Settings.h"
#include "game/EffectClock.h"
#include "graphics/Renderer.h"
#include "gui/ButtonWidget.h"
#include "log/SubSystemLogClient.h"
#include "misc/FilePak.h"
#include "misc/FileUtils.h"
#include "misc/MappedFileSystem.h"
#include "misc/NumberCast.h"
#include "platform/OpenLink.h"
#include "platform/Path.h"
#include "platform/Text.h"

namespace game {

using tarn::core::CSettingsGroup;
using tarn::graphics::Color;
using tarn::misc::FloatVector;

namespace {

// Makes a folder current for the lifetime of the object and then restores the previous one.
class CFolderScope {
 public:
  // Errors go to the error code and are ignored: a folder that cannot be entered leaves the
  // current one in place, and an empty folder changes nothing.
  explicit CFolderScope(const std::wstring& folder) {
    std::error_code error;
    m_Previous = std::filesystem::current_path(error);
    if (!folder.empty()) std::filesystem::current_path(tarn::platform::ToOsPath(folder), error);
  }
  ~CFolderScope() {
    std::error_code error;
    // An empty path means the previous folder could not be read, so nothing is restored.
    if (!m_Previous.empty()) std::filesystem::current_path(m_Previous, error);
  }
  CFolderScope(const CFolderScope&) = delete;
  CFolderScope& operator=(const CFolderScope&) = delete;

 private:
  std::filesystem::path m_Previous;
};

// The fallback is the starting value handed to the group's ReadInt, and it is put back when
// parsing throws, which also logs an error naming the value.
int ReadInt(const CSettingsGroup& group, const wchar_t* name, int fallback) {
  int value = fallback;
  try {
    group.ReadInt(name, value);
  } catch (const std::exception&) {
    tarn::core::GetLog().LogString(tarn::core::Error, L"Branding: the value \"" + std::wstring(name) + L"\" is not a number");
    value = fallback;
  }
  return value;
}

}  // namespace

// The alpha fades in linearly over the first showTime ms, holds at 255, then fades out over the
// last showTime ms. With time 1000 and showTime 200, t = 100 gives 127.5 before the cast and t =
// 500 gives 255. The fade-out starts at 800, so t = 900 gives 127.5 again. The clamp keeps the
// result in 0..255 when t runs past time.
int SlideAlpha(float t, int time, int showTime) {
  float alpha = 255.0f;
  if (t < static_cast<float>(showTime)) {
    alpha = t * 255.0f / static_cast<float>(showTime);
  } else if (const float fadeOut = static_cast<float>(time) - static_cast<float>(showTime); t > fadeOut) {
    alpha = 255.0f - (t - fadeOut) * 255.0f / static_cast<float>(showTime);
  }
  return std::clamp(tarn::misc::NumberCast<int>(alpha), 0, 255);
}

// The first logo sits at (x, y) without alignment, and later ones go right or left of it by the
// running sum of widths plus dx. Going right with x 10, dx 5 and widths 40, 30, 20 gives x offsets
// 10, 55 and 85. Going left, the first width is not counted and each logo's own width is added
// before it is placed, so x 10 gives 10, -25 and -45.
std::vector<FloatVector> LayOutLogoRow(const LogoRow& row, const std::vector<FloatVector>& sizes) {
  std::vector<FloatVector> offsets;
  // In 64 bits: the file's numbers may lie near the ends of int.
  long long total = 0;
  int firstHeight = 0;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const int width = tarn::misc::NumberCast<int>(sizes[i].X);
    if (i == 0) {
      firstHeight = tarn::misc::NumberCast<int>(sizes[i].Y);
      offsets.emplace_back(static_cast<float>(row.x), static_cast<float>(row.y));
      if (row.direction == LogoRow::DirectionRight) total += width;
      continue;
    }
    float x = 0.0f;
    if (row.direction == LogoRow::DirectionLeft) {
      total += width;
      x = static_cast<float>(row.x - total - row.dx);
    } else {
      x = static_cast<float>(row.x + total + row.dx);
      total += width;
    }
    float y = static_cast<float>(row.y);
    // Centre and bottom alignment are measured against the first logo's height.
    if (row.align == LogoRow::AlignCenter) y = (static_cast<float>(firstHeight) - sizes[i].Y) / 2.0f + y;
    if (row.align == LogoRow::AlignBottom) {
      y = static_cast<float>(static_cast<long long>(row.y) + firstHeight) - sizes[i].Y;
    }
    offsets.emplace_back(x, y);
  }
  return offsets;
}

namespace {

// The CRC-32 of a picture's bytes as the engine reads them: from the image pack when it holds
// the file, else from the disk; nothing when neither has it.
std::optional<std::uint32_t> PictureCrc(std::uint32_t crc, const std::wstring& file) {
  // crc is the seed, so a picture made of several files yields one CRC run across all of them. The
  // file name is taken relative to the current folder.
  if (file.empty()) return std::nullopt;
  const std::wstring fullName = tarn::misc::CurrentDirectoryPrefix() + file;
  tarn::misc::CFilePak& pak = tarn::misc::CFilePak::Instance();
  tarn::misc::CFilePak::FileView view;
  // The pack is asked first, so a packed copy wins over a file of the same name on disk.
  if (pak.IsOpen() && pak.GetFile(tarn::misc::PackName(fullName), view)) {
    return tarn::misc::UpdateCRC(crc, view.GetData(), view.GetSize());
  }
  tarn::misc::CMappedFile mapped;
  if (!tarn::misc::CMappedFileSystem::Open(fullName, mapped)) return std::nullopt;
  return tarn::misc::UpdateCRC(crc, mapped.GetData(), mapped.GetSize());
}

// The CRC-32 of every file of a resource-list picture, in order.
std::optional<std::uint32_t> PictureCrc(const CSettingsGroup& image) {
  // A single "file" value decides alone. Otherwise each child named "file" is folded in order,
  // seeded with the CRC so far, and the first one that cannot be read makes the whole result
  // empty. With no such child the result stays empty.
  if (image.IsValue(L"file")) return PictureCrc(0, image.GetValue(L"file"));
  std::optional<std::uint32_t> crc;
  for (const CSettingsGroup* piece = image.GetFirstChildRef(); piece; piece = piece->GetNextSiblingRef()) {
    if (piece->GetId() != L"file") continue;
    crc = PictureCrc(crc.value_or(0), piece->GetValue(L"path"));
    if (!crc) return crc;
  }
  return crc;
}

// A CRC as written: decimal (signed, as CalcFileCRC gives it, or not) or hexadecimal with "0x".
std::optional<std::uint32_t> ParseCrc(const std::wstring& text) {
  try {
    std::size_t used = 0;
    // Base 0 lets the prefix choose the base, and used must reach the end, so trailing text is
    // rejected. Values from INT32_MIN to UINT32_MAX pass and the cast wraps negatives, so -1 and
    // 4294967295 give the same CRC.
    const long long value = std::stoll(text, &used, 0);
    if (used != text.size() || value < INT32_MIN || value > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(value);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

CBranch::CBranch(const std::wstring& startFolder, const std::wstring& file, const std::wstring& branchId)
    : CWidget(L"branch", 0, 0), m_File(file), m_SplashImage(new tarn::gui::CImageWidget(L"", L"", 0, 0)) {
  // The start folder stays current until the constructor returns, so the branding file, its
  // resources and the picture checks are all read relative to it.
  CFolderScope folder(startFolder);
  tarn::core::CSettings settings;
  // A file that fails to load stops the game only when out_img_files exists in the start folder;
  // otherwise building goes on with whatever the settings hold.
  if (!settings.LoadXml(file)) {
    std::error_code error;
    if (std::filesystem::exists(tarn::platform::ToOsPath(L"out_img_files"), error)) {
      tarn::core::GetLog().LogString(tarn::core::Critical, L"Branding: \"" + tarn::platform::ToLogPath(file) + L"\" is missing or cannot be read; shutting down");
      if (tarn::core::g_Application) tarn::core::g_Application->Shutdown();
      // Returning here leaves the splash image unadded and no slide shown.
      return;
    }
  }
  Build(settings, branchId);
  AddWidget(m_SplashImage);
  ShowNextSlide();
}

CBranch::~CBranch() = default;

void CBranch::Build(const CSettingsGroup& root, const std::wstring& branchId) {
  const CSettingsGroup& top = root.GetFirstChild();
  // Whether the branding is beta depends only on the name of the root's first child.
  m_Beta = top.GetId() == L"Beta";
  // Resources load before the branch is read, so the logo and slide images named below can already
  // be found.
  if (const CSettingsGroup* resources = root.GetChildRef(L"Resources", true)) {
    if (tarn::core::g_Application && tarn::core::g_Application->GetResourceManager()) {
      tarn::core::g_Application->GetResourceManager()->LoadResources(*resources);
    }
  }
  const CSettingsGroup* branch = root.GetChildByAttributeRef(L"Branch", L"id", branchId, true);
  // Without a matching branch, this return also skips the beta check at the end.
  if (!branch) return;
  for (const CSettingsGroup* child = branch->GetFirstChildRef(); child; child = child->GetNextSiblingRef()) {
    // Logos inside a group are placed and added now; single logos wait in m_PendingLogos until the
    // splash has played.
    if (child->GetId() == L"LogosGroup") {
      LayOutGroup(*child);
    } else if (child->GetId() == L"Logo") {
      m_PendingLogos.push_back(CreateLogo(*child));
    } else if (child->GetId() == L"Splash") {
      Slide slide;
      child->ReadString(L"image", slide.image);
      slide.time = ReadInt(*child, L"time", 1000);
      slide.showTime = ReadInt(*child, L"show_time", 200);
      child->ReadString(L"crc", slide.crc);
      m_Slides.push_back(slide);
      // Nothing more loads before the splash has played, so a slide that cannot show is named
      // now (and so by --check), not only when its turn comes.
      if (!tarn::graphics::CImage(slide.image).GetTexture()) {
        ReportUnloaded(L"a slide", slide.image, L"the slide is skipped");
      }
    }
  }
  // This runs after all slides are queued, because the check walks m_Slides.
  if (m_Beta && !IsSplashUnaltered(root)) {
    tarn::core::GetLog().LogString(tarn::core::Critical,
                                   "Branding: the splash of a beta branding is missing or altered; shutting down");
    if (tarn::core::g_Application) tarn::core::g_Application->Shutdown();
  }
}

// A beta branding shows its splash unaltered: it has slides, and each names a picture of the
// branding's resource list whose files have the CRC-32 given with the slide.
bool CBranch::IsSplashUnaltered(const CSettingsGroup& root) const {
  // A beta branding with no slides fails, and the first slide that fails ends the check after one
  // log line.
  if (m_Slides.empty()) return false;
  const CSettingsGroup* resources = root.GetChildRef(L"Resources", true);
  for (const Slide& slide : m_Slides) {
    const CSettingsGroup* image =
        resources ? resources->GetChildByAttributeRef(L"image", L"id", slide.image, true) : nullptr;
    const std::optional<std::uint32_t> expected = ParseCrc(slide.crc);
    const std::optional<std::uint32_t> actual = image ? PictureCrc(*image) : std::nullopt;
    if (!expected || !actual || *expected != *actual) {
      const std::wstring found =
          actual ? L"the CRC " + std::to_wstring(*actual) : std::wstring(L"no picture that can be read");
      tarn::core::GetLog().LogString(tarn::core::Error, L"Branding: the beta splash \"" + slide.image + L"\" has " +
                                                            found + L", and its crc is \"" + slide.crc + L"\"");
      return false;
    }
  }
  return true;
}

void CBranch::ReportUnloaded(const std::wstring& what, const std::wstring& image,
                             const std::wstring& consequence) const {
  tarn::core::GetLog().LogString(tarn::core::Error, L"Branding: " + what + L" of \"" +
                                                        tarn::platform::ToLogPath(m_File) + L"\" names the image \"" +
                                                        image + L"\", which is not loaded; " + consequence);
}

// A logo with an address becomes a button registered in m_Links under its own pointer, which
// OnChildAction looks up; without an address it is a plain image. An unloaded image is logged, but
// the widget is still made.
tarn::gui::WidgetPtrT CBranch::CreateLogo(const CSettingsGroup& logo) {
  const std::wstring image = logo.GetValue(L"image");
  const std::wstring url = logo.GetValue(L"url");
  if (!tarn::graphics::CImage(image).GetTexture()) ReportUnloaded(L"a logo", image, L"the logo shows nothing");
  tarn::gui::WidgetPtrT widget;
  if (url.empty()) {
    widget = new tarn::gui::CImageWidget(image, L"", 0, 0);
  } else {
    widget = new tarn::gui::CButtonWidget(tarn::graphics::CImage(image), nullptr, L"", 0, 0);
    m_Links[widget.get()] = url;
  }
  widget->SetLayer(static_cast<std::uint32_t>(ReadInt(logo, L"layer", 0)));
  // An unset position and layer fall back to -1, -1 and 0, and LayOutGroup overwrites the offset
  // for grouped logos.
  widget->SetOffset(static_cast<float>(ReadInt(logo, L"x", -1)), static_cast<float>(ReadInt(logo, L"y", -1)));
  return widget;
}

void CBranch::LayOutGroup(const CSettingsGroup& group) {
  LogoRow row;
  row.x = ReadInt(group, L"x", -1);
  row.y = ReadInt(group, L"y", -1);
  row.dx = ReadInt(group, L"dx", -1);
  // Any align or direction word other than the ones checked keeps the top and rightward defaults.
  const std::wstring& align = group.GetValue(L"align");
  if (align == L"center") row.align = LogoRow::AlignCenter;
  if (align == L"bottom") row.align = LogoRow::AlignBottom;
  if (group.GetValue(L"direction") == L"left") row.direction = LogoRow::DirectionLeft;

  std::vector<tarn::gui::WidgetPtrT> logos;
  std::vector<FloatVector> sizes;
  // The search starts at the first "Logo" child and then walks all later siblings, skipping other
  // kinds. Sizes come from the created widgets, so a logo whose image did not load adds whatever
  // size its widget reports.
  for (const CSettingsGroup* logo = group.GetChildRef(L"Logo", true); logo; logo = logo->GetNextSiblingRef()) {
    if (logo->GetId() != L"Logo") continue;
    logos.push_back(CreateLogo(*logo));
    sizes.push_back(logos.back()->GetSize());
  }
  const std::vector<FloatVector> offsets = LayOutLogoRow(row, sizes);
  for (std::size_t i = 0; i < logos.size(); ++i) {
    logos[i]->SetOffset(offsets[i].X, offsets[i].Y);
    AddWidget(logos[i]);
  }
}

// Slides whose picture has no texture are dropped in a loop, so on return the front slide can be
// shown or the queue is empty. An empty queue lets the next DoUpdate finish the splash.
void CBranch::ShowNextSlide() {
  while (!m_Slides.empty()) {
    m_SplashImage->SetImage(m_Slides.front().image);
    // The first colour component is the one SlideAlpha sets in DoUpdate, so each slide starts at 0
    // and fades in from there.
    m_SplashImage->SetColor(Color(0, 255, 255, 255));
    if (!m_SplashImage->GetImage().GetTexture()) {
      m_Slides.pop_front();
      continue;
    }
    const auto size = m_SplashImage->GetImage().GetTextureSize();
    m_SplashImage->SetSize(static_cast<float>(size.X), static_cast<float>(size.Y));
    const tarn::graphics::CRenderer* renderer =
        tarn::core::g_Application ? tarn::core::g_Application->GetRenderer() : nullptr;
    if (renderer) {
      const auto area = renderer->GetSourceResolution();
      // The picture is centred in the renderer's source resolution: an 800 by 600 area and a 400
      // by 200 picture give the offset (200, 200). Without a renderer, the offset is left as it
      // was.
      m_SplashImage->SetOffset(static_cast<float>((area.X - size.X) / 2), static_cast<float>((area.Y - size.Y) / 2));
    }
    // The slide's clock starts only once a showable picture is set.
    m_SlideStart = EffectNow();
    return;
  }
}

void CBranch::OnChildAction(const std::wstring& action, tarn::gui::CWidget* sender) {
  // Only "pressed" from a widget in m_Links opens anything; other actions and children are
  // ignored.
  if (!sender || action != L"pressed") return;
  const auto link = m_Links.find(sender);
  if (link == m_Links.end()) return;
  if (!tarn::platform::OpenLink(link->second)) {
    tarn::core::GetLog().LogString(tarn::core::Error, L"Branding: could not open \"" + link->second +
                                           L"\" (only http, https and mailto addresses are opened)");
  }
}

void CBranch::DoDraw(tarn::graphics::CRenderer& renderer) {
  // While the splash plays, the renderer colour is reset before the children draw. Once the splash
  // is done, the colour is left as the renderer has it.
  if (!m_Done) renderer.SetColor(Color(255, 255, 255, 255));
  CWidget::DoDraw(renderer);
}

void CBranch::DoUpdate() {
  // The base update runs first, even after the splash is done.
  CBaseWidget::DoUpdate();
  if (m_Done) return;
  // Finishing happens once: the held logos join, the splash goes fully transparent and m_Done
  // stops further work.
  if (m_Slides.empty()) {
    for (const auto& logo : m_PendingLogos) AddWidget(logo);
    m_PendingLogos.clear();
    m_SplashImage->SetColor(Color(0, 0, 0, 0));
    m_Done = true;
    return;
  }
  const Slide& slide = m_Slides.front();
  const float t = EffectNow() - m_SlideStart;
  // Expiry is checked before the alpha, so a slide never draws past its time, and the next slide
  // begins with a fresh start time.
  if (t >= static_cast<float>(slide.time)) {
    m_Slides.pop_front();
    ShowNextSlide();
    return;
  }
  m_SplashImage->SetColor(Color(SlideAlpha(t, slide.time, slide.showTime), 255, 255, 255));
}

void CBranch::SetParent(tarn::gui::CBaseWidget* parent) {
  CWidget::SetParent(parent);
  if (!parent) return;
  // The branding covers its parent's whole area from the top-left corner; a null parent only
  // detaches it.
  SetOffset(0.0f, 0.0f);
  SetSize(parent->GetSize().X, parent->GetSize().Y);
}

}  // namespace game
