# Binary packages of the installed tree: `cpack` in the build folder, or the
# package target, writes ordered_queue-<version>-Linux.tar.gz and
# ordered-queue_<version>_<arch>.deb (Debian names take no underscore).
# The .deb follows Debian's layout, which deb_layout.cmake makes while CPack
# stages the files: the licence as /usr/share/doc/ordered-queue/copyright
# beside a changelog, compressed manual pages, aliases as links.
set(QUEUE_PACKAGE_MAINTAINER "the ordered_queue authors <maintainers@ordered-queue.example>"
    CACHE STRING "Maintainer field of the .deb: name <address>")

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "the ordered_queue authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# The summary line is PROJECT_DESCRIPTION; this is the text below it.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Two static C++17 libraries, with their headers, CMake package and\n"
  "pkg-config files: ordered_queue, a singly linked queue of untyped item\n"
  "pointers ordered and released through callbacks of the caller, and\n"
  "int_queue, a process-wide queue of non-negative 32-bit integers. Four\n"
  "programs, text_driver, pair_driver, boxed_int_driver and int_driver, run\n"
  "scripts of one-letter commands against them and write one trace line per\n"
  "operation, for comparison with an expected transcript.\n"
  "MIT licence.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_NAME ordered-queue)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUEUE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# At run time the programs need the C runtime, and the C++ runtime only if
# they come to use it; dpkg-shlibdeps derives the dependencies from them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb_layout.cmake)
set(CPACK_QUEUE_DOCDIR ${CMAKE_INSTALL_DOCDIR})
include(CPack)
