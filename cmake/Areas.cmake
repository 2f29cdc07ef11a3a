# One static library per folder of src/, one test executable per folder of tests/.
#
# The areas stand in one order, from the bottom up. Each area names the areas it needs and
# links them alone, so a call that climbs to a higher area fails at link time; the include
# check fails on an include that climbs (tools/include-check, from the table written here).

# tarn_area(<library> <folder> [NEEDS <library>...])
# The folder gives its sources and those of its subfolders, less a subfolder declared before
# as an area of its own (qe/minigames inside qe).
function(tarn_area lib dir)
  cmake_parse_arguments(AREA "" "" "NEEDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/src/${dir}/*/*.cpp)
  get_property(folders GLOBAL PROPERTY TARN_AREA_FOLDERS)
  foreach(nested ${folders})
    if(nested MATCHES "^${dir}/")
      list(FILTER sources EXCLUDE REGEX "/src/${nested}/")
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY TARN_AREA_FOLDERS ${dir})
  string(JOIN " " row ${dir} ${lib} ${AREA_NEEDS})
  set_property(GLOBAL APPEND PROPERTY TARN_AREA_TABLE "${row}")
  add_library(${lib} STATIC ${sources})
  tarn_instruction_sets(${lib})
  target_link_libraries(${lib} PUBLIC ${AREA_NEEDS} tarn_deps)
  tarn_link_check(${lib})
endfunction()

# A program that takes every object of the library and links it with the areas the library
# names: a call to an area above it fails to link here, whether or not a program uses it.
function(tarn_link_check lib)
  set(main ${CMAKE_BINARY_DIR}/link_check.cpp)
  if(NOT EXISTS ${main})
    file(WRITE ${main} "int main() { return 0; }\n")
  endif()
  add_executable(link_check_${lib} ${main})
  target_link_libraries(link_check_${lib} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
endfunction()

# A test area links its own library alone: tarn_<area>, or <area> (corvane).
function(tarn_test_library area out)
  if(TARGET tarn_${area})
    set(${out} tarn_${area} PARENT_SCOPE)
  else()
    set(${out} ${area} PARENT_SCOPE)
  endif()
endfunction()

# The include check beside the link check: every include of src/ against the areas' table
# (a line per area: folder, library, the libraries it needs), and the check itself on a
# planted upward include.
function(tarn_include_check)
  get_property(table GLOBAL PROPERTY TARN_AREA_TABLE)
  list(JOIN table "\n" text)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/areas.txt CONTENT "${text}\n")
  add_test(NAME include_check
           COMMAND ${PROJECT_SOURCE_DIR}/tools/include-check ${CMAKE_BINARY_DIR}/areas.txt
                   ${PROJECT_SOURCE_DIR}/src)
  add_test(NAME include_check_fails_upward COMMAND ${PROJECT_SOURCE_DIR}/tools/include-check-test)
endfunction()

function(tarn_programs)
  if(EXISTS ${PROJECT_SOURCE_DIR}/src/main.cpp)
    add_executable(game ${PROJECT_SOURCE_DIR}/src/main.cpp)
    target_link_libraries(game PRIVATE tarn_game)
  endif()
  file(GLOB tool_dirs CONFIGURE_DEPENDS LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/tools/*)
  foreach(tool_dir ${tool_dirs})
    if(EXISTS ${tool_dir}/CMakeLists.txt)
      add_subdirectory(${tool_dir})
    endif()
  endforeach()
  # What an author runs, linked in one folder: bin/game, bin/fontmaker and bin/imagepack.
  set(links "")
  foreach(program game fontmaker imagepack)
    if(TARGET ${program})
      set(link ${CMAKE_BINARY_DIR}/bin/${program})
      add_custom_command(OUTPUT ${link}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/bin
        COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:${program}> ${link}
        DEPENDS ${program} VERBATIM)
      list(APPEND links ${link})
    endif()
  endforeach()
  add_custom_target(programs ALL DEPENDS ${links})
  if(TARN_TESTS)
    find_package(GTest REQUIRED)
    include(GoogleTest)
    file(GLOB test_dirs CONFIGURE_DEPENDS LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/tests/*)
    foreach(test_dir ${test_dirs})
      file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${test_dir}/*.cpp)
      if(tests)
        get_filename_component(area ${test_dir} NAME)
        tarn_test_library(${area} library)
        add_executable(test_${area} ${tests})
        target_link_libraries(test_${area} PRIVATE ${library} GTest::gmock GTest::gtest_main)
        target_include_directories(test_${area} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
        target_compile_definitions(test_${area} PRIVATE TARN_TEST_DATA="${test_dir}/data")
        # A test that hangs (a started program that never ends) fails instead of stalling the run.
        gtest_discover_tests(test_${area} DISCOVERY_MODE PRE_TEST
          PROPERTIES ENVIRONMENT "TARN_TEST_ROOT=${CMAKE_BINARY_DIR}/testroot" TIMEOUT 300)
      endif()
    endforeach()
    tarn_include_check()
    # The play-through test plays the sample game folder.
    if(TARGET test_game AND TARGET sample_game)
      add_dependencies(test_game sample_game)
    endif()
    # The game folders the project ships have no mistake that game DIR --check finds.
    if(TARGET game)
      set(check_folders "")
      if(TARGET sample_game)
        list(APPEND check_folders sample ${CMAKE_BINARY_DIR}/sample-game)
      endif()
      file(GLOB examples LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/docs/examples/*)
      foreach(example ${examples})
        if(IS_DIRECTORY ${example})
          get_filename_component(name ${example} NAME)
          list(APPEND check_folders docs_${name} ${example})
        endif()
      endforeach()
      while(check_folders)
        list(POP_FRONT check_folders name folder)
        add_test(NAME check_${name} COMMAND game --folder ${folder} --check)
        set_tests_properties(check_${name} PROPERTIES TIMEOUT 300 ENVIRONMENT
          "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/testroot/check-${name};XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/testroot/check-${name}")
      endwhile()
    endif()
  endif()
  if(TARN_BENCH)
    find_package(benchmark REQUIRED)
    file(GLOB benches CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/*.cpp)
    foreach(bench ${benches})
      get_filename_component(name ${bench} NAME_WE)
      add_executable(${name} ${bench})
      target_link_libraries(${name} PRIVATE tarn_game benchmark::benchmark)
      target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    endforeach()
  endif()
endfunction()
