# Sources compiled on their own in a batched build: each defines, in its unnamed namespace,
# a name that another source of its target defines too, which a batch would see twice.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/unity-skip.txt _tarvisk_unity_skip REGEX "^[^#]")
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_LIST_DIR}/unity-skip.txt)
function(_tarvisk_all_dirs dir out)
  set(dirs ${dir})
  get_directory_property(subs DIRECTORY ${dir} SUBDIRECTORIES)
  foreach(s ${subs})
    _tarvisk_all_dirs(${s} more)
    list(APPEND dirs ${more})
  endforeach()
  set(${out} ${dirs} PARENT_SCOPE)
endfunction()
_tarvisk_all_dirs(${PROJECT_SOURCE_DIR} _tarvisk_dirs)
foreach(f ${_tarvisk_unity_skip})
  set_source_files_properties(${PROJECT_SOURCE_DIR}/${f} DIRECTORY ${_tarvisk_dirs}
                              PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endforeach()
