# Packs a data folder into an archive of traditionally encrypted ZIP entries,
# the form the file system mounts. `src_parent` holds the folder `folder`;
# entries are named "<folder>/...".
#
#   nimbar_add_archive(<target> OUTPUT <file.sts> SOURCE <src_parent> FOLDER <folder>
#                      [ALSO <parent...>]     # more parents of a <folder> packed in beside it
#                      [THEN <command...>])   # run on the packed archive

set(NIMBAR_ARCHIVE_PASSWORD "Quiet owls hum softly over jade cliffs.")
find_program(ZIP_EXECUTABLE zip REQUIRED)

function(nimbar_add_archive target)
  cmake_parse_arguments(ARG "" "OUTPUT;SOURCE;FOLDER" "ALSO;THEN" ${ARGN})
  set(then_command)
  if(ARG_THEN)
    set(then_command COMMAND ${ARG_THEN})
  endif()
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${ARG_SOURCE}/${ARG_FOLDER}/*)
  set(also_commands)
  foreach(parent IN LISTS ARG_ALSO)
    file(GLOB_RECURSE also_files CONFIGURE_DEPENDS ${parent}/${ARG_FOLDER}/*)
    list(APPEND files ${also_files})
    list(APPEND also_commands COMMAND ${CMAKE_COMMAND} -E chdir ${parent}
         ${ZIP_EXECUTABLE} -q -r -D -X -e -P ${NIMBAR_ARCHIVE_PASSWORD} ${ARG_OUTPUT} ${ARG_FOLDER})
  endforeach()
  add_custom_command(
    OUTPUT ${ARG_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${ARG_OUTPUT}
    COMMAND ${ZIP_EXECUTABLE} -q -r -D -X -e -P ${NIMBAR_ARCHIVE_PASSWORD} ${ARG_OUTPUT} ${ARG_FOLDER}
    ${also_commands}
    ${then_command}
    WORKING_DIRECTORY ${ARG_SOURCE}
    DEPENDS ${files}
    COMMENT "Packing ${ARG_FOLDER} into ${ARG_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${ARG_OUTPUT})
endfunction()
