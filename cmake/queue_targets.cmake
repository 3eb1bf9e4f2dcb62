# Target-defining functions shared by every folder, so that each target gets
# the project's warnings and install rules in one way.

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
