#include "page_field_values.h"

namespace tplus::desktop {

bool PageFieldValues::apply(const QVariantList& read) {
    const qsizetype found = std::min(read.size(), m_names.size());
    for (qsizetype i = 0; i < found; ++i) {
        const QVariant& v = read.at(i);
        if (v.isNull() || v.typeId() != QMetaType::QString)
            continue;
        const QString text = v.toString();
        if (!text.isEmpty())
            m_held.insert(m_names.at(i), text);
    }
    return read.size() >= m_names.size();
}

} // namespace tplus::desktop
