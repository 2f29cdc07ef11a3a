// The renderer's drawing operations: vertices in source coordinates are mapped through the
// current matrix and the letterbox, clipped against the current clip polygon and batched.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "graphics/GraphicsHost.h"
#include "graphics/Renderer.h"
#include "graphics/Surface.h"
#include "graphics/TextRenderHook.h"
#include "graphics/TextureParts.h"
#include "graphics/TileCache.h"
#include "log/LogLevel.h"
#include "log/SubSystemLogClient.h"
#include "misc/Geometry.h"
#include "misc/NumberCast.h"

namespace tarn::graphics {
namespace {

constexpr uint32_t kLineList = 2;
// The fewest repeats of a texture-box piece ever drawn, however small the back buffer (or
// before its size is known): a piece is left out only above both this and its pixels.
constexpr double kMostBoxPiecesUnsized = 1 << 20;
constexpr uint32_t kTriangleList = 4;

float Clamp01(float value) { return std::min(1.0f, std::max(0.0f, value)); }

// The plane value = a*x + b*y + c through three points, or the first value when the triangle
// has no area.
struct Plane {
  float a = 0.0f;
  float b = 0.0f;
  float c = 0.0f;
  float At(float x, float y) const { return a * x + b * y + c; }
};

Plane PlaneThrough(const StandardVertex* t, float StandardVertex::*value) {
  const float dx1 = t[1].x - t[0].x;
  const float dy1 = t[1].y - t[0].y;
  const float dx2 = t[2].x - t[0].x;
  const float dy2 = t[2].y - t[0].y;
  const float det = dx1 * dy2 - dx2 * dy1;
  Plane plane;
  if (det == 0.0f || !std::isfinite(det)) {
    plane.c = t[0].*value;
    return plane;
  }
  const float d1 = t[1].*value - t[0].*value;
  const float d2 = t[2].*value - t[0].*value;
  plane.a = (d1 * dy2 - d2 * dy1) / det;
  plane.b = (d2 * dx1 - d1 * dx2) / det;
  plane.c = t[0].*value - plane.a * t[0].x - plane.b * t[0].y;
  return plane;
}

// A source rectangle whose far edge lies past the range of int (only a script asks for one)
// draws nothing: its tile positions could not be computed.
bool FitsInt(std::int64_t value) {
  return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

}  // namespace

misc::Matrix<float> CRenderer::Composite() const {
  return m_States->GetMatrix() * m_Letterbox;
}

uint32_t CRenderer::VertexColor(const Color& color) const {
  const uint32_t packed = (color * m_States->GetColor()).ToARGB();
  return packed < 0x1000000u ? 0u : packed;
}

void CRenderer::TransformAndClip(std::vector<StandardVertex>& vertices) {
  const misc::Matrix<float> composite = Composite();
  for (StandardVertex& v : vertices) {
    misc::Vector<float> p(v.x, v.y);
    p *= composite;
    v.x = p.X - 0.5f;
    v.y = p.Y - 0.5f;
  }
  if (!m_States->HasClip()) {
    return;
  }
  if (m_States->GetClip().empty()) {
    vertices.clear();
    return;
  }
  if (vertices.size() >= 3) {
    ClipTriangles(vertices);
  }
}

void CRenderer::ClipTriangles(std::vector<StandardVertex>& vertices) {
  const ClipPolygonT& clip = m_States->GetClip();
  m_Clipped.clear();
  for (size_t t = 0; t + 3 <= vertices.size(); t += 3) {
    const StandardVertex* tri = &vertices[t];
    // Depth and colours come from the triangle's own first vertex: one array may hold many
    // quads of different colours (the glyphs of a text with a selection).
    StandardVertex out = tri[0];
    m_Subject.assign({ClipPoint(tri[0].x, tri[0].y), ClipPoint(tri[1].x, tri[1].y),
                      ClipPoint(tri[2].x, tri[2].y)});
    m_Clipper.ClipPolygon(clip, m_Subject, m_ClipResult);
    if (m_ClipResult.size() < 3) {
      continue;
    }
    const Plane u = PlaneThrough(tri, &StandardVertex::u);
    const Plane v = PlaneThrough(tri, &StandardVertex::v);
    for (size_t k = 1; k + 1 < m_ClipResult.size(); ++k) {
      for (size_t index : {size_t{0}, k, k + 1}) {
        const ClipPoint& p = m_ClipResult[index];
        out.x = p.X;
        out.y = p.Y;
        out.u = Clamp01(u.At(p.X, p.Y));
        out.v = Clamp01(v.At(p.X, p.Y));
        m_Clipped.push_back(out);
      }
    }
  }
  vertices.swap(m_Clipped);
}

void CRenderer::Submit(uint32_t primitiveType, IDirectDrawSurface7* texture,
                       const std::vector<StandardVertex>& vertices) {
  if (vertices.empty()) {
    return;
  }
  m_Batch->SetAdditiveBlend(m_States->GetBlendMode() == BlendAdditive);
  m_Batch->SetTexture(0, texture);
  m_Batch->AddStandardVertices(primitiveType, vertices.data(),
                               static_cast<unsigned>(vertices.size()));
}

void CRenderer::AddQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                        float v1, uint32_t diffuse) {
  StandardVertex tl{x0, y0, 0.0f, 1.0f, diffuse, 0, u0, v0};
  StandardVertex tr{x1, y0, 0.0f, 1.0f, diffuse, 0, u1, v0};
  StandardVertex bl{x0, y1, 0.0f, 1.0f, diffuse, 0, u0, v1};
  StandardVertex br{x1, y1, 0.0f, 1.0f, diffuse, 0, u1, v1};
  m_Vertices.insert(m_Vertices.end(), {tl, tr, bl, bl, tr, br});
}

void CRenderer::SubmitQuad(IDirectDrawSurface7* texture, float x0, float y0, float x1, float y1,
                           float u0, float v0, float u1, float v1, uint32_t diffuse) {
  if (m_States->HasClip()) {
    m_Vertices.clear();
    AddQuad(x0, y0, x1, y1, u0, v0, u1, v1, diffuse);
    TransformAndClip(m_Vertices);
    Submit(kTriangleList, texture, m_Vertices);
    return;
  }
  // Without a clip polygon the two triangles share their corners: each of the four is mapped
  // once, as TransformAndClip maps it, and the six vertices go to the batch from here. Many
  // small quads (particles, sprites) are drawn this way.
  const misc::Matrix<float> composite = Composite();
  auto corner = [&composite, diffuse](float x, float y, float u, float v) {
    misc::Vector<float> p(x, y);
    p *= composite;
    return StandardVertex{p.X - 0.5f, p.Y - 0.5f, 0.0f, 1.0f, diffuse, 0, u, v};
  };
  const StandardVertex tl = corner(x0, y0, u0, v0);
  const StandardVertex tr = corner(x1, y0, u1, v0);
  const StandardVertex bl = corner(x0, y1, u0, v1);
  const StandardVertex br = corner(x1, y1, u1, v1);
  const StandardVertex quad[6] = {tl, tr, bl, bl, tr, br};
  m_Batch->SetAdditiveBlend(m_States->GetBlendMode() == BlendAdditive);
  m_Batch->SetTexture(0, texture);
  m_Batch->AddStandardVertices(kTriangleList, quad, 6);
}

void CRenderer::SetClipPoly(const misc::Poly<4>& quad) {
  const misc::Matrix<float> composite = Composite();
  ClipPolygonT mapped;
  mapped.reserve(4);
  for (int i = 0; i < 4; ++i) {
    misc::Vector<float> p = quad.Point(i);
    p *= composite;
    mapped.push_back(p);
  }
  m_States->NarrowClip(mapped, m_Clipper);
}

void CRenderer::RenderLine(const misc::Vector<float>& from, const misc::Vector<float>& to,
                           const Color& color) {
  const uint32_t diffuse = VertexColor(color);
  if (diffuse == 0) {
    return;
  }
  m_Vertices.assign({StandardVertex{from.X, from.Y, 0.0f, 1.0f, diffuse, 0, 0.0f, 0.0f},
                     StandardVertex{to.X, to.Y, 0.0f, 1.0f, diffuse, 0, 0.0f, 0.0f}});
  TransformAndClip(m_Vertices);
  Submit(kLineList, nullptr, m_Vertices);
}

void CRenderer::RenderFilledPoly4(const misc::Poly<4>& poly, const Color& color) {
  const uint32_t diffuse = VertexColor(color);
  if (diffuse == 0) {
    return;
  }
  m_Vertices.clear();
  for (int index : {0, 1, 2, 0, 2, 3}) {
    const misc::Vector<float>& p = poly.Point(index);
    m_Vertices.push_back(StandardVertex{p.X, p.Y, 0.0f, 1.0f, diffuse, 0, 0.0f, 0.0f});
  }
  TransformAndClip(m_Vertices);
  Submit(kTriangleList, nullptr, m_Vertices);
}

void CRenderer::RenderTexture(const ITextureParts* texture, float x, float y, const Color& color) {
  if (texture == nullptr) {
    return;
  }
  const uint32_t diffuse = VertexColor(color);
  if (diffuse == 0) {
    return;
  }
  for (int i = 0; i < texture->GetPartCount(); ++i) {
    const TexturePart* part = texture->GetPart(i);
    IDirectDrawSurface7* surface = part && part->surface ? part->surface->GetDDSurface() : nullptr;
    if (surface == nullptr) {
      continue;
    }
    const float x0 = static_cast<float>(part->destination.X) + x;
    const float y0 = static_cast<float>(part->destination.Y) + y;
    SubmitQuad(surface, x0, y0, x0 + static_cast<float>(part->width),
               y0 + static_cast<float>(part->height), part->uLeft, part->vTop, part->uRight,
               part->vBottom, diffuse);
  }
}

void CRenderer::RenderTexture(const ITextureParts* texture, const misc::Rect<float>& destination,
                              const misc::Rect<int>& source, const Color& color) {
  DrawTexturePieces(texture, destination, source, color, false, false);
}

void CRenderer::DrawTexturePieces(const ITextureParts* texture,
                                  const misc::Rect<float>& destination,
                                  const misc::Rect<int>& source, const Color& color, bool pinU,
                                  bool pinV) {
  if (texture == nullptr) {
    return;
  }
  const uint32_t diffuse = VertexColor(color);
  if (diffuse == 0) {
    return;
  }
  const misc::Rect<int> bounds = texture->GetRect();
  const int sourceWidth = source.Width != 0 ? source.Width : bounds.Width;
  const int sourceHeight = source.Height != 0 ? source.Height : bounds.Height;
  if (sourceWidth == 0 || sourceHeight == 0) {
    return;
  }
  const float scaleX = destination.Width / static_cast<float>(sourceWidth);
  const float scaleY = destination.Height / static_cast<float>(sourceHeight);
  const bool useSource = source.Width != 0 && source.Height != 0;
  for (int i = 0; i < texture->GetPartCount(); ++i) {
    const TexturePart* part = texture->GetPart(i);
    CSurface* owner = part != nullptr ? part->surface : nullptr;
    IDirectDrawSurface7* surface = owner != nullptr ? owner->GetDDSurface() : nullptr;
    if (surface == nullptr || owner->GetWidth() <= 0 || owner->GetHeight() <= 0) {
      continue;
    }
    misc::Rect<int> piece(part->destination.X, part->destination.Y, part->width, part->height);
    int sx = part->sourceX;
    int sy = part->sourceY;
    if (useSource) {
      const misc::Rect<int> cut = piece.GetIntersection(source);
      if (cut.Width == 0 || cut.Height == 0) {
        continue;
      }
      sx += cut.X - piece.X;
      sy += cut.Y - piece.Y;
      piece = misc::Rect<int>(cut.X - source.X, cut.Y - source.Y, cut.Width, cut.Height);
    }
    const float x0 = scaleX * static_cast<float>(piece.X) + destination.X;
    const float y0 = scaleY * static_cast<float>(piece.Y) + destination.Y;
    const float x1 = x0 + scaleX * static_cast<float>(piece.Width);
    const float y1 = y0 + scaleY * static_cast<float>(piece.Height);
    const float w = static_cast<float>(owner->GetWidth());
    const float h = static_cast<float>(owner->GetHeight());
    // A pinned axis samples the centre of the piece's single texel row or column everywhere.
    const float u0 = pinU ? (static_cast<float>(sx) + 0.5f) / w : static_cast<float>(sx) / w;
    const float u1 = pinU ? u0 : static_cast<float>(sx + piece.Width) / w;
    const float v0 = pinV ? (static_cast<float>(sy) + 0.5f) / h : static_cast<float>(sy) / h;
    const float v1 = pinV ? v0 : static_cast<float>(sy + piece.Height) / h;
    SubmitQuad(surface, x0, y0, x1, y1, u0, v0, u1, v1, diffuse);
  }
}

void CRenderer::RenderDistortedTexture(const ITextureParts* texture, const misc::Vector<float>& p0,
                                       const misc::Vector<float>& p1, const misc::Vector<float>& p2,
                                       const misc::Vector<float>& p3, const Color& color) {
  if (texture == nullptr || texture->GetPartCount() == 0) {
    return;
  }
  const uint32_t diffuse = VertexColor(color);
  if (diffuse == 0) {
    return;  // a transparent colour draws nothing and shows nothing
  }
  if (texture->GetPartCount() >= 2) {
    if (m_Host.GetDebugLevel() > 1) {
      m_Host.ShowMessageBox(L"Error!", L"Trying to draw distorted multisurface texture!");
    }
    return;
  }
  const TexturePart* part = texture->GetPart(0);
  if (part == nullptr || part->surface == nullptr) {
    return;
  }
  IDirectDrawSurface7* surface = part->surface->GetDDSurface();
  if (surface == nullptr) {
    return;
  }
  const misc::Vector<float> corners[4] = {p0, p1, p2, p3};
  const misc::Vector<float> mid = misc::Poly4ConvertToAbsPos(misc::Poly4FromPoints(p0, p1, p2, p3),
                                                             misc::Vector<float>(0.5f, 0.5f));
  const StandardVertex centre{mid.X,
                              mid.Y,
                              0.0f,
                              1.0f,
                              diffuse,
                              0,
                              (part->uLeft + part->uRight) / 2.0f,
                              (part->vTop + part->vBottom) / 2.0f};
  const float us[4] = {part->uLeft, part->uRight, part->uRight, part->uLeft};
  const float vs[4] = {part->vTop, part->vTop, part->vBottom, part->vBottom};
  m_Vertices.clear();
  for (int i = 0; i < 4; ++i) {
    const int prev = (i + 3) % 4;
    m_Vertices.push_back(centre);
    m_Vertices.push_back(
        StandardVertex{corners[i].X, corners[i].Y, 0.0f, 1.0f, diffuse, 0, us[i], vs[i]});
    m_Vertices.push_back(StandardVertex{corners[prev].X, corners[prev].Y, 0.0f, 1.0f, diffuse, 0,
                                        us[prev], vs[prev]});
  }
  TransformAndClip(m_Vertices);
  Submit(kTriangleList, surface, m_Vertices);
}

struct BoxBand {
  double start = 0.0;  // in the destination
  float size = 0.0f;   // destination size of the cut, or of one repeat
  int source = 0;      // where the cut (or the cell) starts in the source
  int sourceSize = 0;  // texels of the cut, or of the cell
  int cell = 0;        // texels of the cell the cut is taken from
  int repeats = 0;     // 0 for a single cut
};

namespace {

// The bands of a box along one axis, in order: the first corner, the whole repeats of the
// middle cell, a cut of the middle cell for a last partial repeat of at least one unit, the
// last corner (corners of 0 texels are left out).
int MakeBoxBands(float start, float size, int source, int sourceSize, BoxBand bands[4]) {
  const int corner = sourceSize / 3;
  const int middle = sourceSize - 2 * corner;
  const float inner = size - static_cast<float>(2 * corner);
  const int repeats = misc::NumberCast<int>(inner) / middle;
  // The remainder by subtraction: ((inner / middle) - repeats) * middle in floats comes out a
  // hair below a whole remainder (a 41 wide box of a 30 texel source lost its last column).
  const float partial =
      static_cast<float>(static_cast<double>(inner) - static_cast<double>(repeats) * middle);
  int count = 0;
  double at = start;
  const auto add = [&](float bandSize, int bandSource, int bandSourceSize, int cell, int times) {
    bands[count++] = BoxBand{at, bandSize, bandSource, bandSourceSize, cell, times};
    at += static_cast<double>(bandSize) * std::max(times, 1);
  };
  if (corner > 0) {
    add(static_cast<float>(corner), source, corner, corner, 0);
  }
  if (repeats > 0) {
    add(static_cast<float>(middle), source + corner, middle, middle, repeats);
  }
  if (partial >= 1.0f) {
    add(partial, source + corner, misc::NumberCast<int>(partial), middle, 0);
  }
  if (corner > 0) {
    add(static_cast<float>(corner), source + corner + middle, corner, corner, 0);
  }
  return count;
}

int PowerOfTwoAtLeast(int value) {
  int power = 1;
  while (power < value && power < (1 << 30)) power <<= 1;
  return power;
}

// How a band is cut into quads along its axis: `per` repeats of its cell each, or one quad
// for all of them when the cell is one texel (`pinned`: its texel is stretched). `origin` is
// where the picture drawn from starts in the band's source.
struct BandQuads {
  const BoxBand* band;
  bool pinned;
  int per;
  int origin;

