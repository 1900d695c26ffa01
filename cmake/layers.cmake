# Each folder of src/ is a layer and builds one library. A library's include root holds a link
# to its own folder only; the folders below come with the libraries it links, so an include of
# a folder above or beside it finds no file. A root at src/ would let every include through.
function(crv415_layer_library name)
  set(root ${CMAKE_BINARY_DIR}/layers/${name})
  file(MAKE_DIRECTORY ${root})
  if(NOT IS_SYMLINK ${root}/${name})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${name} SYMBOLIC RESULT linked)
    if(NOT linked EQUAL 0)
      message(FATAL_ERROR "Cannot link ${root}/${name} to ${CMAKE_CURRENT_SOURCE_DIR}: ${linked}")
    endif()
  endif()
  add_library(crv415_${name} STATIC ${ARGN})
  target_include_directories(crv415_${name} PUBLIC ${root})
endfunction()
