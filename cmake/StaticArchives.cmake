# A program that sets the property REKEN_STATIC_LIBRARIES takes a library's static archive, where
# one is installed, instead of its shared library: a fresh process has one library less to load.
# Every other program (the packaged desktop one too) links the shared library as before.
function(reken_link_archive_where_asked target scope archive shared)
  string(MAKE_C_IDENTIFIER "REKEN_ARCHIVE_${archive}" found)
  find_library(${found} NAMES ${archive} ${ARGN})
  if(${found})
    target_link_libraries(${target} ${scope}
      "$<IF:$<BOOL:$<TARGET_PROPERTY:REKEN_STATIC_LIBRARIES>>,${${found}},${shared}>")
  else()
    target_link_libraries(${target} ${scope} ${shared})
  endif()
endfunction()