  std::int64_t Count() const {
    if (band->repeats == 0 || pinned) return 1;
    return (std::int64_t{band->repeats} + per - 1) / per;
  }
  int Repeats(std::int64_t k) const {
    if (pinned) return band->repeats;
    return static_cast<int>(std::min<std::int64_t>(per, band->repeats - k * per));
  }
  double Start(std::int64_t k) const {
    return band->start + static_cast<double>(k) * per * band->cell;
  }
  float Size(std::int64_t k) const {
    return band->repeats == 0 ? band->size : static_cast<float>(Repeats(k)) * band->size;
  }
  int SourceSize(std::int64_t k) const {
    if (band->repeats == 0 || pinned) return band->sourceSize;
    return Repeats(k) * band->cell;
  }
  // The quads that may show between `from` and `to`: [first, last], empty when first > last.
  void Visible(double from, double to, std::int64_t& first, std::int64_t& last) const {
    const double length = band->repeats == 0 || pinned ? static_cast<double>(Size(0))
                                                      : static_cast<double>(per) * band->cell;
    const double lo = std::floor((from - band->start) / length);
    const double hi = std::floor((to - band->start) / length);
    first = lo > 0.0 ? static_cast<std::int64_t>(std::min(lo, 4e18)) : 0;
    last = std::min(Count() - 1, hi >= 0.0 ? static_cast<std::int64_t>(std::min(hi, 4e18)) : -1);
  }
};

}  // namespace

bool CRenderer::VisibleSourceArea(SourceArea& area) const {
  constexpr double kAll = std::numeric_limits<double>::infinity();
  area = SourceArea{-kAll, -kAll, kAll, kAll};
  // Back-buffer pixels, a pixel wider all round than what can change.
  double left = -kAll, top = -kAll, right = kAll, bottom = kAll;
  if (m_Width > 0 && m_Height > 0) {
    left = -1.0;
    top = -1.0;
    right = m_Width + 1.0;
    bottom = m_Height + 1.0;
  }
  if (m_States->HasClip()) {
    const ClipPolygonT& clip = m_States->GetClip();
    if (clip.empty()) {
      return false;
    }
    double clipLeft = kAll, clipTop = kAll, clipRight = -kAll, clipBottom = -kAll;
    for (const ClipPoint& p : clip) {
      clipLeft = std::min(clipLeft, p.X - 1.0);
      clipTop = std::min(clipTop, p.Y - 1.0);
      clipRight = std::max(clipRight, p.X + 1.0);
      clipBottom = std::max(clipBottom, p.Y + 1.0);
    }
    left = std::max(left, clipLeft);
    top = std::max(top, clipTop);
    right = std::min(right, clipRight);
    bottom = std::min(bottom, clipBottom);
  }
  if (!(left <= right && top <= bottom)) {
    return false;
  }
  if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) ||
      !std::isfinite(bottom)) {
    return true;
  }
  // A matrix without an inverse flattens everything onto a line: no triangle has pixels.
  const misc::Matrix<float> inverse = misc::MatrixInvert(Composite());
  area = SourceArea{kAll, kAll, -kAll, -kAll};
  for (double x : {left, right}) {
    for (double y : {top, bottom}) {
      misc::Vector<float> p(static_cast<float>(x), static_cast<float>(y));
      p *= inverse;
      if (!std::isfinite(p.X) || !std::isfinite(p.Y)) {
        return false;
      }
      area.left = std::min(area.left, p.X - 1.0);
      area.top = std::min(area.top, p.Y - 1.0);
      area.right = std::max(area.right, p.X + 1.0);
      area.bottom = std::max(area.bottom, p.Y + 1.0);
    }
  }
  return true;
}

