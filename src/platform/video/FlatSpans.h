#pragma once
// Spans of one colour blended onto the target (untextured fills: panels, selection boxes,
// the letterbox), several pixels at a time: the same numbers as BlendNormal and
// BlendAdditive.
#include <cstdint>

namespace tarn::platform::video::raster {

void BlendSpanNormal(std::uint32_t* d, int count, std::uint32_t colour);
void BlendSpanAdditive(std::uint32_t* d, int count, std::uint32_t colour);

}  // namespace tarn::platform::video::raster
