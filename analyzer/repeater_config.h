#pragma once

#include "repeater_table.h"

#include <QString>

namespace tplus::analyzer {

// The thirteen values a repeater reports about itself, as stored in
// Repetidor (hexadecimal ones already turned into decimal text), and the
// serial it is looked up by.
using RepeaterConfig = db::RepeaterSettings;

// Key=value form ("ECU=...RTC=...NUM1=...NUM2=...PST=..."). Each key is
// found by its first occurrence anywhere in the text; a missing key reads
// as if it stood at the text's start. Throws OperationError when the unit
// number, the serial, pdur, pday or the report days are not hexadecimal.
RepeaterConfig decodeEcuText(const QString& text);

// Fixed-width form after the first "PSR": unit number (hexadecimal), clock,
// the two numbers between "<" and ">", then fields of fixed width. A field
// cut short is kept as far as it goes. Throws OperationError when the unit
// number is not hexadecimal.
RepeaterConfig decodePsrText(const QString& text);

} // namespace tplus::analyzer
