# Read by CPack for each generator (CPACK_PROJECT_CONFIG_FILE). The .deb
# descriptions open with their own summary lines, so the project's summary,
# which CPack would put in front of each, is left to the other generators.
if(CPACK_GENERATOR STREQUAL "DEB")
  unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
endif()
