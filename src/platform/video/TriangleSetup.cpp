/*
 * Picks, for one texture stage of one triangle, a single mip level and filter from how many texels
 * each pixel covers, and builds the texel-space coordinate planes that spans step through.
 */
#include "platform/video/TriangleSetup.h"

namespace tarn::platform::video::raster {

TextureSetup SetUpTexture(const Pipeline& p, const StageInfo& stage, const Triangle& tri,
                          const Rasterizer::Vertex* v[3], int index) {
  TextureSetup setup;
  const IDirectDrawSurface7::TexelView* levels = p.views + stage.firstView;
  const bool mipmapped = Mipmapped(stage.mipFilter);
  double lod = 0;
  int level = 0;
  if (mipmapped || stage.minFilter != stage.magFilter) {
    // Texels per pixel over the triangle: the level of detail.
    const double w0 = levels[0].width, h0 = levels[0].height;
    const double du1 = (v[1]->u[index] - v[0]->u[index]) * w0, dv1 = (v[1]->v[index] - v[0]->v[index]) * h0;
    const double du2 = (v[2]->u[index] - v[0]->u[index]) * w0, dv2 = (v[2]->v[index] - v[0]->v[index]) * h0;
    // Texel-space area over pixel area, both doubled, so the factors of two cancel: a 256-texel
    // span drawn over 64 pixels each way gives 16, so lod 2.
    const double ratio = std::fabs(du1 * dv2 - du2 * dv1) / std::fabs(tri.det);
    // A degenerate texture mapping gives ratio 0, which counts as magnified rather than taking
    // log2 of zero.
    lod = ratio > 0 ? 0.5 * std::log2(ratio) : 0.0;
  }
  if (mipmapped) {
    // The nearest level for the triangle as a whole.
    const int wanted = lod > 0 ? static_cast<int>(std::min(std::floor(lod + 0.5), 16.0)) : 0;
    level = std::min(wanted, stage.levels - 1);
  }
  // A positive lod means minification, so it takes the minifying filter.
  setup.linear = (lod > 0 ? stage.minFilter : stage.magFilter) >= D3DTFG_LINEAR;
  const IDirectDrawSurface7::TexelView& view = levels[level];
  setup.sampler = {view.texels, view.stride, view.width, view.height, view.alphaOr, stage.addressU, stage.addressV,
                   view.neighbours};
  setup.opaque = view.opaque;
  const double w = view.width, h = view.height;
  // Texel k's centre lies at (k + 0.5) / size.
  setup.s = tri.Make(v[0]->u[index] * w - 0.5, v[1]->u[index] * w - 0.5, v[2]->u[index] * w - 0.5);
  setup.t = tri.Make(v[0]->v[index] * h - 0.5, v[1]->v[index] * h - 0.5, v[2]->v[index] * h - 0.5);
  return setup;
}

}  // namespace tarn::platform::video::raster
