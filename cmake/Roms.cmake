# Assembles HuCard images with ca65/ld65 at build time.
# tessel_add_rom(NAME SOURCE [CONFIG file] [DEPENDS files...]) makes ${TESSEL_ROM_DIR}/NAME.pce
# with its ld65 label file NAME.lbl and debug file NAME.dbg beside it (the debugger picks them
# up) and its assembler listing NAME.lst, and adds it to the target `roms`.
set(TESSEL_ROM_DIR ${CMAKE_BINARY_DIR}/roms)
set(TESSEL_DEFAULT_ROM_CONFIG ${CMAKE_SOURCE_DIR}/tests/roms/hucard.cfg)
if(NOT TARGET roms)
  add_custom_target(roms ALL)
endif()

function(tessel_add_rom name source)
  cmake_parse_arguments(ROM "" "CONFIG" "DEPENDS" ${ARGN})
  if(NOT ROM_CONFIG)
    set(ROM_CONFIG ${TESSEL_DEFAULT_ROM_CONFIG})
  endif()
  get_filename_component(source ${source} ABSOLUTE)
  get_filename_component(dir ${source} DIRECTORY)
  set(object ${TESSEL_ROM_DIR}/${name}.o)
  set(image ${TESSEL_ROM_DIR}/${name}.pce)
  set(listing ${TESSEL_ROM_DIR}/${name}.lst)
  add_custom_command(
    OUTPUT ${image} ${TESSEL_ROM_DIR}/${name}.lbl ${TESSEL_ROM_DIR}/${name}.dbg ${listing}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TESSEL_ROM_DIR}
    COMMAND ${CA65} -g --cpu huc6280 -I ${dir} -I ${CMAKE_SOURCE_DIR}/tests/roms -l ${listing} -o ${object} ${source}
    COMMAND ${LD65} -C ${ROM_CONFIG} -Ln ${TESSEL_ROM_DIR}/${name}.lbl --dbgfile ${TESSEL_ROM_DIR}/${name}.dbg -o ${image} ${object}
    DEPENDS ${source} ${ROM_CONFIG} ${ROM_DEPENDS} ${CMAKE_SOURCE_DIR}/tests/roms/pce.inc
    COMMENT "Assembling ${name}.pce"
    VERBATIM)
  add_custom_target(rom_${name} DEPENDS ${image})
  add_dependencies(roms rom_${name})
endfunction()