void CRenderer::DrawBoxPiece(const ITextureParts& texture, const BoxBand& column,
                             const BoxBand& row, const SourceArea& visible, const Color& color) {
  // A cell of one texel is stretched over all its repeats; a larger one repeating more than
  // once is drawn from a texture that holds it repeated, or else repeat by repeat. A cut
  // stretched over a partial repeat of a fraction of a texel samples the texels around it
  // in the picture, so it is drawn from the picture.
  const bool pinU = column.repeats > 0 && column.cell == 1;
  const bool pinV = row.repeats > 0 && row.cell == 1;
  const bool tileU = column.repeats > 1 && !pinU;
  const bool tileV = row.repeats > 1 && !pinV;
  const bool stretched =
      (column.repeats == 0 && column.size != static_cast<float>(column.sourceSize)) ||
      (row.repeats == 0 && row.size != static_cast<float>(row.sourceSize));
  const ITextureParts* from = &texture;
  BandQuads xs{&column, pinU, 1, 0};
  BandQuads ys{&row, pinV, 1, 0};
  if ((tileU || tileV) && !stretched) {
    // Repeats per texture: a power of two, so that boxes of similar sizes share textures.
    const auto perTexture = [](const BoxBand& band) {
      return std::min(CTileCache::MostRepeats(band.cell), PowerOfTwoAtLeast(band.repeats));
    };
    const int across = tileU ? perTexture(column) : 0;
    const int down = tileV ? perTexture(row) : 0;
    const misc::Rect<int> cell(column.source, row.source, column.cell, row.cell);
    if (const ITextureParts* tiles = m_TileCache->Find(*this, texture, cell, across, down)) {
      from = tiles;
      xs = BandQuads{&column, pinU, std::max(across, 1), column.source};
      ys = BandQuads{&row, pinV, std::max(down, 1), row.source};
    }
  }
  std::int64_t firstX = 0, lastX = 0, firstY = 0, lastY = 0;
  xs.Visible(visible.left, visible.right, firstX, lastX);
  ys.Visible(visible.top, visible.bottom, firstY, lastY);
  // More pieces where the box shows than the back buffer has pixels (a matrix that shrinks
  // each repeat far below a pixel) would cost a quad each for less than a pixel, with no
  // bound on their number: the piece is left out instead.
  const double pieces = (static_cast<double>(lastX - firstX) + 1.0) * (static_cast<double>(lastY - firstY) + 1.0);
  const double most = std::max(static_cast<double>(m_Width) * m_Height, kMostBoxPiecesUnsized);
  if (lastX >= firstX && lastY >= firstY && pieces > most) {
    if (!m_BoxPieceLeftOutLogged) {
      m_BoxPieceLeftOutLogged = true;
      GetLog().LogFormat(core::Warning,
                         L"RenderTextureBox: a piece of the box would be drawn %.0f times where it shows, more "
                         L"than the %.0f the screen has room for; it is left out, and such pieces from now on "
                         L"without a word",
                         pieces, most);
    }
    return;
  }
  for (std::int64_t j = firstY; j <= lastY; ++j) {
    for (std::int64_t i = firstX; i <= lastX; ++i) {
      DrawTexturePieces(from,
                        misc::Rect<float>(static_cast<float>(xs.Start(i)),
                                          static_cast<float>(ys.Start(j)), xs.Size(i), ys.Size(j)),
                        misc::Rect<int>(column.source - xs.origin, row.source - ys.origin,
                                        xs.SourceSize(i), ys.SourceSize(j)),
                        color, pinU, pinV);
    }
  }
}

