# Functions that define the project's targets, so that every library and
# every program is declared the same way, with the project's warnings and
# install rules, in one call of its folder.
include_guard(GLOBAL)
include(GNUInstallDirs)

# queue_add_library(NAME EXPORTS pattern SOURCES source... HEADERS header...)
#
# Defines the library NAME from its sources, with the project's warnings and
# hidden symbols: only the declarations that the headers mark for export are
# visible outside a shared build. The in-tree target NAME is always static,
# so the programs and tests that link it stay self-contained executables
# (and the tests' allocation wrapper sees every malloc of the library). The
# installed variant follows queue_shared: the static NAME itself, or a
# shared NAME_shared of the same sources, built as libNAME.so with the
# project's version and its major number as SOVERSION, whose symbols
# matching the EXPORTS pattern carry the version node <NAME>_<major>
# (ORDERED_QUEUE_3) and whose others are local. Either is installed (with
# QUEUE_INSTALL) and exported as ordered_queue::NAME; the in-tree static
# NAME, when it is not that one, is built only for what links it. Embedded,
# the static NAME is position independent, for a host's shared library. The headers go to the include folder of
# the same name as the library's source folder (include/queue/ for queue/),
# the path that the code includes them by, with NAME_version.h, which the
# build writes there from the project version. With QUEUE_STATIC_HIDDEN the
# static archive's operations are hidden too (its <NAME>_API macro empty).
# Install components, one per binary package: a shared library is NAME (its
# run-time package), and everything a build against it needs (headers, the
# static archive, the libNAME.so link) is dev.
function(queue_add_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "EXPORTS" "SOURCES;HEADERS")
  string(TOUPPER ${name} QUEUE_PREFIX)
  set(QUEUE_LIBRARY ${name})
  set(QUEUE_EXPORTS ${arg_EXPORTS})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(generated ${PROJECT_BINARY_DIR}/generated)
  set(version_header ${generated}/${folder}/${name}_version.h)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/queue_version.h.in ${version_header} @ONLY)
  set(variants ${name})
  set(installed ${name})
  if(queue_shared)
    set(installed ${name}_shared)
    list(APPEND variants ${installed})
    add_library(${installed} SHARED ${arg_SOURCES})
    set_target_properties(${installed} PROPERTIES OUTPUT_NAME ${name} EXPORT_NAME ${name}
                          VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
    set(symbol_map ${CMAKE_CURRENT_BINARY_DIR}/${name}.map)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/queue_symbols.map.in ${symbol_map} @ONLY)
    target_link_options(${installed} PRIVATE -Wl,--version-script=${symbol_map})
    set_target_properties(${installed} PROPERTIES LINK_DEPENDS ${symbol_map})
  endif()
  add_library(${name} STATIC ${arg_SOURCES})
  if(queue_shared)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
  if(NOT PROJECT_IS_TOP_LEVEL)
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
  if(QUEUE_STATIC_HIDDEN)
    target_compile_definitions(${name} PRIVATE ${QUEUE_PREFIX}_API=)
  endif()
  foreach(variant IN LISTS variants)
    target_include_directories(${variant} PUBLIC
      $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}> $<BUILD_INTERFACE:${generated}>
      $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
    target_link_libraries(${variant} PRIVATE $<BUILD_INTERFACE:queue_warnings>)
    set_target_properties(${variant} PROPERTIES CXX_VISIBILITY_PRESET hidden
                          VISIBILITY_INLINES_HIDDEN ON)
  endforeach()
  add_library(ordered_queue::${name} ALIAS ${installed})
  if(QUEUE_INSTALL)
    install(TARGETS ${installed} EXPORT ordered_queue-targets
            ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
            LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${name} NAMELINK_COMPONENT dev
            RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${name})
    install(FILES ${arg_HEADERS} ${version_header}
            DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${folder} COMPONENT dev)
  endif()
endfunction()

# queue_add_program(NAME SOURCES source... [LIBRARIES library...]
#                   [DEFINITIONS definition...] [INSTALL])
# An executable built from SOURCES with the project's warnings, linked to
# LIBRARIES, with the private compile DEFINITIONS; INSTALL puts it in the
# installed bin/ folder, in the programs component (with QUEUE_INSTALL).
function(queue_add_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "INSTALL" "" "SOURCES;LIBRARIES;DEFINITIONS")
  if(NOT arg_SOURCES OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "queue_add_program(${name}): SOURCES needed; unknown: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} queue_warnings)
  if(arg_DEFINITIONS)
    target_compile_definitions(${name} PRIVATE ${arg_DEFINITIONS})
  endif()
  if(arg_INSTALL AND QUEUE_INSTALL)
    install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
  endif()
endfunction()

# queue_add_driver_program(NAME PROGRAM [SOURCES source...] [LIBRARIES library...] [INSTALL])
# The one main, compiled for PROGRAM (one of QUEUE_PROGRAMS) with its entry
# point and name, plus SOURCES; the test builds use it too. An INSTALL
# program is a shipped one: it links the link-time optimised copy of the
# programs' and libraries' objects (queue_drivers_whole) where the build has
# one, and the queue_drivers archive otherwise, as every other program does.
function(queue_add_driver_program name program)
  cmake_parse_arguments(PARSE_ARGV 2 arg "INSTALL" "" "SOURCES;LIBRARIES")
  set(install_flag "")
  set(objects queue_drivers)
  if(arg_INSTALL)
    set(install_flag INSTALL)
    if(TARGET queue_drivers_whole)
      set(objects queue_drivers_whole)
    endif()
  endif()
  queue_add_program(${name} SOURCES ${PROJECT_SOURCE_DIR}/drivers/main.cpp ${arg_SOURCES}
                    LIBRARIES ${objects} ${arg_LIBRARIES}
                    DEFINITIONS DRIVER_ENTRY=${program}_run DRIVER_USAGE=${program}_usage
                    ${install_flag})
  target_compile_options(${name} PRIVATE ${QUEUE_PORTABLE_STDIO_OPTIONS})
  if(objects STREQUAL "queue_drivers_whole")
    set_target_properties(${name} PROPERTIES INTERPROCEDURAL_OPTIMIZATION ON)
  endif()
endfunction()
