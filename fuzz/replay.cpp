// Runs saved inputs through a fuzz target without libFuzzer, so that the
// seed corpora and saved crashes replay in any build, g++ included. The
// arguments are files or directories (every regular file in them, in name
// order). A broken property aborts, as under the fuzzer; replaying nothing
// at all is an error too, so a missing corpus cannot pass unnoticed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz/fuzz_check.h"

namespace {

// Messages on standard error go out unchecked: the exit status is what
// reports the outcome.

// Each input gets a heap block of exactly its size, so that a read past its
// end is caught by AddressSanitizer as it is under libFuzzer.
bool replay_file(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        (void)std::fprintf(stderr, "replay: cannot open %s\n", path.c_str());
        return false;
    }
    std::vector<unsigned char> bytes;
    for (int byte = std::fgetc(file); byte != EOF; byte = std::fgetc(file)) {
        bytes.push_back(static_cast<unsigned char>(byte));
    }
    const bool read_error = std::ferror(file) != 0;
    (void)std::fclose(file);  // read only: nothing to lose
    if (read_error) {
        (void)std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
        return false;
    }
    auto* data = static_cast<std::uint8_t*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
    if (data == nullptr) {
        (void)std::fprintf(stderr, "replay: out of memory for %s\n", path.c_str());
        return false;
    }
    std::copy(bytes.begin(), bytes.end(), data);
    LLVMFuzzerTestOneInput(data, bytes.size());
    std::free(data);
    return true;
}

bool replay_collect(const char* argument, std::vector<std::string>* paths) {
    std::error_code error;
    const std::filesystem::path path(argument);
    if (!std::filesystem::is_directory(path, error)) {
        paths->push_back(path.string());
        return true;
    }
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
        if (entry.is_regular_file(error)) {
            found.push_back(entry.path().string());
        }
    }
    if (error) {
        (void)std::fprintf(stderr, "replay: cannot list %s: %s\n", argument,
                           error.message().c_str());
        return false;
    }
    std::sort(found.begin(), found.end());
    paths->insert(paths->end(), found.begin(), found.end());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        (void)std::fprintf(stderr, "usage: %s FILE_OR_DIRECTORY...\n", argv[0]);
        return 2;
    }
    std::vector<std::string> paths;
    for (int index = 1; index < argc; ++index) {
        if (!replay_collect(argv[index], &paths)) {
            return 1;
        }
    }
    if (paths.empty()) {
        (void)std::fprintf(stderr, "replay: no inputs found\n");
        return 1;
    }
    for (const std::string& path : paths) {
        // Unbuffered, so the input that fails is the last one named.
        (void)std::fprintf(stderr, "replay: %s\n", path.c_str());
        if (!replay_file(path)) {
            return 1;
        }
    }
    std::printf("replayed %zu inputs\n", paths.size());
    return 0;
}
