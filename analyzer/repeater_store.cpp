#include "repeater_store.h"

#include "repeater_config.h"

namespace tplus::analyzer {

RepeaterStoreOutcome ProcesaECU(db::Connection& connection, const QString& text,
                                const QString& phoneNumber) {
    return db::storeRepeaterSettings(connection, decodeEcuText(text), phoneNumber);
}

RepeaterStoreOutcome ProcesaPSR(db::Connection& connection, const QString& text,
                                const QString& phoneNumber) {
    return db::storeRepeaterSettings(connection, decodePsrText(text), phoneNumber);
}

} // namespace tplus::analyzer
