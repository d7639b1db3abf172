#pragma once

// The table a benchmark prints at its end: for every case measured on both
// sides, our figure, the raw baseline's and their ratio (how many times our
// cost the raw one's), as the table of BENCHMARKS.md takes it.
#include <cstdio>
#include <map>
#include <string>

namespace tplus::bench {

enum class Figure { Cost, Rate }; // a cost per unit, or units per second

template <typename Key, typename Name>
void printRatioTable(const char* title, const std::map<Key, double>& ours,
                     const std::map<Key, double>& raw, const char* unit, Figure figure, Name name) {
    std::printf("\n| %s | ours | raw | ratio |\n|---|---|---|---|\n", title);
    for (const auto& [key, value] : ours)
        if (const auto other = raw.find(key); other != raw.end())
            std::printf("| %s | %.*f %s | %.*f %s | %.2fx |\n", std::string(name(key)).c_str(),
                        value < 10 ? 1 : 0, value, unit, other->second < 10 ? 1 : 0, other->second,
                        unit,
                        figure == Figure::Cost ? value / other->second : other->second / value);
}

} // namespace tplus::bench
