# Functions that define the project's targets, so that every library and
# every program is declared the same way, with the project's warnings and
# install rules, in one call of its folder.
include_guard(GLOBAL)
include(GNUInstallDirs)

# queue_add_library(NAME SOURCES source... HEADERS header...)
#
# Defines the library NAME from its sources, with the project's warnings and
# hidden symbols: only the declarations that the headers mark for export are
# visible outside a shared build. The in-tree target NAME is always static,
# so the programs and tests that link it stay self-contained executables
# (and the tests' allocation wrapper sees every malloc of the library). The
# installed variant follows BUILD_SHARED_LIBS: the static NAME itself, or a
# shared NAME_shared of the same sources, built as libNAME.so with the
# project's version and its major number as SOVERSION. Either is installed
# and exported as ordered_queue::NAME. The headers go to the include folder
# of the same name as the library's source folder (include/queue/ for
# queue/), the path that the code includes them by.
function(queue_add_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;HEADERS")
  set(variants ${name})
  set(installed ${name})
  if(BUILD_SHARED_LIBS)
    set(installed ${name}_shared)
    list(APPEND variants ${installed})
    add_library(${installed} SHARED ${arg_SOURCES})
    set_target_properties(${installed} PROPERTIES OUTPUT_NAME ${name} EXPORT_NAME ${name}
                          VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
  endif()
  add_library(${name} STATIC ${arg_SOURCES})
  foreach(variant IN LISTS variants)
    target_include_directories(${variant} PUBLIC
      $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
    target_link_libraries(${variant} PRIVATE $<BUILD_INTERFACE:project_warnings>)
    set_target_properties(${variant} PROPERTIES CXX_VISIBILITY_PRESET hidden
                          VISIBILITY_INLINES_HIDDEN ON)
  endforeach()
  add_library(ordered_queue::${name} ALIAS ${installed})
  install(TARGETS ${installed} EXPORT ordered_queue-targets
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
          RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  install(FILES ${arg_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${folder})
endfunction()

# queue_add_program(NAME SOURCES source... [LIBRARIES library...]
#                   [DEFINITIONS definition...] [INSTALL])
# An executable built from SOURCES with the project's warnings, linked to
# LIBRARIES, with the private compile DEFINITIONS; INSTALL puts it in the
# installed bin/ folder.
function(queue_add_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "INSTALL" "" "SOURCES;LIBRARIES;DEFINITIONS")
  if(NOT arg_SOURCES OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "queue_add_program(${name}): SOURCES needed; unknown: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} project_warnings)
  if(arg_DEFINITIONS)
    target_compile_definitions(${name} PRIVATE ${arg_DEFINITIONS})
  endif()
  if(arg_INSTALL)
    install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endfunction()

# queue_add_driver_program(NAME PROGRAM [SOURCES source...] [LIBRARIES library...] [INSTALL])
# The one main, compiled for PROGRAM (one of QUEUE_PROGRAMS) with its entry
# point and name, plus SOURCES; the test builds use it too. An INSTALL
# program is a shipped one: it links the link-time optimised copy of the
# programs' and libraries' objects (drivers_whole) where the build has one,
# and the drivers archive otherwise, as every other program does.
function(queue_add_driver_program name program)
  cmake_parse_arguments(PARSE_ARGV 2 arg "INSTALL" "" "SOURCES;LIBRARIES")
  set(install_flag "")
  set(objects drivers)
  if(arg_INSTALL)
    set(install_flag INSTALL)
    if(TARGET drivers_whole)
      set(objects drivers_whole)
    endif()
  endif()
  queue_add_program(${name} SOURCES ${PROJECT_SOURCE_DIR}/drivers/main.cpp ${arg_SOURCES}
                    LIBRARIES ${objects} ${arg_LIBRARIES}
                    DEFINITIONS DRIVER_ENTRY=${program}_run DRIVER_NAME="${program}"
                    ${install_flag})
  if(objects STREQUAL "drivers_whole")
    set_target_properties(${name} PROPERTIES INTERPROCEDURAL_OPTIMIZATION ON)
  endif()
endfunction()
