#pragma once
// How engine objects get a pooled device surface of their own. The resource manager registers
// itself as the process's factory; until then no surface is made.
namespace tarn::graphics {

class CSurface;

class ISurfaceFactory {
 public:
  virtual ~ISurfaceFactory() = default;
  // A surface with a device surface, owned by the factory's pool, or null.
  virtual CSurface* CreateSurface(int width, int height, int format, bool mipmaps) = 0;
};

// The process-wide factory (not owned); null forgets it.
void SetSurfaceFactory(ISurfaceFactory* factory);
ISurfaceFactory* GetSurfaceFactory();

}  // namespace tarn::graphics
