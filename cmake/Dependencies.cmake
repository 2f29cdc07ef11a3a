# Every dependency comes from Debian's packages.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(Boost REQUIRED)
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.1)
pkg_check_modules(LFS REQUIRED IMPORTED_TARGET lua5.1-filesystem)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
find_path(TINYXML_INCLUDE_DIR tinyxml.h REQUIRED)
find_library(TINYXML_LIBRARY tinyxml REQUIRED)
find_path(LOKI_INCLUDE_DIR loki/Singleton.h REQUIRED)
find_library(LOKI_LIBRARY loki REQUIRED)

# What every area compiles and links with.
add_library(tarn_deps INTERFACE)
target_include_directories(tarn_deps INTERFACE
  ${PROJECT_SOURCE_DIR}/src ${TINYXML_INCLUDE_DIR} ${LOKI_INCLUDE_DIR})
target_compile_definitions(tarn_deps INTERFACE LOKI_FUNCTOR_IS_NOT_A_SMALLOBJECT)
target_link_libraries(tarn_deps INTERFACE
  PkgConfig::LUA PkgConfig::LFS PkgConfig::SDL2 PkgConfig::SNDFILE
  ZLIB::ZLIB PNG::PNG JPEG::JPEG Boost::headers
  ${TINYXML_LIBRARY} ${LOKI_LIBRARY} Threads::Threads ${CMAKE_DL_LIBS} rt)
