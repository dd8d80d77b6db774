# The OpenGL 4.5 core loader is generated at build time by python3-glad.
# --reproducible keeps glad off the network (without it, it writes nothing).
find_program(GLAD_EXECUTABLE glad REQUIRED)

set(GLAD_OUT ${CMAKE_BINARY_DIR}/glad)
add_custom_command(
  OUTPUT ${GLAD_OUT}/include/glad/gl.h ${GLAD_OUT}/src/gl.c
  COMMAND ${GLAD_EXECUTABLE} --quiet --reproducible --api gl:core=4.5 --extensions ""
          --out-path ${GLAD_OUT} c
  COMMENT "Generating the OpenGL 4.5 core loader"
  VERBATIM)

add_library(glad STATIC ${GLAD_OUT}/src/gl.c ${GLAD_OUT}/include/glad/gl.h)
target_include_directories(glad SYSTEM PUBLIC ${GLAD_OUT}/include)
target_link_libraries(glad PUBLIC OpenGL::GL ${CMAKE_DL_LIBS})
set_target_properties(glad PROPERTIES POSITION_INDEPENDENT_CODE ON)
