# Run by CPack after it has staged the installed files and before it packs
# them (CPACK_PRE_BUILD_SCRIPTS).
#
# Every package: the static archives lose their debug information, as the
# programs and shared libraries lose theirs to CPACK_STRIP_FILES (which
# leaves archives alone); they keep the symbol table that linking needs. A
# plain `cmake --install` keeps everything.
#
# The .debs alone, one staged tree per install component: each is laid out
# as Debian's policy asks, with the licence as usr/share/doc/<package>/copyright
# beside a compressed changelog made from CHANGELOG.md (debian_changelog.awk);
# the manual pages compressed; and each alias page (".so man3/<page>") a
# symbolic link to the compressed page. The other generators pack the tree
# as installed.
set(staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")

file(GLOB_RECURSE archives "${staged}/*.a")
foreach(archive IN LISTS archives)
  execute_process(COMMAND "${CPACK_QUEUE_STRIP}" --strip-debug "${archive}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "deb_layout: strip --strip-debug ${archive} failed (${status})")
  endif()
endforeach()

if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

file(READ "${CPACK_RESOURCE_FILE_LICENSE}" licence)
set(docdir "${CPACK_QUEUE_DOCDIR}")
if(NOT IS_ABSOLUTE "${docdir}")
  set(docdir "${CPACK_PACKAGING_INSTALL_PREFIX}/${docdir}")
endif()
find_program(awk NAMES awk mawk gawk)
if(NOT awk)
  message(FATAL_ERROR "deb_layout: no awk, which writes the Debian changelog")
endif()

foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER "${component}" upper)
  set(package "${CPACK_DEBIAN_${upper}_PACKAGE_NAME}")
  set(root "${staged}/${component}")
  if(NOT package OR NOT IS_DIRECTORY "${root}")
    message(FATAL_ERROR "deb_layout: component ${component}: no package name or no staged ${root}")
  endif()

  # The installed licence makes way for Debian's copyright file.
  file(REMOVE "${root}${docdir}/LICENSE")
  if(IS_DIRECTORY "${root}${docdir}")
    file(GLOB left "${root}${docdir}/*")
    if(left)
      message(FATAL_ERROR "deb_layout: ${docdir} holds more than the licence: ${left}")
    endif()
    file(REMOVE_RECURSE "${root}${docdir}")
  endif()
  set(debian_docdir "${root}${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/${package}")
  file(MAKE_DIRECTORY "${debian_docdir}")
  file(WRITE "${debian_docdir}/copyright"
       "${CPACK_PACKAGE_NAME}, packaged as ${package}.\n\n${licence}")
  # Every release's entry, dated as CHANGELOG.md dates it, so that the
  # package is the same whenever it is made.
  execute_process(COMMAND "${awk}" -v "package=${package}" -v "version=${CPACK_PACKAGE_VERSION}"
                          -v "maintainer=${CPACK_DEBIAN_PACKAGE_MAINTAINER}"
                          -f "${CPACK_QUEUE_SOURCE_DIR}/cmake/debian_changelog.awk"
                          "${CPACK_QUEUE_SOURCE_DIR}/CHANGELOG.md"
                  OUTPUT_FILE "${debian_docdir}/changelog" RESULT_VARIABLE status
                  ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "deb_layout: the Debian changelog of ${package} (${status}): ${error}")
  endif()
  execute_process(COMMAND gzip -9nf "${debian_docdir}/changelog" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "deb_layout: gzip failed (${status})")
  endif()

  file(GLOB_RECURSE pages "${root}${CPACK_PACKAGING_INSTALL_PREFIX}/share/man/*")
  foreach(page IN LISTS pages)
    file(READ "${page}" text)
    if(text MATCHES "^\\.so man[1-9]/([^/\n]+)\n$")
      file(REMOVE "${page}")
      file(CREATE_LINK "${CMAKE_MATCH_1}.gz" "${page}.gz" SYMBOLIC)
    else()
      execute_process(COMMAND gzip -9nf "${page}" RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR "deb_layout: gzip ${page} failed (${status})")
      endif()
    endif()
  endforeach()
endforeach()
