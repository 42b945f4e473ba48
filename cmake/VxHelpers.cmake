# vx_add_subsystem(<target> <folder> [deps...])
# A static library of every .cpp/.c under <folder>; skipped while the folder is empty.
function(vx_add_subsystem target folder)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.c)
  if(NOT srcs)
    return()
  endif()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
  foreach(dep ${ARGN})
    if(TARGET ${dep})
      target_link_libraries(${target} PUBLIC ${dep})
    endif()
  endforeach()
endfunction()

# vx_add_test_suite(<name> <folder> [libs...])
# One GoogleTest executable of every .cpp under tests/<folder>, run from the project root.
# The text operators of vx_render draw through vx_fonts, which builds on vx_render: executables
# linking the static libraries get the pair once more at the end of their link line.
function(vx_link_render_fonts name)
  if(TARGET vx_fonts AND TARGET vx_render)
    add_dependencies(${name} vx_fonts vx_render vx_resources)
    target_link_libraries(${name} PRIVATE $<TARGET_FILE:vx_fonts> $<TARGET_FILE:vx_resources>
      $<TARGET_FILE:vx_render> $<TARGET_FILE:vx_fonts> $<TARGET_FILE:vx_core> $<TARGET_FILE:vx_platform>)
  endif()
endfunction()

function(vx_add_test_suite name folder)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs} ${VX_TEST_SUPPORT_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  foreach(lib ${ARGN})
    if(TARGET ${lib})
      target_link_libraries(${name} PRIVATE ${lib})
    endif()
  endforeach()
  if(vx_render IN_LIST ARGN)
    vx_link_render_fonts(${name})
  endif()
  # The shared test support (the PDF writer) compresses with zlib.
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main ZLIB::ZLIB)
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()
