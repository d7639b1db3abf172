#include "serial_list_model.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using tplus::desktop::SerialListModel;

namespace {

tplus::db::TextList textList(const QStringList& items) {
    tplus::db::TextList list;
    for (const QString& item : items)
        list.append(item);
    return list;
}

// A fill in one go gives the list that adding the items one by one gives,
// and tells the view once.
TEST(SerialListModelFill, OneResetGivesTheOrderOfAddingOneByOne) {
    struct Case {
        QStringList before;
        QStringList added;
        QStringList expected;
    };
    const Case cases[] = {
        {{}, {"b", "A", "a"}, {"A", "a", "b"}},
        {{"z"}, {"b", "b"}, {"b", "b", "z"}},
        // Equal ignoring case: the old items first, the new ones in their order.
        {{}, {"b", "A", "a", "B"}, {"A", "a", "b", "B"}},
        {{"a", "C"}, {"c", "A", "b", "a"}, {"a", "A", "a", "b", "C", "c"}},
        {{"P1", "P2"}, {"P2", "P1", "P1"}, {"P1", "P1", "P1", "P2", "P2"}},
        // Already in order, as the statements give them: merged as they are.
        {{}, {"a", "A", "b"}, {"a", "A", "b"}},
        {{"a", "C"}, {"b", "c"}, {"a", "b", "C", "c"}},
        // Letters beyond ASCII fold too: "éa" and "ÉA" are equal and keep their order.
        {{}, {"Ñb", "éa", "ÉA", "ña", "z"}, {"z", "éa", "ÉA", "ña", "Ñb"}},
        // The same past a common plain start, and a shorter text first.
        {{"pÉb"}, {"pea", "PÉA", "p", "péa"}, {"p", "pea", "PÉA", "péa", "pÉb"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.added.join(',').toStdString());
        SerialListModel oneByOne, filled;
        for (SerialListModel* m : {&oneByOne, &filled})
            for (const QString& item : c.before)
                m->add(item);
        for (const QString& item : c.added)
            oneByOne.add(item);
        QSignalSpy resets(&filled, &SerialListModel::modelReset);
        QSignalSpy inserts(&filled, &SerialListModel::rowsInserted);
        filled.addAll(textList(c.added));
        EXPECT_EQ(filled.items(), c.expected);
        EXPECT_EQ(oneByOne.items(), c.expected);
        EXPECT_EQ(resets.count(), 1);
        EXPECT_EQ(inserts.count(), 0);
        EXPECT_EQ(filled.rowCount(), c.expected.size());
    }
}

} // namespace
