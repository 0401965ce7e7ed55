# add_built_in_pictures(TARGET HEADER TABLE NAME=PNG...): compiles the PNGs into TARGET as the
# pixel table TABLE (declared in HEADER, its namespace named) of ui/look/BuiltInPictures.h, written at build time.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(add_built_in_pictures target header table)
  string(REPLACE "::" "_" file ${table})
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${file}.cpp)
  set(pngs)
  foreach(picture IN LISTS ARGN)
    string(REGEX REPLACE "^[^=]*=" "" png "${picture}")
    list(APPEND pngs ${png})
  endforeach()
  add_custom_command(
    OUTPUT ${output}
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/ui/look/png_pixels.py ${output} ${header} ${table} ${ARGN}
    DEPENDS ${CMAKE_SOURCE_DIR}/ui/look/png_pixels.py ${pngs}
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
