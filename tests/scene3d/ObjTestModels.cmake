# The OBJ files of Debian's assimp-testmodels that the OBJ reader's tests
# read, staged at configure time as DataTesmar/assimp/<folder>/<file> for the
# test archive (tests/CMakeLists.txt packs them with tests/data): never committed.
set(assimp_obj_models /usr/share/assimp/models)
set(obj_test_models
  OBJ/spider.obj OBJ/spider.mtl
  OBJ/box_without_lineending.obj
  OBJ/box_UTF16BE.obj
  OBJ/multiple_spaces.obj
  OBJ/number_formats.obj
  OBJ/cube_usemtl.obj OBJ/cube_usemtl.mtl
  invalid/malformed.obj
  invalid/malformed2.obj
  invalid/empty.obj)
if(NOT EXISTS ${assimp_obj_models}/OBJ/spider.obj)
  message(FATAL_ERROR "The OBJ reader's tests read the OBJ files of the Debian package assimp-testmodels: run scripts/setup")
endif()

set(NIMBAR_OBJ_STAGE ${CMAKE_CURRENT_BINARY_DIR}/obj-models)
foreach(model IN LISTS obj_test_models)
  get_filename_component(folder ${model} DIRECTORY)
  file(COPY ${assimp_obj_models}/${model} DESTINATION ${NIMBAR_OBJ_STAGE}/DataTesmar/assimp/${folder})
endforeach()
