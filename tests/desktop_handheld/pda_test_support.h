#pragma once

#include "device_link.h"
#include "program_dir_fixture.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace tplus::desktop::test {

// What a copy showed: every step's bar value and label.
struct RecordedProgress {
    QList<int> percents;
    QStringList labels;
    int windows = 0;
    // The operator closes the window once this many steps were shown; 0: never.
    int giveUpAfterSteps = 0;
};

inline DeviceLink::ProgressFactory recordingProgress(RecordedProgress& record) {
    struct Recorder : CopyProgress {
        explicit Recorder(RecordedProgress& r) : record(r) {}
        void step(int percent, const QString& label) override {
            record.percents << percent;
            record.labels << label;
        }
        bool cancelled() const override {
            return record.giveUpAfterSteps > 0 && record.percents.size() >= record.giveUpAfterSteps;
        }
        RecordedProgress& record;
    };
    return [&record](const CopyFormProperties&) {
        ++record.windows;
        return std::make_unique<Recorder>(record);
    };
}

// A handheld: the folder "device" in the program directory, named by pda.ini.
inline QString makeHandheld(const tplus::test::ProgramDir& dir) {
    const QString root = dir.file(QStringLiteral("device"));
    QDir().mkpath(root + QStringLiteral("/My Documents/Dazavivuz Export"));
    QDir().mkpath(root + QStringLiteral("/My Documents/Dazavivuz Import"));
    dir.writeLines(QStringLiteral("pda.ini"), {QStringLiteral("device")});
    return root;
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

inline QByteArray readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

// Bytes that differ from chunk to chunk, so a chunk out of place shows.
inline QByteArray patternBytes(qsizetype size) {
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 16384) % 251);
    return bytes;
}

} // namespace tplus::desktop::test
