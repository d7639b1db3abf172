#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

struct sqlite3;

namespace tplus::db {

class TextList;

// The first column of a select read straight from the engine into texts,
// without a value object a cell: the list fills of many thousand rows. Empty
// when the statement or one of its values is not one this reader takes, or
// the engine refused it: the caller then runs it through Qt SQL, which says
// why.
std::optional<QStringList> sqliteFirstColumn(sqlite3* db, const QString& sql,
                                             const QVariantList& params);
// The same appended to a compact list; false (and nothing appended) where the
// above gives none.
bool sqliteFirstColumn(sqlite3* db, const QString& sql, const QVariantList& params, TextList& into);

} // namespace tplus::db
