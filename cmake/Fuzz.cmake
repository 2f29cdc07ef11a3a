# Fuzz targets: one per input format in fuzz/targets, each with its seed corpus in
# fuzz/corpus/<name> and, for most, a dictionary of the names its reader looks up in
# fuzz/dictionaries/<name>.dict. With TARN_FUZZ (a clang build of its own) they are libFuzzer programs
# and every area is instrumented for them; otherwise a plain driver replays the corpus.
option(TARN_FUZZ "Build the fuzz targets with libFuzzer (needs clang)" OFF)
set(TARN_FUZZ_SECONDS 3 CACHE STRING "How long each fuzz target runs as a test")

if(TARN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TARN_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
  endif()
  enable_testing()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined -O1)
  add_link_options(-fsanitize=address,undefined)
endif()

function(tarn_fuzz_targets)
  if(NOT TARN_FUZZ AND NOT TARN_TESTS)
    return()
  endif()
  set(dir ${PROJECT_SOURCE_DIR}/fuzz)
  file(GLOB targets CONFIGURE_DEPENDS ${dir}/targets/*.cpp)
  add_library(tarn_fuzz_support STATIC ${dir}/FuzzSupport.cpp ${dir}/HeadlessGame.cpp)
  target_link_libraries(tarn_fuzz_support PUBLIC tarn_game)
  target_include_directories(tarn_fuzz_support PUBLIC ${dir} ${PROJECT_SOURCE_DIR}/tests)
  add_custom_target(fuzz_targets)
  foreach(target ${targets})
    get_filename_component(name ${target} NAME_WE)
    if(TARN_FUZZ)
      add_executable(fuzz_${name} ${target})
      target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    else()
      add_executable(fuzz_${name} ${target} ${dir}/ReplayMain.cpp)
    endif()
    target_link_libraries(fuzz_${name} PRIVATE tarn_fuzz_support)
    add_dependencies(fuzz_targets fuzz_${name})
    set(corpus ${dir}/corpus/${name})
    set(environment "TARN_TEST_ROOT=${CMAKE_BINARY_DIR}/testroot"
                    "LSAN_OPTIONS=suppressions=${dir}/lsan.supp:print_suppressions=0")
    if(TARN_FUZZ)
      # Every input of the corpus once, then a short run from a fixed seed.
      add_test(NAME fuzz_${name}_corpus COMMAND fuzz_${name} -runs=0 ${corpus})
      add_test(NAME fuzz_${name}_brief
               COMMAND ${PROJECT_SOURCE_DIR}/tools/fuzz --build ${CMAKE_BINARY_DIR}
                       --seconds ${TARN_FUZZ_SECONDS} --seed 1 ${name})
      set_tests_properties(fuzz_${name}_brief PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 120)
    else()
      add_test(NAME fuzz_${name}_corpus COMMAND fuzz_${name} ${corpus})
    endif()
    set_tests_properties(fuzz_${name}_corpus PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 120)
  endforeach()
endfunction()
