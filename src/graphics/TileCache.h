#pragma once
// Device textures holding one cell of a picture repeated side by side, so that a box tiled
// from the cell is drawn with a few large quads rather than one quad per repeat. A texture
// is made again when the picture's pixels change, and dropped when a frame has not used it.
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/DeviceTypes.h"
#include "misc/Rect.h"

namespace tarn::graphics {

class CRenderer;
class ITextureParts;

class CTileCache {
 public:
  CTileCache();
  ~CTileCache();
  CTileCache(const CTileCache&) = delete;
  CTileCache& operator=(const CTileCache&) = delete;

  // The most repeats of a cell `cellSize` texels long that one texture holds along an axis.
  static int MostRepeats(int cellSize);

  // A one-part picture whose top-left holds the cell (a rectangle of `picture`) repeated
  // `across` x `down` times, texel for texel, 0 for an axis along which the cell is drawn
  // once; null when it cannot be made: a cell side above 256 texels or more repeats than
  // MostRepeats, a cell not covered once by the picture's parts or taken from surfaces of two
  // pixel formats, or no device surface. Past the repeats the texture goes on repeating the
  // cell, so that repeats join whichever of them a quad ends on; past a cell drawn once it
  // repeats the cell's last texels, so that filtering at the cell's far edge meets only the
  // cell, as at the edge of a picture.
  const ITextureParts* Find(CRenderer& renderer, const ITextureParts& picture,
                            const misc::Rect<int>& cell, int across, int down);
  // The end of a frame: drops the textures it did not use.
  void EndFrame();
  // Drops every texture (the device goes).
  void Clear();

 private:
  // A piece of the cell as one surface holds it.
  struct Piece {
    IDirectDrawSurface7* surface = nullptr;
    misc::Rect<int> from;  // in the surface
    int toX = 0;           // in the cell
    int toY = 0;
    bool operator==(const Piece& o) const {
      return surface == o.surface && from == o.from && toX == o.toX && toY == o.toY;
    }
  };
  struct Entry;

  static bool CollectPieces(const ITextureParts& picture, const misc::Rect<int>& cell,
                            std::vector<Piece>& pieces, int& format);
  static bool Fill(Entry& entry);
  void MakeRoom();

  std::vector<std::unique_ptr<Entry>> m_Entries;
  std::vector<Piece> m_Pieces;  // scratch of Find
};

}  // namespace tarn::graphics
