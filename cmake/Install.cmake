# Installation: the shared library with its SONAME, the public headers, pkg-config and CMake
# package files, the command-line host and the type library.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set_target_properties(vexlarion PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
install(TARGETS vexlarion EXPORT vexlarionTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/vexlarion DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(TARGET vexlarion_tool)
  install(TARGETS vexlarion_tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${VX_TYPELIB} DESTINATION ${CMAKE_INSTALL_DATADIR}/vexlarion)

# The .pc names its prefix relative to itself, so that an installation can be moved.
file(RELATIVE_PATH VX_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" VX_PC_TO_PREFIX "${VX_PC_TO_PREFIX}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/vexlarion.pc.in ${CMAKE_BINARY_DIR}/vexlarion.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/vexlarion.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

set(VX_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/vexlarion)
install(EXPORT vexlarionTargets NAMESPACE vexlarion:: DESTINATION ${VX_CMAKE_DIR})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/vexlarionConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/vexlarionConfig.cmake INSTALL_DESTINATION ${VX_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/vexlarionConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/vexlarionConfig.cmake ${CMAKE_BINARY_DIR}/vexlarionConfigVersion.cmake
        DESTINATION ${VX_CMAKE_DIR})
