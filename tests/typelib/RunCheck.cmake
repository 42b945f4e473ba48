# Runs MEMBERS into LISTING, then PYTHON SCRIPT TYPELIB LISTING; fails when either fails.
execute_process(COMMAND ${MEMBERS} OUTPUT_FILE ${LISTING} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "member listing failed: ${rc}")
endif()
execute_process(COMMAND ${PYTHON} ${SCRIPT} ${TYPELIB} ${LISTING} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "type library check failed")
endif()