void CRenderer::RenderTextureBox(const ITextureParts* texture, const misc::Rect<float>& destination,
                                 const misc::Rect<int>& source, const Color& color) {
  const int sw = source.Width;
  const int sh = source.Height;
  if (sw == 0 || sh == 0 || !FitsInt(std::int64_t{source.X} + sw) || !FitsInt(std::int64_t{source.Y} + sh)) {
    return;
  }
  const float dw = destination.Width;
  const float dh = destination.Height;
  const float fsw = static_cast<float>(sw);
  const float fsh = static_cast<float>(sh);
  if (dw < fsw || dh < fsh || (dw == fsw && dh == fsh)) {
    RenderTexture(texture, destination, source, color);
    return;
  }
  SourceArea visible;
  if (texture == nullptr || sw < 0 || sh < 0 || VertexColor(color) == 0 ||
      !VisibleSourceArea(visible)) {
    return;
  }
  // Only the repeats that can show are drawn, so a box of any size costs what is visible.
  BoxBand columns[4];
  BoxBand rows[4];
  const int columnCount = MakeBoxBands(destination.X, dw, source.X, sw, columns);
  const int rowCount = MakeBoxBands(destination.Y, dh, source.Y, sh, rows);
  for (int r = 0; r < rowCount; ++r) {
    for (int c = 0; c < columnCount; ++c) {
      DrawBoxPiece(*texture, columns[c], rows[r], visible, color);
    }
  }
}

