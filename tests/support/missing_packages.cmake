# Fails, naming what the suite could not be built with: run as the test
# setup.missing_packages when configure found some test tools missing.
#   cmake -Dmissing="package (what it runs) | ..." -P missing_packages.cmake
string(REPLACE " | " "\n  " missing_lines "${missing}")
message(FATAL_ERROR "Part of the test suite was not built for want of these Debian packages; "
                    "install them, then configure again:\n"
                    "  ${missing_lines}\n")
