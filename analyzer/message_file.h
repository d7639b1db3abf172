#pragma once

#include <QString>

namespace tplus::analyzer {

// The sender's number from a modem header line such as
//   +CMGL: 1,"REC UNREAD","+99912345678",,"08/05/07,08:40:12+08"
// The character after the opening quote (the "+") is always skipped.
QString phoneNumberFromHeader(const QString& headerLine);

// A message file as the analyzer reads it: the header line gives the phone
// number, every further line is appended to the text with nothing between.
struct MessageFile {
    QString phoneNumber;
    QString text;
};

// Throws IoError naming the file when it cannot be read.
MessageFile readMessageFile(const QString& path);
// The file's bytes, read once for its text and its record in the ledger.
// Throws IoError naming the file when it cannot be read.
QByteArray readMessageBytes(const QString& path);
MessageFile messageFileFrom(const QByteArray& content);
// The bytes that make a message file the same SMS again: its content with the
// header's status read as unread, since the modem lists an SMS sorted once as
// "REC READ" when it comes again.
QByteArray messageIdentity(const QByteArray& content);

} // namespace tplus::analyzer
