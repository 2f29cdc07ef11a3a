// Parses one generated settings file of a few MB with the engine's settings reader
// into a settings tree and with TinyXML into its DOM, and compares their speed.
#include <tinyxml.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "core/Settings.h"
#include "core/SettingsXmlReader.h"

namespace {

// Resource lists, GUI windows with nested widgets, named objects, entities and
// non-ASCII text, in the shape of a game's property files.
std::string MakeDocument(std::size_t targetBytes) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<properties>\n";
  for (int n = 0; xml.size() < targetBytes; ++n) {
    const std::string id = std::to_string(n);
    xml += "<Resources id=\"group_" + id + "\" load=\"true\">\n";
    for (int i = 0; i < 20; ++i) {
      const std::string k = id + "_" + std::to_string(i);
      xml += "  <image id=\"img_" + k + "\" file=\"images\\scenes\\scene_" + k +
             ".png\" rect=\"0 0 128 64\" frames=\"4\" delay=\"100\" />\n";
    }
    xml += "  <named_object name=\"font_" + id + "\"><font id=\"font_" + id +
           "\" file=\"fonts\\main.xml\" color=\"-16777216\" /></named_object>\n";
    xml += "  <sound id=\"snd_" + id + "\" file=\"sounds\\click.ogg\" volume=\"0.800\" stream=\"false\" />\n";
    xml += "</Resources>\n<window id=\"menu_" + id + "\" pos=\"512 384\" size=\"1024 768\">\n";
    for (int i = 0; i < 10; ++i) {
      xml += "  <widget type=\"button_widget\" id=\"b" + std::to_string(i) +
             "\" offset=\"10.500 20\" text=\"Caf\xC3\xA9 &amp; &quot;play&quot; &#x0A;\" layer=\"" +
             std::to_string(i) + "\">\n    <anchor left=\"true\" top=\"false\" />\n  </widget>\n";
    }
    xml += "  <!-- layout of the menu -->\n</window>\n";
  }
  return xml + "</properties>\n";
}

struct Timing {
  double parse = 1e9;  // best time to build the tree
  double total = 1e9;  // best time to build and destroy it
};

// Make builds a tree into a holder and reports success; destroying the holder
// destroys the tree.
template <class Holder, class Parse>
Timing Measure(int rounds, Parse parse, bool& ok) {
  Timing best;
  for (int i = 0; i < rounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    double parsed;
    {
      Holder holder;
      ok = parse(holder) && ok;
      parsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best.parse = std::min(best.parse, parsed);
    best.total = std::min(best.total, total);
  }
  return best;
}

// The reader alone, with callbacks that build nothing: the bound for building a tree.
struct NoTree {};
bool IgnoreElement(void*, tarn::core::SettingsXmlElement*, int) { return true; }
bool IgnoreAttribute(void*, tarn::core::SettingsXmlElement*, int, const char*, std::size_t, const char*, std::size_t,
                     bool) {
  return true;
}

}  // namespace

int main() {
  const std::string xml = MakeDocument(4u << 20);
  const double megabytes = static_cast<double>(xml.size()) / (1024.0 * 1024.0);
  bool ok = true;

  const Timing ours = Measure<tarn::core::CSettings>(
      7, [&](tarn::core::CSettings& tree) { return tree.ParseXml(xml.data(), xml.size()); }, ok);
  const Timing tiny = Measure<TiXmlDocument>(
      7, [&](TiXmlDocument& document) { return document.Parse(xml.c_str()), !document.Error(); }, ok);
  const Timing raw = Measure<NoTree>(
      7,
      [&](NoTree&) {
        return tarn::core::SettingsXmlParse(xml.data(), xml.size(), nullptr, IgnoreElement, IgnoreAttribute) == 1;
      },
      ok);
  if (!ok) {
    std::fprintf(stderr, "a parser rejected the generated document\n");
    return 1;
  }
  std::printf("document %.2f MB\n", megabytes);
  std::printf("figure settings_reader %.1f MB/s\n", megabytes / ours.parse);
  std::printf("figure tinyxml_reader %.1f MB/s\n", megabytes / tiny.parse);
  std::printf("ratio settings_reader %.3f\n", ours.parse / tiny.parse);
  std::printf("figure settings_reader_without_tree %.1f MB/s\n", megabytes / raw.parse);
  std::printf("ratio settings_reader_without_tree %.3f\n", raw.parse / tiny.parse);
  std::printf("figure settings_reader_with_teardown %.1f MB/s\n", megabytes / ours.total);
  std::printf("figure tinyxml_reader_with_teardown %.1f MB/s\n", megabytes / tiny.total);
  std::printf("ratio settings_reader_with_teardown %.3f\n", ours.total / tiny.total);
  return 0;
}
