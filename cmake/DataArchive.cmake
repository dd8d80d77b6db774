# Packs a data folder into an archive of traditionally encrypted ZIP entries,
# the form the file system mounts. `src_parent` holds the folder `folder`;
# entries are named "<folder>/...".
#
#   nimbar_add_archive(<target> OUTPUT <file.sts> SOURCE <src_parent> FOLDER <folder>)
set(NIMBAR_ARCHIVE_PASSWORD "Quiet owls hum softly over jade cliffs.")
find_program(ZIP_EXECUTABLE zip REQUIRED)

function(nimbar_add_archive target)
  cmake_parse_arguments(ARG "" "OUTPUT;SOURCE;FOLDER" "" ${ARGN})
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${ARG_SOURCE}/${ARG_FOLDER}/*)
  add_custom_command(
    OUTPUT ${ARG_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${ARG_OUTPUT}
    COMMAND ${ZIP_EXECUTABLE} -q -r -D -X -e -P ${NIMBAR_ARCHIVE_PASSWORD} ${ARG_OUTPUT} ${ARG_FOLDER}
    WORKING_DIRECTORY ${ARG_SOURCE}
    DEPENDS ${files}
    COMMENT "Packing ${ARG_FOLDER} into ${ARG_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${ARG_OUTPUT})
endfunction()
