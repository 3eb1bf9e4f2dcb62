// Calls glibc's fputs_unlocked, a GNU-only stdio call, for the portable
// build's symbol check (.ci/portable_symbols.sh) to name and reject.
#include <cstdio>

int main() {
    return fputs_unlocked("unlocked\n", stdout) == EOF ? 1 : 0;
}
