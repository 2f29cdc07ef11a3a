/*
 * Builds pictures from rectangular pieces of surfaces and keeps each piece's use count on its
 * surface balanced through copy, move and destruction. Constructors and FromParts take the parts,
 * then compute normalized texture coordinates and the bounding rectangle. Buffer calls act once
 * per distinct surface, and pixel reads map a picture point through the first part covering it
 * into that surface's buffer.
 */
#include "graphics/Texture.h"

#include <algorithm>

#include "graphics/Surface.h"

namespace tarn::graphics {

CTexture::Part::Part(CSurface* surface, int sourceX, int sourceY, int width, int height,
                     misc::Vector<int> destination) {
  this->sourceX = sourceX;
  this->sourceY = sourceY;
  this->width = width;
  this->height = height;
  this->destination = destination;
  SetSurface(surface);
}

// The base copy takes the same surface pointer, so this part adds a use of its own while the
// source keeps its use.
CTexture::Part::Part(const Part& other) : TexturePart(other) {
  if (surface) surface->AddUse();
}

// The use moves with the pointer: nulling it in the source means the source's destructor removes
// nothing.
CTexture::Part::Part(Part&& other) noexcept : TexturePart(other) { other.surface = nullptr; }

CTexture::Part& CTexture::Part::operator=(const Part& other) {
  if (this != &other) {
    // The base assignment overwrites surface without touching counts; putting the old pointer back
    // lets SetSurface add the new use and remove the old one.
    CSurface* const old = surface;
    static_cast<TexturePart&>(*this) = other;
    surface = old;
    SetSurface(other.surface);
  }
  return *this;
}

CTexture::Part& CTexture::Part::operator=(Part&& other) noexcept {
  if (this != &other) {
    if (surface) surface->RemoveUse();
    static_cast<TexturePart&>(*this) = other;
    other.surface = nullptr;
  }
  return *this;
}

CTexture::Part::~Part() {
  if (surface) surface->RemoveUse();
}

void CTexture::Part::SetSurface(CSurface* newSurface) {
  // Adding before removing keeps the count above zero when the new surface is the current one.
  if (newSurface) newSurface->AddUse();
  if (surface) surface->RemoveUse();
  surface = newSurface;
}

CTexture::CTexture(CSurface* surface) {
  // A null surface gives an empty texture with no parts and a default rectangle.
  if (!surface) return;
  m_Parts.emplace_back(surface, 0, 0, surface->GetWidth(), surface->GetHeight(),
                       misc::Vector<int>(0, 0));
  UpdateTexCoords();
  UpdateRect();
}

CTexture::CTexture(const Part& part) {
  m_Parts.push_back(part);
  UpdateTexCoords();
  UpdateRect();
}

CTexture CTexture::FromParts(const std::vector<Part>& parts) {
  CTexture texture;
  texture.m_Parts = parts;
  texture.UpdateTexCoords();
  texture.UpdateRect();
  return texture;
}

CTexture CTexture::FromParts(const std::vector<Part>& parts, const misc::Rect<int>& bounds) {
  CTexture texture = FromParts(parts);
  texture.m_Rect = bounds;
  return texture;
}

void CTexture::UpdateRect() {
  // Bounds run from the origin to the farthest right and bottom edges: parts at (0,0) 32x32 and
  // (32,0) 16x8 give (0,0,48,32); with no parts the result is 0x0.
  int right = 0, bottom = 0;
  for (const Part& part : m_Parts) {
    right = std::max(right, part.destination.X + part.width);
    bottom = std::max(bottom, part.destination.Y + part.height);
  }
  m_Rect = misc::Rect<int>(0, 0, right, bottom);
}

const TexturePart* CTexture::GetPart(int index) const {
  return index >= 0 && index < GetPartCount() ? &m_Parts[static_cast<std::size_t>(index)]
                                              : nullptr;
}

CTexture::Part* CTexture::GetPart(int index) {
  return index >= 0 && index < GetPartCount() ? &m_Parts[static_cast<std::size_t>(index)]
                                              : nullptr;
}

CSurface* CTexture::GetSurface(int index) const {
  const TexturePart* part = GetPart(index);
  return part ? part->surface : nullptr;
}

void CTexture::UpdateTexCoords() {
  for (Part& part : m_Parts) {
    // Parts without a surface or on an empty surface keep their old coordinates, which also avoids
    // dividing by zero.
    if (!part.surface || part.surface->GetWidth() <= 0 || part.surface->GetHeight() <= 0)
      continue;
    const double w = part.surface->GetWidth();
    const double h = part.surface->GetHeight();
    // Coordinates are fractions of the surface: sourceX 64 and width 32 on a 256-wide surface give
    // uLeft 0.25 and uRight 0.375.
    part.uLeft = static_cast<float>(part.sourceX / w);
    part.vTop = static_cast<float>(part.sourceY / h);
    part.uRight = static_cast<float>((part.sourceX + part.width) / w);
    part.vBottom = static_cast<float>((part.sourceY + part.height) / h);
  }
}

// Surfaces in order of first use, skipping null, so a surface shared by several parts gets each
// buffer call once.
std::vector<CSurface*> CTexture::DistinctSurfaces() const {
  std::vector<CSurface*> surfaces;
  for (const Part& part : m_Parts) {
    if (part.surface && std::find(surfaces.begin(), surfaces.end(), part.surface) ==
                            surfaces.end())
      surfaces.push_back(part.surface);
  }
  return surfaces;
}

void CTexture::CreateBuffer() {
  for (CSurface* surface : DistinctSurfaces())
    if (!surface->GetBuffer()) surface->CreateBuffer();
}

void CTexture::LoadBuffer() {
  for (CSurface* surface : DistinctSurfaces()) {
    if (!surface->GetBuffer()) surface->CreateBuffer();
    surface->ReadBits();
  }
}

void CTexture::DropBuffer() {
  for (CSurface* surface : DistinctSurfaces()) surface->DropBuffer();
}

void CTexture::CommitBits() {
  for (CSurface* surface : DistinctSurfaces()) surface->CommitBits();
}

void CTexture::Unload() {
  for (CSurface* surface : DistinctSurfaces()) surface->Unload();
}

std::uint32_t* CTexture::GetPixelPtr(int x, int y) const {
  for (const Part& part : m_Parts) {
    // The first part whose destination holds the point decides: without a buffer the result is
    // null, even when a later part also covers the point.
    if (!part.GetDestinationRect().IsContains(x, y)) continue;
    CSurface* surface = part.surface;
    if (!surface || !surface->GetBuffer()) return nullptr;
    // 64-bit arithmetic keeps large offsets from overflowing; a part at (32,0) with source (64,16)
    // maps point (40,5) to row 21, column 72.
    const std::int64_t row = std::int64_t{y} - part.destination.Y + part.sourceY;
    const std::int64_t column = std::int64_t{x} - part.destination.X + part.sourceX;
    // A part that reaches beyond its surface has no pixel there.
    if (row < 0 || column < 0 || row >= surface->GetHeight() || column >= surface->GetWidth())
      return nullptr;
    return surface->GetBuffer() + row * surface->GetWidth() + column;
  }
  return nullptr;
}

std::uint32_t CTexture::Pixel(int x, int y) const {
  const std::uint32_t* pixel = GetPixelPtr(x, y);
  return pixel ? *pixel : 0;
}

bool CTexture::RectSurfaceIsBuffer(int index) const {
  const CSurface* surface = GetSurface(index);
  return surface && surface->GetBuffer();
}

}  // namespace tarn::graphics
