# Installs the build into PREFIX, then builds and runs the consumer twice: with the compiler
# and `pkg-config --cflags --libs vexlarion`, and as a CMake project with find_package.
# EXTRA_FLAGS go to both builds (the sanitizer runtimes of a sanitized library).
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN}\n failed (${rc}):\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${PREFIX} ${WORK})
file(MAKE_DIRECTORY ${WORK})
run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX})
foreach(f lib/libvexlarion.so include/vexlarion/vexlarion.h include/vexlarion/vexlarion_com.h
          lib/pkgconfig/vexlarion.pc lib/cmake/vexlarion/vexlarionConfig.cmake bin/vexlarion
          share/vexlarion/vexlarion.tlb)
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
run(objdump -p ${PREFIX}/lib/libvexlarion.so)
if(NOT last_output MATCHES "SONAME +libvexlarion\\.so\\.[0-9]+")
  message(FATAL_ERROR "no SONAME")
endif()

set(ENV{PKG_CONFIG_PATH} ${PREFIX}/lib/pkgconfig)
run(pkg-config --cflags --libs vexlarion)
string(STRIP "${last_output}" pc_flags)
separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
separate_arguments(extra UNIX_COMMAND "${EXTRA_FLAGS}")
run(${CC} -std=c11 ${extra} ${SOURCE}/hello.c -o ${WORK}/hello-pc ${pc_flags} -Wl,-rpath,${PREFIX}/lib)
run(${WORK}/hello-pc)

run(${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/cmake -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_C_COMPILER=${CC}
    "-DCMAKE_C_FLAGS=${EXTRA_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${EXTRA_FLAGS}")
run(${CMAKE_COMMAND} --build ${WORK}/cmake)
run(${WORK}/cmake/hello)
message(STATUS "installed use: ${last_output}")
