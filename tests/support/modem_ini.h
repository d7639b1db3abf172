#pragma once

#include <QString>
#include <QStringList>

namespace tplus::test {

// The lines of a gateway's modem.ini (labels on the odd lines) for a test:
// 9600 baud 8N1, the window closed, the rest as given. interval in ms, "0"
// for no periodic check.
inline QStringList modemIniLines(const QString& port, const QString& interval = "600000",
                                 bool deleteMessages = false, const QString& mailHost = {},
                                 const QString& mailUser = {}, const QString& mailPassword = {}) {
    return {"Puerto",    port,
            "Baudios",   "3",
            "Bits",      "2",
            "Paridad",   "0",
            "Stop",      "1",
            "Intervalo", interval,
            "Borrar",    deleteMessages ? "si" : "no",
            "Abierto",   "no",
            "Servidor",  mailHost,
            "Usuario",   mailUser,
            "Clave",     mailPassword};
}

} // namespace tplus::test
