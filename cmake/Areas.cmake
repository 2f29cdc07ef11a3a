# One static library per area of src/, one test executable per area of tests/.
#
# The areas stand in one order, from the bottom up. Each area names the areas it calls and
# links them alone, so a call that climbs to a higher area fails at link time.
# Areas made of named files of other folders: the log channels sit below everything that
# logs, and the application with its resources sits above the graphics and sound it drives.
set(TARN_LOG_SOURCES core/Assertion.cpp core/LogClient.cpp core/LogWire.cpp core/SubSystemLogClient.cpp
    misc/Format.cpp)
set(TARN_APP_SOURCES core/Application.cpp core/ApplicationFrame.cpp core/EngineHooks.cpp core/ResourceLists.cpp
    core/ResourceManager.cpp core/StandaloneApplication.cpp core/SystemUtils.cpp)
# Folders that are areas of their own inside another area's folder.
set(TARN_NESTED_AREAS misc/animation qe/minigames)

# tarn_area(<library> [<folder>] [FILES <file>...] [NEEDS <library>...])
# A folder gives its sources and those of its subfolders, less nested areas and named files.
function(tarn_area lib)
  cmake_parse_arguments(AREA "" "" "FILES;NEEDS" ${ARGN})
  set(sources "")
  foreach(dir ${AREA_UNPARSED_ARGUMENTS})
    file(GLOB found CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/src/${dir}/*/*.cpp)
    foreach(nested ${TARN_NESTED_AREAS})
      if(NOT dir STREQUAL nested)
        list(FILTER found EXCLUDE REGEX "/src/${nested}/")
      endif()
    endforeach()
    foreach(named ${TARN_LOG_SOURCES} ${TARN_APP_SOURCES})
      list(REMOVE_ITEM found ${PROJECT_SOURCE_DIR}/src/${named})
    endforeach()
    list(APPEND sources ${found})
  endforeach()
  foreach(named ${AREA_FILES})
    list(APPEND sources ${PROJECT_SOURCE_DIR}/src/${named})
  endforeach()
  if(NOT sources)
    return()
  endif()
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

# What a test area links, when it is not its own library tarn_<area> or <area>: the core tests
# cover the application too and the misc tests the clips; the corvane tests bind the engine's
# reference-counted objects, the graphics tests get surfaces from the resource manager, and the
# game tests check the reference of the script API.
set(TARN_TEST_LIBRARY_core tarn_app)
set(TARN_TEST_LIBRARY_misc tarn_clips)
set(TARN_TEST_LIBRARY_fuzz tarn_game)
set(TARN_TEST_LIBRARY_corvane corvane tarn_misc)
set(TARN_TEST_LIBRARY_graphics tarn_app)
set(TARN_TEST_LIBRARY_game tarn_game tarn_scriptref)

function(tarn_test_library area out)
  if(DEFINED TARN_TEST_LIBRARY_${area})
    set(${out} "${TARN_TEST_LIBRARY_${area}}" PARENT_SCOPE)
  elseif(TARGET tarn_${area})
    set(${out} tarn_${area} PARENT_SCOPE)
  else()
    set(${out} ${area} PARENT_SCOPE)
  endif()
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
        target_compile_definitions(test_${area} PRIVATE TARN_TEST_DATA="${test_dir}/data")
        # A test that hangs (a started program that never ends) fails instead of stalling the run.
        gtest_discover_tests(test_${area} DISCOVERY_MODE PRE_TEST
          PROPERTIES ENVIRONMENT "TARN_TEST_ROOT=${CMAKE_BINARY_DIR}/testroot" TIMEOUT 300)
      endif()
    endforeach()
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
    endforeach()
  endif()
endfunction()
