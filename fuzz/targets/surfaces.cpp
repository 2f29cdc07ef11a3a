// The surface table "surfaces.dat": every record handed on has a sane picture size.
#include "FuzzSupport.h"
#include "misc/SurfaceTable.h"
#include "misc/imagelib/ImageData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int records = 0;
  // Checks every record handed on, from memory and from the file alike, and counts it in records.
  const auto sink = [&](const std::wstring& path, int width, int height) {
    TARN_FUZZ_CHECK(tarn::misc::imagelib::IsSaneImageSize(width, height));
    TARN_FUZZ_CHECK(path.compare(0, 2, L"p\\") == 0);
    ++records;
  };
  tarn::misc::ParseSurfaceTable(data, size, L"p\\", sink);
  tarn::fuzz::WriteFile("surfaces.dat", data, size);
  int fromFile = 0;
  tarn::misc::ReadSurfaceTable(L"surfaces.dat", L"p\\", [&](const std::wstring& path, int w, int h) {
    sink(path, w, h);
    ++fromFile;
  });
  // records holds the memory count plus the file count, since the file reader calls sink too. For
  // example, 3 records from memory and 3 from the file give 6 = 2 × 3; the check holds only when
  // both readers give equal counts.
  TARN_FUZZ_CHECK(2 * fromFile == records);
  return 0;
}
