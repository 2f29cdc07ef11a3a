#include "graphics/TileCache.h"

#include <algorithm>
#include <cstdint>

#include "graphics/Renderer.h"
#include "graphics/Surface.h"
#include "graphics/Texture.h"
#include "graphics/TextureParts.h"

namespace tarn::graphics {
namespace {

// The side, in texels, up to which a texture holds repeats (and the largest cell it takes):
// large enough that a screen-sized box takes a few dozen quads, small enough that a texture
// costs little to make. Larger cells repeat few times on a screen and are drawn one by one.
constexpr int kSide = 256;
// Textures kept at most; the oldest goes first.
constexpr size_t kMostEntries = 64;

int PowerOfTwoAtLeast(int value) {
  int power = 1;
  while (power < value && power < (1 << 30)) power <<= 1;
  return power;
}

platform::video::RECT ToRECT(const misc::Rect<int>& r) {
  return {r.X, r.Y, r.X + r.Width, r.Y + r.Height};
}

bool Copy(IDirectDrawSurface7* to, const misc::Rect<int>& into, IDirectDrawSurface7* from,
          const misc::Rect<int>& source) {
  platform::video::RECT dest = ToRECT(into);
  platform::video::RECT src = ToRECT(source);
  return platform::video::SUCCEEDED(to->Blt(&dest, from, &src, 0, nullptr));
}

// Fills the texture along one axis (`down`: rows, else columns) from line `done` up to `end`,
// over `breadth` lines of the other axis, copying from line `from` on and doubling what is
// filled at each step: lines from `from` to `done` must repeat with a period that divides
// `done - from` (the cells made so far, or one line repeated).
bool Extend(IDirectDrawSurface7* target, bool down, int from, int done, int end, int breadth) {
  const auto lines = [down, breadth](int at, int count) {
    return down ? misc::Rect<int>(0, at, breadth, count) : misc::Rect<int>(at, 0, count, breadth);
  };
  while (done < end) {
    const int more = std::min(done - from, end - done);
    if (!Copy(target, lines(done, more), target, lines(from, more))) return false;
    done += more;
  }
  return true;
}

}  // namespace

struct CTileCache::Entry {
  std::vector<Piece> pieces;
  std::vector<std::uint64_t> changes;  // of each piece's surface when copied
  int cellWidth = 0;
  int cellHeight = 0;
  int across = 0;
  int down = 0;
  bool used = true;
  std::unique_ptr<CSurface> surface;
  CTexture texture;  // declared after the surface: it drops its use of it first

