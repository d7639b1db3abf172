#include "message_group.h"

#include <utility>

namespace tplus::analyzer {

MessageGroup::MessageGroup(db::Connection& connection, int maxFiles, int maxMilliseconds)
    : m_connection(connection), m_maxFiles(maxFiles), m_maxMilliseconds(maxMilliseconds) {}

void MessageGroup::open() {
    m_transaction.emplace(m_connection);
    m_opened.start();
}

std::vector<MessageGroup::File> MessageGroup::commit() {
    if (m_transaction)
        m_transaction->commit();
    m_transaction.reset();
    return std::exchange(m_files, {});
}

std::vector<MessageGroup::File> MessageGroup::abandon() {
    m_transaction.reset(); // rolls back unless it ended already
    return std::exchange(m_files, {});
}

} // namespace tplus::analyzer
