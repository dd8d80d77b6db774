# The glTF files of Debian's assimp-testmodels that the model tests read,
# staged at configure time as DataTesmar/assimp/<folder>/<file> for the test
# archive (tests/CMakeLists.txt packs them with tests/data), and the raw RGB
# bytes ImageMagick reads from BoxTextured's picture (NIMBAR_BOX_TEXTURED_RGB).
set(assimp_models /usr/share/assimp/models/glTF2)
set(gltf_test_models
  BoxTextured-glTF-Binary/BoxTextured.glb
  2CylinderEngine-glTF-Binary/2CylinderEngine.glb
  simple_skin/simple_skin.gltf
  glTF-Sample-Models/AnimatedMorphCube-glTF/AnimatedMorphCube.gltf
  glTF-Sample-Models/AnimatedMorphCube-glTF/AnimatedMorphCube.bin
  IndexOutOfRange/IndexOutOfRange.gltf
  IndexOutOfRange/IndexOutOfRange.bin
  TestNoRootNode/NoScene.gltf
  BoxWithInfinites-glTF-Binary/BoxWithInfinites.glb
  RecursiveNodes/RecursiveNodes.gltf
  draco/2CylinderEngine.gltf
  draco/2CylinderEngine.bin
  MissingBin/BoxTextured.gltf
  IncorrectVertexArrays/Cube.gltf
  IncorrectVertexArrays/Cube.bin)
if(NOT EXISTS ${assimp_models}/BoxTextured-glTF/CesiumLogoFlat.png)
  message(FATAL_ERROR "The model tests read the glTF files of the Debian package assimp-testmodels: run scripts/setup")
endif()

set(NIMBAR_GLTF_STAGE ${CMAKE_CURRENT_BINARY_DIR}/gltf-models)
foreach(model IN LISTS gltf_test_models)
  get_filename_component(folder ${model} DIRECTORY)
  get_filename_component(folder ${folder} NAME)
  file(COPY ${assimp_models}/${model} DESTINATION ${NIMBAR_GLTF_STAGE}/DataTesmar/assimp/${folder})
endforeach()

# ImageMagick's own convert (another "convert" may come first on PATH).
find_program(NIMBAR_IMAGEMAGICK convert PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(NIMBAR_BOX_TEXTURED_RGB ${CMAKE_CURRENT_BINARY_DIR}/gltf-models/BoxTextured.rgb)
execute_process(COMMAND ${NIMBAR_IMAGEMAGICK} ${assimp_models}/BoxTextured-glTF/CesiumLogoFlat.png
                        -depth 8 rgb:${NIMBAR_BOX_TEXTURED_RGB}
                RESULT_VARIABLE convert_result)
if(NOT convert_result EQUAL 0)
  message(FATAL_ERROR "ImageMagick could not write ${NIMBAR_BOX_TEXTURED_RGB}")
endif()
