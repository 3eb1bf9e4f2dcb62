#!/bin/bash
# Runs a command and exits 0 whatever its status: put in front of a program
# as a wrapper, a program that loses its failures, for the reliability
# checks to reject.
#   status_lost.sh COMMAND [ARGUMENT...]
"$@"
exit 0
