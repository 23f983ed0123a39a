# A folder's headers are included by path from the repository root ("game/Status.h"), and only by
# targets that link the folder's target: the target publishes a build-tree directory holding one
# link, named after the folder, to that folder and nothing else.
function(reken_folder_includes target scope folder)
  set(dir "${PROJECT_BINARY_DIR}/include/${folder}")
  if(NOT IS_SYMLINK "${dir}/${folder}")
    file(MAKE_DIRECTORY "${dir}")
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${dir}/${folder}" SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} "${dir}")
endfunction()
