#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace tplus::desktop {

// The values a page poll holds: for each input name, the last non-empty
// text read from the page. A field the page empties keeps the old value.
class PageFieldValues {
public:
    explicit PageFieldValues(QStringList names) : m_names(std::move(names)) {}

    // One reading of the page, in name order, as far as the page had the
    // names: a text for a text input, null for any other element. True when
    // the page had every name.
    bool apply(const QVariantList& read);

    QString value(const QString& name) const { return m_held.value(name); }
    const QStringList& names() const { return m_names; }

private:
    QStringList m_names;
    QMap<QString, QString> m_held;
};

} // namespace tplus::desktop
