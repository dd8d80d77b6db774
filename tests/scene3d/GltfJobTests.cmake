# With NIMBAR_TSAN, the glTF image jobs' tests built alone as
# `gltf_job_tests`, over the few sources they run (the jobs, the model file's
# reading, the core and the platform layer, all built with ThreadSanitizer
# like everything in that tree): the orders, the pool's workers writing them
# back while the main thread polls, and many loads at once. The rest of the
# engine is never compiled in that tree.
if(NIMBAR_TSAN)
  file(GLOB gltf_job_core_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/nimbar/core/*.cpp)
  add_executable(gltf_job_tests ${CMAKE_CURRENT_LIST_DIR}/GltfTextureJobsTest.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/GltfJobTestsMain.cpp
                                ${PROJECT_SOURCE_DIR}/tests/support/TestArchive.cpp
                                ${PROJECT_SOURCE_DIR}/src/nimbar/scene3d/GltfTextureJobs.cpp
                                ${PROJECT_SOURCE_DIR}/src/nimbar/scene3d/GltfFile.cpp
                                ${PROJECT_SOURCE_DIR}/src/nimbar/scene3d/GltfTextureTable.cpp
                                ${PROJECT_SOURCE_DIR}/src/nimbar/render/texture/Texture.cpp
                                ${PROJECT_SOURCE_DIR}/src/nimbar/render/texture/TextureImage.cpp
                                ${PROJECT_SOURCE_DIR}/src/nimbar/render/texture/TextureImageLoad.cpp
                                ${PROJECT_SOURCE_DIR}/src/nimbar/render/texture/TextureResolve.cpp
                                ${PROJECT_SOURCE_DIR}/src/nimbar/render/texture/TextureViewer.cpp
                                ${gltf_job_core_sources})
  target_include_directories(gltf_job_tests PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(gltf_job_tests PRIVATE nimbar_platform glad glm::glm JsonCpp::JsonCpp PkgConfig::PHYSFS nimbar_imgui
                                               GTest::gtest Threads::Threads)
  target_compile_definitions(gltf_job_tests PRIVATE ${NIMBAR_TEST_DEFINITIONS})
  add_dependencies(gltf_job_tests test_data)
  # The texture class's other members reach the rest of the renderer, which
  # the jobs never call: their sections are dropped before symbols resolve.
  target_compile_options(gltf_job_tests PRIVATE -ffunction-sections -fdata-sections)
  target_link_options(gltf_job_tests PRIVATE -Wl,--gc-sections)
  nimbar_warnings(gltf_job_tests)
endif()
