#pragma once
// Bytes copied into memory of their own, for bulk data such as a script's post body. A large
// block is mapped in huge pages where the system gives them, so that the copy takes a few
// page faults rather than thousands: into fresh small pages, faulting them in costs more than
// the copy itself, and many times more on a busy machine. Move-only.
#include <cstddef>
#include <string>
#include <string_view>

namespace tarn::platform {

class CByteBlock {
 public:
  CByteBlock() = default;
  explicit CByteBlock(std::string_view bytes);
  ~CByteBlock();
  CByteBlock(CByteBlock&& other) noexcept;
  CByteBlock& operator=(CByteBlock&& other) noexcept;
  CByteBlock(const CByteBlock&) = delete;
  CByteBlock& operator=(const CByteBlock&) = delete;

  std::string_view View() const { return m_Mapping ? std::string_view(m_Data, m_Size) : std::string_view(m_Small); }

 private:
  void Unmap();

  std::string m_Small;  // a block too small to map
  void* m_Mapping = nullptr;
  std::size_t m_MappingSize = 0;
  const char* m_Data = nullptr;  // inside the mapping, on a huge-page boundary
  std::size_t m_Size = 0;
};

}  // namespace tarn::platform
