# The end-to-end cases and the reliability scripts made from the tables of
# case_tables.py (by make_cases.py), written into the build tree at configure
# time; a change to the tables, their modules or the line formats they read
# configures again. Included by the tests and by the fuzz targets, which
# take the end-to-end scripts as seeds. Sets QUEUE_E2E_CASES, the folder of a
# <program>/ folder of end-to-end cases each, and QUEUE_RELIABILITY_SCRIPTS,
# the folder of a <program>/ folder of reliability scripts each. Without
# Python 3 nothing is generated: QUEUE_E2E_GENERATED is OFF, QUEUE_E2E_CASES
# is empty, and the caller leaves out what needs the cases
# (tests/CMakeLists.txt then carries a failing test that says so).
find_package(Python3 COMPONENTS Interpreter)
set(QUEUE_E2E_GENERATED ${Python3_Interpreter_FOUND})
# What is left out without Python 3, as configure and the suite say it.
string(CONCAT QUEUE_E2E_LEFT_OUT "the end-to-end cases, the reliability sweeps and stream "
              "checks, the fuzz seeds made from them and the documents' checks")
set(QUEUE_E2E_CASES "")
set(QUEUE_RELIABILITY_SCRIPTS ${PROJECT_BINARY_DIR}/reliability_scripts)
if(QUEUE_E2E_GENERATED)
  set(QUEUE_E2E_CASES ${PROJECT_BINARY_DIR}/e2e_cases)
endif()
get_property(queue_e2e_written GLOBAL PROPERTY queue_e2e_written)
if(NOT queue_e2e_written)
  set_property(GLOBAL PROPERTY queue_e2e_written ON)
  if(NOT QUEUE_E2E_GENERATED)
    message(WARNING "Python 3 not found (Debian package python3): ${QUEUE_E2E_LEFT_OUT} are "
                    "left out.")
    set_property(GLOBAL APPEND PROPERTY queue_missing_packages python3)
  else()
    set(queue_e2e_generator ${CMAKE_CURRENT_LIST_DIR}/make_cases.py)
    execute_process(COMMAND ${Python3_EXECUTABLE} ${queue_e2e_generator} ${QUEUE_E2E_CASES}
                            ${QUEUE_RELIABILITY_SCRIPTS}
                    RESULT_VARIABLE queue_e2e_result)
    if(NOT queue_e2e_result EQUAL 0)
      message(FATAL_ERROR "make_cases.py failed (${queue_e2e_result})")
    endif()
    file(GLOB queue_e2e_modules ${CMAKE_CURRENT_LIST_DIR}/*.py)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 ${queue_e2e_modules} ${PROJECT_SOURCE_DIR}/tests/support/lines.tsv)
  endif()
endif()
