# A folder's headers are included by path from the repository root ("game/Status.h"), and only by
# targets that link the folder's target: the target publishes a build-tree directory holding one
# link, named after the folder, to that folder and nothing else.
function(reken_folder_includes target scope folder)
  set(dir "${PROJECT_BINARY_DIR}/include/${folder}")
  set(link "${dir}/${folder}")
  set(points_to "")
  if(IS_SYMLINK "${link}")
    file(READ_SYMLINK "${link}" points_to)
  endif()
  # A build folder kept while the checkout moved gets its link anew.
  if(NOT points_to STREQUAL "${PROJECT_SOURCE_DIR}/${folder}")
    file(MAKE_DIRECTORY "${dir}")
    file(REMOVE "${link}")
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${link}" SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} "${dir}")
endfunction()
