// Hint files: the first byte of the input is the level's state size, the rest the file.
// What parses serializes to bytes that parse again to the same nodes.
#include "FuzzSupport.h"
#include "qe/LevelObjectTable.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint32_t stateSize = data[0];
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<qe::HintNode> nodes;
  std::string reason;
  if (!qe::ParseHints(bytes, stateSize, nodes, reason)) return 0;
  const std::string once = qe::SerializeHints(stateSize, nodes);
  std::vector<qe::HintNode> again;
  TARN_FUZZ_CHECK(qe::ParseHints(once, stateSize, again, reason));
  TARN_FUZZ_CHECK(qe::SerializeHints(stateSize, again) == once);
  return 0;
}
