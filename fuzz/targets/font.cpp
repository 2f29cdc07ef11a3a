// Font properties files with their glyph data: a font entry over the input builds a font
// on a headless renderer's texture, or is refused, and a built font measures any text.
#include "FuzzSupport.h"
#include "HeadlessGame.h"
#include "app/ResourceLists.h"
#include "core/Settings.h"
#include "graphics/Font.h"
#include "misc/imagelib/ImageData.h"
#include "support/HeadlessResources.h"

namespace {

// A 64 x 64 picture the font's glyphs are cut from, written once as the texture "glyphs".
tarn::core::test::HeadlessResources& Resources() {
  static tarn::core::test::HeadlessResources resources;
  static const bool loaded = [] {
    tarn::fuzz::WriteFile("properties/glyphs.xml",
                          "<?xml version=\"1.0\"?><Resources><image id=\"glyphs\" file=\"pics\\glyphs.gif\"/>"
                          "</Resources>");
    tarn::fuzz::WriteFile("pics/glyphs.gif", tarn::fuzz::TwoColourGif());
    tarn::core::CSettings list;
    list.LoadXml(L"properties\\glyphs.xml");
    resources.manager->LoadResources(list.GetFirstChild());
    return true;
  }();
  (void)loaded;
  return resources;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& resources = Resources();
  tarn::fuzz::WriteFile("fonts/font.xml", data, size);
  tarn::core::CSettingsGroup entry(L"font");
  entry.AddValue(L"id", L"fuzzed");
  entry.AddValue(L"file", L"fonts\\font.xml");
  entry.AddValue(L"image", L"glyphs");
  tarn::graphics::CFont font;
  if (tarn::core::LoadFont(*resources.manager, entry, font)) {
    font.GetStringWidth(L"The quick brown fox \u00e9\u20ac\n\U0001F600 AV");
    for (const auto& [code, glyph] : font.Glyphs) font.FindGlyph(code);
  }
  return 0;
}
