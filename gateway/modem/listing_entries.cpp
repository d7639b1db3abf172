#include "listing_entries.h"

#include "escaped_line.h"

#include <QRegularExpression>

namespace tplus::gateway {

namespace {

const QRegularExpression& standardHeader() {
    // +CMGL: index,"status","sender",[alpha],"stamp"
    static const QRegularExpression re(QString::fromLatin1(
        R"re(^\+CMGL: *(\d+) *, *"([^"]*)" *, *"([^"]*)" *, *[^,]*, *"([^"]*)")re"));
    return re;
}

const QRegularExpression& indexedHeader() {
    static const QRegularExpression re(QString::fromLatin1(R"re(^\+CMGL: *(\d+) *,)re"));
    return re;
}

const QRegularExpression& readHeader() {
    static const QRegularExpression re(QString::fromLatin1(R"re(^\+CMGL: *\d+ *, *"REC READ")re"));
    return re;
}

// "+CMGL: 1,0,,24": a listing in PDU mode (status as a number).
const QRegularExpression& pduHeader() {
    static const QRegularExpression re(
        QString::fromLatin1(R"re(^\+CMGL: *\d+ *, *\d+ *,[^,]*, *\d+$)re"));
    return re;
}

QString latin(const QByteArray& bytes) {
    return QString::fromLatin1(bytes);
}

bool isHeader(const QByteArray& line) {
    return line.contains("REC UN") || readHeader().match(latin(line)).hasMatch();
}

bool isFinalResult(const QByteArray& line) {
    return line == "OK" || line == "ERROR" || line.startsWith("+CMS ERROR:") ||
           line.startsWith("+CME ERROR:");
}

ListingEntry entryAt(const QList<QByteArray>& lines, qsizetype header, qsizetype text) {
    ListingEntry entry;
    entry.header = lines.at(header);
    entry.text = text >= 0 && text < lines.size() ? lines.at(text) : QByteArray();
    entry.unread = entry.header.contains("REC UN");
    entry.read = readHeader().match(latin(entry.header)).hasMatch();
    const QRegularExpressionMatch indexed = indexedHeader().match(latin(entry.header));
    if (indexed.hasMatch())
        entry.position = indexed.captured(1).toInt();
    return entry;
}

// The line that holds the text of the header at `header`. An unsolicited
// code comes framed as an empty line and the code, or as the code alone;
// a code-like line stays the text when nothing else can be.
qsizetype textLineOf(const QList<QByteArray>& lines, qsizetype header) {
    const qsizetype first = header + 1;
    qsizetype k = first;
    const qsizetype n = lines.size();
    for (;;) {
        if (k + 1 < n && lines.at(k).isEmpty() && isUnsolicitedCode(lines.at(k + 1))) {
            k += 2;
        } else if (k + 1 < n && isUnsolicitedCode(lines.at(k)) && !lines.at(k + 1).isEmpty() &&
                   !isHeader(lines.at(k + 1)) &&
                   !pduHeader().match(latin(lines.at(k + 1))).hasMatch() &&
                   !isFinalResult(lines.at(k + 1))) {
            k += 1;
        } else {
            break;
        }
    }
    if (k >= n || isHeader(lines.at(k)))
        return first; // what was passed over was the text after all
    return k;
}

QByteArray refusalOf(const QList<QByteArray>& lines) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).trimmed().compare("at+cmgf=1", Qt::CaseInsensitive) != 0)
            continue;
        qsizetype k = i + 1;
        while (k < lines.size() && lines.at(k).isEmpty())
            ++k;
        if (k < lines.size() && lines.at(k) != "OK" &&
            (lines.at(k) == "ERROR" || lines.at(k).contains("ERROR")))
            return lines.at(k);
    }
    for (const QByteArray& line : lines)
        if (pduHeader().match(latin(line)).hasMatch())
            return "PDU listing: " + line;
    return QByteArray();
}

} // namespace

QByteArray ListingEntry::identity() const {
    const QRegularExpressionMatch match = standardHeader().match(latin(header));
    if (match.hasMatch())
        return match.captured(1).toLatin1() + '\t' + escapeLine(match.captured(3).toLatin1()) +
               '\t' + escapeLine(match.captured(4).toLatin1()) + '\t' + escapeLine(text);
    // Not of the standard form: the header without its status counts.
    QByteArray rest = header;
    rest.replace("REC UNREAD", "").replace("REC READ", "");
    return QByteArray::number(position) + '\t' + escapeLine(rest) + "\t\t" + escapeLine(text);
}

bool isUnsolicitedCode(const QByteArray& line) {
    static const QRegularExpression code(
        QString::fromLatin1("^(?:RING|NO CARRIER|Call Ready|SMS Ready"
                            R"re(|\+CRING: ?[A-Z/ ]+)re"
                            R"re(|\+CLIP: ?"[^"]*",\d+.*)re"
                            R"re(|\+C(?:MTI|DSI|BMI): ?"[A-Z]{2}", ?\d+)re"
                            R"re(|\+C(?:G|E)?REG: ?\d(?:, ?(?:"[0-9A-F]*"|\d+))*)re"
                            R"re(|\+CIEV: ?(?:\d+|"[a-z]+"), ?\d+)re"
                            R"re(|\+CUSD: ?\d(?:,.*)?)re"
                            R"re(|\+CTZ[VE]: ?[-+\d"][^ ]*)re"
                            R"re(|\+CPIN: ?(?:READY|SIM PIN|SIM PUK|NOT INSERTED|NOT READY))re"
                            R"re(|\+CFUN: ?\d)re"
                            R"re(|\+QIND: ?"[^"]+".*)re"
                            R"re(|[*+]PSUTTZ: ?[\d,"+\-:/]+)re"
                            R"re(|\^[A-Z]{3,12}(?:: ?[0-9A-Fa-f,\-"+./: ]*)?)re"
                            ")$"));
    return code.match(latin(line)).hasMatch();
}

QList<ListingEntry> entriesOfLines(const QList<QByteArray>& lines) {
    QList<ListingEntry> entries;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines.at(i).contains("REC UN"))
            entries.append(entryAt(lines, i, i + 1));
    return entries;
}

ParsedListing parseModemOutput(const QList<QByteArray>& lines) {
    ParsedListing parsed;
    qsizetype lastEntryLine = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!isHeader(lines.at(i)))
            continue;
        const qsizetype text = textLineOf(lines, i);
        ListingEntry entry = entryAt(lines, i, text);
        entry.fromModem = true;
        entry.complete = false;
        for (qsizetype k = text + 1; k < lines.size() && !entry.complete; ++k)
            entry.complete = isHeader(lines.at(k)) || isFinalResult(lines.at(k));
        parsed.entries.append(entry);
        lastEntryLine = text;
    }
    // The final result after the last entry (or after the listing command
    // when nothing is stored) closes the listing.
    qsizetype from = lastEntryLine + 1;
    if (lastEntryLine < 0)
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines.at(i).trimmed().toLower().startsWith("at+cmgl"))
                from = i + 1;
    if (lastEntryLine >= 0 || from > 0)
        for (qsizetype k = from; k < lines.size() && !parsed.finished; ++k)
            parsed.finished = lines.at(k) == "OK";
    parsed.textModeRefusal = refusalOf(lines);
    return parsed;
}

} // namespace tplus::gateway
