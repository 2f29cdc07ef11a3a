/*
 * Keeps a private copy of a byte range. A copy of 2 MiB or more goes into its own anonymous
 * mapping aligned to a huge page; a smaller one, or one whose mapping fails, goes into a string.
 * View picks one or the other by whether a mapping is held.
 */
#include "platform/ByteBlock.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <utility>

namespace tarn::platform {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

CByteBlock::CByteBlock(std::string_view bytes) {
  if (bytes.size() >= kHugePage) {
    // One huge page more than the bytes, so that they can start on a huge-page boundary.
    const std::size_t length = bytes.size() + kHugePage;
    void* mapping = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping != MAP_FAILED) {
      // Rounds the mapping up to the next 2 MiB boundary: a mapping at 0x7f0000100000 gives
      // 0x7f0000200000, and the extra huge page keeps the bytes inside it.
      const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(mapping) + kHugePage - 1) & ~(kHugePage - 1);
      char* data = reinterpret_cast<char*>(start);
      madvise(data, bytes.size(), MADV_HUGEPAGE);  // a wish: without it, small pages
      std::memcpy(data, bytes.data(), bytes.size());
      m_Mapping = mapping;
      m_MappingSize = length;
      m_Data = data;
      m_Size = bytes.size();
      return;
    }
  }
  m_Small.assign(bytes);
}

CByteBlock::~CByteBlock() { Unmap(); }

CByteBlock::CByteBlock(CByteBlock&& other) noexcept { *this = std::move(other); }

// The mapping is released before the other's is taken, and the other is left empty so its
// destructor unmaps nothing.
CByteBlock& CByteBlock::operator=(CByteBlock&& other) noexcept {
  if (this == &other) return *this;
  Unmap();
  m_Small = std::move(other.m_Small);
  m_Mapping = std::exchange(other.m_Mapping, nullptr);
  m_MappingSize = std::exchange(other.m_MappingSize, 0);
  m_Data = std::exchange(other.m_Data, nullptr);
  m_Size = std::exchange(other.m_Size, 0);
  other.m_Small.clear();
  return *this;
}

void CByteBlock::Unmap() {
  if (m_Mapping) munmap(m_Mapping, m_MappingSize);
  m_Mapping = nullptr;
  m_MappingSize = 0;
  m_Data = nullptr;
  m_Size = 0;
}

}  // namespace tarn::platform
