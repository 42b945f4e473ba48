# The type library: compiled from resources/vexlarion.idl with widl when it is installed,
# otherwise the committed resources/vexlarion.tlb; embedded into vx_platform as resource
# TYPELIB 1.
find_program(VX_WIDL NAMES widl x86_64-w64-mingw32-widl i686-w64-mingw32-widl)
set(VX_TLB_DIR ${CMAKE_BINARY_DIR}/resources)
file(MAKE_DIRECTORY ${VX_TLB_DIR})
if(VX_WIDL)
  set(VX_TYPELIB ${VX_TLB_DIR}/vexlarion.tlb)
  add_custom_command(
    OUTPUT ${VX_TLB_DIR}/stdole2.tlb
    COMMAND ${VX_WIDL} --win64 -t -I ${CMAKE_SOURCE_DIR}/resources -o ${VX_TLB_DIR}/stdole2.tlb
            ${CMAKE_SOURCE_DIR}/resources/stdole2.idl
    DEPENDS ${CMAKE_SOURCE_DIR}/resources/stdole2.idl ${CMAKE_SOURCE_DIR}/resources/base.idl
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/resources VERBATIM)
  add_custom_command(
    OUTPUT ${VX_TYPELIB}
    COMMAND ${VX_WIDL} --win64 -t -I ${CMAKE_SOURCE_DIR}/resources -L ${VX_TLB_DIR} -o ${VX_TYPELIB}
            ${CMAKE_SOURCE_DIR}/resources/vexlarion.idl
    DEPENDS ${CMAKE_SOURCE_DIR}/resources/vexlarion.idl ${VX_TLB_DIR}/stdole2.tlb
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/resources VERBATIM)
else()
  message(STATUS "widl not found: using the committed type library")
  set(VX_TYPELIB ${CMAKE_SOURCE_DIR}/resources/vexlarion.tlb)
endif()

set(VX_TYPELIB_SOURCE ${VX_TLB_DIR}/TypeLibraryData.cpp)
add_custom_command(
  OUTPUT ${VX_TYPELIB_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${VX_TYPELIB} -DOUTPUT=${VX_TYPELIB_SOURCE} -DSYMBOL=vxTypeLibrary
          -P ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake
  DEPENDS ${VX_TYPELIB} ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake VERBATIM)
