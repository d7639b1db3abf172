#include "pda_database_builder.h"

#include "almacen_serials.h"
#include "ansi_text_file.h"
#include "device_path.h"
#include "file_filter.h"

#include <QFileInfo>

namespace tplus::desktop {

namespace {

constexpr int kSerialLength = 8;

bool allDigits(const QString& text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QString eightDigits(qlonglong number) {
    return QStringLiteral("%1").arg(number, kSerialLength, 10, QLatin1Char('0'));
}

// A serial that cannot be stored ends "Add" with the numeric notice.
struct NotNumeric {};

} // namespace

PdaDatabaseBuilder::PdaDatabaseBuilder(db::Connection& fixedDb, Dialogs& dialogs, DeviceLink& link,
                                       QObject* parent)
    : QObject(parent), m_db(fixedDb), m_dialogs(dialogs), m_link(link) {}

void PdaDatabaseBuilder::create() {
    // The header first: a store that cannot be read still leaves a work
    // list the handheld takes.
    m_workList = workListHeader();
    m_stored.clear();
    emit changed();
    for (const QString& serial : db::almacenSerials(m_db))
        m_stored.append(serial.size() == kSerialLength - 1 ? QLatin1Char('0') + serial : serial);
    emit changed();
}

void PdaDatabaseBuilder::toggleRangeBox() {
    m_rangeShown = !m_rangeShown;
    emit changed();
}

bool PdaDatabaseBuilder::storeSerial(const QString& serial) {
    if (!allDigits(serial) || !db::insertAlmacenSerial(m_db, serial))
        throw NotNumeric{};
    m_stored.append(serial);
    return true;
}

void PdaDatabaseBuilder::addRange(qlonglong first, qlonglong last) {
    for (qlonglong m = first; m <= last; ++m) {
        const QString serial = eightDigits(m);
        if (!m_stored.contains(serial))
            storeSerial(serial);
    }
}

void PdaDatabaseBuilder::add() {
    const QString s = m_newSerial;
    if (s.size() != kSerialLength || m_stored.contains(s)) {
        m_dialogs.notice(QString::fromLatin1(kSerialNotRepeatedNotice));
        return;
    }
    try {
        storeSerial(s);
        if (m_rangeShown && m_rangeEnd.size() == kSerialLength) {
            if (!allDigits(m_rangeEnd))
                throw NotNumeric{};
            const qlonglong b = s.toLongLong();
            const qlonglong e = m_rangeEnd.toLongLong();
            if (e > b)
                addRange(b + 1, e);
        }
    } catch (const NotNumeric&) {
        emit changed();
        m_dialogs.notice(QString::fromLatin1(kSerialNumericNotice));
        return;
    }
    emit changed();
}

void PdaDatabaseBuilder::deleteStored(const QStringList& selected) {
    for (const QString& serial : selected)
        db::deleteAlmacenSerial(m_db, serial);
    for (const QString& serial : selected)
        m_stored.removeOne(serial);
    emit changed();
}

void PdaDatabaseBuilder::moveToChosen(const QStringList& selected) {
    for (const QString& serial : selected)
        if (m_stored.removeOne(serial))
            m_chosen.append(serial);
    emit changed();
}

void PdaDatabaseBuilder::moveToStored(const QStringList& selected) {
    if (m_current.isEmpty())
        return;
    for (const QString& serial : selected) {
        removeRowsOf(m_workList, serial);
        if (m_chosen.removeOne(serial))
            m_stored.append(serial);
    }
    if (!m_chosen.contains(m_current))
        m_current.clear();
    m_boxes = {};
    emit changed();
}

void PdaDatabaseBuilder::clickChosen(const QString& serial) {
    m_current = serial;
    m_boxes = {};
    m_boxes.serial = serial;
    for (qsizetype i = 2; i < m_workList.size(); ++i)
        if (rowSerial(m_workList.at(i)) == serial) {
            const LoggerBoxes fromRow = boxesFromRow(m_workList.at(i));
            m_boxes.comment = fromRow.comment;
            m_boxes.latitude = fromRow.latitude;
            m_boxes.longitude = fromRow.longitude;
        }
    emit changed();
}

void PdaDatabaseBuilder::confirmLogger() {
    if (m_current.isEmpty())
        return;
    m_boxes.latitude = coordinateWithPoint(m_boxes.latitude);
    m_boxes.longitude = coordinateWithPoint(m_boxes.longitude);
    const QString refused = refusedBoxes(m_boxes);
    if (!refused.isEmpty()) {
        m_dialogs.notice(refused);
        return;
    }
    removeRowsOf(m_workList, m_current);
    m_workList.append(workListRow(m_boxes));
    emit changed();
}

void PdaDatabaseBuilder::showPickedCoordinates(const QString& latitude, const QString& longitude) {
    if (!latitude.isEmpty())
        m_latitudeLabel = latitude;
    if (!longitude.isEmpty())
        m_longitudeLabel = longitude;
    emit changed();
}

void PdaDatabaseBuilder::addCoordinates() {
    m_boxes.latitude = m_latitudeLabel;
    m_boxes.longitude = m_longitudeLabel;
    emit changed();
}

void PdaDatabaseBuilder::createPdaDatabase() {
    QString path = m_dialogs.saveFileName(QString::fromLatin1(kWorkListSaveFilter));
    if (path.isEmpty())
        return;
    path = QFileInfo(withDefaultSuffix(path, QStringLiteral("csv"))).absoluteFilePath();
    writeAnsiLines(path, m_workList);
    DeviceFileCopy copy;
    copy.operation = CopyOperation::coCopyDesktopToCE;
    copy.sourceFilename = path;
    copy.targetFilename =
        QString::fromLatin1(kDeviceImportFolder) + QLatin1Char('\\') + lastPathPart(path);
    copy.timeOut = kWorkListCopyTimeOutMs;
    m_dialogs.notice(
        QString::fromLatin1(m_link.copy(copy) ? kWorkListSentNotice : kWorkListNotSentNotice));
}

void PdaDatabaseBuilder::importPdaDatabase() {
    const QString path = m_dialogs.openFileName(QString::fromLatin1(kWorkListOpenFilter));
    if (path.isEmpty())
        return;
    const QStringList lines = readAnsiLines(withDefaultSuffix(path, QStringLiteral("csv")));
    m_workList.clear();
    m_chosen.clear();
    m_current.clear();
    m_boxes = {};
    m_workList = lines;
    // Rows begin on line 3: a file shorter than its header gets the missing
    // header lines, so a row confirmed later is never taken for one.
    const QStringList header = workListHeader();
    while (m_workList.size() < header.size())
        m_workList.append(header.at(m_workList.size()));
    for (qsizetype i = 2; i < m_workList.size(); ++i) {
        const QString serial = rowSerial(m_workList.at(i));
        if (!serial.isEmpty())
            m_chosen.append(serial);
    }
    emit changed();
}

} // namespace tplus::desktop
