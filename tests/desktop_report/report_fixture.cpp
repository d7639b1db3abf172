#include "report_fixture.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>

namespace tplus::desktop::test {

void writeMapPicture(const QString& path, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 160));
    QPainter painter(&image);
    painter.fillRect(width / 4, height / 4, width / 2, height / 2, QColor(230, 200, 40));
    painter.end();
    ASSERT_TRUE(image.save(path, "BMP")) << path.toStdString();
}

ReportConnections ReportFixture::connections() {
    return [this](const QString& alias) -> db::Connection& { return m_session->connection(alias); };
}

ReportContent ReportFixture::content(OperatingMode mode) {
    const ReportProject project =
        selectReportProject(reportProjectName(mode), m_dir->path(), shippedDir());
    return prepareReport(project, patrolReportParameters(m_dir->path()), connections(),
                         printedAt());
}

PatrolReportRequest ReportFixture::reportRequest(OperatingMode mode, const QString& shipped) {
    PatrolReportRequest request;
    request.projectName = reportProjectName(mode);
    request.programDir = m_dir->path();
    request.shippedDir = shipped;
    request.connections = connections();
    request.printed = printedAt();
    return request;
}

ToolRun runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    ToolRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("did not finish: ") + program;
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString pdfText(const QString& pdf, int page) {
    QStringList arguments{QStringLiteral("-layout")};
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                  << QString::number(page);
    arguments << pdf << QStringLiteral("-");
    QString text = runTool(QStringLiteral("pdftotext"), arguments).out;
    // The font sets "fi", "fl"... as ligatures, which pdftotext gives back as
    // one character; a temporary folder's name may hold them.
    for (char16_t ligature = 0xFB00; ligature <= 0xFB06; ++ligature)
        text.replace(QChar(ligature),
                     QString(QChar(ligature)).normalized(QString::NormalizationForm_KC));
    return text;
}

namespace {

// Two columns of every image row of pdfimages -list: page num type width
// height color comp bpc enc interp object ID x-ppi y-ppi size ratio.
QStringList pdfImageColumns(const QString& pdf, int first, int second, const QString& glue) {
    const ToolRun run = runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    QStringList values;
    // The first two lines are the heading.
    const QStringList lines = run.out.split(QLatin1Char('\n'));
    for (const QString& line : lines.mid(2)) {
        const QStringList fields =
            line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (fields.size() > std::max(first, second))
            values.append(fields.at(first) + glue + fields.at(second));
    }
    return values;
}

} // namespace

QStringList pdfImageSizes(const QString& pdf) {
    return pdfImageColumns(pdf, 3, 4, QStringLiteral(" x "));
}

QStringList pdfImageResolutions(const QString& pdf) {
    return pdfImageColumns(pdf, 12, 13, QStringLiteral(" "));
}

int pdfPageCount(const QString& pdf) {
    const ToolRun run = runTool(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run.out);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace tplus::desktop::test