void CRenderer::RenderString(const CFont* font, const std::wstring& text, float x, float y,
                             int horizontal, int vertical, float /*ignored*/,
                             const Color& textColor, const Color& backColor) {
  if (font == nullptr || text.empty()) {
    return;
  }
  int flags = 0;
  if (horizontal == 0) {
    flags |= 0x40;
    x -= 500.0f;
  } else if (horizontal == 1) {
    flags |= 0x80;
    x -= 1000.0f;
  }
  if (vertical == 0) {
    flags |= 0x200;
    y -= 500.0f;
  } else if (vertical == 1) {
    flags |= 0x400;
    y -= 1000.0f;
  }
  const misc::Rect<int> box(misc::NumberCast<int>(x), misc::NumberCast<int>(y), 1000, 1000);
  RenderText(font, text, box, flags, static_cast<int>(text.size()), textColor, backColor,
             Color(0, 0, 0, 0), Color(0, 0, 0, 0), -1, -1);
}

void CRenderer::RenderText(const CFont* font, const std::wstring& text, const misc::Rect<int>& rect,
                           int flags, int length, const Color& textColor, const Color& backColor,
                           const Color& selectedTextColor, const Color& selectionColor,
                           int selectionStart, int selectionEnd) {
  if (m_TextRender != nullptr) {
    m_TextRender->RenderText(*this, font, text, rect, flags, length, textColor, backColor,
                             selectedTextColor, selectionColor, selectionStart, selectionEnd);
  }
}

void RenderRect(CRenderer& renderer, const misc::Rect<float>& rect, const Color& color) {
  const misc::Poly<4> p = misc::Poly4FromRect(rect);
  renderer.RenderLine(p.Point(0), p.Point(3), color);
  renderer.RenderLine(p.Point(1), p.Point(0), color);
  renderer.RenderLine(p.Point(2), p.Point(1), color);
  renderer.RenderLine(p.Point(3), p.Point(2), color);
}

}  // namespace tarn::graphics
