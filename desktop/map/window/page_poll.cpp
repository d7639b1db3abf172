#include "page_poll.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEnginePage>
#include <QWebEngineScript>

namespace tplus::desktop {

namespace {

// The first element of each name, until a name is missing: its value when
// it is a text input, null otherwise.
QString pollScript(const QStringList& names) {
    const QString list = QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact));
    return QStringLiteral(
               "(function(names){var out=[];for(var i=0;i<names.length;++i){"
               "var found=document.getElementsByName(names[i]);if(!found.length)break;"
               "var e=found[0];var text=e.tagName==='INPUT'&&String(e.type).toLowerCase()==='text';"
               "out.push(text?String(e.value):null);}return out;})(%1)")
        .arg(list);
}

} // namespace

PagePoll::PagePoll(const QStringList& names, int intervalMs, QObject* parent)
    : QObject(parent), m_names(names), m_timer(&m_ownTimer), m_values(names) {
    m_ownTimer.setInterval(intervalMs);
    m_ownTimer.setObjectName(QStringLiteral("pagePollTimer"));
    connectTicks();
}

PagePoll::PagePoll(const QStringList& names, QTimer& ticks, QObject* parent)
    : QObject(parent), m_names(names), m_timer(&ticks), m_values(names) {
    connectTicks();
}

void PagePoll::connectTicks() {
    connect(m_timer, &QTimer::timeout, this, &PagePoll::pollNow);
}

void PagePoll::pollNow() {
    if (!m_page)
        return;
    QPointer<PagePoll> self(this);
    m_page->runJavaScript(pollScript(m_names), QWebEngineScript::ApplicationWorld,
                          [self](const QVariant& result) {
                              // No document, or one still without a body: nothing read.
                              if (!self || result.typeId() != QMetaType::QVariantList)
                                  return;
                              const bool complete = self->m_values.apply(result.toList());
                              emit self->polled(complete);
                          });
}

} // namespace tplus::desktop
