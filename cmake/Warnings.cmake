function(tarvisk_warnings target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
    if(TARVISK_WERROR)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endif()
endfunction()

# Adds every source of the calling folder to a target, so a new file needs no list edit.
function(tarvisk_add_folder_sources target)
  file(GLOB _srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(_srcs)
    target_sources(${target} PRIVATE ${_srcs})
  endif()
endfunction()

# Clang loads a precompiled header lazily, so precompiling the Qt and standard headers
# nearly halves the time of a clang build (the sanitizer build of the test command). GCC's
# precompiled headers are too large to load quickly, so a GCC build parses as usual.
option(TARVISK_PCH "Precompile the common headers when building with clang" ON)
function(tarvisk_precompile target header)
  if(TARVISK_PCH AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${PROJECT_SOURCE_DIR}/cmake/${header}>")
  endif()
endfunction()
