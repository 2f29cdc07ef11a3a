#include "platform/ByteBlock.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace tarn::platform {
namespace {

// A block holds its own copy of the bytes, small or large enough to be mapped, through moves.
TEST(ByteBlock, HoldsItsOwnCopyThroughMoves) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{5}, std::size_t{3} << 20}) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 4096);
    CByteBlock block(bytes);
    const std::string expected = bytes;
    bytes.assign(size, 'x');
    EXPECT_EQ(block.View(), expected) << size;
    CByteBlock moved(std::move(block));
    EXPECT_EQ(moved.View(), expected) << size;
    EXPECT_TRUE(block.View().empty());
    block = std::move(moved);
    EXPECT_EQ(block.View(), expected) << size;
    block = CByteBlock();
    EXPECT_TRUE(block.View().empty());
  }
}

}  // namespace
}  // namespace tarn::platform
