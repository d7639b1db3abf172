#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace tplus::fuzz {

// The input as raw bytes and as the suite reads its text files (Windows-1252).
QByteArray inputBytes(const uint8_t* data, size_t size);
QString inputText(const uint8_t* data, size_t size);

// The run's own folder, which is also its program directory (TPLUS_HOME).
// The first call quiets the log, cuts the pauses, starts no program and
// fixes the clock, so that every input runs the same way and quickly.
const QString& scratchFolder();

// Writes the input as the file `name` of the scratch folder; returns its path.
QString writeScratchFile(const QString& name, const uint8_t* data, size_t size);

// A broken rule is a finding like a crash: it says what broke and aborts, and
// libFuzzer keeps the input.
[[noreturn]] void fail(const char* rule, const QString& detail);

} // namespace tplus::fuzz

#define TPLUS_FUZZ_CHECK(condition, detail)                                                        \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::tplus::fuzz::fail(#condition, (detail));                                             \
    } while (false)
