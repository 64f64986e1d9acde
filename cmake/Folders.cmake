# One library per source folder: tarvisk_<folder> from every *.cpp and *.h in the folder,
# linking only the libraries named (the layers below it). A folder without sources yet is
# (or one of headers only) is an interface library, so the layers above can name it.
function(tarvisk_folder_library folder)
  set(target tarvisk_${folder})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(GLOB _cpps CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(_cpps)
    add_library(${target} STATIC ${_srcs})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARGN})
    tarvisk_warnings(${target})
    tarvisk_precompile(${target} precompiled.h)
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARGN})
  endif()
endfunction()
