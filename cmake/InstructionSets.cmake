# A source named *Avx2.cpp holds loops for processors with AVX2, and one named *Avx512.cpp
# loops for those with AVX-512 (foundation, bytes and words), which the program picks at
# run time: each alone is compiled for its set, so the rest runs on any x86-64 processor.
function(tarn_instruction_sets target)
  if(NOT CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  foreach(source ${sources})
    if(source MATCHES "Avx2\\.cpp$")
      set_source_files_properties(${source} PROPERTIES COMPILE_OPTIONS -mavx2)
    elseif(source MATCHES "Avx512\\.cpp$")
      set_source_files_properties(${source} PROPERTIES COMPILE_OPTIONS "-mavx512f;-mavx512bw")
    endif()
  endforeach()
endfunction()
