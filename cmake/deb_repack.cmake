# Run by CPack after it has made the packages (CPACK_POST_BUILD_SCRIPTS).
#
# CPack gives every .deb that holds a shared library under lib/ or usr/lib/
# a postinst and a postrm that call ldconfig, and no setting leaves them
# out. Debian asks for the ldconfig trigger instead, which the run-time
# packages carry (deb/triggers), so each such script is taken out of the
# package again; dpkg-deb rebuilds the package from its unpacked form,
# files, modes and control files otherwise as CPack made them. A maintainer
# script that does anything else stops the packaging, since none is asked
# for.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
find_program(dpkg_deb dpkg-deb)
if(NOT dpkg_deb)
  message(FATAL_ERROR "deb_repack: dpkg-deb not found (Debian package dpkg)")
endif()

# CPack's own scripts: "ldconfig" when the package is configured or removed.
set(ldconfig_script_postinst "#!/bin/sh\n\nset -e\n\nif [ \"$1\" = \"configure\" ]; then\n\tldconfig\nfi\n")
set(ldconfig_script_postrm "#!/bin/sh\n\nset -e\n\nif [ \"$1\" = \"remove\" ]; then\n\tldconfig\nfi\n")

foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  set(unpacked "${deb}.unpacked")
  file(REMOVE_RECURSE "${unpacked}")
  execute_process(COMMAND "${dpkg_deb}" --raw-extract "${deb}" "${unpacked}"
                  RESULT_VARIABLE status ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "deb_repack: dpkg-deb --raw-extract ${deb} failed (${status}): ${error}")
  endif()
  set(changed OFF)
  foreach(script postinst postrm)
    set(path "${unpacked}/DEBIAN/${script}")
    if(NOT EXISTS "${path}")
      continue()
    endif()
    file(READ "${path}" text)
    if(NOT text STREQUAL ldconfig_script_${script})
      message(FATAL_ERROR "deb_repack: ${deb}: a ${script} other than CPack's call of ldconfig:\n${text}")
    endif()
    file(REMOVE "${path}")
    set(changed ON)
  endforeach()
  if(changed)
    execute_process(COMMAND "${dpkg_deb}" --root-owner-group -Zgzip --build "${unpacked}" "${deb}"
                    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE error)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "deb_repack: dpkg-deb --build ${deb} failed (${status}): ${error}")
    endif()
  endif()
  file(REMOVE_RECURSE "${unpacked}")
endforeach()
