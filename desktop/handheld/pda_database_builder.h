#pragma once

#include "connection.h"
#include "device_link.h"
#include "dialogs.h"
#include "pda_work_list.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace tplus::desktop {

inline const char* const kSerialNotRepeatedNotice =
    "Error in the serial number entered,it must be a 8 digits number that is not repeated";
inline const char* const kSerialNumericNotice =
    "Error in the serial number entered,enter only numeric values";
inline const char* const kWorkListSentNotice = "Transfer successful";
inline const char* const kWorkListNotSentNotice =
    "Error Transfer, Please verify the PDA and ActiveSync are connected";
inline const char* const kWorkListSaveFilter = "Archivo csv|*.csv";
inline const char* const kWorkListOpenFilter = "archivos CSV|*.csv";
inline constexpr int kWorkListCopyTimeOutMs = 5000;

// The PDA database builder "Create CSV for PDA" without its widgets: the
// stored serials (table Almacen of "t+"), the chosen serials, the work list
// and the four logger boxes, and the coordinates the picker page shows.
class PdaDatabaseBuilder : public QObject {
    Q_OBJECT
public:
    PdaDatabaseBuilder(db::Connection& fixedDb, Dialogs& dialogs, DeviceLink& link,
                       QObject* parent = nullptr);

    // Window creation: the header lines, the stored serials.
    void create();

    // The entry boxes and "Add".
    void setNewSerial(const QString& text) { m_newSerial = text; }
    void setRangeEnd(const QString& text) { m_rangeEnd = text; }
    void toggleRangeBox();
    bool rangeBoxShown() const { return m_rangeShown; }
    void add();

    // The lists. Selections are given in list order.
    void deleteStored(const QStringList& selected);
    void moveToChosen(const QStringList& selected); // ">>"
    void moveToStored(const QStringList& selected); // "<<"
    void clickChosen(const QString& serial);
    void setBoxes(const LoggerBoxes& boxes) { m_boxes = boxes; }
    void confirmLogger(); // "OK"

    // The map part: what the picker page's "y" and "x" hold (an empty value
    // leaves its label), "Add Coordinates".
    void showPickedCoordinates(const QString& latitude, const QString& longitude);
    void addCoordinates();
    const QString& latitudeLabel() const { return m_latitudeLabel; }
    const QString& longitudeLabel() const { return m_longitudeLabel; }

    // "Create PDA Database", "Import PDA Database".
    void createPdaDatabase();
    void importPdaDatabase();

    const QStringList& storedSerials() const { return m_stored; }
    const QStringList& chosenSerials() const { return m_chosen; }
    const QString& currentChosen() const { return m_current; }
    const QStringList& workList() const { return m_workList; }
    const LoggerBoxes& boxes() const { return m_boxes; }
    const QString& newSerial() const { return m_newSerial; }
    const QString& rangeEnd() const { return m_rangeEnd; }

signals:
    void changed();

private:
    bool storeSerial(const QString& serial);
    void addRange(qlonglong first, qlonglong last);

    db::Connection& m_db;
    Dialogs& m_dialogs;
    DeviceLink& m_link;

    QStringList m_stored;
    QStringList m_chosen;
    QString m_current;
    QStringList m_workList;
    LoggerBoxes m_boxes;
    QString m_newSerial;
    QString m_rangeEnd;
    bool m_rangeShown = false;
    QString m_latitudeLabel;
    QString m_longitudeLabel;
};

} // namespace tplus::desktop
