# Run by CPack after it has staged the installed files and before it packs
# them (CPACK_PRE_BUILD_SCRIPTS). For the .deb alone, lays the tree out as
# Debian's policy asks: the licence as usr/share/doc/<package>/copyright,
# beside a compressed changelog; the manual pages compressed; and each alias
# page (".so man3/<page>") a symbolic link to the compressed page. The other
# generators pack the tree as installed.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
set(docdir "${CPACK_QUEUE_DOCDIR}")
if(NOT IS_ABSOLUTE "${docdir}")
  set(docdir "${CPACK_PACKAGING_INSTALL_PREFIX}/${docdir}")
endif()
set(debian_docdir "${staged}${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/${CPACK_DEBIAN_PACKAGE_NAME}")
if(NOT EXISTS "${staged}${docdir}/LICENSE")
  message(FATAL_ERROR "deb_layout: no licence staged at ${docdir}/LICENSE")
endif()

file(READ "${staged}${docdir}/LICENSE" licence)
file(REMOVE_RECURSE "${staged}${docdir}")
file(MAKE_DIRECTORY "${debian_docdir}")
file(WRITE "${debian_docdir}/copyright"
     "${CPACK_PACKAGE_NAME}, packaged as ${CPACK_DEBIAN_PACKAGE_NAME}.\n\n${licence}")

# One entry for the packaged version; its date follows SOURCE_DATE_EPOCH
# when that is set, for reproducible packages.
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE "${debian_docdir}/changelog"
     "${CPACK_DEBIAN_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium\n\n"
     "  * Release ${CPACK_PACKAGE_VERSION}.\n\n"
     " -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${date}\n")
execute_process(COMMAND gzip -9nf "${debian_docdir}/changelog" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "deb_layout: gzip failed (${status})")
endif()

file(GLOB_RECURSE pages "${staged}${CPACK_PACKAGING_INSTALL_PREFIX}/share/man/*")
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