  ~Entry() {
    for (const Piece& piece : pieces) piece.surface->Release();
  }
  bool Holds(const std::vector<Piece>& p, int w, int h, int a, int d) const {
    return cellWidth == w && cellHeight == h && across == a && down == d && pieces == p;
  }
  bool OutOfDate() const {
    for (size_t i = 0; i < pieces.size(); ++i) {
      if (pieces[i].surface->Changes() != changes[i]) return true;
    }
    return false;
  }
};

CTileCache::CTileCache() = default;
CTileCache::~CTileCache() = default;

int CTileCache::MostRepeats(int cellSize) { return std::max(1, kSide / std::max(1, cellSize)); }

bool CTileCache::CollectPieces(const ITextureParts& picture, const misc::Rect<int>& cell,
                               std::vector<Piece>& pieces, int& format) {
  pieces.clear();
  std::int64_t area = 0;
  for (int i = 0; i < picture.GetPartCount(); ++i) {
    const TexturePart* part = picture.GetPart(i);
    CSurface* owner = part != nullptr ? part->surface : nullptr;
    IDirectDrawSurface7* surface = owner != nullptr ? owner->GetDDSurface() : nullptr;
    if (surface == nullptr || owner->GetWidth() <= 0 || owner->GetHeight() <= 0) {
      continue;
    }
    const misc::Rect<int> piece(part->destination.X, part->destination.Y, part->width,
                                part->height);
    const misc::Rect<int> cut = piece.GetIntersection(cell);
    if (cut.Width <= 0 || cut.Height <= 0) {
      continue;
    }
    if (pieces.empty()) {
      format = owner->GetFormat();
    } else if (owner->GetFormat() != format) {
      return false;  // one texture holds one pixel format
    }
    const misc::Rect<int> from(part->sourceX + cut.X - piece.X, part->sourceY + cut.Y - piece.Y,
                               cut.Width, cut.Height);
    const misc::Rect<int> to(cut.X - cell.X, cut.Y - cell.Y, cut.Width, cut.Height);
    for (const Piece& other : pieces) {
      const misc::Rect<int> placed(other.toX, other.toY, other.from.Width, other.from.Height);
      if (placed.IsIntersects(to)) {
        return false;  // overlapping parts are drawn over each other, not copied
      }
    }
    pieces.push_back(Piece{surface, from, to.X, to.Y});
    area += std::int64_t{cut.Width} * cut.Height;
  }
  return !pieces.empty() && area == std::int64_t{cell.Width} * cell.Height;
}

bool CTileCache::Fill(Entry& entry) {
  IDirectDrawSurface7* target = entry.surface->GetDDSurface();
  if (target == nullptr) {
    return false;
  }
  entry.changes.clear();
  for (const Piece& piece : entry.pieces) {
    entry.changes.push_back(piece.surface->Changes());
    const misc::Rect<int> into(piece.toX, piece.toY, piece.from.Width, piece.from.Height);
    if (!Copy(target, into, piece.surface, piece.from)) {
      return false;
    }
  }
  // The rest of the texture: repeats of the cell, or its last column and row repeated.
  const int width = static_cast<int>(target->Width());
  const int height = static_cast<int>(target->Height());
  return Extend(target, false, entry.across > 0 ? 0 : entry.cellWidth - 1, entry.cellWidth, width, entry.cellHeight) &&
         Extend(target, true, entry.down > 0 ? 0 : entry.cellHeight - 1, entry.cellHeight, height, width);
}

const ITextureParts* CTileCache::Find(CRenderer& renderer, const ITextureParts& picture,
                                      const misc::Rect<int>& cell, int across, int down) {
  int format = 0;
  if (cell.Width <= 0 || cell.Height <= 0 || cell.Width > kSide || cell.Height > kSide ||
      across < 0 || down < 0 || across > MostRepeats(cell.Width) ||
      down > MostRepeats(cell.Height) || !CollectPieces(picture, cell, m_Pieces, format)) {
    return nullptr;
  }
  for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
    Entry& entry = **it;
    if (!entry.Holds(m_Pieces, cell.Width, cell.Height, across, down)) {
      continue;
    }
    if (entry.OutOfDate() && !Fill(entry)) {
      m_Entries.erase(it);
      return nullptr;
    }
    entry.used = true;
    return &entry.texture;
  }
  MakeRoom();
  auto entry = std::make_unique<Entry>();
  entry->pieces = m_Pieces;
  for (const Piece& piece : entry->pieces) piece.surface->AddRef();
  entry->cellWidth = cell.Width;
  entry->cellHeight = cell.Height;
  entry->across = across;
  entry->down = down;
  // Power-of-two sides keep the texture coordinates exact in float.
  entry->surface = std::make_unique<CSurface>(PowerOfTwoAtLeast(std::max(across, 1) * cell.Width),
                                              PowerOfTwoAtLeast(std::max(down, 1) * cell.Height), format, 0);
  if (!renderer.CreateSurface(*entry->surface, false) || !Fill(*entry)) {
    return nullptr;
  }
  entry->texture = CTexture(entry->surface.get());
  m_Entries.push_back(std::move(entry));
  return &m_Entries.back()->texture;
}

void CTileCache::MakeRoom() {
  if (m_Entries.size() < kMostEntries) {
    return;
  }
  m_Entries.erase(std::remove_if(m_Entries.begin(), m_Entries.end(),
                                 [](const std::unique_ptr<Entry>& e) { return !e->used; }),
                  m_Entries.end());
  if (m_Entries.size() >= kMostEntries) {
    m_Entries.erase(m_Entries.begin());
  }
}

void CTileCache::EndFrame() {
  m_Entries.erase(std::remove_if(m_Entries.begin(), m_Entries.end(),
                                 [](const std::unique_ptr<Entry>& e) { return !e->used; }),
                  m_Entries.end());
  for (auto& entry : m_Entries) entry->used = false;
}

void CTileCache::Clear() { m_Entries.clear(); }

}  // namespace tarn::graphics
