// Runs a fuzz target without a fuzzing engine: over every file of the corpus folders given on the
// command line, then over inputs made from them by seeded random mutations, so the targets guard
// against regressions in every build. Usage: target [--mutations N] [--seed S] folder...
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

int main(int argc, char **argv) {
    long mutations = 200;
    uint32_t seed = 1;
    std::vector<std::vector<uint8_t>> inputs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--mutations") == 0 && i + 1 < argc) {
            mutations = std::atol(argv[++i]);
            continue;
        }
        if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
            continue;
        }
        for (const auto &entry : std::filesystem::directory_iterator(argv[i])) {
            std::ifstream in(entry.path(), std::ios::binary);
            inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    inputs.emplace_back();
    for (const auto &input : inputs) LLVMFuzzerTestOneInput(input.data(), input.size());

    std::printf("replayed %zu corpus inputs; mutating with seed %u\n", inputs.size(), seed);
    std::mt19937 rng(seed);
    for (long m = 0; m < mutations; ++m) {
        std::vector<uint8_t> input = inputs[rng() % inputs.size()];
        int edits = static_cast<int>(rng() % 8) + 1;
        for (int e = 0; e < edits; ++e) {
            switch (rng() % 4) {
            case 0:
                if (!input.empty()) input[rng() % input.size()] = static_cast<uint8_t>(rng());
                break;
            case 1:
                input.insert(input.begin() + static_cast<long>(input.empty() ? 0 : rng() % input.size()),
                             static_cast<uint8_t>(rng()));
                break;
            case 2:
                if (!input.empty()) input.resize(rng() % input.size());
                break;
            default: input.resize(input.size() + rng() % 64, static_cast<uint8_t>(rng())); break;
            }
        }
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::printf("%ld mutations ran\n", mutations);
    return 0;
}
