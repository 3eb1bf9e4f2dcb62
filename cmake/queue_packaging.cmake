# Binary packages of the installed tree: `cpack` in the build folder, or the
# package target, writes ordered_queue-<version>-Linux.tar.gz (the whole
# installed tree) and one .deb per install component, as Debian splits a
# library (Debian names take no underscore):
#   ordered-queue           the programs and their manual pages
#   libordered-queue-dev    headers, CMake package, pkg-config files, the
#                           section-3 pages, and the static archives or the
#                           libNAME.so links to the shared libraries
#   libordered-queue<N>, libint-queue<N>
#                           a shared build's libraries, one package each,
#                           named after its SONAME (N is the SOVERSION)
# The .debs follow Debian's layout, which deb_layout.cmake makes while CPack
# stages the files: the licence as /usr/share/doc/<package>/copyright beside
# a changelog, compressed manual pages, aliases as links, binaries stripped;
# deb_repack.cmake then leaves the ldconfig trigger as the packages' only
# call of ldconfig. For a distribution, configure with
# -DCMAKE_INSTALL_PREFIX=/usr: GNUInstallDirs then puts the libraries, the
# .pc files and the CMake package in the multiarch folder
# (lib/<multiarch tuple>/), where Debian wants them.
set(QUEUE_PACKAGE_MAINTAINER "the ordered_queue authors <maintainers@ordered-queue.example>"
    CACHE STRING "Maintainer field of the .deb: name <address>")

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "the ordered_queue authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_STRIP_FILES ON)

# The packages, by install component: the name of each .deb, its section,
# and its description (summary line first; lintian wants lines of at most
# 80 columns, so the texts keep their own line breaks).
set(queue_licence_line "MIT licence.")
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME ordered-queue)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION devel)
string(CONCAT CPACK_DEBIAN_PROGRAMS_DESCRIPTION
  "Script drivers of the ordered and integer queues\n"
  "Four programs, text_driver, pair_driver, boxed_int_driver and int_driver,\n"
  "run scripts of one-letter commands against the ordered_queue and\n"
  "int_queue libraries and write one trace line per operation, for\n"
  "comparison with an expected transcript. Each holds its own copy of the\n"
  "libraries.\n" "${queue_licence_line}")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libordered-queue-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
if(queue_shared)
  set(queue_dev_libraries "the links to the shared libraries")
else()
  set(queue_dev_libraries "the static libraries")
endif()
string(CONCAT CPACK_DEBIAN_DEV_DESCRIPTION
  "Ordered and integer queue libraries for C11 and C++17 (development files)\n"
  "Headers, CMake package, pkg-config files, manual pages and\n"
  "${queue_dev_libraries} of two libraries:\n"
  "ordered_queue, a singly linked queue of untyped item pointers ordered and\n"
  "released through callbacks of the caller, with a typed C++17 facade; and\n"
  "int_queue, a process-wide queue of non-negative 32-bit integers.\n"
  "${queue_licence_line}")
string(CONCAT queue_runtime_text_ordered_queue
  "The run-time part of ordered_queue, a singly linked queue of untyped item\n"
  "pointers ordered and released through callbacks of the caller.")
string(CONCAT queue_runtime_text_int_queue
  "The run-time part of int_queue, a process-wide queue of non-negative\n"
  "32-bit integers.")

set(CPACK_COMPONENTS_ALL programs dev)
set(queue_package_lines "programs ordered-queue\ndev libordered-queue-dev\n")
if(queue_shared)
  set(queue_runtime_packages "")
  foreach(library ordered_queue int_queue)
    # Debian's name for the package of lib<name>.so.<SOVERSION>: underscores
    # become dashes, and a dash parts a name that ends in a digit from the
    # SOVERSION.
    get_target_property(soversion ${library}_shared SOVERSION)
    string(REPLACE "_" "-" package "lib${library}")
    if(package MATCHES "[0-9]$")
      string(APPEND package "-")
    endif()
    string(APPEND package ${soversion})
    string(TOUPPER ${library} component)
    set(CPACK_DEBIAN_${component}_PACKAGE_NAME ${package})
    set(CPACK_DEBIAN_${component}_PACKAGE_SECTION libs)
    string(CONCAT CPACK_DEBIAN_${component}_DESCRIPTION
      "Shared library ${library}, version ${soversion}\n"
      "${queue_runtime_text_${library}}\n" "${queue_licence_line}")
    # The ldconfig trigger, which Debian asks of a package that installs a
    # shared library (deb_repack.cmake takes out the postinst and postrm
    # that CPack adds to call ldconfig itself).
    set(CPACK_DEBIAN_${component}_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/deb/triggers)
    list(APPEND CPACK_COMPONENTS_ALL ${library})
    string(APPEND queue_package_lines "${library} ${package}\n")
    list(APPEND queue_runtime_packages "${package} (= ${PROJECT_VERSION})")
  endforeach()
  list(JOIN queue_runtime_packages ", " CPACK_DEBIAN_DEV_PACKAGE_DEPENDS)
endif()

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUEUE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# At run time the programs and libraries need the C runtime, and the C++
# runtime only if they come to use it; dpkg-shlibdeps derives the
# dependencies from them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A shlibs file in each library's package: a program built against version
# V of lib<name>.so.<major> needs that package at V or later.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

# Each package's description brings its own summary line.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/deb_options.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb_layout.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb_repack.cmake)
set(CPACK_QUEUE_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_QUEUE_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_QUEUE_STRIP ${CMAKE_STRIP})
include(CPack)

# The .debs, one a line as "<install component> <package name>", for the
# package tests.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/queue_packages.txt CONTENT "${queue_package_lines}")
